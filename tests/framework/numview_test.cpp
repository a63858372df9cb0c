// The Function app's Num view as the shared hooks open it: its cells against a decimal oracle, its
// geometry and widths, navigation, keys and touch, its state, and the shared hooks of the views
// tables around it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/descriptoritems.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "core/eventloop/windowevent.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "framework_test_support.h"
#include "frozen_desktop.h"
#include "language/languageservices.h"
#include "language/parser/parserservices.h"
#include "language/printer/printservices.h"
#include "runner/langrunner.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"
#include "ui/plotviews/numviewcreate.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/services/viewposition.h"
#include "ui/windows/keycodes.h"
#include "core/memory.h"
#include "ui/windows/windowflags.h"
#include "window_fixture.h"
#include "apps/framework/numview/tableview.h"
#include "apps/framework/plot/functionsketch.h"
#include "ui/plotviews/plottable.h"
#include "ui/plotviews/sketch.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "core/entry/entrylinks.h"
#include "ui/choosers/chooser.h"
#include "ui/menubar/softkeys.h"
#include "ui/fonts/drawtext.h"
#include "numbers/vars.h"
#include "numbers/valueconversions.h"
#include "ui/choosers/chooserflags.h"
#include "ui/forms/formservices.h"
#include "core/langtext.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "platform/mirel/mirel_host.h"
#include "numbers/packed.h"
#include "apps/framework/numview/cellpainterhooks.h"
#include "eqw/views/equationlist.h"
#include "eqw/views/plotutilities.h"
#include "ui/choosers/choosers.h"
#include "ui/fonts/measuretext.h"
#include "ui/menubar/menubar.h"
#include "apps/framework/plot/plotmenu.h"
#include "ui/plotviews/plotsubforms.h"

namespace {

std::string Narrow8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Text(const BcdReal& x) { return bcdtest::ScientificText(x); }
std::string IntegerText(const BcdReal& x) { return std::to_string(BcdToInt(&x)); }

WindowEvent Key(uint8_t code) {
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = code;
  return e;
}

WindowEvent Pointer(uint32_t type, int32_t x, int32_t y, int32_t totalX = 0, int32_t totalY = 0) {
  WindowEvent e;
  e.type = type;
  e.words[0] = PackPoint(x, y);
  e.words[1] = PackPoint(totalX, totalY);
  return e;
}

// The Function app's plot over its checked functions with the Function split table.
class SplitModel : public Grapher::CPlotModel {
 public:
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new Grapher::CFunctionSketch(placement, this);
  }
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override {
    return Grapher::CreateSplitTable(appIndex, this, placement);
  }
  void SetupXRange(PlotRange* out) override { PlotSetupXRange(out); }
  void SetupXStep(BcdReal* out) override { PlotSetupXStep(out); }
  int32_t PlotHelpTopic() override { return 0; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
  uint32_t appIndex = 0;
};

class NumViewTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(frameworktest::OpenTestFlash("devicefw-numview-", &flash_));
    ResetStartupServices();
    InstallAppsStartup();
    parser_ = CurrentParserServices();
    print_ = CurrentPrintServices();
    InstallLanguageServices();
    InstallAppVariables();
    UseCore();
    RebuildAppList();
    app_ = FindAppInstance(core.get(), u"Function");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
    Grapher::InstallDescriptorPlotItems();
  }
  void TearDown() override {
    LeaveNumView(nullptr);
    LeaveViewWindow(nullptr);
    line_.Close(core.get());
    Grapher::InstallPlotListBuilder(nullptr);
    // The plot's leave stores the trace point as the user variables X and Y; Shift+View copies.
    while (core->userVariableCount > 0) DeleteUserVariable(core.get(), core->userVariableCount - 1);
    MemFree(core->clipboard);
    core->clipboard = nullptr;
    frameworktest::DestroyAppList(core.get());
    WindowTest::TearDown();
    SetParserServices(&parser_);
    SetPrintServices(&print_);
    ResetStartupServices();
    frameworktest::CloseTestFlash(flash_);
  }
  // The definitions made and checked, each in its order.
  void Define(const std::vector<std::u16string>& lines) {
    for (const std::u16string& l : lines) RunLanguageLine(l);
    void* state = CAppInstance::StateForWrite(app_);
    SetStateWordAt(state, EQ_CHECK_WORD, StateWordAt(state, EQ_CHECK_WORD) | ((1u << lines.size()) - 1));
  }
  CNumView* Open() {
    return dynamic_cast<CNumView*>(OpenAppNumView(NUM_START_WORD_FUNCTION, u"X", 310, 59));
  }
  // The shared entry line over the desktop, lent as the firmware lends it.
  CCommandLine* UseEntryLine() { return line_.Open(core.get(), desktop); }
  const AppViewEntry* NumRow() const { return &app_->header.record->views[APP_VIEW_NUMERIC]; }
  static std::string Selected(ABCNumView* view, int32_t row, int32_t column) {
    view->selectedRow = row;
    view->selectedColumn = column;
    char16_t text[100];
    view->SelectedText(text, 100);
    return Narrow8(text);
  }

  std::filesystem::path flash_;
  frameworktest::LentEntryLine line_;
  ParserServices parser_{};
  PrintServices print_{};
  CAppInstance* app_ = nullptr;
};

// Every row's x and cells against the oracle's Home Standard texts; a move past the last row
// scrolls by one and Num Start follows the top row.
TEST_F(NumViewTest, TheFunctionTableMatchesTheOracleAndScrollsOneRowAtATime) {
  Define({u"F1:=\"X^2\"", u"F2:=\"1/X\""});
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(core->numWindow, view);
  EXPECT_EQ(view->DataColumnCount(), 2);
  EXPECT_EQ(std::u16string(view->DataColumnHeader(0)), u"F1");
  EXPECT_EQ(std::u16string(view->DataColumnHeader(1)), u"F2");
  EXPECT_EQ(std::u16string(view->FixedColumnHeader(0)), u"X");
  const int32_t rows = view->VisibleRows();
  ASSERT_GT(rows, 5);
  std::string got;
  for (int32_t r = 0; r < rows; ++r)
    got += Selected(view, r, 0) + "|" + Selected(view, r, 1) + "|" + Selected(view, r, 2) + "\n";
  const std::string cases = testsupport::TempCaseFile("numview-rows");
  std::ofstream(cases) << "rows 0 0.1 " << rows << " x square reciprocal\n";
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/framework/oracles/num_table.py", cases);
  ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
  EXPECT_EQ(got, oracle.output);

  view->selectedRow = rows - 1;
  view->selectedColumn = 0;
  ASSERT_TRUE(view->MoveRow(1));
  EXPECT_EQ(view->firstVisibleRow, 1);
  EXPECT_EQ(view->selectedRow, rows - 1);
  EXPECT_EQ(Text(view->columnDescription->start), Text(bcdtest::Num("0.1")));
  EXPECT_EQ(Text(view->viewStart), Text(bcdtest::Num("0"))) << "scrolling changes only the row offset";
  // Left, the setup goes back into the app's Num settings.
  LeaveNumView(nullptr);
  EXPECT_EQ(core->numWindow, nullptr);
  EXPECT_EQ(Text(StateReal(CAppInstance::State(app_), NUM_START_WORD_FUNCTION)), Text(bcdtest::Num("0.1")));
}

// Widths of one and two independent columns, visible rows of the three fonts with and without title
// bar, the shared font and no bottom line.
TEST_F(NumViewTest, GeometryAndWidths) {
  NumSetup setup{};
  setup.step = bcdtest::Num("1");
  struct Width {
    int32_t independent, visible, fixed, data;
  };
  const Width widths[] = {{1, 1, 65, 256}, {1, 2, 65, 128}, {1, 3, 65, 85}, {1, 4, 65, 64},
                          {2, 1, 59, 204}, {2, 2, 59, 102}, {2, 3, 59, 68}, {2, 4, 59, 51}};
  static Cbitmap* parent = nullptr;
  parent = desktop;
  const BitmapTemplate placement{&parent, 0, 0, 320, 219};
  for (const Width& w : widths) {
    struct TwoColumns : CNumView {
      using CNumView::CNumView;
      int32_t n = 1;
      int32_t FixedColumnCount() override { return n; }
    };
    TwoColumns view(placement, &setup, static_cast<NumDataSource*>(nullptr), 0, 0);
    view.n = w.independent;
    view.SetVisibleColumns(w.visible);
    const NumColumnWidths got = view.ColumnWidths();
    EXPECT_EQ(got.fixed, w.fixed) << w.independent << " " << w.visible;
    EXPECT_EQ(got.data, w.data) << w.independent << " " << w.visible;
  }
  // The three font sizes with and without the shared font and the bottom line; the title bar 20.
  for (int32_t size : {2, 3, 4}) {
    core->persistent.fontSize = size;
    for (uint32_t options : {0u, NUMVIEW_SHARED_FONT, NUMVIEW_NO_BOTTOM_LINE, NUMVIEW_SHARED_FONT | NUMVIEW_NO_BOTTOM_LINE}) {
      std::unique_ptr<CNumView> view(CNumView::Create(placement, &setup, nullptr, 0, options));
      const NumLayout layout = NumViewLayout(view.get());
      const int32_t h = layout.rowHeight - 1;
      const int32_t m = (options & NUMVIEW_SHARED_FONT) && !(options & NUMVIEW_NO_BOTTOM_LINE) ? 2 : 3;
      const int32_t top = h + m + 20 - 1;
      const int32_t bottom = (options & NUMVIEW_NO_BOTTOM_LINE) ? 219 - 1 : 219 - h - 2;
      EXPECT_EQ(layout.bodyTop, top) << size << " " << options;
      EXPECT_EQ(view->VisibleRows(), std::max(1, (bottom - top) / (h + 1))) << size << " " << options;
      const uint32_t font = view->flags & NUMVIEW_FONT_BITS;
      EXPECT_EQ(font, size == 2 ? 0u : size == 4 ? NUMVIEW_FONT_LARGE : NUMVIEW_FONT_MEDIUM);
      // Without a title bar (the split table) the header band starts at the top.
      Grapher::CTable::CTableView bare(placement, &setup, nullptr, options);
      const NumLayout plain = NumViewLayout(&bare);
      EXPECT_EQ(plain.bodyTop, h + m - 1) << size << " " << options;
      EXPECT_EQ(bare.VisibleRows(), std::max(1, (bottom - (h + m - 1)) / (h + 1))) << size << " " << options;
    }
  }
}

