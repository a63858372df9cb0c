#include "language/interpreter/directeval.h"

#include <cstring>
#include <utility>

#include "core/memory.h"
#include "language/cmds/handlers_apptime.h"
#include "language/cmds/handlers_operators.h"
#include "language/cmds/handlers_scientific.h"
#include "language/cmds/handlers_statements.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/indexed/indexed.h"
#include "language/interpreter/interpreter.h"
#include "language/operators/operators.h"
#include "language/program/program.h"
#include "language/program/programrecord.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/integerfunctions.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace {

// Nesting beyond this goes to the frame stack, so that the machine stack stays small.
constexpr int kDirectDepth = 16;
// Values waiting for their operator: a tree no deeper than the above needs no more.
constexpr int kDirectStack = kDirectDepth + 2;
// IFs inside IFs taken without frames, at most; deeper ones take their frames.
constexpr int kDirectIfDepth = 8;

// What an operator step computes on two plain reals itself; the others go to the handler.
enum OperatorCode : uint8_t { kHandler, kOrder, kPlus, kMinus, kTimes, kDivide, kMod, kEqual, kNotEqual, kAnd, kOr, kXor };

// The comparison selector of an order operator's handler (as its call passes it), or −1.
int OrderOf(RunHandler run) {
  if (run == RunLess) return 0;
  if (run == RunLessEqual) return 1;
  if (run == RunGreater) return 2;
  if (run == RunGreaterEqual) return 3;
  return -1;
}

// The code of a handler that computes from its arguments alone, never asking the interpreter for
// a part; false for any other.
bool PureOperator(RunHandler run, uint8_t* code) {
  static const struct {
    RunHandler run;
    OperatorCode code;
  } kPure[] = {{RunPlus, kPlus},   {RunMinus, kMinus},   {RunTimes, kTimes}, {RunDivide, kDivide},
               {RunPower, kHandler}, {RunEqual, kEqual}, {RunNotEqual, kNotEqual}, {RunAnd, kAnd},
               {RunOr, kOr},       {RunXor, kXor},       {RunNot, kHandler}, {RunNegate, kHandler},
               {RunMod, kMod}};
  for (const auto& p : kPure) {
    if (p.run != run) continue;
    *code = p.code;
    return true;
  }
  return false;
}

bool PlainNumber(const CalcValue* v) {
  uint8_t type = ValueTypeOf(v);
  return type == VALUE_REAL || type == VALUE_INTEGER || type == VALUE_COMPLEX;
}

// A number met on the direct path: a value (of the tree, of a local, or a result nobody holds
// yet), or with no value a real computed here, rounded as a result is, and not yet made a value.
// held: the value has a reference of this evaluation.
struct DirectNumber {
  CalcValue* value;
  bool held;
  BcdReal real;
};

// A value the real operators read as it is: a plain real (no degree-minute-second form, not
// undefined).
bool PlainRealValue(const CalcValue* v) {
  return ValueTypeOf(v) == VALUE_REAL && !(v->typeByte & REAL_FLAG_DMS) && !BcdIsUndefined(AsReal(v));
}

// The operand as the real operators read it, or null: a plain real (no degree-minute-second
// form, not undefined), the value's own digits or the real computed here.
const BcdReal* PlainReal(const DirectNumber& n) {
  if (!n.value) return &n.real;
  return PlainRealValue(n.value) ? AsReal(n.value) : nullptr;
}

// The value of n, made now when it is only a real (as an operator's result would be made).
CalcValue* MadeValue(DirectNumber* n) {
  if (!n->value) n->value = BcdToObject(&n->real, 0, 0);
  return n->value;
}

// An arithmetic result as the operators give it, computed into *x with status: a status of 2 or
// more its error, an undefined real "Undefined result", else null for the real.
CalcValue* RealOutcome(int status, BcdReal* x) {
  if (status >= 2) return MakeError(static_cast<uint8_t>(status));
  x->refCount = 0;
  x->typeByte = 0;
  return BcdIsUndefined(x) ? ErrorConstant(ERROR_UNDEFINED_RESULT) : nullptr;
}

CalcValue* Truth(bool b) { return SharedSmallInteger(b ? 1 : 0); }

