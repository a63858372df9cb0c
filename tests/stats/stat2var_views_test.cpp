// The two-variable app's windows on the test desktop: the statistics view with its three pages, the
// Symbolic view's fit fields, the two-page Plot setup form (and the one-variable form's second
// page, which is the same maker's), and the "Fit" key.
#include "apps/stats/stat2varplotmodel.h"
#include "apps/stats/stateditor/stateditor.h"
#include "apps/stats/statistics/statsymbolic.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "apps/stats/statistics2var/stat2varstatsview.h"
#include "apps/stats/statistics2var/stat2varviews.h"
#include "stat_views_fixture.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/plotviews/curtain.h"

namespace stat2varviewtest {
namespace {

using namespace Statistics2Var;
using stat1varviewtest::Narrow;

// Drives the two-variable app's windows by running language lines, pressing keys and opening views
// through the hooks of the app's record, then reads the results back as text, state words and
// picture hashes. The base fixture installs both apps and leaves the one-variable one current, so
// the setup here switches to the other app and builds a menu bar for its soft keys. A test that
// opens a view through its openHook ends with the matching leaveHook. Language lines and views
// share one state block, so a value set on one side is checked on the other.
class Stat2VarViews : public stat1varviewtest::Stat1VarViews {
 protected:
  // A failed ASSERT in the base setup only returns from that function, so HasFatalFailure has to
  // stop this one before it searches an app list that may not have been built.
  void SetUp() override {
    Stat1VarViews::SetUp();
    if (HasFatalFailure()) return;
    two_ = FindAppInstance(core.get(), u"Zirudurozi 2Rev");
    ASSERT_NE(two_, nullptr);
    CalcState::SetCurrentApp(core.get(), two_, 0);
    core->menuBar = BuildMenuBar();
  }
  // The statistics view is closed while the menu bar still exists, because closing it hands the
  // bar its previous keys back. The state block is released only when it is not the default one.
  // The one-variable app becomes current again before the base teardown destroys the app list.
  void TearDown() override {
    CloseStat2VarStatsView();
    delete core->menuBar;
    core->menuBar = nullptr;
    if (two_ && two_->header.state && two_->header.state != CAppInstance::DefaultState(two_))
      EquationReleaseBlock(EquationLayoutOf(two_), two_->header.state);
    CalcState::SetCurrentApp(core.get(), app_, 0);
    Stat1VarViews::TearDown();
  }
  const AppViewEntry& Row2(int32_t view) const { return two_->header.record->views[view]; }
  const void* State2() const { return CAppInstance::State(two_); }
  // Joins the short labels of one page, asked for with false. Narrow turns characters outside
  // ASCII into '?', so "R?" proves only that some such character follows the R.
  static std::string Labels(CStat2VarStatsView* view) {
    std::string out;
    for (int32_t r = 0; r < PAGE_ROWS; ++r) out += (r ? " " : "") + Narrow(view->LabelOfRow(r, false));
    return out;
  }
  // Reads the bar's set at the moment of the call, so it shows whether a page change replaced the
  // keys. A trailing '?' is the non-ASCII mark on the key of the page shown.
  static std::string KeyLabels() {
    std::string out;
    const SoftKeySet& set = MenuBar()->KeySet();
    for (int32_t k = 0; k < 3; ++k) out += (k ? " " : "") + Narrow(SoftKey::Label(set.keys[k]));
    return out;
  }
  CAppInstance* two_ = nullptr;
};

// The columns satisfy y = 2x + 1. That gives mean x 2.5, mean y 6, n 4 and a sum of products of 3
// + 10 + 21 + 36 = 70, the numbers expected from the three pages.
TEST_F(Stat2VarViews, TheStatisticsViewsThreePages) {
  Run(u"C1:={1,2,3,4}");
  Run(u"C2:={3,5,7,9}");
  CStat2VarStatsView* view = OpenStat2VarStatsView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Narrow(view->TitleText()), "Stats");
  ASSERT_EQ(view->DataColumnCount(), 1);
  EXPECT_EQ(Narrow(view->DataColumnHeader(0)), "S1");
  EXPECT_TRUE(view->longLabels);
  EXPECT_EQ(Labels(view), "n r R? sCOV ?COV ?XY");
  EXPECT_EQ(Narrow(view->LabelOfRow(1, true)), "Correlation");
  EXPECT_EQ(KeyLabels(), "X Y Stats?");
  struct Page {
    int32_t key;  // soft key index
    const char* labels;
    const char* keys;
    // firstValue is row 0 as an integer, so the mean 2.5 is expected as 2. A lastValue of -1 skips
    // the check of row 5.
    int32_t firstValue, lastValue;
  } pages[] = {
      {0, "x? ?X ?X? sX ?X serrX", "X? Y Stats", 2, -1},
      {1, "y? ?Y ?Y? sY ?Y serrY", "X Y? Stats", 6, -1},
      {2, "n r R? sCOV ?COV ?XY", "X Y Stats?", 4, 70},
  };
  for (const Page& p : pages) {
    // Both positions are moved off zero first; otherwise the reset made by the page change could
    // not be seen.
    view->selectedRow = 3;
    view->firstVisibleRow = 1;
    ASSERT_EQ(MenuBar()->PressKey(p.key), 1);
    EXPECT_EQ(Labels(view), p.labels) << p.key;
    EXPECT_EQ(KeyLabels(), p.keys) << p.key;
    EXPECT_EQ(view->selectedRow, 0);
    EXPECT_EQ(view->firstVisibleRow, 0);
    EXPECT_EQ(view->OwnRowCount(), PAGE_ROWS);
    // CellValue takes the row as a BcdReal. The zero-initialised r asks for row 0, and the 5
    // stored later for the last of the six rows.
    BcdReal r{}, v{};
    ASSERT_EQ(view->CellValue(&v, 0, &r, nullptr), 0);
    EXPECT_EQ(BcdToInt(&v), p.firstValue) << p.key;
    if (p.lastValue >= 0) {
      BcdFromInt(&r, 5);
      ASSERT_EQ(view->CellValue(&v, 0, &r, nullptr), 0);
      EXPECT_EQ(BcdToInt(&v), p.lastValue);
    }
  }
  // Keys 4 and 46 close it and give the bar its keys back (LSan: the records go back).
  const size_t saved = MenuBar()->SavedSetCount();
  // The view is gone after this key, so the pointer must not be used until it is opened again
  // below.
  EXPECT_EQ(Key(view, 4), 1);
  EXPECT_EQ(core->statResults, nullptr);
  EXPECT_EQ(MenuBar()->SavedSetCount(), saved - 1);
  view = OpenStat2VarStatsView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->page, PAGE_PAIR);
  // A return of 1 means the key was consumed, not that it did something: the view is still open
  // for key 46.
  EXPECT_EQ(Key(view, 30), 1);  // refused
  EXPECT_EQ(Key(view, 46), 1);
  EXPECT_EQ(core->statResults, nullptr);
  // A failing analysis is named with its letter.
  Run(u"C3:={1,2}");
  // Four entries are paired with two. S1 stays valid, so the message has to name S2, and CHECK(2)
  // is what brings S2 into the computation.
  Run(u"S2:={\"C1\",\"C3\"}");
  Run(u"CHECK(2)");
  EXPECT_EQ(OpenStat2VarStatsView(), nullptr);
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Narrow(box->Text()), "S2 - Error: Statistics data size not equal");
  delete box;
}