// Navigation: the nonnegative top row, the own table's end, paired columns, SelectColumn's scroll,
// the keys, drag and pinch and the tap.
TEST_F(NumViewTest, NavigationKeysAndTouch) {
  Define({u"F1:=\"X^2\"", u"F2:=\"1/X\"", u"F3:=\"X+1\"", u"F4:=\"X+2\"", u"F5:=\"X+3\"", u"F6:=\"X+4\""});
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->DataColumnCount(), 6);
  const int32_t flashes = Doubles().errorFlashes;
  // Nonnegative: no row above x = 0.
  view->flags |= NUMVIEW_NONNEGATIVE;
  EXPECT_FALSE(view->MoveRow(-1));
  WindowEvent up = Key(KEY_UP);
  EXPECT_EQ(view->OnKey(&up), 1);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  view->flags &= ~NUMVIEW_NONNEGATIVE;
  EXPECT_TRUE(view->MoveRow(-1)) << "without the option the table scrolls above 0";
  EXPECT_EQ(view->firstVisibleRow, -1);
  // Columns: single moves, SelectColumn scrolling the one visible column.
  view->selectedColumn = 0;
  view->SetFirstColumn(0);
  view->SetVisibleColumns(1);
  EXPECT_TRUE(view->MoveColumn(1));
  EXPECT_EQ(view->selectedColumn, 1);
  EXPECT_TRUE(view->MoveColumn(1));
  EXPECT_EQ(view->selectedColumn, 2);
  EXPECT_EQ(view->paintState.firstDataColumn, 1u) << "beyond the visible range: c − visible";
  view->SelectColumn(6);
  EXPECT_EQ(view->paintState.firstDataColumn, 5u);
  EXPECT_FALSE(view->MoveColumn(1)) << "past the last data column";
  view->SelectColumn(3);
  EXPECT_EQ(view->paintState.firstDataColumn, 2u) << "at or before the first visible: c − 1";
  // Paired: two at a time, single between the independent column and the first pair.
  view->flags |= NUMVIEW_PAIRED_COLUMNS;
  view->SetVisibleColumns(2);
  view->selectedColumn = 0;
  view->SetFirstColumn(0);
  EXPECT_TRUE(view->MoveColumn(1));
  EXPECT_EQ(view->selectedColumn, 1);
  EXPECT_TRUE(view->MoveColumn(1));
  EXPECT_EQ(view->selectedColumn, 3);
  EXPECT_EQ(view->paintState.firstDataColumn, 2u);
  EXPECT_TRUE(view->MoveColumn(-1));
  EXPECT_EQ(view->selectedColumn, 1);
  EXPECT_TRUE(view->MoveColumn(-1));
  EXPECT_EQ(view->selectedColumn, 0);
  view->flags &= ~NUMVIEW_PAIRED_COLUMNS;
  // Row selection refuses column moves.
  view->flags |= NUMVIEW_ROW_SELECT;
  EXPECT_FALSE(view->MoveColumn(1));
  view->flags &= ~NUMVIEW_ROW_SELECT;

  // The shifted keys.
  view->firstVisibleRow = 0;
  view->selectedRow = 3;
  WindowEvent top = Key(KEY_SHIFT_UP);
  view->OnKey(&top);
  EXPECT_EQ(view->selectedRow, 0);
  const int32_t before = Doubles().errorFlashes;
  view->OnKey(&top);
  EXPECT_EQ(Doubles().errorFlashes, before + 1) << "already on the first row";
  WindowEvent bottom = Key(KEY_SHIFT_DOWN);
  view->OnKey(&bottom);
  EXPECT_EQ(view->selectedRow, view->VisibleRows() - 1);
  WindowEvent last = Key(59), first = Key(58);
  view->OnKey(&last);
  EXPECT_EQ(view->selectedColumn, 6);
  view->OnKey(&first);
  EXPECT_EQ(view->selectedColumn, 0);
  EXPECT_EQ(view->paintState.firstDataColumn, 0u);
  // Shift+View copies the selected cell (the x of the last row, 1.2 … of Step 0.1).
  WindowEvent copy = Key(60);
  view->OnKey(&copy);
  ASSERT_NE(core->clipboard, nullptr);
  // Shift+Esc on an automatic table: refused without a message box.
  const int32_t flashesBeforeEsc = Doubles().errorFlashes;
  WindowEvent clear = Key(55);
  view->OnKey(&clear);
  EXPECT_EQ(Doubles().errorFlashes, flashesBeforeEsc + 1);

  // Drag: −2.5 data widths (halves away from zero) moves the first column by 3; rows scrolled by
  // the drag keep the selection on its value.
  view->SetVisibleColumns(1);
  view->SetFirstColumn(0);
  view->firstVisibleRow = 0;
  view->selectedRow = 4;
  const int32_t data = view->ColumnWidths().data;
  WindowEvent down = Pointer(EVENT_POINTER_DOWN, 100, 100);
  view->OnPointer(&down, 0);
  const int32_t lineHeight = NumViewLayout(view).rowHeight - 1;
  WindowEvent drag = Pointer(EVENT_DRAG, 0, 0, -(5 * data) / 2, -2 * lineHeight);
  view->OnPointer(&drag, 0);
  EXPECT_EQ(view->paintState.firstDataColumn, 3u);
  EXPECT_EQ(view->firstVisibleRow, 2);
  EXPECT_EQ(view->selectedRow, 2) << "the selection keeps its value";
  EXPECT_EQ(Text(view->columnDescription->start), Text(bcdtest::Num("0.2")));
  // Pinch: dx = −45 from 2 columns gives 4; further stays 4; dy < −19 clears the large font.
  view->SetVisibleColumns(2);
  view->OnPointer(&down, 0);
  view->flags |= NUMVIEW_FONT_LARGE;
  WindowEvent pinch = Pointer(EVENT_PINCH, 0, 0, -45, -20);
  view->OnPointer(&pinch, 0);
  EXPECT_EQ(view->paintState.visibleDataColumns, 4);
  EXPECT_EQ(view->flags & NUMVIEW_FONT_LARGE, 0u);
  WindowEvent spread = Pointer(EVENT_PINCH, 0, 0, -90, 0);
  view->OnPointer(&spread, 0);
  EXPECT_EQ(view->paintState.visibleDataColumns, 4);
  // Tap: the cell under the pen.
  view->SetVisibleColumns(2);
  view->SetFirstColumn(0);
  const NumLayout layout = NumViewLayout(view);
  const NumColumnWidths w = view->ColumnWidths();
  view->OnTap(w.fixed + w.data + 5, layout.bodyTop + 2 * layout.rowHeight + 1);
  EXPECT_EQ(view->selectedRow, 2);
  EXPECT_EQ(view->selectedColumn, 2);
  view->OnTap(5, layout.bodyTop - 3);
  EXPECT_EQ(view->selectedRow, 0) << "above the first row: row 0";
  EXPECT_EQ(view->selectedColumn, 0);
}

// An own table of three rows: +1 from row 3 (the empty row after the last) is refused, from row 2
// it reaches row 3.
TEST_F(NumViewTest, AnOwnTableEndsOnTheEmptyRowAfterItsLast) {
  NumSetup setup{};
  setup.type = NUM_TYPE_OWN;
  const BcdReal one = bcdtest::Num("1"), two = bcdtest::Num("2"), five = bcdtest::Num("5");
  PackedReal values[3] = {PackedReal{BcdToPacked(&one)}, PackedReal{BcdToPacked(&two)}, PackedReal{BcdToPacked(&five)}};
  setup.ownValues = values;
  setup.ownCount = 3;
  static Cbitmap* parent = nullptr;
  parent = desktop;
  std::unique_ptr<CNumView> view(CNumView::Create(BitmapTemplate{&parent, 0, 0, 320, 219}, &setup, nullptr, 0, 0));
  EXPECT_EQ(view->paintState.sourceKind, NUM_SOURCE_VALUE_LIST);
  EXPECT_EQ(view->OwnRowCount(), 3);
  view->selectedRow = 2;
  EXPECT_TRUE(view->MoveRow(1));
  EXPECT_EQ(view->selectedRow, 3);
  EXPECT_FALSE(view->MoveRow(1));
  view->selectedRow = 0;
  EXPECT_FALSE(view->MoveRow(-1));
  EXPECT_EQ(Selected(view.get(), 2, 0), "5");
  EXPECT_EQ(Selected(view.get(), 3, 0), "");
}

