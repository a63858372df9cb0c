/*
 * Applies one call node to a stack: arguments are copied from the levels into the node, the node
 * is evaluated, and the levels are dropped only after success, so a failure leaves the stack as it
 * was.
 */
#include "home/rpnstack.h"

#include "core/calcstate.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace HomeScreen {

int32_t RpnArgumentCount(const CalcValue* node) {
  if (!node || ValueTypeOf(node) != VALUE_CALL || !(node->typeByte & CALL_FLAG_RPN)) return 0;
  return node->count;
}

RpnApplyOutcome RpnApplyNode(CalcState* core, RpnStack& stack, CalcValue* node, CalcValue** result) {
  *result = nullptr;
  const int32_t n = RpnArgumentCount(node);
  if (n > stack.Depth()) return RpnApplyOutcome::Refused;
  auto* call = reinterpret_cast<CallNodeValue*>(node);
  // Level n is the first argument, level 1 the last.
  for (int32_t k = 0; k < n; ++k) {
    // With n = 2, argument 0 comes from Level(1) and argument 1 from Level(0).
    CalcValue* level = stack.Level(n - 1 - k);
    // Referenced before the old argument is released, because both can be the same value.
    ValueAddRef(level);
    if (call->args[k]) ValueRelease(call->args[k]);
    call->args[k] = level;
  }
  CalcValue* r = EvaluateObject(node);
  *result = r;
  if (!r || ValueIsError(r)) return RpnApplyOutcome::Failed;
  if (n > 0 && core) {
    CalcValue* last = NewList(n);
    if (last && ValueTypeOf(last) == VALUE_LIST) {
      // Filled from the node's arguments, which hold their own references, so dropping the levels
      // below does not affect them.
      for (int32_t k = 0; k < n; ++k) ListReplaceItem(last, uint32_t(k), call->args[k]);
      if (core->rpnAnsList) ValueRelease(core->rpnAnsList);
      core->rpnAnsList = last;
      ValueAddRef(last);
    } else if (last) {
      ValueDestroyIfUnused(last);
    }
    for (int32_t k = 0; k < n; ++k) stack.DropLevel1();
  }
  return RpnApplyOutcome::Done;
}

}  // namespace HomeScreen
