// The plot window of an app instance, the bounds box of data points, the enclosing double
// interval of a decimal range (checked by oracles/../../numbers/oracles/conv_double.py with exact
// fractions), the interval stacks' assignments and the core's list callbacks.
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/intervalstack.h"
#include "core/plotwindow.h"
#include "core/programs/appinstance.h"
#include "core/uishared/listcallbacks.h"
#include "core/uishared/textspans.h"
#include "test_util.h"
#include "tests/support/oracle.h"

namespace {

class PlotWindow : public coretest::CoreTest {};

BcdReal Real(int32_t n) { return IntToBcdValue(n); }

TEST_F(PlotWindow, GetPlotRangeCopiesTheFourRealsOfAppsWithAPlotWindow) {
  uint8_t block[4 * sizeof(BcdReal) + 8];
  // Taken modulo 256, this pattern repeats only after 256 bytes, so a real copied from a wrong
  // offset or into the wrong output is noticed.
  for (size_t i = 0; i < sizeof block; ++i) block[i] = uint8_t(i * 7 + 1);  // bytes as they are, not reals
  for (uint32_t kind = 0; kind <= 8; ++kind) {
    CAppInstance app;
    app.header.appIndex = kind;
    app.header.state = block;
    BcdReal out[4];
    // The filler marks outputs that were not written; for kinds that copy nothing it must still be
    // there afterwards.
    std::memset(out, 0xEE, sizeof out);
    CAppInstance::GetPlotRange(&app, &out[0], &out[1], &out[2], &out[3]);
    // Kinds 0 to 3 and 5 to 7 copy. Kind 4 and kind 8, the first past the range, must leave all
    // four outputs alone.
    const bool copies = kind <= 7 && kind != 4;
    for (int i = 0; i < 4; ++i) {
      uint8_t expect[sizeof(BcdReal)];
      if (copies)
        std::memcpy(expect, block + i * sizeof(BcdReal), sizeof expect);
      else
        std::memset(expect, 0xEE, sizeof expect);
      EXPECT_EQ(std::memcmp(&out[i], expect, sizeof expect), 0) << "kind " << kind << " output " << i;
    }
    // The block belongs to this test's stack, so the app lets go of it before it goes out of
    // scope.
    app.header.state = nullptr;
  }
}

TEST_F(PlotWindow, BoundsGrowByDefinedPointsOnly) {
  PlotRangePair box{};
  // An empty box has no bounds to keep, so the first defined point becomes both minimum and
  // maximum on each axis.
  EmptyInterval(&box);
  const BcdReal two = Real(2), minusThree = Real(-3), nine = Real(9);
  BoundsAddPackedPoint(&box, PackedReal{BcdToPacked(&two)}, PackedReal{BcdToPacked(&minusThree)});
  EXPECT_TRUE(BcdSameValue(&box.x.min, &two) && BcdSameValue(&box.x.max, &two));
  EXPECT_TRUE(BcdSameValue(&box.y.min, &minusThree) && BcdSameValue(&box.y.max, &minusThree));
  // Nine lies outside the box on both axes, so taking even the one defined coordinate of a
  // half-defined point would change these bytes.
  const PlotRangePair before = box;
  BoundsAddPackedPoint(&box, PackedReal{BcdToPacked(&nine)}, kPackedEmpty);  // y undefined
  BoundsAddPackedPoint(&box, kPackedEmpty, PackedReal{BcdToPacked(&nine)});  // x undefined
  EXPECT_EQ(std::memcmp(&box, &before, sizeof box), 0);
  // The point (-3, 9) widens each axis on one side only: x goes from [2, 2] to [-3, 2], y from
  // [-3, -3] to [-3, 9].
  BoundsAddPackedPoint(&box, PackedReal{BcdToPacked(&minusThree)}, PackedReal{BcdToPacked(&nine)});
  EXPECT_TRUE(BcdSameValue(&box.x.min, &minusThree) && BcdSameValue(&box.x.max, &two));
  EXPECT_TRUE(BcdSameValue(&box.y.min, &minusThree) && BcdSameValue(&box.y.max, &nine));
}

// "SIGN DIGITS EXP" of a real for the conversion oracle.
std::string OracleDigits(const BcdReal& x) {
  char text[64];
  // The mask drops the top four bits of the mantissa and leaves 60 bits, which are the 15 hex
  // digits printed: 0x0100000000000000 gives 100000000000000. The sign is taken from the kind
  // instead.
  std::snprintf(text, sizeof text, "%c %015llx %d", x.kind < 0 ? '-' : '+',
                (unsigned long long)(x.mantissa & 0x0FFFFFFFFFFFFFFFull), x.exponent);
  return text;
}

// Hands the double over as its exact bit pattern, so no decimal rounding comes between the result
// and the oracle: 1.0 becomes 3ff0000000000000.
std::string Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)u);
  return text;
}

