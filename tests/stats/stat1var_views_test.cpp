// The one-variable app's windows on the test desktop: the statistics view opened as the editor's
// key opens it, the Symbolic view's fields and the Plot setup form.
#include "apps/stats/stat1varmodels.h"
#include "stat_views_fixture.h"
#include "ui/plotviews/curtain.h"

namespace stat1varviewtest {
namespace {

using namespace Statistics1Var;

TEST_F(Stat1VarViews, TheStatisticsViewShowsTheComputedAnalyses) {
  Run(u"D1:={1,2,3,4,5}");
  Run(u"D2:={2,4,6}");
  Run(u"H2:=\"D2\"");
  Run(u"CHECK(2)");
  // H1 is checked from the start, so checking H2 makes two columns. Opening the view computes both
  // and leaves their records in the core.
  CStat1VarStatsView* view = OpenStat1VarStatsView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Narrow(view->TitleText()), "Stats");
  ASSERT_EQ(view->DataColumnCount(), 2);
  EXPECT_EQ(Narrow(view->DataColumnHeader(0)), "H1");
  EXPECT_EQ(Narrow(view->DataColumnHeader(1)), "H2");
  EXPECT_EQ(view->selectedColumn, 1);
  ASSERT_EQ(core->statResultCount, 2);
  // The "?" marks stand where the narrowed text has lost a non-ASCII character, such as the sigma
  // of a sum. The order is that of the rows on screen, not that of the result indexes.
  const char* labels[RESULT_COUNT] = {"n", "Min", "Q1", "Med", "Q3", "Max", "?X", "?X?", "x?", "sX", "?X", "serrX"};
  const char* descriptions[RESULT_COUNT] = {
      "Number of items", "Minimum value", "Lower quartile", "Median", "Upper quartile", "Maximum value", "Sum of X",
      "Sum of X?", "Mean of X", "Sample standard deviation of X", "Population standard deviation of X",
      "Standard error of sample X"};
  // Each value is the cache record's entry of the row's result index.
  const auto* records = static_cast<const uint8_t*>(core->statResults);
  for (int32_t r = 0; r < RESULT_COUNT; ++r) {
    EXPECT_EQ(Narrow(CStat1VarStatsView::RowLabel(r, false)), labels[r]) << r;
    EXPECT_EQ(Narrow(CStat1VarStatsView::RowLabel(r, true)), descriptions[r]) << r;
    BcdReal row{}, value{};
    BcdFromInt(&row, r);
    for (int32_t c = 0; c < 2; ++c) {
      ASSERT_EQ(view->CellValue(&value, c, &row, nullptr), 0);
      // The records lie end to end, one per data column, so column c starts c record lengths in.
      // STATS_VIEW_ROWS turns the screen row into a result index; the first row, for example,
      // shows the item count, which is not the record's first entry.
      const BcdReal want = LoadPackedReal(ResultOf(records + RESULT_RECORD_BYTES * c, STATS_VIEW_ROWS[r]));
      EXPECT_FALSE(BcdNotEqual(&value, &want)) << r << " " << c;
    }
  }
  BcdReal row{}, value{};
  // Row 8 is the mean and column 1 is H2, so the cell must hold (2 + 4 + 6) / 3 = 4. This checks
  // the value itself, where the loop above only compares the view with its own records.
  BcdFromInt(&row, 8);
  view->CellValue(&value, 1, &row, nullptr);
  EXPECT_EQ(BcdToInt(&value), 4);  // H2's mean
  // Keys: 60 passes on, every other key but 4 and 46 is refused with the flash.
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(Key(view, 60), 0);
  EXPECT_EQ(Key(view, 2), 1);
  EXPECT_EQ(Key(view, 30), 1);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 2);
  EXPECT_EQ(Key(view, 4), 1);  // closes: the records go back (LSan)
  EXPECT_EQ(core->statResults, nullptr);
  EXPECT_EQ(core->statNumSetup, nullptr);
  // Key 46 closes too; one analysis column gives the long labels.
  Run(u"UNCHECK(2)");
  view = OpenStat1VarStatsView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->longLabels);
  EXPECT_EQ(Key(view, 46), 1);
  EXPECT_EQ(core->statResults, nullptr);
}