// The state: write, read, write is byte-identical; the listed options are packed one bit each.
TEST_F(NumViewTest, TheStateRoundTripsAndPacksTheListedOptions) {
  Define({u"F1:=\"X^2\""});
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  view->selectedRow = 3;
  view->selectedColumn = 1;
  view->firstVisibleRow = -2;
  view->flags = (view->flags & ~NUMVIEW_FONT_BITS) | NUMVIEW_FONT_LARGE | NUMVIEW_DEFINITIONS;
  uint32_t length = 0;
  const void* buffer = nullptr;
  SaveNumViewState(NumRow(), &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  const auto* r = static_cast<const uint8_t*>(buffer);
  // Header, three words, the view start, then the mask: bit 0 large, bit 1 medium, bit 2 definitions.
  ASSERT_GE(length, 10u + 12 + 16 + 4);
  EXPECT_EQ(r[8] | r[9] << 8, 36);
  EXPECT_EQ(r[10], 3);
  EXPECT_EQ(r[10 + 12 + 16], 0b101);
  const uint32_t list[4] = {NUMVIEW_POSITION_FLAGS[0], NUMVIEW_POSITION_FLAGS[1], NUMVIEW_POSITION_FLAGS[2], 0};
  EXPECT_EQ(view->CollectFlagList(list), 0b101u);
  Cwindow probe(nullptr, 0, 0, 1, 1);
  probe.ApplyFlagList(list, 0b110);
  EXPECT_EQ(probe.CollectFlagList(list), 0b110u) << "the inverse of ApplyFlagList";

  view->selectedRow = 0;
  view->selectedColumn = 0;
  view->firstVisibleRow = 0;
  view->flags &= ~(NUMVIEW_FONT_BITS | NUMVIEW_DEFINITIONS);
  view->flags |= NUMVIEW_FONT_MEDIUM;
  RestoreNumViewState(NumRow(), buffer, length);
  EXPECT_EQ(view->selectedRow, 3);
  EXPECT_EQ(view->selectedColumn, 1);
  EXPECT_EQ(view->firstVisibleRow, -2);
  EXPECT_EQ(view->flags & (NUMVIEW_FONT_BITS | NUMVIEW_DEFINITIONS), NUMVIEW_FONT_LARGE | NUMVIEW_DEFINITIONS);
  uint32_t again = 0;
  const void* second = nullptr;
  SaveNumViewState(NumRow(), &again, &second);
  ASSERT_EQ(again, length);
  EXPECT_EQ(0, std::memcmp(buffer, second, length));
  MemFree(const_cast<void*>(buffer));
  MemFree(const_cast<void*>(second));
  // A record that ends after its header restores nothing more.
  const uint8_t header[10] = {0, 0, 0, 0, 2, 0, 0, 0, 36, 0};
  view->selectedRow = 1;
  RestoreNumViewState(NumRow(), header, sizeof header);
  EXPECT_EQ(view->selectedRow, 1);
}

// A zero visible-column word (the default of the apps whose block reserves it) shows every checked
// definition, up to four, and stays zero when the view is left; a count the user chose is kept.
TEST_F(NumViewTest, AnUnchosenColumnCountShowsTheCheckedDefinitions) {
  constexpr uint32_t VISIBLE_WORD = NUM_START_WORD_FUNCTION + 22;
  SetStateWord(CAppInstance::StateForWrite(app_), VISIBLE_WORD, 0);
  const auto visibleAfter = [&](const std::vector<std::u16string>& lines) {
    Define(lines);
    CNumView* view = Open();
    const int32_t visible = view ? view->paintState.visibleDataColumns : -1;
    LeaveNumView(nullptr);
    return visible;
  };
  EXPECT_EQ(visibleAfter({}), 1);
  EXPECT_EQ(visibleAfter({u"F1:=\"X\"", u"F2:=\"2*X\""}), 2);
  EXPECT_EQ(StateWord(CAppInstance::State(app_), VISIBLE_WORD), 0u);
  EXPECT_EQ(visibleAfter({u"F1:=\"X\"", u"F2:=\"2*X\"", u"F3:=\"3*X\""}), 3);
  EXPECT_EQ(visibleAfter({u"F1:=\"X\"", u"F2:=\"2*X\"", u"F3:=\"3*X\"", u"F4:=\"4*X\"", u"F5:=\"5*X\""}), 4);
  EXPECT_EQ(StateWord(CAppInstance::State(app_), VISIBLE_WORD), 0u);
  // Chosen (the "Column" menu's or the pinch's way): stored, and kept with more columns checked.
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  view->SetVisibleColumns(2);
  LeaveNumView(nullptr);
  EXPECT_EQ(StateWord(CAppInstance::State(app_), VISIBLE_WORD), 2u);
  EXPECT_EQ(visibleAfter({u"F1:=\"X\"", u"F2:=\"2*X\"", u"F3:=\"3*X\""}), 2);
}

// The shared hooks: the help reference, FormatAppReal in Finance, leave hooks without a window,
// the Symbolic view's record and the function list of the check bits.
TEST_F(NumViewTest, SharedHooks) {
  NumSetup setup{};
  ABCNumView* none = OpenNumView(&setup, u"X", 0, 1257);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->help, 0u);
  EXPECT_EQ(desktop->GetFocus(0), none);
  LeaveNumView(nullptr);
  ABCNumView* topic = OpenNumView(&setup, u"X", 0, 59);
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->help, 119u);
  LeaveNumView(nullptr);
  LeaveNumView(nullptr);  // nothing registered: nothing happens
  LeaveViewWindow(nullptr);
  LeavePlotView(nullptr);

  // Finance: format word 2 (Fixed), digits 2, whatever Home says.
  CAppInstance* finance = FindAppInstance(core.get(), u"Finance");
  ASSERT_NE(finance, nullptr);
  CalcState::SetCurrentApp(core.get(), finance, 0);
  finance->header.numberFormat = 2;
  finance->header.digits = 2;
  core->persistent.homeFormat = 0;
  uint32_t format = 9, digits = 9;
  AppRealFormat(0, &format, &digits);
  EXPECT_EQ(format, 1u);
  EXPECT_EQ(digits, 2u);
  char16_t text[32];
  BcdReal third = bcdtest::Num("0.333333333333");
  EXPECT_EQ(std::u16string(FormatAppReal(text, &third, 32, 0)), u"0.33");
  EXPECT_EQ(std::u16string(FormatAppReal(text, &third, 32, 1)), u"0.333333333333") << "raw";
  CalcState::SetCurrentApp(core.get(), app_, 0);

  // The Symbolic view's record without an entry line: 40 bytes with the row's place.
  uint32_t length = 0;
  const void* buffer = nullptr;
  const AppViewEntry& row = app_->header.record->views[0];
  SaveSymbolicViewState(&row, &length, &buffer);
  ASSERT_EQ(length, SYMBOLIC_STATE_BYTES);
  EXPECT_EQ(static_cast<const uint8_t*>(buffer)[0], 0);
  EXPECT_EQ(static_cast<const uint8_t*>(buffer)[28], 0);
  MemFree(const_cast<void*>(buffer));

  // One member per set bit in bit order, capacity the bits (doubled for pairs).
  Define({u"F1:=\"X\"", u"F3:=\"X+3\"", u"F4:=\"X+4\""});
  Grapher::PlotFunctionList list;
  InitFunctionList(&list, EquationDescriptor(APP_INDEX_FUNCTION), nullptr, 0b1101);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.capacity, 3);
  EXPECT_EQ(list.FunctionNumber(0), 0);
  EXPECT_EQ(list.FunctionNumber(1), 2);
  EXPECT_EQ(list.FunctionNumber(2), 3);
  list.Release();
  const DefinitionDescriptor* pairs = EquationDescriptor(5);
  ASSERT_NE(pairs, nullptr);
  Grapher::PlotFunctionList pairList;
  InitFunctionList(&pairList, pairs, nullptr, 0b11);
  EXPECT_EQ(pairList.capacity, 4);
  pairList.Release();
}

// The Symbolic Setup row opens the app-modes page as the current view window; leaving deletes it.
TEST_F(NumViewTest, SymbolicSetupOpensTheAppModesPage) {
  const AppViewEntry& row = app_->header.record->views[APP_VIEW_SYMBOLIC_SETUP];
  ASSERT_EQ(row.openHook, OpenSymbolicSetup);
  ASSERT_EQ(row.openHook(&row), 1);
  ASSERT_NE(core->viewWindow, nullptr);
  uint32_t length = 0;
  const void* buffer = nullptr;
  row.saveHook(&row, &length, &buffer);
  EXPECT_GT(length, 10u);
  row.leaveHook(nullptr);
  EXPECT_EQ(core->viewWindow, nullptr);
  ASSERT_EQ(row.openHook(&row), 1);
  row.restoreHook(&row, buffer, length);
  MemFree(const_cast<void*>(buffer));
}