// The operator of code (order the comparison selector) over two plain reals, as its handler
// would compute it on their values: null for a real computed into *r, else the value (a truth
// or an error). Code is none of kHandler.
[[gnu::always_inline]] inline CalcValue* RealOperator(uint8_t code, int order, const BcdReal* a, const BcdReal* b,
                                                      BcdReal* r) {
  *r = BcdReal{};
  switch (code) {
    case kOrder:
      return Truth(order == 0   ? BcdLess(a, b)
                   : order == 1 ? BcdLessEqual(a, b)
                   : order == 2 ? BcdGreater(a, b)
                                : BcdGreaterEqual(a, b));
    case kPlus:
      return RealOutcome(BcdAddRound(a, b, r), r);
    case kMinus:
      return RealOutcome(BcdSubRound(a, b, r), r);
    case kTimes:
      return RealOutcome(BcdMulRound(a, b, r), r);
    case kDivide:
      return RealOutcome(BcdDivRound(a, b, r), r);
    case kMod:
      return RealOutcome(RealMod(a, b, r), r);
    case kEqual:
      return Truth(BcdSameValue(a, b));
    case kNotEqual:
      return Truth(!BcdSameValue(a, b));
    default: {
      bool x = !BcdIsZero(a), y = !BcdIsZero(b);
      return Truth(code == kAnd ? x && y : code == kOr ? x || y : x != y);
    }
  }
}

// A parenthesis around one operand, whose handler gives the operand's value: the direct path
// looks through it.
bool ParenNode(const CalcValue* v) {
  const CommandEntry* entry = AsCall(v)->entry;
  return entry->run == RunParen && v->count == 1 && (entry->evaluateMask & 1) &&
         !(v->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE));
}

// Whether the call v (with an entry) is an operator the direct path computes, its operands
// aside; *order its comparison selector or −1, *code what it computes.
bool OperatorNode(const CalcValue* v, int depth, int* order, uint8_t* code) {
  const CommandEntry* entry = AsCall(v)->entry;
  uint32_t n = v->count;
  if (depth >= kDirectDepth || n == 0 || n > 2 || (v->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE))) return false;
  // Statements and entries bound at run time are no operators: they are told at once.
  if (entry->kindFlags & (CMD_CONTROL | CMD_RUNTIME)) return false;
  *order = OrderOf(entry->run);
  *code = kOrder;
  if (*order < 0 && !PureOperator(entry->run, code)) return false;
  // Only operands the call evaluates itself; a comparison evaluates its left one on request.
  const uint32_t evaluated = *order >= 0 ? 0x2u : (1u << n) - 1;
  if ((entry->evaluateMask & evaluated) != evaluated) return false;
  // A comparison takes its right operand first; a chain a < b < c is the comparison's own.
  if (*order >= 0) {
    const CalcValue* left = AsCall(v)->args[0];
    if (n != 2 || (ValueTypeOf(left) == VALUE_CALL && AsCall(left)->entry && OrderOf(AsCall(left)->entry->run) >= 0))
      return false;
  }
  return true;
}

bool NameWithArguments(const CalcValue* v) {
  return ValueTypeOf(v) == VALUE_CALL && !AsCall(v)->entry && v->count != 0;
}

