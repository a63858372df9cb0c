#include "language/interpreter/directeval.h"

#include "language/cmds/handlers_operators.h"
#include "language/cmds/handlers_scientific.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/indexed/indexed.h"
#include "language/operators/operators.h"
#include "language/program/program.h"
#include "numbers/errorobject.h"

namespace {

// Nesting beyond this goes to the frame stack, so that the machine stack stays small.
constexpr int kDirectDepth = 16;

// The comparison selector of an order operator's handler (as its call passes it), or −1.
int OrderOf(RunHandler run) {
  if (run == RunLess) return 0;
  if (run == RunLessEqual) return 1;
  if (run == RunGreater) return 2;
  if (run == RunGreaterEqual) return 3;
  return -1;
}

// Handlers that compute from their arguments alone, never asking the interpreter for a part.
bool PureOperator(RunHandler run) {
  return run == RunPlus || run == RunMinus || run == RunTimes || run == RunDivide || run == RunPower ||
         run == RunEqual || run == RunNotEqual || run == RunAnd || run == RunOr || run == RunXor || run == RunNot ||
         run == RunNegate || run == RunMod;
}

bool PlainNumber(const CalcValue* v) {
  uint8_t type = ValueTypeOf(v);
  return type == VALUE_REAL || type == VALUE_INTEGER || type == VALUE_COMPLEX;
}

CalcValue* Direct(CEvalContext* context, CalcValue* v, int depth);

// Evaluates the operands of call in the given order into args (each held once); false when one
// needs the frame stack (all released), *error the first error met (held, its operand's slot).
bool DirectOperands(CEvalContext* context, const CallNodeValue* call, const uint32_t* order, uint32_t n,
                    CalcValue** args, int depth, CalcValue** error) {
  *error = nullptr;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t i = order[k];
    CalcValue* a = Direct(context, call->args[i], depth + 1);
    if (!a) {
      for (uint32_t j = 0; j < k; ++j) ValueRelease(args[order[j]]);
      return false;
    }
    ValueAddRef(a);
    args[i] = a;
    if (ValueIsError(a)) {
      for (uint32_t j = 0; j < k; ++j) ValueRelease(args[order[j]]);
      ValueDecRef(a);
      *error = a;
      return true;
    }
  }
  return true;
}

CalcValue* Direct(CEvalContext* context, CalcValue* v, int depth) {
  if (ValueTypeOf(v) != VALUE_CALL) return PlainNumber(v) ? v : nullptr;
  const CallNodeValue* call = AsCall(v);
  const CommandEntry* entry = call->entry;
  uint32_t n = v->count;
  if (!entry) {
    CalcValue* value = n == 0 ? LocalValue(context, v) : nullptr;
    return value && PlainNumber(value) ? value : nullptr;
  }
  if (depth >= kDirectDepth || n == 0 || n > 2 || (v->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE))) return nullptr;
  int order = OrderOf(entry->run);
  if (order < 0 && !PureOperator(entry->run)) return nullptr;
  // Only operands the call evaluates itself; a comparison evaluates its left one on request.
  const uint32_t evaluated = order >= 0 ? 0x2u : (1u << n) - 1;
  if ((entry->evaluateMask & evaluated) != evaluated) return nullptr;
  // A comparison takes its right operand first; a chain a < b < c is the comparison's own.
  static const uint32_t kLeftFirst[2] = {0, 1};
  static const uint32_t kRightFirst[2] = {1, 0};
  if (order >= 0) {
    const CalcValue* left = call->args[0];
    if (n != 2 || (ValueTypeOf(left) == VALUE_CALL && AsCall(left)->entry && OrderOf(AsCall(left)->entry->run) >= 0))
      return nullptr;
  }
  CalcValue* args[3] = {};
  CalcValue* error;
  if (!DirectOperands(context, call, order >= 0 ? kRightFirst : kLeftFirst, n, args, depth, &error)) return nullptr;
  if (error) return error;
  args[n] = reinterpret_cast<CalcValue*>(context);
  CalcValue* r = order >= 0 ? OrderCompare(args[0], args[1], order) : entry->run(entry, args, static_cast<int32_t>(n));
  if (!r) r = MakeError(ERROR_INSUFFICIENT_MEMORY);
  ValueAddRef(r);
  for (uint32_t i = n; i-- > 0;) ValueRelease(args[i]);
  ValueDecRef(r);
  return r;
}

}  // namespace

CalcValue* LocalValue(CEvalContext* context, const CalcValue* call) {
  CalcValue** slot = PlainLocalSlot(context, call);
  if (!slot) return nullptr;
  CalcValue* value = *slot;
  return ValueTypeOf(value) == VALUE_FUNCTION && value->count == 0 ? nullptr : value;
}

CalcValue* DirectValue(CEvalContext* context, CalcValue* call) { return Direct(context, call, 0); }

CalcValue* DirectAssignment(CEvalContext* context, CalcValue* call) {
  if (ValueTypeOf(call) != VALUE_CALL || call->count != 2 || (call->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE)))
    return nullptr;
  const CallNodeValue* node = AsCall(call);
  if (!node->entry || node->entry->run != RunAssign) return nullptr;
  CalcValue** slot = PlainLocalSlot(context, node->args[0]);
  if (!slot) return nullptr;
  CalcValue* value = Direct(context, node->args[1], 0);
  if (!value || ValueIsError(value)) return value;
  // As the assignment's handler stores to a local.
  ValueAddRef(value);
  CalcValue* result = StoreIndexed(slot, value, nullptr, 0);
  ValueDecRef(value);
  if (result && ValueIsError(result) && ErrorCodeOf(result) <= 1) {
    ValueDestroyIfUnused(result);
    return value;
  }
  return result;
}
