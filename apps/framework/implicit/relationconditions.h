// Expressions whose solutions are the special points of a relation in X and Y (horizontal and
// vertical tangents, inflections), and the tree builders with error propagation behind them.
#pragma once

#include <cstdint>

struct CalcValue;
struct IaProgram;

// Built-in command entries the builders use.
constexpr uint32_t BUILD_SQUARE = 4;
constexpr uint32_t BUILD_PLUS = 7;
constexpr uint32_t BUILD_MINUS = 8;
constexpr uint32_t BUILD_TIMES = 10;
constexpr uint32_t BUILD_EQUAL = 22;
constexpr uint32_t BUILD_AND = 28;
constexpr uint8_t BUILD_INVALID_OBJECT = 55;

// A call node of the built-in command op over the operands (count 0, the operands referenced).
// An error operand is the result instead and no node is built; the other operand is freed when
// nobody holds it.
CalcValue* MakeBinary(CalcValue* left, uint32_t op, CalcValue* right);
CalcValue* MakeUnary(uint32_t op, CalcValue* operand);
// lhs − rhs of an "=" or "==" node; anything else gives the constant "Invalid object" error.
CalcValue* RelationDifference(const CalcValue* expr);
// The symbolic derivative by var (the tree, unevaluated); an error operand is the result.
CalcValue* Derivative(CalcValue* expr, const CalcValue* var);
// The variable X or Y as a call node (a shared constant).
const CalcValue* RelationVariable(bool y);

// relation AND (∂(lhs − rhs)/∂V == 0), V = Y when byY, else X; null when it cannot be compiled.
IaProgram* BuildTangentCondition(const CalcValue* relation, bool byY);
// relation AND (Fy²·Fxx − 2·Fx·Fy·Fxy + Fx²·Fyy == 0) with F = lhs − rhs; null when it cannot be
// compiled.
IaProgram* BuildInflectionCondition(const CalcValue* relation);
// The tree compiled with the calculator's angle setting (null when it cannot be, an error
// included); the tree is freed when nobody holds it.
IaProgram* CompileCondition(CalcValue* tree);
// The trees the two builders compile (count 0), or an error value.
CalcValue* TangentConditionTree(const CalcValue* relation, bool byY);
CalcValue* InflectionConditionTree(const CalcValue* relation);