// Split tables: widths and title bar, the bottom line without the independent column, the tap
// moving the plot cursor, following the cursor, Sequence's bounds, the first column, font sizes and
// the table's state within the plot's.
TEST_F(NumViewTest, TheSplitTableAndThePlotFollowEachOther) {
  Define({u"F1:=\"X^2\"", u"F2:=\"SIN(X)\""});
  static Cbitmap* parent = nullptr;
  parent = desktop;
  {
    // A 160-pixel table with its independent column: 81 and 80, no title bar, the header at the top.
    NumSetup setup = Grapher::DefaultTableSetup();
    Grapher::CTable::CTableView view(BitmapTemplate{&parent, 0, 0, 160, 219}, &setup, nullptr,
                                     NUMVIEW_NO_BOTTOM_LINE);
    EXPECT_EQ(view.ColumnWidths().fixed, 81);
    EXPECT_EQ(view.ColumnWidths().data, 80);
    EXPECT_EQ(view.HasTitle(), 0);
    EXPECT_EQ(NumViewLayout(&view).bodyTop, NumViewLayout(&view).rowHeight - 1 + 3 - 1);
  }
  {
    NumSetup setup = Grapher::DefaultTableSetup();
    // Without the independent column: two data columns of half the width, the bottom line "X: x".
    Grapher::CTable::CTableView bare(BitmapTemplate{&parent, 0, 0, 160, 219}, &setup, nullptr,
                                     NUMVIEW_NO_INDEPENDENT);
    bare.SetVisibleColumns(2);
    EXPECT_EQ(bare.FixedColumnCount(), 0);
    EXPECT_EQ(bare.ColumnWidths().data, 80);
    EXPECT_EQ(Selected(&bare, 3, 1), "X: 0.3");
  }
  SplitModel model;
  CreatePlotModelBase(&model);
  model.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b11);
  model.CreatePlotWindows(Grapher::START_LAYOUT_TABLE);
  ASSERT_NE(model.table, nullptr);
  ASSERT_NE(model.mainSketch, nullptr);
  auto* table = dynamic_cast<Grapher::CFunctionTable*>(model.table);
  ASSERT_NE(table, nullptr);
  ABCNumView* view = table->view;
  EXPECT_EQ(view->flags & (NUMVIEW_ROW_SELECT | NUMVIEW_SHARED_FONT | NUMVIEW_NO_BOTTOM_LINE),
            NUMVIEW_ROW_SELECT | NUMVIEW_SHARED_FONT | NUMVIEW_NO_BOTTOM_LINE);
  EXPECT_EQ(view->DataColumnCount(), 2);
  EXPECT_EQ(std::u16string(view->DataColumnHeader(1)), u"F2");

  // Following the cursor: the cursor's x in the middle row, the step one pixel's x width.
  core->traceWord |= Grapher::TRACE_ON;
  model.traceX = bcdtest::Num("1.5");
  table->FollowCursor(1);  // the Function table follows also while busy
  const int32_t middle = (view->VisibleRows() - 1) / 2;
  EXPECT_EQ(view->selectedRow, middle);
  EXPECT_EQ(Text(view->IndependentValueAt(view->firstVisibleRow + middle)), Text(bcdtest::Num("1.5")));
  PlotRange range;
  CurrentWindow(&model.mainSketch->xAxis, &range);
  BcdReal width{}, span{}, pixel{};
  BcdSubRound(&range.max, &range.min, &width);
  IntToBcd((model.mainSketch->xAxis.flags & SKETCH_AXIS_SPAN_MASK) >> 1, &span);
  BcdDivRound(&width, &span, &pixel);
  EXPECT_EQ(Text(view->columnDescription->step), Text(pixel));
  // The first column follows the current item.
  core->tracedCurve = 1;
  table->SetFirstColumn();
  EXPECT_EQ(view->paintState.firstDataColumn, 1u);
  core->tracedCurve = 0;
  table->SetFirstColumn();
  // A tap on a row moves the plot cursor to the row's x (and the table centres on it again).
  core->lastTracedX = bcdtest::Num("1.5");
  const NumLayout layout = NumViewLayout(view);
  const BcdReal tapped = view->IndependentValueAt(view->firstVisibleRow + 1);
  WindowEvent tap = Pointer(EVENT_TAP, view->x + 5, view->y + layout.bodyTop + layout.rowHeight + 1);
  view->OnPointer(&tap, 0);
  EXPECT_EQ(Text(core->lastTracedX), Text(tapped));
  // Font sizes: rows 0, 1, 2.
  const uint32_t sizes[3] = {0, NUMVIEW_FONT_MEDIUM, NUMVIEW_FONT_LARGE};
  for (int32_t row = 0; row < 3; ++row) {
    Grapher::SetSplitTableFontSize(table, row);
    EXPECT_EQ(view->flags & NUMVIEW_FONT_BITS, sizes[row]) << row;
  }
  Grapher::SetSplitTableFontSize(table, 1);
  // The state: the selected row comes back with the row offset minus the row.
  view->selectedRow = 4;
  uint8_t bytes[8] = {};
  RecordStream write = MakeRecordStream(STREAM_WRITE, bytes, sizeof bytes);
  table->StreamState(&write);
  view->selectedRow = 0;
  view->flags &= ~NUMVIEW_FONT_BITS;
  RecordStream read = MakeRecordStream(STREAM_READ, bytes, sizeof bytes);
  table->StreamState(&read);
  EXPECT_EQ(view->selectedRow, 4);
  EXPECT_EQ(view->firstVisibleRow, -4);
  EXPECT_EQ(view->flags & NUMVIEW_FONT_BITS, NUMVIEW_FONT_MEDIUM);

  // Sequence: bounds 1 to +∞, without curves Start 1 and Step 1; centring never shows rows below 1.
  SplitModel sequence;
  sequence.appIndex = 7;
  std::unique_ptr<Grapher::CTable> seq(sequence.CreateTable(BitmapTemplate{&parent, 163, 0, 157, 219}));
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(Text(seq->view->IndependentValueAt(seq->view->firstVisibleRow + seq->view->selectedRow)),
            Text(bcdtest::Num("1")));
  sequence.traceX = bcdtest::Num("2");
  seq->FollowCursor(0);
  EXPECT_EQ(Text(seq->view->IndependentValueAt(seq->view->firstVisibleRow)), Text(bcdtest::Num("1")));
  EXPECT_EQ(seq->view->selectedRow, 1);
  seq.reset();
  CreatePlotModelBase(&model);
}

// The pictures on the test desktop: the Num view of check 1 and a plot with its split table.
TEST_F(NumViewTest, Pictures) {
  Define({u"F1:=\"X^2\"", u"F2:=\"1/X\""});
  core->viewAction = NumRow();
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  view->selectedRow = 3;
  view->selectedColumn = 1;
  view->flags |= WINDOW_REDRAW;
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a6-numview.png"), "");
  const uint32_t numview = RootHash(desktop);
  LeaveNumView(nullptr);
  core->viewAction = nullptr;

  Define({u"F1:=\"X^2\"", u"F2:=\"SIN(X)\""});
  auto* model = new SplitModel;
  CreatePlotModelBase(model);
  model->RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b11);
  model->CreatePlotWindows(Grapher::START_LAYOUT_TABLE);
  ASSERT_NE(model->table, nullptr);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("1");
  model->mainSketch->TraceToCurrentX();
  model->table->SetFirstColumn();
  model->table->FollowCursor(0);
  model->mainSketch->MarkForRedraw();
  model->table->view->flags |= WINDOW_REDRAW;
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "a6-split.png"), "");
  const uint32_t split = RootHash(desktop);
  LeavePlotView(nullptr);
  // Golden frames, updated only on purpose (after looking at the pictures).
  EXPECT_EQ(numview, 0x357afc24u);
  EXPECT_EQ(split, 0xfe721d83u);
}

// Zoom: In keeps the selected row's x on its row, Un-Zoom goes back, Trig by the angle mode, In on
// an integer table of Step 1 refused.
TEST_F(NumViewTest, ZoomKindsAndUndo) {
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  NumSetup* s = view->columnDescription;
  view->selectedRow = 3;
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_IN));
  EXPECT_EQ(view->selectedRow, 3);
  EXPECT_EQ(Text(view->IndependentValueAt(view->firstVisibleRow + 3)), Text(bcdtest::Num("0.3")));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("0.025")));
  EXPECT_EQ(Text(view->IndependentValueAt(view->firstVisibleRow)), Text(bcdtest::Num("0.225")));
  EXPECT_EQ(Text(s->start), Text(bcdtest::Num("0.225"))) << "Num Start is the top row";
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_UNDO));
  EXPECT_EQ(Text(view->IndependentValueAt(view->firstVisibleRow)), Text(bcdtest::Num("0")));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("0.1")));
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_OUT));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("0.4")));
  // Trig: 7.5 unless radians; the lower bound when it lies above 0.
  static int32_t angle;
  angle = 1;  // a repeated run starts in degrees again
  UiLinks links = GetUiLinks();
  links.appAngleMode = [] { return angle; };
  InstallUiLinks(links);
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_TRIG));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("7.5")));
  EXPECT_EQ(Text(s->start), Text(bcdtest::Num("0")));
  angle = 0;
  view->SetBounds(bcdtest::Num("2"), bcdtest::Num("100"));
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_TRIG));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("0.1308996939")));
  EXPECT_EQ(Text(s->start), Text(bcdtest::Num("2")));
  links.appAngleMode = nullptr;
  InstallUiLinks(links);
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_DECIMAL));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("0.1")));
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_INTEGER));
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("1")));
  view->flags |= NUMVIEW_INTEGER;
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_FALSE(view->Zoom(NUM_ZOOM_IN));
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("1")));
  // The minus and plus keys zoom with the zoom-keys option.
  view->flags &= ~NUMVIEW_INTEGER;
  WindowEvent plus = Key(50);
  view->OnKey(&plus);
  EXPECT_EQ(Text(s->step), Text(bcdtest::Num("0.25")));
}

