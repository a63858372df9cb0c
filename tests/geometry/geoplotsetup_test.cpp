// The Plot Setup form: each range field stores into the window with the width rule, a field reset
// takes its default, the check boxes set the label bits, and the form's reset the defaults.
#include "apps/geometry/geoplotsetup.h"
#include "frozen_desktop.h"
#include "geometry_fixture.h"
#include "numbers/conversions.h"
#include "ui/forms/dialog.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoPlotSetup : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    if (HasFatalFailure()) return;
    screen_.Open();
    const AppViewEntry& row = app_->header.record->views[APP_VIEW_PLOT_SETUP];
    ASSERT_NE(row.openHook, nullptr);
    ASSERT_EQ(row.openHook(&row), 1);
    form_ = GetFocusedDialog();
    if (!form_) form_ = dynamic_cast<Cdialog*>(core_->viewWindow);
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override {
    delete form_;
    core_->viewWindow = nullptr;
    screen_.Close();
    mirel::host::FreezeClock(false);
    GeoTest::TearDown();
  }
  void Store(uint32_t field, double value) {
    BcdReal x;
    DoubleToBcd(value, &x);
    form_->SelectItem(FORM_ITEM_EDIT, field);
    form_->StoreReal(x);
  }
  double Field(uint32_t field) { return BcdToDouble(&form_->state->editReals[field]); }
  void ToOptions() { form_->GoToPage(form_->page->nextPage, form_->state->next); }
  void Check(uint32_t box, int32_t on) {
    form_->SelectItem(FORM_ITEM_CHECK_BOX, box);
    form_->SetCheckBox(on);
  }

  frameworktest::FrozenDesktop screen_;
  Cdialog* form_ = nullptr;
};

TEST_F(GeoPlotSetup, TheRangeFieldsShowAndStoreTheWindow) {
  EXPECT_EQ(form_->PageCount(), 2);
  const double shown[4] = {-14.3, 14.3, -10.1, 10.1};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Field(i), shown[i]) << i;
  Store(0, -3);
  Store(1, 7);
  Store(2, -2);
  Store(3, 5);
  EXPECT_EQ(s_->Xmin(), -3);
  EXPECT_EQ(s_->Xmax(), 7);
  EXPECT_EQ(s_->Ymin(), -2);
  EXPECT_EQ(s_->Ymax(), 5);
  Store(1, 1e6);  // the width rule: Xmin follows
  EXPECT_EQ(s_->Xmin(), 990000);
  EXPECT_NEAR(Field(0), 990000, 1e-6) << "the field shows what the window took";
  EXPECT_NE(app_->flags & APP_FLAG_STATE_CHANGED, 0u);
  // A field reset to its default.
  form_->SelectItem(FORM_ITEM_EDIT, 3);
  form_->ResetCurrentItem();
  EXPECT_EQ(s_->Ymax(), 10.1);
  EXPECT_EQ(Field(3), 10.1);
}

TEST_F(GeoPlotSetup, TheLabelBoxesSetAndClearTheirBits) {
  ToOptions();
  EXPECT_EQ(form_->IsChecked(0), 1);
  EXPECT_EQ(form_->IsChecked(1), 1);
  Check(2, 1);  // Function Labels on: bits 0 and 1
  EXPECT_EQ(s_->labelMode, 3u);
  Check(1, 0);  // Labels off: both off
  EXPECT_EQ(s_->labelMode, 0u);
  EXPECT_EQ(form_->IsChecked(2), 0) << "function labels went off with the labels";
  Check(1, 1);
  EXPECT_EQ(s_->labelMode, 1u);
  Check(2, 1);
  Check(2, 0);
  EXPECT_EQ(s_->labelMode, 1u);
  Check(0, 0);
  Check(3, 1);
  EXPECT_EQ(s_->axes, 0u);
  EXPECT_EQ(s_->shortcuts, 1);
}

TEST_F(GeoPlotSetup, ResettingTheFormRestoresTheDefaults) {
  Store(0, -3);
  s_->window[GEO_LABEL_MARGIN] = 5;
  ToOptions();
  Check(0, 0);
  Check(2, 1);
  Check(3, 1);
  form_->ResetPage(FORM_EVENT_CLEARED);
  for (uint32_t i = 0; i < GEO_WINDOW_DOUBLES; ++i)
    if (i != GEO_XTICK && i != GEO_YTICK) EXPECT_EQ(s_->window[i], GEO_DEFAULT_WINDOW[i]) << i;
  EXPECT_EQ(s_->axes, 1u);
  EXPECT_EQ(s_->labelMode, 1u);
  EXPECT_EQ(s_->shortcuts, 0);
  EXPECT_EQ(form_->IsChecked(0), 1);
  EXPECT_EQ(form_->IsChecked(3), 0);
  // The range page shows the defaults too.
  form_->GoToPage(form_->page->previousPage, form_->state->previous);
  EXPECT_EQ(Field(0), -14.3);
}

}  // namespace
}  // namespace geotest
