// The 16-byte pools, the 64-byte pool and their heap fall-back.
#include <cstring>
#include <random>
#include <vector>

#include "values_support.h"

namespace {

using valuetest::Int;
using ValuePoolTest = valuetest::ValuesTest;

constexpr int POOL_BLOCKS_TOTAL = 256;

TEST_F(ValuePoolTest, TwoHundredFiftySixSmallValuesUseNoHeapAndTheNextDoes) {
  ASSERT_EQ(start_.pool16InUse, 0u) << "an earlier test left pool blocks taken";
  std::vector<CalcValue*> live;
  mirel::host::FailHeapAfter(0);  // any heap call now fails
  uint64_t requestsBefore = GetValuePoolCounts().heapRequests;
  for (int i = 0; i < POOL_BLOCKS_TOTAL; ++i) {
    CalcValue* v = Int(i);
    ASSERT_FALSE(ValueIsError(v)) << "value " << i << " needed the heap";
    ASSERT_TRUE(ValueInPool16(v));
    live.push_back(v);
  }
  EXPECT_EQ(GetValuePoolCounts().heapRequests, requestsBefore);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, 256u);
  // The 257th goes to the heap: with the heap failing it cannot be made.
  EXPECT_TRUE(valuetest::IsErrorCode(Int(256), ERROR_INSUFFICIENT_MEMORY));
  EXPECT_EQ(GetValuePoolCounts().heapRequests, requestsBefore + 1);
  mirel::host::FailHeapAfter(-1);
  CalcValue* extra = Int(256);
  ASSERT_FALSE(ValueIsError(extra));
  EXPECT_FALSE(ValueInPool16(extra));
  EXPECT_EQ(GetValuePoolCounts().heapValues, start_.heapValues + 1);
  // Freeing the heap value goes back to the heap, not into a pool.
  ValueDestroyIfUnused(extra);
  EXPECT_EQ(GetValuePoolCounts().heapValues, start_.heapValues);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, 256u);
  for (CalcValue* v : live) ValueDestroyIfUnused(v);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, 0u);
}

TEST_F(ValuePoolTest, PoolsAreScannedFromTheLastPoolDownLowestBitFirst) {
  ASSERT_EQ(start_.pool16InUse, 0u);
  CalcValue* a = Int(1);
  CalcValue* b = Int(2);
  // Both from pool 7, blocks 0 and 1: 16 bytes apart.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(b) - reinterpret_cast<uint8_t*>(a), 16);
  // A freed block is the first one handed out again.
  ValueDestroyIfUnused(a);
  CalcValue* c = Int(3);
  EXPECT_EQ(c, a);
  std::vector<CalcValue*> rest;
  for (int i = 0; i < 30; ++i) rest.push_back(Int(i));
  // Pool 7 is full now; the next block is pool 6's first, 512 bytes below pool 7's.
  CalcValue* d = Int(4);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(a) - reinterpret_cast<uint8_t*>(d), 512);
  ValueDestroyIfUnused(d);
  ValueDestroyIfUnused(b);
  ValueDestroyIfUnused(c);
  for (CalcValue* v : rest) ValueDestroyIfUnused(v);
}

TEST_F(ValuePoolTest, LargerValuesComeFromTheHeap) {
  CalcValue* s = NewString(20);  // 48 bytes
  ASSERT_FALSE(ValueIsError(s));
  EXPECT_FALSE(ValueInPool16(s));
  EXPECT_EQ(GetValuePoolCounts().heapValues, start_.heapValues + 1);
  ValueDestroyIfUnused(s);
  CalcValue* small = NewString(4);  // 16 bytes
  EXPECT_TRUE(ValueInPool16(small));
  ValueDestroyIfUnused(small);
}

TEST_F(ValuePoolTest, SixtyFourBytePoolHoldsEightZeroedBlocksThenTheHeap) {
  ASSERT_EQ(start_.pool64InUse, 0u);
  std::vector<void*> blocks;
  for (int i = 0; i < 8; ++i) {
    void* b = Alloc64();
    ASSERT_TRUE(ValueInPool64(b));
    for (int k = 0; k < 64; ++k) ASSERT_EQ(static_cast<uint8_t*>(b)[k], 0);
    std::memset(b, 0xAB, 64);  // dirty it: the next user must see zeros again
    blocks.push_back(b);
  }
  void* ninth = Alloc64();
  ASSERT_NE(ninth, nullptr);
  EXPECT_FALSE(ValueInPool64(ninth));
  for (int k = 0; k < 64; ++k) ASSERT_EQ(static_cast<uint8_t*>(ninth)[k], 0);
  EXPECT_EQ(GetValuePoolCounts().heap64, start_.heap64 + 1);
  Free64(ninth);
  EXPECT_EQ(GetValuePoolCounts().heap64, start_.heap64);
  Free64(blocks[3]);
  void* again = Alloc64();
  EXPECT_EQ(again, blocks[3]);
  for (int k = 0; k < 64; ++k) ASSERT_EQ(static_cast<uint8_t*>(again)[k], 0);
  for (void* b : blocks) Free64(b);
  Free64(nullptr);
  EXPECT_EQ(GetValuePoolCounts().pool64InUse, 0u);
}

// A seeded script of allocations and frees of mixed sizes; under the sanitizer build every block
// is checked for overlap and double frees, here the counts and contents are.
TEST_F(ValuePoolTest, RandomScriptOfAllocationsAndFreesIsClean) {
  const uint32_t seed = 20261215;
  std::mt19937 rng(seed);
  struct Live {
    CalcValue* v;
    uint64_t tag;
  };
  std::vector<Live> live;
  for (int step = 0; step < 100000; ++step) {
    bool allocate = live.empty() || (live.size() < 600 && rng() % 2 == 0);
    if (allocate) {
      uint64_t tag = (uint64_t{rng()} << 32) | rng();
      CalcValue* v = rng() % 4 == 0 ? NewString(rng() % 12) : Int(tag);
      ASSERT_FALSE(ValueIsError(v)) << "seed " << seed << " step " << step;
      live.push_back({v, tag});
    } else {
      size_t k = rng() % live.size();
      Live l = live[k];
      if (ValueTypeOf(l.v) == VALUE_INTEGER) {
        ASSERT_EQ(valuetest::Bits(l.v), l.tag) << "a block was reused while live; seed " << seed << " step " << step;
      }
      ValueDestroyIfUnused(l.v);
      live[k] = live.back();
      live.pop_back();
    }
  }
  for (Live& l : live) ValueDestroyIfUnused(l.v);
}

}  // namespace