// The own table: a value on the empty row appends and moves down, insert and delete rows, a growth
// that cannot be had flashes and keeps the table, Shift+Esc asks first.
TEST_F(NumViewTest, TheOwnTableGrowsShrinksAndKeepsItselfWhenMemoryFails) {
  NumSetup setup{};
  setup.type = NUM_TYPE_OWN;
  static Cbitmap* parent = nullptr;
  parent = desktop;
  std::unique_ptr<CNumView> view(CNumView::Create(BitmapTemplate{&parent, 0, 0, 320, 219}, &setup, nullptr, 0, 0));
  for (const char* v : {"3", "1", "2"}) ASSERT_TRUE(view->StoreOwnValue(bcdtest::Num(v)));
  EXPECT_EQ(setup.ownCount, 3);
  EXPECT_EQ(view->selectedRow, 3) << "each value appended moves the selection down";
  view->selectedRow = 1;
  ASSERT_TRUE(view->StoreOwnValue(bcdtest::Num("7")));
  EXPECT_EQ(setup.ownCount, 3) << "a value on a row replaces it";
  EXPECT_EQ(Selected(view.get(), 1, 0), "7");
  ASSERT_TRUE(view->InsertOwnRow());
  EXPECT_EQ(setup.ownCount, 4);
  EXPECT_EQ(Selected(view.get(), 1, 0), "");
  EXPECT_EQ(Selected(view.get(), 2, 0), "7");
  view->selectedRow = 1;
  ASSERT_TRUE(view->DeleteOwnRow());
  EXPECT_EQ(setup.ownCount, 3);
  EXPECT_EQ(Selected(view.get(), 1, 0), "7");
  // A growth that fails: the error flash and the table as it was.
  const int32_t flashes = Doubles().errorFlashes;
  view->selectedRow = 3;
  mirel::host::FailHeapAfter(0);
  EXPECT_FALSE(view->StoreOwnValue(bcdtest::Num("9")));
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(setup.ownCount, 3);
  EXPECT_EQ(view->selectedRow, 3);
  EXPECT_EQ(Selected(view.get(), 2, 0), "2");
  // Shift+Esc: "Delete all rows?", confirmed clears.
  WindowEvent clear = Key(55);
  desktop->SetFocus(view.get());
  view->OnKey(&clear);
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(setup.ownCount, 0);
  EXPECT_EQ(setup.ownValues, nullptr);
  EXPECT_EQ(view->selectedRow, 0);
  const int32_t before = Doubles().errorFlashes;
  view->OnKey(&clear);
  EXPECT_EQ(Doubles().errorFlashes, before + 1) << "an empty own table: the flash and no box";
  EXPECT_EQ(dynamic_cast<CMessageBox*>(desktop->GetFocus(0)), nullptr);
}

// Sorting 1000 rows with empty entries and keys that cannot be computed (1/0): both kinds first in
// both orders, the rest as the oracle sorts them.
TEST_F(NumViewTest, SortingPutsEmptyAndFailedKeysFirstInBothOrders) {
  Define({u"F1:=\"1/X\""});
  NumSetup setup{};
  setup.type = NUM_TYPE_OWN;
  static Cbitmap* parent = nullptr;
  parent = desktop;
  std::unique_ptr<CNumView> view(CNumView::Create(BitmapTemplate{&parent, 0, 0, 320, 219}, &setup, nullptr, 0, 0));
  InitFunctionList(&view->columns, EquationDescriptor(APP_INDEX_FUNCTION), nullptr, 1);
  ASSERT_EQ(view->DataColumnCount(), 1);
  std::vector<std::string> entries;
  uint32_t seed = 12345;
  for (int32_t i = 0; i < 1000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int32_t r = int32_t((seed >> 8) % 120);
    entries.push_back(r >= 101 ? "e" : std::to_string(r - 50));
  }
  for (const bool ascending : {true, false}) {
    MemFree(setup.ownValues);
    setup.ownValues = static_cast<PackedReal*>(MemAlloc(entries.size() * sizeof(PackedReal)));
    setup.ownCount = int32_t(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const BcdReal v = bcdtest::Num(entries[i] == "e" ? "0" : entries[i].c_str());
      setup.ownValues[i] = entries[i] == "e" ? PackedReal{uint64_t(PACKED_NIBBLE_UNDEFINED) << 60}
                                             : PackedReal{BcdToPacked(&v)};
    }
    view->selectedColumn = 1;
    ASSERT_TRUE(view->SortRows(ascending ? 1 : 0));
    std::vector<std::string> got;
    for (int32_t i = 0; i < setup.ownCount; ++i) {
      const PackedReal p = setup.ownValues[i];
      got.push_back((p.word >> 60) == PACKED_NIBBLE_UNDEFINED ? "e" : IntegerText(LoadPackedReal(p)));
    }
    const std::string cases = testsupport::TempCaseFile("numview-sort");
    {
      std::ofstream out(cases);
      out << (ascending ? "asc" : "desc") << "\n";
      for (const std::string& e : entries) out << e << "\n";
    }
    const testsupport::OracleResult oracle = testsupport::RunOracle("tests/framework/oracles/num_sort.py", cases);
    ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
    std::istringstream in(oracle.output);
    size_t firstGroup = 0;
    in >> firstGroup;
    for (size_t i = 0; i < firstGroup; ++i) EXPECT_TRUE(got[i] == "e" || got[i] == "0") << i;
    std::string want;
    for (size_t i = firstGroup; in >> want; ++i) {
      ASSERT_LT(i, got.size());
      EXPECT_EQ(got[i], want) << i;
    }
  }
  MemFree(setup.ownValues);
  setup.ownValues = nullptr;
}

// Typing into the own table through the shared entry line: a value on the empty row is appended
// and the selection moves down; a list shows "Error: Invalid input" and keeps the line open.
TEST_F(NumViewTest, TypedValuesGoThroughTheEntryLine) {
  CCommandLine* line = UseEntryLine();
  NumSetup setup{};
  setup.type = NUM_TYPE_OWN;
  static Cbitmap* parent = nullptr;
  parent = desktop;
  std::unique_ptr<CNumView> view(CNumView::Create(BitmapTemplate{&parent, 0, 0, 320, 219}, &setup, nullptr, 0, 0));
  desktop->SetFocus(view.get());
  // The view's font size goes to the entry line: medium and large by its two flags.
  view->SetFontSize(NUMVIEW_FONT_LARGE);
  EXPECT_EQ(line->flags & (ENTRY_FONT_SMALL | ENTRY_FONT_LARGE), ENTRY_FONT_LARGE);
  view->SetFontSize(NUMVIEW_FONT_MEDIUM);
  EXPECT_EQ(line->flags & (ENTRY_FONT_SMALL | ENTRY_FONT_LARGE), ENTRY_FONT_SMALL);
  view->SetFontSize(0);
  EXPECT_EQ(line->flags & (ENTRY_FONT_SMALL | ENTRY_FONT_LARGE), 0u);
  WindowEvent five = MakeTextEvent(u"5");
  EXPECT_EQ(view->OnText(&five), 1);
  EXPECT_EQ(GetFormServices().fieldEditOwner(), view.get());
  WindowEvent enter = Key(30);
  line->OnKey(&enter);
  EXPECT_EQ(setup.ownCount, 1);
  EXPECT_EQ(view->selectedRow, 1) << "appended on the empty row: the selection moves down";
  EXPECT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  EXPECT_EQ(Selected(view.get(), 0, 0), "5");
  // A list is no real: the message, the line open with its text.
  view->selectedRow = 1;
  WindowEvent list = MakeTextEvent(u"{1,2}");
  view->OnText(&list);
  line->OnKey(&enter);
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), u"Error: Invalid input");
  CMessageBox::Close(box, MESSAGE_OK);
  EXPECT_EQ(GetFormServices().fieldEditOwner(), view.get());
  char16_t* text = line->CopyText();
  EXPECT_EQ(std::u16string(text), u"{1,2}");
  MemFree(text);
  EXPECT_EQ(setup.ownCount, 1);
  WindowEvent cancel = Key(46);
  line->OnKey(&cancel);
  EXPECT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  // A data column refuses typing.
  view->selectedColumn = 1;
  const int32_t flashes = Doubles().errorFlashes;
  view->OnText(&five);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  view.reset();
  MemFree(setup.ownValues);
}

