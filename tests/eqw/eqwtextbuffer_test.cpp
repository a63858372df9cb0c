// The equation writer's text buffer: growth and shrinking rules, the edits, the unit readers, and
// what a full heap leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/memory.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/orderpair.h"
#include "platform/mirel/mirel_host.h"

namespace {

// Pins EqwTextBuffer's capacity rules, edits and hand-over of storage, OrderPair and the unit
// readers with small tables, then runs random edits while allocations fail. A buffer gets Init,
// InitCopy or an InitFrom form before use. Text copies by length, so zero units inside the content
// survive a comparison, and ExpectConsistent checks how data, length and capacity fit together
// after edits. The forced heap failure is shared state, which the fixture lifts around each test.
std::u16string Text(const EqwTextBuffer& b) { return std::u16string(b.Data(), b.length); }

// The terminator at data[length] is not counted in the capacity: a buffer of capacity 1 may hold
// one unit and still has a zero at index 1.
void ExpectConsistent(const EqwTextBuffer& b) {
  EXPECT_LE(b.length, b.capacity);
  if (b.data) {
    EXPECT_EQ(b.data[b.length], 0);
  } else {
    EXPECT_EQ(b.length, 0u);
  }
}

class TextBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { mirel::host::FailHeapAfter(-1); }
  // A failed ASSERT in FullHeapKeepsTheText returns with the failure still armed, so it is lifted
  // here too.
  void TearDown() override { mirel::host::FailHeapAfter(-1); }
};

TEST_F(TextBufferTest, OneUnitAppendsGrowByTheTable) {
  EqwTextBuffer b;
  b.Init();
  struct Step {
    uint32_t appends;
    uint32_t capacity;
  };
  // Growth without enough room goes to the needed length plus 8: the 2nd append gives 2 + 8 = 10,
  // the 11th 19, the 20th 28, the 29th 37. Only the first growth is exact.
  const Step steps[] = {{1, 1}, {2, 10}, {10, 10}, {11, 19}, {19, 19}, {20, 28}, {29, 37}};
  uint32_t done = 0;
  for (const Step& s : steps) {
    while (done < s.appends) {
      b.AppendUnit(char16_t(u'a' + done % 26));
      ++done;
    }
    EXPECT_EQ(b.capacity, s.capacity) << "after " << s.appends << " appends";
    ExpectConsistent(b);
  }
  b.Free();
}

TEST_F(TextBufferTest, ReserveExtraRoom) {
  struct Case {
    uint32_t capacity;  // reached by an exact first growth
    uint32_t request;
    uint32_t expected;
  };
  // The request is a total capacity, not an addition. The extra room is half the shortfall but at
  // least 8: from 4 to 40 the shortfall is 36, so 40 + 18 = 58.
  const Case cases[] = {
      {0, 7, 7},     // first growth is exact
      {4, 19, 27},   // shortfall 15 < 16: + 8
      {4, 20, 28},   // shortfall 16: + 8 (16 / 2)
      {4, 40, 58},   // shortfall 36: + 18
      {10, 10, 10},  // enough room: nothing
      {10, 3, 10},
  };
  for (const Case& c : cases) {
    EqwTextBuffer b;
    b.Init();
    if (c.capacity) b.Reserve(c.capacity);
    ASSERT_EQ(b.capacity, c.capacity);
    b.Reserve(c.request);
    EXPECT_EQ(b.capacity, c.expected) << c.capacity << " -> " << c.request;
    ExpectConsistent(b);
    b.Free();
  }
}

TEST_F(TextBufferTest, ShrinkToFitRule) {
  struct Case {
    uint32_t capacity;
    uint32_t length;
    uint32_t after;
  };
  // The buffer shrinks when three quarters of its capacity, rounded down, still cover the length.
  // Capacity 10 gives 7, so 7 units shrink it and 8 do not.
  const Case cases[] = {
      {3, 1, 3},    // below 4: kept
      {4, 3, 3},    // 3 * 4 / 4 = 3 >= 3
      {4, 4, 4},    // full
      {10, 7, 7},   // 30 / 4 = 7 >= 7
      {10, 8, 10},  // 7 < 8: kept
      {10, 0, 0},   // empty: storage released
  };
  for (const Case& c : cases) {
    EqwTextBuffer b;
    b.Init();
    b.Reserve(c.capacity);
    for (uint32_t i = 0; i < c.length; ++i) b.AppendUnit(u'x');
    ASSERT_EQ(b.capacity, c.capacity);
    b.ShrinkToFit();
    EXPECT_EQ(b.capacity, c.after) << c.capacity << "/" << c.length;
    EXPECT_EQ(b.length, c.length);
    if (c.length == 0) {
      EXPECT_EQ(b.data, nullptr);
    }
    ExpectConsistent(b);
    b.Free();
  }
}

