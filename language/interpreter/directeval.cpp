#include "language/interpreter/directeval.h"

#include <cstring>

#include "language/cmds/handlers_apptime.h"
#include "language/cmds/handlers_operators.h"
#include "language/cmds/handlers_scientific.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/indexed/indexed.h"
#include "language/operators/operators.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/integerfunctions.h"
#include "numbers/valueconversions.h"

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

// A number met on the direct path: a value (of the tree, of a local, or a result nobody holds
// yet), or with no value a real computed here, rounded as a result is, and not yet made a value.
struct DirectNumber {
  CalcValue* value;
  BcdReal real;
};

// The operand as the real operators read it, or null: a plain real (no degree-minute-second
// form, not undefined), the value's own digits or the real computed here.
const BcdReal* PlainReal(const DirectNumber& n) {
  if (!n.value) return &n.real;
  if (ValueTypeOf(n.value) != VALUE_REAL || (n.value->typeByte & REAL_FLAG_DMS)) return nullptr;
  const BcdReal* x = AsReal(n.value);
  return BcdIsUndefined(x) ? nullptr : x;
}

// The value of n, made now when it is only a real (as an operator's result would be made).
CalcValue* MadeValue(DirectNumber* n) {
  if (!n->value) n->value = BcdToObject(&n->real, 0, 0);
  return n->value;
}

// An arithmetic result as the operators give it, computed into out->real with status: a status
// of 2 or more its error, an undefined real "Undefined result", else the real without a value.
void RealOutcome(int status, DirectNumber* out) {
  BcdReal* x = &out->real;
  out->value = nullptr;
  if (status >= 2) {
    out->value = MakeError(static_cast<uint8_t>(status));
    return;
  }
  x->refCount = 0;
  x->typeByte = 0;
  if (BcdIsUndefined(x)) out->value = ErrorConstant(ERROR_UNDEFINED_RESULT);
}

CalcValue* Truth(bool b) { return SharedSmallInteger(b ? 1 : 0); }

// The operator of run (order the comparison selector or −1) over two plain reals, as its handler
// would compute it on their values; false when run is none of those computed here.
bool RealOperator(RunHandler run, int order, const BcdReal* a, const BcdReal* b, DirectNumber* out) {
  BcdReal* r = &out->real;
  *r = BcdReal{};
  if (order >= 0) {
    out->value = Truth(order == 0 ? BcdLess(a, b) : order == 1 ? BcdLessEqual(a, b) : order == 2 ? BcdGreater(a, b)
                                                                                           : BcdGreaterEqual(a, b));
  } else if (run == RunPlus) {
    RealOutcome(BcdAddRound(a, b, r), out);
  } else if (run == RunMinus) {
    RealOutcome(BcdSubRound(a, b, r), out);
  } else if (run == RunTimes) {
    RealOutcome(BcdMulRound(a, b, r), out);
  } else if (run == RunDivide) {
    RealOutcome(BcdDivRound(a, b, r), out);
  } else if (run == RunMod) {
    RealOutcome(RealMod(a, b, r), out);
  } else if (run == RunEqual) {
    out->value = Truth(BcdSameValue(a, b));
  } else if (run == RunNotEqual) {
    out->value = Truth(!BcdSameValue(a, b));
  } else if (run == RunAnd || run == RunOr || run == RunXor) {
    bool x = !BcdIsZero(a), y = !BcdIsZero(b);
    out->value = Truth(run == RunAnd ? x && y : run == RunOr ? x || y : x != y);
  } else {
    return false;
  }
  return true;
}

bool Direct(CEvalContext* context, CalcValue* v, int depth, DirectNumber* out);

// A parenthesis around one operand, whose handler gives the operand's value: the direct path
// looks through it.
bool ParenNode(const CalcValue* v) {
  const CommandEntry* entry = AsCall(v)->entry;
  return entry->run == RunParen && v->count == 1 && (entry->evaluateMask & 1) &&
         !(v->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE));
}

// Whether the call v (with an entry) is an operator the direct path computes, its operands
// aside; *order its comparison selector or −1.
bool OperatorNode(const CalcValue* v, int depth, int* order) {
  const CommandEntry* entry = AsCall(v)->entry;
  uint32_t n = v->count;
  if (depth >= kDirectDepth || n == 0 || n > 2 || (v->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE))) return false;
  *order = OrderOf(entry->run);
  if (*order < 0 && !PureOperator(entry->run)) return false;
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

// Whether Direct takes v whole with the locals as they are.
bool Ready(CEvalContext* context, const CalcValue* v, int depth) {
  if (ValueTypeOf(v) != VALUE_CALL) return PlainNumber(v);
  const CallNodeValue* call = AsCall(v);
  if (!call->entry) {
    const CalcValue* value = v->count == 0 ? LocalValue(context, v) : nullptr;
    return value && PlainNumber(value);
  }
  if (ParenNode(v)) return depth < kDirectDepth && Ready(context, call->args[0], depth + 1);
  int order;
  if (!OperatorNode(v, depth, &order)) return false;
  for (uint32_t i = 0; i < v->count; ++i)
    if (!Ready(context, call->args[i], depth + 1)) return false;
  return true;
}

// The local an assignment without indices stores to, or null when call is no such assignment.
CalcValue** AssignedSlot(CEvalContext* context, const CalcValue* call) {
  if (ValueTypeOf(call) != VALUE_CALL || call->count != 2 || (call->typeByte & (CALL_FLAG_RPN | CALL_FLAG_STORE)))
    return nullptr;
  const CallNodeValue* node = AsCall(call);
  if (!node->entry || node->entry->run != RunAssign) return nullptr;
  return PlainLocalSlot(context, node->args[0]);
}

