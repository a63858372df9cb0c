#include "language/cmds/handlers_calculus.h"

#include <utility>
#include <vector>

#include "core/eventloop/messagequeue.h"
#include "core/exammode.h"
#include "core/keyboard/keystate.h"
#include "language/cas/casbridge.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/handlers_statements.h"
#include "language/compiledform.h"
#include "language/derivative/derive.h"
#include "language/derivative/deriveapp.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "numbers/containers.h"
#include "numbers/finder.h"
#include "numbers/integrate.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"

namespace {

constexpr int32_t SUM_TERM_LIMIT = 1000;
constexpr int32_t ITERATE_LIMIT = 200;
// The numeric integral's tolerance, 1E-10.
constexpr BcdReal kIntegralTolerance = MakeBcdReal(BCD_KIND_POSITIVE, -10, BCD_ONE_MANTISSA);

const CommandEntry* SingleEquals() {
  static const CommandEntry* entry = FindCommandEntry(u"=", CommandTable());
  return entry;
}

// A variable argument: a call without arguments (a home variable such as X, or a name bound late).
bool IsVariableCall(const CalcValue* v) {
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 0) return false;
  const CallNodeValue* call = AsCall(v);
  return call->entry || (call->name && ValueTypeOf(call->name) == VALUE_NAME);
}

bool IsCallOf(const CalcValue* v, const CommandEntry* entry, uint32_t n) {
  return v && ValueTypeOf(v) == VALUE_CALL && v->count == n && AsCall(v)->entry == entry;
}

CalcValue* WithoutParentheses(CalcValue* v) {
  while (IsCallOf(v, BuiltinEntry(CMD_PAREN), 1)) v = AsCall(v)->args[0];
  return v;
}

// A list written with expressions in it is compiled as EVALLIST of the list of its items.
CalcValue* ListOfSubstitutions(CalcValue* v) {
  static const CommandEntry* evalList = FindCommandEntry(u"EVALLIST", IdentifierTable());
  if (IsCallOf(v, evalList, 1)) v = AsCall(v)->args[0];
  return v && ValueTypeOf(v) == VALUE_LIST ? v : nullptr;
}

bool ReadReal(const CalcValue* v, BcdReal* out) {
  if (!v || !ObjectToBcd(v, out)) return false;
  out->refCount = 0;
  out->typeByte = 0;
  return true;
}

// A real the command owns and changes in place between evaluations; held once by the caller.
CalcValue* NewOwnedReal(const BcdReal& x) {
  BcdReal plain = x;
  plain.typeByte = 0;
  CalcValue* v = BcdToObject(&plain, 0, 1);
  if (!ValueIsError(v)) ValueAddRef(v);
  return v;
}

void SetOwnedReal(CalcValue* v, const BcdReal& x) {
  RealValueSetNumber(v, &x);
  v->typeByte &= VALUE_TYPE_MASK | VALUE_HEAP_FLAG;
}

// A result that still refers to the command's own real would change with it: it is copied.
CalcValue* Detached(CalcValue* result, const CalcValue* owned) {
  return ValueContains(result, owned) ? ValueCopy(result) : result;
}

// The variable with its occurrences in expression taken by owned; the prepared expression held
// once by the caller, or an error.
CalcValue* Prepare(CalcValue* expression, const CalcValue* variable, CalcValue* owned) {
  CalcValue* prepared = ValueSubstitute(expression, variable, owned, false);
  if (!ValueIsError(prepared)) ValueAddRef(prepared);
  return prepared;
}

// ---- Evaluation with the variable at a point ----

struct PointEvaluation {
  CalcValue* variable;  // the owned real standing for the variable
  CalcValue* prepared;  // the expression that refers to it
};

void EvaluateAt(const BcdReal* x, PointEvaluation* work, BcdReal* y) {
  SetOwnedReal(work->variable, *x);
  CalcValue* result = EvaluateObject(work->prepared);
  if (!ReadReal(result, y)) *y = BcdReal{};  // the all-zero record: undefined
  if (result != work->prepared) ValueDestroyIfUnused(result);
}

bool RootFinderEvaluate(const BcdReal* x, void* work, BcdReal* y) {
  EvaluateAt(x, static_cast<PointEvaluation*>(work), y);
  return !BcdIsUndefined(y);
}

void IntegrandEvaluate(const BcdReal* x, void* work, BcdReal* y) { EvaluateAt(x, static_cast<PointEvaluation*>(work), y); }

