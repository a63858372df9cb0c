// The edge cases of interval arithmetic as one table, the branch rule that keeps the two sides of
// a split apart, and the constant block's bit patterns.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/iarounding.h"
#include "implicit_test_support.h"
#include "tests/support/oracle.h"

namespace {

using implicittest::Iv;
using implicittest::OwnedStack;

// Checks interval operations against results written out by hand. Each table case runs one
// operation into an empty stack, and the records it leaves are compared in order, with their
// bounds taken bit for bit. Further tests add the pieces of a split reciprocal through the branch
// check, send the constant block to an external script as raw bit patterns, and try the integer
// tests, the single steps between doubles and the hull.
constexpr double INF = HUGE_VAL;

// One record as the operation must leave it. The mask has the bit of the slot that the record took
// a side of, and values has the same bit when that side is 1. Slot 2 has bit 4, so the two pieces
// of [1,1]/[-1,1] carry values 0 and 4 under mask 4.
struct Expected {
  double lo, hi;
  uint8_t flags;
  uint8_t values, mask;
};

// The records stand in the order in which the operation leaves them. An empty list means that the
// operation must give no record at all, as for the root of [-4,-1].
struct EdgeCase {
  const char* name;
  std::function<void(IntervalStack*)> run;
  std::vector<Expected> records;
};

// Comparing bit patterns tells 0 from -0, which == would treat as equal, and it works for
// infinities too. The copy through memcpy avoids reading a double through a pointer of another
// type.
uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

TEST(IntervalEdges, TheTableOfEdgeCases) {
  // The smallest positive double is 2^-1074. The true value of 2^-1080 lies below it, so the
  // tightest enclosure is [0, tiny]; at the other end 2^1030 overflows and is enclosed by
  // [DBL_MAX, INF].
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Two pieces with side tags are expected where a split is kept, one record where it is not:
  // floor over [0.5,1.5] gives 0 and 1 apart, but over [0.5,3.5] the single record [0,3] marked as
  // a jump.
  const std::vector<EdgeCase> cases = {
      {"[1,1]/[-1,1]", [](IntervalStack* s) { IaDivide(Iv(1, 1), Iv(-1, 1), s, 2); },
       {{-INF, -1, IV_PARTIAL, 0, 4}, {1, INF, IV_PARTIAL, 4, 4}}},
      {"[2,3]/[0,0]", [](IntervalStack* s) { IaDivide(Iv(2, 3), Iv(0, 0), s, 0); }, {}},
      {"[0,0]/[0,2]", [](IntervalStack* s) { IaDivide(Iv(0, 0), Iv(0, 2), s, 0); }, {{0, 0, IV_PARTIAL, 0, 0}}},
      {"[1,inf]+[-inf,5]", [](IntervalStack* s) { IaAdd(Iv(1, INF), Iv(-INF, 5), s); }, {{-INF, INF, 0, 0, 0}}},
      {"[0,0]*[-inf,inf]", [](IntervalStack* s) { IaMultiply(Iv(0, 0), Iv(-INF, INF), s); }, {{0, 0, 0, 0, 0}}},
      {"sqrt[-4,9]", [](IntervalStack* s) { IaSqrt(Iv(-4, 9), s); }, {{0, 3, IV_PARTIAL, 0, 0}}},
      {"sqrt[-4,-1]", [](IntervalStack* s) { IaSqrt(Iv(-4, -1), s); }, {}},
      {"floor[0.5,1.5]", [](IntervalStack* s) { IaFloor(Iv(0.5, 1.5), s, 1); },
       {{0, 0, IV_PARTIAL, 0, 2}, {1, 1, IV_PARTIAL, 2, 2}}},
      {"floor[0.5,3.5]", [](IntervalStack* s) { IaFloor(Iv(0.5, 3.5), s, 1); }, {{0, 3, IV_JUMP, 0, 0}}},
      {"sin[0,7]", [](IntervalStack* s) { IaSin(Iv(0, 7), s); }, {{-1, 1, 0, 0, 0}}},
      {"sin[0.1,0.2]", [](IntervalStack* s) { IaSin(Iv(0.1, 0.2), s); },
       {{NextDown(std::sin(0.1)), NextUp(std::sin(0.2)), 0, 0, 0}}},
      {"ln[-1,2]", [](IntervalStack* s) { IaLn(Iv(-1, 2), s); }, {{-INF, NextUp(std::log(2.0)), IV_PARTIAL, 0, 0}}},
      {"ln[-2,0]", [](IntervalStack* s) { IaLn(Iv(-2, 0), s); }, {}},
      {"[2,2]^[-1080,-1080]", [](IntervalStack* s) { IaPower(Iv(2, 2), Iv(-1080, -1080), s, IaPowerKind::General); },
       {{0, tiny, 0, 0, 0}}},
      {"[2,2]^[1030,1030]", [](IntervalStack* s) { IaPower(Iv(2, 2), Iv(1030, 1030), s, IaPowerKind::General); },
       {{DBL_MAX, INF, 0, 0, 0}}},
      {"not of nothing", [](IntervalStack* s) { IaNot(IntervalStack{0, 0, nullptr}, s); }, {{0, 0, 0, 0, 0}}},
      {"not of a certain witness",
       [](IntervalStack* s) {
         // The record has no flags, so its relation surely holds and the negation must leave
         // nothing. The operand stack only points at this local, which outlives the call.
         Interval w = Iv(1, 2);
         IaNot(IntervalStack{1, 1, &w}, s);
       },
       {}},
      {"not of an uncertain witness",
       [](IntervalStack* s) {
         // With a partial record beside the plain one, a partial zero record is expected instead
         // of the empty result of the case before.
         Interval w[2] = {Iv(1, 2), Iv(1, 2, IV_PARTIAL)};
         IaNot(IntervalStack{2, 2, w}, s);
       },
       {{0, 0, IV_PARTIAL, 0, 0}}},
      {"sign[0,2]", [](IntervalStack* s) { IaSign(Iv(0, 2), s, 0); }, {{0, 0, IV_PARTIAL, 0, 1}, {1, 1, IV_PARTIAL, 1, 1}}},
      {"sign[-1,2]", [](IntervalStack* s) { IaSign(Iv(-1, 2), s, 0); },
       {{0, 0, IV_PARTIAL, 0, 1}, {-1, -1, IV_PARTIAL, 1, 1}, {1, 1, IV_PARTIAL, 0, 1}}},
      {"x^2 over [-1,2]", [](IntervalStack* s) { IaPower(Iv(-1, 2), Iv(2, 2), s, IaPowerKind::EvenOverOdd); },
       {{0, NextUp(4.0), IV_PARTIAL, 0, 0}}},  // a library power, widened
      {"a slot of 8 sets no tag", [](IntervalStack* s) { IaDivide(Iv(1, 1), Iv(-1, 1), s, 8); },
       {{-INF, -1, IV_PARTIAL, 0, 0}, {1, INF, IV_PARTIAL, 0, 0}}},
      {"1 < [0,2]", [](IntervalStack* s) { IaLess(Iv(1, 1), Iv(0, 2), s); }, {{1, 2, IV_PARTIAL, 0, 0}}},
      {"[3,3] = [3,3]", [](IntervalStack* s) { IaEqual(Iv(3, 3), Iv(3, 3), s); }, {{3, 3, 0, 0, 0}}},
      {"gcd [0,0],[4,6]", [](IntervalStack* s) { IaGcd(Iv(0, 0), Iv(4, 6), s, 0); }, {{4, 6, 0, 0, 0}}},
      {"gcd [0,2],[5,6]", [](IntervalStack* s) { IaGcd(Iv(0, 2), Iv(5, 6), s, 0); },
       {{1, 2, IV_PARTIAL, 0, 1}, {5, 6, IV_PARTIAL, 1, 1}}},
      {"mod by [0,0]", [](IntervalStack* s) { IaMod(Iv(1, 2), Iv(0, 0), s, 0); }, {}},
  };
  for (const EdgeCase& c : cases) {
    // A new stack for each case keeps the records of one operation out of the count of the next.
    OwnedStack s;
    c.run(&s.stack);
    // This has to stop the test on a mismatch, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(s.stack.count, c.records.size()) << c.name;
    for (size_t i = 0; i < c.records.size(); ++i) {
      const Interval& r = s.stack.records[i];
      const Expected& e = c.records[i];
      EXPECT_EQ(Bits(r.lo), Bits(e.lo)) << c.name << " record " << i << " lo " << r.lo;
      EXPECT_EQ(Bits(r.hi), Bits(e.hi)) << c.name << " record " << i << " hi " << r.hi;
      EXPECT_EQ(r.flags, e.flags) << c.name << " record " << i;
      EXPECT_EQ(r.branchValues, e.values) << c.name << " record " << i;
      EXPECT_EQ(r.branchMask, e.mask) << c.name << " record " << i;
    }
  }
}

// The sum of 1/x with itself pairs only same-side pieces.
TEST(IntervalEdges, ASplitSumsOnlyWithItsOwnSide) {
  OwnedStack q, sum;
  // The quotient splits at the pole into [-INF,-1] and [1,INF], tagged with the two sides of slot
  // 0.
  IaDivide(Iv(1, 1), Iv(-1, 1), &q.stack, 0);
  ASSERT_EQ(q.stack.count, 2);
  // Of the four ordered pairs only the two of a piece with itself may pass, giving [-INF,-2] and
  // [2,INF]. A mixed pair would add up to the whole line and hide the gap between them.
  for (int i = q.stack.count - 1; i >= 0; --i)
    for (int j = q.stack.count - 1; j >= 0; --j)
      if (BranchCompatible(q.stack.records[i], q.stack.records[j]))
        IaAdd(q.stack.records[i], q.stack.records[j], &sum.stack);
  ASSERT_EQ(sum.stack.count, 2);
  std::vector<std::pair<double, double>> got;
  for (const Interval& r : sum.Records()) got.emplace_back(r.lo, r.hi);
  // Sorting by lower bound frees the two checks below from the order in which the loops added the
  // pairs.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got[0], std::make_pair(-INF, -2.0));
  EXPECT_EQ(got[1], std::make_pair(2.0, INF));
}

TEST(IntervalEdges, TheConstantBlockAgainstStruct) {
  const IaConstantBlock& c = IaConstants();
  EXPECT_EQ(Bits(c.IA_POS_INF), 0x7FF0000000000000u);
  EXPECT_EQ(Bits(c.IA_NEG_INF), 0xFFF0000000000000u);
  const std::string file = testsupport::TempCaseFile("interval-constants");
  {
    // The inner block ends after the file is closed, so the script finds every line written out.
    FILE* out = std::fopen(file.c_str(), "w");
    const std::pair<const char*, Range> enclosures[] = {{"pi", c.pi},           {"pi/2", c.halfPi},
                                                        {"2*pi", c.twoPi},      {"pi/180", c.piOver180},
                                                        {"180/pi", c.d180OverPi}, {"e", c.e}};
    // Bounds go out as 16 hexadecimal digits of their bits, so no decimal conversion can round
    // them on the way.
    for (const auto& [name, r] : enclosures)
      std::fprintf(out, "%s %016llx %016llx\n", name, (unsigned long long)Bits(r.lo), (unsigned long long)Bits(r.hi));
    // These three are single doubles, not enclosures, and so have one number on their line.
    std::fprintf(out, "3*pi/2 %016llx\n5*pi/2 %016llx\n7*pi/2 %016llx\n", (unsigned long long)Bits(c.threeHalfPi),
                 (unsigned long long)Bits(c.fiveHalfPi), (unsigned long long)Bits(c.sevenHalfPi));
    std::fclose(out);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/interval_constants.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // Nine is six enclosures plus three single values; a constant added to the file changes this
  // count.
  EXPECT_EQ(r.output, "ok 9\n");
}

TEST(IntervalEdges, IntegerTestsAndSteps) {
  EXPECT_TRUE(IsInteger(-3));
  EXPECT_FALSE(IsInteger(2.5));
  EXPECT_TRUE(IsOddInteger(-3));
  EXPECT_FALSE(IsOddInteger(4));
  EXPECT_FALSE(IsOddInteger(3.5));
  EXPECT_EQ(NextUp(1.0), 1.0 + DBL_EPSILON);
  // The step down from zero crosses the sign and lands on the negative double nearest to zero.
  EXPECT_EQ(NextDown(0.0), -std::numeric_limits<double>::denorm_min());
  Interval records[3] = {Iv(1, 2), Iv(-1, 0, IV_PARTIAL), Iv(0, 5, IV_JUMP)};
  // The hull is written over the first record: the least lower bound of 1, -1 and 0, the greatest
  // upper bound of 2, 0 and 5, and the flags of all three joined.
  IntervalHull(records, 3);
  EXPECT_EQ(records[0].lo, -1);
  EXPECT_EQ(records[0].hi, 5);
  EXPECT_EQ(records[0].flags, IV_PARTIAL | IV_JUMP);
}

}  // namespace
