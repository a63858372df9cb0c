// The comparison rows of the interval plotter's report: the decomposition of doubles against the
// IEEE fields (Python's struct), the marker column, the rows' characters and colours, the band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "tests/support/oracle.h"
#include "ui/plotviews/bitcompare.h"
#include "window_fixture.h"

namespace {

// Copies the bits instead of converting the number, so infinities, signed zeros and subnormals
// arrive exactly as written.
double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

DecomposedDouble Split(double v) {
  DecomposedDouble d;
  SplitDouble(&d, v);
  return d;
}

// Fixture with a report window the size of the screen, filled with 0, so that any other colour
// found later comes from the routine under test.
class BitRows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    report = NewWindow(desktop, 0, 0, 320, 240);
    FillRect(report, 0, 0, 320, 240, 0);
  }
  void TearDown() override {
    delete report;
    WindowTest::TearDown();
  }
  // Columns of row band [y, y + 10) holding a pixel of exactly that colour.
  std::vector<int32_t> ColumnsOf(uint16_t colour, int32_t y) {
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < 320; ++x)
      for (int32_t r = y; r < y + BIT_ROW_HEIGHT; ++r)
        if (report->GetPixel(x, r) == colour) {
          columns.push_back(x);
          // One hit is enough for a column, so each column is listed once and in rising order.
          break;
        }
    return columns;
  }
  Cwindow* report = nullptr;
};

TEST_F(BitRows, SplitDoubleMatchesTheIeeeFields) {
  const std::string file = testsupport::TempCaseFile("split-double");
  {
    std::ofstream out(file);
    std::mt19937_64 random(20261216);
    // The borders of the format come first: both zeros, both infinities, two NaNs, the smallest
    // and largest subnormals, the smallest normal, 1, the neighbour of -1 towards zero and the
    // largest finite value.
    std::vector<uint64_t> cases = {0x0000000000000000, 0x8000000000000000, 0x7FF0000000000000, 0xFFF0000000000000,
                                   0x7FF8000000000001, 0xFFF4000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF,
                                   0x0010000000000000, 0x3FF0000000000000, 0xBFEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF};
    for (int i = 0; i < 300; ++i) cases.push_back(random());
    // The mask clears the eleven exponent bits and keeps the sign and the 52 fraction bits.
    for (int i = 0; i < 100; ++i) cases.push_back(random() & 0x800FFFFFFFFFFFFF);  // subnormals
    for (uint64_t bits : cases) {
      const DecomposedDouble d = Split(FromBits(bits));
      char hex[17];
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
      out << hex << ' ' << char(d.sign[0]) << ' ' << d.exponent << ' ' << d.mantissa << '\n';
      // The sign is a string of one character, so its second byte must be the terminator.
      EXPECT_EQ(d.sign[1], 0);
    }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/split_double_oracle.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The oracle does the comparing and reports how many lines it read: 12 + 300 + 100 = 412, so a
  // truncated file fails as well.
  EXPECT_EQ(r.output, "ok 412\n");
}

TEST_F(BitRows, TheMarkerStandsWhereTheValuesFirstDiffer) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double a, b;
    // The pixel column of the first difference: 0 for the sign, 5 * (52 - n) + 7 for the highest
    // differing mantissa bit n, 277 when only the exponents differ, and 999 for no difference. So
    // 1.5 against 1.0 differs in bit 51 and gives 12.
    int32_t marker;
  } cases[] = {
      {1.5, -1.5, 0},
      {0.0, -0.0, 999},  // both "+"
      {nan, 1.0, 0},
      {1.0, 1.0, 999},
      {1.0, 2.0, 277},                            // only the exponents
      {1.5, 1.0, 5 * 1 + 7},                      // bit 51
      {1.0, std::nextafter(1.0, 2.0), 5 * 52 + 7},  // bit 0
      {3.0, 2.5, 5 * 1 + 7},                      // 1.10 vs 1.01 (× 2): bit 51
      {1.25, 1.0, 5 * 2 + 7},                     // bit 50
  };
  for (const Case& c : cases)
    EXPECT_EQ(BitCompareMarker(Split(c.a), Split(c.b)), c.marker) << c.a << " vs " << c.b;
}

