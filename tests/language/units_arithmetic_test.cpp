// Values with units through the language: the operators, the comparisons, CONVERT with the
// temperature scales, MKSA, UFACTOR, USIMPLIFY, and polar literals with an angle unit.
#include <cmath>

#include "interpreter_support.h"
#include "core/memory.h"
#include "language/operators/operators.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "language/units/unitarith.h"
#include "numbers/conversions.h"
#include "parser_test_support.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

using UnitArithmeticTest = InterpreterTest;

// A typed line and its printed result, run by RunLines. Tests further down that need more than the
// text parse and evaluate for themselves, so that they can look at unit factors or compare numbers
// with a tolerance; they release their trees and results by hand.
struct Line {
  const char16_t* line;
  const char16_t* expected;
};

// Runs the lines in order and holds the counts of live values before and after each against each
// other, so every table run through here checks results and memory at once.
void RunLines(const Line* lines, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Taken anew for each line, so a value left behind is reported with the line that left it and
    // does not disturb the check of the next.
    ValuePoolCounts before = GetValuePoolCounts();
    EXPECT_EQ(ToUtf8(RunLanguageLine(lines[i].line)), ToUtf8(lines[i].expected)) << ToUtf8(lines[i].line);
    ValuePoolCounts after = GetValuePoolCounts();
    // The text can be right while a temporary value is left over; an unequal count shows that.
    EXPECT_EQ(after.heapValues, before.heapValues) << ToUtf8(lines[i].line);
    EXPECT_EQ(after.pool16InUse, before.pool16InUse) << ToUtf8(lines[i].line);
  }
}

// The left operand gives a sum its unit: 3_cm+2_m is 3 + 200 = 203_cm. A power multiplies the
// exponents, and they must stay whole: m² to the 1.5 is m^3, while m to the 1.5 is refused. 99 × 2
// = 198 no longer fits a signed byte, hence error 3. °C is refused in sums and products, even
// beside another °C.
const Line kOperators[] = {
    {u"2_m+3_cm", u"2.03_m"},
    {u"3_cm+2_m", u"203_cm"},
    {u"2_m-3_cm", u"1.97_m"},
    {u"2_m*3_m", u"6_m²"},
    {u"2_m*3_cm", u".06_m²"},  // the prefix of the right factor goes into the number
    {u"6_m/2_m", u"3"},
    {u"6_m/2_cm", u"300"},
    {u"2*3_m", u"6_m"},
    {u"3_m*2", u"6_m"},
    {u"3_m/2", u"1.5_m"},
    {u"2/(4_s)", u".5_(s\uE004)"},
    {u"(3_m)\uE004", u".333333333333_(m\uE004)"},
    {u"(3_m)²", u"9_m²"},
    {u"√(4_(m^2))", u"2_m"},
    {u"√(2_m)", u"error 24"},
    {u"(4_(m^2))^1.5", u"8_m^3"},
    {u"(4_m)^1.5", u"error 24"},  // m^1.5 has no dimension of the table
    {u"(2_m)^3", u"8_m^3"},
    {u"(2_m)^#3h", u"8_m^3"},
    {u"(2_m)^(1_m)", u"error 47"},
    {u"(2_(m^99))^2", u"error 3"},
    {u"(2_m)^0", u"1"},
    {u"1_m+1_s", u"error 64"},
    {u"20_°C+1_°C", u"error 24"},
    {u"2*20_°C", u"error 24"},
    {u"-(2_m)", u"(−2)_m"},
    {u"1_m+\"A\"", u"\"1_mA\""},
};

TEST_F(UnitArithmeticTest, Operators) { RunLines(kOperators, std::size(kOperators)); }

// Quantities are compared, not numbers: 2 ft is .6096 m, so 1_m<2_ft is false. A length against a
// time is error 64, a unit against a plain number error 47, and °C gives error 24 even for equal
// operands.
const Line kComparisons[] = {
    {u"1_m==100_cm", u"1"},
    {u"1_ft==12_in", u"1"},
    {u"1_m==1_ft", u"0"},
    {u"1_m<2_ft", u"0"},
    {u"1_m>2_ft", u"1"},
    {u"1_m>=100_cm", u"1"},
    {u"1_m<=100_cm", u"1"},
    {u"1_m<>100_cm", u"0"},
    {u"1_m≠1_ft", u"1"},
    {u"1_m==1_s", u"error 64"},
    {u"1_m<1_s", u"error 64"},
    {u"20_°C==20_°C", u"error 24"},
    {u"1_m==1", u"error 47"},
};

