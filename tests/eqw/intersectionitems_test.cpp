// The implicit plot's intersection items over a fake sketch of plotted V1 … V9, V0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eqw/views/intersectionitems.h"
#include "view_test_support.h"

namespace {

using viewtest::Text;

// The tests call the item functions directly and read the outcome from three places: the returned
// texts, the option stored in the core, and the list of redraw arguments. The plot sketch hooks
// are replaced with lambdas that cast the opaque pointers back to the fakes, so the code under
// test sees ten relations with the digits 1 to 9 and then 0. The hooks outlive a test, so the
// fixture saves them before the change and puts them back afterwards. Each test sets the traced
// relation before it asks for items, because that index decides which one is skipped.
struct FakeSketch {
  std::vector<int32_t> digits{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  std::vector<int32_t> redraws;  // the argument of each redraw
  uint8_t selection = 0;
};
struct FakeMenu {
  uint8_t level;
};

class IntersectionItemsTest : public viewtest::CoreTest {
 protected:
  void SetUp() override {
    viewtest::CoreTest::SetUp();
    saved_ = GetPlotSketchHooks();
    PlotSketchHooks* h = MutablePlotSketchHooks();
    h->relationCount = [](const void* s) { return static_cast<int32_t>(static_cast<const FakeSketch*>(s)->digits.size()); };
    h->relationDigit = [](const void* s, int32_t i) { return static_cast<const FakeSketch*>(s)->digits.at(i); };
    h->redraw = [](void* s, int32_t with) { static_cast<FakeSketch*>(s)->redraws.push_back(with); };
    h->selectionByte = [](const void* s) { return static_cast<const FakeSketch*>(s)->selection; };
    h->menuLevel = [](const void* m) { return static_cast<const FakeMenu*>(m)->level; };
    core_->plotSketch = &sketch_;
    // A start value unlike the options chosen below, so a test can tell that a call left the
    // option alone.
    core_->intersectionOption = 0x1234;
  }
  void TearDown() override {
    *MutablePlotSketchHooks() = saved_;
    viewtest::CoreTest::TearDown();
  }
  std::vector<std::u16string> Items(const char16_t* (*text)(int32_t)) {
    std::vector<std::u16string> items;
    // Each text is copied before the next call, since the items are written into the core's one
    // text buffer.
    for (int32_t i = 0; i < 10; ++i) items.push_back(Text(text(i)));
    return items;
  }
  FakeSketch sketch_;
  PlotSketchHooks saved_;
};

TEST_F(IntersectionItemsTest, TheTracedRelationIsLeftOut) {
  core_->tracedRelation = 2;  // V3
  EXPECT_EQ(Items(IntersectionItemText), (std::vector<std::u16string>{u"V1", u"V2", u"V4", u"V5", u"V6", u"V7", u"V8",
                                                                      u"V9", u"V0", u"<null>"}));
  EXPECT_EQ(Items(RelationItemText), (std::vector<std::u16string>{u"V1", u"V2", u"V3", u"V4", u"V5", u"V6", u"V7",
                                                                  u"V8", u"V9", u"V0"}));
  EXPECT_EQ(IntersectionItemText(0), core_->textBuffer);
  EXPECT_EQ(Text(IntersectionMenuTitle()), u"Intersections with V3");
  // Item 2 of the shortened list is V4, index 3 in the full list: from the traced index 2 on, an
  // item's index moves up by one. Item 1 lies before it and stays 1.
  ChooseIntersectionWith(2);
  EXPECT_EQ(core_->intersectionOption, INTERSECTION_OPTION_WITH + 3);  // V4's index
  EXPECT_EQ(sketch_.redraws, std::vector<int32_t>{1});
  ChooseIntersectionWith(1);
  EXPECT_EQ(core_->intersectionOption, INTERSECTION_OPTION_WITH + 1);
}

TEST_F(IntersectionItemsTest, NoTracedRelationSkipsNothing) {
  core_->tracedRelation = -1;
  EXPECT_EQ(Items(IntersectionItemText), Items(RelationItemText));
  ChooseIntersectionWith(2);
  EXPECT_EQ(core_->intersectionOption, INTERSECTION_OPTION_WITH + 2);
  EXPECT_EQ(Text(IntersectionMenuTitle()), u"Intersections with \u25C7");
}

TEST_F(IntersectionItemsTest, ModeItemsAndCount) {
  core_->tracedRelation = 0;
  ChooseIntersectionMode(0);
  EXPECT_EQ(core_->intersectionOption, 0x1234u);
  ChooseIntersectionMode(3);
  // Modes 3 and -1 are out of range and do not even redraw; the single 0 in the list comes from
  // mode 0.
  ChooseIntersectionMode(-1);
  EXPECT_EQ(core_->intersectionOption, 0x1234u);
  EXPECT_EQ(sketch_.redraws, std::vector<int32_t>{0});
  ChooseIntersectionMode(2);
  EXPECT_EQ(core_->intersectionOption, INTERSECTION_OPTION_MODE);
  ChooseIntersectionMode(1);
  EXPECT_EQ(core_->intersectionOption, INTERSECTION_OPTION_NONE);
  EXPECT_EQ(sketch_.redraws, (std::vector<int32_t>{0, 1, 1}));
  SetIntersectionOption(0x805);
  EXPECT_EQ(core_->intersectionOption, 0x805u);

  // Five items, one more from level 2 on, one fewer with a nonzero selection byte: level 2 with
  // selection 1 gives 5 + 1 - 1 = 5.
  struct Case {
    uint8_t level, selection;
    int32_t count;
  } cases[] = {{0, 0, 5}, {1, 0, 5}, {2, 0, 6}, {7, 0, 6}, {2, 1, 5}, {1, 1, 4}, {0, 9, 4}};
  for (const Case& c : cases) {
    FakeMenu menu{c.level};
    sketch_.selection = c.selection;
    EXPECT_EQ(PlotMenuItemCount(&menu), c.count) << int(c.level) << " " << int(c.selection);
  }
}

}  // namespace