// The search never stops here; a held interrupt key must not reach the view after it.
int RootFinderProgress(const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*, void*, int32_t) {
  if (IsKeyDown(KEY_ON) && gMessageQueue) MessageQueue::DiscardKey(gMessageQueue, KEY_ON);
  return 0;
}

CalcValue* IntegrateNumerically(CalcValue** args) {
  BcdReal a, b;
  if (!ReadReal(args[2], &a) || !ReadReal(args[3], &b)) return MakeError(ERROR_INVALID_INPUT);
  BcdReal zero{};
  IntToBcd(0, &zero);
  CalcValue* owned = NewOwnedReal(zero);
  if (ValueIsError(owned)) return owned;
  CalcValue* prepared = Prepare(args[0], args[1], owned);
  if (ValueIsError(prepared)) {
    ValueRelease(owned);
    return prepared;
  }
  PointEvaluation work{owned, prepared};
  BcdReal result = kBcdUndefined;
  int status = NumericIntegrate(IntegrandEvaluate, &work, &kIntegralTolerance, &a, &b, &result, nullptr);
  ValueRelease(prepared);
  ValueRelease(owned);
  if (status >= 2) return MakeError(static_cast<uint8_t>(status));
  return BcdToObject(&result, 0, 0);
}

}  // namespace

bool IsStorableVariable(CEvalContext* context, const CalcValue* argument) {
  if (!IsVariableCall(argument)) return false;
  const CallNodeValue* call = AsCall(argument);
  const CommandEntry* entry = call->entry;
  bool runtime = false;
  if (!entry) {
    if (!ResolveName(context, call->name, &entry, 0, 0) || !entry) return false;
    runtime = (entry->kindFlags & CMD_RUNTIME) != 0;
  }
  bool storable = entry->run && entry->store;
  if (runtime) FreeRuntimeEntry(entry);
  return storable;
}

int SolveForRoot(CalcValue* expression, CalcValue* variable, const BcdReal* guess1, const BcdReal* guess2,
                 BcdReal* root, BcdReal* second) {
  BcdReal zero{};
  IntToBcd(0, &zero);
  CalcValue* owned = NewOwnedReal(zero);
  if (ValueIsError(owned)) return ErrorCodeOf(owned);
  // App functions are searched through their definitions.
  CalcValue* expanded = ExpandAppFunctions(expression, variable, APP_FUNCTION_EXPANSION_DEPTH);
  if (ValueIsError(expanded)) {
    ValueRelease(owned);
    return ErrorCodeOf(expanded);
  }
  ValueAddRef(expanded);
  CalcValue* prepared = Prepare(expanded, variable, owned);
  ValueRelease(expanded);
  if (ValueIsError(prepared)) {
    ValueRelease(owned);
    return ErrorCodeOf(prepared);
  }
  if (IsCallOf(prepared, SingleEquals(), 2)) {
    // An equation is solved as left side − right side = 0.
    CalcValue* difference =
        MakeCallNode2(BuiltinEntry(CMD_MINUS), AsCall(prepared)->args[0], AsCall(prepared)->args[1]);
    ValueRelease(prepared);
    if (ValueIsError(difference)) {
      ValueRelease(owned);
      return ErrorCodeOf(difference);
    }
    prepared = difference;
    ValueAddRef(prepared);
  }
  PointEvaluation work{owned, prepared};
  int status = SolveRoot(guess1, guess2, RootFinderEvaluate, RootFinderProgress, &work, root, second);
  ValueRelease(prepared);
  ValueRelease(owned);
  return status;
}

CalcValue* RunWhere(const CommandEntry*, CalcValue** args, int32_t count) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) != 0) return args[count + 1];
  std::vector<CalcValue*> substitutions;
  if (CalcValue* second = ListOfSubstitutions(WithoutParentheses(args[1]))) {
    const ListValue* list = AsList(second);
    substitutions.assign(list->items, list->items + list->itemCount);
  } else {
    substitutions.assign(args + 1, args + count);
  }
  for (CalcValue*& s : substitutions) {
    s = WithoutParentheses(s);
    if (!IsCallOf(s, SingleEquals(), 2) || !IsVariableCall(AsCall(s)->args[0])) return MakeError(ERROR_INVALID_INPUT);
  }
  CalcValue* tree = args[0];
  ValueAddRef(tree);
  for (CalcValue* s : substitutions) {
    CalcValue* next = ValueSubstitute(tree, AsCall(s)->args[0], AsCall(s)->args[1], false);
    if (ValueIsError(next)) {
      ValueRelease(tree);
      return next;
    }
    ValueAddRef(next);
    ValueRelease(tree);
    tree = next;
  }
  // The frame's slot keeps the substituted copy while it is evaluated.
  AssignValueRef(&args[1], tree);
  ValueRelease(tree);
  SetFramePhase(frame, 1);
  return RequestPart(args, count, tree);
}

