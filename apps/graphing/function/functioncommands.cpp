/*
 * Implements the Function app's commands for roots, extrema, intersections, areas and slopes, and
 * the signed area the plot asks for. A handler first passes on errors among its arguments, then
 * replaces a bare function name by its definition through ArgAsFunction, and hands the result to
 * FunctionSolve, FunctionArea or the CAS. ROOT, EXTREMUM and SLOPE find their number ready in
 * args[1], while ISECT and AREA request theirs from the interpreter and are run again, keeping
 * their progress in the frame's phase. InstallFunctionCommands publishes the table.
 */
#include "apps/graphing/function/functioncommands.h"

#include "apps/framework/appvargroups.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/plot/solvercontext.h"
#include "apps/graphing/function/functionservices.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/cas/casbridge.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/interpreter/interpreter.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace functionapp {

namespace {

constexpr uint8_t ERROR_NO_SOLUTION = 39;
constexpr uint16_t FEATURE_FUNCTION = 11;
constexpr uint32_t WORD_SIGNED_AREA = 66;  // byte 264 of the state block
constexpr uint32_t FUNCTION_APP_INDEX = 0;

// While this is null, AreaIntegralEntry looks the integral sign up in the command table instead.
const CommandEntry* gIntegral = nullptr;

constexpr CommandEntry Command(const char16_t* name, RunHandler run, uint8_t minArgs, uint8_t maxArgs,
                               uint16_t evaluateMask) {
  CommandEntry e{};
  e.name = name;
  e.run = run;
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.evaluateMask = evaluateMask;
  e.kindFlags = EQ_ENTRY_KIND;
  e.category = EQ_ENTRY_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = FEATURE_FUNCTION;
  return e;
}

bool IsBareName(const CalcValue* v) {
  // A name with arguments does not count: F1 passes, F1(X) has a count of 1 and is left as an
  // expression.
  if (!v || ValueTypeOf(v) != VALUE_CALL || v->count != 0) return false;
  const CallNodeValue* call = AsCall(v);
  return call->entry || (call->name && ValueTypeOf(call->name) == VALUE_NAME);
}

// A value the handler made and nobody else holds is freed; what the arguments hold stays.
void Dispose(CalcValue* v, CalcValue* kept) {
  if (v && v != kept) ValueDestroyIfUnused(v);
}

CalcValue* Answer(const BcdReal& x) { return BcdToObjectRounded(&x, 0); }

// An arrived error (count negative) or an error among the arguments.
CalcValue* ArrivedError(CalcValue** args, int32_t count) {
  // A negative count is the complement of the argument count n, and the error lies in args[n + 1],
  // the slot where a requested value arrives. A count of -3 means n = 2 and the error in args[3].
  if (count < 0) return args[~count + 1] ? args[~count + 1] : MakeError(ERROR_INVALID_INPUT);
  return ArgFirstError(args, count);
}

CalcValue* Difference(CalcValue* a, CalcValue* b) { return MakeCallNode2(BuiltinEntry(CMD_MINUS), a, b); }

// The function of the command: argument 0, or argument 0 minus argument 1 when both are there.
CalcValue* CommandFunction(CalcValue** args, int32_t count, bool pair) {
  CalcValue* first = ArgAsFunction(args, count, 0);
  if (ValueIsError(first) || !pair) return first;
  CalcValue* second = ArgAsFunction(args, count, 1);
  if (ValueIsError(second)) return second;
  return Difference(first, second);
}

CalcValue* SolveCommand(int32_t mode, int32_t exact, CalcValue** args, int32_t count, bool pair,
                        CalcValue* guessValue) {
  BcdReal guess;
  if (ValueIsError(guessValue)) return guessValue;
  if (!ArgAsReal(guessValue, &guess)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* f = CommandFunction(args, count, pair);
  if (ValueIsError(f)) return f;
  // f may be a freshly built difference or one of the arguments; holding a reference across the
  // solve suits both, as the release then undoes just this one.
  ValueAddRef(f);
  CalcValue* result = FunctionSolve(mode, exact, f, guess);
  ValueRelease(f);
  return result;
}

CAppInstance* FunctionInstance() {
  if (!gCalcState) return nullptr;
  CAppInstance* current = gCalcState->currentApp;
  // The current app is preferred when it has the Function app's index; otherwise the instance is
  // searched by name, and may be null.
  if (current && current->header.record && current->header.record->appIndex == FUNCTION_APP_INDEX) return current;
  return FindAppInstance(gCalcState, u"Function");
}

}  // namespace

CalcValue* ArgFirstError(CalcValue** args, int32_t count) {
  // A negative count skips the loop and gives null, so handlers that can be called with one go
  // through ArrivedError.
  for (int32_t i = 0; i < count; ++i)
    if (args[i] && ValueIsError(args[i])) return args[i];
  return nullptr;
}

CalcValue* ArgAsFunction(CalcValue** args, int32_t count, int32_t i) {
  CalcValue* arg = args[i];
  if (!IsBareName(arg)) return arg;
  const CallNodeValue* call = AsCall(arg);
  const CommandEntry* entry = call->entry;
  bool runtime = false;
  // Looking a name up needs the handler's context, which is reached through a valid count. With a
  // negative count only an entry already bound to the call is used.
  if (!entry && count >= 0) {
    if (!ResolveName(HandlerContext(args, count), call->name, &entry, 0, 0) || !entry) return arg;
    runtime = (entry->kindFlags & CMD_RUNTIME) != 0;
  }
  CalcValue* result = arg;
  // Only entries that recall a definition are replaced; other names, and names that do not
  // resolve, stay as the argument itself.
  if (entry && entry->run == RecallDefinition) result = entry->run(entry, nullptr, 0);
  // The entry is needed for the recall above, so a runtime one can be freed only now.
  if (runtime) FreeRuntimeEntry(entry);
  return result;
}

// Whenever this returns false, out holds the undefined number, so a caller never sees a
// half-converted value.
bool ArgAsReal(const CalcValue* v, BcdReal* out) {
  *out = kBcdUndefined;
  if (!v || ValueIsError(v) || !ObjectToBcd(v, out)) {
    *out = kBcdUndefined;
    return false;
  }
  // The number lives in the caller's variable and is not a counted object, so its header fields
  // are cleared.
  out->refCount = 0;
  out->typeByte = 0;
  if (BcdIsUndefined(out)) return false;
  return true;
}

CalcValue* FunctionSolve(int32_t mode, int32_t exact, CalcValue* expr, const BcdReal& guess) {
  CalcValue* f = FunctionOfX(expr);
  if (ValueIsError(f)) return f;
  BcdReal x = guess;
  int32_t kind = SearchNear(f, mode, guess, &x);
  ValueRelease(f);
  // With exact set, only the kind asked for counts. ISECT sets it, so a pole or an extremum near
  // the guess ends in the no-solution error, while ROOT passes 0 and may answer with either.
  if (exact && kind != (mode == 1 ? Grapher::SEARCH_EXTREMUM : Grapher::SEARCH_ROOT)) kind = Grapher::SEARCH_NONE;
  if (kind == Grapher::SEARCH_ROOT || kind == Grapher::SEARCH_EXTREMUM || kind == Grapher::SEARCH_POLE) return Answer(x);
  return MakeError(ERROR_NO_SOLUTION);
}

const CommandEntry* AreaIntegralEntry() {
  return gIntegral ? gIntegral : FindCommandEntry(u"\u222B", CommandTable());
}

void SetAreaIntegralEntry(const CommandEntry* entry) { gIntegral = entry; }

// The result is undefined from the start and is overwritten only when the integral gives a usable
// real number, so callers test for undefined instead of a return code.
void FunctionArea(BcdReal* result, CalcValue* fn, const BcdReal& lower, const BcdReal& upper) {
  *result = kBcdUndefined;
  const CommandEntry* integral = AreaIntegralEntry();
  if (!fn || !integral) return;
  CalcValue* a = BcdToObject(&lower, 0, 1);
  CalcValue* b = BcdToObject(&upper, 0, 1);
  // The call takes the function, the variable X and the two bounds, in that order.
  CalcValue* items[4] = {fn, const_cast<CalcValue*>(VariableX()), a, b};
  CalcValue* call = ValueIsError(a) || ValueIsError(b) ? nullptr : MakeCallNode(integral, items, 4);
  if (call && !ValueIsError(call)) {
    ValueAddRef(call);
    CalcValue* value = EvaluateObject(call);
    BcdReal area;
    // A complex (or any other) answer is no signed area.
    if (value && !ValueIsError(value) && ValueTypeOf(value) != VALUE_COMPLEX && ObjectToBcd(value, &area)) {
      area.refCount = 0;
      area.typeByte = 0;
      *result = area;
    }
    // The value goes before the call: it may be held by the call alone, and looking at it after
    // the release could touch freed memory.
    Dispose(value, call);
    ValueRelease(call);
  } else {
    // No usable call was built here, so the bounds are disposed of one by one; fn remains the
    // caller's.
    Dispose(a, nullptr);
    Dispose(b, nullptr);
  }
}

void SignedAreaForPlot(BcdReal* result, CalcValue* fn, const BcdReal& lower, const BcdReal& upper) {
  FunctionArea(result, fn, lower, upper);
  // A failed computation leaves the previously stored area in the state block. The AREA command
  // calls FunctionArea directly and does not store its result there.
  if (BcdIsUndefined(result)) return;
  if (CAppInstance* app = FunctionInstance())
    if (void* state = CAppInstance::StateForWrite(app)) SetStateReal(state, WORD_SIGNED_AREA, *result);
}

CalcValue* RunRoot(const CommandEntry*, CalcValue** args, int32_t count) {
  if (CalcValue* error = ArgFirstError(args, count)) return error;
  return SolveCommand(0, 0, args, count, false, args[1]);
}

CalcValue* RunExtremum(const CommandEntry*, CalcValue** args, int32_t count) {
  if (CalcValue* error = ArgFirstError(args, count)) return error;
  return SolveCommand(1, 0, args, count, false, args[1]);
}

CalcValue* RunIsect(const CommandEntry*, CalcValue** args, int32_t count) {
  if (CalcValue* error = ArrivedError(args, count)) return error;
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) == 0) {
    // The guess is evaluated by the interpreter, then the handler runs again.
    SetFramePhase(frame, 1);
    return RequestPart(args, count, args[count - 1]);
  }
  // The requested value arrives behind the arguments. ISECT(F1,F2,2) has count 3, so the guess is
  // in args[4] and the root of F1-F2 is sought; ISECT(F1,2) seeks a root of F1 alone.
  return SolveCommand(0, 1, args, count, count == 3, args[count + 1]);
}

