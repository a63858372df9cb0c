// Unit cells and menu rows drawn as formulas of the shared cache: the measure and draw the menus
// borrow, and a picture of a units grid in a desktop.
#include <filesystem>
#include <string>
#include <vector>

#include "core/eventloop/messagequeue.h"
#include "eqw/formula/formulacache.h"
#include "eqw/views/menuformulas.h"
#include "host/frame.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/golden_image.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/unitsmenu.h"

namespace eqwtest {
namespace {

class MenuFormulas : public EqwTest {
 protected:
  void SetUp() override {
    EqwTest::SetUp();
    MessageQueue::Init(&queue_);
    gMessageQueue = &queue_;
    desktop_ = std::make_unique<CDesktop>(320, 240);
    gDesktop = desktop_.get();
    InstallMenuFormulas();
  }
  void TearDown() override {
    CloseFocusedChoosers();
    gDesktop = nullptr;
    desktop_.reset();
    gMessageQueue = nullptr;
    MessageQueue::Destroy(&queue_);
    InstallMenuFormulaLinks({});
    TheFormulaCache().Reset();
    EqwTest::TearDown();
  }
  MessageQueue queue_;
  std::unique_ptr<CDesktop> desktop_;
};

TEST_F(MenuFormulas, TheCacheGivesOneFormulaPerTextAtTheAskedSize) {
  int32_t w2 = 0, h2 = 0, w4 = 0, h4 = 0;
  ASSERT_EQ(MeasureMenuFormula(u"kg/(m*s\u00B2)", 2, &w2, &h2), 1);
  const FormulaCacheSlot* slot = TheFormulaCache().FindOrAddText(u"kg/(m*s\u00B2)");
  ASSERT_NE(slot, nullptr);
  const CFormula* first = slot->formula;
  EXPECT_EQ(first->context.fontSize, 2);
  ASSERT_EQ(MeasureMenuFormula(u"kg/(m*s\u00B2)", 4, &w4, &h4), 1);
  EXPECT_EQ(TheFormulaCache().FindOrAddText(u"kg/(m*s\u00B2)")->formula, first) << "no second formula";
  EXPECT_EQ(first->context.fontSize, 4);
  EXPECT_GE(w4, w2);
  // A fraction stands taller than the one-line m².
  int32_t w = 0, h = 0;
  ASSERT_EQ(MeasureMenuFormula(u"m\u00B2", 2, &w, &h), 1);
  EXPECT_GT(h2, h);
  EXPECT_EQ(MeasureMenuFormula(u"", 2, &w, &h), 0);
}

TEST_F(MenuFormulas, FormulaRowsMeasureWithTheirMargins) {
  int32_t fw = 0, fh = 0;
  ASSERT_EQ(MeasureMenuFormula(u"x/2", 3, &fw, &fh), 1);
  TChooseItem row;
  row.item = ITEM_TEXT;
  row.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"x/2"; };
  int32_t w = 0, h = 0;
  ASSERT_EQ(FORMULA_ROW_OPS.measure(nullptr, &row, &w, &h, 0, 0), 1);
  EXPECT_EQ(w, fw + 4 + 7);
  EXPECT_EQ(h, fh + 8);
}

int32_t IgnoreUnit(CalcState*, const char16_t*) { return 1; }

TEST_F(MenuFormulas, AUnitsGridShowsItsUnitsAsFormulas) {
  CChoose2* list = OpenUnitsMenu(1, IgnoreUnit);
  ASSERT_NE(list, nullptr);
  list->SetSelection(11);  // Pressure
  list->Notify(CHOOSE_PICK, 11);
  CChoose2* grid = GetFocusedChooser();
  ASSERT_NE(grid, list);
  ASSERT_TRUE(grid->IsGrid());
  grid->SetSelection(4);
  desktop_->PaintTree();
  // The first cell holds kg/(m*s²) without its outer brackets: ink of colour 305 in two rows
  // (numerator and denominator) around the fraction bar.
  const uint16_t ink = DesktopThemeColour(305);
  int32_t inkRows = 0;
  for (int32_t y = 0; y < grid->cellHeight; ++y) {
    bool any = false;
    for (int32_t x = 0; x < grid->cellWidth; ++x)
      if (grid->GetPixel(x + grid->leftInset, y + grid->ContentTop()) == ink) any = true;
    inkRows += any ? 1 : 0;
  }
  EXPECT_GT(inkRows, 12) << "a two-storey formula, not one line of text";
  const std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "pictures";
  std::filesystem::create_directories(dir);
  EXPECT_EQ(devicefw_host::WritePng((dir / "u8-units.png").string(), RootPixels(desktop_.get())), "");
}

}  // namespace
}  // namespace eqwtest