bool SameName(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The parameter of a function plan that a name node without arguments reads, or null.
CalcValue** ParameterSlot(FunctionPlan* scope, const CalcValue* call) {
  if (ValueTypeOf(call) != VALUE_CALL || call->count != 0) return nullptr;
  const CallNodeValue* node = AsCall(call);
  const CalcValue* name = node->name;
  if (node->entry || !name || ValueTypeOf(name) != VALUE_NAME || name->count != 0) return nullptr;
  const char16_t* text = NameValueName(name);
  for (uint32_t i = 0; i < scope->parameters; ++i)
    if (SameName(FunctionDefinitionName(scope->function, i + 1), text)) return &scope->window[i];
  return nullptr;
}

// The local a name node without arguments reads where the plan runs: a parameter of the function
// whose body it is, or a local of the context.
CalcValue** PlanLocalSlot(CEvalContext* context, const DirectPlan* plan, const CalcValue* call) {
  return plan->scope ? ParameterSlot(plan->scope, call) : PlainLocalSlot(context, call);
}

FunctionPlan* PlanFor(CEvalContext* context, const CalcValue* call, const DirectPlan* caller);

bool AddStep(DirectPlan* plan, const DirectStep& step) {
  if (plan->count >= plan->capacity) return false;
  plan->steps[plan->count++] = step;
  return true;
}

// Appends the steps of v at nesting depth; *height the values waiting before them, moved on by
// the one they leave.
bool CompileTree(CEvalContext* context, const CalcValue* v, int depth, int* height, DirectPlan* plan) {
  // The step is written in place: only the fields its kind reads.
  if (plan->count >= plan->capacity || *height >= kDirectStack) return false;
  DirectStep* step = &plan->steps[plan->count];
  if (ValueTypeOf(v) != VALUE_CALL) {
    if (!PlainNumber(v)) return false;
    step->op = DirectOp::Number;
    step->value = const_cast<CalcValue*>(v);
  } else if (!AsCall(v)->entry && v->count != 0) {
    // A call of a program function compiled whole, its arguments first.
    FunctionPlan* callee = depth < kDirectDepth ? PlanFor(context, v, plan) : nullptr;
    if (!callee) return false;
    const uint32_t n = v->count;
    for (uint32_t k = 0; k < n; ++k)
      if (!CompileTree(context, AsCall(v)->args[k], depth + 1, height, plan)) return false;
    if (plan->count >= plan->capacity) return false;
    *height -= static_cast<int>(n);
    step = &plan->steps[plan->count];
    step->op = DirectOp::Call;
    step->operands = static_cast<uint8_t>(n);
    step->leaves = 0;
    step->callee = callee;
  } else if (!AsCall(v)->entry) {
    // A function's parameters hold numbers whenever its steps run (see RunFunctionPlan).
    CalcValue** slot = PlanLocalSlot(context, plan, v);
    if (!slot || (!plan->scope && !PlainNumber(*slot))) {
      plan->localMissed = true;
      return false;
    }
    step->op = DirectOp::Local;
    step->slot = slot;
  } else if (ParenNode(v)) {
    return depth < kDirectDepth && CompileTree(context, AsCall(v)->args[0], depth + 1, height, plan);
  } else {
    int order;
    uint8_t code;
    if (!OperatorNode(v, depth, &order, &code)) return false;
    const CallNodeValue* call = AsCall(v);
    uint32_t n = v->count;
    // A name with arguments that is no such call (an index, another function) is told before any
    // of the locals is looked for: the tree never compiles, wherever it runs.
    for (uint32_t k = 0; k < n; ++k)
      if (NameWithArguments(call->args[k]) && !PlanFor(context, call->args[k], plan)) return false;
    uint32_t starts[2];
    for (uint32_t k = 0; k < n; ++k) {
      starts[k] = plan->count;
      // A comparison takes its right operand first.
      if (!CompileTree(context, call->args[order >= 0 ? n - 1 - k : k], depth + 1, height, plan)) return false;
    }
    *height -= static_cast<int>(n);
    // The operands evaluated last that are leaves, each a step of its own just before this one,
    // are read by this step: reading them then is reading them in their order.
    uint32_t leaves = 0;
    while (leaves < n && starts[n - 1 - leaves] + 1 == plan->count) {
      DirectOp last = plan->steps[plan->count - 1].op;
      if (last != DirectOp::Number && last != DirectOp::Local) break;
      ++leaves;
      --plan->count;
    }
    step = &plan->steps[plan->count];
    uint8_t locals = 0;
    DirectLeaf read[2] = {};
    for (uint32_t j = 0; j < leaves; ++j) {
      const DirectStep& leaf = step[j];
      if (leaf.op == DirectOp::Local) {
        locals |= static_cast<uint8_t>(1u << j);
        read[j].slot = leaf.slot;
      } else {
        read[j].value = leaf.value;
      }
    }
    step->leaf[0] = read[0];
    step->leaf[1] = read[1];
    step->leafLocals = locals;
    step->leaves = static_cast<uint8_t>(leaves);
    step->op = DirectOp::Operator;
    step->code = n == 2 ? code : kHandler;  // one operand: the handler's own way
    step->order = static_cast<int8_t>(order);
    step->operands = static_cast<uint8_t>(n);
    step->entry = call->entry;
  }
  ++*height;
  ++plan->count;
  return true;
}

bool CompileExpressionInto(CEvalContext* context, const CalcValue* v, DirectPlan* plan) {
  int height = 0;
  return CompileTree(context, v, 0, &height, plan);
}

// The local an assignment without indices stores to, or null when call is no such assignment.
// *shape: call has the shape of one, whether or not its target is a local here.
CalcValue** AssignedSlot(CEvalContext* context, const CalcValue* call, bool* shape = nullptr,
                         const DirectPlan* plan = nullptr) {
  if (ValueTypeOf(call) != VALUE_CALL || call->count != 2 || (call->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE)))
    return nullptr;
  const CallNodeValue* node = AsCall(call);
  if (!node->entry || node->entry->run != RunAssign) return nullptr;
  if (shape) *shape = true;
  return plan && plan->scope ? ParameterSlot(plan->scope, node->args[0]) : PlainLocalSlot(context, node->args[0]);
}