TEST_F(Stat1VarViews, AFailingAnalysisShowsItsNameBeforeTheError) {
  Run(u"D1:={1,2,3}");
  Run(u"D2:={1,2}");
  // Three values against two frequencies make the sizes unequal. H1 alone would compute, but the
  // failure of H2 keeps the whole view from opening.
  Run(u"H2:={\"D1\",\"D2\"}");
  Run(u"CHECK(2)");
  EXPECT_EQ(OpenStat1VarStatsView(), nullptr);
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Narrow(box->Text()).substr(0, 5), "H2 - ");
  char16_t text[MESSAGE_TEXT_UNITS];
  // The analysis index counts from 0, so 1 is named "H2" in front of the text of error 62.
  StatsFailureText(62, 1, text, MESSAGE_TEXT_UNITS);
  EXPECT_EQ(Narrow(box->Text()), Narrow(text));
  EXPECT_EQ(Narrow(text), "H2 - Error: Statistics data size not equal");
  // The box was left open with the focus, and the test has to delete it itself.
  delete box;
  // An index of -1 means that no analysis is to blame, and the name in front is left out.
  StatsFailureText(32, -1, text, MESSAGE_TEXT_UNITS);
  EXPECT_EQ(Narrow(text), "Error: Insufficient statistics data");
}

TEST_F(Stat1VarViews, TheSymbolicViewsFrequencyFieldFollowsThePlotType) {
  Run(u"D1:={1,2,3}");
  ASSERT_EQ(Row(APP_VIEW_SYMBOLIC).openHook(&Row(APP_VIEW_SYMBOLIC)), 1);
  CEQList* list = Stat1VarSymbolicView();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(core->viewWindow, list);
  EXPECT_EQ(Narrow(list->FormulaText(0, SYMB_CELL_DATA, EQ_TEXT_DISPLAY)), "D1");
  // An analysis with data but no frequency shows the hint "Freq". The undefined H2 in the next row
  // shows nothing.
  EXPECT_EQ(Narrow(list->FormulaText(0, SYMB_CELL_FREQ, EQ_TEXT_DISPLAY)), "Freq");
  EXPECT_EQ(Narrow(list->FormulaText(1, SYMB_CELL_FREQ, EQ_TEXT_DISPLAY)), "");
  // The plot type sits on the analysis's second line of cells, which is addressed by adding 4 to
  // the cell constant.
  EXPECT_EQ(Narrow(list->FormulaText(0, 4 + SYMB_CELL_PLOT, EQ_TEXT_DISPLAY)), "Histogram");
  char16_t label[16];
  list->LabelText(0, 4 + SYMB_CELL_PLOT_LABEL, label, 16);
  EXPECT_EQ(Narrow(label), "Plot1:");
  EXPECT_TRUE(list->IsMarked(0, 0, SYMB_CELL_FREQ));
  // The integer 1 leaves the slot empty; 2 is kept.
  StoreFrequencyField(0, SharedSmallInteger(1));
  EXPECT_EQ(EntryValue(app_, 0, 1), nullptr);
  StoreFrequencyField(0, SharedSmallInteger(2));
  EXPECT_EQ(Run(u"H1"), "{D1,2}");
  // A type without frequencies: the field refuses, shows "Freq" and loses its mark.
  SetPlotTypeField(0, 2);
  EXPECT_FALSE(list->IsMarked(0, 0, SYMB_CELL_FREQ));
  EXPECT_EQ(Narrow(list->FormulaText(0, SYMB_CELL_FREQ, EQ_TEXT_DISPLAY)), "Freq");
  EXPECT_EQ(Narrow(list->FormulaText(0, 4 + SYMB_CELL_PLOT, EQ_TEXT_DISPLAY)), "Normal Probability");
  // The refused 3 must not replace the hidden 2, which comes back on screen once the reset
  // restores a type that takes frequencies.
  StoreFrequencyField(0, SharedSmallInteger(3));
  EXPECT_EQ(Run(u"H1"), "{D1,2}");
  EXPECT_EQ(Run(u"H1Type"), "3");
  ResetPlotTypeField(0);
  EXPECT_TRUE(list->IsMarked(0, 0, SYMB_CELL_FREQ));
  EXPECT_EQ(Narrow(list->FormulaText(0, SYMB_CELL_FREQ, EQ_TEXT_DISPLAY)), "2");
  ClearFrequencyField(0);
  EXPECT_EQ(Run(u"H1"), "{D1,\"\"}");
  EXPECT_EQ(Run(u"ISCHECK(1)"), "1");  // clearing the frequency keeps the check
  // Opening the view cleared the up-to-date bit.
  Run(u"MeanX");
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
  EXPECT_NE(StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & statistics::STAT_RESULTS_CURRENT, 0u);
  Row(APP_VIEW_SYMBOLIC).openHook(&Row(APP_VIEW_SYMBOLIC));
  EXPECT_EQ(StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & statistics::STAT_RESULTS_CURRENT, 0u);
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
  EXPECT_EQ(core->viewWindow, nullptr);
}

