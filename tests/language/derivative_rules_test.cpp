// The symbolic derivative: the rules against a numeric difference, the tree shapes the
// simplification leaves, the refusals, and the ∂ command at a point.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/memory.h"
#include "interpreter_support.h"
#include "language/derivative/derive.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/conversions.h"
#include "numbers/trigcalc.h"
#include "tests/support/oracle.h"

namespace langtest {
namespace {

// Trees and results are kept with one reference and given back through Drop. Run evaluates a line,
// D differentiates one, and both return text so that tables can hold the expected results.
class Derivative : public InterpreterTest {
 protected:
  // The caller gets a reference of its own and must Drop it. A null tree is reported but still
  // returned, and an error value may come back as well, so callers that go on with the tree check
  // for both.
  CalcValue* Parse(const std::u16string& text) {
    CalcValue* tree = ParseText(text.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    EXPECT_NE(tree, nullptr);
    if (tree) ValueAddRef(tree);
    return tree;
  }
  // The line's value, printed, or "error N".
  std::u16string Run(const std::u16string& text) {
    CalcValue* tree = Parse(text);
    if (!tree || ValueIsError(tree)) {
      Drop(tree);
      return u"parse error";
    }
    // The result is dropped without adding a reference first, unlike the value from Derive in D.
    CalcValue* result = EvalTree(tree);
    std::u16string out = Show(result);
    Drop(result);
    Drop(tree);
    return out;
  }
  // Errors turn into "error N", so a table can name the expected code in the same column as
  // ordinary results.
  static std::u16string Show(const CalcValue* v) {
    if (ValueIsError(v)) {
      std::u16string s = u"error ";
      for (char c : std::to_string(ErrorCodeOf(v))) s.push_back(static_cast<char16_t>(c));
      return s;
    }
    // The text belongs to the caller and goes back through MemFree after it is copied.
    char16_t* text = ObjectToText(v, -1, -1, -1);
    std::u16string s = text ? text : u"<no text>";
    MemFree(text);
    return s;
  }
  // d/dX of text, printed.
  std::u16string D(const std::u16string& text, int keep) {
    // A nonzero keep leaves the derivative as a tree, while 0 evaluates it at the current X: for
    // X*X with X at 3 that is "X+X" or "6".
    CalcValue* tree = Parse(text);
    CalcValue* x = Parse(u"X");
    CalcValue* d = Derive(tree, x, keep);
    // Derive returns a value without a reference for the caller, so one is taken before printing
    // and Drop can balance it.
    ValueAddRef(d);
    std::u16string out = Show(d);
    Drop(d);
    Drop(x);
    Drop(tree);
    return out;
  }
};

// ---- The numeric oracle: trees written as mpmath expressions ----

bool Emit(const CalcValue* v, std::string* out);

// Emit and EmitArgs call each other down the tree. A false result can leave half an expression in
// out, so the caller must discard the text then.
bool EmitArgs(const CallNodeValue* call, std::string* out) {
  for (uint32_t i = 0; i < call->head.count; ++i) {
    if (i) *out += ", ";
    if (!Emit(call->args[i], out)) return false;
  }
  return true;
}

// Handles numbers and calls that have an entry; anything else, such as a string or a list, returns
// false. A variable is a call without arguments and is written as its bare name.
bool Emit(const CalcValue* v, std::string* out) {
  uint8_t type = ValueTypeOf(v);
  if (type == VALUE_REAL || type == VALUE_INTEGER) {
    BcdReal x{};
    if (!ObjectToBcd(v, &x)) return false;
    char buf[40];
    // Seventeen significant digits carry a double without loss, and the quotes make mpmath read
    // the decimal text itself rather than a Python float.
    std::snprintf(buf, sizeof buf, "mpf('%.17g')", BcdToDouble(&x));
    *out += buf;
    return true;
  }
  if (type != VALUE_CALL || !AsCall(v)->entry) return false;
  const CallNodeValue* call = AsCall(v);
  std::string name = ToUtf8(call->entry->name);
  auto arg = [&](uint32_t i) { return Emit(call->args[i], out); };
  // The elementwise operators map to the plain ones because the values here are scalars. Both
  // minus characters are listed, since either can name the entry.
  static const char* kInfix[][2] = {{"+", "+"}, {"-", "-"}, {"−", "-"}, {"*", "*"}, {".*", "*"},
                                    {"/", "/"}, {"./", "/"}, {"^", "**"}, {".^", "**"}};
  for (auto& op : kInfix) {
    // The brackets around each pair keep the shape of the tree whatever Python's precedence is:
    // X^3 becomes (X ** mpf('3')).
    if (name == op[0] && call->head.count == 2) {
      *out += "(";
      if (!arg(0)) return false;
      *out += std::string(" ") + op[1] + " ";
      if (!arg(1)) return false;
      *out += ")";
      return true;
    }
  }
  std::string open, close;
  if (name == "NEG") open = "(-(", close = "))";
  else if (name == "²") open = "((", close = ")**2)";
  else if (name == "\uE004" || name == "\xEE\x80\x84") open = "(1/(", close = "))";
  else if (name == "√") open = "sqrt(", close = ")";
  else if (name == "(") open = "(", close = ")";
  else if (call->head.count == 0) open = name, close = "";
  else open = name + "(", close = ")";
  // The index comes first and the radicand second, so 3 NTHROOT X becomes ((X)**(1/(mpf('3')))).
  // The swapped order is why this does not go through open and close.
  if (name == "NTHROOT") {
    *out += "((";
    if (!arg(1)) return false;
    *out += ")**(1/(";
    if (!arg(0)) return false;
    *out += ")))";
    return true;
  }
  *out += open;
  if (call->head.count && !EmitArgs(call, out)) return false;
  *out += close;
  return true;
}

struct OracleCase {
  const char16_t* text;
  bool circular;               // also in degrees and gradians, with the points of that unit
  // Left empty where X is itself the angle, so that the points follow the unit. The inverse
  // functions list theirs, because their argument is a plain ratio in any unit.
  std::vector<double> points;  // radians (or plain numbers)
};

// The three lists hold nearly the same angles in the same order: 0.3 radians is about 17 degrees
// or 19 gradians. They stay away from 0 and the quarter turn, where some of the functions have
// poles.
const std::vector<double> kRadians = {0.3, 0.7, 1.1, -0.4, 1.3};
const std::vector<double> kDegrees = {17, 40, 63, -23, 75};
const std::vector<double> kGradians = {19, 44, 70, -25, 83};

// The points stay inside the domain and away from breaks: above 1 for ACOSH, between -1 and 1 for
// ATANH, never 0 for ABS and SIGN. New rows need the same care.
const OracleCase kRuleCases[] = {
    {u"X*X", false, {0.5, 1.5, -2, 3, 7}},
    {u"3*X-X^3", false, {0.5, 1.5, -2, 3, 7}},
    {u"−X+(X)", false, {0.5, 1.5, -2, 3, 7}},
    {u"X^3", false, {0.5, 1.5, -2, 3, 7}},
    {u"2^X", false, {0.5, 1.5, -2, 3, 7}},
    {u"X^X", false, {0.5, 1.5, 2, 3, 4}},
    {u"X/(X+1)", false, {0.5, 1.5, -2, 3, 7}},
    {u"X²", false, {0.5, 1.5, -2, 3, 7}},
    {u"(2*X)\uE004", false, {0.5, 1.5, -2, 3, 7}},
    {u"√(X*X+1)", false, {0.5, 1.5, -2, 3, 7}},
    {u"3 NTHROOT X", false, {0.5, 1.5, 2, 3, 7}},
    {u"EXP(2*X)", false, {0.5, 1.5, -2, 3, 0.1}},
    {u"ALOG(X/2)", false, {0.5, 1.5, -2, 3, 0.1}},
    {u"LN(X*X)", false, {0.5, 1.5, -2, 3, 7}},
    {u"LOG(3*X)", false, {0.5, 1.5, 2, 3, 7}},
    {u"LOG(X,2)", false, {0.5, 1.5, 2, 3, 7}},
    {u"LOG(5,X)", false, {0.5, 1.5, 2, 3, 7}},
    {u"SIN(2*X)", true, {}},
    {u"COS(X)", true, {}},
    {u"TAN(X)", true, {}},
    {u"SEC(X)", true, {}},
    {u"CSC(X)", true, {}},
    {u"COT(X)", true, {}},
    {u"ASIN(X/2)", true, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"ACOS(X/2)", true, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"ATAN(X)", true, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"ACOT(X)", true, {0.3, 0.7, 1.1, 2.5, 1.3}},
    {u"ASEC(2*X)", true, {0.6, 0.7, 1.1, 2.5, 1.3}},
    {u"ACSC(2*X)", true, {0.6, 0.7, 1.1, 2.5, 1.3}},
    {u"SINH(X)", false, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"COSH(X)", false, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"TANH(X)", false, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"ASINH(X)", false, {0.3, 0.7, 1.1, -0.4, 1.3}},
    {u"ACOSH(X)", false, {1.3, 1.7, 2.1, 4, 9}},
    {u"ATANH(X)", false, {0.3, 0.7, 0.1, -0.4, -0.8}},
    {u"ABS(2*X)", false, {0.5, 1.5, -2, 3, -7}},
    {u"SIGN(X)+X", false, {0.5, 1.5, -2, 3, -7}},
};

using DerivativeOracle = Derivative;

// Every rule, at five points, in each angle unit for the circular ones.
TEST_F(DerivativeOracle, RulesMatchMpmathCentralDifference) {
  // Nothing is judged in the loop. Each line of the file carries the angle mode, the source text,
  // the function, its derivative and the point, and the script compares the two expressions.
  std::string path = testsupport::TempCaseFile("derivative");
  std::ofstream file(path);
  int lines = 0;
  for (const OracleCase& c : kRuleCases) {
    for (int mode = 0; mode <= (c.circular ? 2 : 0); ++mode) {
      core_->persistent.homeAngle = mode;
      const std::vector<double>& points =
          !c.points.empty() ? c.points : mode == 0 ? kRadians : mode == 1 ? kDegrees : kGradians;
      for (double p : points) {
        char assign[48];
        // X has to hold the point before Derive runs, because a rule may look at the current
        // value: ABS(X) is refused at 0 even when the tree is kept.
        std::snprintf(assign, sizeof assign, "X:=%.17g", p);
        std::u16string line;
        // The language writes a negative number with its own minus sign, so the ASCII one from
        // snprintf is replaced.
        for (const char* q = assign; *q; ++q) line.push_back(*q == '-' ? u'−' : static_cast<char16_t>(*q));
        ASSERT_NE(Run(line), u"parse error");
        CalcValue* tree = Parse(c.text);
        ASSERT_TRUE(tree && !ValueIsError(tree)) << ToUtf8(c.text);
        CalcValue* x = Parse(u"X");
        CalcValue* d = Derive(tree, x, 1);
        ValueAddRef(d);
        std::string original, derivative;
        // An error value stops the chain before Emit sees it, and the line is written and counted
        // only when both expressions came out whole.
        bool ok = !ValueIsError(d) && Emit(tree, &original) && Emit(d, &derivative);
        EXPECT_TRUE(ok) << ToUtf8(c.text) << " gave " << ToUtf8(Show(d));
        if (ok) {
          file << mode << ";" << ToUtf8(c.text) << ";" << original << ";" << derivative << ";";
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.17g", p);
          file << buf << "\n";
          ++lines;
        }
        Drop(d);
        Drop(x);
        Drop(tree);
      }
    }
  }
  core_->persistent.homeAngle = 0;
  // Closing flushes the lines, which must be on disk before the script opens the file.
  file.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/language/oracles/derivative_difference.py", path);
  std::remove(path.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The script has to report the same number of lines as were written, so lines it skipped cannot
  // pass as success.
  EXPECT_NE(r.output.find("checked " + std::to_string(lines)), std::string::npos) << r.output;
}

// The simplification drops the factors 0 and 1 and the sum with 0.
struct ShapeCase {
  const char16_t* text;
  const char16_t* tree;
};
// The product rule on X*X gives 1*X+X*1, and dropping the ones leaves X+X. Constants are not
// folded further, which is why the exponent of X^3 stays as 3+−1.
const ShapeCase kShapes[] = {
    {u"X*X", u"X+X"},
    {u"3*X", u"3"},
    {u"X^3", u"3*X^(3+−1)"},
    {u"X", u"1"},
    {u"Y", u"0"},
    {u"5", u"0"},
    {u"π*X", u"π"},
    {u"−X", u"-1"},  // NEG(1), printed with the operator's own sign
};

TEST_F(Derivative, KeptTreeShapes) {
  for (const ShapeCase& c : kShapes) EXPECT_EQ(D(c.text, 1), U16(c.tree)) << ToUtf8(c.text);
}

// Looks just for LN(2) kept as a call instead of a computed number; the rest of the shape is left
// open.
TEST_F(Derivative, PowerOfConstantBaseHoldsLn) {
  std::u16string d = D(u"2^X", 1);
  EXPECT_NE(d.find(u"LN(2)"), std::u16string::npos) << ToUtf8(d);
}

// Values at the current X through the evaluating form.
struct ValueCase {
  const char16_t* setup;
  const char16_t* text;
  const char16_t* value;
};
// X^3−2*X at 4 gives 3*16−2 = 46. The row with ∂ differentiates a derivative, so it yields 6*X,
// which is 12 at 2.
const ValueCase kValues[] = {
    {u"X:=3", u"X*X", u"6"},
    {u"X:=2", u"X\uE004", u"−.25"},
    {u"X:=1", u"ABS(2*X)", u"2"},
    {u"X:=−3", u"ABS(X)", u"−1"},
    {u"X:=4", u"X^3−2*X", u"46"},
    {u"X:=1", u"X/(X+1)", u".25"},
    {u"X:=2", u"∂(X^3,X)", u"12"},
    {u"X:=1", u"ATAN(X)", u".5"},
    {u"X:=3", u"ASINH(4)+X", u"1"},
};

TEST_F(Derivative, EvaluatedAtCurrentValue) {
  for (const ValueCase& c : kValues) {
    Run(c.setup);
    EXPECT_EQ(D(c.text, 0), U16(c.value)) << ToUtf8(c.text);
  }
}

struct ErrorCase {
  const char16_t* setup;
  const char16_t* text;
  int keep;
  const char16_t* result;
};
// A refusal deep in the tree becomes the result of the whole, as in X+EXPM1(X). SIGN(X) at 2 is
// the counterpart to its refusal at 0, and the last row has X in a bound of the sum.
const ErrorCase kErrors[] = {
    {u"X:=1", u"EXPM1(X)", 1, u"error 24"},
    {u"X:=1", u"LNP1(X)", 0, u"error 24"},
    {u"X:=0", u"ABS(X)", 0, u"error 24"},
    {u"X:=0", u"ABS(X)", 1, u"error 24"},
    {u"X:=0", u"SIGN(X)", 0, u"error 24"},
    {u"X:=2", u"SIGN(X)", 0, u"0"},
    {u"X:=1", u"\"X\"", 1, u"error 24"},
    {u"X:=1", u"{X}", 1, u"error 24"},
    {u"X:=1", u"X+EXPM1(X)", 1, u"error 24"},
    {u"X:=1", u"ABS(\"A\")", 0, u"error 47"},
    {u"X:=1", u"∑(X*K,K,1,X)", 1, u"error 24"},
};

TEST_F(Derivative, Refusals) {
  for (const ErrorCase& c : kErrors) {
    // The setup matters for kept trees too, since the refusal of ABS(X) depends on the value of X.
    Run(c.setup);
    EXPECT_EQ(D(c.text, c.keep), U16(c.result)) << ToUtf8(c.text);
  }
}

TEST_F(Derivative, SumAndWhereKeepTheirForm) {
  EXPECT_EQ(D(u"∑(X*K,K,1,3)", 1), u"∑(K,K,1,3)");
  EXPECT_EQ(D(u"∑(K,K,1,3)", 1), u"0");
  // Here X is the index of the sum and so bound inside it; the sum does not depend on the outer X.
  EXPECT_EQ(D(u"∑(X*K,X,1,3)", 1), u"0");
  // The inner derivative by Y is X with the condition Y=1; differentiating that by X gives 1 and
  // carries the condition along.
  EXPECT_EQ(D(u"∂(Y*X,Y=1)", 1), u"1|Y=1");
}

// The steps build on each other: X starts at 10 so that the 3 left behind by the derivative at a
// point is visible, and the later bare X takes its value from the assignment of 5, giving 2*5 =
// 10.
TEST_F(Derivative, PartialAtAPointLeavesTheVariableThere) {
  Run(u"X:=10");
  EXPECT_EQ(Run(u"∂(X^2,X=3)"), u"6");
  EXPECT_EQ(Run(u"X"), u"3");
  EXPECT_EQ(Run(u"∂(X^3,X==2)"), u"12");
  EXPECT_EQ(Run(u"X:=5"), u"5");
  EXPECT_EQ(Run(u"∂(X*X,X)"), u"10");
  EXPECT_EQ(Run(u"∂(\"A\",X)"), u"error 24");
}

}  // namespace
}  // namespace langtest