// RETURN with or without its value.
bool IsReturnShape(const CalcValue* statement) {
  if (ValueTypeOf(statement) != VALUE_CALL || statement->count > 1 ||
      (statement->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE)))
    return false;
  const CommandEntry* entry = AsCall(statement)->entry;
  return entry && entry->run == RunReturn;
}

bool IsDirectIfShape(const CalcValue* statement) {
  if (ValueTypeOf(statement) != VALUE_CALL || statement->count < 2 || statement->count > 3 ||
      (statement->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE)))
    return false;
  const CommandEntry* entry = AsCall(statement)->entry;
  return entry && entry->run == RunIf;
}

// An Assign step to slot and the steps of value; its end is filled in.
bool CompileAssignment(CEvalContext* context, CalcValue** slot, const CalcValue* value, DirectPlan* plan) {
  const uint32_t at = plan->count;
  DirectStep step{};
  step.op = DirectOp::Assign;
  step.slot = slot;
  if (!AddStep(plan, step) || !CompileExpressionInto(context, value, plan)) return false;
  plan->steps[at].end = static_cast<uint16_t>(plan->count);
  return true;
}

bool CompileStatementInto(CEvalContext* context, const CalcValue* statement, DirectPlan* plan, int ifDepth) {
  if (ValueTypeOf(statement) != VALUE_CALL) return false;
  const uint32_t at = plan->count;
  DirectStep step{};
  bool shape = false;
  CalcValue** slot = AssignedSlot(context, statement, &shape, plan);
  if (shape && !slot) plan->localMissed = true;
  if (slot) {
    if (!CompileAssignment(context, slot, AsCall(statement)->args[1], plan)) return false;
  } else if (plan->scope && IsReturnShape(statement)) {
    step.op = DirectOp::Return;
    step.operands = statement->count;
    if (!AddStep(plan, step) || (statement->count && !CompileExpressionInto(context, AsCall(statement)->args[0], plan)))
      return false;
  } else if (IsDirectIfShape(statement)) {
    if (ifDepth >= kDirectIfDepth) return false;
    const CallNodeValue* call = AsCall(statement);
    step.op = DirectOp::If;
    step.operands = statement->count;
    // The branches first: an IF that needs its frame is found so at once.
    if (!AddStep(plan, step) || !CompileDirectBlock(context, call->args[1], plan, ifDepth + 1)) return false;
    plan->steps[at].branch[0] = static_cast<uint16_t>(plan->count);
    if (statement->count == 3 && !CompileDirectBlock(context, call->args[2], plan, ifDepth + 1)) return false;
    plan->steps[at].branch[1] = static_cast<uint16_t>(plan->count);
    if (!CompileExpressionInto(context, call->args[0], plan)) return false;
  } else {
    step.op = DirectOp::Value;
    if (!AddStep(plan, step) || !CompileExpressionInto(context, statement, plan)) return false;
  }
  plan->steps[at].end = static_cast<uint16_t>(plan->count);
  return true;
}

// Lets go of the references this evaluation holds on the values from `from` on.
void ReleaseHeld(DirectNumber* from, DirectNumber* to) {
  while (to-- != from)
    if (to->held) ValueRelease(to->value);
}