TEST_F(Stat1VarViews, ThePlotSetupFormRefusesAWidthOrTickOfZero) {
  const AppViewEntry& row = Row(APP_VIEW_PLOT_SETUP);
  ASSERT_EQ(row.openHook(&row), 1);
  auto* form = dynamic_cast<Cdialog*>(core->viewWindow);
  ASSERT_NE(form, nullptr);
  const FormPage* page = Stat1VarPlotSetupPage();
  ASSERT_EQ(page->editFieldCount, 9u);
  // A range takes two fields at the same height. Its label stands only at the left one, and the
  // right one, at x 188, has an empty label.
  struct Place {
    int32_t x, y, width;
    const char* label;
  } places[9] = {{62, 24, 250, "H Width"}, {62, 50, 125, "H Rng"}, {188, 50, 125, ""}, {62, 76, 125, "X Rng"},
                 {188, 76, 125, ""},       {62, 102, 125, "Y Rng"}, {188, 102, 125, ""}, {62, 128, 250, "X Tick"},
                 {62, 154, 250, "Y Tick"}};
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(page->editFields[i].x, places[i].x) << i;
    EXPECT_EQ(page->editFields[i].y, places[i].y) << i;
    EXPECT_EQ(page->editFields[i].width, places[i].width) << i;
    EXPECT_EQ(Narrow(page->editFields[i].label.literal), places[i].label) << i;
  }
  FormRangeFields x, y;
  ASSERT_TRUE(FormRangePair(&x, form, FORM_RANGE_X));
  ASSERT_TRUE(FormRangePair(&y, form, FORM_RANGE_Y));
  // The numbers are positions in the table above: the X range is fields 3 and 4, the Y range 5 and
  // 6.
  EXPECT_EQ(x.minField, 3u);
  EXPECT_EQ(x.maxField, 4u);
  EXPECT_EQ(y.minField, 5u);
  EXPECT_EQ(y.maxField, 6u);
  BcdReal zero{}, three{}, forty{};
  BcdFromInt(&zero, 0);
  BcdFromInt(&three, 3);
  BcdFromInt(&forty, 40);
  for (uint32_t field : {0u, 7u}) {
    // StoreReal takes no field number and acts on the selected item, so the selection has to come
    // first.
    form->SelectItem(FORM_ITEM_EDIT, field);
    form->StoreReal(zero);
    auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
    ASSERT_NE(box, nullptr) << field;
    EXPECT_EQ(Narrow(box->Text()), field == 0 ? "H width must be positive" : "X tick must be positive");
    // The box must go before the next round, or the focus would still be on the old message when
    // the next field is tested.
    delete box;
  }
  // Both settings still hold 1, so a refused zero is not stored.
  EXPECT_EQ(Run(u"Hwidth"), "1");
  EXPECT_EQ(Run(u"Xtick"), "1");
  form->SelectItem(FORM_ITEM_EDIT, 0);
  form->StoreReal(three);
  EXPECT_EQ(Run(u"Hwidth"), "3");
  form->SelectItem(FORM_ITEM_EDIT, 4);
  form->StoreReal(forty);
  EXPECT_EQ(Run(u"Xmax"), "40");
  // The refusal is the message text, or null when the value may be stored. Zero is refused for the
  // Y tick in field 8 but accepted as a histogram range limit in field 1.
  EXPECT_EQ(Narrow(Stat1VarPlotSetupRefusal(8, &zero)), "Y tick must be positive");
  EXPECT_EQ(Stat1VarPlotSetupRefusal(1, &zero), nullptr);
  row.leaveHook(nullptr);
  EXPECT_EQ(core->viewWindow, nullptr);
}

// The data and frequency fields prompt on the bottom line while they are selected; the plot-type
// chooser has no prompt.
TEST_F(Stat1VarViews, TheFieldsPromptOnTheBottomLine) {
  ASSERT_EQ(Row(APP_VIEW_SYMBOLIC).openHook(&Row(APP_VIEW_SYMBOLIC)), 1);
  CEQList* list = Stat1VarSymbolicView();
  ASSERT_NE(list, nullptr);
  // The steps build on each other: right from the data field to the frequency, then down to the
  // plot type on the analysis's second line, where the prompt must be empty.
  ExpectPrompts(desktop, list,
                {{-1, SYMB_CELL_DATA, "Enter independent column"},
                 {EQ_MOVE_RIGHT, SYMB_CELL_FREQ, "Enter frequency column"},
                 {EQ_MOVE_DOWN, 4 + SYMB_CELL_PLOT, ""}});
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

// The histogram's own check of its settings: Hmin not below Hmax stops the plot with its message.
TEST_F(Stat1VarViews, TheHistogramRefusesAnEmptyRange) {
  Run(u"D1:={1,2,2,3}");
  struct Case {
    const char16_t* range;
    // Equal limits are refused just like reversed ones, since the minimum must be strictly below
    // the maximum.
    const char* message;  // "" none
  } cases[] = {{u"Hmin:=4;Hmax:=4", "H rng minimum must be less than H rng maximum"},
               {u"Hmin:=5;Hmax:=1", "H rng minimum must be less than H rng maximum"},
               {u"Hmin:=0;Hmax:=4", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.range));
    Run(c.range);
    // A fresh model for each case keeps the message of one range from being taken for that of the
    // next.
    StatHistogramModel model;
    model.CheckPlottable(0);
    auto* curtain = dynamic_cast<Grapher::CMsgCurtain*>(model.overlay);
    // No curtain or no box counts as the empty message, which is what the valid range 0 to 4
    // expects.
    EXPECT_EQ(c.message, curtain && curtain->messageBox ? Narrow(curtain->messageBox->Text()) : "");
    // The overlay is ended while the model still exists, and only if the check put one up.
    if (model.overlay) model.EndOverlay(0, 0);
  }
}

