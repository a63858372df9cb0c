// BcdReal records: layout and byte image, constants, normalisation, rounding to 12 digits, kind
// and sign operations, integer tests and the 32-bit integer conversions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>

#include "bcd_test_util.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

// ---------------------------------------------------------------------------------------------
// Byte image

TEST(BcdRealLayout, ByteImageOfMinusOnePointFiveEMinus3) {
  // -3 / 2000, as the engine makes it: kind -1, exponent -3, digits 1 5 0 ..., heap flag set.
  BcdReal a = IntToBcdValue(-3), b = IntToBcdValue(2000), r = MakeBcdReal(0, 0, 0);
  // MakeBcdReal gives r placeholder words that the division overwrites. -3 / 2000 is exactly
  // -0.0015, so the result must be BCD_EXACT. ASSERT stops here on failure, because the byte
  // checks below depend on r.
  ASSERT_EQ(BcdDivRound(&a, &b, &r), BCD_EXACT);
  // The two count bytes differ, so a swapped byte order would show up in the image: 0x0201 must be
  // stored as 01 then 02.
  r.refCount = 0x0201;
  // The mantissa's top nibble is the carry digit and stays 0 in a normalised record. The leading
  // digit sits in the next nibble, so 0x0150000000000000 with exponent -3 reads
  // 1.50000000000000E-3.
  const uint8_t expected[16] = {0x01, 0x02,                                      // count 0x0201
                                0x10,                                            // heap flag, type 0
                                0xFF,                                            // kind -1
                                0xFD, 0xFF, 0xFF, 0xFF,                          // exponent -3
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x01}; // 0x0150000000000000
  uint8_t bytes[16];
  BcdRealToBytes(&r, bytes);
  EXPECT_EQ(0, std::memcmp(bytes, expected, 16));
  // The in-memory record is the stored form itself on this little-endian host.
  EXPECT_EQ(0, std::memcmp(&r, expected, 16));
  // Reading starts from the literal array and not from the bytes written above, so matching
  // mistakes in the two conversions cannot cancel out.
  const BcdReal back = BcdRealFromBytes(expected);
  EXPECT_EQ(0, std::memcmp(&back, &r, 16));
}

// ---------------------------------------------------------------------------------------------
// Constant table

TEST(BcdConstants, TextsComeFirst) {
  EXPECT_STREQ(kBcdConstants.texts[0], "NaN");
  EXPECT_STREQ(kBcdConstants.texts[1], "Inf");
  EXPECT_STREQ(kBcdConstants.texts[2], "+Inf");
  EXPECT_STREQ(kBcdConstants.texts[3], "-Inf");
  // Wrapping the text in std::u16string compares characters; a plain == between the array and the
  // literal would compare addresses.
  EXPECT_EQ(std::u16string(kBcdConstants.nanText), u"NaN");
  EXPECT_EQ(std::u16string(kBcdConstants.plusInfText), u"+Inf");
  EXPECT_EQ(std::u16string(kBcdConstants.minusInfText), u"-Inf");
  // These offsets fix the table's layout: 32 bytes of texts, nanText up to 48, and the first
  // number at 80. Inserting or resizing a member ahead of zero breaks them.
  EXPECT_EQ(offsetof(BcdConstantTable, nanText), 32u);
  EXPECT_EQ(offsetof(BcdConstantTable, plusInfText), 48u);
  EXPECT_EQ(offsetof(BcdConstantTable, zero), 80u);
}