TEST_F(PlotWindow, IntervalFromRangeEnclosesTheRangeAndKeepsTheRoundingMode) {
  const BcdReal tenth = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0100000000000000ull);
  // A tenth has no exact double, so its two bounds must differ, while 3 and -7 are exact. The last
  // two try large and small exponents with many digits.
  std::vector<BcdReal> reals = {tenth, Real(3), Real(-7), MakeBcdReal(BCD_KIND_NEGATIVE, 120, 0x0123456789012000ull),
                                MakeBcdReal(BCD_KIND_POSITIVE, -200, 0x0999999999999000ull)};
  const std::string file = testsupport::TempCaseFile("intervalfromrange");
  {
    // The inner scope closes the stream, so the file is complete before the oracle reads it.
    std::ofstream out(file);
    for (const BcdReal& r : reals) {
      // Upward is not the default mode, so a conversion that simply ended in round-to-nearest
      // would be caught. The default is put back before anything is printed.
      ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
      DoubleInterval d{};
      IntervalFromRange(&d, &r, &r);
      EXPECT_EQ(std::fegetround(), FE_UPWARD);
      std::fesetround(FE_TONEAREST);
      out << OracleDigits(r) << " " << Bits(d.lower) << " " << Bits(d.upper) << "\n";
    }
  }
  auto r = testsupport::RunOracle("tests/numbers/oracles/conv_double.py", file, "interval");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());

  // Both ends are exact doubles, so the interval must not be widened at all.
  const BcdReal one = Real(1), three = Real(3);
  DoubleInterval d{};
  IntervalFromRange(&d, &one, &three);
  EXPECT_EQ(d.lower, 1.0);
  EXPECT_EQ(d.upper, 3.0);
}

TEST_F(PlotWindow, IntervalStackAssignmentsUseTheStacksOwnRecord) {
  // Every field starts at a value different from the expected one, so a field the assignment
  // forgets to write shows up.
  Interval storage{9, 9, 7, 7, 7};
  IntervalStack s{5, 1, &storage};
  mirel::host::FailHeapAfter(0);  // any allocation would fail
  IntervalStackAssign(&s, -1.5, 2.25);
  EXPECT_EQ(s.count, 1);
  EXPECT_EQ(s.capacity, 1);
  EXPECT_EQ(s.records, &storage);
  EXPECT_EQ(storage.lo, -1.5);
  EXPECT_EQ(storage.hi, 2.25);
  // The OR is zero only if all three fields are zero, so one check covers them.
  EXPECT_EQ(storage.flags | storage.branchValues | storage.branchMask, 0);
  storage.flags = 3;
  IntervalStackAssignPoint(&s, 0.1);
  EXPECT_EQ(s.count, 1);
  EXPECT_EQ(storage.lo, 0.1);
  EXPECT_EQ(storage.hi, 0.1);
  EXPECT_EQ(storage.flags, 0);
  // Lifts the allocation limit for later tests. The checks above are EXPECTs, so this line is
  // reached even when one fails.
  mirel::host::FailHeapAfter(-1);
}

TEST_F(PlotWindow, BlendAndListCallbacks) {
  // Three channels of five bits at bits 10, 5 and 0. Only the first colour has bit 15 set, so the
  // weight-0 check can see it being cleared.
  const uint16_t a = 0x8000 | (3 << 10) | (17 << 5) | 30, b = (31 << 10) | (0 << 5) | 9;
  EXPECT_EQ(BlendColour(a, b, 256), b);
  EXPECT_EQ(BlendColour(a, b, 0), a & 0x7FFF) << "bit 15 is cleared";
  // w = 128: per channel (128 × b + 128 × a) / 256, rounded down.
  EXPECT_EQ(BlendColour(a, b, 128), uint16_t((17 << 10) | (8 << 5) | 19));
  // Every weight, over colours with each channel at 0, 31 and between: each channel on its own.
  for (uint32_t w = 0; w <= 256; ++w)
    for (uint32_t c = 0; c < 0x10000; c += 0x0421 + w % 3) {
      // The second colour inverts the 15 channel bits and keeps bit 15, so a channel at v is
      // blended with 31 - v. The loop's step 0x0421 adds one to each channel at once.
      const uint16_t old = uint16_t(c), ink = uint16_t((~c & 0x7FFF) | (c & 0x8000));
      uint16_t want = 0;
      for (int shift = 0; shift <= 10; shift += 5)
        want |= uint16_t((((old >> shift) & 31) * (256 - w) + ((ink >> shift) & 31) * w) / 256 << shift);
      ASSERT_EQ(BlendColour(old, ink, w), want) << std::hex << old << " " << ink << " " << std::dec << w;
    }

  char16_t out[4] = {u'x', u'y', 0, 0};
  EXPECT_EQ(EmptyTextCallback(out), out);
  EXPECT_EQ(out[0], 0);

  const char16_t* texts[] = {u"sin", u"SIN", u"asin", u"si", u"sin"};
  // qsort passes the addresses of the elements, so the comparison receives pointers to the text
  // pointers. The order is by code unit: capitals come before small letters, and "si" before the
  // longer "sin".
  std::qsort(texts, 5, sizeof texts[0], ComparePointedTexts);
  EXPECT_EQ(std::u16string(texts[0]), u"SIN");
  EXPECT_EQ(std::u16string(texts[1]), u"asin");
  EXPECT_EQ(std::u16string(texts[2]), u"si");
  EXPECT_EQ(std::u16string(texts[4]), u"sin");

  // The first words disagree with the expected order, so a comparison that looked at them would
  // fail; r2 and r3 tie on 3 although their first words are 99 and -1.
  const int32_t r1[2] = {0, -5}, r2[2] = {99, 3}, r3[2] = {-1, 3};
  EXPECT_EQ(CompareSecondWord(r1, r2), -1);
  EXPECT_EQ(CompareSecondWord(r2, r1), 1);
  EXPECT_EQ(CompareSecondWord(r2, r3), 0);
  EXPECT_EQ(std::u16string(VerticalAxisText()), u"Y");
}

}  // namespace
