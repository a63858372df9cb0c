// The Spreadsheet's views table row for Symbolic Setup, and the Format form over the grid: its
// mixed marker, its cache choice, and the "Name", "Column ↔" and "Row ↕" items with their small
// forms.
#include "apps/framework/viewhooks.h"
#include "apps/stats/spreadsheet/sheetformat.h"
#include "ui/forms/formentries.h"
#include "ui/messagebox/messagebox.h"
#include "ui/windows/windowgone.h"
#include "spreadsheet_window_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

class SheetForms : public SheetWindowTest {
 protected:
  const AppViewEntry& ViewRow(int32_t view) { return app_->header.record->views[view]; }
  // The Format form of the selection, focused.
  Cdialog* OpenFormat() {
    OpenFormatForm();
    Cdialog* form = GetFocusedDialog();
    EXPECT_NE(form, nullptr);
    return form;
  }
  static bool EditVisible(Cdialog* form, uint32_t edit) { return (form->state->visibleEditFields >> edit) & 1; }
};

// The shared row leaves the page it opened: twenty rounds leave no form behind (the sanitizer
// counts the blocks).
TEST_F(SheetForms, SymbolicSetupIsTheFrameworksSharedRowAndLeavingDeletesItsPage) {
  const AppViewEntry& row = ViewRow(APP_VIEW_SYMBOLIC_SETUP);
  EXPECT_EQ(row.openHook, OpenSymbolicSetup);
  EXPECT_EQ(row.leaveHook, LeaveViewWindow);
  EXPECT_EQ(row.viewIndex, APP_VIEW_SYMBOLIC_SETUP);
  EXPECT_EQ(row.captionTextId, 1343u);
  for (int32_t round = 0; round < 20; ++round) {
    ASSERT_EQ(row.openHook(&row), 1) << round;
    ASSERT_NE(core_->viewWindow, nullptr);
    EXPECT_NE(dynamic_cast<Cdialog*>(core_->viewWindow), nullptr);
    WindowLink<Cwindow> page = core_->viewWindow;
    row.leaveHook(&ViewRow(APP_VIEW_NUMERIC));
    EXPECT_EQ(core_->viewWindow, nullptr);
    EXPECT_EQ(page.get(), nullptr) << round;  // deleted
  }
}

// A field whose records differ shows no entry; equal records show their common entry.
TEST_F(SheetForms, TheFormatFormShowsTheMixedMarkerForFieldsThatDiffer) {
  GetRecord(Cells(), 1, 1, true)->SetU16(RECORD_FILL_COLOUR, 0x7C00);
  GetRecord(Cells(), 2, 1, true)->SetU16(RECORD_FILL_COLOUR, 0x7C00);
  ApplyFieldValue(Cells(), FormatField::HorizontalAlign, 0);  // the cursor cell A1 only
  Select(1, 1, 2, 1);
  Cdialog* form = OpenFormat();
  ASSERT_NE(form, nullptr);
  const uint32_t fill = 4, horizontal = 5;
  EXPECT_EQ(form->state->choiceValues[fill], uint32_t(EntryOfValue(FormatTarget::Cells, FormatField::FillColour, 0x7C00)));
  EXPECT_EQ(form->state->choiceValues[horizontal], form->page->choices[horizontal].entries->count);
  EXPECT_EQ(ChoiceEntryText(form->page->choices[horizontal].entries, form->state->choiceValues[horizontal]),
            std::u16string());
  delete form;
  Select(1, 1, 1, 1);
  form = OpenFormat();
  EXPECT_EQ(ChoiceEntryText(form->page->choices[horizontal].entries, form->state->choiceValues[horizontal]),
            std::u16string(u"Left"));
}

TEST_F(SheetForms, TheCacheChoiceSetsTheCacheSize) {
  Cdialog* form = OpenFormat();
  ASSERT_NE(form, nullptr);
  const uint32_t cache = 9;
  EXPECT_EQ(form->state->choiceValues[cache], 0u);  // "Yes": the default capacity
  form->state->currentKind = FORM_ITEM_CHOICE;
  form->state->currentIndex = cache;
  form->SetChoice(1);
  EXPECT_EQ(Cells()->bytes[CELLS_CACHE_CAPACITY], 0);
  form->SetChoice(0);
  EXPECT_EQ(Cells()->bytes[CELLS_CACHE_CAPACITY], DEFAULT_CACHE_CAPACITY);
}