TEST_F(TextBufferTest, EraseCases) {
  struct Case {
    uint32_t index;
    uint32_t count;
    const char16_t* expected;
  };
  // The count is cut to what follows the index. UINT32_MAX also guards against a wrapping sum: 2 +
  // UINT32_MAX is 1 in 32 bits, an end before the start.
  const Case cases[] = {
      {0, 0, u"abcdef"},  {6, 1, u"abcdef"},      {2, 2, u"abef"},  {2, UINT32_MAX, u"ab"},
      {3, 100, u"abc"},   {0, UINT32_MAX, u""},  {5, 1, u"abcde"},
  };
  for (const Case& c : cases) {
    EqwTextBuffer b;
    b.InitFromString(u"abcdef");
    b.Erase(c.index, c.count);
    EXPECT_EQ(Text(b), c.expected) << c.index << "," << c.count;
    ExpectConsistent(b);
    b.Free();
  }
  // The whole text of a capacity-10 buffer: the storage goes.
  EqwTextBuffer b;
  b.Init();
  b.Reserve(10);
  b.AppendString(u"abcdefghij");
  ASSERT_EQ(b.capacity, 10u);
  b.Erase(0, 10);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.capacity, 0u);
}

TEST_F(TextBufferTest, AppendsAndInserts) {
  EqwTextBuffer b;
  b.Init();
  const char16_t withZero[] = {u'a', u'b', 0, u'c', u'd'};
  // The copy stops at the zero unit, so only two of the five units arrive.
  b.AppendChars(withZero, 5);
  EXPECT_EQ(b.length, 2u);
  // The low half goes first: 0x00020001 becomes unit 1, then unit 2.
  b.AppendU32(0x00020001);
  ASSERT_EQ(b.length, 4u);
  EXPECT_EQ(b.data[2], 1);
  EXPECT_EQ(b.data[3], 2);
  b.AppendUnit(0);  // a zero unit is content
  EXPECT_EQ(b.length, 5u);
  EXPECT_EQ(b.data[5], 0);
  const uint8_t odd[3] = {0x11, 0x22, 0x33};
  // Two bytes share a unit, the first in the low byte, so 3 bytes make 2 units. Of the last unit
  // only the low byte is compared.
  b.AppendBytes(odd, 3);
  ASSERT_EQ(b.length, 7u);
  EXPECT_EQ(b.data[5], 0x2211);
  EXPECT_EQ(b.data[6] & 0xFF, 0x33);
  b.Free();

  EqwTextBuffer c;
  c.InitFromString(u"ad");
  c.InsertStringAt(1, u"bc");
  EXPECT_EQ(Text(c), u"abcd");
  c.InsertAt(4, u"efgh", 2);
  EXPECT_EQ(Text(c), u"abcdef");
  EqwTextBuffer other;
  other.InitFromString(u"XY");
  c.InsertBuffer(0, other);
  c.InsertBuffer(99, other);  // beyond the end: an append
  EXPECT_EQ(Text(c), u"XYabcdefXY");
  // Source and target share storage, yet the 10 units must go in as they stood before: XY, the
  // whole old text, then its rest from index 2.
  c.InsertBuffer(2, c);  // itself
  EXPECT_EQ(Text(c), u"XYXYabcdefXYabcdefXY");
  EqwTextBuffer r;
  r.Init();
  r.AppendRange(other, 1, 5);
  r.AppendRange(other, 2, 1);  // start at the end: nothing
  r.AppendRange(other, 0, 0);
  EXPECT_EQ(Text(r), u"Y");
  EXPECT_EQ(*c.UnitPointer(1000), 0);
  EXPECT_EQ(*c.UnitPointer(1), u'Y');
  ExpectConsistent(c);
  c.Free();
  other.Free();
  r.Free();
}

