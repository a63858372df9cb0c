// Number expressions over locals are evaluated without the frame stack; the same expressions over
// program variables still take it. Both give the same results and the same errors, operands the
// direct way cannot take (lists, strings, chains) go to the frame stack, and exam mode refuses
// the operators either way.
#include "programs_support.h"

#include "core/stringutil.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

const char* const kExpressions[] = {
    "a + b * 2", "a - b", "a / b",  "a ^ 2",  "a MOD b", "a < b",   "a ≤ b",     "a > b",
    "a ≥ b",     "a == b", "a ≠ b", "a AND b", "a OR b", "NOT a",   "-a + b",    "1 < a < b",
    "(a / 0) < (1 / b)", "(a + 1) * (b - 1) / (a - b)",
};
// The list comes last: a variable that holds a list keeps one when a number is stored to it.
const char* const kOperands[][2] = {{"3", "4"}, {"5", "0"}, {"−2.5", "7"}, {"\"x\"", "1"},
                                    {"4", "4"}, {"1E499", "10"}, {"{1,2}", "3"}};

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// Functions LOC<k>(a, b) over parameters, ASG<k>(a, b) assigning to a local first, and GLB<k>() over the
// program variables ga and gb.
std::string DirectProgram() {
  std::string text = "EXPORT ga, gb;\n";
  for (size_t k = 0; k < std::size(kExpressions); ++k) {
    std::string e = kExpressions[k], n = std::to_string(k);
    std::string g = Replace(Replace(e, "a", "ga"), "b", "gb");
    g = Replace(g, "gaND", "AND");  // the operator word keeps its letters
    text += "EXPORT LOC" + n + "(a, b)\nBEGIN\n  RETURN " + e + ";\nEND;\n";
    text += "EXPORT ASG" + n + "(a, b)\nBEGIN\n  LOCAL c;\n  c := " + e + ";\n  RETURN c;\nEND;\n";
    text += "EXPORT GLB" + n + "()\nBEGIN\n  RETURN " + g + ";\nEND;\n";
  }
  return text;
}

class ProgramDirect : public ProgramTest {};

TEST_F(ProgramDirect, LocalsAndProgramVariablesGiveTheSameResults) {
  int32_t compiled = 0;
  AddProgram(u"direct", FromUtf8(DirectProgram()), 0, &compiled);
  ASSERT_EQ(compiled, 1) << "syntax error in line " << core_->hookArgument;
  core_->perTurnHook = nullptr;
  int32_t errors = 0;
  for (const auto& operands : kOperands) {
    std::string a = operands[0], b = operands[1];
    RunLanguageLine(FromUtf8("ga := " + a));
    RunLanguageLine(FromUtf8("gb := " + b));
    for (size_t k = 0; k < std::size(kExpressions); ++k) {
      std::string n = std::to_string(k), args = "(" + a + "," + b + ")";
      std::string viaFrames = ToUtf8(RunLanguageLine(FromUtf8("GLB" + n + "()")));
      EXPECT_EQ(ToUtf8(RunLanguageLine(FromUtf8("LOC" + n + args))), viaFrames) << kExpressions[k] << " on " << args;
      EXPECT_EQ(ToUtf8(RunLanguageLine(FromUtf8("ASG" + n + args))), viaFrames) << kExpressions[k] << " on " << args;
      errors += viaFrames.rfind("error", 0) == 0;
    }
  }
  EXPECT_GT(errors, 5);  // the table reaches errors, not only values
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"LOC0(3, 4)")), "11");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"LOC15(2, 3)")), "1");
}

TEST_F(ProgramDirect, ExamModeRefusesOperatorsOverLocals) {
  AddProgram(u"direct", FromUtf8(DirectProgram()));
  DisableFeature(Op(u"*")->commandNumber);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"LOC0(3, 4)")), "error 66");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"LOC1(3, 4)")), "−1");
  DisableFeature(Op(u":=")->commandNumber);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"ASG1(3, 4)")), "error 66");
}

// ∑LIST of reals adds on the engine; lists with other items take the interpreter's +, and exam
// mode refuses + either way.
TEST_F(ProgramDirect, SumListOfRealsAddsAsTheInterpretersPlusWould) {
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"∑LIST({0.1,0.2,0.3,1E−12,−0.6})")), ToUtf8(RunLanguageLine(u"0.1+0.2+0.3+1E−12+−0.6")));
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"∑LIST({0.1,0.2,0.3,1E−12,−0.6})")), ".000000000001");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"∑LIST({9E499,9E499})")), ToUtf8(RunLanguageLine(u"9E499+9E499")));
  DisableFeature(Op(u"+")->commandNumber);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"∑LIST({1,2,3})")), "error 66");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"∑LIST({1,{2},3})")), "error 66");
}

}  // namespace
}  // namespace langtest