// An operator step over its operands (in the order they were evaluated), into *out: what the
// operator's call gives, every operand let go. out->value is an error, another value, or null
// for a real computed here.
void ApplyOperator(CEvalContext* context, const DirectStep* step, DirectNumber* parts, DirectNumber* out) {
  const uint32_t n = step->operands;
  DirectNumber* in[2] = {&parts[0], &parts[n - 1]};
  if (step->order >= 0) std::swap(in[0], in[1]);  // evaluated right first
  out->held = false;
  const BcdReal* a = n == 2 ? PlainReal(*in[0]) : nullptr;
  const BcdReal* b = a ? PlainReal(*in[1]) : nullptr;
  if (b && step->code != kHandler) {
    out->value = RealOperator(step->code, step->order, a, b, &out->real);
  } else {
    // The handler's own way, on values each held once: a real not made yet is made now.
    CalcValue* args[3] = {};
    CalcValue* failed = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
      DirectNumber* p = in[i];
      bool made = !p->value;
      args[i] = MadeValue(p);
      if (!p->held) ValueAddRef(args[i]);
      p->held = true;
      if (made && ValueIsError(args[i]) && !failed) failed = args[i];
    }
    args[n] = reinterpret_cast<CalcValue*>(context);
    const CommandEntry* entry = step->entry;
    CalcValue* r = failed              ? failed
                   : step->order >= 0 ? OrderCompare(args[0], args[1], step->order)
                                      : entry->run(entry, args, static_cast<int32_t>(n));
    if (!r) r = MakeError(ERROR_INSUFFICIENT_MEMORY);
    out->value = r;
  }
  CalcValue* r = out->value;
  if (r) ValueAddRef(r);
  ReleaseHeld(parts, parts + n);
  if (r) ValueDecRef(r);
}

// A call step over its arguments (in their order), into *out as ApplyOperator gives it.
void ApplyCall(CEvalContext* context, const DirectStep* step, DirectNumber* parts, DirectNumber* out) {
  const uint32_t n = step->operands;
  CalcValue* args[FUNCTION_PLAN_PARAMETERS];
  CalcValue* failed = nullptr;
  for (uint32_t i = 0; i < n; ++i) {
    DirectNumber* p = &parts[i];
    bool made = !p->value;
    args[i] = MadeValue(p);
    if (!p->held) ValueAddRef(args[i]);
    p->held = true;
    if (made && ValueIsError(args[i]) && !failed) failed = args[i];
  }
  out->held = false;
  CalcValue* r = failed ? failed : RunFunctionPlan(context, step->callee, args);
  out->value = r;
  ValueAddRef(r);
  ReleaseHeld(parts, parts + n);
  ValueDecRef(r);
}

// Leaf j of an operator step.
CalcValue* LeafValue(const DirectStep* step, int j) {
  return (step->leafLocals >> j) & 1 ? *step->leaf[j].slot : step->leaf[j].value;
}

// The steps [from, to) of an expression that ends in an operator when every operand is a plain
// real and every operator but the last computes a real here, into *out; false for any other (at
// the step that shows it, nothing having happened yet). An operator computes into one of two
// places kept for its place on the stack, the one its first operand is not in (so that the
// engine reads what it wrote whole); the last operator into out.
[[gnu::always_inline]] inline bool RunRealSteps(const DirectStep* from, const DirectStep* to, DirectNumber* out) {
  const BcdReal* stack[kDirectStack];
  BcdReal results[2][kDirectStack];
  uint32_t second = 0;  // bit p: the value at stack place p is in results[1][p]
  int height = 0;
  if (from == to || to[-1].op != DirectOp::Operator) return false;
  for (const DirectStep* step = from; step != to; ++step) {
    const CalcValue* v;
    switch (step->op) {
      case DirectOp::Number:
        v = step->value;
        break;
      case DirectOp::Local:
        v = *step->slot;
        break;
      case DirectOp::Call:
        return false;
      default: {
        if (step->code == kHandler) return false;
        // The operands in the order they were evaluated: from the stack, then the leaves.
        const BcdReal* a;
        const BcdReal* b;
        if (step->leaves == 0) {
          height -= 2;
          a = stack[height];
          b = stack[height + 1];
        } else {
          const CalcValue* last = LeafValue(step, step->leaves - 1);
          const CalcValue* first = step->leaves == 2 ? LeafValue(step, 0) : nullptr;
          if (!PlainRealValue(last) || (first && !PlainRealValue(first))) return false;
          a = first ? AsReal(first) : stack[--height];
          b = AsReal(last);
        }
        if (step->order >= 0) std::swap(a, b);  // evaluated right first
        const bool end = step + 1 == to;
        BcdReal* r = &out->real;
        if (!end) {
          second ^= 1u << height;
          r = &results[(second >> height) & 1][height];
        }
        CalcValue* value = RealOperator(step->code, step->order, a, b, r);
        if (value) {
          // A truth is an integer, which an operator after it takes the general way.
          if (!end && !ValueIsError(value)) return false;
          out->value = value;
          out->held = false;
          return true;
        }
        stack[height++] = r;
        continue;
      }
    }
    if (!PlainRealValue(v)) return false;
    stack[height++] = AsReal(v);
  }
  out->value = nullptr;
  out->held = false;
  return true;
}

