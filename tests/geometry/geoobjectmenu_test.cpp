// The object commands of the Plot view: the colour grid, the caption, fill and hide toggles, the
// trace toggle and the rename, read back from the definitions and from the painted frame.
#include <string>
#include <vector>

#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geocomputations.h"
#include "apps/geometry/geoentry.h"
#include "apps/geometry/geoobjectmenu.h"
#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "ui/choosers/chooser.h"
#include "ui/menus/toolboxpopup.h"
#include "ui/plotviews/colourcell.h"
#include "geoplot_view_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

// Drives the object commands on an open Plot view and checks what they leave in the CAS
// definitions, the view's state and the painted pixels. SetUp adds a fixed figure which the tests
// address by definition index: 0 to 2 are the points, 3 the segment GD and 4 the triangle GE, so
// the order of the Add calls matters. Run hands a command the definition at an index, Attribute
// reads back the display word, and CountOnRow repaints before it counts. Choosers and entry edits
// still open at the end are closed by the inherited TearDown.
class GeoObjectMenuTest : public GeoEntryLineView {
 protected:
  void SetUp() override {
    GeoEntryLineView::SetUp();
    if (HasFatalFailure()) return;
    Open();
    gDesktop->SetFocus(view_);
    Add(u"point(-4,-2)", "GA");
    Add(u"point(4,-2)", "GB");
    Add(u"point(0,3)", "GC");
    Add(u"segment(point(-4,-4),point(4,-4))", "GD");
    Add(u"triangle(GA,GB,GC)", "GE");
  }
  void Run(int32_t command, int32_t index) {
    CasRef d(CasVectorElement(s_->definitions, index));
    GeoRunObjectCommand(command, d.get());
  }
  std::string Definition(int32_t i) { return TextOwned(CasVectorElement(s_->definitions, i)); }
  // Part 0 of the sto is its expression, and stripping the display option hands the attribute word
  // back through a. The starting -1 remains if no word is written.
  int32_t Attribute(int32_t index) {
    CasRef d(CasVectorElement(s_->definitions, index));
    CasRef e(CasGeoPart(d.get(), 0));
    int32_t a = -1;
    CasRef bare(CasGeoWithoutDisplay(e.get(), &a));
    return a;
  }
  static void Key(Cwindow* w, uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    w->OnKey(&e);
  }
  // Pixels of the colour along the segment's row, from x0 to x1.
  int32_t CountOnRow(double wy, double wx0, double wx1, uint16_t colour) {
    Paint();
    double px, py, x0, y, x1;
    view_->Densities(&px, &py);
    view_->WorldToPixel(wx0, wy, px, py, &x0, &y);
    view_->WorldToPixel(wx1, wy, px, py, &x1, &y);
    int32_t n = 0;
    // At the default window's 10 pixels a unit, -4 to 4 spans 80 pixels, and the inset of 6 at
    // each end leaves 68 columns. Three rows are read around the rounded y, so a thicker line can
    // count up to three times in a column.
    for (int32_t x = int32_t(x0) + 6; x < int32_t(x1) - 6; ++x)
      for (int32_t dy = -1; dy <= 1; ++dy) n += Pixel(x, int32_t(std::lround(y)) + dy) == colour;
    return n;
  }

};

TEST_F(GeoObjectMenuTest, TheMenuListsItsFiveCommandsAndTheGridItsSixColours) {
  const TChooseItem* menu = GeoObjectMenuItems();
  ASSERT_EQ(menu->count, uint32_t(GEO_OBJECT_COMMANDS));
  std::vector<std::string> texts;
  for (int32_t i = 0; i < GEO_OBJECT_COMMANDS; ++i) texts.push_back(Narrow(GetLangString(menu->getEntry(nullptr, i)->TextId())));
  EXPECT_EQ(texts, (std::vector<std::string>{"Change Color", "Toggle Caption", "Fill with Color", "Hide Object", "Rename"}));
  for (int32_t c = 0; c < GEO_COLOUR_CELLS; ++c) {
    SCOPED_TRACE(c);
    const TChooseItem* cell = GeoColourCell(nullptr, c);
    ASSERT_NE(cell, nullptr);
    // Cells count from 0 and colours from 1: cell 2 holds GeoColour(3).
    EXPECT_EQ(ColourCellColour(cell), GeoColour(c + 1));
  }
  EXPECT_EQ(GeoColourCell(nullptr, GEO_COLOUR_CELLS), nullptr);
  // Choosing a command offers every definition when nothing is selected.
  GeoObjectMenu(nullptr, CHOOSE_PICK, GEO_HIDE);
  EXPECT_EQ(GeoChooserRows().size(), 5u);
}