// "Name" for a single cell, row or column; "Column ↔" for columns and the sheet; "Row ↕" for rows
// and the sheet.
TEST_F(SheetForms, TheNameAndSizeItemsAreOfferedByTarget) {
  struct Case {
    int32_t r1, c1, r2, c2;
    bool name, width, height;
  } cases[] = {
      {2, 2, 2, 2, true, false, false},  {2, 2, 3, 3, false, false, false}, {0, 2, 0, 2, true, true, false},
      {0, 2, 0, 4, false, true, false},  {3, 0, 3, 0, true, false, true},   {3, 0, 5, 0, false, false, true},
      {0, 0, 0, 0, false, true, true},
  };
  for (const Case& c : cases) {
    Select(c.r1, c.c1, c.r2, c.c2);
    Cdialog* form = OpenFormat();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(EditVisible(form, 0), c.name) << c.r1 << "," << c.c1 << ":" << c.r2 << "," << c.c2;
    EXPECT_EQ(EditVisible(form, 1), c.width) << c.r1 << "," << c.c1 << ":" << c.r2 << "," << c.c2;
    EXPECT_EQ(EditVisible(form, 2), c.height) << c.r1 << "," << c.c1 << ":" << c.r2 << "," << c.c2;
    delete form;
  }
}

// The forms' texts: −1 … 300 for widths and −1 … 120 for heights, 0 refused for the sheet, −1 back
// to the default without creating a record.
TEST_F(SheetForms, SizesAreTakenInTheirRangesAndRefusedOtherwise) {
  struct Case {
    int32_t r1, c1, r2, c2;
    bool rows;
    const char16_t* text;
    int32_t accepted;
  } cases[] = {
      {0, 2, 0, 3, false, u"300", 1},   {0, 2, 0, 3, false, u"301", 0},  {0, 2, 0, 3, false, u"0", 1},
      {0, 2, 0, 3, false, u"-1", 1},    {0, 2, 0, 3, false, u"\u22121", 1}, {0, 2, 0, 3, false, u"-2", 0},
      {0, 2, 0, 3, false, u"", 0},      {0, 2, 0, 3, false, u"12a", 0},  {0, 2, 0, 3, false, u"00045", 0},
      {0, 2, 0, 3, false, u" 45 ", 1},  {0, 2, 0, 3, true, u"20", 0},    {2, 0, 4, 0, true, u"120", 1},
      {2, 0, 4, 0, true, u"121", 0},    {2, 0, 4, 0, false, u"20", 0},   {2, 2, 2, 2, true, u"20", 0},
      {0, 0, 0, 0, false, u"0", 0},     {0, 0, 0, 0, true, u"0", 0},     {0, 0, 0, 0, true, u"30", 1},
      {0, 0, 0, 0, false, u"-1", 1},
  };
  for (const Case& c : cases) {
    const std::string what = Narrow(c.text) + (c.rows ? " rows" : " columns") + " at " + std::to_string(c.r1) + "," +
                             std::to_string(c.c1);
    Select(c.r1, c.c1, c.r2, c.c2);
    const int32_t rowsBefore = TableCount(Cells(), TableKind::Rows), columnsBefore = TableCount(Cells(), TableKind::Columns);
    const int32_t defaultWidth = Cells()->I32(CELLS_DEFAULT_WIDTH), defaultHeight = Cells()->I32(CELLS_DEFAULT_HEIGHT);
    EXPECT_EQ(ApplySizeFormText(app_, c.rows, c.text), c.accepted) << what;
    if (!c.accepted) {
      EXPECT_EQ(TableCount(Cells(), TableKind::Rows), rowsBefore) << what;
      EXPECT_EQ(TableCount(Cells(), TableKind::Columns), columnsBefore) << what;
      EXPECT_EQ(Cells()->I32(CELLS_DEFAULT_WIDTH), defaultWidth) << what;
      EXPECT_EQ(Cells()->I32(CELLS_DEFAULT_HEIGHT), defaultHeight) << what;
    }
  }
  // What the accepted ones left: B and C at 45 (the last column entry), rows 2..4 at 120, the
  // sheet's default height 30 and its width back to automatic.
  for (int32_t column : {2, 3}) EXPECT_EQ(GetRecord(Cells(), 0, column, false)->Size(), 45) << column;
  for (int32_t row : {2, 3, 4}) EXPECT_EQ(GetRecord(Cells(), row, 0, false)->Size(), 120) << row;
  EXPECT_EQ(Cells()->I32(CELLS_DEFAULT_HEIGHT), 30);
  EXPECT_EQ(Cells()->I32(CELLS_DEFAULT_WIDTH), -1);
  // −1 on columns without records creates none.
  Select(0, 7, 0, 8);
  EXPECT_EQ(ApplySizeFormText(app_, false, u"-1"), 1);
  EXPECT_EQ(GetRecord(Cells(), 0, 7, false), nullptr);
  EXPECT_EQ(GetRecord(Cells(), 0, 8, false), nullptr);
}

