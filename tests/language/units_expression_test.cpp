// Unit expressions: the reader's grammar and limits, the text of computed units, and unit texts
// that survive print and parse.
#include <string>
#include <vector>

#include "interpreter_support.h"
#include "core/memory.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "language/units/unitarith.h"
#include "language/units/unitexpr.h"
#include "language/units/unittable.h"
#include "numbers/valueconversions.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

using UnitExpressionTest = InterpreterTest;

// The single character for the exponent −1. UnitText writes it, and the reader accepts it right
// after a unit name.
constexpr char16_t INV = 0xE004;

// An expected factor by name, which Bytes turns into the stored form of three bytes: prefix index,
// unit number, exponent. The tests check that form in both directions: ScanUnitExpression makes it
// from text, UnitText writes text from it, and the round trip joins the two through whole values.
// RawFactor further down has the same layout but takes numbers, so that bytes no name stands for
// can be tested.
struct F {
  const char16_t* prefix;  // null: none
  const char16_t* unit;
  int exponent;
};

// Looks the names up in the unit tables, so the expectations do not depend on the order of units
// there. Factors follow one another without separators: k, m, 1 becomes 7, the number of m, 1.
std::vector<int8_t> Bytes(std::initializer_list<F> factors) {
  std::vector<int8_t> out;
  for (const F& f : factors) {
    // Stays −1, the code for no prefix, when f.prefix is null.
    int8_t prefix = -1;
    if (f.prefix)
      for (int32_t i = 0; i < UNIT_PREFIX_COUNT; ++i)
        if (UnitPrefixAt(i)->symbol == f.prefix[0]) prefix = static_cast<int8_t>(i);
    out.push_back(prefix);
    // A unit number above 127 turns negative in this byte; readers take it back as unsigned.
    out.push_back(static_cast<int8_t>(UnitIndexOf(f.unit)));
    out.push_back(static_cast<int8_t>(f.exponent));
  }
  return out;
}

struct ScanCase {
  std::u16string text;
  // Counts the characters read, which can be fewer than the text has: m/s gives 1, because outside
  // parentheses reading stops after one factor.
  size_t length;  // 0: refused
  // An empty list skips the comparison of factors, so many85, which is accepted, checks only the
  // length.
  std::vector<int8_t> factors;
};

