// The picture node: its stored pixel map byte for byte, the reader's refusals, layout, text form,
// vertical moves past it, painting and copies that own their pixels.
#include <gtest/gtest.h>

#include <memory>

#include "eqw/nodes/eqw5nodebitmap.h"
#include "tests/eqw/support/template_builders.h"
#include "tests/eqw/support/tree_checker.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/windows/window.h"

namespace eqwtest {
namespace {

class PictureTest : public EqwTest {};

// Has to differ from the theme colour, as the first test asserts. If the two were equal, ink could
// not be told from background.
constexpr uint16_t OTHER = 0x1234;

// w x h in the theme colour with the given pixels in another colour.
CEqw5NodeBitmap* Picture(int32_t w, int32_t h, std::initializer_list<std::pair<int32_t, int32_t>> ink,
                         const char16_t* text) {
  auto* bitmap = new Cbitmap(w, h);
  // Every pixel starts in the theme colour, so just the listed ones become ink, '@' instead of '.'
  // in the stored form. The tests delete the node alone, not this bitmap.
  bitmap->Clear(GetThemeColor());
  for (auto [x, y] : ink) bitmap->SetPixel(x, y, OTHER);
  return new CEqw5NodeBitmap(bitmap, text);
}

TEST_F(PictureTest, StoredFormAndReadingBack) {
  ASSERT_NE(GetThemeColor(), OTHER);
  CEqw5NodeBitmap* p = Picture(2, 1, {{1, 0}}, u"pt");
  // Width, height and text length take two units each, low half first, so 2, 0 means 2. The ink at
  // (1, 0) makes the row ".@", with a 10 before and after it.
  const Units expected = {20, 2, 0, 1, 0, 10, u'.', u'@', 10, 2, 0, u'p', u't'};
  EXPECT_EQ(Serialized(p), expected);
  size_t used = 0;
  CEqw5Node* back = Read(expected, &used);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(used, expected.size());
  auto* b = static_cast<CEqw5NodeBitmap*>(back);
  EXPECT_EQ(b->picture->GetPixel(0, 0), GetThemeColor());
  // The stored row marks ink without its colour, so OTHER is lost on the way. Serializing again
  // still gives the same units.
  EXPECT_EQ(b->picture->GetPixel(1, 0), DesktopThemeColour(305)) << "ink comes back in colour 305";
  EXPECT_EQ(TextForm(back), u"pt");
  EXPECT_EQ(Serialized(back), expected);
  delete back;
  delete p;
}

TEST_F(PictureTest, MalformedPicturesAreRefused) {
  // 321 and 241 are one past 320 and 240. Four units of 0xFFFF make each size 0xFFFFFFFF, which is
  // -1 as a signed 32-bit number, so an upper limit alone would not catch it.
  const struct {
    const char* what;
    Units units;
  } cases[] = {
      {"no 10 after the height", {20, 1, 0, 1, 0, 11, u'@', 10, 0, 0}},
      {"no 10 at a row's end", {20, 2, 0, 2, 0, 10, u'@', u'.', 10, u'.', u'.', u'.', 0, 0}},
      {"rows missing", {20, 2, 0, 3, 0, 10, u'@', u'.', 10, 0, 0}},
      {"a huge size with few units", {20, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 10, 0, 0}},
      {"wider than the screen", {20, 321, 0, 0, 0, 10, 0, 0}},
      {"taller than the screen", {20, 0, 0, 241, 0, 10, 0, 0}},
      {"text length past the end", {20, 1, 0, 1, 0, 10, u'.', 10, 5, 0, u'a'}},
      {"cut inside the size", {20, 1, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.units), nullptr) << c.what;
  // Inside a row the list stops: the row is refused and nothing is kept.
  Units row = {1, 2, 1, 0, u'a', 20, 1, 0, 1, 0, 10, u'.', 12, 0, 0, 2, 0, 0, 0};
  // The 12 stands where the 10 closing the picture's row belongs. The error sits in a nested child
  // that follows "a", and the outer read must still give null.
  EXPECT_EQ(Read(row), nullptr);
}

TEST_F(PictureTest, LayoutTextFormAndOffsets) {
  CEqw5Node* row = Around(u"ab", Picture(7, 5, {}, u"P1"), u"c");
  Lay(row, Editing());
  CEqw5Node* p = row->ChildAt(1);
  EXPECT_EQ(p->width, 7);
  EXPECT_EQ(p->height, 5);
  EXPECT_EQ(p->baseline, 2);
  EXPECT_EQ(TextForm(row), u"abP1c");
  int32_t count = 0;
  EqwCursor found{};
  // "ab" covers offsets 0 and 1 and "P1" covers 2 and 3, so offset 4 is the start of "c".
  EXPECT_EQ(row->LocateTextOffset(4, &count, &found), 1);
  EXPECT_EQ(found.node, row->LastChild()) << "the alternative text counts, the caret is never on it";
  EXPECT_EQ(found.offset, 0u);
  delete row;
}

// A picture as the only thing between two rows: up and down land in the neighbour on the side of
// the point.
TEST_F(PictureTest, VerticalEntryPassesToTheNeighbour) {
  for (bool right : {false, true}) {
    CEqw5Node* row = Around(u"ab", Picture(10, 5, {}, u""), u"c");
    Lay(row, Editing());
    CEqw5Node* p = row->ChildAt(1);
    EqwCursor cursor{};
    // The picture is 10 wide, so 2 and 8 lie on either side of the middle; the entry from below
    // uses 4 and 6, closer to it.
    EXPECT_EQ(p->EnterFromAbove(right ? 8 : 2, 0, &cursor), 1);
    EXPECT_EQ(cursor.node, right ? row->LastChild() : row->firstChild);
    EqwCursor below{};
    EXPECT_EQ(p->EnterFromBelow(right ? 6 : 4, 4, &below), 1);
    EXPECT_EQ(below.node, right ? row->LastChild() : row->firstChild);
    delete row;
  }
}

TEST_F(PictureTest, PaintingCopiesThePixelsAndCopiesOwnTheirs) {
  CEqw5NodeBitmap* p = Picture(3, 2, {{0, 0}, {2, 1}}, u"x");
  Lay(p, Display());
  auto window = std::make_unique<Cwindow>(nullptr, 0, 0, 10, 8);
  ASSERT_NE(window->pixels, nullptr);
  window->Clear(0x0F0F);
  // Neither 0x7777 nor 0x5555 may show up in the window: the picture brings its own colours.
  p->PaintDecoration(window.get(), 4, 3, 0x7777, 0x5555, nullptr);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      // 3 x 2 pixels at (4, 3) cover x 4 to 6 and y 3 to 4, so ink (0, 0) lands on (4, 3) and ink
      // (2, 1) on (6, 4).
      bool inside = x >= 4 && x < 7 && y >= 3 && y < 5;
      uint16_t want = !inside ? 0x0F0F : ((x == 4 && y == 3) || (x == 6 && y == 4)) ? OTHER : GetThemeColor();
      EXPECT_EQ(window->GetPixel(x, y), want) << x << "," << y;
    }
  auto* copy = static_cast<CEqw5NodeBitmap*>(p->CloneShallow());
  EXPECT_NE(copy->picture, p->picture);
  EXPECT_NE(copy->picture->pixels, p->picture->pixels);
  // Changing the source after the clone shows whether pixels are shared. The copy must keep the
  // theme colour here and its own ink at (2, 1).
  p->picture->SetPixel(1, 1, OTHER);
  EXPECT_EQ(copy->picture->GetPixel(1, 1), GetThemeColor());
  EXPECT_EQ(copy->picture->GetPixel(2, 1), OTHER);
  EXPECT_EQ(TextForm(copy), u"x");
  delete copy;
  delete p;
}

}  // namespace
}  // namespace eqwtest
