/*
 * Checks the memory wrappers, the fixed-size block pool, small word and bit helpers, and the
 * switch of the floating-point rounding mode. Allocation failures are produced by a countdown in
 * the host's heap, which a test must turn off with -1 before it allocates normally again. The pool
 * tests follow its counters from the first chunk to the last free, where the pool gives its memory
 * back. The rounding mode is state of the running thread, so the fixture puts it back after each
 * test.
 */
#include "core/memory.h"

#include <cfenv>
#include <malloc.h>
#include <cstring>
#include <set>

#include "test_util.h"

namespace {

class Memory : public coretest::CoreTest {
 protected:
  // Runs even when a test stops at a failed ASSERT, so a directed rounding mode cannot leak into
  // the tests that follow.
  void TearDown() override {
    std::fesetround(FE_TONEAREST);
    coretest::CoreTest::TearDown();
  }
};

TEST_F(Memory, ReallocToZeroFreesAndNullAllocates) {
  auto* p = static_cast<char*>(MemRealloc(nullptr, 16));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "0123456789abcdef", 16);
  p = static_cast<char*>(MemRealloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0) << "contents kept";
  EXPECT_EQ(MemRealloc(p, 0), nullptr);  // freed: a leak check of the sanitizer build would show it otherwise
  EXPECT_EQ(MemRealloc(nullptr, 0), nullptr);
  MemFree(nullptr);
}

TEST_F(Memory, FailedResizeKeepsTheOldBlock) {
  auto* p = static_cast<char*>(MemAlloc(8));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "keepme!", 8);
  // With 0 the very next allocation fails, and so do those after it until -1 lifts the limit.
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(MemRealloc(p, 1 << 20), nullptr);
  EXPECT_EQ(MemAlloc(4), nullptr);
  mirel::host::FailHeapAfter(-1);
  EXPECT_STREQ(p, "keepme!");
  // A failed resize does not take the block over: p is still the caller's and has to be freed.
  MemFreeRaw(p);
}

TEST_F(Memory, SlackBytesFollowEveryBlock) {
#ifdef DEVICEFW_NO_HEAP_SLACK
  EXPECT_EQ(HEAP_SLACK_BYTES, 0u);
#else
  EXPECT_EQ(HEAP_SLACK_BYTES, 8u);
  // The eight bytes after the asked size belong to the block (a sanitizer build with the slack on
  // would report this write otherwise).
  for (size_t size : {1u, 10u, 16u, 100u}) {
    auto* p = static_cast<unsigned char*>(MemAlloc(size));
    ASSERT_NE(p, nullptr);
    // For a size of 10 the block must hold at least 18 bytes. The library may round up further, so
    // this is a lower bound.
    EXPECT_GE(malloc_usable_size(p), size + HEAP_SLACK_BYTES);
    std::memset(p, 0x11, size + HEAP_SLACK_BYTES);
    EXPECT_EQ(p[size + HEAP_SLACK_BYTES - 1], 0x11);
    // A resize has to add the slack to the new size again: from 10 to 13 asked bytes, 21 may be
    // written.
    p = static_cast<unsigned char*>(MemRealloc(p, size + 3));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x22, size + 3 + HEAP_SLACK_BYTES);
    MemFree(p);
  }
#endif
}

TEST_F(Memory, FillWordsLeavesTheTailAlone) {
  unsigned char bytes[12];
  std::memset(bytes, 0xEE, sizeof bytes);
  // Ten bytes hold two whole words, so 8 are written and the result points just past them. The
  // last two keep their 0xEE.
  void* end = FillWords(bytes, 0x01020304u, 10);
  EXPECT_EQ(end, bytes + 8);
  uint32_t w[2];
  std::memcpy(w, bytes, 8);
  EXPECT_EQ(w[0], 0x01020304u);
  EXPECT_EQ(w[1], 0x01020304u);
  EXPECT_EQ(bytes[8], 0xEE);
  EXPECT_EQ(bytes[9], 0xEE);
  // Three bytes hold no whole word: nothing is written and the start comes back. Byte 0 is still
  // 0x04, the low byte of the earlier pattern in little-endian order.
  EXPECT_EQ(FillWords(bytes, 0, 3), bytes);
  EXPECT_EQ(bytes[0], 0x04);
}

