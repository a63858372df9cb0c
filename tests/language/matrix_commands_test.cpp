// Matrix commands through the language: constructors, the numeric functions and the editing
// commands, with and without a matrix variable behind them.
#include "interpreter_support.h"
#include "line_cases.h"
#include "numbers/vars.h"

namespace langtest {
namespace {

const LineCase kMatrixCases[] = {
    {u"IDENMAT(2)", u"[[1,0],[0,1]]"},
    {u"IDENMAT(33)", u"error 24"},
    {u"IDENMAT(0)", u"error 24"},
    {u"IDENMAT(23)", u"error 38"},  // 529 elements
    {u"SIZE(IDENMAT(22))", u"{22,22}"},
    {u"IDENMAT(\"3\")", u"error 47"},
    {u"MAKEMAT(I+J,2,3)", u"[[2,3,4],[3,4,5]]"},
    {u"MAKEMAT(J,4)", u"[1,2,3,4]"},
    {u"MAKEMAT(I*10+J,2,2)", u"[[11,12],[21,22]]"},
    {u"MAKEMAT(1,0,3)", u"error 57"},
    {u"MAKEMAT(1,\"a\")", u"error 47"},
    {u"MAKEMAT(\"a\",2,2)", u"\"a\""},  // not a real: the value ends the command
    {u"MAKEMAT(1/(J-2),1,3)", u"error 4"},
    {u"MAKEMAT(0,30,30)", u"error 38"},
    {u"DET([[1,2],[3,4]])", u"−2"},
    {u"DET([[2,0,0],[0,3,0],[0,0,4]])", u"24"},
    {u"DET([[1,2,3]])", u"error 57"},
    {u"DET(5)", u"error 47"},
    {u"TRN([[1,2],[3,4]])", u"[[1,3],[2,4]]"},
    {u"TRN([[1,2,3]])", u"[[1],[2],[3]]"},
    {u"TRN(1)", u"error 47"},
    {u"TRACE([[1,2],[3,4]])", u"5"},
    {u"TRACE([[1,2,3]])", u"error 57"},
    {u"TRACE({1})", u"error 47"},
    {u"DOT([1,2,3],[4,5,6])", u"32"},
    {u"DOT([1,2],[1,2,3])", u"error 57"},
    {u"DOT(1,[1])", u"error 47"},
    {u"CROSS([1,0,0],[0,1,0])", u"[0,0,1]"},
    {u"CROSS([1,2],[3,4])", u"[0,0,−2]"},
    {u"CROSS([1],[1])", u"error 57"},
    {u"ADDCOL([[1,2],[3,4]],[9,8],1)", u"[[9,1,2],[8,3,4]]"},
    {u"ADDCOL([[1,2],[3,4]],[9,8],3)", u"[[1,2,9],[3,4,8]]"},
    {u"ADDCOL([[1,2],[3,4]],[9,8],4)", u"error 24"},
    {u"ADDCOL([[1,2],[3,4]],[[9],[8]],1)", u"error 47"},
    {u"ADDROW([[1,2],[3,4]],[9],2)", u"[[1,2],[9,0],[3,4]]"},
    {u"ADDROW([1,2],5,3)", u"[1,2,5]"},
    {u"ADDROW([1,2],5,4)", u"error 47"},
    {u"ADDROW([1,2],\"a\",1)", u"error 47"},
    {u"ADDROW([1,2],5,0)", u"error 24"},
    {u"ADDROW(5,5,1)", u"error 24"},
    {u"DELCOL([[1,2],[3,4]],1)", u"[[2],[4]]"},
    {u"DELROW([[1,2]],1)", u"[[0]]"},
    {u"DELROW([[1,2],[3,4]],3)", u"error 24"},
    {u"SWAPROW([[1,2],[3,4]],1,2)", u"[[3,4],[1,2]]"},
    {u"SWAPCOL([[1,2],[3,4]],1,2)", u"[[2,1],[4,3]]"},
    {u"SWAPCOL([[1,2],[3,4]],1,3)", u"error 24"},
    {u"REDIM([[1,2],[3,4]],{3,1})", u"[[1],[3],[0]]"},
    {u"REDIM([[1,2],[3,4]],3)", u"[1,2,0]"},
    {u"REDIM([[1,2],[3,4]],{1})", u"[1]"},
    {u"REDIM([[1,2],[3,4]],{0,1})", u"error 24"},
    {u"REDIM([[1,2],[3,4]],{1,2,3})", u"error 24"},
    {u"REDIM([[1,2],[3,4]],{30,30})", u"error 38"},
    {u"SCALE([[1,2],[3,4]],3,2)", u"[[1,2],[9,12]]"},
    {u"SCALE([[1,2],[3,4]],3,3)", u"error 24"},
    {u"SCALE([[1,2],[3,4]],\"a\",1)", u"error 24"},
    {u"SCALEADD([[1,2],[3,4]],2,1,2)", u"[[5,8],[3,4]]"},
    {u"SCALEADD([[1,2],[3,4]],2,1,3)", u"error 24"},
    {u"EDITMAT(L1)", u"error 24"},
    {u"EDITMAT(M1)", u"[[0]]"},
};

// The home matrices the lines loaded or stored are let go before the leak check.
class MatrixCommands : public InterpreterTest {
 protected:
  void TearDown() override {
    for (int32_t i = 0; i < 10; ++i) ValueSlotRelease(GetHomeMatrixSlot(core_.get(), i));
    InterpreterTest::TearDown();
  }
};

TEST_F(MatrixCommands, Cases) {
  ExpectLines(kMatrixCases);
}

// Through a variable the changed matrix is stored back and returned; the rows or columns as
// they stood are what the next command sees.
TEST_F(MatrixCommands, EditingStoresIntoTheVariable) {
  const LineCase steps[] = {
      {u"M1:=[[1,2],[3,4]]", u"[[1,2],[3,4]]"},
      {u"ADDROW(M1,[5,6],3)", u"[[1,2],[3,4],[5,6]]"},
      {u"M1", u"[[1,2],[3,4],[5,6]]"},
      {u"DELROW(M1,0)", u"error 24"},
      {u"DELROW(M1,4)", u"error 24"},
      {u"DELROW(M1,2)", u"[[1,2],[5,6]]"},
      {u"SWAPCOL(M1,1,2)", u"[[2,1],[6,5]]"},
      {u"SCALEADD(M1,2,1,2)", u"[[10,7],[6,5]]"},
      {u"M1", u"[[10,7],[6,5]]"},
      {u"REDIM(M1,{1,3})", u"[[10,7,0]]"},
      {u"DELCOL(M1,3)", u"[[10,7]]"},
      {u"M1", u"[[10,7]]"},
  };
  ExpectLines(steps);
}

// A literal matrix is edited on a copy: nothing is stored anywhere.
TEST_F(MatrixCommands, LiteralMatrixLeavesVariablesAlone) {
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"M2:=[[1]]")), "[[1]]");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"ADDCOL([[1,2],[3,4]],[9,9],1)")), "[[9,1,2],[9,3,4]]");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"M2")), "[[1]]");
}