TEST_F(UnitArithmeticTest, Comparisons) { RunLines(kComparisons, std::size(kComparisons)); }

// CONVERT takes only the unit of its second argument, not the number: 3_h with 5_min gives
// 180_min. MKSA of 2 kWh is 2 × 3600000 = 7200000. °C converts to another temperature only when it
// stands alone; squared or multiplied by m it is error 64.
const Line kCommands[] = {
    {u"CONVERT(1_km,1_m)", u"1000_m"},
    {u"CONVERT(1_mile,1_ft)", u"5280_ft"},
    {u"CONVERT(1_m,1_s)", u"error 64"},
    {u"CONVERT(1_mol,1_Hz)", u"error 64"},
    {u"CONVERT(2_(mol/l),1_(mol/ml))", u".002_(mol/ml)"},
    {u"CONVERT(1_K,1_Rankine)", u"1.8_Rankine"},
    {u"CONVERT(3_h,5_min)", u"180_min"},
    {u"CONVERT(1_(m/km),1)", u".001"},
    {u"CONVERT(1_m,1)", u"error 47"},
    {u"CONVERT(2,1_m)", u"error 47"},
    {u"CONVERT(1_(°C^2),1_K)", u"error 64"},
    {u"CONVERT(1_m°C,1_K)", u"error 64"},
    {u"CONVERT(1_m,1_°C)", u"error 24"},
    {u"CONVERT(25_°C,7_°C)", u"25_°C"},
    {u"3_km▶_m", u"3000_m"},
    {u"MKSA(1_N)", u"1_(m/s²*kg)"},
    {u"MKSA(1_km)", u"1000_m"},
    {u"MKSA(2_(kWh))", u"7200000_(m²/s²*kg)"},
    {u"MKSA(20_°C)", u"error 24"},
    {u"MKSA(5)", u"error 47"},
    {u"USIMPLIFY(1_(kg*m²/s²))", u"1_J"},
    {u"USIMPLIFY(1_(kg*m/s²))", u"1_N"},
    {u"USIMPLIFY(3_(V*A))", u"3_W"},
    {u"USIMPLIFY(1_(m/s))", u"1_(m*s\uE004)"},
    {u"USIMPLIFY(2)", u"error 47"},
    {u"MKSA(2_(mol/l))", u"2000_(1/m^3*mol)"},
    {u"USIMPLIFY(3_(mol*Hz))", u"3_(s\uE004*mol)"},
    {u"USIMPLIFY(2_°F)", u"error 24"},
    {u"UFACTOR(1_J,1_N)", u"1_(N*m)"},
    {u"UFACTOR(1_W,1_J)", u"1_(J*s\uE004)"},
    {u"UFACTOR(1_m,2)", u"error 47"},
    {u"UFACTOR(1_°C,1_K)", u"error 24"},
};

TEST_F(UnitArithmeticTest, Commands) { RunLines(kCommands, std::size(kCommands)); }

// Each conversion between the four temperature scales against its formula, at 50 degrees.
TEST_F(UnitArithmeticTest, TemperatureScales) {
  // The positions are the numbers that expected uses for the scales, so the order must stay the
  // same in both.
  const char* const kUnits[] = {"K", "Rankine", "°C", "°F"};
  const double t = 50;
  // Goes by way of kelvin: 50 °C is 323.15 K, and 323.15 × 1.8 − 459.67 = 122 °F.
  auto expected = [t](int from, int to) {
    double k = from == 0 ? t : from == 1 ? t / 1.8 : from == 2 ? t + 273.15 : (t + 459.67) / 1.8;
    return to == 0 ? k : to == 1 ? k * 1.8 : to == 2 ? k - 273.15 : k * 1.8 - 459.67;
  };
  for (int from = 0; from < 4; ++from) {
    for (int to = 0; to < 4; ++to) {
      std::string line = std::string("CONVERT(50_") + kUnits[from] + ",1_" + kUnits[to] + ")";
      // Parsed and evaluated here and not by RunLanguageLine, because the checks need the value
      // itself and not its printed text.
      CalcValue* tree = ParseText(FromUtf8(line).c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
      CEvalContext context;
      CEvalContext::Init(&context);
      CalcValue* result = Evaluate(tree, &context);
      CEvalContext::Destroy(&context);
      // The lines below read unit factors and a number, which a result without units does not
      // offer.
      ASSERT_TRUE(HasUnits(result)) << line;
      // A factor is three bytes, prefix, unit number and exponent, so index 1 is the unit of the
      // first factor. The cast keeps unit numbers above 127 from turning negative.
      EXPECT_EQ(ToUtf8(UnitRecordAt(static_cast<uint8_t>(UnitFactors(result)[1]))->name), kUnits[to]) << line;
      double got = BcdToDouble(reinterpret_cast<const BcdReal*>(AsUnits(result)->value));
      // The margin is absolute near zero and relative for large values: at 122 it is 1.23e-7.
      EXPECT_NEAR(got, expected(from, to), 1e-9 * (1 + std::fabs(expected(from, to)))) << line;
      // Evaluate may return the tree itself, which the next line releases.
      if (result != tree) ValueDestroyIfUnused(result);
      ValueDestroyIfUnused(tree);
    }
  }
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"CONVERT(100_°C,1_°F)")), "212_°F");
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"CONVERT(0_°C,1_K)")), "273.15_K");
}

