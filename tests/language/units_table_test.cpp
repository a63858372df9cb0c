// The unit table against its transcription in fixtures/units_table.txt: names, flags, groups,
// dimensions and factors digit for digit, the end record and the prefixes.
#include <sstream>

#include "language_test_util.h"
#include "core/memory.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "language/units/unittable.h"
#include "numbers/valueconversions.h"

namespace langtest {
namespace {

using UnitTableTest = LanguageTest;

// "d.ddd…E±x" with no trailing zeros: the canonical text of a positive decimal.
std::string Canonical(const std::string& text) {
  // Splits off the exponent, gathers the digits without the point, and shifts the exponent so that
  // one digit stands before the point. "0.0254" gives digits 00254, point at 1 and two leading
  // zeros, so the exponent is 0 + 1 - 1 - 2 = -2 and the text is "2.54E-2".
  std::string mantissa = text, exponentText = "0";
  size_t e = text.find('E');
  if (e != std::string::npos) {
    mantissa = text.substr(0, e);
    exponentText = text.substr(e + 1);
  }
  int exponent = std::stoi(exponentText);
  std::string digits;
  // Without a point the whole mantissa is the integer part, so "1000" has its point at 4 and
  // becomes "1E3".
  int pointAt = static_cast<int>(mantissa.size());
  for (size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.') pointAt = static_cast<int>(i);
    else digits.push_back(mantissa[i]);
  }
  if (pointAt > static_cast<int>(digits.size())) pointAt = static_cast<int>(digits.size());
  size_t lead = digits.find_first_not_of('0');
  // A zero has no leading digit to scale by, so it is "0" whatever its exponent.
  if (lead == std::string::npos) return "0";
  exponent += pointAt - 1 - static_cast<int>(lead);
  digits = digits.substr(lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "E" + std::to_string(exponent);
}

// The same text read off the record's nibbles.
std::string Canonical(const BcdReal& x) {
  std::string digits;
  // Fifteen decimal digits sit in bits 59 to 0, the leading one at shift 56; the nibble above them
  // is not read. The mantissa 0x0150000000000000 with exponent 0 reads as 1.50000000000000E0 and
  // becomes "1.5E0". The kind is left out, so the caller has to check it.
  for (int k = 0; k < 15; ++k) digits.push_back(static_cast<char>('0' + ((x.mantissa >> (56 - 4 * k)) & 0xF)));
  std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "E" + std::to_string(x.exponent);
  return Canonical(text);
}

// "L2,T-3,M" as a vector in the order L T M Θ I J A N (N: amount of substance).
UnitDimensionVector Dimension(const std::string& text) {
  UnitDimensionVector v{};
  if (text == "-") return v;
  static const std::u16string kSymbols = u"LTMΘIJAN";
  // UTF-16 makes Θ a single unit, so the position found in kSymbols is the index of the component.
  std::u16string t = FromUtf8(text);
  size_t i = 0;
  while (i < t.size()) {
    size_t k = kSymbols.find(t[i++]);
    EXPECT_NE(k, std::u16string::npos) << text;
    std::string number;
    while (i < t.size() && t[i] != u',') number.push_back(static_cast<char>(t[i++]));
    ++i;
    // A symbol without a number stands for the first power: "L2,T-3,M" gives 2, -3, 1 and zeros.
    v.d[k] = static_cast<int8_t>(number.empty() ? 1 : std::stoi(number));
  }
  return v;
}

TEST_F(UnitTableTest, EveryRowMatchesTheTranscription) {
  std::vector<std::string> lines = FixtureLines("units_table.txt");
  // A shorter fixture has to stop the test here, since the loop indexes lines by unit number.
  ASSERT_EQ(lines.size(), static_cast<size_t>(UNIT_COUNT));
  const UnitRecord* table = UnitTable();
  for (int32_t i = 0; i < UNIT_COUNT; ++i) {
    std::istringstream in(lines[static_cast<size_t>(i)]);
    std::string name, flags, dimension, factor;
    int group = -1;
    in >> name >> flags >> group >> dimension >> factor;
    const UnitRecord& u = table[i];
    SCOPED_TRACE(lines[static_cast<size_t>(i)]);
    EXPECT_EQ(ToUtf8(u.name), name);
    uint8_t expectedFlags = (flags.find('M') != std::string::npos ? UNIT_FLAG_MENU_ONLY : 0) |
                            (flags.find('S') != std::string::npos ? UNIT_FLAG_SIMPLIFY : 0);
    EXPECT_EQ(u.flags, expectedFlags);
    EXPECT_EQ(u.group, group);
    UnitDimensionVector d = Dimension(dimension);
    for (int k = 0; k < UNIT_DIMENSIONS; ++k) EXPECT_EQ(u.dimension.d[k], d.d[k]) << "component " << k;
    // A * in the fixture leaves the factor of that row uncompared.
    if (factor != "*") {
      EXPECT_EQ(u.factor.kind, BCD_KIND_POSITIVE);
      EXPECT_EQ(Canonical(u.factor), Canonical(factor));
    }
  }
  // The array holds one record more than UNIT_COUNT, ended by an empty name, but UnitRecordAt does
  // not hand that record out.
  EXPECT_EQ(std::u16string(table[UNIT_COUNT].name), u"");
  EXPECT_EQ(UnitRecordAt(UNIT_COUNT), nullptr);
  EXPECT_EQ(UnitRecordAt(-1), nullptr);
}

TEST_F(UnitTableTest, PrefixesInIndexOrder) {
  const std::u16string symbols = u"YZEPTGMkhDdcmµnpfazy";
  const int powers[] = {24, 21, 18, 15, 12, 9, 6, 3, 2, 1, -1, -2, -3, -6, -9, -12, -15, -18, -21, -24};
  for (int32_t i = 0; i < UNIT_PREFIX_COUNT; ++i) {
    ASSERT_NE(UnitPrefixAt(i), nullptr);
    EXPECT_EQ(UnitPrefixAt(i)->symbol, symbols[static_cast<size_t>(i)]);
    EXPECT_EQ(UnitPrefixAt(i)->power, powers[i]);
  }
  EXPECT_EQ(UnitPrefixAt(UNIT_PREFIX_COUNT), nullptr);
}

// A factor that names no unit (a damaged stored value) prints as "?".
TEST_F(UnitTableTest, AUnitNumberPastTheTablePrintsAQuestionMark) {
  struct Case {
    int8_t prefix;
    uint8_t unit;
    const char16_t* expected;
  } cases[] = {{-1, UNIT_COUNT, u"5_?"},
               {-1, 255, u"5_?"},
               {7, UNIT_COUNT, u"5_k?"},
               {-1, UNIT_COUNT - 1, u"5_mol"},
               {-1, 0, u"5_m"}};
  for (const Case& c : cases) {
    // One factor is three bytes: prefix index, unit number, power. Prefix -1 means none and 7 is
    // k; unit 255 is stored as the signed byte -1 with the same bits.
    int8_t factor[3] = {c.prefix, static_cast<int8_t>(c.unit), 1};
    CalcValue* v = NewUnitValue(nullptr, 0, factor, 3, IntToObject(5, 1));
    char16_t* text = ObjectToText(v, -1, -1, -1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ToUtf8(text), ToUtf8(c.expected));
    MemFree(text);
    ValueDestroyIfUnused(v);
  }
}

}  // namespace
}  // namespace langtest