TEST(BcdConstants, FiniteEntriesHoldTheirValues) {
  struct Case {
    // A pointer to member lets one loop reach named table entries, so a row fails if its name is
    // bound to the wrong value even when that value exists elsewhere in the table.
    const BcdReal BcdConstantTable::*member;
    const char* value;
  };
  const Case cases[] = {
      {&BcdConstantTable::zero, "0"},
      {&BcdConstantTable::minusOne, "-1"},
      {&BcdConstantTable::one, "1"},
      {&BcdConstantTable::two, "2"},
      {&BcdConstantTable::sixty, "60"},
      {&BcdConstantTable::secondsPerHour, "3600"},
      {&BcdConstantTable::largestWorking, "9.99999999999999E49999"},
      {&BcdConstantTable::smallestWorking, "1E-49999"},
      {&BcdConstantTable::minusLargestWorking, "-9.99999999999999E49999"},
      {&BcdConstantTable::minusSmallestWorking, "-1E-49999"},
      {&BcdConstantTable::maxReal, "9.99999999999E499"},
      {&BcdConstantTable::minReal, "1E-499"},
      {&BcdConstantTable::minNormalDouble, "2.22507385850720E-308"},
      {&BcdConstantTable::log10Of2, "0.301029995664"},
      {&BcdConstantTable::half, "0.5"},
      {&BcdConstantTable::oneAndHalf, "1.5"},
      {&BcdConstantTable::minusTwo, "-2"},
      {&BcdConstantTable::three, "3"},
      {&BcdConstantTable::minusThree, "-3"},
      {&BcdConstantTable::four, "4"},
      {&BcdConstantTable::five, "5"},
      {&BcdConstantTable::six, "6"},
      {&BcdConstantTable::seven, "7"},
      {&BcdConstantTable::eight, "8"},
      {&BcdConstantTable::nine, "9"},
      {&BcdConstantTable::minusFour, "-4"},
      {&BcdConstantTable::minusFive, "-5"},
      {&BcdConstantTable::minusSix, "-6"},
      {&BcdConstantTable::minusSeven, "-7"},
      {&BcdConstantTable::minusEight, "-8"},
      {&BcdConstantTable::minusNine, "-9"},
      {&BcdConstantTable::minusTen, "-10"},
      {&BcdConstantTable::ten, "10"},
      {&BcdConstantTable::eleven, "11"},
      {&BcdConstantTable::fifty, "50"},
      {&BcdConstantTable::belowMaxReal, "9.99999999999E498"},
      {&BcdConstantTable::minusMaxReal, "-9.99999999999E499"},
  };
  for (const Case& c : cases) {
    // Member access binds tighter than .*, so this reads c.member first and then applies it to the
    // table.
    const BcdReal& x = kBcdConstants.*c.member;
    // Num builds the expected record digit by digit without the engine's arithmetic, so an engine
    // error cannot hide a wrong constant. SameWords skips the header, hence the two separate
    // checks that follow.
    EXPECT_TRUE(SameWords(x, Num(c.value))) << c.value << " is " << x;
    EXPECT_EQ(x.refCount, 0) << c.value;
    EXPECT_EQ(x.typeByte, 0) << c.value;
  }
}

// Raw words are used here because Num has no text for some of these records: the user infinities
// carry exponent 499 and twelve nines instead of 49999 and fifteen, and one undefined entry has
// exponent 1.
TEST(BcdConstants, SpecialEntries) {
  struct Case {
    const BcdReal BcdConstantTable::*member;
    int8_t kind;
    int32_t exponent;
    uint64_t mantissa;
  };
  const Case cases[] = {
      {&BcdConstantTable::plusInfinity, 2, 49999, BCD_NINES_15},
      {&BcdConstantTable::minusInfinity, -2, 49999, BCD_NINES_15},
      {&BcdConstantTable::undefined, 0, 0, 0},
      {&BcdConstantTable::undefinedExponentOne, 0, 1, 0},
      {&BcdConstantTable::plusInfinityUser, 2, 499, BCD_NINES_12},
      {&BcdConstantTable::minusInfinityUser, -2, 499, BCD_NINES_12},
  };
  for (const Case& c : cases) {
    const BcdReal& x = kBcdConstants.*c.member;
    EXPECT_TRUE(SameWords(x, MakeBcdReal(c.kind, c.exponent, c.mantissa))) << x;
    EXPECT_EQ(x.typeByte, 0);
  }
  // An all-zero record is the undefined value, since kind 0 means undefined. The number zero is
  // different: it has kind 1. Comparing 16 bytes covers the header too.
  uint8_t zero[16] = {};
  EXPECT_EQ(0, std::memcmp(&kBcdUndefined, zero, 16));
}