// MKSA's factors read back as the same quantity.
TEST_F(UnitArithmeticTest, CoherentUnitsParseBackToAnEqualValue) {
  for (const char16_t* line : {u"MKSA(3_(kWh/mile))", u"MKSA(2_(lbf*ft/s))", u"MKSA(7_(Ohm*µF))"}) {
    std::u16string printed = RunLanguageLine(line);
    // Cuts off "MKSA(", five characters, and the closing parenthesis: the 18 characters of the
    // first line leave the 12 of 3_(kWh/mile).
    std::u16string original = std::u16string(line).substr(5, std::u16string(line).size() - 6);
    // The language does the comparing, since the printed units differ from the typed ones while
    // the quantity is the same.
    EXPECT_EQ(ToUtf8(RunLanguageLine(printed + u"==" + original)), "1") << ToUtf8(printed);
  }
}

// (modulus, ∡angle) with an angle unit takes the angle in radians whatever the angle mode.
TEST_F(UnitArithmeticTest, PolarLiteralWithAngleUnits) {
  ParserServices services{};
  // The parser gets its polar conversion through this table; the other entries stay zero.
  services.polarToRectangular = TestPolarToRectangular;
  SetParserServices(&services);
  core_->persistent.homeAngle = ANGLE_RADIANS;
  struct Case {
    const char16_t* text;
    double re, im;
    // 0 means that a complex value is expected; with another code re and im are not read.
    int error;
  } cases[] = {
      {u"(2,∡90_deg)", 0, 2, 0},
      {u"2∡180_deg", -2, 0, 0},
      {u"(2,∡0.5_tr)", -2, 0, 0},
      {u"(2,∡1_m)", 0, 0, 24},
  };
  for (const Case& c : cases) {
    CalcValue* v = ParseText(c.text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    if (c.error) {
      EXPECT_TRUE(IsErrorCode(v, static_cast<uint8_t>(c.error))) << ToUtf8(c.text);
    } else {
      ASSERT_EQ(ValueTypeOf(v), VALUE_COMPLEX) << ToUtf8(c.text);
      BcdComplex z{};
      ValueToBcdComplex(v, &z);
      // A margin is needed because the sine and cosine come from a rounded angle: the real part
      // for 90_deg may be a tiny number and not exactly 0.
      EXPECT_NEAR(BcdToDouble(&z.re), c.re, 1e-9) << ToUtf8(c.text);
      EXPECT_NEAR(BcdToDouble(&z.im), c.im, 1e-9) << ToUtf8(c.text);
    }
    ValueDestroyIfUnused(v);
  }
  // Takes the table out again before services, a local variable, goes out of scope.
  SetParserServices(nullptr);
}

// ValueCompare, which POS and the sort use, passes unit errors on.
TEST_F(UnitArithmeticTest, ValueCompareOfUnits) {
  auto parse = [](const char16_t* text) {
    return ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  };
  CalcValue* a = parse(u"1_m");
  CalcValue* b = parse(u"100_cm");
  CalcValue* c = parse(u"1_ft");
  CalcValue* d = parse(u"1_s");
  EXPECT_EQ(ValueCompare(a, b), 0);
  EXPECT_EQ(ValueCompare(a, c), -1);
  // 64 is the error of units that do not match, as in 1_m==1_s, so a caller has to tell it from an
  // ordering.
  EXPECT_EQ(ValueCompare(a, d), 64);
  // a takes part in all three comparisons, so nothing is released before the last.
  for (CalcValue* v : {a, b, c, d}) ValueDestroyIfUnused(v);
}

}  // namespace
}  // namespace langtest
