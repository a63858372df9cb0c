/*
 * Checks how a stack of intervals grows and what a failed growth leaves behind. Reserve hands out
 * the slot at the current count, and the caller fills it and raises the count itself. Storage must
 * be released at the end of each test.
 */
#include "core/intervalstack.h"

#include "test_util.h"

namespace {

class IntervalStacks : public coretest::CoreTest {};

IntervalStack NewStack() {
  IntervalStack s{0, 1, static_cast<Interval*>(IntervalStorageAlloc(0))};
  EXPECT_NE(s.records, nullptr);
  return s;
}

TEST_F(IntervalStacks, ReserveDoublesAndKeepsTheRecords) {
  IntervalStack s = NewStack();
  // Entry i is the capacity after reserving with i records held. It doubles only when the stack is
  // full: the fifth record finds 4 of 4 used and brings it to 8.
  const uint16_t capacities[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; ++i) {
    Interval* slot = IntervalStack::Reserve(&s);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, s.records + i);
    EXPECT_EQ(s.capacity, capacities[i]) << "record " << i;
    *slot = Interval{double(i), double(i) + 0.5, uint8_t(i), 0, 0};
    ++s.count;
  }
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(s.records[i].lo, double(i));
    EXPECT_EQ(s.records[i].hi, double(i) + 0.5);
    EXPECT_EQ(s.records[i].flags, i);
  }
  // A reserve with room changes nothing.
  Interval* again = IntervalStack::Reserve(&s);
  EXPECT_EQ(again, s.records + 9);
  // The count was not raised, so the same slot comes back.
  EXPECT_EQ(IntervalStack::Reserve(&s), again);
  IntervalStackRelease(&s);
  EXPECT_EQ(s.records, nullptr);
  EXPECT_EQ(s.capacity, 0);
}

TEST_F(IntervalStacks, FailedGrowthLeavesTheStackAsItWas) {
  IntervalStack s = NewStack();
  IntervalStack::Reserve(&s)->lo = 1.0;
  ++s.count;
  Interval* before = s.records;
  mirel::host::FailHeapAfter(0);  // the pool of two records needs its first chunk
  EXPECT_EQ(IntervalStack::Reserve(&s), nullptr);
  EXPECT_EQ(s.capacity, 1);
  EXPECT_EQ(s.records, before);
  EXPECT_EQ(s.records[0].lo, 1.0);
  mirel::host::FailHeapAfter(-1);
  IntervalStackRelease(&s);
}

}  // namespace
