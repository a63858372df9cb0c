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
    "(a / 0) < (1 / b)", "(a + 1) * (b - 1) / (a - b)", "(a < b) + 1", "a * b - a / b", "2 ^ a - b",
    "3 - (b MOD a) * 2",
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

class ProgramDirect : public ProgramTest {
 protected:
  // Each body as a function F<k>L() over the locals u, v, w (declared by locals) beside F<k>G()
  // over the program variables gu, gv, gw (set by globals): the same printed results. extra is
  // more program text. Returns how many of the results are errors.
  int32_t CompareBodies(const std::string& prefix, const char* const* bodies, size_t count, const std::string& locals,
                        const std::string& globals, const std::string& extra) {
    std::string text = "EXPORT gu, gv, gw;\n" + extra;
    for (size_t k = 0; k < count; ++k) {
      std::string body = bodies[k], n = prefix + std::to_string(k);
      std::string global = Replace(Replace(Replace(body, "u", "gu"), "v", "gv"), "w", "gw");
      text += "EXPORT " + n + "L()\nBEGIN\n  " + locals + "\n  " + body + "\nEND;\n";
      text += "EXPORT " + n + "G()\nBEGIN\n  " + globals + "\n  " + global + "\nEND;\n";
    }
    int32_t compiled = 0;
    AddProgram(FromUtf8(prefix).c_str(), FromUtf8(text), 0, &compiled);
    EXPECT_EQ(compiled, 1) << "syntax error in line " << core_->hookArgument;
    int32_t errors = 0;
    for (size_t k = 0; k < count; ++k) {
      std::string n = prefix + std::to_string(k);
      std::string viaFrames = ToUtf8(RunLanguageLine(FromUtf8(n + "G()")));
      EXPECT_EQ(ToUtf8(RunLanguageLine(FromUtf8(n + "L()"))), viaFrames) << bodies[k];
      errors += viaFrames.rfind("error", 0) == 0;
    }
    return errors;
  }
};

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

// A real local takes a new number in its own value object only while nobody else holds that
// object: a copy in another local, a list item, a caller's variable passed as a parameter, or a
// loop variable read into another local keep the value they were given.
TEST_F(ProgramDirect, ALocalsValueHeldElsewhereKeepsItsNumber) {
  int32_t compiled = 0;
  AddProgram(u"inplace",
             u"EXPORT COPIED()\nBEGIN\n  LOCAL a := 1.5, b;\n  b := a;\n  a := a + 1;\n  RETURN {a, b};\nEND;\n"
             u"EXPORT LISTED()\nBEGIN\n  LOCAL a := 1.5, L := {};\n  L(1) := a;\n  a := a * 2;\n  RETURN {a, L};\nEND;\n"
             u"EXPORT BUMP(x)\nBEGIN\n  x := x + 1;\n  RETURN x;\nEND;\n"
             u"EXPORT PASSED()\nBEGIN\n  LOCAL a := 2.5, c;\n  c := BUMP(a);\n  RETURN {a, c};\nEND;\n"
             u"EXPORT STEPPED()\nBEGIN\n  LOCAL I, J, L := {};\n  FOR I FROM 0.5 TO 3 DO J := I; L(I + 0.5) := I; END;\n"
             u"  RETURN {I, J, L};\nEND;\n"
             u"EXPORT KEPT()\nBEGIN\n  LOCAL s := 0.5, t := 0, I;\n  FOR I FROM 1 TO 3 DO s := s + I; t := t + s; END;\n"
             u"  RETURN {s, t, I};\nEND;\n",
             0, &compiled);
  ASSERT_EQ(compiled, 1) << "syntax error in line " << core_->hookArgument;
  const struct {
    const char16_t* line;
    const char* result;
  } cases[] = {{u"COPIED()", "{2.5,1.5}"},
               {u"LISTED()", "{3,{1.5}}"},
               {u"PASSED()", "{2.5,3.5}"},
               {u"STEPPED()", "{3.5,2.5,{.5,1.5,2.5}}"},
               {u"KEPT()", "{6.5,11.5,4}"}};
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), c.result) << ToUtf8(c.line);
}

