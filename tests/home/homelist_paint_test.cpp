// The history list as it paints itself in plain display: groups from the bottom, the separator
// rows, the selected line and the arrow marks of a line wider than the window.
#include <gtest/gtest.h>

#include "home/commandline.h"
#include "home/historyaccess.h"
#include "home_fixture.h"
#include "ui/display/desktop.h"

namespace {

using namespace HomeScreen;

const char16_t* const LONG_SUM = u"1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22+23+24+25+26+27+28+29+30";

// The marks of the light theme: a 7 × 7 triangle in (6, 6, 8).
constexpr uint16_t MARK_COLOUR = 6 << 10 | 6 << 5 | 8;

class HomePaint : public HomeTest {
 protected:
  std::vector<uint16_t> Paint() {
    list->PaintTree();
    return RootPixels(desktop);
  }
  // Rows of the list in content coordinates: the bottom group ends at the content's bottom.
  int32_t ContentBottom() const { return list->ContentY() + list->ContentHeight(); }
};

TEST_F(HomePaint, GroupsSeparatorsSelectionAndArrowMarks) {
  for (const char16_t* e : {u"2+3", u"1/3", LONG_SUM}) Enter(e);
  desktop->SetFocus(line);
  PressKey(KEY_UP);
  PressKey(KEY_UP);  // the long input, selected
  list->SetLineOffset(1, 40);
  std::vector<uint16_t> px = Paint();
  auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * 320 + size_t(x)]; };
  const int32_t g0 = list->lines[0].groupHeight, g1 = list->lines[2].groupHeight;
  const int32_t bottom = ContentBottom();
  // The long group is at the bottom: its input on top, its result below.
  const int32_t gapTop = bottom - g0 - 3;  // three rows: background, separator, background
  EXPECT_EQ(at(160, gapTop), DesktopThemeColour(COLOUR_BACKGROUND));
  EXPECT_EQ(at(160, gapTop + 1), DesktopThemeColour(COLOUR_SEPARATOR));
  EXPECT_EQ(at(160, gapTop + 2), DesktopThemeColour(COLOUR_BACKGROUND));
  EXPECT_EQ(at(160, gapTop - g1 - 2), DesktopThemeColour(COLOUR_SEPARATOR));
  // The selected input: its rectangle in colour 309, the left mark at x 0 (offset 40), the right
  // one at width − 7 (more to the right).
  const int32_t inputTop = bottom - g0 + list->lines[1].y;
  const int32_t markY = inputTop + (list->lines[1].height - ARROW_MARK_SIZE) / 2;
  EXPECT_EQ(at(160, inputTop), DesktopThemeColour(COLOUR_SELECTION));
  EXPECT_EQ(at(3, markY + 3), MARK_COLOUR);
  EXPECT_EQ(at(320 - 4, markY + 3), MARK_COLOUR);
  EXPECT_EQ(list->newestVisible, 0);
  EXPECT_EQ(list->oldestVisible, 5);
  EXPECT_EQ(list->contentAbove, 0);
  EXPECT_EQ(DumpPng(desktop, "h2-home.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x0b334863u) << "picture: " << PicturePath("h2-home.png");
}

TEST_F(HomePaint, NoMarksWhenTheOffsetAllowsNone) {
  Enter(LONG_SUM);
  list->Select(1, 0);
  std::vector<uint16_t> px = Paint();
  auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * 320 + size_t(x)]; };
  const int32_t top = ContentBottom() - list->lines[0].groupHeight + list->lines[1].y;
  const int32_t markY = top + (list->lines[1].height - ARROW_MARK_SIZE) / 2;
  // Offset 0: a right mark only.
  EXPECT_EQ(at(320 - 4, markY + 3), MARK_COLOUR);
  EXPECT_NE(at(3, markY + 3), MARK_COLOUR);
  list->ScrollLine(1, 1 << 20);  // to the end: the left mark only
  px = Paint();
  EXPECT_EQ(at(3, markY + 3), MARK_COLOUR);
  EXPECT_EQ(HistoryOffset(Id(1)), uint32_t(list->lines[1].width - 320));
}

}  // namespace

namespace {

// Textbook display: a history line is as tall as its formula, and the formula's last pixel row
// is drawn, as the entry line draws it: the root's vertical and the integral's lower hook reach
// the line's bottom row.
TEST_F(HomePaint, TextbookLinesShowTheirFormulasWhole) {
  core->persistent.flags |= FLAGS_TEXTBOOK_DISPLAY;
  Enter(u"2\u25B6X");
  Enter(u"\u221A(X^2+1)");
  Enter(u"\u222B(X^2,X,0,1)");
  std::vector<uint16_t> px = Paint();
  const uint16_t background = DesktopThemeColour(COLOUR_BACKGROUND);
  const int32_t bottom = ContentBottom();
  // Lines 3 (the root) and 1 (the integral) are the inputs; each group ends at its input's bottom
  // or its result's, so the input's rows are found from the group's top.
  int32_t groupBottom = bottom;
  for (int32_t input : {1, 3}) {
    const auto& line = list->lines[input];
    const int32_t top = groupBottom - line.groupHeight + line.y;
    const int32_t last = top + line.height - 1;
    int32_t ink = 0;
    for (int32_t x = 0; x < line.width && x < 320; ++x) ink += px[size_t(last) * 320 + size_t(x)] != background;
    EXPECT_GT(ink, 0) << "line " << input << ": nothing drawn in its last row " << last;
    groupBottom -= line.groupHeight + 3;
  }
  EXPECT_EQ(DumpPng(desktop, "w6-history-whole.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xe3912438u) << "picture: " << PicturePath("w6-history-whole.png");
  core->persistent.flags &= ~FLAGS_TEXTBOOK_DISPLAY;
}

}  // namespace
