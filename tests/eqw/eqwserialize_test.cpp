// The serialized form of node trees: the byte-exact form of each kind built so far, the reader's
// refusals, and seeded random trees read back unit for unit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

class SerializeTest : public EqwTest {};

TEST_F(SerializeTest, ByteExactForms) {
  CEqw5NodeText text(u"ab");
  EXPECT_EQ(Serialized(&text), (Units{2, 2, 0, u'a', u'b'}));
  CEqw5NodeText empty;
  EXPECT_EQ(Serialized(&empty), (Units{2, 0, 0}));
  CEqw5Node* row = BuildRow(u"x(");
  EXPECT_EQ(Serialized(row), (Units{1, 2, 1, 0, u'x', 6, u'(', 2, 0, 0, 0}));
  delete row;
  // A count above 65535 takes its high half.
  std::u16string many(70000, u'q');
  CEqw5NodeText big(many.c_str());
  Units u = Serialized(&big);
  ASSERT_EQ(u.size(), 3u + 70000u);
  EXPECT_EQ(u[1], 70000 & 0xFFFF);
  EXPECT_EQ(u[2], 70000 >> 16);
  CEqw5Node* back = Read(u);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(TextCount(back), 70000u);
  delete back;
}

TEST_F(SerializeTest, RefusedStreams) {
  struct Case {
    Units units;
    size_t consumed;  // where the position stands after a refusal
    const char* why;
  };
  const Case cases[] = {
      {{0}, 0, "a 0 unit is no node"},
      {{}, 0, "an empty stream"},
      {{28}, 1, "kind 28"},
      {{0xFFFF, 1}, 1, "a huge kind"},
      {{20, 0}, 1, "a kind with no reader"},
      {{6, u'['}, 1, "a bracket unit other than the four"},
      {{2, 5, 0, u'a', u'b'}, 3, "a count beyond the stream"},
      {{2, 0xFFFF, 0xFFFF, u'a'}, 3, "a count of all ones"},
      {{2, 1}, 1, "a count cut in half"},
      {{1, 2, 1, 0, u'a'}, 5, "a row without its closing 0"},
      {{1, 2, 1, 0, u'a', 6, u'x', 0}, 6, "a row with a bad child"},
      {{1, 1, 2, 0, 0, 28, 0, 0}, 6, "a bad grandchild fails every ancestor"},
      {{1, 0}, 2, "an empty row"},
      {{1, 6, u'(', 0}, 4, "a row without texts"},
      {{1, 2, 0, 0, 6, u'(', 0}, 7, "a row ending in a bracket"},
      {{1, 2, 0, 0, 6, u'(', 6, u')', 2, 0, 0, 0}, 12, "two brackets with no text between"},
  };
  for (const Case& c : cases) {
    size_t consumed = 99;
    CEqw5Node* n = Read(c.units, &consumed);
    EXPECT_EQ(n, nullptr) << c.why;
    delete n;
    EXPECT_EQ(consumed, c.consumed) << c.why;
    EXPECT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_) << c.why;
  }
  EXPECT_EQ(ReadNode(nullptr, nullptr), nullptr);
}

TEST_F(SerializeTest, NestingDepthLimit) {
  // rows levels: each row holds a text, the next row and a text; the last one a text alone.
  auto nested = [](int rows) {
    Units u;
    for (int i = 1; i < rows; ++i) u.insert(u.end(), {1, 2, 0, 0});
    u.insert(u.end(), {1, 2, 0, 0, 0});
    for (int i = 1; i < rows; ++i) u.insert(u.end(), {2, 0, 0, 0});
    return u;
  };
  // 63 rows and the text make 64 nodes on the deepest path: read; one more is refused.
  CEqw5Node* deep = Read(nested(63));
  ASSERT_NE(deep, nullptr);
  delete deep;
  EXPECT_EQ(Read(nested(64)), nullptr);
  EXPECT_EQ(Read(nested(5000)), nullptr);
  EXPECT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_);
}

// A random row of texts and brackets with nested rows as structures.
CEqw5Node* RandomRow(std::mt19937& rng, int depth) {
  auto* row = new CEqw5NodeLine();
  auto text = [&] {
    std::u16string s;
    for (uint32_t i = 0, n = rng() % 4; i < n; ++i) s += char16_t(u"ab1+()x\u2212\u03C0"[rng() % 10]);
    CEqw5Node::AddChild(new CEqw5NodeText(s.c_str()), row, -1);
  };
  text();
  for (uint32_t i = 0, n = rng() % 5; i < n; ++i) {
    if (depth < 4 && rng() % 3 == 0)
      CEqw5Node::AddChild(RandomRow(rng, depth + 1), row, -1);
    else
      CEqw5Node::AddChild(new CEqw5NodeBracket(int32_t(rng() % 4)), row, -1);
    text();
  }
  return row;
}

TEST_F(SerializeTest, RandomTreesReadBackUnitForUnit) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    CEqw5Node* tree = RandomRow(rng, 0);
    Units first = Serialized(tree);
    size_t consumed = 0;
    CEqw5Node* back = Read(first, &consumed);
    ASSERT_NE(back, nullptr) << "seed " << seed;
    EXPECT_EQ(consumed, first.size()) << "seed " << seed;
    EXPECT_EQ(Serialized(back), first) << "seed " << seed;
    EXPECT_EQ(DumpShape(back), DumpShape(tree)) << "seed " << seed;
    EXPECT_EQ(CheckTree(back), "") << "seed " << seed;
    delete tree;
    delete back;
  }
}

}  // namespace
}  // namespace eqwtest
