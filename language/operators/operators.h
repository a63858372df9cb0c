// The operators and comparisons of the language on every value type. The interpreter has
// evaluated the arguments of the evaluate mask and mapped list arguments before a body runs.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/values.h"

// 0 when the two values are equal, −1 when they differ, 47 when the pair cannot be compared.
// Two absent values are equal; one absent value differs.
int32_t ValueCompare(const CalcValue* left, const CalcValue* right);
// A new integer of high:low with the width and base code of tmpl.
CalcValue* IntegerLike(uint32_t low, uint32_t high, const CalcValue* tmpl);
// Same dimension code and sizes and equal elements (a real element equals a complex one with
// the same real part and a zero imaginary part).
bool MatrixEquals(const CalcValue* a, const CalcValue* b);

CalcValue* OperatorPlus(CalcValue* left, CalcValue* right);
CalcValue* OperatorMinus(CalcValue* left, CalcValue* right);
CalcValue* OperatorTimes(CalcValue* left, CalcValue* right);
CalcValue* OperatorDivide(CalcValue* left, CalcValue* right);
CalcValue* OperatorPower(CalcValue* left, CalcValue* right);
// .*, ./ and .^: selector 0, 1, 2.
CalcValue* OperatorElementWise(CalcValue* left, CalcValue* right, int selector);
CalcValue* OperatorSquare(CalcValue* v);
CalcValue* OperatorInverse(CalcValue* v);
CalcValue* OperatorFactorial(CalcValue* v);
// NEG of a plain value; a value with units is the handler's (it needs a continuation).
CalcValue* OperatorNegate(CalcValue* v);
// %, %TOTAL, %CHANGE: selector 0, 1, 2.
CalcValue* OperatorPercent(CalcValue* x, CalcValue* y, int selector);

CalcValue* OperatorEqual(CalcValue* left, CalcValue* right);
CalcValue* OperatorNotEqual(CalcValue* left, CalcValue* right);
// The order comparison itself: selector 0 <, 1 <=, 2 >, 3 >=.
CalcValue* OrderCompare(CalcValue* left, CalcValue* right, int selector);
// AND, OR, XOR: selector 0, 1, 2.
CalcValue* OperatorLogic(CalcValue* left, CalcValue* right, int selector);
CalcValue* OperatorNot(CalcValue* v);

// The run-handler bodies that ask the interpreter for parts.
CalcValue* OrderChain(const CommandEntry* entry, CalcValue** args, int32_t count, int selector);
CalcValue* NegateHandler(const CommandEntry* entry, CalcValue** args, int32_t count);
// := (target left) and ▶ (target right).
CalcValue* StoreToName(const CommandEntry* entry, CalcValue** args, int32_t count, int targetIndex);