// The Symbolic view and the statistics view for H1 = D1 (1 … 5) and H2 = D2, as the user sees them.
TEST_F(Stat1VarViews, Pictures) {
  Run(u"D1:={1,2,3,4,5}");
  Run(u"D2:={2,4,6,8}");
  Run(u"H2:=\"D2\"");
  Run(u"CHECK(2)");
  ASSERT_EQ(Row(APP_VIEW_SYMBOLIC).openHook(&Row(APP_VIEW_SYMBOLIC)), 1);
  // The tree is painted before the picture and hash are taken, so both show the current view. On a
  // mismatch the actual hash is printed in hex for comparison.
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t1-symb.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x827c6484u) << std::hex << RootHash(desktop);
  ASSERT_NE(OpenStat1VarStatsView(), nullptr);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "t1-stats.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x6a9f934bu) << std::hex << RootHash(desktop);
  // The statistics view was opened over the Symbolic view, so the two are closed in reverse order.
  CloseStat1VarStatsView();
  Row(APP_VIEW_SYMBOLIC).leaveHook(nullptr);
}

}  // namespace
}  // namespace stat1varviewtest

namespace stat1varviewtest {
namespace {

// The two shared rows over the two-variable app's columns.
TEST_F(Stat1VarViews, TheColumnChooserAndTheColumnReset) {
  CAppInstance* two = FindAppInstance(core.get(), u"Zirudurozi 2Rev");
  ASSERT_NE(two, nullptr);
  // The C columns belong to the two-variable app, which has to be current for these lines to reach
  // them.
  CalcState::SetCurrentApp(core.get(), two, 0);
  Run(u"C1:={1,2}");
  Run(u"C2:={5}");
  Run(u"C4:={1,2,3}");
  int32_t listed[statistics::COLUMN_COUNT];
  // C2 also holds data, but its single value is not enough to be listed. The columns are given by
  // zero-based index, so 0 is C1 and 3 is C4.
  ASSERT_EQ(statistics::StatColumnsWithData(two, listed), 2);
  EXPECT_EQ(listed[0], 0);
  EXPECT_EQ(listed[1], 3);
  CChoose2* chooser = statistics::OpenStatColumnChooser(3);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), 2);
  // The chooser is opened with a column index but selects by place in its list: column 3 is the
  // second entry, hence 1.
  EXPECT_EQ(chooser->Selection(), 1);  // opened on the current column, C4
  EXPECT_EQ(Narrow(chooser->EntryText(0)), "C1");
  EXPECT_EQ(Narrow(chooser->EntryText(1)), "C4");
  delete chooser;
  for (int32_t argument : {1, 0}) {
    Run(u"C4:={1,2,3}");
    // The word starts with its lowest bit set, so the round with argument 0 shows that the reset
    // clears it: the results are 0xFF005 for 1 and 0xFF004 for 0. C4 is emptied in both rounds,
    // which is why each one fills it again.
    core->persistent.word1588 = 0x5;
    statistics::ResetStatColumn(two, 3, argument);
    EXPECT_EQ(Run(u"C4"), "{}");
    EXPECT_EQ(core->persistent.word1588, 0xFF004u | uint32_t(argument)) << argument;
  }
  EXPECT_EQ(Run(u"C1"), "{1,2}");
  // The state of the two-variable app is released here by the test, and the one-variable app is
  // made current again before the fixture's teardown.
  EquationReleaseBlock(EquationLayoutOf(two), two->header.state);
  CalcState::SetCurrentApp(core.get(), app_, 0);
}

}  // namespace
}  // namespace stat1varviewtest