TEST_F(Memory, PoolGrowsASecondChunkOnThe33rdBlock) {
  BlockPool pool;
  // 32 blocks to a chunk, 16 bytes each, so one chunk is 512 bytes.
  BlockPool::Init(&pool, 32, 16);
  EXPECT_EQ(pool.chunkBytes, 32u * 16u);
  std::set<unsigned char*> blocks;
  unsigned char* first = nullptr;
  for (int i = 0; i < 32; ++i) {
    auto* b = static_cast<unsigned char*>(BlockPool::Alloc(&pool));
    ASSERT_NE(b, nullptr);
    if (i == 0) first = b;
    EXPECT_EQ(b, first + 16 * i) << "blocks of a chunk go out in address order";
    blocks.insert(b);
    std::memset(b, 0x5A, 16);
  }
  EXPECT_EQ(pool.chunks.count, 1u);
  EXPECT_EQ(pool.chunks.capacity, 32u);
  EXPECT_EQ(pool.handedOut, 32u);
  // An empty free list means that the chunk is used up, so the next request needs a second one.
  EXPECT_EQ(pool.freeList, nullptr);
  auto* b33 = static_cast<unsigned char*>(BlockPool::Alloc(&pool));
  ASSERT_NE(b33, nullptr);
  EXPECT_EQ(pool.chunks.count, 2u);
  EXPECT_FALSE(blocks.count(b33));
  blocks.insert(b33);
  EXPECT_EQ(pool.handedOut, 33u);

  // A freed block is the next one handed out.
  unsigned char* again = *blocks.begin();
  BlockPool::Free(&pool, again);
  EXPECT_EQ(BlockPool::Alloc(&pool), again);
  BlockPool::Free(&pool, nullptr);
  EXPECT_EQ(pool.handedOut, 33u);

  for (unsigned char* b : blocks) BlockPool::Free(&pool, b);
  // The last free brings the count to zero, and that is when the chunks and their table are
  // released.
  EXPECT_EQ(pool.handedOut, 0u);
  EXPECT_EQ(pool.chunks.count, 0u);
  EXPECT_EQ(pool.chunks.items, nullptr);  // an idle pool holds no memory
  EXPECT_EQ(pool.freeList, nullptr);
  // The pool can be used again after it has emptied itself, without another Init.
  void* fresh = BlockPool::Alloc(&pool);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(pool.chunks.count, 1u);
  BlockPool::Free(&pool, fresh);
}

TEST_F(Memory, PoolChunkTableGrowsByItsStep) {
  BlockPool pool;
  // With one block per chunk, 33 blocks need 33 chunks. The table holds 32 entries at first and
  // goes to 64, a step of 32.
  BlockPool::Init(&pool, 1, 8);
  void* blocks[33];
  for (auto& b : blocks) {
    b = BlockPool::Alloc(&pool);
    ASSERT_NE(b, nullptr);
  }
  EXPECT_EQ(pool.chunks.count, 33u);
  EXPECT_EQ(pool.chunks.capacity, 64u);
  for (void* b : blocks) BlockPool::Free(&pool, b);
  EXPECT_EQ(pool.chunks.count, 0u);
}

TEST_F(Memory, PoolAnswersNullWhenAChunkCannotBeHad) {
  BlockPool pool;
  BlockPool::Init(&pool, 32, 16);
  mirel::host::FailHeapAfter(0);  // the chunk itself fails
  EXPECT_EQ(BlockPool::Alloc(&pool), nullptr);
  EXPECT_EQ(pool.handedOut, 0u);
  EXPECT_EQ(pool.chunks.count, 0u);
  mirel::host::FailHeapAfter(1);  // the chunk comes, the chunk table does not
  EXPECT_EQ(BlockPool::Alloc(&pool), nullptr);
  // The chunk that did come must not be half registered: neither the table nor the free list may
  // mention it.
  EXPECT_EQ(pool.chunks.count, 0u);
  EXPECT_EQ(pool.freeList, nullptr);
  mirel::host::FailHeapAfter(-1);
  void* b = BlockPool::Alloc(&pool);
  EXPECT_NE(b, nullptr);
  BlockPool::Free(&pool, b);
}