std::u16string Repeat(const std::u16string& s, int n) {
  std::u16string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(UnitExpressionTest, ReaderGrammar) {
  // Sixteen nested groups are still accepted; deep17 goes one further and is refused.
  std::u16string deep16 = Repeat(u"(", 16) + u"m" + Repeat(u")", 16);
  std::u16string deep17 = Repeat(u"(", 17) + u"m" + Repeat(u")", 17);
  // The first m and 84 repeats make 85 factors, or 255 bytes at three each; many86 adds one more
  // and is refused.
  std::u16string many85 = u"(m" + Repeat(u"*m", 84) + u")";
  std::u16string many86 = u"(m" + Repeat(u"*m", 85) + u")";
  // Exponents multiply through nested groups, and a division negates them: in ((m*s)^2/A)^3 m and
  // s get 2 × 3 = 6 and A gets −1 × 3 = −3. The limit applies to the product: 99 × 2 = 198 is
  // refused in both places where it arises.
  const ScanCase cases[] = {
      {u"m", 1, Bytes({{nullptr, u"m", 1}})},
      {u"m/s", 1, Bytes({{nullptr, u"m", 1}})},  // one factor at the top level
      {u"km", 2, Bytes({{u"k", u"m", 1}})},
      {u"kg", 2, Bytes({{u"k", u"g", 1}})},      // kg itself is menu only
      {u"Pa", 2, Bytes({{nullptr, u"Pa", 1}})},  // a whole name before a prefix
      {u"mmHg", 4, Bytes({{nullptr, u"mmHg", 1}})},
      {u"inH2O", 5, Bytes({{nullptr, u"inH2O", 1}})},
      {u"µs", 2, Bytes({{u"µ", u"s", 1}})},
      {u"°C", 2, Bytes({{nullptr, u"°C", 1}})},
      {u"Å", 1, Bytes({{nullptr, u"Å", 1}})},
      {u"m²", 2, Bytes({{nullptr, u"m", 2}})},
      {std::u16string(u"s") + INV, 2, Bytes({{nullptr, u"s", -1}})},
      {u"m^3", 3, Bytes({{nullptr, u"m", 3}})},
      {u"m^-12", 5, Bytes({{nullptr, u"m", -12}})},
      {u"m^−2", 4, Bytes({{nullptr, u"m", -2}})},
      {u"(m/s²)", 6, Bytes({{nullptr, u"m", 1}, {nullptr, u"s", -2}})},
      {u"(kg/(m*s²))", 11, Bytes({{u"k", u"g", 1}, {nullptr, u"m", -1}, {nullptr, u"s", -2}})},
      {u"(1/s)", 5, Bytes({{nullptr, u"s", -1}})},
      {u"(m*1/s^2)", 9, Bytes({{nullptr, u"m", 1}, {nullptr, u"s", -2}})},
      {u"((m*s)^2/A)^3", 13, Bytes({{nullptr, u"m", 6}, {nullptr, u"s", 6}, {nullptr, u"A", -3}})},
      {u"(m/(s*A)^2)", 11, Bytes({{nullptr, u"m", 1}, {nullptr, u"s", -2}, {nullptr, u"A", -2}})},
      {deep16, deep16.size(), Bytes({{nullptr, u"m", 1}})},
      {many85, many85.size(), {}},
      // Refused: wrong case, menu-only names, unknown names, broken groups, limits.
      {u"M", 0, {}},
      {u"KWh", 0, {}},
      {u"cm2", 0, {}},
      {u"xyz", 0, {}},
      {u"(m", 0, {}},
      {u"(m*)", 0, {}},
      {u"(m s)", 0, {}},
      {u"m^", 0, {}},
      {u"((m^99)^2)", 0, {}},
      {u"(m^99*m)^2", 0, {}},
      {deep17, 0, {}},
      {many86, 0, {}},
  };
  for (const ScanCase& c : cases) {
    int8_t factors[UNIT_FACTOR_BYTES_MAX];
    // Starts at a count that no reading can give, so a call that succeeds without setting it does
    // not pass by chance.
    int32_t bytes = -1;
    uint32_t n = ScanUnitExpression(c.text.c_str(), factors, &bytes, UNIT_FACTOR_BYTES_MAX);
    EXPECT_EQ(n, c.length) << ToUtf8(c.text);
    // After a refusal neither the factors nor the count are looked at.
    if (n == 0 || c.factors.empty()) continue;
    EXPECT_EQ(std::vector<int8_t>(factors, factors + bytes), c.factors) << ToUtf8(c.text);
  }
}

// Takes the same grammar through whole lines, where a refused unit becomes a parse error. m^0 is
// valid but leaves no factor, so the result is a plain 2 without units.
TEST_F(UnitExpressionTest, LiteralsThroughTheParser) {
  struct Case {
    const char16_t* line;
    const char16_t* expected;
  } cases[] = {
      {u"3_m", u"3_m"},
      {u"5.2_(km/h)", u"5.2_(km/h)"},
      {u"1_M", u"parse error 22"},
      {u"1_m_s", u"parse error 24"},  // units on a value that has units
      {u"2_(m^0)", u"2"},             // every factor cancels
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line);
}

// Writes factors as text with room to spare and checks on the way that UnitTextLength gives the
// number of characters written. A refusal comes back as a marker, so the caller's comparison fails
// readably.
std::u16string Format(const std::vector<int8_t>& bytes) {
  // The extra place is for the terminator.
  char16_t out[UNIT_TEXT_MAX_UNITS + 1];
  char16_t* end = UnitText(bytes.data(), static_cast<int32_t>(bytes.size()), out, UNIT_TEXT_MAX_UNITS + 1);
  if (!end) return u"<refused>";
  EXPECT_EQ(uint32_t(end - out), UnitTextLength(bytes.data(), static_cast<int32_t>(bytes.size())));
  return std::u16string(out, static_cast<size_t>(end - out));
}

// A −1 is written with INV, other negative exponents as a fraction: s to the −2 is (1/s²). The kg
// here is a unit of its own without a prefix, unlike the k and g that the reader makes of "kg".
TEST_F(UnitExpressionTest, ComputedUnitTexts) {
  EXPECT_EQ(Format({}), u"");
  EXPECT_EQ(Format(Bytes({{nullptr, u"m", 1}})), u"m");
  EXPECT_EQ(Format(Bytes({{nullptr, u"m", 2}})), u"m²");
  EXPECT_EQ(Format(Bytes({{nullptr, u"m", 1}, {nullptr, u"s", -2}})), u"(m/s²)");
  EXPECT_EQ(Format(Bytes({{nullptr, u"kg", 1}, {nullptr, u"m", 2}, {nullptr, u"s", -3}})), u"(kg*m²/s^3)");
  EXPECT_EQ(Format(Bytes({{nullptr, u"s", -1}})), std::u16string(u"(s") + INV + u")");
  EXPECT_EQ(Format(Bytes({{nullptr, u"s", -2}})), u"(1/s²)");
  EXPECT_EQ(Format(Bytes({{u"k", u"m", 1}, {nullptr, u"h", -1}})), std::u16string(u"(km*h") + INV + u")");
  EXPECT_EQ(Format(Bytes({{nullptr, u"m", -127}})), u"(1/m^127)");
  char16_t small[3];
  std::vector<int8_t> two = Bytes({{nullptr, u"m", 1}, {nullptr, u"s", 1}});
  // "(m*s)" takes five characters and a terminator, so three places must give null.
  EXPECT_EQ(UnitText(two.data(), 6, small, 3), nullptr);
}

// Factors computed with no text print, and the text parses back to the same factors.
TEST_F(UnitExpressionTest, ComputedUnitsSurvivePrintAndParse) {
  const char16_t* const kExpressions[] = {
      u"m",           u"m²",           u"(m^3)",         u"(m/s)",          u"(m/s²)",       u"(1/s)",
      u"(1/s^3)",     u"(km/h)",       u"(kg*m²/s²)",    u"(kg/(m*s²))",    u"(N*m)",        u"(J/K)",
      u"(W/(m²*K))",  u"°C",           u"(A*h)",         u"(V/A)",          u"(mmHg*l)",     u"(µs^-2)",
      u"(ft*lbf/s)",  u"(Ohm*F)",      u"(mol/l)",       u"(rad/s)",        u"(cd/m²)",      u"(inH2O*Å)",
      u"(Gy*kg)",     u"(GHz*ns)",     u"(cal/(g*K))",   u"(m*s*kg*A*K*cd*rad)", u"(1/(m*s)^2)", u"(dyn*cm)",
  };
  // Stops the build when an expression is added or dropped without changing the count here.
  static_assert(sizeof kExpressions / sizeof kExpressions[0] == 30);
  for (const char16_t* expression : kExpressions) {
    std::u16string line = std::u16string(u"1_") + expression;
    CalcValue* typed = ParseText(line.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ASSERT_TRUE(HasUnits(typed)) << ToUtf8(line);
    // Copied out of the typed value, to build the second value and to judge the third.
    std::vector<int8_t> factors(UnitFactors(typed), UnitFactors(typed) + AsUnits(typed)->factorBytes);
    // With null and 0 in place of a unit text the value has only its factors, so printing must
    // work the text out from them.
    CalcValue* computed = NewUnitValue(nullptr, 0, factors.data(), static_cast<int32_t>(factors.size()), IntToObject(1, 1));
    char16_t* text = ObjectToText(computed, -1, -1, -1);
    ASSERT_NE(text, nullptr);
    CalcValue* again = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ASSERT_TRUE(HasUnits(again)) << ToUtf8(text);
    EXPECT_EQ(std::vector<int8_t>(UnitFactors(again), UnitFactors(again) + AsUnits(again)->factorBytes), factors)
        << ToUtf8(line) << " printed " << ToUtf8(text);
    // Freed only now because the failure message above still uses it.
    MemFree(text);
    ValueDestroyIfUnused(again);
    ValueDestroyIfUnused(computed);
    ValueDestroyIfUnused(typed);
  }
}

}  // namespace
}  // namespace langtest

