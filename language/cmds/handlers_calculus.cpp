#include "language/cmds/handlers_calculus.h"

#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/derivative/derive.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"

CalcValue* RunWhere(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunPartial(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count < 2 || !args[0] || !args[1]) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* binding = args[1];
  const CommandEntry* equals = FindCommandEntry(u"=", CommandTable());
  bool equation = ValueTypeOf(binding) == VALUE_CALL && binding->count == 2 &&
                  (AsCall(binding)->entry == BuiltinEntry(CMD_EQUAL_EQUAL) || AsCall(binding)->entry == equals);
  if (!equation) return Derive(args[0], binding, 0);
  CalcValue* name = AsCall(binding)->args[0];
  CalcValue* value = EvaluateObject(AsCall(binding)->args[1]);
  if (ValueIsError(value)) return value;
  ValueAddRef(value);
  // The point is stored through := so the name takes it as any assignment would.
  auto store = [name, value]() {
    CalcValue* pair[2] = {name, value};
    CalcValue* assign = MakeCallNode(BuiltinEntry(CMD_ASSIGN), pair, 2);
    if (ValueIsError(assign)) return false;
    ValueAddRef(assign);
    CalcValue* stored = EvaluateObject(assign);
    bool ok = !ValueIsError(stored);
    if (stored != assign && stored != value) ValueDestroyIfUnused(stored);
    ValueRelease(assign);
    return ok;
  };
  CalcValue* result = store() ? Derive(args[0], name, 0) : MakeError(ERROR_INVALID_INPUT);
  if (!ValueIsError(result)) {
    ValueAddRef(result);
    bool again = store();
    ValueDecRef(result);
    if (!again) {
      ValueDestroyIfUnused(result);
      result = MakeError(ERROR_INVALID_INPUT);
    }
  }
  ValueRelease(value);
  return result;
}
CalcValue* RunIntegral(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSum(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunFnRoot(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunIterate(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunPiecewise(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunIfte(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
