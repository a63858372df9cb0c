// Scientific function commands through the real parser and interpreter, one case a row: the line,
// the Home angle mode and complex setting, whether exam mode locks complex numbers, and the
// printed result.
#include "interpreter_support.h"
#include "runner/langrunner.h"
#include "core/exammode.h"
#include "numbers/trigcalc.h"
#include "language/cmds/handlers_scientific.h"
#include "language/printer/printer.h"
#include "language/units/unitexpr.h"
#include "core/memory.h"

#include <cstring>

namespace langtest {
namespace {

// One row of the Cases test below: the line goes through RunLanguageLine under the row's settings,
// and the printed text has to match. The later tests skip the parser: they build values and call
// handlers such as RunMaxMin or RunSin directly, or evaluate a built tree with EvalTree. The angle
// mode lives in core_ and outlasts a single evaluation, so tests that depend on it set it before
// they evaluate.
struct FunctionCase {
  const char16_t* line;
  int32_t angle;
  int32_t complex;
  // Overrides a complex setting of 1: LN(-1) then ends in error 24 again, as it does under 0.
  bool examLocksComplex;
  const char16_t* expected;
};

// Rows don't depend on each other, since Cases sets the angle, the complex setting and the exam
// block anew for each. Some results worked out: -0.05 is -5 × 10^-2, so MANT gives −5 and XPON −2.
// ROUND(3.14159,-3) keeps three significant digits where 2 keeps two decimals, and both give 3.14.
// SIGN(3+4*i) divides by the modulus 5, which gives .6 and .8. R→B(251,8) is an unsigned FB in 8
// bits, while a size of -8 makes the integer signed.
const FunctionCase kCases[] = {
    // The domain table.
    {u"ACOS(2)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"ACOS(2)", ANGLE_RADIANS, 1, true, u"error 24"},
    {u"ACOS(2)", ANGLE_RADIANS, 1, false, u"1.31695789692*\uE003"},
    {u"CSC(0)", ANGLE_RADIANS, 0, false, u"error 31"},
    {u"CSC(0)", ANGLE_DEGREES, 0, false, u"error 31"},
    {u"SEC(90)", ANGLE_DEGREES, 0, false, u"error 31"},
    {u"LOG(8,2)", ANGLE_RADIANS, 0, false, u"3"},
    {u"LOG(100)", ANGLE_RADIANS, 0, false, u"2"},
    {u"ARG(-3)", ANGLE_RADIANS, 0, false, u"3.14159265359"},
    {u"ARG(-3)", ANGLE_DEGREES, 0, false, u"180"},
    {u"ARG(-3)", ANGLE_DMS, 0, false, u"180"},
    {u"ARG(-3)", ANGLE_GRADIANS, 0, false, u"200"},  // half a turn is 200 gradians
    {u"ARG(3)", ANGLE_DEGREES, 0, false, u"0"},
    {u"ARG(0)", ANGLE_DEGREES, 0, false, u"error 24"},
    {u"ARG(\"a\")", ANGLE_DEGREES, 0, false, u"error 47"},
    // Reals in each angle mode.
    {u"SIN(30)", ANGLE_DEGREES, 0, false, u".5"},
    {u"COS(60)", ANGLE_DEGREES, 0, false, u".5"},
    {u"TAN(45)", ANGLE_DEGREES, 0, false, u"1"},
    {u"SIN(100)", ANGLE_GRADIANS, 0, false, u"1"},
    {u"COS(200)", ANGLE_GRADIANS, 0, false, u"−1"},
    {u"SIN(1)", ANGLE_RADIANS, 0, false, u".841470984808"},
    {u"COT(1)", ANGLE_RADIANS, 0, false, u".642092615934"},
    {u"ASIN(1)", ANGLE_DEGREES, 0, false, u"90"},
    {u"ASIN(1)", ANGLE_GRADIANS, 0, false, u"100"},
    {u"ACOS(-1)", ANGLE_RADIANS, 0, false, u"3.14159265359"},
    {u"ATAN(1)", ANGLE_DEGREES, 0, false, u"45"},
    {u"ACOT(1)", ANGLE_DEGREES, 0, false, u"45"},
    {u"ASEC(2)", ANGLE_DEGREES, 0, false, u"60"},
    {u"ACSC(2)", ANGLE_DEGREES, 0, false, u"30"},
    {u"ACSC(0)", ANGLE_DEGREES, 0, false, u"error 4"},
    {u"SINH(1)", ANGLE_DEGREES, 0, false, u"1.17520119364"},
    {u"COSH(1)", ANGLE_DEGREES, 0, false, u"1.54308063482"},
    {u"TANH(1)", ANGLE_DEGREES, 0, false, u".761594155956"},
    {u"ASINH(1)", ANGLE_DEGREES, 0, false, u".88137358702"},
    {u"ACOSH(1)", ANGLE_RADIANS, 0, false, u"0"},
    {u"ACOSH(0.5)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"ATANH(0.5)", ANGLE_DEGREES, 0, false, u".549306144334"},
    {u"ATANH(2)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"EXP(1)", ANGLE_RADIANS, 0, false, u"2.71828182846"},
    {u"ALOG(3)", ANGLE_RADIANS, 0, false, u"1000"},
    {u"EXPM1(1E-20)", ANGLE_RADIANS, 0, false, u"1ᴇ−20"},
    {u"LNP1(1E-20)", ANGLE_RADIANS, 0, false, u"1ᴇ−20"},
    {u"LNP1(-2)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"LN(0)", ANGLE_RADIANS, 0, false, u"error 9"},
    {u"LN(-1)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"√(16)", ANGLE_RADIANS, 0, false, u"4"},
    {u"√(-4)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"√(-4)", ANGLE_RADIANS, 1, false, u"2*\uE003"},
    {u"3 NTHROOT 27", ANGLE_RADIANS, 0, false, u"3"},
    {u"3 NTHROOT -8", ANGLE_RADIANS, 0, false, u"−2"},
    {u"SIN(\"a\")", ANGLE_RADIANS, 0, false, u"error 47"},
    // Integers are read as reals.
    {u"#30d", ANGLE_DEGREES, 0, false, u"#30d"},
    {u"SIN(#30d)", ANGLE_DEGREES, 0, false, u".5"},
    // The other one-argument functions written here.
    {u"IP(-2.5)", ANGLE_RADIANS, 0, false, u"−2"},
    {u"FP(-2.5)", ANGLE_RADIANS, 0, false, u"−.5"},
    {u"FLOOR(-2.5)", ANGLE_RADIANS, 0, false, u"−3"},
    {u"CEILING(-2.5)", ANGLE_RADIANS, 0, false, u"−2"},
    {u"COMB(5,2)", ANGLE_RADIANS, 0, false, u"10"},
    {u"PERM(5,2)", ANGLE_RADIANS, 0, false, u"20"},
    {u"RE(3)", ANGLE_RADIANS, 0, false, u"3"},
    {u"IM(3)", ANGLE_RADIANS, 0, false, u"0"},
    {u"CONJ(3)", ANGLE_RADIANS, 0, false, u"3"},
    {u"π", ANGLE_RADIANS, 0, false, u"3.14159265359"},
    {u"e", ANGLE_RADIANS, 0, false, u"2.71828182846"},
    {u"i", ANGLE_RADIANS, 0, false, u"\uE003"},
    // Complex arguments and complex results.
    {u"SIN(1+2*i)", ANGLE_RADIANS, 0, false, u"3.16577851322+1.95960104142*\uE003"},
    {u"ACOS(2+0*i)", ANGLE_RADIANS, 0, false, u"1.31695789692*\uE003"},
    {u"LN(-1)", ANGLE_RADIANS, 1, false, u"3.14159265359*\uE003"},
    {u"LN(-1)", ANGLE_RADIANS, 1, true, u"error 24"},
    {u"ARG(1+i)", ANGLE_RADIANS, 0, false, u".785398163397"},
    {u"ARG(1+i)", ANGLE_DEGREES, 0, false, u"45"},
    {u"ARG(1+i)", ANGLE_GRADIANS, 0, false, u"50"},
    {u"CONJ(1+2*i)", ANGLE_RADIANS, 0, false, u"1−2*\uE003"},
    {u"RE(1+2*i)", ANGLE_RADIANS, 0, false, u"1"},
    {u"IM(1+2*i)", ANGLE_RADIANS, 0, false, u"2"},
    {u"EXPM1(i)", ANGLE_RADIANS, 0, false, u"−.459697694132+.841470984808*\uE003"},
    {u"LNP1(i)", ANGLE_RADIANS, 0, false, u".34657359028+.785398163397*\uE003"},
    {u"√(-4+0*i)", ANGLE_RADIANS, 0, false, u"2*\uE003"},
    {u"CSC(i)", ANGLE_RADIANS, 0, false, u"−.850918128242*\uE003"},
    {u"ATANH(1)", ANGLE_RADIANS, 0, false, u"error 31"},
    {u"LOG(-10,10)", ANGLE_RADIANS, 0, false, u"error 47"},  // the failed logarithm reaches the division
    {u"SIN(→HMS(30))", ANGLE_RADIANS, 0, false, u".5"},      // a degree-minute-second value is in degrees
    {u"COMB(5,-1)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"MAXREAL", ANGLE_RADIANS, 0, false, u"9.99999999999ᴇ499"},
    {u"MINREAL", ANGLE_RADIANS, 0, false, u"1ᴇ−499"},
    // Modulus, sign, mantissa, exponent and MOD.
    {u"ABS(-3)", ANGLE_RADIANS, 0, false, u"3"},
    {u"ABS(3+4*i)", ANGLE_RADIANS, 0, false, u"5"},
    {u"ABS([[3,4]])", ANGLE_RADIANS, 0, false, u"5"},
    {u"ABS(R→B(-5,-8))", ANGLE_RADIANS, 0, false, u"#5:-8h"},
    {u"ABS(R→B(251,8))", ANGLE_RADIANS, 0, false, u"#FB:8h"},  // unsigned: never negative
    {u"ABS(→HMS(-1.5))", ANGLE_RADIANS, 0, false, u"1°30"},
    {u"ABS(\"a\")", ANGLE_RADIANS, 0, false, u"error 47"},
    {u"SIGN(-2)", ANGLE_RADIANS, 0, false, u"−1"},
    {u"SIGN(0)", ANGLE_RADIANS, 0, false, u"0"},
    {u"SIGN(3+4*i)", ANGLE_RADIANS, 0, false, u".6+.8*\uE003"},
    {u"MANT(12345)", ANGLE_RADIANS, 0, false, u"1.2345"},
    {u"MANT(-0.05)", ANGLE_RADIANS, 0, false, u"−5"},
    {u"MANT(\"a\")", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"XPON(0.05)", ANGLE_RADIANS, 0, false, u"−2"},
    {u"XPON(\"a\")", ANGLE_RADIANS, 0, false, u"error 47"},
    {u"7 MOD 3", ANGLE_RADIANS, 0, false, u"1"},
    {u"7.5 MOD 2", ANGLE_RADIANS, 0, false, u"1.5"},
    {u"R→B(-7,-8) MOD R→B(3,-8)", ANGLE_RADIANS, 0, false, u"#−1:-8h"},
    {u"R→B(7,8) MOD R→B(0,8)", ANGLE_RADIANS, 0, false, u"#7:8h"},  // a zero divisor leaves the dividend
    {u"\"a\" MOD 2", ANGLE_RADIANS, 0, false, u"error 47"},
    // ROUND, TRUNCATE, MAX and MIN.
    {u"ROUND(3.14159,2)", ANGLE_RADIANS, 0, false, u"3.14"},
    {u"ROUND(3.14159,-3)", ANGLE_RADIANS, 0, false, u"3.14"},
    {u"ROUND(-2.5,0)", ANGLE_RADIANS, 0, false, u"−3"},  // half away from zero
    {u"TRUNCATE(-3.999,0)", ANGLE_RADIANS, 0, false, u"−3"},
    {u"ROUND(1/3)", ANGLE_RADIANS, 0, false, u".333333333333"},
    {u"ROUND(1,13)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"ROUND(1,1.5)", ANGLE_RADIANS, 0, false, u"error 24"},
    {u"ROUND(1+2.345*i,1)", ANGLE_RADIANS, 0, false, u"1+2.3*\uE003"},
    {u"ROUND([[1.25,-2.75]],1)", ANGLE_RADIANS, 0, false, u"[[1.3,−2.8]]"},
    {u"TRUNCATE([[1.25,-2.75]],1)", ANGLE_RADIANS, 0, false, u"[[1.2,−2.7]]"},
    {u"ROUND(\"a\",1)", ANGLE_RADIANS, 0, false, u"error 47"},
    {u"MAX(1,5,3)", ANGLE_RADIANS, 0, false, u"5"},
    {u"MIN(1,5,3)", ANGLE_RADIANS, 0, false, u"1"},
    {u"MAX([[1,7],[3,2]])", ANGLE_RADIANS, 0, false, u"7"},
    {u"MIN([[1,7],[3,2]])", ANGLE_RADIANS, 0, false, u"1"},
    {u"MAX(1,\"a\")", ANGLE_RADIANS, 0, false, u"error 47"},
};

class ScientificFunctions : public InterpreterTest {};

// All rows share one fixture, and with it one core_, so whatever a row sets would still hold in
// the next. EXPECT_EQ lets the loop run on after a mismatch, so one run reports each failing row.
TEST_F(ScientificFunctions, Cases) {
  for (const FunctionCase& c : kCases) {
    // Has to be set before the line runs: ARG(-3) is 3.14159265359, 180 or 200 depending on this
    // value alone.
    core_->persistent.homeAngle = c.angle;
    core_->persistent.homeComplex = c.complex;
    std::memset(core_->examBlock, 0, sizeof core_->examBlock);
    // Comes after the clearing, which would otherwise wipe out the lock before the line runs.
    if (c.examLocksComplex) DisableFeature(EXAM_FEATURE_COMPLEX_GROUP);
    // The angle is in the message because the same line appears under several modes; the text
    // alone would not tell ARG(-3) in degrees from ARG(-3) in gradians.
    EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line) << " angle " << c.angle;
  }
}

// MAX of a list hands back the item itself, the earliest of equal ones; an empty list is refused.
TEST_F(ScientificFunctions, MaxOfAListIsTheItemItself) {
  // Two equal nines, at index 1 and 2, so that the test can tell which of them comes back.
  CalcValue* list = List({Real(3), Real(9), Real(9), Real(1)});
  CalcValue* args[1] = {list};
  // RunMaxMin gets a command entry as its first argument, here the one for MAX, unlike the
  // handlers that ValuesWithUnits calls with null.
  const CommandEntry* max = Op(u"MAX");
  CalcValue* r = RunMaxMin(max, args, 1);
  // Compares pointers, not values: a copy of 9, or the nine at index 2, would fail here.
  EXPECT_EQ(r, AsList(list)->items[1]);
  // r points into the list, so the list can go only after the comparison, and r is not released on
  // its own.
  ValueDestroyIfUnused(list);
  CalcValue* empty = List({});
  // Replaces the pointer to the list released above before args is used again.
  args[0] = empty;
  r = RunMaxMin(max, args, 1);
  // Stops here if the result is no error, because the next line reads an error code from it.
  ASSERT_TRUE(ValueIsError(r));
  EXPECT_EQ(ErrorCodeOf(r), ERROR_INVALID_INPUT);
  ValueDestroyIfUnused(empty);
}

// number_unit, e.g. 30 with "deg".
CalcValue* WithUnits(int32_t number, const char16_t* unit) {
  // An output the call asks for; nothing in this test reads it.
  uint32_t length = 0;
  // The number goes in as a finished value and comes back wrapped with the unit, or as an error if
  // the unit cannot be read.
  CalcValue* v = ParseUnitExpression(unit, Real(number), &length);
  // EXPECT and not ASSERT, since an ASSERT returns without a value and so compiles only in a void
  // function.
  EXPECT_FALSE(ValueIsError(v)) << ToUtf8(unit);
  return v;
}

// Gives a value computed here the same form as the tables: an error becomes "error 31", another
// value its printed text. It does not release v; that stays with the caller.
std::string Printed(CalcValue* v) {
  if (ValueIsError(v)) return "error " + std::to_string(ErrorCodeOf(v));
  char16_t* text = ObjectToText(v, -1, -1, -1);
  // A null text becomes a visible marker, because a string must not be built from a null pointer;
  // the comparison then fails with something readable.
  std::string s = text ? ToUtf8(text) : "<no text>";
  // The buffer has to be freed here, and s holds its own copy by now.
  MemFree(text);
  return s;
}

// An angle with its unit is taken in radians in every angle mode; other units are refused, and
// ABS keeps the units around the modulus.
TEST_F(ScientificFunctions, ValuesWithUnits) {
  struct Case {
    // Called directly, without the interpreter around it, so a row tests the handler's own
    // treatment of units.
    RunHandler run;
    int32_t number;
    const char16_t* unit;
    const char* expected;
  } cases[] = {
      {RunSin, 30, u"deg", ".5"},
      {RunCos, 60, u"deg", ".5"},
      {RunTan, 45, u"deg", "1"},
      {RunCot, 45, u"deg", "1"},
      {RunSin, 100, u"grad", "1"},
      {RunCsc, 0, u"deg", "error 31"},
      {RunSin, 3, u"m", "error 24"},
      {RunAsin, 1, u"deg", "error 47"},  // the arc functions take plain numbers
      {RunAbs, -3, u"m", "3_m"},
      {RunAbs, 3, u"m", "3_m"},
  };
  // The expected texts hold in all three modes. 30_deg is .523598775598 radians with the sine .5;
  // if the home mode were applied to that number, degrees would give about .00914.
  for (int32_t angle : {ANGLE_RADIANS, ANGLE_DEGREES, ANGLE_GRADIANS}) {
    core_->persistent.homeAngle = angle;
    for (const Case& c : cases) {
      // A fresh argument for each run, because the end of the loop body releases it.
      CalcValue* arg = WithUnits(c.number, c.unit);
      CalcValue* args[1] = {arg};
      CalcValue* r = c.run(nullptr, args, 1);
      // The result has to be printed before the two releases below.
      EXPECT_EQ(Printed(r), c.expected) << c.number << " " << ToUtf8(c.unit) << " angle " << angle;
      // A handler may hand back its own argument; without this test the same value would be
      // released twice.
      if (r != arg) ValueDestroyIfUnused(r);
      ValueDestroyIfUnused(arg);
    }
  }
}

// The interpreter hands every item of a list argument to the function.
TEST_F(ScientificFunctions, ListArgumentsElementByElement) {
  // Needed for the first row: 0, 30 and 90 give 0, .5 and 1 only in degrees.
  core_->persistent.homeAngle = ANGLE_DEGREES;
  struct Case {
    CalcValue* tree;
    const char* expected;
  } cases[] = {
      {Call(Op(u"SIN"), {List({Real(0), Real(30), Real(90)})}), "{0,.5,1}"},
      {Call(Op(u"MAX"), {List({Real(1), Real(7)}), List({Real(4), Real(2)})}), "{4,7}"},
  };
  for (const Case& c : cases) {
    // Goes through the interpreter and not the handler, since splitting lists is the interpreter's
    // work. Two lists are paired item by item: MAX(1,4) and MAX(7,2) give {4,7}, not the largest
    // of all four.
    CalcValue* r = EvalTree(c.tree);
    EXPECT_EQ(Printed(r), c.expected);
    Drop(r);
    ValueDestroyIfUnused(c.tree);
  }
}

}  // namespace
}  // namespace langtest