// IF statements over locals run without their frames when their branches are number statements;
// over program variables they take them. Both give the same values and errors: the IF's value is
// its branch's, 0 when no branch runs, and an error in the condition or a branch ends the body.
const char* const kIfBodies[] = {
    "IF v > 1 THEN u := u + v; END;",
    "IF v > 1 THEN u := u + v; ELSE u := u / 0; END;",
    "IF v THEN IF v > 2 THEN u := v * 2; ELSE u := v; END; END;",
    "IF v / 0 THEN u := 1; END;",
    "IF v MOD 2 == 0 THEN u := u + 1; u := u * 3; END; u + 0.5;",
    "IF v < 4 THEN IF v < 3 THEN IF v < 2 THEN u := 7; ELSE u := 8; END; END; ELSE u := u - v; END;",
};
const char* const kIfOperands[] = {"0", "1", "3", "4", "2.5", "\"x\"", "{1,2}"};

TEST_F(ProgramDirect, IfOverLocalsGivesWhatIfOverProgramVariablesGives) {
  std::string text = "EXPORT gu, gv;\n";
  for (size_t k = 0; k < std::size(kIfBodies); ++k) {
    std::string body = kIfBodies[k], n = std::to_string(k);
    std::string global = Replace(Replace(body, "u", "gu"), "v", "gv");
    text += "EXPORT IFL" + n + "(v)\nBEGIN\n  LOCAL u := 1;\n  " + body + "\nEND;\n";
    text += "EXPORT IFG" + n + "()\nBEGIN\n  gu := 1;\n  " + global + "\nEND;\n";
  }
  int32_t compiled = 0;
  AddProgram(u"ifs", FromUtf8(text), 0, &compiled);
  ASSERT_EQ(compiled, 1) << "syntax error in line " << core_->hookArgument;
  int32_t errors = 0;
  for (const char* v : kIfOperands) {
    RunLanguageLine(FromUtf8(std::string("gv := ") + v));
    for (size_t k = 0; k < std::size(kIfBodies); ++k) {
      std::string n = std::to_string(k);
      std::string viaFrames = ToUtf8(RunLanguageLine(FromUtf8("IFG" + n + "()")));
      EXPECT_EQ(ToUtf8(RunLanguageLine(FromUtf8("IFL" + n + "(" + v + ")"))), viaFrames) << kIfBodies[k] << " on " << v;
      errors += viaFrames.rfind("error", 0) == 0;
    }
  }
  EXPECT_GT(errors, 5);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"IFL0(1)")), "0");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"IFL4(4)")), "6.5");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"IFL5(1)")), "7");
}

// FOR loops over locals run their turns without frames when the body is number statements; over
// program variables they take them. Both give the same values and errors: the loop's value is the
// last turn's, 0 without a turn, and an error in a turn ends the loop with its code.
const char* const kForBodies[] = {
    "FOR v FROM 1 TO 5 DO u := u * v; END;",
    "FOR v FROM 1 TO 5 DO u := u + 1 / (3 - v); END;",
    "FOR v FROM 5 DOWNTO 1 STEP 2 DO u := u - v; END; u * 10;",
    "FOR v FROM 1 TO 0 DO u := 9; END;",
    "FOR v FROM 0.5 TO 2 STEP 0.25 DO IF v MOD 0.5 == 0 THEN u := u + v; END; END;",
    "FOR v FROM 1 TO 3 DO u := u + v; FOR w FROM v TO 3 DO u := u * w; END; END; {u, v, w};",
    "FOR v FROM 1 TO 4 DO IF 1 / (3 - v) > 0 THEN u := u + v; ELSE u := u * 10; END; u := u + 100; END;",
    "FOR v FROM 1 TO 2 DO IF 1 / (3 - v) > 0 THEN u := u + v; ELSE u := u * 10; END; u := u + 100; END;",
    "FOR v FROM 1 TO 4 DO u := (v > 2) * 10 + u - 2 * v; w := 0.5 * u; END; {u, w};",
};

