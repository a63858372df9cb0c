// Number texts against Python's decimal module (oracles/text_format.py).
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "conversion_support.h"
#include "numbers/numbertext.h"
#include "tests/support/oracle.h"

using convtest::OracleFields;

namespace {

// Turns the writer's minus U+2212 and exponent mark U+1D07 into '-' and 'E' for Python. Other
// units are cut to one byte, so they must be ASCII.
std::string Ascii(const char16_t* begin, const char16_t* end) {
  std::string s;
  for (const char16_t* p = begin; p < end; ++p) {
    if (*p == u'\u2212')
      s += '-';
    else if (*p == u'\u1D07')
      s += 'E';
    else
      s += static_cast<char>(*p);
  }
  return s;
}

// The file is removed even after a failure, since the fixed seed recreates it.
void ExpectOracle(const std::string& file, const char* mode, uint64_t seed) {
  auto r = testsupport::RunOracle("tests/numbers/oracles/text_format.py", file, mode);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(file.c_str());
}

struct FormatSweep {
  const char* mode;
  uint32_t format;
  int exponentLo, exponentHi;
};

TEST(OracleNumberText, FormatsAgainstDecimal) {
  const FormatSweep sweeps[] = {
      {"sci", NUMBER_SCIENTIFIC, -499, 499},
      {"eng", NUMBER_ENGINEERING, -499, 499},
      {"fixed", NUMBER_FIXED, -20, 40},
  };
  const uint64_t seed = 0x7E8F;
  // One generator runs through the three sweeps, so changing the count of an earlier sweep changes
  // the cases of the later ones.
  std::mt19937_64 rng(seed);
  for (const auto& s : sweeps) {
    std::string file = testsupport::TempCaseFile(std::string("text-") + s.mode);
    std::ofstream out(file);
    for (int i = 0; i < 30000; ++i) {
      BcdReal x = convtest::RandomReal(rng, 1 + static_cast<int>(rng() % 15), s.exponentLo, s.exponentHi);
      uint32_t n = static_cast<uint32_t>(rng() % 13);
      // Budgets that never bind: every digit is shown.
      uint32_t digits = 255u | (255u << 8) | (n << 16);
      char16_t buf[BCD_TEXT_UNITS];
      // The decimal point sits in the low byte of the separators, the exponent mark from bit 16
      // up.
      char16_t* end = BcdToText(&x, buf, '.' | (0x1D07u << 16), digits, s.format);
      ASSERT_NE(end, nullptr) << convtest::Describe(x);
      out << OracleFields(x) << " " << n << " " << Ascii(buf, end) << "\n";
    }
    // Flushes the cases before the oracle opens the file.
    out.close();
    ExpectOracle(file, s.mode, seed);
  }
}

TEST(OracleNumberText, ParseAgainstDecimal) {
  const uint64_t seed = 0x9A25E;
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile("text-parse");
  std::ofstream out(file);
  auto digitsOf = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    if (rng() & 1) text += '-';
    // Up to 20 random digits, more than the 15 a real keeps, so truncation is covered too.
    std::string whole = digitsOf(static_cast<int>(rng() % 21));
    if (rng() % 3 == 0) whole = std::string(rng() % 4, '0') + whole;
    text += whole;
    // An empty whole part forces a fraction, so the text has at least one digit.
    if (whole.empty() || (rng() & 1)) text += '.' + digitsOf(1 + static_cast<int>(rng() % 20));
    if (rng() & 1) {
      text += 'E';
      // The exponent gets no sign, a plus or a minus, one time in three each.
      int r = static_cast<int>(rng() % 3);
      if (r == 1) text += '+';
      if (r == 2) text += '-';
      text += std::to_string(rng() % 400);
    }
    BcdReal x{};
    // Status and value both go to the oracle, so a wrong status shows up as well.
    int status = ParseBcdText(text.c_str(), &x, nullptr, 1, '.', 0);
    out << text << " " << status << " " << OracleFields(x) << "\n";
  }
  out.close();
  ExpectOracle(file, "parse", seed);
}

}  // namespace