// The menus: Zoom with the factor after In and Out and Un-Zoom once there is something to undo; a
// pick runs the action; an open menu is part of the view's state and comes back on its item.
TEST_F(NumViewTest, MenusAndTheOpenMenuInTheState) {
  Define({u"F1:=\"X^2\""});
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  const AppViewEntry* row = NumRow();
  CChoose2* menu = OpenNumViewMenu(view, 1, 0);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->state.count, 5) << "In, Out, Decimal, Integer, Trig";
  menu->SetSelection(1);
  uint32_t length = 0;
  const void* buffer = nullptr;
  SaveNumViewState(row, &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  CloseChoosers(menu);
  EXPECT_EQ(dynamic_cast<CChoose2*>(desktop->GetFocus(0)), nullptr);
  RestoreNumViewState(row, buffer, length);
  auto* again = dynamic_cast<CChoose2*>(desktop->GetFocus(0));
  ASSERT_NE(again, nullptr) << "the menu opened again";
  EXPECT_EQ(again->Selection(), 1);
  uint32_t second = 0;
  const void* secondBuffer = nullptr;
  SaveNumViewState(row, &second, &secondBuffer);
  ASSERT_EQ(second, length);
  EXPECT_EQ(0, std::memcmp(buffer, secondBuffer, length)) << "write, read, write";
  MemFree(const_cast<void*>(buffer));
  MemFree(const_cast<void*>(secondBuffer));
  // Picking "Out" zooms out and closes the menu; now Un-Zoom is offered.
  NumViewMenuPick(again, CHOOSE_PICK, 0);
  CloseChoosers(again);
  EXPECT_EQ(Text(view->columnDescription->step), Text(bcdtest::Num("0.4")));
  view->GetMenuDescriptor(1);
  CChoose2* zoom = OpenNumViewMenu(view, 1, 0);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->state.count, 6);
  CloseChoosers(zoom);
  // Font size and column count open on the current choice; Sort needs two own values.
  view->SetFontSize(NUMVIEW_FONT_LARGE);
  CChoose2* size = OpenNumViewMenu(view, 2, 3);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->Selection(), 2);
  size->SetSelection(0);
  NumViewMenuPick(size, CHOOSE_PICK, 0);
  CloseChoosers(size);
  EXPECT_EQ(view->flags & NUMVIEW_FONT_BITS, 0u);
  CChoose2* columns = OpenNumViewMenu(view, 3, 5);
  ASSERT_NE(columns, nullptr);
  columns->SetSelection(2);
  NumViewMenuPick(columns, CHOOSE_PICK, 0);
  CloseChoosers(columns);
  EXPECT_EQ(view->paintState.visibleDataColumns, 3);
  const int32_t flashes = Doubles().errorFlashes;
  desktop->SetFocus(view);
  NumViewSortKey(nullptr, 2);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1) << "Sort on an automatic table";
  NumViewDefinitionKey(nullptr, 4);
  EXPECT_NE(view->flags & NUMVIEW_DEFINITIONS, 0u);
  EXPECT_EQ(std::u16string(DefinitionKeyLabel(nullptr)), std::u16string(GetLangString(246)));
}

// The plot template: the list from the check bits, the menu of the pair, the start flags of the
// three layouts; the base's registration and animation bit; the leave hook's stores.
TEST_F(NumViewTest, ThePlotViewTemplateAndItsLeaveHook) {
  Define({u"F1:=\"X^2\"", u"F2:=\"SIN(X)\""});
  static const SoftKeySet plotted{}, empty{};
  const SoftKeySet* const pair[2] = {&plotted, &empty};
  void* state = CAppInstance::StateForWrite(app_);
  struct Layout {
    uint32_t start;
    bool second, table;
  };
  for (const Layout& l : {Layout{PLOT_START_FULL, false, false}, Layout{PLOT_START_DETAIL, true, false},
                          Layout{PLOT_START_TABLE, false, true}}) {
    auto* model = new SplitModel;
    EXPECT_EQ(CreatePlotModelBase(model), model);
    EXPECT_EQ(core->plotModel, model);
    EXPECT_EQ(core->viewIdleHook, PlotIdleHook);
    InstallPlotView(state, model, pair, l.start);
    EXPECT_EQ(model->list.count, 2) << l.start;
    EXPECT_EQ(model->viewMenu, &plotted);
    EXPECT_NE(model->mainSketch, nullptr);
    EXPECT_EQ(model->secondSketch != nullptr, l.second) << l.start;
    EXPECT_EQ(model->table != nullptr, l.table) << l.start;
    LeavePlotView(nullptr);
    EXPECT_EQ(core->plotModel, nullptr);
    EXPECT_EQ(core->viewIdleHook, nullptr);
  }
  // Nothing checked: the second menu.
  SetStateWordAt(state, EQ_CHECK_WORD, StateWordAt(state, EQ_CHECK_WORD) & ~0x3FFu);
  auto* bare = new SplitModel;
  CreatePlotModelBase(bare);
  InstallPlotView(state, bare, pair, PLOT_START_FULL);
  EXPECT_EQ(bare->list.count, 0);
  EXPECT_EQ(bare->viewMenu, &empty);
  // The animation byte from bit 5 of the plot flags.
  auto* block = static_cast<uint8_t*>(CAppInstance::StateForWrite(app_));
  PutStateWordImage(block + 4 * PLOT_FLAGS, 1u << 5);
  CreatePlotModelBase(bare);
  EXPECT_EQ(bare->animationFlags & Grapher::ANIMATION_SLOW, Grapher::ANIMATION_SLOW);
  PutStateWordImage(block + 4 * PLOT_FLAGS, 0);
  CreatePlotModelBase(bare);
  EXPECT_EQ(bare->animationFlags & Grapher::ANIMATION_SLOW, 0);
  // Leaving stores the last traced x into X, then the trace point into X and Y.
  core->lastTracedX = bcdtest::Num("2.5");
  bare->traceX = bcdtest::Num("3");
  bare->traceY = bcdtest::Num("9");
  LeavePlotView(nullptr);
  for (const auto& [name, value] : {std::pair{u"X", "3"}, std::pair{u"Y", "9"}}) {
    const int32_t index = FindUserVariable(core.get(), name);
    ASSERT_GE(index, 0) << value;
    BcdReal stored{};
    ASSERT_TRUE(ObjectToBcd(core->userVariables[index].value, &stored));
    EXPECT_EQ(Text(stored), Text(bcdtest::Num(value)));
  }
}

// The Symbolic view's record while the entry line is open: 42 + 2n bytes with the typed text, its
// cursor and the editing flag.
TEST_F(NumViewTest, TheSymbolicRecordHoldsTheOpenEntryLinesText) {
  CCommandLine* line = UseEntryLine();
  static Cbitmap* parent = nullptr;
  parent = desktop;
  Cwindow owner(BitmapTemplate{&parent, 0, 0, 320, 200}, 0);
  desktop->SetFocus(&owner);
  WindowEvent text = MakeTextEvent(u"X+12");
  GetFormServices().beginFieldEdit(&owner, nullptr, nullptr, &text, 0, 0, 1, 0);
  ASSERT_EQ(desktop->GetFocus(0), line);
  const AppViewEntry& row = app_->header.record->views[0];
  uint32_t length = 0;
  const void* buffer = nullptr;
  SaveSymbolicViewState(&row, &length, &buffer);
  ASSERT_EQ(length, 42u + 2 * 4);
  const auto* r = static_cast<const uint8_t*>(buffer);
  EXPECT_EQ(r[24], 5) << "n + 1";
  EXPECT_EQ(r[20], 4) << "the cursor after the text";
  EXPECT_EQ(r[28], 1);
  std::u16string typed;
  for (int32_t i = 0; i < 4; ++i) typed.push_back(char16_t(r[36 + 2 * i] | r[37 + 2 * i] << 8));
  EXPECT_EQ(typed, u"X+12");
  EXPECT_EQ(r[36 + 8] | r[37 + 8], 0) << "the terminator";
  MemFree(const_cast<void*>(buffer));
  GetFormServices().endFieldEdit(&owner);
}

// With the entry line open over the Num view its state is saved instead of a menu's and reopened;
// a tap on the bottom line opens the line on the selected value.
TEST_F(NumViewTest, TheOpenEntryLineIsPartOfTheViewsStateAndTheBottomLineEdits) {
  CCommandLine* line = UseEntryLine();
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  view->selectedRow = 2;
  const NumLayout layout = NumViewLayout(view);
  WindowEvent tap = Pointer(EVENT_TAP, view->x + 20, view->y + layout.bodyBottom + 5);
  view->OnPointer(&tap, 0);
  ASSERT_EQ(GetFormServices().fieldEditOwner(), view) << "the bottom line opens the entry line";
  char16_t* text = line->CopyText();
  EXPECT_EQ(std::u16string(text), u"0.2");
  MemFree(text);
  line->SetText(u"1.25");
  uint32_t length = 0;
  const void* buffer = nullptr;
  SaveNumViewState(NumRow(), &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  GetFormServices().endFieldEdit(view);
  ASSERT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  RestoreNumViewState(NumRow(), buffer, length);
  ASSERT_EQ(GetFormServices().fieldEditOwner(), view) << "the line opened again";
  text = line->CopyText();
  EXPECT_EQ(std::u16string(text), u"1.25");
  MemFree(text);
  uint32_t again = 0;
  const void* second = nullptr;
  SaveNumViewState(NumRow(), &again, &second);
  ASSERT_EQ(again, length);
  EXPECT_EQ(0, std::memcmp(buffer, second, length)) << "write, read, write";
  MemFree(const_cast<void*>(buffer));
  MemFree(const_cast<void*>(second));
  GetFormServices().endFieldEdit(view);
}

// The numeric views' row and column keys: a refused move flashes and answers 0.
TEST_F(NumViewTest, TheRowAndColumnKeysFlashOnARefusedMove) {
  Define({u"F1:=\"X^2\""});
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->DataColumnCount(), 1);
  struct Case {
    const char* what;
    bool rowKey;
    uint32_t flags;
    int32_t column, n;
    int32_t result, row, selectedColumn;
  };
  const Case cases[] = {
      {"nonnegative table on x = 0, up", true, NUMVIEW_NONNEGATIVE, 0, -1, 0, 0, 0},
      {"nonnegative table on x = 0, down", true, NUMVIEW_NONNEGATIVE, 0, 1, 1, 1, 0},
      {"above 0 without the option", true, 0, 0, -1, 1, -1, 0},
      {"x column to the first data column", false, 0, 0, 1, 1, 0, 1},
      {"past the last data column", false, 0, 1, 1, 0, 0, 1},
      {"back to the x column", false, 0, 1, -1, 1, 0, 0},
      {"whole-row selection", false, NUMVIEW_ROW_SELECT, 0, 1, 0, 0, 0},
  };
  const uint32_t kept = view->flags;
  for (const Case& c : cases) {
    view->flags = kept | c.flags;
    view->firstVisibleRow = 0;
    view->selectedRow = 0;
    view->selectedColumn = c.column;
    const int32_t flashes = Doubles().errorFlashes;
    const int32_t result = c.rowKey ? NumViewRowKey(view, c.n) : NumViewColumnKey(view, c.n);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(Doubles().errorFlashes, flashes + (c.result ? 0 : 1)) << c.what;
    EXPECT_EQ(view->firstVisibleRow + view->selectedRow, c.row) << c.what;
    EXPECT_EQ(view->selectedColumn, c.selectedColumn) << c.what;
  }
  view->flags = kept;
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(NumViewRowKey(nullptr, 1), 0);
  EXPECT_EQ(NumViewColumnKey(nullptr, 1), 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 2) << "no view: refused";
}