// Puts the value of a leaf on the stack: false when it is no number (the stack let go).
bool PushLeaf(CalcValue* v, DirectNumber* stack, DirectNumber** top) {
  if (!PlainNumber(v)) {
    ReleaseHeld(stack, *top);
    return false;
  }
  (*top)->value = v;
  (*top)->held = false;
  ++*top;
  return true;
}

// RunSteps for any operands.
[[gnu::noinline]] bool RunAnySteps(CEvalContext* context, const DirectStep* from, const DirectStep* to,
                                   DirectNumber* out) {
  DirectNumber stack[kDirectStack];
  DirectNumber* top = stack;
  for (const DirectStep* step = from; step != to; ++step) {
    switch (step->op) {
      case DirectOp::Number:
      case DirectOp::Local:
        if (!PushLeaf(step->op == DirectOp::Local ? *step->slot : step->value, stack, &top)) return false;
        break;
      default: {
        // The leaves first, as their own steps would have given them.
        for (int j = 0; j < step->leaves; ++j)
          if (!PushLeaf(LeafValue(step, j), stack, &top)) return false;
        DirectNumber* parts = top - step->operands;
        DirectNumber result;
        if (step->op == DirectOp::Call)
          ApplyCall(context, step, parts, &result);
        else
          ApplyOperator(context, step, parts, &result);
        top = parts;
        CalcValue* r = result.value;
        if (r && ValueIsError(r)) {
          // The first error is the value of every call around it.
          ReleaseHeld(stack, top);
          *out = result;
          return true;
        }
        if (r) {
          ValueAddRef(r);
          result.held = true;
        }
        *top++ = result;
        break;
      }
    }
  }
  *out = stack[0];
  if (out->held) ValueDecRef(out->value);
  out->held = false;
  return true;
}

// Runs the expression steps [from, to) into *out (nothing held); false when a local no longer
// holds a number (nothing has happened then).
[[gnu::always_inline]] inline bool RunSteps(CEvalContext* context, const DirectStep* from, const DirectStep* to,
                                            DirectNumber* out) {
  if (to - from == 1 && from->op != DirectOp::Operator) {
    // A lone leaf: its own value.
    CalcValue* v = from->op == DirectOp::Local ? *from->slot : from->value;
    out->value = v;
    out->held = false;
    return PlainNumber(v);
  }
  return RunRealSteps(from, to, out) || RunAnySteps(context, from, to, out);
}

// A real local that nobody but its slot (and the holders given, which take the new number as
// well) holds takes a real result in its own value object.
bool StoreInPlace(CalcValue* held, const BcdReal* x, uint16_t holders) {
  // The type byte a new value of x would have: a plain heap real.
  if (!held || held->refCount != holders || held->typeByte != (VALUE_REAL | VALUE_HEAP_FLAG) ||
      BcdIsUndefined(x) || (x->typeByte & 0xF0) != 0)
    return false;
  RealValueSetNumber(held, x);
  return true;
}

}  // namespace

bool CompileDirectExpression(CEvalContext* context, const CalcValue* v, DirectPlan* plan) {
  const uint32_t at = plan->count;
  if (CompileExpressionInto(context, v, plan)) return true;
  plan->count = at;
  return false;
}

bool CompileDirectStatement(CEvalContext* context, const CalcValue* statement, DirectPlan* plan, int ifDepth) {
  const uint32_t at = plan->count;
  if (CompileStatementInto(context, statement, plan, ifDepth)) return true;
  plan->count = at;
  return false;
}

