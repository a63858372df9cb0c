// Program functions whose bodies are numbers, parameters, operators, IF and RETURN run their calls
// without frames; each line gives what it gives when every call takes its frames (the context
// flag that a call too deep for the machine stack sets), errors included.
#include "programs_support.h"

#include "core/stringutil.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

const char16_t kCallFunctions[] =
    u"EXPORT g := 5;\n"
    u"EXPORT FIB(n)\nBEGIN\n  IF n < 2 THEN RETURN n; END;\n  RETURN FIB(n - 1) + FIB(n - 2);\nEND;\n"
    u"ODD(n);\n"
    u"EXPORT EVEN(n)\nBEGIN\n  IF n == 0 THEN RETURN 1; END;\n  RETURN ODD(n - 1);\nEND;\n"
    u"ODD(n)\nBEGIN\n  IF n == 0 THEN RETURN 0; END;\n  RETURN EVEN(n - 1);\nEND;\n"
    u"EXPORT DEEP(n)\nBEGIN\n  IF n == 0 THEN RETURN 0; END;\n  RETURN 1 + DEEP(n - 1);\nEND;\n"
    u"EXPORT TWO(x)\nBEGIN\n  RETURN x^2 + 1;\nEND;\n"
    u"EXPORT STEPS(n)\nBEGIN\n  n := n - 1;\n  n := n * TWO(n);\n  RETURN n;\nEND;\n"
    u"EXPORT LASTV(a, b)\nBEGIN\n  a + b;\n  a * b;\nEND;\n"
    u"EXPORT NOELSE(a)\nBEGIN\n  IF a > 0 THEN a := a + 1; END;\nEND;\n"
    u"EXPORT BARE(a)\nBEGIN\n  IF a THEN RETURN; END;\n  a - 7;\nEND;\n"
    u"EXPORT DIV(a, b)\nBEGIN\n  RETURN a / b;\nEND;\n"
    u"EXPORT CONDERR(a)\nBEGIN\n  IF 1 / a THEN RETURN 1; ELSE RETURN 2; END;\nEND;\n"
    u"EXPORT MINUS(a, b)\nBEGIN\n  RETURN a - b;\nEND;\n"
    u"EXPORT DIGITS(a, b, c)\nBEGIN\n  RETURN a * 100 + b * 10 + c;\nEND;\n"
    u"EXPORT SHADOW(FIB)\nBEGIN\n  RETURN FIB * 2;\nEND;\n"
    u"EXPORT INDEXED(FIB)\nBEGIN\n  RETURN FIB(2);\nEND;\n"
    u"EXPORT SAME(x)\nBEGIN\n  RETURN x;\nEND;\n"
    u"EXPORT USEG(x)\nBEGIN\n  RETURN x + g;\nEND;\n"
    u"EXPORT SUMTWO(n)\nBEGIN\n  LOCAL s := 0, k;\n  FOR k FROM 1 TO n DO s := s + TWO(k); END;\n  RETURN s;\nEND;\n"
    u"EXPORT WHILEFIB(n)\nBEGIN\n  LOCAL s := 0, k := 0;\n"
    u"  WHILE k < n DO k := k + 1; IF FIB(k) MOD 2 == 0 THEN s := s + k; ELSE s := s - DEEP(k); END; END;\n"
    u"  RETURN s;\nEND;\n"
    u"EXPORT LASTCALL()\nBEGIN\n  LOCAL u := 3;\n  TWO(u);\nEND;\n"
    u"EXPORT LOOPERR(n)\nBEGIN\n  LOCAL s := 0, k;\n  FOR k FROM 1 TO n DO s := s + DIV(1, 3 - k); END;\n  RETURN s;\nEND;\n"
    u"EXPORT FOREVER(n)\nBEGIN\n  RETURN FOREVER(n + 1) + FIB(n);\nEND;\n";

struct CallCase {
  const char16_t* line;
  const char* result;  // worked out by hand
};

const CallCase kCallCases[] = {
    {u"FIB(15)", "610"},
    {u"FIB(0)+FIB(1)*10", "10"},
    {u"FIB(2.5)", "2"},
    {u"FIB(-3)", "−3"},
    {u"EVEN(7)", "0"},
    {u"EVEN(10)", "1"},
    {u"DEEP(500)", "500"},  // far deeper than the calls nested on the machine stack
    {u"TWO(3)+TWO(4)", "27"},
    {u"TWO(1E499)", "9.99999999999ᴇ499"},
    {u"TWO(i)", "0"},
    {u"STEPS(5)", "68"},
    {u"LASTV(3, 4)", "12"},
    {u"NOELSE(2)", "3"},
    {u"NOELSE(-1)", "0"},
    {u"BARE(1)", "0"},
    {u"BARE(0)", "−7"},
    {u"DIV(1, 0)", "error 4"},
    {u"DIV(6, 4)", "1.5"},
    {u"CONDERR(0)", "error 4"},
    {u"CONDERR(2)", "1"},
    {u"MINUS(DIV(1, 0), DIV(2, 0))", "error 4"},
    {u"MINUS(10, FIB(6))", "2"},
    {u"DIGITS(1, 2, 3)", "123"},
    {u"SHADOW(4)", "8"},
    {u"INDEXED({7, 8, 9})", "8"},
    {u"SAME({1, 2})", "{1,2}"},
    {u"SAME(\"x\")", "\"x\""},
    {u"TWO({1, 2})", "{2,5}"},
    {u"USEG(1)", "6"},
    {u"SUMTWO(10)", "395"},
    {u"WHILEFIB(8)", "−18"},
    {u"LASTCALL()", "10"},
    {u"LOOPERR(5)", "error 4"},
    {u"FOREVER(1)", "error 38"},  // the frame stack's bound
};

class ProgramCalls : public ProgramTest {};

TEST_F(ProgramCalls, CompiledCallsGiveWhatTheirFramesGive) {
  int32_t compiled = 0;
  AddProgram(u"calls", kCallFunctions, 0, &compiled);
  ASSERT_EQ(compiled, 1) << "syntax error in line " << core_->hookArgument;
  for (const CallCase& c : kCallCases) {
    const std::string viaFrames = ToUtf8(RunLanguageLine(c.line, EVAL_FLAG_FRAMES_ONLY));
    EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), viaFrames) << ToUtf8(c.line);
    EXPECT_EQ(viaFrames, c.result) << ToUtf8(c.line);
  }
  // The bound reached without frames leaves the next line running.
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"FOREVER(1)")), "error 38");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"DEEP(10)")), "10");
}

// The ON key stops a recursion whose calls run without frames and, below the machine stack's
// depth, in frames of their own: "Program interrupted", as the frames stop it.
TEST_F(ProgramCalls, OnKeyStopsALongAndDeepRecursion) {
  AddProgram(u"calls", kCallFunctions);
  core_->userAbort = 0;
  for (const char16_t* line : {u"FIB(40)", u"FIB(70)"}) {
    EXPECT_EQ(WithOnKeyPresses([line] { return ToUtf8(RunLanguageLine(line)); }), "error 65") << ToUtf8(line);
    EXPECT_EQ(core_->userAbort, 1);
    core_->userAbort = 0;
  }
  core_->userAbort = 0;
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"FIB(12)")), "144");
}

}  // namespace
}  // namespace langtest
