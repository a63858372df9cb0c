// Deleting a figure with what depends on it, after the user's confirmation in a message box.
#include "frozen_desktop.h"
#include "geometry_fixture.h"
#include "ui/messagebox/messagebox.h"

namespace geotest {
namespace {

using namespace geometry;

// Exercises GeoDeleteFigure on small figures. When other objects depend on the figure, the call
// returns 0 and leaves a message box open; closing that box with MESSAGE_OK does the removal and
// runs the callback, while MESSAGE_CANCEL leaves everything as it was. A deletion that needs no
// question returns 1 and updates the caller's index itself. The callback's result lands in
// g_doneIndex, where −2 means "not called", because −1 is a real answer for an emptied figure.
int32_t g_doneIndex = -2;
void Done(GeometryState*, int32_t index) { g_doneIndex = index; }

class GeoDelete : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the screen would open on a half-built fixture.
    if (HasFatalFailure()) return;
    screen_.Open();
    g_doneIndex = -2;
  }
  // A test that stopped early may leave its question open. It is cancelled while the desktop still
  // exists, since Box() finds it through the desktop's focus; the base fixture goes last, the
  // reverse of SetUp.
  void TearDown() override {
    while (CMessageBox* box = Box()) CMessageBox::Close(box, MESSAGE_CANCEL);
    screen_.Close();
    mirel::host::FreezeClock(false);
    GeoTest::TearDown();
  }
  // Null when there is no desktop, or when the focus is on nothing or on something other than a
  // message box, so the tests read null as "nothing was asked".
  static CMessageBox* Box() { return gDesktop ? dynamic_cast<CMessageBox*>(gDesktop->GetFocus(0)) : nullptr; }
  // GA, GB points; GC:=segment(GA,GB), GD:=midpoint(GA,GB), GE:=segment(GD,GB) and GG, which
  // names none of them.
  void Figure() {
    Add(u"point(0,0)", "GA");
    Add(u"point(4,0)", "GB");
    Add(u"segment(GA,GB)", "GC");
    Add(u"midpoint(GA,GB)", "GD");
    Add(u"segment(GD,GB)", "GE");
    Add(u"point(1,1)", "GG");
  }

  frameworktest::FrozenDesktop screen_;
};

TEST_F(GeoDelete, ThePrintedDependentsAreAskedAboutAndNoChangesNothing) {
  Figure();
  std::vector<int32_t> indexes;
  void* names = nullptr;
  GeoDependents(s_, 0, &names, &indexes);
  EXPECT_EQ(TextOwned(names), "[GA,GC,GD,GE]");
  // GE names only GD and GB, so index 4 is here only if dependents of dependents are followed.
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 2, 3, 4})) << "GE through GD";
  const std::string before = Text(s_->definitions);
  int32_t index = 0;
  EXPECT_EQ(GeoDeleteFigure(s_, &index, Done), 0);
  CMessageBox* box = Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Narrow(box->Text()), "Confirm Clearing GA,GC,GD,GE");
  CMessageBox::Close(box, MESSAGE_CANCEL);
  EXPECT_EQ(Text(s_->definitions), before);
  EXPECT_EQ(g_doneIndex, -2);
  EXPECT_EQ(GeoCount(s_->undo[0]), -1) << "no snapshot";
}

TEST_F(GeoDelete, YesRemovesThemHighestFirstAfterASnapshot) {
  Figure();
  const std::string before = Text(s_->definitions);
  int32_t index = 0;
  EXPECT_EQ(GeoDeleteFigure(s_, &index, Done), 0);
  ASSERT_NE(Box(), nullptr);
  CMessageBox::Close(Box(), MESSAGE_OK);
  // Of indexes 0 to 5, the four at 0, 2, 3 and 4 go. Removed from the low end they would shift:
  // with 0 gone, index 2 is GD and no longer GC.
  EXPECT_EQ(Names(), (std::vector<std::string>{"GB", "GG"}));
  EXPECT_EQ(GeoCount(s_->shown), 2);
  EXPECT_EQ(g_doneIndex, 0);
  CasRef snapshot(CasVectorElement(s_->undo[0], 0));
  EXPECT_EQ(Text(snapshot.get()), before) << "the figure as it was before";
  // The values follow at the next recomputation (its length differs: the full path).
  GeoRecompute(s_);
  EXPECT_EQ(GeoCount(s_->values), 2);
}

TEST_F(GeoDelete, ATraceDefinitionGoesWithoutAskingAndTheLastObjectLeavesMinusOne) {
  Add(u"point(1,2)", "GA");
  Add(u"trace(GA)", "GB");
  int32_t index = 1;
  EXPECT_EQ(GeoDeleteFigure(s_, &index), 1);
  EXPECT_EQ(Box(), nullptr);
  EXPECT_EQ(Names(), std::vector<std::string>{"GA"});
  EXPECT_EQ(index, 0) << "past the end: the last figure";
  // A snapshot is a list of three parts with the definitions first, so this 3 is not a count of
  // figures; there were two.
  EXPECT_EQ(GeoCount(s_->undo[0]), 3) << "snapshot first";
  index = 0;
  EXPECT_EQ(GeoDeleteFigure(s_, &index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(GeoCount(s_->definitions), 0);
  index = 0;
  EXPECT_EQ(GeoDeleteFigure(s_, &index), 0) << "an index outside the figure";
}

}  // namespace
}  // namespace geotest
