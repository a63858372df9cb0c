// The default size hook of the shared entry line below its owner: the request is cut so that the
// owner keeps its reserve, and the two share the owner's top to the line's bottom.
#include "tests/home/entryline_fixture.h"

namespace hometest {
namespace {

TEST_F(EntryLineTest, TheSizeHookCutsARequestToLeaveTheOwnerItsReserve) {
  struct Case {
    int32_t requested, reserve;
    int32_t lineHeight;  // expected
  } cases[] = {
      {30, 40, 30},    // fits
      {170, 40, 150},  // cut: the shared area is 190 high
      {500, 0, 190},
      {-5, 40, 0},
      {190, 190, 0},
  };
  Cwindow owner(gDesktop, 0, 20, 320, 170);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    owner.SetGeometry(320, 170, 0, 20);
    line_->SetGeometry(320, 20, 0, 190);  // the shared area: rows 20 to 209
    line_->previousFocus = &owner;
    line_->requestedHeight = c.reserve;
    EntryLineSizeCallback(line_, 0, c.requested);
    EXPECT_EQ(line_->height, c.lineHeight);
    EXPECT_EQ(line_->y, 20 + 190 - c.lineHeight);
    EXPECT_EQ(line_->x, 0);
    EXPECT_EQ(line_->width, 320);
    EXPECT_EQ(owner.y, 20);
    EXPECT_EQ(owner.height, 190 - c.lineHeight);
    EXPECT_GE(owner.height, c.reserve);
  }
  // A line without an owner, or no line, is left alone.
  line_->previousFocus = nullptr;
  line_->SetGeometry(320, 20, 0, 190);
  EntryLineSizeCallback(line_, 0, 100);
  EXPECT_EQ(line_->height, 20);
  EntryLineSizeCallback(nullptr, 0, 100);
}

}  // namespace
}  // namespace hometest