bool CompileDirectBlock(CEvalContext* context, const CalcValue* block, DirectPlan* plan, int ifDepth) {
  if (ValueTypeOf(block) != VALUE_BLOCK || AsList(block)->itemCount == 0) return false;
  const uint32_t at = plan->count;
  const ListValue* list = AsList(block);
  for (uint32_t k = 0; k < list->itemCount; ++k) {
    if (!CompileStatementInto(context, list->items[k], plan, ifDepth)) {
      plan->count = at;
      return false;
    }
  }
  return true;
}

bool CompileDirectLoopBody(CEvalContext* context, const CalcValue* block, DirectPlan* plan) {
  if (NeverDirect(context, block, NEVER_AS_STATEMENTS)) return false;
  plan->localMissed = false;
  if (CompileDirectBlock(context, block, plan)) return true;
  if (!plan->localMissed) MarkNeverDirect(context, block, NEVER_AS_STATEMENTS);
  return false;
}

CalcValue* RunDirectExpression(CEvalContext* context, const DirectStep* from, const DirectStep* to) {
  DirectNumber number;
  return RunSteps(context, from, to, &number) ? MadeValue(&number) : nullptr;
}

CalcValue* RunDirectAssignment(CEvalContext* context, const DirectStep* base, const DirectStep* assign, bool statement) {
  CalcValue** slot = assign->slot;
  DirectNumber number;
  if (!RunSteps(context, assign + 1, base + assign->end, &number)) return nullptr;
  if (number.value && ValueIsError(number.value)) return number.value;
  if (!number.value) {
    // The last value may hold the local's value too when the statement's value replaces it at
    // once: it then takes the new number with the local.
    CalcValue* held = *slot;
    if (StoreInPlace(held, &number.real, statement && context->lastValue == held ? 2 : 1)) return held;
  }
  CalcValue* value = MadeValue(&number);
  if (ValueIsError(value)) return value;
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

CalcValue* LocalValue(CEvalContext* context, const CalcValue* call) {
  CalcValue** slot = PlainLocalSlot(context, call);
  if (!slot) return nullptr;
  CalcValue* value = *slot;
  return ValueTypeOf(value) == VALUE_FUNCTION && value->count == 0 ? nullptr : value;
}

bool NeverDirect(const CEvalContext* context, const CalcValue* node, uintptr_t way) {
  const auto address = reinterpret_cast<uintptr_t>(node);
  const uintptr_t held = context->neverDirect[(address >> 4) % NEVER_DIRECT_ENTRIES];
  return (held & ~NEVER_DIRECT_WAYS) == address && (held & way);
}

void MarkNeverDirect(CEvalContext* context, const CalcValue* node, uintptr_t way) {
  const auto address = reinterpret_cast<uintptr_t>(node);
  uintptr_t& held = context->neverDirect[(address >> 4) % NEVER_DIRECT_ENTRIES];
  held = (held & ~NEVER_DIRECT_WAYS) == address ? held | way : address | way;
}

CalcValue* DirectValue(CEvalContext* context, CalcValue* call) {
  if (NeverDirect(context, call, NEVER_AS_VALUE)) return nullptr;
  DirectStatementPlan plan;
  if (!CompileDirectExpression(context, call, &plan)) {
    if (!plan.localMissed) MarkNeverDirect(context, call, NEVER_AS_VALUE);
    return nullptr;
  }
  return RunDirectExpression(context, plan.steps, plan.steps + plan.count);
}

CalcValue* DirectAssignment(CEvalContext* context, CalcValue* call, bool statement) {
  if (NeverDirect(context, call, NEVER_AS_ASSIGNMENT)) return nullptr;
  bool shape = false;
  CalcValue** slot = AssignedSlot(context, call, &shape);
  // A call of that shape whose target is no local here may find a local elsewhere.
  if (!shape) MarkNeverDirect(context, call, NEVER_AS_ASSIGNMENT);
  if (!slot) return nullptr;
  DirectStatementPlan plan;
  if (!CompileAssignment(context, slot, AsCall(call)->args[1], &plan)) {
    if (!plan.localMissed) MarkNeverDirect(context, call, NEVER_AS_ASSIGNMENT);
    return nullptr;
  }
  return RunDirectAssignment(context, plan.steps, plan.steps, statement);
}

namespace {

// The program function a call binds to where the plan runs, as the interpreter binds the name:
// in a function's body its parameters come first, then its program's names; elsewhere the
// context's names in their order (the CAS last, which binds no program function). *index the
// function's item in the program's body.
const CalcValue* BoundFunction(CEvalContext* context, const CalcValue* call, const DirectPlan* caller,
                               ProgramRecord** program) {
  const CalcValue* name = AsCall(call)->name;
  if (!name || ValueTypeOf(name) != VALUE_NAME || name->count != 0) return nullptr;
  const char16_t* text = NameValueName(name);
  const CommandEntry* entry = nullptr;
  if (caller->scope) {
    for (uint32_t i = 0; i < caller->scope->parameters; ++i)
      if (SameName(FunctionDefinitionName(caller->scope->function, i + 1), text)) return nullptr;
    if (!LookupProgramName(caller->scope->program, text, &entry, 0, 0)) return nullptr;
  } else if (!ResolveName(context, name, &entry, 0, 1)) {
    return nullptr;
  }
  const CalcValue* function = nullptr;
  if (entry->run == CallUserFunction && entry->owner) {
    *program = static_cast<ProgramRecord*>(const_cast<void*>(entry->owner));
    const CalcValue* body = (*program)->body;
    const auto item = static_cast<uint32_t>(entry->parameter);
    if (body && ValueTypeOf(body) == VALUE_BLOCK && item < AsList(body)->itemCount &&
        ValueTypeOf(AsList(body)->items[item]) == VALUE_FUNCTION)
      function = AsList(body)->items[item];
  }
  if (entry->kindFlags & CMD_RUNTIME) FreeRuntimeEntry(entry);
  return function;
}

// The function's body compiled into its plan; false when some statement needs frames.
bool CompileFunctionBody(CEvalContext* context, FunctionPlan* plan) {
  const CalcValue* body = AsFunction(plan->function)->body;
  if (ValueTypeOf(body) != VALUE_BLOCK || AsList(body)->itemCount == 0) return false;
  DirectPlan steps{plan->steps, FUNCTION_PLAN_STEPS};
  steps.scope = plan;
  const ListValue* list = AsList(body);
  for (uint32_t k = 0; k < list->itemCount; ++k)
    if (!CompileStatementInto(context, list->items[k], &steps, 0)) return false;
  plan->count = steps.count;
  return true;
}

FunctionPlan* PlanFor(CEvalContext* context, const CalcValue* call, const DirectPlan* caller) {
  // The debugger steps into the calls' statements, and a call run in frames of its own context
  // takes frames throughout.
  if ((context->flags & EVAL_FLAG_FRAMES_ONLY) || context->stepFlag || context->runToSlot) return nullptr;
  if (call->count > FUNCTION_PLAN_PARAMETERS || (call->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE))) return nullptr;
  ProgramRecord* program = nullptr;
  const CalcValue* function = BoundFunction(context, call, caller, &program);
  if (!function || function->count != call->count) return nullptr;
  for (uint32_t i = 0; i < context->functionPlanCount; ++i) {
    FunctionPlan* plan = context->functionPlans[i];
    // A plan being compiled is its own callee: it is ready before any of its steps runs.
    if (plan->function == function) return plan->state == FunctionPlanState::Failed ? nullptr : plan;
  }
  if (context->functionPlanCount >= FUNCTION_PLANS) return nullptr;
  auto* plan = static_cast<FunctionPlan*>(MemAlloc(sizeof(FunctionPlan)));
  if (!plan) return nullptr;
  plan->function = const_cast<CalcValue*>(function);
  ValueAddRef(plan->function);
  plan->program = program;
  plan->parameters = function->count;
  plan->state = FunctionPlanState::Compiling;
  plan->count = 0;
  for (CalcValue*& slot : plan->window) slot = nullptr;
  context->functionPlans[context->functionPlanCount++] = plan;
  plan->state = CompileFunctionBody(context, plan) ? FunctionPlanState::Ready : FunctionPlanState::Failed;
  return plan->state == FunctionPlanState::Ready ? plan : nullptr;
}

}  // namespace

bool PlainNumberValue(const CalcValue* v) { return PlainNumber(v); }

void ReleaseFunctionPlans(CEvalContext* context) {
  for (uint32_t i = context->functionPlanCount; i-- > 0;) {
    FunctionPlan* plan = context->functionPlans[i];
    ValueRelease(plan->function);
    MemFree(plan);
  }
  context->functionPlanCount = 0;
}