TEST(BcdConstants, Int64ConversionPairs) {
  // Entry i pairs a BCD digit 4 in nibble k = 15 - i with its binary weight 4 x 10^k. One step
  // moves the digit down a nibble and divides the weight by ten, so entry 7 must hold 4 x 10^8.
  uint64_t bcd = 0x4000000000000000ull, binary = 4000000000000000ull;  // k = 15
  for (const BcdConversionPair& p : kBcdConstants.int64Pairs) {
    EXPECT_EQ(p.bcd, bcd);
    EXPECT_EQ(p.binary, binary);
    bcd >>= 4;
    binary /= 10;
  }
  EXPECT_EQ(kBcdConstants.int64Pairs[7].binary, 400000000ull);  // k = 8
}

// ---------------------------------------------------------------------------------------------
// Normalisation

TEST(BcdNormalize, Cases) {
  struct Case {
    // The status is passed in and handed back so that a chain of steps remembers an earlier loss.
    // Normalising can raise it from 0 to 1, as when the digit 6 of 0x1234567890123456 falls off,
    // but a 1 given here stays 1.
    int statusIn;
    BcdReal in;
    BcdReal out;
    int status;
  };
  // The range is judged after shifting. The underflow row starts at -49998, inside the range, but
  // needs two left shifts to bring its 1 to the leading place. That gives -50000, below the limit
  // of -49999, so the result is +0.
  const Case cases[] = {
      // A carry digit shifts in; the digit shifted out decides the status.
      {0, MakeBcdReal(1, 0, 0x1234567890123456ull), MakeBcdReal(1, 1, 0x0123456789012345ull), 1},
      {0, MakeBcdReal(-1, 4, 0x1234567890123450ull), MakeBcdReal(-1, 5, 0x0123456789012345ull), 0},
      {1, MakeBcdReal(1, 4, 0x1234567890123450ull), MakeBcdReal(1, 5, 0x0123456789012345ull), 1},
      // Leading zeros shift out to the left.
      {0, MakeBcdReal(1, 5, 0x0001234500000000ull), MakeBcdReal(1, 3, 0x0123450000000000ull), 0},
      // A zero mantissa is +0 whatever kind and exponent it had.
      {1, MakeBcdReal(-1, 7, 0), MakeBcdReal(1, 0, 0), 1},
      // Beyond the working range: +0 below, the infinity kind above (exponent and digits kept).
      {0, MakeBcdReal(-1, -49998, 0x0001000000000000ull), MakeBcdReal(1, 0, 0), 0},
      {0, MakeBcdReal(1, 49999, 0x1000000000000000ull), MakeBcdReal(2, 50000, 0x0100000000000000ull), 0},
      {0, MakeBcdReal(-1, 49999, 0x1000000000000000ull), MakeBcdReal(-2, 50000, 0x0100000000000000ull), 0},
      {0, MakeBcdReal(1, -49999, 0x0100000000000000ull), MakeBcdReal(1, -49999, 0x0100000000000000ull), 0},
  };
  for (const Case& c : cases) {
    BcdReal x = c.in;
    // 0x23 holds a high-nibble flag other than the heap flag plus type code 3, so the result shows
    // which parts of the byte survive.
    x.typeByte = 0x23;
    const int status = BcdNormalize(c.statusIn, &x);
    EXPECT_TRUE(SameWords(x, c.out)) << c.in << " -> " << x;
    EXPECT_EQ(status, c.status) << c.in;
    // This picks out the underflow row. The zero-mantissa row also yields +0, but its input
    // exponent is 7, and it keeps its type code like the other rows.
    if (x.exponent == 0 && x.mantissa == 0 && c.in.exponent < 0) {
      EXPECT_EQ(x.typeByte, 0) << "underflow writes the zero constant";
    } else {
      // The low nibble 3 is kept while the high nibble is replaced by the heap flag 0x10, giving
      // 0x13.
      EXPECT_EQ(x.typeByte, 0x13) << c.in;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rounding to 12 digits

TEST(BcdRound12, Cases) {
  struct Case {
    BcdReal in;
    int statusIn;
    BcdReal out;
    int status;
  };
  // A mantissa holds 15 digits, and the last three are the guard. For 1.2345678901250 the kept
  // part ends in 2 and the guard is 500, so an even tie stays put. Status 1 says something nonzero
  // was already lost below the guard, which lifts the value above the tie. A returned 1 is not a
  // general inexact flag: a guard of 499 is dropped and status 0 comes back as 0.
  const Case cases[] = {
      // Guard digits exactly 500: half to even, or up with the sticky status.
      {Num("1.2345678901250"), 0, Num("1.23456789012"), 0},
      {Num("1.2345678901250"), 1, Num("1.23456789013"), 1},
      {Num("1.2345678901350"), 0, Num("1.23456789014"), 1},
      {Num("-1.2345678901350"), 0, Num("-1.23456789014"), 1},
      // Below the tie: truncated, the status it was given comes back.
      {Num("1.23456789012499"), 0, Num("1.23456789012"), 0},
      {Num("1.23456789012499"), 1, Num("1.23456789012"), 1},
      {Num("1.23456789012501"), 0, Num("1.23456789013"), 1},
      // The carry to 1.00000000000E(e+1).
      {Num("9.99999999999500"), 0, Num("10"), 1},
      {Num("-9.99999999999999E7"), 0, Num("-1E8"), 1},
      // Clamp to 9.99999999999E499 with the sign kept; flush to +0.
      {Num("9.999999999995E499"), 0, Num("9.99999999999E499"), 1},
      {Num("-9.999999999995E499"), 0, Num("-9.99999999999E499"), 1},
      {Num("9.99999999999499E499"), 0, Num("9.99999999999E499"), 0},
      {Num("1E600"), 0, Num("9.99999999999E499"), 0},
      {Num("-1E500"), 0, Num("-9.99999999999E499"), 0},
      {Num("1E-500"), 0, Num("0"), 0},
      {Num("-1E-500"), 0, Num("0"), 0},
      {Num("1E-600"), 1, Num("0"), 1},
      {Num("9.999999999995E-500"), 0, Num("1E-499"), 1},
      {Num("1E-499"), 0, Num("1E-499"), 0},
      // A carry digit left by a product: shifted in with half up on the digit that goes.
      {MakeBcdReal(1, 0, 0x1234567890123456ull), 0, MakeBcdReal(1, 1, 0x0123456789012000ull), 0},
      {MakeBcdReal(1, 3, 0x9999999999999999ull), 0, MakeBcdReal(1, 5, BCD_ONE_MANTISSA), 0},
      // Special values pass untouched, with the status they were given.
      {Num("undef"), 0, Num("undef"), 0},
      {Num("inf"), 1, Num("inf"), 1},
      {Num("-inf"), 0, Num("-inf"), 0},
      {MakeBcdReal(2, 50000, 0x0100000000000000ull), 0, MakeBcdReal(2, 50000, 0x0100000000000000ull), 0},
      {Num("0"), 1, Num("0"), 1},
  };
  for (const Case& c : cases) {
    // BcdRound12 works in place, so the case is copied first. For the row of sixteen nines at
    // exponent 3, shifting out the last 9 rounds up, the carry refills the top nibble, and a
    // second shift leaves 1 at exponent 5.
    BcdReal x = c.in;
    const int status = BcdRound12(c.statusIn, &x, 0);
    EXPECT_TRUE(SameWords(x, c.out)) << c.in << " status " << c.statusIn << " -> " << x;
    EXPECT_EQ(status, c.status) << c.in << " status " << c.statusIn;
  }
}

// The third argument decides what happens to the header of an ordinary value: 1 leaves typeByte as
// it is, 0 replaces the high nibble with the heap flag and keeps the type code.
TEST(BcdRound12, TypeByte) {
  BcdReal x = Num("1.5");
  x.typeByte = 0x23;  // degree-minute-second flag, type code 3
  BcdRound12(0, &x, 1);
  EXPECT_EQ(x.typeByte, 0x23);
  BcdRound12(0, &x, 0);
  EXPECT_EQ(x.typeByte, 0x13);
  BcdReal tiny = Num("1E-500");
  tiny.typeByte = 0x10;
  // A nonzero count makes the flush visible in the header. The count is lost too, so a caller that
  // relies on refCount must not expect it to survive underflow.
  tiny.refCount = 7;
  BcdRound12(0, &tiny, 0);
  // Byte 3 is the kind, and its 1 makes this +0 and not the undefined record.
  const uint8_t zero[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(&tiny, zero, 16)) << "a flush writes all four words of the zero constant";
}

// Every guard value 0-999, sticky 0 and 1, odd and even last digit, both signs, against decimal's
// quantize; plus the carry and the exponent ends.
TEST(BcdOracle, RoundGuardSweepMatchesDecimal) {
  const std::string file = testsupport::TempCaseFile("bcd-round");
  {
    // The inner scope closes the stream before the oracle runs; otherwise buffered lines could be
    // absent from the file it reads.
    std::ofstream os(file);
    // A line holds the word round, the input record, the sticky status, the rounded record and the
    // returned status. The input is written from the untouched original because rounding changes
    // x. The oracle script depends on this field order.
    auto emit = [&](const BcdReal& in, int sticky) {
      BcdReal x = in;
      const int status = BcdRound12(sticky, &x, 0);
      os << "round";
      bcdtest::Put(os, in);
      os << ' ' << sticky;
      bcdtest::Put(os, x);
      os << ' ' << status << '\n';
    };
    // The low three nibbles are zero to leave room for the guard. The heads end in an even 2, an
    // odd 3, all nines that carry into a new digit, a 98 that rounds up to 99 without a carry, and
    // a bare 1.
    const uint64_t heads[] = {0x0123456789012000ull, 0x0123456789013000ull, 0x0999999999999000ull,
                              0x0999999999998000ull, 0x0100000000000000ull};
    // The ends matter because rounding can cross them: nines at 499 carry to 500 and are clamped,
    // while nines at -500 carry to -499 and escape the flush to zero.
    const int exponents[] = {0, -7, 499, -499, 498, -500, 500};
    for (uint64_t head : heads)
      for (int e : exponents)
        for (int g = 0; g < 1000; ++g)
          for (int sticky = 0; sticky <= 1; ++sticky)
            for (int8_t kind : {BCD_KIND_POSITIVE, BCD_KIND_NEGATIVE}) {
              // Packs the guard as three BCD digits, so g = 507 becomes 0x507. Using g directly
              // would put binary values, not decimal digits, in the nibbles.
              const uint64_t guard = static_cast<uint64_t>((g / 100) << 8 | (g / 10 % 10) << 4 | g % 10);
              emit(MakeBcdReal(kind, e, head | guard), sticky);
            }
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/bcd_round.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The case file is left in place after a failure so that the offending lines can be examined.
  if (r.exitCode == 0) std::remove(file.c_str());
}

TEST(BcdRoundCopy, LeavesSourceAndRoundsWithStatusZero) {
  const BcdReal src = Num("1.2345678901250");
  BcdReal dst = Num("7");
  // The return value is the rounding status, not a success code. This tie ends in an even 2, so it
  // goes down and yields 0.
  EXPECT_EQ(BcdRoundCopy(&dst, &src), 0);
  EXPECT_TRUE(SameWords(dst, Num("1.23456789012")));
  EXPECT_TRUE(SameWords(src, Num("1.2345678901250")));
  BcdReal self = Num("2.99999999999999");
  // Source and destination may be the same record. The guard 999 rounds up and the carry runs
  // through eleven nines to give 3, with status 1.
  EXPECT_EQ(BcdRoundCopy(&self, &self), 1);
  EXPECT_TRUE(SameWords(self, Num("3")));
}

TEST(BcdRoundArray, RoundsEachAndReturnsTheLast) {
  BcdReal a[3] = {Num("1.2345678901250"), Num("1E600"), Num("1.2345678901350")};
  // The count is 2 although the array has three records, so the last one can prove that rounding
  // stops at n.
  EXPECT_EQ(BcdRoundArray(1, a, 2), 1);  // sticky 1 rounds the tie up; the clamp keeps status 1
  EXPECT_TRUE(SameWords(a[0], Num("1.23456789013")));
  EXPECT_TRUE(SameWords(a[1], Num("9.99999999999E499")));
  EXPECT_TRUE(SameWords(a[2], Num("1.2345678901350"))) << "only n records are touched";
  // This tie ends in an odd 3 and rounds up by itself, so the 1 comes from the rounding and not
  // from the status passed in.
  EXPECT_EQ(BcdRoundArray(0, a + 2, 1), 1);
  EXPECT_EQ(BcdRoundArray(0, a, 0), 0);
}

// ---------------------------------------------------------------------------------------------
// Kinds and signs

TEST(BcdKinds, Tests) {
  struct Case {
    BcdReal x;
    bool finite, undefined, zero, infinite, plus, minus;
  };
  // Zero is a finite kind with an empty mantissa. The undefined record also has mantissa 0, yet it
  // must not count as zero, so the kind has to be looked at as well. Kind 3 counts as finite.
  const Case cases[] = {
      {Num("0"), true, false, true, false, false, false},
      {Num("-5"), true, false, false, false, false, false},
      {MakeBcdReal(3, 0, BCD_ONE_MANTISSA), true, false, false, false, false, false},
      {Num("undef"), false, true, false, false, false, false},
      {Num("inf"), false, false, false, true, true, false},
      {Num("-inf"), false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BcdIsFinite(&c.x), c.finite) << c.x;
    EXPECT_EQ(BcdIsUndefined(&c.x), c.undefined) << c.x;
    EXPECT_EQ(BcdIsZero(&c.x), c.zero) << c.x;
    EXPECT_EQ(BcdIsInfinite(&c.x), c.infinite) << c.x;
    EXPECT_EQ(BcdIsPlusInfinity(&c.x), c.plus) << c.x;
    EXPECT_EQ(BcdIsMinusInfinity(&c.x), c.minus) << c.x;
  }
}

TEST(BcdKinds, NegateAndAbs) {
  struct Case {
    int8_t kind;
    uint64_t mantissa;
    int8_t negate, negateInPlace, abs;
  };
  // The two negations differ on kind 3: BcdNegate gives -1, while BcdNegateInPlace flips the
  // number to -3. BcdAbs turns it into 1. Zero keeps kind 1 because a negative zero would no
  // longer match the zero constant word for word.
  const Case cases[] = {
      {1, BCD_ONE_MANTISSA, -1, -1, 1},
      {-1, BCD_ONE_MANTISSA, 1, 1, 1},
      {1, 0, 1, 1, 1},  // +0 stays +0
      {0, 0, 0, 0, 0},
      {2, BCD_NINES_15, -2, -2, 2},
      {-2, BCD_NINES_15, 2, 2, 2},
      {3, BCD_ONE_MANTISSA, -1, -3, 1},
  };
  for (const Case& c : cases) {
    BcdReal x = MakeBcdReal(c.kind, 0, c.mantissa);
    BcdNegate(&x);
    EXPECT_EQ(x.kind, c.negate) << "BcdNegate of kind " << int(c.kind);
    x = MakeBcdReal(c.kind, 0, c.mantissa);
    BcdNegateInPlace(&x);
    EXPECT_EQ(x.kind, c.negateInPlace) << "BcdNegateInPlace of kind " << int(c.kind);
    x = MakeBcdReal(c.kind, 0, c.mantissa);
    BcdAbs(&x);
    EXPECT_EQ(x.kind, c.abs) << "BcdAbs of kind " << int(c.kind);
  }
  // The 3 is a leftover that BcdNegateCopy must overwrite in full. Negating the result again has
  // to return the original 5.
  BcdReal out = Num("3");
  const BcdReal five = Num("5");
  BcdNegateCopy(&five, &out);
  EXPECT_TRUE(SameWords(out, Num("-5")));
  EXPECT_TRUE(SameWords(BcdNegateValue(&out), five));
}

TEST(BcdKinds, Times100AndDiv100) {
  struct Case {
    const char* in;
    bool times;
    BcdReal out;
  };
  // The scaling moves the exponent by two, and the rows sit on either side of the working range.
  // -9E49998 would reach 50000 and becomes minus infinity with the standard exponent and nines,
  // unlike BcdNormalize, which keeps 50000 and the digits. 5E-49998 would reach -50000 and becomes
  // +0, while 5E-49997 just fits.
  const Case cases[] = {
      {"5", true, Num("500")},
      {"5", false, Num("0.05")},
      {"-9E49998", true, MakeBcdReal(-2, 49999, BCD_NINES_15)},
      {"9E49997", true, Num("9E49999")},
      {"5E-49998", false, Num("0")},
      {"5E-49997", false, Num("5E-49999")},
      {"0", true, Num("0")},
      {"inf", false, Num("inf")},
      {"undef", true, Num("undef")},
  };
  for (const Case& c : cases) {
    BcdReal x = Num(c.in);
    if (c.times)
      BcdTimes100(&x);
    else
      BcdDiv100(&x);
    EXPECT_TRUE(SameWords(x, c.out)) << c.in << (c.times ? " x 100 -> " : " / 100 -> ") << x;
  }
}

// ---------------------------------------------------------------------------------------------
// Integer tests

TEST(BcdIsInteger, AndParity) {
  struct Case {
    const char* x;
    bool integer;
    // Parity is -1 for odd, 1 for even and 0 for infinite or undefined values. Fractions also give
    // 1, even 13.5, so a parity of 1 means an even integer only once BcdIsInteger has been
    // checked.
    int parity;
  };
  // The 15-digit rows probe the last digit. 123456789012345 has exponent 14, so its final 5 is the
  // units digit and decides the parity. At 1E15 the units lie beyond the stored digits, so the
  // value is an even integer.
  const Case cases[] = {
      {"0", true, 1},          {"1", true, -1},         {"2", true, 1},
      {"-3", true, -1},        {"1.5", false, 1},       {"0.5", false, 1},
      {"12.5", false, 1},      {"13.5", false, 1},     {"0.3", false, 1},
      {"123456789012345", true, -1},                    {"12345678901234.5", false, 1},
      {"100000000000001", true, -1},                    {"1E15", true, 1},
      {"9.99999999999999E30", true, 1},                 {"-1E-400", false, 1},
      {"inf", true, 0},        {"-inf", true, 0},       {"undef", false, 0},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x);
    EXPECT_EQ(BcdIsInteger(&x), c.integer) << c.x;
    EXPECT_EQ(BcdParity(&x), c.parity) << c.x;
  }
}

// Infinities fail all three predicates although BcdIsInteger accepts them, so these calls cannot
// be swapped for BcdIsInteger plus a sign check.
TEST(BcdIsInteger, RangePredicates) {
  struct Case {
    const char* x;
    bool nonNegative, positiveFinite, aboveOne;
  };
  const Case cases[] = {
      {"0", true, false, false},     {"1", true, true, false},      {"2", true, true, true},
      {"-2", false, false, false},   {"2.5", false, false, false},  {"inf", false, false, false},
      {"-inf", false, false, false}, {"undef", false, false, false}, {"1E20", true, true, true},
  };
  for (const Case& c : cases) {
    const BcdReal x = Num(c.x);
    EXPECT_EQ(BcdIsNonNegativeInteger(&x), c.nonNegative) << c.x;
    EXPECT_EQ(BcdIsPositiveFiniteInteger(&x), c.positiveFinite) << c.x;
    EXPECT_EQ(BcdIsIntegerAboveOne(&x), c.aboveOne) << c.x;
  }
  // Mantissa 0x07 followed by zeros at exponent 0 is the value 7; the reserved kind is treated as
  // non-negative.
  const BcdReal reserved = MakeBcdReal(BCD_KIND_RESERVED, 0, 0x0700000000000000ull);
  EXPECT_TRUE(BcdIsNonNegativeInteger(&reserved));
}

// ---------------------------------------------------------------------------------------------
// 32-bit integers

TEST(IntToBcd, Cases) {
  struct Case {
    int32_t n;
    BcdReal x;
  };
  // INT32_MIN is the awkward row: its magnitude 2147483648 does not fit in an int32_t, so negating
  // it at that width would overflow.
  const Case cases[] = {
      {0, Num("0")},
      {1, Num("1")},
      {-1, Num("-1")},
      {10, Num("10")},
      {1000000, Num("1E6")},
      {123456789, Num("123456789")},
      {INT32_MAX, Num("2147483647")},
      {INT32_MIN, Num("-2.147483648E9")},
  };
  for (const Case& c : cases) {
    // The record starts with unrelated words and type code 3, so stale contents would show if the
    // conversion left something unwritten.
    BcdReal x = MakeBcdReal(BCD_KIND_UNDEFINED, 99, 0x123, 0x03);
    IntToBcd(c.n, &x);
    EXPECT_TRUE(SameWords(x, c.x)) << c.n << " -> " << x;
    // A nonzero result keeps type code 3 and gains the heap flag, giving 0x13. Zero clears the
    // whole byte, so the type code is lost.
    EXPECT_EQ(x.typeByte, c.n == 0 ? 0x00 : 0x13) << c.n;
    BcdReal y = MakeBcdReal(0, 0, 0);
    BcdFromInt(&y, c.n);
    EXPECT_TRUE(SameWords(y, c.x));
    EXPECT_TRUE(SameWords(IntToBcdValue(c.n), c.x));
    EXPECT_EQ(BcdToInt(&x), c.n) << "round trip";
  }
}

TEST(BcdToInt, Cases) {
  struct Case {
    BcdReal x;
    // Both conversions cut toward zero and clamp to the int32_t range; they part on undefined
    // values, where BcdToInt gives 0 and BcdToIntSaturating gives INT32_MIN. That INT32_MIN can
    // therefore also mean a real -2147483648 or something below it.
    int32_t toInt, saturating;
  };
  // The first two rows reach INT32_MAX by different routes: 2147483647.9 loses its fraction,
  // 2147483648 is clamped. In the last row 4.2 at exponent 1 is 42, so the reserved kind converts
  // like a positive number.
  const Case cases[] = {
      {Num("2147483647.9"), INT32_MAX, INT32_MAX},
      {Num("2147483648"), INT32_MAX, INT32_MAX},
      {Num("-2147483648"), INT32_MIN, INT32_MIN},
      {Num("-2147483647.5"), -2147483647, -2147483647},
      {Num("-3.7E12"), INT32_MIN, INT32_MIN},
      {Num("1E10"), INT32_MAX, INT32_MAX},
      {Num("0.999"), 0, 0},
      {Num("-0.999"), 0, 0},
      {Num("-7.9"), -7, -7},
      {Num("123"), 123, 123},
      {Num("0"), 0, 0},
      {Num("undef"), 0, INT32_MIN},
      {kBcdConstants.undefinedExponentOne, 0, INT32_MIN},
      {Num("inf"), INT32_MAX, INT32_MAX},
      {Num("-inf"), INT32_MIN, INT32_MIN},
      {kBcdConstants.plusInfinityUser, INT32_MAX, INT32_MAX},
      {kBcdConstants.minusInfinityUser, INT32_MIN, INT32_MIN},
      {MakeBcdReal(BCD_KIND_RESERVED, 1, 0x0420000000000000ull), 42, 42},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BcdToInt(&c.x), c.toInt) << c.x;
    EXPECT_EQ(BcdToIntSaturating(&c.x), c.saturating) << c.x;
  }
}

}  // namespace
