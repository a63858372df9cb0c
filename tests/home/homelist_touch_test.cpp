// Touch on the history list: drags scroll, taps select and copy, a long press shows the entry.
#include <gtest/gtest.h>

#include "home/commandline.h"
#include "home/historyaccess.h"
#include "home_fixture.h"

namespace {

using namespace HomeScreen;

const char16_t* const LONG_SUM = u"1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22+23+24+25+26+27+28+29+30";

class HomeTouch : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    for (int i = 0; i < 14; ++i) Enter(u"2+3");
    Enter(LONG_SUM);
    desktop->SetFocus(list);
    list->Paint();
  }
  int32_t Touch(uint32_t type, int32_t x, int32_t y) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    return list->OnPointer(&e, 0);
  }
  // The screen row of line i's middle.
  int32_t RowOf(int32_t i) {
    int32_t bottom = list->ContentY() + list->ContentHeight() + list->scroll;
    for (int32_t s = 0; s < list->EntryCount();) {
      int32_t n = list->LayoutGroup(s);
      int32_t top = bottom - list->lines[s].groupHeight;
      if (i < s + n) return top + list->lines[i].y + list->lines[i].height / 2;
      bottom = top - GROUP_GAP;
      s += n;
    }
    return -1;
  }
};

TEST_F(HomeTouch, AVerticalDragScrollsWithinTheContentAbove) {
  ASSERT_GT(list->contentAbove, 0);
  Touch(EVENT_POINTER_DOWN, 100, 100);
  Touch(EVENT_DRAG, 2, 30);  // mostly vertical: the axis is decided on the first step
  EXPECT_EQ(list->scroll, 30);
  Touch(EVENT_DRAG, 20, 5);  // the axis stays vertical
  EXPECT_EQ(list->scroll, 35);
  Touch(EVENT_DRAG, 0, 5000);
  EXPECT_EQ(list->scroll, list->contentAbove);
  Touch(EVENT_DRAG, 0, -10000);
  EXPECT_EQ(list->scroll, 0);
}

TEST_F(HomeTouch, AHorizontalDragScrollsTheLineUnderItsStart) {
  const int32_t y = RowOf(1);  // the long input
  Touch(EVENT_POINTER_DOWN, 100, y);
  Touch(EVENT_DRAG, -25, 3);
  EXPECT_EQ(HistoryOffset(Id(1)), 25u);
  Touch(EVENT_DRAG, 10, 0);
  EXPECT_EQ(HistoryOffset(Id(1)), 15u);
  EXPECT_EQ(list->scroll, 0);
}

TEST_F(HomeTouch, TapsSelectThenCopyAndTheTitleSelectsNothing) {
  const int32_t y = RowOf(3);  // the input "2+3" of the second group
  Touch(EVENT_TAP, 10, y);
  EXPECT_EQ(list->selection, 3);
  EXPECT_EQ(desktop->GetFocus(0), list);
  Touch(EVENT_TAP, 10, y);  // the selected line again: onto the entry line
  EXPECT_EQ(list->selection, -1);
  EXPECT_EQ(desktop->GetFocus(0), static_cast<Cwindow*>(line));
  EXPECT_EQ(Narrow(LineText()), "2+3");
  desktop->SetFocus(list);
  EXPECT_EQ(list->LineAt(10, 19), -1);
  Touch(EVENT_TAP, 10, 10);
  EXPECT_EQ(list->selection, -1);
}

TEST_F(HomeTouch, TheLineWhoseSpanHoldsThePointIsPreferred) {
  // "2+3" and its result share one row: the left end is the input, the right end the result.
  const int32_t y = RowOf(2);
  ASSERT_EQ(RowOf(3), y);
  EXPECT_EQ(list->LineAt(5, y), 3);
  EXPECT_EQ(list->LineAt(315, y), 2);
  EXPECT_EQ(list->LineAt(200, y), 2);  // neither span: the first line of the group on that row
}

// A form under the list in the hit search, editing its field in the lent line: a tap that lands on
// the list is not the list's, so the edit, its owner and the focus stay the form's.
TEST_F(HomeTouch, ATapWhileAnotherWindowEditsInTheLineLeavesTheEditAlone) {
  Cwindow form(desktop, 0, 0, desktop->Width(), 200);
  WindowEvent typed = MakeTextEvent(u"8");
  line->BeginFieldEdit(&form, nullptr, nullptr, &typed, 0, 0, nullptr, 0, 0);
  ASSERT_EQ(desktop->GetFocus(0), static_cast<Cwindow*>(line));
  for (uint32_t type : {EVENT_POINTER_DOWN, EVENT_POINTER_UP, EVENT_TAP}) EXPECT_EQ(Touch(type, 10, RowOf(3)), 0);
  EXPECT_EQ(list->selection, -1);
  EXPECT_EQ(desktop->GetFocus(0), static_cast<Cwindow*>(line));
  EXPECT_EQ(line->Owner(), &form);
  EXPECT_EQ(Narrow(LineText()), "8");
  line->EndFieldEdit(&form);
}

TEST_F(HomeTouch, ALongPressShowsTheSelectedEntry) {
  list->Select(4, 0);
  Touch(EVENT_LONG_PRESS, 10, 100);
  EXPECT_EQ(Recorded().shown, std::vector<int32_t>{4});
}

}  // namespace