TEST_F(GeoObjectMenuTest, ACellOfTheGridRecoloursTheSegment) {
  const uint16_t yellow = GeoColour(3);
  // Counted before the change, so that pixels already yellow on this row are not taken for the
  // recoloured segment.
  const int32_t before = CountOnRow(-4, -4, 4, yellow);
  Run(GEO_CHANGE_COLOUR, 3);
  CChoose2* grid = GetFocusedChooser();
  ASSERT_NE(grid, nullptr);
  Key(grid, 8);
  Key(grid, 8);
  Key(grid, 30);  // the third cell
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  // The low four bits of the attribute hold the colour. Two steps from cell 0 reach cell 2, which
  // is colour 3.
  EXPECT_EQ(Attribute(3) & 0xF, 3);
  EXPECT_GT(CountOnRow(-4, -4, 4, yellow), before + 20) << Definition(3);
}

TEST_F(GeoObjectMenuTest, CaptionFillAndHideToggleTheirBits) {
  const int32_t a = Attribute(4);
  Run(GEO_TOGGLE_CAPTION, 4);
  // Compared as unsigned because bit 31, set while the name is hidden, is the sign bit of an
  // int32_t.
  EXPECT_EQ(uint32_t(Attribute(4)), uint32_t(a) ^ (1u << 31));
  Run(GEO_TOGGLE_CAPTION, 4);
  EXPECT_EQ(Attribute(4), a);
  Run(GEO_FILL, 4);
  EXPECT_EQ(uint32_t(Attribute(4)), uint32_t(a) ^ (1u << 30));
  // The triangle's inside is filled in its colour.
  Paint();
  double px, py, x, y;
  view_->Densities(&px, &py);
  view_->WorldToPixel(0, 0, px, py, &x, &y);
  EXPECT_NE(Pixel(int32_t(x), int32_t(y)), view_->backgroundColour);
  Run(GEO_HIDE, 3);
  // The shown list runs parallel to the definitions, so entry 3 is the flag of GD.
  CasRef flag(CasVectorElement(s_->shown, 3));
  int32_t shown = -1;
  EXPECT_TRUE(CasGeoIntegerOf(flag.get(), &shown));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(view_->dragName ? Text(view_->dragName.get()) : "", "GD");
  EXPECT_EQ(s_->currentFigure, 3);
}

TEST_F(GeoObjectMenuTest, TheTraceToggleAddsAndRemovesTraceOfTheDraggedName) {
  Run(GEO_HIDE, 0);  // dragName GA, currentFigure 0
  GeoChangeAttribute(2, 0);
  ASSERT_EQ(GeoCount(s_->definitions), 6);
  EXPECT_NE(TextOwned(CasVectorElement(s_->definitions, 5)).find("trace(GA)"), std::string::npos);
  // Set back to GA's index so that the second toggle starts from the same figure as the first,
  // whatever the append left here.
  s_->currentFigure = 0;
  GeoChangeAttribute(2, 0);
  EXPECT_EQ(GeoCount(s_->definitions), 5);
}

TEST_F(GeoObjectMenuTest, RenameOpensTheEntryWithTheNameAndOkRenames) {
  Run(GEO_RENAME, 0);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(s_->renamePending, 1);
  char16_t* t = line_->CopyText();
  EXPECT_EQ(Narrow(t ? t : u""), "GA");
  MemFree(t);
  line_->SetText(u"P");
  GeoEntryOk();
  // The new name takes the old one's place at index 0, and the other definitions keep their order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"P", "GB", "GC", "GD", "GE"}));
}

}  // namespace
}  // namespace geotest

namespace geotest {
namespace {

TEST_F(GeoObjectMenuTest, TheContextMenuOfThePlotViewEndsWithTheFiveCommands) {
  CChoose2* menu = OpenToolboxPopup(view_, 5, 5);
  ASSERT_NE(menu, nullptr);
  const int32_t n = ChooserItemCount(menu->description, menu);
  ASSERT_GE(n, GEO_OBJECT_COMMANDS);
  // Other entries may come before the object commands, so the count is only bounded from below and
  // the last item is found from the end.
  const TChooseItem* last = ChooserGetItem(menu->description, menu, n - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(Narrow(GetLangString(last->TextId())), "Rename");
  EXPECT_EQ(gDesktop->GetFocus(0), static_cast<Cwindow*>(menu));
}

}  // namespace
}  // namespace geotest