// Evaluates the operands of call in the given order into args (each value held once); false
// when one needs the frame stack (all released), *error the first error met (held, its slot).
bool DirectOperands(CEvalContext* context, const CallNodeValue* call, const uint32_t* order, uint32_t n,
                    DirectNumber* args, int depth, CalcValue** error) {
  *error = nullptr;
  auto releaseBefore = [&](uint32_t k) {
    for (uint32_t j = 0; j < k; ++j)
      if (args[order[j]].value) ValueRelease(args[order[j]].value);
  };
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t i = order[k];
    if (!Direct(context, call->args[i], depth + 1, &args[i])) {
      releaseBefore(k);
      return false;
    }
    CalcValue* a = args[i].value;
    if (!a) continue;
    ValueAddRef(a);
    if (ValueIsError(a)) {
      releaseBefore(k);
      ValueDecRef(a);
      *error = a;
      return true;
    }
  }
  return true;
}

bool Direct(CEvalContext* context, CalcValue* v, int depth, DirectNumber* out) {
  out->value = nullptr;
  if (ValueTypeOf(v) != VALUE_CALL) {
    out->value = v;
    return PlainNumber(v);
  }
  const CallNodeValue* call = AsCall(v);
  const CommandEntry* entry = call->entry;
  uint32_t n = v->count;
  if (!entry) {
    CalcValue* value = n == 0 ? LocalValue(context, v) : nullptr;
    out->value = value;
    return value && PlainNumber(value);
  }
  if (ParenNode(v)) return depth < kDirectDepth && Direct(context, call->args[0], depth + 1, out);
  int order;
  if (!OperatorNode(v, depth, &order)) return false;
  static const uint32_t kLeftFirst[2] = {0, 1};
  static const uint32_t kRightFirst[2] = {1, 0};
  DirectNumber parts[2];
  CalcValue* error;
  if (!DirectOperands(context, call, order >= 0 ? kRightFirst : kLeftFirst, n, parts, depth, &error)) return false;
  if (error) {
    out->value = error;
    return true;
  }
  const BcdReal* a = n == 2 ? PlainReal(parts[0]) : nullptr;
  const BcdReal* b = a ? PlainReal(parts[1]) : nullptr;
  bool computed = b && RealOperator(entry->run, order, a, b, out);
  if (!computed) {
    // The handler's own way, on values: a real not made yet is made now.
    CalcValue* args[3] = {};
    CalcValue* failed = nullptr;
    for (uint32_t i = 0; i < n; ++i) {
      if (parts[i].value) {
        args[i] = parts[i].value;
        continue;
      }
      args[i] = MadeValue(&parts[i]);
      ValueAddRef(args[i]);
      if (ValueIsError(args[i]) && !failed) failed = args[i];
    }
    args[n] = reinterpret_cast<CalcValue*>(context);
    CalcValue* r = failed ? failed
                   : order >= 0 ? OrderCompare(args[0], args[1], order)
                                : entry->run(entry, args, static_cast<int32_t>(n));
    if (!r) r = MakeError(ERROR_INSUFFICIENT_MEMORY);
    out->value = r;
  }
  CalcValue* r = out->value;
  if (r) ValueAddRef(r);
  for (uint32_t i = n; i-- > 0;)
    if (parts[i].value) ValueRelease(parts[i].value);
  if (r) ValueDecRef(r);
  return true;
}

// A real local that nobody but its slot holds takes a real result in its own value object.
bool StoreInPlace(CalcValue* held, const BcdReal* x) {
  // The type byte a new value of x would have: a plain heap real.
  if (!held || held->refCount != 1 || held->typeByte != (VALUE_REAL | VALUE_HEAP_FLAG) ||
      BcdIsUndefined(x) || (x->typeByte & 0xF0) != 0)
    return false;
  RealValueSetNumber(held, x);
  return true;
}

}  // namespace

CalcValue* LocalValue(CEvalContext* context, const CalcValue* call) {
  CalcValue** slot = PlainLocalSlot(context, call);
  if (!slot) return nullptr;
  CalcValue* value = *slot;
  return ValueTypeOf(value) == VALUE_FUNCTION && value->count == 0 ? nullptr : value;
}

bool DirectExpressionReady(CEvalContext* context, const CalcValue* v) { return Ready(context, v, 0); }

bool DirectStatementReady(CEvalContext* context, const CalcValue* statement) {
  if (AssignedSlot(context, statement)) return Ready(context, AsCall(statement)->args[1], 0);
  return Ready(context, statement, 0);
}

CalcValue* DirectValue(CEvalContext* context, CalcValue* call) {
  DirectNumber number;
  return Direct(context, call, 0, &number) ? MadeValue(&number) : nullptr;
}

CalcValue* DirectAssignment(CEvalContext* context, CalcValue* call, bool statement) {
  CalcValue** slot = AssignedSlot(context, call);
  if (!slot) return nullptr;
  DirectNumber number;
  if (!Direct(context, AsCall(call)->args[1], 0, &number)) return nullptr;
  if (number.value && ValueIsError(number.value)) return number.value;
  if (!number.value) {
    // The last value is let go first when the statement's value replaces it at once.
    CalcValue* held = *slot;
    if (statement && context->lastValue == held && held->refCount == 2 && ValueIsHeap(held))
      CEvalContext::SetLastValue(context, EmptyValue());
    if (StoreInPlace(held, &number.real)) return held;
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