TEST_F(ProgramDirect, ForOverLocalsGivesWhatForOverProgramVariablesGives) {
  int32_t errors = CompareBodies("FL", kForBodies, std::size(kForBodies), "LOCAL u := 1, v, w;", "gu := 1;",
                                 "EXPORT FOREVERL()\nBEGIN\n  LOCAL u := 0, v;\n  FOR v FROM 1 TO 1E12 DO u := u + v; END;\nEND;\n");
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"FL0L()")), "120");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"FL3L()")), "0");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"FL7L()")), "204");
  // The ON key stops turns that run without frames as it stops the others.
  EXPECT_EQ(WithOnKeyPresses([] { return ToUtf8(RunLanguageLine(u"FOREVERL()")); }), "error 65");
  core_->userAbort = 0;
}

// WHILE loops the same way: a turn's body and the condition after it run without frames over
// locals; an error in either ends the loop with its code, and the loop's value is 0.
const char* const kWhileBodies[] = {
    "WHILE v < 5 DO v := v + 1; u := u * v; END; u;",
    "WHILE v < 5 DO v := v + 1; u := u + 1 / (3 - v); END;",
    "WHILE v DO v := v - 1; END;",
    "WHILE v < 3 DO v := v + 0.5; IF v MOD 1 == 0 THEN u := u + v; ELSE u := u - v; END; END; u;",
    "WHILE u < 100 DO u := u * 3; END;",
    "WHILE 1 / (2 - v) DO v := v + 1; END;",
    "WHILE v < 4 DO v := v + 1; IF 1 / (2 - v) THEN u := u + v; END; u := u * 2; END;",
};

TEST_F(ProgramDirect, WhileOverLocalsGivesWhatWhileOverProgramVariablesGives) {
  int32_t errors = CompareBodies("WL", kWhileBodies, std::size(kWhileBodies), "LOCAL u := 1, v := 0, w;",
                                 "gu := 1;\n  gv := 0;",
                                 "EXPORT WHILEEVERL()\nBEGIN\n  LOCAL u := 0;\n  WHILE u >= 0 DO u := u + 1; END;\nEND;\n");
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"WL0L()")), "120");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"WL4L()")), "0");
  EXPECT_EQ(WithOnKeyPresses([] { return ToUtf8(RunLanguageLine(u"WHILEEVERL()")); }), "error 65");
  core_->userAbort = 0;
}

// Calls between statements over the caller's locals: after each call the caller reads its own
// locals again, whatever the function declared or how deep it recursed, and a function's error
// ends the caller's statement as before.
const char* const kCallBodies[] = {
    "FOR v FROM 1 TO 5 DO u := u + SQ(v) + v; END; u;",
    "u := FIBR(10) + u; v := FIBR(2); u * 100 + v;",
    "WHILE v < 4 DO v := v + 1; u := u * SQ(v) - DEPTH(v); END; u;",
    "u := u + INV(v); u;",
    "FOR v FROM 1 TO 3 DO IF DEPTH(v) == 2 THEN u := u + SQ(v); ELSE u := u - v; END; END; u;",
};

TEST_F(ProgramDirect, CallsBetweenStatementsOverLocalsGiveWhatTheyGiveOverProgramVariables) {
  const std::string functions =
      "SQ(x)\nBEGIN\n  LOCAL v := x * x;\n  RETURN v;\nEND;\n"
      "FIBR(n)\nBEGIN\n  IF n < 2 THEN RETURN n; END;\n  RETURN FIBR(n - 1) + FIBR(n - 2);\nEND;\n"
      "DEPTH(k)\nBEGIN\n  IF k <= 0 THEN RETURN 0; END;\n  RETURN 1 + DEPTH(k - 1);\nEND;\n"
      "INV(x)\nBEGIN\n  RETURN 1 / x;\nEND;\n";
  int32_t errors = CompareBodies("CL", kCallBodies, std::size(kCallBodies), "LOCAL u := 1, v := 0, w;",
                                 "gu := 1;\n  gv := 0;", functions);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"CL0L()")), "71");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"CL1L()")), "5601");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"CL4L()")), "1");
}

}  // namespace
}  // namespace langtest