CalcValue* RunPartial(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count < 2 || !args[0] || !args[1]) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* binding = args[1];
  bool equation = ValueTypeOf(binding) == VALUE_CALL && binding->count == 2 &&
                  (AsCall(binding)->entry == BuiltinEntry(CMD_EQUAL_EQUAL) || AsCall(binding)->entry == SingleEquals());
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

CalcValue* RunIntegral(const CommandEntry*, CalcValue** args, int32_t) {
  // App functions are integrated through their definitions; the frame's slot keeps the copy.
  CalcValue* expanded = ExpandAppFunctions(args[0], args[1], APP_FUNCTION_EXPANSION_DEPTH);
  if (ValueIsError(expanded)) return expanded;
  AssignValueRef(&args[0], expanded);
  // With the CAS locked by exam mode the integral is numeric only.
  if (!IsDisabledByExamMode(EXAM_FEATURE_CAS)) {
    if (CalcValue* answer = CasDefiniteIntegral(args[0], args[1], args[2], args[3])) return answer;
  }
  return IntegrateNumerically(args);
}

// Frame slots after the initial call of ∑ and ITERATE: the expression's slot holds the call that
// is evaluated again and again, the variable's slot the owned real, the last slot the number of
// evaluations still to come (an owned real as well), so that the frame releases all of them.
namespace {
constexpr int32_t SLOT_REPEATED = 0;
constexpr int32_t SLOT_OWNED = 1;
constexpr int32_t SLOT_REMAINING = 3;

CalcValue* StartRepetition(CalcValue** args, int32_t count, CalcValue* repeated, CalcValue* owned, int32_t times) {
  CalcValue* remaining = IntToObject(times, 1);
  if (ValueIsError(remaining)) {
    ValueDestroyIfUnused(repeated);
    return remaining;
  }
  AssignValueRef(&args[SLOT_REPEATED], repeated);
  AssignValueRef(&args[SLOT_OWNED], owned);
  AssignValueRef(&args[SLOT_REMAINING], remaining);
  SetFramePhase(HandlerContext(args, count)->topFrame, 1);
  return RequestPart(args, count, repeated);
}

// One evaluation done: false when it was the last one.
bool CountDown(CalcValue** args) {
  CalcValue* remaining = args[SLOT_REMAINING];
  BcdReal left{};
  IntToBcd(BcdToInt(AsReal(remaining)) - 1, &left);
  SetOwnedReal(remaining, left);
  return !BcdIsZero(&left);
}
}  // namespace