TEST_F(BitRows, ARowShowsEachBitInItsColumnAndEveryEighthInTheSecondColour) {
  // All 53 bits set, so every column holds a "1".
  const DecomposedDouble ones = Split(std::ldexp(double((uint64_t(1) << 53) - 1), -52));
  ASSERT_EQ(ones.mantissa, (uint64_t(1) << 53) - 1);
  DrawBitRow(ones, report, 20, 0x7FFF, 0x001F);
  const std::vector<int32_t> second = ColumnsOf(0x001F, 20);
  ASSERT_FALSE(second.empty());
  for (int32_t x : second) {
    // Turns a pixel column back into a bit number: the leftmost digit is bit 52, and each further
    // pitch is one bit less. Only bits divisible by 8 may show the second colour.
    const int32_t position = (x - BIT_ROW_FIRST_X) / BIT_ROW_PITCH, n = 52 - position;
    EXPECT_TRUE(x >= BIT_ROW_FIRST_X && n % 8 == 0) << "column " << x;
  }
  for (int32_t n : {48, 40, 32, 24, 16, 8, 0}) {
    // The same rule the other way round: bit 48 is the fifth digit and starts four pitches after
    // the first. Together the two loops prove that these bits, and no others, are in that colour.
    const int32_t left = BIT_ROW_PITCH * (52 - n) + BIT_ROW_FIRST_X;
    EXPECT_TRUE(std::any_of(second.begin(), second.end(), [&](int32_t x) { return x >= left && x < left + 5; }))
        << "bit " << n;
  }
  const std::vector<int32_t> first = ColumnsOf(0x7FFF, 20);
  // The sign stands to the left of the first digit and the exponent to the right of the mantissa,
  // both in the first colour.
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int32_t x) { return x < BIT_ROW_FIRST_X; }));  // "+"
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int32_t x) { return x >= BIT_ROW_EXPONENT_X; }));
  // Nothing above or below the row's line.
  for (int32_t y : {0, 19, 30, 45})
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(report->GetPixel(x, y), 0) << x << "," << y;
}

TEST_F(BitRows, TheBandRunsFromTheMarkerAndTheLineMovesDownThirty) {
  struct Case {
    double value, reference;
    int32_t marker;
  } cases[] = {{1.5, 1.0, 12}, {1.0, 2.0, 277}, {1.0, -1.0, 0}, {2.0, 2.0, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    FillRect(report, 0, 0, 320, 240, 0);
    BitReportLines lines{40, 1};
    DrawBitCompareRows(report, &lines, u"x", c.value, Split(c.reference));
    EXPECT_EQ(lines.lineY, 70);
    bool band = false;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x) {
        if (report->GetPixel(x, y) != 0x4000) continue;
        band = true;
        // The band covers rows 44 to 71 and starts no further left than the marker; a marker of 0
        // lets it run over the full width.
        ASSERT_TRUE(x >= c.marker && y >= 44 && y < 72) << x << "," << y;
      }
    // Equal values put the marker at 999, beyond the 320 columns of the window, so no band is
    // drawn even with the highlight on.
    EXPECT_EQ(band, c.marker < 320);
    // Without the highlight flag there is no band.
    FillRect(report, 0, 0, 320, 240, 0);
    lines = {40, 0};
    DrawBitCompareRows(report, &lines, u"x", c.value, Split(c.reference));
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 0; x < 320; ++x) ASSERT_NE(report->GetPixel(x, y), 0x4000) << x << "," << y;
  }
}

TEST_F(BitRows, TwoComparisonsPicture) {
  BitReportLines lines{10, 1};
  // The neighbour of 0.1 towards zero ends in the bits 1001 instead of 1010, so the first
  // difference is bit 1, almost at the right end of the mantissa.
  DrawBitCompareRows(report, &lines, u"lower", std::nextafter(0.1, 0.0), Split(0.1));
  // Doubling changes only the exponent, so the marker is at 277 here. The same record is passed
  // on, which places this comparison 30 lines below the first.
  DrawBitCompareRows(report, &lines, u"upper", 0.1, Split(0.2));
  EXPECT_EQ(lines.lineY, 70);
  EXPECT_EQ(DumpPng(desktop, "u15-bits.png"), "");
}

}  // namespace