// Complex results are compared with == against matrices built by the operators.
TEST_F(MatrixCommands, ComplexValuesWidenTheMatrix) {
  const LineCase cases[] = {
      {u"SCALE([[1,2],[3,4]],i,1)==[[1,2],[0,0]]*i+[[0,0],[3,4]]", u"1"},
      {u"SCALEADD([[1,2],[3,4]],i,1,2)==[[1,2],[0,0]]*i+[[3,4],[3,4]]", u"1"},
      {u"ADDROW([1,2],i,1)==[1,0,0]*i+[0,1,2]", u"1"},
      {u"ADDCOL([[1],[2]],[1,0]*i,2)==[[0,1],[0,0]]*i+[[1,0],[2,0]]", u"1"},
      {u"DET(SCALE(SCALE(IDENMAT(2),i,1),i,2))", u"−1"},
      {u"TRACE(SCALE([[1,2],[3,4]],i,1))==4+i", u"1"},
      {u"DOT([1,2]*i,[1,1])==3*i", u"1"},
      {u"EXECON(\"&1*i\",[1,2])==[1,2]*i", u"1"},
      {u"REDIM(M3,3)==[1,2,0]*i", u"1"},
      {u"M3==[1,2,0]*i", u"1"},
  };
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"SIZE(M3:=[1,2]*i)")), "{2}");
  ExpectLines(cases);
}

}  // namespace
}  // namespace langtest

namespace langtest {
namespace {

// The matrix functions map over a list of matrices; REDIM takes its size list whole.
TEST_F(MatrixCommands, FunctionsMapOverListsOfMatrices) {
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"DET({[[1,2],[3,4]],[[2,0],[0,3]]})")), ToUtf8(u"{\u22122,6}"));
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"TRN({[[1,2]],[[3,4]]})")), "{[[1],[2]],[[3],[4]]}");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"REDIM([[1,2],[3,4]],{1,2})")), "[[1,2]]");
}

}  // namespace
}  // namespace langtest