CalcValue* RunSum(const CommandEntry*, CalcValue** args, int32_t count) {
  CEvalContext* context = HandlerContext(args, count);
  if (FramePhase(context->topFrame) == 0) {
    BcdReal start, end;
    if (!ReadReal(args[2], &start) || !ReadReal(args[3], &end)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    if (BcdLess(&end, &start)) std::swap(start, end);
    if (!IsStorableVariable(context, args[1])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    BcdReal span{}, lastSpan{};
    BcdSub(&end, &start, &span);
    IntToBcd(SUM_TERM_LIMIT - 1, &lastSpan);
    if (!BcdIsNonNegativeInteger(&span) || BcdGreater(&span, &lastSpan)) return MakeError(ERROR_INVALID_INPUT);
    int32_t terms = BcdToInt(&span) + 1;
    CalcValue* counter = NewOwnedReal(start);
    if (ValueIsError(counter)) return counter;
    CalcValue* term = ValueSubstitute(args[0], args[1], counter, false);
    CalcValue* plus = ValueIsError(term) ? term : MakeCallNode2(BuiltinEntry(CMD_PLUS), SharedSmallInteger(0), term);
    if (ValueIsError(plus)) {
      if (term != plus) ValueDestroyIfUnused(term);
      ValueRelease(counter);
      return plus;
    }
    CalcValue* next = StartRepetition(args, count, plus, counter, terms);
    ValueRelease(counter);
    return next;
  }
  CalcValue* sum = Detached(args[count + 1], args[SLOT_OWNED]);
  if (ValueIsError(sum) || !CountDown(args)) return sum;
  CalcValue* plus = args[SLOT_REPEATED];
  AssignValueRef(&AsCall(plus)->args[0], sum);
  BcdReal one{}, k{};
  IntToBcd(1, &one);
  BcdAdd(AsReal(args[SLOT_OWNED]), &one, &k, Subtract::No);
  SetOwnedReal(args[SLOT_OWNED], k);
  return RequestPart(args, count, plus);
}

CalcValue* RunFnRoot(const CommandEntry*, CalcValue** args, int32_t count) {
  if (!IsVariableCall(args[1])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal guess1{}, guess2{};
  IntToBcd(0, &guess1);
  if (count >= 3 && !ReadReal(args[2], &guess1)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  guess2 = guess1;
  if (count >= 4 && !ReadReal(args[3], &guess2)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal root{}, second{};
  int status = SolveForRoot(args[0], args[1], &guess1, &guess2, &root, &second);
  if (status == SOLVE_ROOT_FOUND) return BcdToObjectRounded(&root, 0);
  if (status != SOLVE_ROOT_POLE && status != SOLVE_ROOT_EXTREMUM && status != SOLVE_ROOT_GAP)
    return MakeError(static_cast<uint8_t>(status));
  // What the search found is reported with its point (a gap with both of its sides).
  CalcValue* items[3] = {MakeError(static_cast<uint8_t>(status)), BcdToObjectRounded(&root, 0), nullptr};
  int32_t n = 2;
  if (status == SOLVE_ROOT_GAP) items[n++] = BcdToObjectRounded(&second, 0);
  for (int32_t i = 1; i < n; ++i) {
    if (ValueIsError(items[i])) {
      for (int32_t j = 1; j < n; ++j) ValueDestroyIfUnused(items[j]);
      return MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
  }
  CalcValue* list = NewListFromItems(items, n);
  if (ValueIsError(list))
    for (int32_t j = 1; j < n; ++j) ValueDestroyIfUnused(items[j]);
  return list;
}

CalcValue* RunIterate(const CommandEntry*, CalcValue** args, int32_t count) {
  CEvalContext* context = HandlerContext(args, count);
  if (FramePhase(context->topFrame) == 0) {
    BcdReal x0;
    int32_t n = 0;
    if (!ReadReal(args[2], &x0) || !ObjectToInt(args[3], &n, false)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    if (n < 0 || n > ITERATE_LIMIT) return MakeError(ERROR_INVALID_INPUT);
    if (!IsStorableVariable(context, args[1])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    if (n == 0) return args[2];
    CalcValue* x = NewOwnedReal(x0);
    if (ValueIsError(x)) return x;
    CalcValue* prepared = ValueSubstitute(args[0], args[1], x, false);
    if (ValueIsError(prepared)) {
      ValueRelease(x);
      return prepared;
    }
    CalcValue* next = StartRepetition(args, count, prepared, x, n);
    ValueRelease(x);
    return next;
  }
  CalcValue* result = args[count + 1];
  if (ValueIsError(result)) return result;
  BcdReal y;
  if (!ReadReal(result, &y)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (!CountDown(args)) return BcdToObject(&y, 0, 1);
  SetOwnedReal(args[SLOT_OWNED], y);
  return RequestPart(args, count, args[SLOT_REPEATED]);
}

CalcValue* RunPiecewise(const CommandEntry*, CalcValue** args, int32_t count) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  uint32_t phase = FramePhase(frame);
  uint32_t n = static_cast<uint32_t>(count);
  if (phase >= n) return args[count + 1];
  // The argument chosen next: a value ends the command, a condition is tested on the next call.
  auto take = [&](uint32_t index, bool isValue) {
    SetFramePhase(frame, isValue ? n : index + 1);
    return RequestPart(args, count, args[index]);
  };
  if (phase == 0) return n == 1 ? take(0, true) : take(0, false);
  BcdReal condition;
  if (!ReadReal(args[count + 1], &condition)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  uint32_t conditionIndex = phase - 1;
  if (!BcdIsZero(&condition)) return take(conditionIndex + 1, true);
  uint32_t next = conditionIndex + 2;
  if (next >= n) return MakeError(ERROR_INVALID_INPUT);
  return next == n - 1 ? take(next, true) : take(next, false);
}

CalcValue* RunIfte(const CommandEntry* entry, CalcValue** args, int32_t count) { return RunIf(entry, args, count); }