// Follows one fit field through its states: template, computed equation, new template after a type
// change, typed equation, and back to the template's type.
TEST_F(Stat2VarViews, TheSymbolicViewsFitFields) {
  Run(u"C1:={1,2,3,4}");
  Run(u"C2:={3,5,7,9}");
  ASSERT_EQ(Row2(APP_VIEW_SYMBOLIC).openHook(&Row2(APP_VIEW_SYMBOLIC)), 1);
  CEQList* list = Stat2VarSymbolicView();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Narrow(FitFieldText(0, 0)), "M*X+B");  // the template while no equation is held
  EXPECT_EQ(Narrow(FitFieldText(0, 1)), "");
  EXPECT_EQ(Run(u"Do2VStats(S1)"), "1");
  EXPECT_EQ(Narrow(FitFieldText(0, 0)), "2*X+1");
  // Choosing a type empties the fit; typing an equation makes it the user's own.
  SetFitTypeField(0, FIT_QUADRATIC);
  EXPECT_EQ(Narrow(FitFieldText(0, 0)), "A*X?+B*X+C");
  // Choosing a type drops both bits, so the earlier 2*X+1 no longer counts as a fit of S1.
  EXPECT_EQ(FitWordOf(State2(), 0) & (FIT_COMPUTED | FIT_TYPED), 0);
  EXPECT_EQ(StoreFitField(0, u"X^2+1"), nullptr);
  // FIT_TYPED stands alone: a typed equation is held without counting as computed.
  EXPECT_EQ(FitWordOf(State2(), 0) & (FIT_COMPUTED | FIT_TYPED), FIT_TYPED);
  EXPECT_EQ(Run(u"S1Type"), "12");
  EXPECT_EQ(Narrow(list->FormulaText(0, SYMB_CELL_TYPE, EQ_TEXT_DISPLAY)), "User Defined");
  EXPECT_EQ(Run(u"Do2VStats(S1)"), "1");
  // Computing the statistics again leaves a typed equation as it is, whereas before it replaced
  // the template with 2*X+1.
  EXPECT_EQ(Run(u"S1"), "{C1,C2,X^2+1}");
  ClearFitField(0);
  EXPECT_EQ(FitWordOf(State2(), 0) & (FIT_COMPUTED | FIT_TYPED), 0);
  // The quadratic type chosen before the equation was typed comes back, so typing hides that
  // choice without losing it.
  EXPECT_EQ(Narrow(list->FormulaText(0, SYMB_CELL_TYPE, EQ_TEXT_DISPLAY)), "Quadratic");
  // Typed definitions go through S1's store.
  EXPECT_EQ(statistics::StoreTypedDefinition(1, 0, u"C1"), nullptr);
  // Analyses and their parts count from zero here: analysis 1 is S2 and part 1 its dependent
  // column.
  EXPECT_EQ(statistics::StoreTypedDefinition(1, 1, u"C2*2"), nullptr);
  EXPECT_EQ(Run(u"S2"), "{C1,C2*2,\"\"}");
  // No CHECK(2) was run in this test; storing the definition is enough to have S2 checked.
  EXPECT_EQ(Run(u"ISCHECK(2)"), "1");
  Row2(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

// Each field of an analysis prompts on the bottom line while it is selected.
TEST_F(Stat2VarViews, TheFieldsPromptOnTheBottomLine) {
  ASSERT_EQ(Row2(APP_VIEW_SYMBOLIC).openHook(&Row2(APP_VIEW_SYMBOLIC)), 1);
  CEQList* list = Stat2VarSymbolicView();
  ASSERT_NE(list, nullptr);
  // The moves go round a square of cells: X, right to Y, down to the fit, left to the type. A
  // failed ASSERT inside the helper returns only from the helper, so leaveHook below still runs.
  stat1varviewtest::ExpectPrompts(desktop, list,
                                  {{-1, SYMB_CELL_X, "Enter independent column"},
                                   {EQ_MOVE_RIGHT, SYMB_CELL_Y, "Enter dependent column"},
                                   {EQ_MOVE_DOWN, SYMB_CELL_FIT, "Enter function"},
                                   {EQ_MOVE_LEFT, SYMB_CELL_TYPE, "Choose fit type"}});
  Row2(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

// The scatter plot's model computes the checked analyses first: on success the view gets the menu
// given first, on an error the one after it and a curtain naming the analysis.
TEST_F(Stat2VarViews, ThePlotModelComputesFirstAndTakesTheNextMenuOnAnError) {
  Run(u"C1:={1,2,3,4}");
  Run(u"C2:={3,5,7,9}");
  // The two sets stay empty because only their addresses are compared. They have to be neighbours
  // in the array, since the model is given the first and takes the following one on an error.
  const SoftKeySet first{}, next{};
  const SoftKeySet* const menus[2] = {&first, &next};
  {
    // The inner block ends the successful model before the second one is made over the same menus.
    Stat2VarPlotModel model(menus);
    Run(u"S1Type:=1");
    model.CheckPlottable(0);
    EXPECT_EQ(&first, model.viewMenu);
    EXPECT_EQ(nullptr, model.overlay);
    EXPECT_EQ(Run(u"S1"), "{C1,C2,2*X+1}");  // fitted before the plot
  }
  Run(u"C3:={1,2}");
  Run(u"S2:={\"C1\",\"C3\"}");
  Run(u"CHECK(2)");
  Stat2VarPlotModel model(menus);
  model.CheckPlottable(0);
  EXPECT_EQ(&next, model.viewMenu);
  // The first analysis still computes, so the failure belongs to S2 although CheckPlottable is
  // again called with 0.
  auto* curtain = dynamic_cast<Grapher::CMsgCurtain*>(model.overlay);
  ASSERT_NE(nullptr, curtain);
  ASSERT_NE(nullptr, curtain->messageBox);
  EXPECT_EQ("S2 - Error: Statistics data size not equal", Narrow(curtain->messageBox->Text()));
  model.EndOverlay(0, 0);
}

// The two-variable editor: the columns named "C" and the menu identifier 271.
TEST_F(Stat2VarViews, TheEditorOfTheTwoVariableApp) {
  ASSERT_EQ(1, Row2(APP_VIEW_NUMERIC).openHook(&Row2(APP_VIEW_NUMERIC)));
  statistics::CStatEditor* editor = statistics::OpenStatEditor();
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(statistics::EDITOR_MENU_TWO_VAR, editor->menuId);
  EXPECT_EQ(0, editor->model->cursor.dataSet);
  char16_t text[STAT_CELL_TEXT_UNITS];
  // Column 3 counts from zero and therefore has the heading C4.
  EXPECT_EQ("C4", Narrow(StatCellText(text, 3, STAT_HEADER_ROW, 60, 0, 0, 1)));
  delete editor;
}

TEST_F(Stat2VarViews, ThePlotSetupFormsMarksAndSecondPage) {
  const AppViewEntry& row = Row2(APP_VIEW_PLOT_SETUP);
  ASSERT_EQ(row.openHook(&row), 1);
  auto* form = dynamic_cast<Cdialog*>(core->viewWindow);
  ASSERT_NE(form, nullptr);
  const FormPage* page = Stat2VarPlotSetupPage();
  ASSERT_EQ(page->choiceCount, 5u);
  // Expected x and y of the five mark choosers: three in the row at 24, two in the row at 50.
  const int32_t places[5][2] = {{72, 24}, {175, 24}, {279, 24}, {72, 50}, {175, 50}};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(page->choices[i].x, places[i][0]) << i;
    EXPECT_EQ(page->choices[i].y, places[i][1]) << i;
    EXPECT_EQ(Narrow(page->choices[i].label.literal), "S" + std::to_string(i + 1) + " Mark");
    // The default mark of an analysis equals its index, which is also what the clear key has to
    // restore further down.
    EXPECT_EQ(form->state->choiceValues[i], i);
  }
  FormRangeFields x, y;
  ASSERT_TRUE(FormRangePair(&x, form, FORM_RANGE_X));
  ASSERT_TRUE(FormRangePair(&y, form, FORM_RANGE_Y));
  // The range fields take edit indices 0 to 3, from the X minimum to the Y maximum; the X tick
  // follows as edit item 4.
  EXPECT_EQ(x.minField, 0u);
  EXPECT_EQ(y.maxField, 3u);
  // A mark chosen edits bits 6-9 of the fit word; the clear key puts the defaults back.
  form->SelectItem(FORM_ITEM_CHOICE, 1);
  // SetChoice acts on the item selected just before, so the two calls must stay in this order.
  // Choice 1 is the mark of S2, and the fit type in the same word must stay 0.
  form->SetChoice(4);
  EXPECT_EQ(MarkOfWord(FitWordOf(State2(), 1)), 4);
  EXPECT_EQ(FitTypeOfWord(FitWordOf(State2(), 1)), 0);
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  for (int32_t a = 0; a < 5; ++a) EXPECT_EQ(MarkOfWord(FitWordOf(State2(), a)), a);
  // The tick fields refuse zero.
  BcdReal zero{};
  form->SelectItem(FORM_ITEM_EDIT, 4);
  form->StoreReal(zero);
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Narrow(box->Text()), "X tick must be positive");
  delete box;
  // The second page: Connect on bit 18, Cursor and Method.
  ASSERT_NE(page->nextPage, nullptr);
  // The form object stays the same and only its page changes. Item indices start again on each
  // page: choice 1 was the mark of S2 and is now Method.
  FormStepToPage(form, 1);
  ASSERT_EQ(form->page, page->nextPage);
  ASSERT_EQ(form->page->checkBoxCount, 5u);
  ASSERT_EQ(form->page->choiceCount, 2u);
  EXPECT_EQ(Narrow(form->page->checkBoxes[4].label.literal), "Connect");
  EXPECT_EQ(Narrow(form->page->checkBoxes[4].helpText), "Connect data points");
  EXPECT_EQ(form->IsChecked(4), 0);
  form->SelectItem(FORM_ITEM_CHECK_BOX, 4);
  form->SetCheckBox(1);
  EXPECT_EQ(StateWordAt(State2(), statistics::STAT_FLAGS_WORD) & FLAG_CONNECT, FLAG_CONNECT);
  EXPECT_EQ(form->IsChecked(4), 1);
  form->SetCheckBox(0);
  EXPECT_EQ(StateWordAt(State2(), statistics::STAT_FLAGS_WORD) & FLAG_CONNECT, 0u);
  form->SelectItem(FORM_ITEM_CHECK_BOX, 0);
  form->SetCheckBox(0);
  // Box 0 controls bit 0 of the flags word, and the bit is clear once the box is unticked.
  EXPECT_EQ(StateWordAt(State2(), statistics::STAT_FLAGS_WORD) & 1u, 0u);  // no axes
  form->SelectItem(FORM_ITEM_CHOICE, 1);
  form->SetChoice(2);
  EXPECT_EQ(Run(u"Method"), "2");
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  form->SetChoice(1);
  EXPECT_EQ(Run(u"Cursor"), "1");
  row.leaveHook(nullptr);
  // The one-variable form's second page: the four boxes and the Cursor.
  CalcState::SetCurrentApp(core.get(), app_, 0);
  // Row looks in the one-variable app's record, so that app had to be made current before its form
  // is opened.
  const AppViewEntry& one = Row(APP_VIEW_PLOT_SETUP);
  ASSERT_EQ(one.openHook(&one), 1);
  form = dynamic_cast<Cdialog*>(core->viewWindow);
  ASSERT_NE(form, nullptr);
  FormStepToPage(form, 1);
  ASSERT_NE(form->page->previousPage, nullptr);
  // One box and one choice fewer than the two-variable page, which has Connect and Method besides.
  EXPECT_EQ(form->page->checkBoxCount, 4u);
  EXPECT_EQ(form->page->choiceCount, 1u);
  EXPECT_EQ(Narrow(form->page->choices[0].label.literal), "Cursor");
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t1-plotsetup2.png"), "");
  // The hash covers the painted desktop, so an intended change of the drawing needs a new value; a
  // failure prints the actual one in hex.
  EXPECT_EQ(RootHash(desktop), 0xbfecbc29u) << std::hex << RootHash(desktop);
  form->SelectItem(FORM_ITEM_CHECK_BOX, 3);
  form->SetCheckBox(0);
  // Box 3 controls bit 3, value 8, and the second half checks that ticking it sets the bit again.
  EXPECT_EQ(StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & 8u, 0u);  // no grid lines
  form->SetCheckBox(1);
  EXPECT_EQ(StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & 8u, 8u);
  one.leaveHook(nullptr);
  CalcState::SetCurrentApp(core.get(), two_, 0);
}

TEST_F(Stat2VarViews, TheFitKey) {
  const SoftKey* key = FitSoftKey();
  EXPECT_EQ(Narrow(SoftKey::Label(key)), "Fit?");  // bit 17 set by default
  // Flashes are compared with a count taken beforehand, so earlier ones do not matter.
  const int32_t flashes = Doubles().errorFlashes;
  desktop->Hide();
  // With the desktop hidden the toggle is refused: it returns false, flashes once and leaves the
  // label marked.
  EXPECT_FALSE(ToggleShowFit());
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(Narrow(SoftKey::Label(key)), "Fit?");
  desktop->Unhide();
  // No view window is needed (the Plot view sets none).
  core->viewWindow = nullptr;
  // The return value reports that the toggle was carried out, not the new setting. Starting from a
  // set bit, the three successful calls clear, set and clear it, hence the 0 expected below.
  ASSERT_TRUE(ToggleShowFit());
  EXPECT_TRUE(ToggleShowFit());
  ASSERT_EQ(Row2(APP_VIEW_SYMBOLIC).openHook(&Row2(APP_VIEW_SYMBOLIC)), 1);
  EXPECT_TRUE(ToggleShowFit());
  EXPECT_EQ(StateWordAt(State2(), statistics::STAT_FLAGS_WORD) & FLAG_SHOW_FIT, 0u);
  EXPECT_EQ(Narrow(SoftKey::Label(key)), "Fit");
  // Running the key itself is the fourth toggle and sets the bit again, so the label regains its
  // mark.
  SoftKey::Run(key, 2);
  EXPECT_EQ(Narrow(SoftKey::Label(key)), "Fit?");
  Row2(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

// The Symbolic view and the statistics view for S1 = C1, C2 and a quadratic S2, as the user sees them.
TEST_F(Stat2VarViews, Pictures) {
  Run(u"C1:={1,2,3,4}");
  Run(u"C2:={3,5,7,9}");
  Run(u"C3:={1,2,3,4,5}");
  Run(u"C4:={2,3,7,12,20}");
  Run(u"S2:={\"C3\",\"C4\"}");
  Run(u"S2Type:=8");
  Run(u"CHECK(2)");
  // Both fits are computed before the Symbolic view opens, so the picture is taken with computed
  // equations in place of templates.
  ASSERT_EQ(Run(u"Do2VStats(S2)"), "1");
  ASSERT_EQ(Run(u"Do2VStats(S1)"), "1");
  ASSERT_EQ(Row2(APP_VIEW_SYMBOLIC).openHook(&Row2(APP_VIEW_SYMBOLIC)), 1);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t2-symb.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xc50f3bc8u) << std::hex << RootHash(desktop);
  ASSERT_NE(OpenStat2VarStatsView(), nullptr);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t2-stats.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x4d89aac8u) << std::hex << RootHash(desktop);
  ASSERT_EQ(MenuBar()->PressKey(0), 1);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t2-stats-x.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x9e25eacbu) << std::hex << RootHash(desktop);
  // The statistics view was opened over the Symbolic view, so it is closed before the view beneath
  // is left.
  CloseStat2VarStatsView();
  Row2(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
  ASSERT_EQ(Row2(APP_VIEW_PLOT_SETUP).openHook(&Row2(APP_VIEW_PLOT_SETUP)), 1);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t2-plotsetup.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xd40780e9u) << std::hex << RootHash(desktop);
  FormStepToPage(dynamic_cast<Cdialog*>(core->viewWindow), 1);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t2-plotsetup2.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x9f0b3e0fu) << std::hex << RootHash(desktop);
  Row2(APP_VIEW_PLOT_SETUP).leaveHook(nullptr);
}

}  // namespace
}  // namespace stat2varviewtest