// The views' text: the field width of the style bits only, the font-size setting and the theme's
// text colour; the answer is the x after the text.
TEST_F(NumViewTest, ViewTextTakesTheFontSizeSettingAndTheThemesTextColour) {
  static Cbitmap* parent = nullptr;
  parent = desktop;
  Cwindow view(BitmapTemplate{&parent, 0, 0, 200, 40}, 0);
  const uint16_t ink = DesktopThemeColour(305), paper = uint16_t(ink ^ 0xFFFF);
  struct Case {
    int32_t fontSize;
    uint32_t styleBits;
  };
  for (const Case& c : {Case{2, 511}, Case{4, 511}, Case{3, 511 | 0xFFFFFE00u}}) {
    core->persistent.fontSize = c.fontSize;
    FillRect(&view, 0, 0, view.width, view.height, paper);
    const int32_t end = DrawViewText(&view, u"Table", 10, 5, c.styleBits);
    int32_t width = 0;
    MeasureText(&view, u"Table", &width, nullptr, c.fontSize, 10000, 1000, 0, 0, 0);
    EXPECT_EQ(end, 10 + width) << c.fontSize;
    int32_t inked = 0, outside = 0;
    for (int32_t y = 0; y < view.height; ++y)
      for (int32_t x = 0; x < view.width; ++x) {
        const uint16_t p = view.GetPixel(x, y);
        if (p == paper) continue;
        if (p == ink) ++inked;
        if (x < 10 || x >= end + 1) ++outside;
      }
    EXPECT_GT(inked, 5) << c.fontSize;
    EXPECT_EQ(outside, 0) << c.fontSize;
  }
  core->persistent.fontSize = 3;
  EXPECT_EQ(DrawViewText(nullptr, u"Table", 7, 0, 511), 7) << "no view: nothing drawn";
}

// A caption's real in the app's format, handed to the field with byte 1 of the packed position.
TEST_F(NumViewTest, CaptionRealsTakeTheAppsFormatAndThePositionsSecondByte) {
  struct Seen {
    void* field = nullptr;
    std::u16string text;
    int32_t position = -1;
  };
  static Seen seen;
  const CaptionFieldSetText setText = [](void* field, const char16_t* text, uint8_t position) {
    seen = {field, text, position};
  };
  struct Case {
    uint32_t numberFormat, digits;
    const char* value;
    uint32_t packed;
    const char16_t* text;
    int32_t position;
  };
  const Case cases[] = {
      {0, 0, "0.333333333333", 0x0A05, u"0.333333333333", 0x0A},  // Home Standard
      {2, 3, "0.333333333333", 0x00FF, u"0.333", 0},              // Fixed 3
      {3, 2, "12345", 0x12345678, u"1.23\u1D074", 0x56},           // Scientific 2
  };
  core->persistent.homeFormat = 0;
  int field = 0;
  for (const Case& c : cases) {
    app_->header.numberFormat = c.numberFormat;
    app_->header.digits = c.digits;
    const BcdReal value = bcdtest::Num(c.value);
    char16_t text[32] = {};
    seen = Seen{};
    SetCaptionReal(text, 32, &field, setText, &value, c.packed);
    EXPECT_EQ(seen.field, &field) << c.value;
    EXPECT_EQ(Narrow8(seen.text), Narrow8(c.text)) << c.value;
    EXPECT_EQ(Narrow8(text), Narrow8(c.text)) << "the caller's buffer holds it";
    EXPECT_EQ(seen.position, c.position) << c.value;
  }
  app_->header.numberFormat = 0;
  app_->header.digits = 0;
  char16_t text[32] = {};
  const BcdReal one = bcdtest::Num("1");
  SetCaptionReal(text, 32, &field, nullptr, &one, 0);
  EXPECT_EQ(Narrow8(text), "1") << "formatted also without a field's operation";
}

// The open view's row is the core's; none before a view opened.
TEST_F(NumViewTest, TheCurrentViewRowIsTheCoresRow) {
  core->viewAction = nullptr;
  EXPECT_EQ(CurrentViewRow(), nullptr);
  core->viewAction = NumRow();
  EXPECT_EQ(CurrentViewRow(), NumRow());
  core->viewAction = nullptr;
}

// The Numeric rows' state operation packs the three listed options one bit each in list order and
// brings them back; measuring gives the written length.
TEST_F(NumViewTest, TheNumericRowsStateOperationPacksTheListedOptions) {
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  constexpr uint32_t kListed = NUMVIEW_FONT_LARGE | NUMVIEW_FONT_MEDIUM | NUMVIEW_DEFINITIONS;
  const uint32_t kept = view->flags & ~kListed;
  for (uint32_t bits = 0; bits < 8; ++bits) {
    uint32_t options = 0;
    for (int32_t k = 0; k < 3; ++k)
      if (bits & (1u << k)) options |= NUMVIEW_POSITION_FLAGS[k];
    view->flags = kept | options;
    RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
    NumViewStateHandler(view, &measure);
    std::vector<uint8_t> bytes(measure.size);
    RecordStream write = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
    NumViewStateHandler(view, &write);
    ASSERT_FALSE(RecordStreamFailed(write)) << bits;
    ASSERT_GE(bytes.size(), 29u);
    EXPECT_EQ(bytes[12 + 16], bits) << "the packed word after the three words and the view start";
    view->flags = kept | (~options & kListed);
    RecordStream read = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
    NumViewStateHandler(view, &read);
    EXPECT_EQ(view->flags & kListed, options) << bits;
  }
}

// The equation writer's cell-text routines reach the numeric views' painter: its flags, and text
// drawn in the cell over the background of its kind, centred when a failed cell asks for the
// painter's alignment, or appended to the painter's text context without drawing.
TEST_F(NumViewTest, TheCellPainterHooksDrawWithThePaintersState) {
  InstallCellPainterHooks();
  const CellPainterHooks& hooks = GetCellPainterHooks();
  ASSERT_NE(hooks.flags, nullptr);
  ASSERT_NE(hooks.drawText, nullptr);
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  struct Case {
    bool cell, row, independent, failed;
    uint32_t flags;
    uint32_t background;
  };
  const Case cases[] = {
      {false, false, false, false, 0, 307},
      {true, true, false, false, CELL_SELECTED | CELL_HIGHLIGHTED | CELL_ROW_SELECTED, 309},
      {false, true, true, false, CELL_ROW_SELECTED | CELL_INDEPENDENT, 308},
      {false, false, false, true, CELL_FAILED, 307},
      {true, false, true, true, CELL_SELECTED | CELL_HIGHLIGHTED | CELL_INDEPENDENT | CELL_FAILED, 309},
  };
  constexpr int32_t kX = 20, kY = 40, kWidth = 80;
  // A blank of none of the painter's colours, so that every pixel it draws shows.
  uint16_t blank = 0x0421;
  for (uint32_t c : {305u, 307u, 308u, 309u})
    if (blank == DesktopThemeColour(c)) blank = uint16_t(blank + 0x0821);
  for (const Case& c : cases) {
    NumViewCellPainter painter;
    painter.view = view;
    painter.style = NumViewTextStyle(view);
    painter.cellWidth = kWidth;
    painter.cellSelected = c.cell;
    painter.rowSelected = c.row;
    painter.independent = c.independent;
    painter.failed = c.failed;
    EXPECT_EQ(hooks.flags(&painter), c.flags);
    FillRect(view, 0, 0, view->width, view->height, blank);
    hooks.drawText(&painter, kX, kY, u"1", CELL_ALIGN_LEFT);
    EXPECT_EQ(view->GetPixel(kX, kY), DesktopThemeColour(c.background)) << c.flags;
    EXPECT_EQ(view->GetPixel(kX + kWidth, kY + 2), blank) << "nothing beyond the field";
  }
  // The first ink column: at the left edge, or centred for a failed cell in the painter's alignment.
  auto firstInk = [&](bool failed, int32_t alignment) {
    NumViewCellPainter painter;
    painter.view = view;
    painter.style = NumViewTextStyle(view);
    painter.cellWidth = kWidth;
    painter.failed = failed;
    FillRect(view, 0, 0, view->width, view->height, blank);
    hooks.drawText(&painter, kX, kY, u"\u21AF", alignment);
    const uint16_t ink = DesktopThemeColour(305);
    for (int32_t x = kX; x < kX + kWidth; ++x)
      for (int32_t y = kY; y < kY + 20; ++y)
        if (view->GetPixel(x, y) == ink) return x;
    return -1;
  };
  const int32_t left = firstInk(true, CELL_ALIGN_LEFT), centred = firstInk(true, CELL_ALIGN_PAINTER);
  ASSERT_GE(left, kX);
  EXPECT_LT(left, kX + 6);
  EXPECT_GT(centred, kX + kWidth / 2 - 12);
  EXPECT_EQ(firstInk(false, CELL_ALIGN_PAINTER), left) << "a cell that did not fail stays left";
  // With a text context the text is appended and nothing is drawn.
  char16_t buffer[16];
  Utf16TextWriter writer;
  writer.Init(buffer, 16);
  NumViewCellPainter painter;
  painter.view = view;
  painter.cellWidth = kWidth;
  painter.writer = &writer;
  FillRect(view, 0, 0, view->width, view->height, blank);
  hooks.drawText(&painter, kX, kY, u"2.5", CELL_ALIGN_LEFT);
  EXPECT_EQ(std::u16string(buffer), u"2.5");
  for (int32_t x = kX; x < kX + kWidth; ++x) ASSERT_EQ(view->GetPixel(x, kY + 5), blank) << x;
  EXPECT_EQ(hooks.flags(nullptr), 0u);
}

