/*
 * Builds the conditions for tangent and inflection points as reference-counted expression trees
 * and compiles them. The two sides of the relation are subtracted, the difference is
 * differentiated symbolically, and the resulting equation is joined to the relation by AND. Errors
 * travel through the builders as values, so one check before compiling is enough. Finished trees
 * come back with count 0, and compiling frees them unless somebody else holds them.
 */
#include "apps/framework/implicit/relationconditions.h"

#include <vector>

#include "apps/framework/implicit/iaprogram.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/derivative/derive.h"
#include "language/errors.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace {

// Holds every intermediate tree while the condition is built: derivatives share parts of their
// operands, so nothing may be freed before the whole expression is done.
class Holder {
 public:
  ~Holder() {
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) ValueRelease(*it);
  }
  // Returns its argument, so a builder call can be wrapped in place; null passes through
  // unrecorded.
  CalcValue* operator()(CalcValue* v) {
    if (v) {
      ValueAddRef(v);
      held_.push_back(v);
    }
    return v;
  }

 private:
  std::vector<CalcValue*> held_;
};

constexpr uint32_t kEqualEntry = 23;  // "=", beside "==" (22)

CalcValue* Zero() { return SharedSmallInteger(0); }

}  // namespace

IaProgram* CompileCondition(CalcValue* tree) {
  if (!tree) return nullptr;
  // With this reference, the release below frees a tree that arrived with count 0, error values
  // included.
  ValueAddRef(tree);
  IaProgram* program = ValueIsError(tree) ? nullptr : CompileExpression(tree);
  ValueRelease(tree);
  return program;
}

CalcValue* MakeBinary(CalcValue* left, uint32_t op, CalcValue* right) {
  return DeriveNode(BuiltinEntry(op), left, right);
}

CalcValue* MakeUnary(uint32_t op, CalcValue* operand) { return DeriveNode(BuiltinEntry(op), operand, nullptr); }

CalcValue* RelationDifference(const CalcValue* expr) {
  if (!expr || ValueTypeOf(expr) != VALUE_CALL || expr->count != 2) return MakeError(BUILD_INVALID_OBJECT);
  const int32_t number = CommandEntryNumber(AsCall(expr)->entry);
  if (number != int32_t(CMD_EQUAL_EQUAL) && number != int32_t(kEqualEntry)) return MakeError(BUILD_INVALID_OBJECT);
  return MakeBinary(AsCall(expr)->args[0], BUILD_MINUS, AsCall(expr)->args[1]);
}

CalcValue* Derivative(CalcValue* expr, const CalcValue* var) {
  if (!expr || ValueIsError(expr)) return expr;
  return Derive(expr, var, 1);
}

const CalcValue* RelationVariable(bool y) {
  static CalcValue* variables[2] = {nullptr, nullptr};
  CalcValue*& v = variables[y ? 1 : 0];
  // Built on first use; the extra reference keeps trees that release the node from bringing its
  // count to zero.
  if (!v) {
    v = MakeCallNode(FindCommandByChar(y ? u'Y' : u'X'), nullptr, 0);
    ValueAddRef(v);  // kept for the program's life
  }
  return v;
}

// For X² + Y² = 1 the derivative by X is 2X, so the condition picks (0, 1) and (0, −1); by Y it
// picks (1, 0) and (−1, 0).
CalcValue* TangentConditionTree(const CalcValue* relation, bool byY) {
  CalcValue* tree = nullptr;
  {
    Holder hold;
    CalcValue* r = hold(const_cast<CalcValue*>(relation));
    CalcValue* f = hold(RelationDifference(r));
    CalcValue* d = hold(Derivative(f, RelationVariable(byY)));
    tree = MakeBinary(r, BUILD_AND, MakeBinary(d, BUILD_EQUAL, Zero()));
    ValueAddRef(tree);  // survives the holder
  }
  // Drops the count to 0 without freeing, so the caller receives a tree nobody owns yet.
  ValueDecRef(tree);
  return tree;
}

CalcValue* InflectionConditionTree(const CalcValue* relation) {
  CalcValue* tree = nullptr;
  {
    Holder hold;
    CalcValue* r = hold(const_cast<CalcValue*>(relation));
    CalcValue* f = hold(RelationDifference(r));
    const CalcValue* x = RelationVariable(false);
    const CalcValue* y = RelationVariable(true);
    CalcValue* fx = hold(Derivative(f, x));
    CalcValue* fy = hold(Derivative(f, y));
    CalcValue* fxx = hold(Derivative(fx, x));
    CalcValue* fyy = hold(Derivative(fy, y));
    CalcValue* fxy = hold(Derivative(fx, y));
    // fx and fy each go into several products, so they must stay held: an error elsewhere frees
    // unheld operands. For Y = X³, Fy is 1, Fxx is −6X, Fxy and Fyy are 0, and the sum −6X
    // vanishes at X = 0.
    CalcValue* a = MakeBinary(MakeUnary(BUILD_SQUARE, fy), BUILD_TIMES, fxx);
    CalcValue* b = MakeBinary(MakeBinary(MakeBinary(SharedSmallInteger(2), BUILD_TIMES, fx), BUILD_TIMES, fy),
                              BUILD_TIMES, fxy);
    CalcValue* c = MakeBinary(MakeUnary(BUILD_SQUARE, fx), BUILD_TIMES, fyy);
    CalcValue* sum = MakeBinary(MakeBinary(a, BUILD_MINUS, b), BUILD_PLUS, c);
    tree = MakeBinary(r, BUILD_AND, MakeBinary(sum, BUILD_EQUAL, Zero()));
    ValueAddRef(tree);  // survives the holder
  }
  ValueDecRef(tree);
  return tree;
}

IaProgram* BuildTangentCondition(const CalcValue* relation, bool byY) {
  return CompileCondition(TangentConditionTree(relation, byY));
}

IaProgram* BuildInflectionCondition(const CalcValue* relation) { return CompileCondition(InflectionConditionTree(relation)); }