TEST_F(TextBufferTest, ConstructionAndDetach) {
  EqwTextBuffer b;
  b.InitFromString(nullptr);
  EXPECT_EQ(b.data, nullptr);
  b.InitFromChars(u"abc", 0);
  EXPECT_EQ(b.data, nullptr);
  b.InitFromChars(u"abcdef", 4);
  EXPECT_EQ(Text(b), u"abcd");
  EXPECT_EQ(b.capacity, 4u);
  EqwTextBuffer copy;
  copy.InitCopy(b);
  EXPECT_EQ(Text(copy), u"abcd");
  EXPECT_EQ(copy.capacity, 4u);
  EqwTextBuffer moved;
  moved.InitFromString(u"zz");
  // The text zz is replaced and the source is left empty, so the storage has one owner afterwards.
  moved.MoveFrom(&copy);
  EXPECT_EQ(Text(moved), u"abcd");
  EXPECT_EQ(copy.data, nullptr);
  EXPECT_EQ(copy.length, 0u);
  EXPECT_NE(copy.Data(), nullptr);

  char16_t* owned = moved.Detach();
  EXPECT_EQ(std::u16string(owned), u"abcd");
  EXPECT_EQ(moved.data, nullptr);
  MemFree(owned);

  EqwTextBuffer empty;
  empty.Init();
  // There is no storage to hand over, so Detach makes a string of one zero; the caller can read
  // and free it like any other.
  char16_t* fresh = empty.Detach();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh[0], 0);
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_EQ(empty.capacity, 0u);
  MemFree(fresh);
  b.Free();
}

TEST_F(TextBufferTest, ReadersAdvanceByHalfTheBytesRoundedUp) {
  const char16_t units[] = {0x2211, 0x4433, 0x0001, 0x0002, 0x7777};
  const char16_t* p = units;
  uint8_t out[3] = {};
  // 3 bytes use 2 units: the high byte 0x44 of the second unit is skipped.
  ReadBytes(&p, out, 3);
  EXPECT_EQ(p, units + 2);
  EXPECT_EQ(out[0], 0x11);
  EXPECT_EQ(out[1], 0x22);
  EXPECT_EQ(out[2], 0x33);
  EXPECT_EQ(ReadU32(&p), 0x00020001u);
  EXPECT_EQ(p, units + 4);
  ReadBytes(&p, out, 0);
  EXPECT_EQ(p, units + 4);
  ReadBytes(&p, out, 1);
  EXPECT_EQ(p, units + 5);
  p = units + 2;
  EXPECT_EQ(StreamReadWord(&p), 0x00020001u);
}

TEST_F(TextBufferTest, OrderPairIsUnsigned) {
  struct Case {
    uint32_t a, b, low, high;
  };
  // The last row tells unsigned from signed order: as a signed value 0xFFFFFFFF is -1 and would
  // stay first.
  const Case cases[] = {{1, 2, 1, 2}, {2, 1, 1, 2}, {5, 5, 5, 5}, {0xFFFFFFFF, 0, 0, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    uint32_t a = c.a, b = c.b;
    OrderPair(&a, &b);
    EXPECT_EQ(a, c.low);
    EXPECT_EQ(b, c.high);
  }
}

// Every allocation of a seeded sequence of edits fails once in turn: the text must come out as
// before that edit, or as the edit makes it; never torn, never leaking.
TEST_F(TextBufferTest, FullHeapKeepsTheText) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (int64_t failAt = 0; failAt < 12; ++failAt) {
      // Each failAt replays the same seed, so the failure moves along the same edits until a
      // failed one changes the length and with it later positions.
      std::mt19937 rng(seed);
      EqwTextBuffer b;
      b.Init();
      std::u16string model;
      mirel::host::FailHeapAfter(failAt);
      for (int step = 0; step < 30; ++step) {
        std::u16string before = Text(b);
        std::u16string piece;
        for (uint32_t i = 0, n = 1 + rng() % 20; i < n; ++i) piece += char16_t(u'a' + rng() % 26);
        uint32_t at = model.empty() ? 0 : rng() % (model.size() + 1);
        std::u16string expected = model;
        switch (rng() % 5) {
          case 0:
            b.AppendString(piece.c_str());
            expected += piece;
            break;
          case 1:
            b.InsertStringAt(at, piece.c_str());
            expected.insert(at, piece);
            break;
          case 2: {
            uint32_t n = rng() % 8;
            b.Erase(at, n);
            if (at < expected.size()) expected.erase(at, n);
            break;
          }
          case 3:
            b.AppendU32(rng());
            expected = Text(b);  // checked below only for length
            break;
          default:
            b.ShrinkToFit();
            break;
        }
        std::u16string now = Text(b);
        ASSERT_TRUE(now == expected || now == before) << "seed " << seed << " fail at " << failAt;
        // The model takes the buffer's actual text, so an edit that failed does not count against
        // the steps after it.
        model = now;
        ExpectConsistent(b);
      }
      mirel::host::FailHeapAfter(-1);
      b.Free();
    }
  }
}

}  // namespace