TEST_F(Memory, PoolBlocksHoldTheFreeLink) {
  BlockPool pool;
  BlockPool::Init(&pool, 4, 2);  // too small for the link: raised to a pointer
  EXPECT_EQ(pool.blockSize, sizeof(void*));
  auto* a = static_cast<unsigned char*>(BlockPool::Alloc(&pool));
  auto* b = static_cast<unsigned char*>(BlockPool::Alloc(&pool));
  // A free block stores the pointer to the next one in its own bytes, so neighbours lie a full
  // pointer apart although only 2 bytes were asked for.
  EXPECT_EQ(b - a, ptrdiff_t(sizeof(void*)));
  BlockPool::Free(&pool, a);
  BlockPool::Free(&pool, b);
}

// One bit query: the word, the bit number and the answer that both query functions must give.
struct BitCase {
  uint32_t word;
  uint32_t n;
  int expected;
};

TEST_F(Memory, BitRoutines) {
  // Bit numbers from 32 to 255 answer 0 and do not wrap around to the low bits.
  const BitCase bits[] = {{0x1, 0, 1}, {0x80000000u, 31, 1}, {0xFFFFFFFFu, 32, 0}, {0xFFFFFFFFu, 40, 0},
                          {0x2, 0x101, 1},  // n is taken as a byte: 0x101 is bit 1
                          {0x2, 2, 0}};
  for (const auto& c : bits) {
    EXPECT_EQ(IsBitSet(&c.word, c.n), c.expected) << c.word << " bit " << c.n;
    EXPECT_EQ(BitIsSet(&c.word, c.n), c.expected) << c.word << " bit " << c.n;
  }
  // The first search sees only bits 0 to 15 and gives 0 when it finds none, so 0x10000 looks like
  // 0x1. The second sees bits 0 to 9 and falls back to 5, as for 0x400.
  const struct {
    uint32_t mask;
    int lowest, lowest10;
  } low[] = {{0, 0, 5}, {0x400, 10, 5}, {0x30, 4, 4}, {0x8000, 15, 5}, {0x10000, 0, 5}, {0x1, 0, 0}, {0x200, 9, 9}};
  for (const auto& c : low) {
    EXPECT_EQ(LowestSetBitIndex(c.mask), c.lowest) << std::hex << c.mask;
    EXPECT_EQ(LowestSetBitIndex10(&c.mask), c.lowest10) << std::hex << c.mask;
  }
  EXPECT_EQ(AnyBitsSet(0x6, 0x4), 1);
  EXPECT_EQ(AnyBitsSet(0x6, 0x9), 0);
  uint32_t w = 0x10;
  OrFlags(&w, 0x3);
  EXPECT_EQ(w, 0x13u);
  ClearBits(&w, 0x11);
  EXPECT_EQ(w, 0x2u);
  EXPECT_EQ(ZeroWord(&w), &w);
  EXPECT_EQ(w, 0u);
  const uint32_t record[2] = {0, 7}, empty[2] = {9, 0};
  EXPECT_EQ(HasSecondWord(record), 1);
  EXPECT_EQ(HasSecondWord(empty), 0);
  // The length counts links and not nodes: c1 to c2 to c3 is 2, and a node without a successor is
  // 0.
  struct Node {
    Node* next;
  } c3{nullptr}, c2{&c3}, c1{&c2};
  EXPECT_EQ(ListLength(&c1), 2);
  EXPECT_EQ(ListLength(&c3), 0);
}

TEST_F(Memory, UpdateFpStatusSetsTheRoundingMode) {
  // Volatile keeps the compiler from working out the quotients in advance; they must be divided at
  // run time under the mode just set.
  volatile double one = 1.0, three = 3.0;
  EXPECT_EQ(UpdateFpStatus(FP_ROUND_MASK, FP_ROUND_DOWN), FP_ROUND_NEAREST);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  double down = one / three;
  EXPECT_EQ(UpdateFpStatus(FP_ROUND_MASK, FP_ROUND_UP), FP_ROUND_DOWN);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  double up = one / three;
  // One third has no exact binary form, so rounding down and rounding up give two different
  // neighbours.
  EXPECT_LT(down, up);
  EXPECT_EQ(UpdateFpStatus(0, FP_ROUND_DOWN), FP_ROUND_UP) << "mask 0 only reads";
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  EXPECT_EQ(UpdateFpStatus(FP_ROUND_MASK, FP_ROUND_TOWARD_ZERO), FP_ROUND_UP);
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  EXPECT_EQ(UpdateFpStatus(FP_ROUND_MASK, FP_ROUND_NEAREST), FP_ROUND_TOWARD_ZERO);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
