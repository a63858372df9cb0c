/*
 * Fits the operators to the common handler signature by forwarding each call to a body shared by
 * related commands. Handlers for a fixed number of operands pass args[0], or args[0] and args[1],
 * and ignore count, so the operands must be there. Negation, the two stores and the four order
 * comparisons pass on the entry, the whole argument array and the count. Where several commands
 * share a body, a trailing number selects the variant and must agree with the numbering in that
 * body.
 */
#include "language/cmds/handlers_operators.h"

#include "language/operators/operators.h"

CalcValue* RunNot(const CommandEntry*, CalcValue** args, int32_t) { return OperatorNot(args[0]); }
CalcValue* RunFactorial(const CommandEntry*, CalcValue** args, int32_t) { return OperatorFactorial(args[0]); }
CalcValue* RunInverse(const CommandEntry*, CalcValue** args, int32_t) { return OperatorInverse(args[0]); }
CalcValue* RunSquare(const CommandEntry*, CalcValue** args, int32_t) { return OperatorSquare(args[0]); }
CalcValue* RunNegate(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return NegateHandler(entry, args, count);
}
CalcValue* RunPlus(const CommandEntry*, CalcValue** args, int32_t) { return OperatorPlus(args[0], args[1]); }
CalcValue* RunMinus(const CommandEntry*, CalcValue** args, int32_t) { return OperatorMinus(args[0], args[1]); }
CalcValue* RunTimes(const CommandEntry*, CalcValue** args, int32_t) { return OperatorTimes(args[0], args[1]); }
// The element-wise variants are 0 for times, 1 for divide and 2 for power.
CalcValue* RunElementTimes(const CommandEntry*, CalcValue** args, int32_t) {
  return OperatorElementWise(args[0], args[1], 0);
}
CalcValue* RunDivide(const CommandEntry*, CalcValue** args, int32_t) { return OperatorDivide(args[0], args[1]); }
CalcValue* RunElementDivide(const CommandEntry*, CalcValue** args, int32_t) {
  return OperatorElementWise(args[0], args[1], 1);
}
CalcValue* RunPower(const CommandEntry*, CalcValue** args, int32_t) { return OperatorPower(args[0], args[1]); }
CalcValue* RunElementPower(const CommandEntry*, CalcValue** args, int32_t) {
  return OperatorElementWise(args[0], args[1], 2);
}
// Variant 0 is the := form and 1 the arrow form; both reach the same store code, which gets the
// arguments untouched.
CalcValue* RunAssign(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return StoreToName(entry, args, count, 0);
}
CalcValue* RunStoreArrow(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return StoreToName(entry, args, count, 1);
}
CalcValue* RunNotEqual(const CommandEntry*, CalcValue** args, int32_t) { return OperatorNotEqual(args[0], args[1]); }
// The order variants are 0 for less, 1 for less or equal, 2 for greater and 3 for greater or
// equal. The count goes along, so the body is not tied to two operands.
CalcValue* RunLessEqual(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return OrderChain(entry, args, count, 1);
}
CalcValue* RunLess(const CommandEntry* entry, CalcValue** args, int32_t count) { return OrderChain(entry, args, count, 0); }
CalcValue* RunEqual(const CommandEntry*, CalcValue** args, int32_t) { return OperatorEqual(args[0], args[1]); }
CalcValue* RunGreaterEqual(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return OrderChain(entry, args, count, 3);
}
CalcValue* RunGreater(const CommandEntry* entry, CalcValue** args, int32_t count) {
  return OrderChain(entry, args, count, 2);
}
// The logic variants are 0 for AND, 1 for OR and 2 for XOR.
CalcValue* RunAnd(const CommandEntry*, CalcValue** args, int32_t) { return OperatorLogic(args[0], args[1], 0); }
CalcValue* RunOr(const CommandEntry*, CalcValue** args, int32_t) { return OperatorLogic(args[0], args[1], 1); }
CalcValue* RunXor(const CommandEntry*, CalcValue** args, int32_t) { return OperatorLogic(args[0], args[1], 2); }
CalcValue* RunPercent(const CommandEntry*, CalcValue** args, int32_t) { return OperatorPercent(args[0], args[1], 0); }
// Change is variant 2 and total is variant 1, so the numbers do not follow the order of these
// functions.
CalcValue* RunPercentChange(const CommandEntry*, CalcValue** args, int32_t) {
  return OperatorPercent(args[0], args[1], 2);
}
CalcValue* RunPercentTotal(const CommandEntry*, CalcValue** args, int32_t) {
  return OperatorPercent(args[0], args[1], 1);
}
