// Exam mode: a locked command number, and locked value kinds, refuse with "Function disabled".
#include "interpreter_support.h"
#include "language/errors.h"
#include "numbers/matrixvalues.h"

namespace langtest {
namespace {

using Exam = InterpreterTest;

// Takes the tree over: it evaluates the tree, releases the result and then frees the tree unless
// somebody else holds it, so callers build one inline and forget it.
void ExpectDisabled(CalcValue* tree) {
  CalcValue* r = EvalTree(tree);
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), ERROR_FUNCTION_DISABLED);
  EXPECT_EQ(U16(ErrorMessage(ERROR_FUNCTION_DISABLED)), u"Error: Function disabled");
  Drop(r);
  ValueDestroyIfUnused(tree);
}

CalcValue* NewComplexValue(int32_t re, int32_t im) {
  BcdComplex z{IntToBcdValue(re), IntToBcdValue(im)};
  return NewComplex(&z, 0);
}

TEST_F(Exam, DisabledCommandNumberGivesFunctionDisabled) {
  DisableFeature(Op(u"+")->commandNumber);
  ExpectDisabled(Call(Op(u"+"), {Real(1), Real(2)}));
  // Inside another expression too, and only that command.
  ExpectDisabled(Call(Op(u"*"), {Call(Op(u"+"), {Real(1), Real(2)}), Real(3)}));
  CalcValue* product = Call(Op(u"*"), {Real(2), Real(3)});
  CalcValue* r = EvalTree(product);
  EXPECT_EQ(AsInt(r), 6);
  Drop(r);
  ValueDestroyIfUnused(product);
}

TEST_F(Exam, AliasesShareTheirCommandNumber) {
  // The lock is set through == but met through =, so the refusal has to go by the number and not
  // by the entry or its name.
  DisableFeature(Op(u"==")->commandNumber);
  ExpectDisabled(Call(Op(u"="), {Real(1), Real(1)}));
}

TEST_F(Exam, PendingBlockDisablesToo) {
  // DisableFeature writes examBlock, so this block is filled by hand in the same layout: byte 0
  // puts it in force and feature n is bit n % 8 of byte 88 + n / 8. Feature 10 would be bit 2 of
  // byte 89.
  core_->pendingExamBlock[0] = 1;
  uint32_t n = Op(u"-")->commandNumber;
  core_->pendingExamBlock[88 + n / 8] |= static_cast<uint8_t>(1u << (n % 8));
  ExpectDisabled(Call(Op(u"-"), {Real(1), Real(2)}));
}

TEST_F(Exam, DisabledComplexKindGivesFunctionDisabled) {
  DisableFeature(EXAM_FEATURE_COMPLEX);
  ExpectDisabled(Call(Op(u"+"), {NewComplexValue(1, 2), Real(1)}));
  CalcValue* z = NewComplexValue(3, 4);
  // Here the value is the whole tree, and ExpectDisabled frees an unheld tree. This hold keeps z
  // alive for the release below.
  ValueAddRef(z);
  ExpectDisabled(z);  // even a complex value evaluated alone
  ValueRelease(z);
}

TEST_F(Exam, DisabledMatrixKindGivesFunctionDisabled) {
  DisableFeature(EXAM_FEATURE_MATRICES);
  CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 2, 2, 2, false);
  ExpectDisabled(Call(Op(u"*"), {m, Real(2)}));
}

TEST_F(Exam, UnitsValueIsRefusedWhenUnitsAreDisabled) {
  DisableFeature(EXAM_FEATURE_UNITS);
  const int8_t metre[3] = {0, 1, 1};
  CalcValue* units = NewUnitValue(u"m", 1, metre, 3, Real(2));
  ASSERT_EQ(ValueTypeOf(units), VALUE_UNITS);
  ExpectDisabled(Call(Op(u"+"), {units, Real(1)}));
}

TEST_F(Exam, NothingIsDisabledWithoutAnExamInForce) {
  // 0x179 / 8 is 47, so byte 135 gets the bits of features 376 to 383.
  core_->examBlock[88 + 0x179 / 8] = 0xFF;  // bits set, but the block is not in force
  CalcValue* sum = Call(Op(u"+"), {Real(1), Real(2)});
  CalcValue* r = EvalTree(sum);
  EXPECT_EQ(AsInt(r), 3);
  Drop(r);
  ValueDestroyIfUnused(sum);
}

}  // namespace
}  // namespace langtest