// Over a real equation list with the entry line open: the record keeps the list's three words, the
// typed text and its cursor, and brings all of them back; a record cut after the header does not.
TEST_F(NumViewTest, TheSymbolicRecordBringsBackTheListAndItsEntryLine) {
  CCommandLine* line = UseEntryLine();
  static const EquationCellDesc label{EQ_CELL_LABEL, 0, 0, 0, 0,
                                      [](int32_t, int32_t) -> const char16_t* { return u"F\u25C7"; }};
  static const EquationCellDesc formula{
      EQ_CELL_FORMULA, 1, 1, 1, 0, nullptr, nullptr,
      [](int32_t, int32_t, intptr_t) -> intptr_t { return reinterpret_cast<intptr_t>(u"X"); }};
  static const EquationCellDesc* const cells[2] = {&label, &formula};
  static const EquationListDesc description = [] {
    EquationListDesc d;
    d.entryCount = 30;
    d.cellsPerLine = 2;
    d.linesPerEntry = 1;
    d.cells = cells;
    return d;
  }();
  CEQList* list = CEQList::Create(&description, 1);
  ASSERT_NE(list, nullptr);
  core->viewWindow = list;
  list->RestoreState({12, 1, 40, nullptr});
  ASSERT_GT(list->SaveState().scroll, 0);
  list->RestoreState({12, 1, list->SaveState().scroll, u"X+12"});
  ASSERT_EQ(desktop->GetFocus(0), line);
  GetFormServices().setEntryCursor(2);
  const EquationListState saved = list->SaveState();  // the list as the open line leaves it
  const AppViewEntry& row = app_->header.record->views[APP_VIEW_SYMBOLIC];
  uint32_t length = 0;
  const void* buffer = nullptr;
  SaveSymbolicViewState(&row, &length, &buffer);
  ASSERT_EQ(length, 42u + 2 * 4);
  GetFormServices().endFieldEdit(list);
  ASSERT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  list->RestoreState({0, 1, 0, nullptr});

  RestoreSymbolicViewState(&row, buffer, length);
  const EquationListState back = list->SaveState();
  EXPECT_EQ(back.entry, 12);
  EXPECT_EQ(back.cell, 1);
  EXPECT_EQ(back.scroll, saved.scroll);
  ASSERT_EQ(GetFormServices().fieldEditOwner(), list) << "the entry line is open again";
  char16_t* text = line->CopyText();
  EXPECT_EQ(std::u16string(text), u"X+12");
  MemFree(text);
  EXPECT_EQ(GetFormServices().entryCursor(), 2);
  uint32_t again = 0;
  const void* second = nullptr;
  SaveSymbolicViewState(&row, &again, &second);
  ASSERT_EQ(again, length);
  EXPECT_EQ(0, std::memcmp(buffer, second, length)) << "write, read, write";
  MemFree(const_cast<void*>(second));
  GetFormServices().endFieldEdit(list);

  // Cut after the header: the list stays where it is.
  list->RestoreState({3, 1, 0, nullptr});
  RestoreSymbolicViewState(&row, buffer, 16);
  EXPECT_EQ(list->SaveState().entry, 3);
  EXPECT_EQ(GetFormServices().fieldEditOwner(), nullptr);
  MemFree(const_cast<void*>(buffer));
}

// "Size" of the split view opens the table's font sizes above its key on the current size; a pick
// sets the table's font; the open menu is kept with the plot's state; without a table it flashes.
TEST_F(NumViewTest, TheSplitViewsSizeKeyChangesTheTablesFont) {
  Define({u"F1:=\"X^2\"", u"F2:=\"SIN(X)\""});
  Cmenu* bar = new Cmenu(desktop);
  core->menuBar = bar;
  SplitModel model;
  CreatePlotModelBase(&model);
  model.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b11);
  model.CreatePlotWindows(Grapher::START_LAYOUT_TABLE);
  ASSERT_NE(model.table, nullptr);
  ABCNumView* view = model.table->view;
  Grapher::SetSplitTableFontSize(model.table, 1);
  desktop->SetFocus(model.mainSketch);
  bar->SetKeySet(Grapher::PlotSplitMenu(), 0);
  ASSERT_EQ(bar->PressKey(4), 1);
  CChoose2* menu = GetFocusedChooser();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(model.openSubForm, Grapher::FONT_SIZE_SUBFORM);
  EXPECT_EQ(menu->state.count, 3);
  EXPECT_EQ(Narrow8(menu->EntryText(0)), "Small Font");
  EXPECT_EQ(Narrow8(menu->EntryText(2)), "Large Font");
  EXPECT_EQ(menu->Selection(), 1) << "on the table's size";
  EXPECT_NEAR(menu->x + menu->width, bar->KeyLeft(4) + bar->KeyWidth(4), 1) << "above the Size key";

  // The open menu is part of the plot's state and comes back on its row.
  WindowEvent down = Key(KEY_DOWN);
  menu->OnKey(&down);
  ASSERT_EQ(menu->Selection(), 2);
  RecordStream measure = MakeRecordStream(STREAM_MEASURE, nullptr, 0);
  model.StreamState(&measure);
  std::vector<uint8_t> bytes(measure.size);
  RecordStream write = MakeRecordStream(STREAM_WRITE, bytes.data(), uint32_t(bytes.size()));
  model.StreamState(&write);
  ASSERT_FALSE(RecordStreamFailed(write));
  CloseChoosers(menu);
  ASSERT_EQ(GetFocusedChooser(), nullptr);
  RecordStream read = MakeRecordStream(STREAM_READ, bytes.data(), uint32_t(bytes.size()));
  model.StreamState(&read);
  menu = GetFocusedChooser();
  ASSERT_NE(menu, nullptr) << "the Size menu opened again";
  EXPECT_EQ(menu->Selection(), 2);

  WindowEvent enter = Key(30);
  menu->OnKey(&enter);
  EXPECT_EQ(GetFocusedChooser(), nullptr) << "the pick closes the menu";
  EXPECT_EQ(view->flags & NUMVIEW_FONT_BITS, NUMVIEW_FONT_LARGE);
  // The Function app's table menu has "Size" on the second key: the menu opens above that one.
  const SoftKey* const* split = Grapher::PlotSplitMenu()->keys;
  const SoftKeySet second{{split[0], split[4], &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY}};
  bar->SetKeySet(&second, 0);
  desktop->SetFocus(model.mainSketch);
  ASSERT_EQ(bar->PressKey(1), 1);
  menu = GetFocusedChooser();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Selection(), 2);
  EXPECT_NEAR(menu->x + menu->width, bar->KeyLeft(1) + bar->KeyWidth(1), 1);
  CloseChoosers(menu);

  // The Plot view has no table: the key is refused.
  SplitModel plain;
  CreatePlotModelBase(&plain);
  plain.RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b11);
  plain.CreatePlotWindows(0);
  ASSERT_EQ(plain.table, nullptr);
  const int32_t flashes = Doubles().errorFlashes;
  bar->PressKey(4);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  CreatePlotModelBase(&model);
  core->menuBar = nullptr;
  delete bar;
}

// A restored Num view reopens its menu on the saved item and with the saved scroll offset.
TEST_F(NumViewTest, TheReopenedMenuKeepsItsScrollOffset) {
  Define({u"F1:=\"X^2\""});
  CNumView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Zoom(NUM_ZOOM_IN));  // Un-Zoom makes six rows
  CChoose2* menu = OpenNumViewMenu(view, 1, 0);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->state.count, 6);
  menu->SetSelection(4);
  const int32_t scroll = menu->RowTop(2);
  ASSERT_GT(scroll, 0);
  menu->state.scroll = scroll;
  uint32_t length = 0;
  const void* buffer = nullptr;
  SaveNumViewState(NumRow(), &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  CloseChoosers(menu);
  RestoreNumViewState(NumRow(), buffer, length);
  MemFree(const_cast<void*>(buffer));
  auto* again = dynamic_cast<CChoose2*>(desktop->GetFocus(0));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Selection(), 4);
  EXPECT_EQ(again->state.scroll, scroll);
  CloseChoosers(again);
}

}  // namespace