TEST_F(SheetForms, TheNameFormNamesTheTargetsFirstPosition) {
  Select(0, 3, 0, 3);  // column C
  EXPECT_EQ(ApplyNameFormText(app_, u"cost"), 1);
  ASSERT_NE(GetRecord(Cells(), 0, 3, false), nullptr);
  EXPECT_TRUE(GetRecord(Cells(), 0, 3, false)->NameEquals(u"cost", 4));
  EXPECT_EQ(ApplyNameFormText(app_, u"cost"), 1);  // unchanged
  Select(4, 0, 4, 0);  // row 4
  EXPECT_EQ(ApplyNameFormText(app_, u"cost"), 0);  // column C's
  EXPECT_EQ(ApplyNameFormText(app_, u"2x"), 0);    // begins with a digit
  EXPECT_EQ(ApplyNameFormText(app_, u"toolongname"), 0);
  EXPECT_EQ(GetRecord(Cells(), 4, 0, false), nullptr);  // nothing created by a refusal
  EXPECT_EQ(ApplyNameFormText(app_, u"week"), 1);
  EXPECT_TRUE(GetRecord(Cells(), 4, 0, false)->NameEquals(u"week", 4));
  Select(0, 0, 0, 0);
  EXPECT_EQ(ApplyNameFormText(app_, u"sheet"), 0);  // the sheet has no name
}

// The small form: "Invalid input" keeps it open with the text; OK with a good size closes it and
// the Format form shows the new size.
TEST_F(SheetForms, TheSizeFormKeepsItsTextOnInvalidInputAndUpdatesTheFormatForm) {
  Select(0, 2, 0, 2);
  Cdialog* format = OpenFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(std::u16string(format->GetTextField(1)), u"\u22121");
  format->state->currentKind = FORM_ITEM_EDIT;
  format->state->currentIndex = 1;
  EditCurrentItem();  // opens the small form instead of editing in place
  Cdialog* small = GetFocusedDialog();
  ASSERT_NE(small, nullptr);
  ASSERT_NE(small, format);
  EXPECT_EQ(std::u16string(small->GetTextField(0)), u"\u22121");
  small->SetTextField(0, u"400");
  FormOk();
  EXPECT_EQ(Narrow(TakeMessage()), "Invalid input");
  EXPECT_EQ(GetFocusedDialog(), small);
  EXPECT_EQ(std::u16string(small->GetTextField(0)), u"400");
  EXPECT_EQ(GetRecord(Cells(), 0, 2, false), nullptr);
  small->SetTextField(0, u"88");
  FormOk();
  EXPECT_EQ(GetFocusedDialog(), format);
  EXPECT_EQ(GetRecord(Cells(), 0, 2, false)->Size(), 88);
  EXPECT_EQ(std::u16string(format->GetTextField(1)), u"88");
}

}  // namespace
}  // namespace sheettest
