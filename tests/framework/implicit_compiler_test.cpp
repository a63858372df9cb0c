// The compiler of relations into register code: the code words against code written by hand,
// shared subexpressions and constants, the empty program, validation and degree mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/implicitservices.h"
#include "core/intervallinks.h"
#include "core/memory.h"
#include "eqw/build/intervalcompiler.h"
#include "implicit_program_support.h"

namespace {

using implicittest::ProgramTest;

class IaCompilerTest : public ProgramTest {};

size_t CountOpcode(const std::vector<uint16_t>& words, uint16_t opcode) {
  // Every instruction these tests make has a fixed length: walk them.
  size_t n = 0;
  for (size_t pc = 0; pc < words.size();) {
    const uint16_t op = words[pc];
    if (op == opcode) ++n;
    if (op == IA_OP_END) break;
    const uint32_t entry = kIaOpcodeTable[op];
    const uint32_t form = entry & IA_FORM_MASK;
    pc += 1 + (((entry >> IA_EXTRA_SHIFT) & IA_EXTRA_MASK) ? 1 : 0) + (form == IA_FORM_UNARY ? 2 : 3);
  }
  return n;
}

TEST_F(IaCompilerTest, TheSumOfTwoSquaresSharesItsExponent) {
  IaProgram* p = Program(u"X^2+Y^2<4");
  // x r0, the exponent 2 r1, x² r2, y r3, y² r4, the sum r5, 4 r6, the relation r7.
  const std::vector<uint16_t> expected = {62, 0, 1, 2, 62, 3, 1, 4, 6, 2, 4, 5, 3, 5, 6, 7, 1};
  EXPECT_EQ(Words(p), expected);
  EXPECT_EQ(p->code.registerCount, 8);
  EXPECT_EQ(p->code.constantCount, 7);
  EXPECT_EQ(p->code.constants[1], 2);
  EXPECT_EQ(p->code.constants[6], 4);
  EXPECT_EQ(p->code.xRegister, 0);
  EXPECT_EQ(p->code.yRegister, 3);
  EXPECT_EQ(p->code.resultRegister, 7);
  // Every constant register holds its point; the variables wait for a cell.
  for (uint16_t r : {1, 6}) {
    ASSERT_EQ(p->registers[r].count, 1);
    EXPECT_EQ(p->registers[r].records[0].lo, p->code.constants[r]);
    EXPECT_EQ(p->registers[r].records[0].hi, p->code.constants[r]);
    EXPECT_EQ(p->registers[r].records[0].flags, 0);
  }
  EXPECT_EQ(p->registers[0].count, 0);
  EXPECT_EQ(p->registers[3].count, 0);
}

TEST_F(IaCompilerTest, CommonSubexpressionsAreComputedOnce) {
  IaProgram* products = Program(u"X*Y*2+X*Y*3>0");
  const std::vector<uint16_t> w = Words(products);
  const int16_t x = products->code.xRegister, y = products->code.yRegister;
  size_t xy = 0;
  for (size_t pc = 0; pc + 3 < w.size(); ++pc)
    if (w[pc] == 9 && ((w[pc + 1] == x && w[pc + 2] == y) || (w[pc + 1] == y && w[pc + 2] == x))) ++xy;
  EXPECT_EQ(xy, 1u);
  EXPECT_EQ(CountOpcode(w, 9), 3u);
  EXPECT_EQ(CountOpcode(w, 6), 1u);

  IaProgram* sines = Program(u"SIN(X)=SIN(X)");
  const std::vector<uint16_t> expected = {20, 0, 1, 2, 1, 1, 2, 1};
  EXPECT_EQ(Words(sines), expected);
}

TEST_F(IaCompilerTest, ARelationWithoutYHasNoYRegister) {
  IaProgram* p = Program(u"X<1");
  EXPECT_EQ(p->code.yRegister, -1);
  EXPECT_GE(p->code.xRegister, 0);
  const std::vector<uint16_t> before = Words(p);
  const double a = 5, b = 6;
  SetYInterval(p, &a, &b);
  EXPECT_EQ(Words(p), before);
  for (uint16_t r = 0; r < p->registerFileCount; ++r)
    if (p->registers[r].count) EXPECT_NE(p->registers[r].records[0].lo, 5) << r;
}

TEST_F(IaCompilerTest, UnplottableRelationsGiveTheEmptyProgram) {
  struct Case {
    const char16_t* text;
    bool rejectedByValidation;
  };
  for (const Case& c : {Case{u"5", true}, Case{u"IFTE(X<0,1)", true}, Case{u"X", true}, Case{u"F1(X)<Y", false}}) {
    const CalcValue* v = Parse(c.text);
    if (c.rejectedByValidation) EXPECT_NE(ValidateRelation(v, 0), nullptr) << std::string(c.text, c.text + 4);
    else EXPECT_EQ(ValidateRelation(v, 0), nullptr);
    IaProgram* p = Program(c.text);
    EXPECT_EQ(p->code.codeLength, 0);
    EXPECT_EQ(p->code.code, nullptr);
    EXPECT_EQ(p->code.xRegister, -1);
    EXPECT_EQ(p->code.yRegister, -1);
    EXPECT_EQ(p->code.resultRegister, 0xFFFF);
    EXPECT_EQ(EvaluateIntervalProgram(p), 0);
    EXPECT_EQ(CompileExpression(v), nullptr);
  }
  EXPECT_EQ(ValidateRelation(Parse(u"IFTE(X<0,Y=1,Y=2)"), 0), nullptr);
  EXPECT_EQ(ValidateRelation(Parse(u"PIECEWISE(X<0,1,X<1,2,3)<Y"), 0), nullptr);
}

TEST_F(IaCompilerTest, DegreeModeScalesTheArgumentOfTheSine) {
  IaProgram* p = Program(u"SIN(X)=0.5", 1);
  const std::vector<uint16_t> w = Words(p);
  const IaConstantBlock& c = IaConstants();
  // HULL of the two bounds of π/180, times x, then the sine of that.
  ASSERT_GE(w.size(), 12u);
  EXPECT_EQ(w[0], 15);
  EXPECT_EQ(p->code.constants[w[1]], c.piOver180.lo);
  EXPECT_EQ(p->code.constants[w[2]], c.piOver180.hi);
  EXPECT_EQ(w[4], 9);
  EXPECT_EQ(w[8], 20);
  EXPECT_EQ(w[9], w[7]);
  IaProgram* radians = Program(u"SIN(X)=0.5", 0);
  EXPECT_EQ(CountOpcode(Words(radians), 15), 0u);
  IaProgram* atan = Program(u"ATAN(X)<Y", 1);
  EXPECT_EQ(CountOpcode(Words(atan), 9), 1u);
}

TEST_F(IaCompilerTest, PowersAndRootsAreSpecialised) {
  struct Case {
    const char16_t* text;
    uint16_t opcode;
  };
  for (const Case& c : {Case{u"X^3<Y", 61}, Case{u"X^(2/3)<Y", 62}, Case{u"X^0.5<Y", 63}, Case{u"X^Y<2", 13},
                        Case{u"3 NTHROOT X<Y", 61}, Case{u"X^(1/3)<Y", 61}, Case{u"√X<Y", 47}}) {
    IaProgram* p = Program(c.text);
    EXPECT_EQ(CountOpcode(Words(p), c.opcode), 1u) << std::string(c.text, c.text + 3);
  }
}

}  // namespace