// Runs in three passes: phase 0 requests the lower bound, phase 1 stores it and requests the
// upper, phase 2 computes. In AREA(F1,F2,0,3) the count is 4, the bounds are args[2] and args[3],
// and both values arrive in args[5].
CalcValue* RunArea(const CommandEntry*, CalcValue** args, int32_t count) {
  if (CalcValue* error = ArrivedError(args, count)) return error;
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  const uint32_t phase = FramePhase(frame);
  if (phase == 0) {
    SetFramePhase(frame, 1);
    return RequestPart(args, count, args[count - 2]);
  }
  if (phase == 1) {
    // The lower bound's value takes its place among the arguments; the upper bound is next.
    CalcValue* lower = args[count + 1];
    if (ValueIsError(lower)) return lower;
    // The upper bound will arrive in the same slot, so the lower value has to be moved out before
    // the next request.
    AssignValueRef(&args[count - 2], lower);
    SetFramePhase(frame, 2);
    return RequestPart(args, count, args[count - 1]);
  }
  CalcValue* upperValue = args[count + 1];
  if (ValueIsError(upperValue)) return upperValue;
  BcdReal lower, upper;
  if (!ArgAsReal(args[count - 2], &lower) || !ArgAsReal(upperValue, &upper)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // Four arguments mean two functions, and the area is that of the first minus the second.
  CalcValue* f = CommandFunction(args, count, count == 4);
  if (ValueIsError(f)) return f;
  ValueAddRef(f);
  BcdReal area;
  FunctionArea(&area, f, lower, upper);
  ValueRelease(f);
  return BcdToObject(&area, 0, 0);
}

CalcValue* RunSlope(const CommandEntry*, CalcValue** args, int32_t count) {
  if (CalcValue* error = ArgFirstError(args, count)) return error;
  BcdReal x;
  if (!ArgAsReal(args[1], &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* f = ArgAsFunction(args, count, 0);
  if (ValueIsError(f)) return f;
  CalcValue* g = FunctionOfX(f);
  if (ValueIsError(g)) return g;
  // The derivative through the CAS, then its value at x.
  CalcValue* d = CasDerivative(g, VariableX());
  ValueRelease(g);
  if (!d) return MakeError(ERROR_INVALID_INPUT);
  if (ValueIsError(d)) return d;
  // The derivative is held while it is evaluated, and the release afterwards lets go of it.
  ValueAddRef(d);
  const BcdReal slope = EvaluateFunctionAt(d, x);
  ValueRelease(d);
  return BcdToObject(&slope, 0, 0);
}

// The mask 0x0002 goes with the handlers that read args[1] as a finished number; ISECT and AREA
// have 0 because they request their own values. Keep the row count equal to
// FUNCTION_COMMAND_COUNT, as missing rows would become entries with a null name and handler.
const CommandEntry FUNCTION_COMMANDS[FUNCTION_COMMAND_COUNT] = {
    Command(u"EXTREMUM", RunExtremum, 2, 2, 0x0002),
    Command(u"ISECT", RunIsect, 2, 3, 0x0000),
    Command(u"ROOT", RunRoot, 2, 2, 0x0002),
    Command(u"AREA", RunArea, 3, 4, 0x0000),
    Command(u"SLOPE", RunSlope, 2, 2, 0x0002),
    EquationCommandEntry(EQ_COMMAND_CHECK, FEATURE_FUNCTION),
    EquationCommandEntry(EQ_COMMAND_UNCHECK, FEATURE_FUNCTION),
    EquationCommandEntry(EQ_COMMAND_ISCHECK, FEATURE_FUNCTION),
};

void InstallFunctionCommands() {
  // The group points at the table and does not copy it, so the table must stay in place while the
  // group is in use.
  FUNCTION_COMMAND_GROUP.entries = FUNCTION_COMMANDS;
  FUNCTION_COMMAND_GROUP.entryCount = FUNCTION_COMMAND_COUNT;
}

}  // namespace functionapp