namespace langtest {
namespace {

// Factors with raw prefix indices into "YZEPTGMkhDdcmµnpfazy" (-1 none) and raw unit numbers.
struct RawFactor {
  int prefix;
  int unit;
  int exponent;
};
// Checks nothing, so rows can hold a prefix of 20 or −2 and a unit of 255, which Bytes could not
// build from names.
std::vector<int8_t> RawBytes(std::initializer_list<RawFactor> factors) {
  std::vector<int8_t> out;
  for (const RawFactor& f : factors) {
    out.push_back(static_cast<int8_t>(f.prefix));
    // 255 is stored as the byte −1 and gives 255 again once it is read as unsigned.
    out.push_back(static_cast<int8_t>(static_cast<uint8_t>(f.unit)));
    out.push_back(static_cast<int8_t>(f.exponent));
  }
  return out;
}

// The text, checked against the length and against the room it needs.
std::u16string WrittenText(const std::vector<int8_t>& bytes) {
  int32_t n = static_cast<int32_t>(bytes.size());
  uint32_t length = UnitTextLength(bytes.data(), n);
  // Exactly the text and its terminator, filled with # beforehand so that a missing terminator
  // shows in the check below.
  std::vector<char16_t> out(length + 1, u'#');
  char16_t* end = UnitText(bytes.data(), n, out.data(), length + 1);
  // The returned pointer stands on the terminator, not behind it.
  EXPECT_EQ(end, out.data() + length);
  if (!end) return u"<refused>";
  EXPECT_EQ(*end, 0);
  // One unit less does not hold it.
  if (length > 0) {
    // Holds all the characters but not the terminator, and that has to be refused too.
    std::vector<char16_t> small(length, u'#');
    EXPECT_EQ(UnitText(bytes.data(), n, small.data(), length), nullptr);
  }
  return std::u16string(out.data(), length);
}

TEST_F(UnitExpressionTest, UnitTextsOfEncodedFactors) {
  const int K = 7;  // "k" in the prefix letters
  const int m = UnitIndexOf(u"m"), s = UnitIndexOf(u"s");
  // A failed lookup would otherwise go into the rows as if it were a unit number.
  ASSERT_GE(m, 0);
  ASSERT_GE(s, 0);
  // Bytes outside the tables still give a text, with ? for the unit or for the prefix. −128 is the
  // lowest exponent a byte holds, and its opposite 128 does not fit one, yet the text must read
  // (1/m^128). An exponent of 0 is written out, although the parser drops such a factor.
  struct Case {
    std::vector<int8_t> bytes;
    std::u16string text;
  } cases[] = {
      {RawBytes({{K, m, 1}}), u"km"},
      {RawBytes({{-1, s, -1}}), std::u16string(u"(s") + INV + u")"},
      {RawBytes({{-1, s, -2}}), u"(1/s²)"},
      {RawBytes({{K, m, 1}, {-1, s, -2}}), u"(km/s²)"},
      {RawBytes({{-1, m, 1}, {-1, s, -1}}), std::u16string(u"(m*s") + INV + u")"},
      {RawBytes({{-1, m, 3}, {-1, s, -3}}), u"(m^3/s^3)"},
      {RawBytes({{-1, m, 2}}), u"m²"},
      {RawBytes({{-1, m, -128}}), u"(1/m^128)"},
      {RawBytes({{-1, m, 0}}), u"m^0"},
      {RawBytes({{-1, m, 105}}), u"m^105"},
      {RawBytes({{0, m, 1}, {19, s, 1}}), u"(Ym*ys)"},
      {RawBytes({{-1, 167, 1}}), u"?"},   // unit numbers end at 166
      {RawBytes({{-1, 255, 1}}), u"?"},
      {RawBytes({{20, m, 1}}), u"?m"},    // prefixes end at 19
      {RawBytes({{-2, m, 1}}), u"?m"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(WrittenText(c.bytes)), ToUtf8(c.text)) << ToUtf8(c.text);
  // Trailing bytes after the last whole factor change nothing.
  std::vector<int8_t> trailing = RawBytes({{K, m, 1}});
  // Two more bytes make five, not enough for a second factor, so the text stays that of the first.
  trailing.push_back(5);
  trailing.push_back(6);
  EXPECT_EQ(ToUtf8(WrittenText(trailing)), "km");
  // Fewer than three bytes: the terminator alone, at the start.
  for (int32_t n : {0, 1, 2}) {
    // Filled beforehand so that the terminator written at the start can be seen.
    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(UnitTextLength(trailing.data(), n), 0u);
    // An empty text counts as success: the result is the start of the buffer and not null.
    EXPECT_EQ(UnitText(trailing.data(), n, out, 4), out);
    EXPECT_EQ(out[0], 0);
  }
  // A piece that does not fit stops the text: what fits stays, unterminated.
  char16_t room[4] = {u'#', u'#', u'#', u'#'};
  // The full text (km/s²) needs seven characters and a terminator, while room has four places.
  std::vector<int8_t> two = RawBytes({{K, m, 1}, {-1, s, -2}});
  EXPECT_EQ(UnitText(two.data(), 6, room, 4), nullptr);
  // Built with a length, as there is no terminator to stop at. The exponent piece did not fit
  // behind "(km", and nothing of the start was taken back.
  EXPECT_EQ(ToUtf8(std::u16string(room, 3)), "(km");
}

// A value whose unit has no text prints it through the same writer.
TEST_F(UnitExpressionTest, ValuesWithEncodedUnitsPrintTheirText) {
  std::vector<int8_t> factors = RawBytes({{7, UnitIndexOf(u"m"), 1}, {-1, UnitIndexOf(u"s"), -2}});
  // No unit text is passed, so the printer has to write it from the six factor bytes.
  CalcValue* value = NewUnitValue(nullptr, 0, factors.data(), 6, IntToObject(3, 1));
  // The test takes a reference of its own, which ValueRelease gives back at the end; the round
  // trip above leaves its values unreferenced and uses ValueDestroyIfUnused.
  ValueAddRef(value);
  char16_t* text = ObjectToText(value, -1, -1, -1);
  EXPECT_EQ(ToUtf8(text), "3_(km/s²)");
  MemFree(text);
  ValueRelease(value);
}

}  // namespace
}  // namespace langtest