namespace {

// The core compiles and releases relations through the table the framework installs.
TEST_F(IaCompilerTest, TheCoreReachesTheCompilerThroughItsLinks) {
  InstallIntervalProgramLinks({});
  const CalcValue* relation = Parse(u"X^2+Y^2<4");
  EXPECT_EQ(LinkedCompileExpression(relation), nullptr);
  InstallIntervalPrograms();
  IaProgram* p = LinkedCompileExpression(relation);
  ASSERT_NE(p, nullptr);
  const double a = 0.1, b = 0.2;
  SetXInterval(p, &a, &b);
  SetYInterval(p, &a, &b);
  EXPECT_EQ(EvaluateIntervalProgram(p), 2);
  LinkedReleaseIaProgram(p);
  EXPECT_EQ(LinkedCompileExpression(Parse(u"5")), nullptr);
  InstallIntervalProgramLinks({});
  // The text that opens the self-test report is a relation that plots.
  IaProgram* report = Program(u"\u2212\u2212X<Y");
  EXPECT_GT(report->code.codeLength, 0);
}

}  // namespace

namespace {

// A preliminary pass compiles first the parts whose leaves its filter accepts: here everything
// that depends on x alone (and constants), so that those instructions come first.
TEST_F(IaCompilerTest, APreliminaryPassCompilesItsPartFirst) {
  IaNode* tree = CompileForIntervals(Parse(u"SIN(Y)+COS(X)<1"), INTERVAL_CONTEXT_RELATION);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(ExpandMacros(&tree));
  IaCompilerPass pass;
  pass.accepts = [](const IaNode* leaf, void*) {
    return leaf->kind == INTERVAL_NODE_CONSTANT || leaf->kind == INTERVAL_NODE_REFERENCE ||
           (leaf->kind == INTERVAL_NODE_VARIABLE && leaf->code == 0);
  };
  IaCode code;
  IaCompile(&code, tree, &pass, 1);
  ASSERT_GT(code.codeLength, 0);
  const std::vector<uint16_t> words(code.code, code.code + code.codeLength);
  EXPECT_EQ(words[0], INTERVAL_OP_COS);
  EXPECT_EQ(words[1], uint16_t(code.xRegister));
  EXPECT_GT(code.yRegister, code.xRegister);
  MemFree(code.code);
  MemFree(code.constants);
}

}  // namespace
