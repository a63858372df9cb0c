// The Format form's fields over its target's records, its choosers' entries and the palette.
#include "apps/stats/spreadsheet/sheetformat.h"
#include "apps/stats/spreadsheet/sheetwindow.h"
#include "core/memory.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// The tests take format fields both ways: a value is applied to a selection and read back from the
// records, and a chooser entry is turned into a value and back. The shape of the selection picks
// the target: row 0 means column headers, column 0 means row headers, and both zero mean the
// sheet. Further tests match colours to palette indices and print a cell's value under a given
// format.
class SheetFormat : public SheetTest {
 protected:
  void Select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    // Dropped before the new corners are set, so that a selection made earlier in the same test
    // cannot influence this one.
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(CELLS_CURSOR_ROW, r1);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, c1);
    SetAnchor(Cells(), r1, c1, 0);
    SetEnd(Cells(), r2, c2);
  }
};

TEST_F(SheetFormat, AValueIsWrittenOnEveryRecordOfTheTargetAndAutoUnsetsIt) {
  Select(1, 1, 2, 2);
  // Starts as true so that the check below proves the call writes false, not merely that it left
  // the variable alone.
  bool mixed = true;
  EXPECT_EQ(CommonFieldValue(Cells(), FormatField::FillColour, &mixed), FORMAT_UNSET);
  EXPECT_FALSE(mixed);
  ApplyFieldValue(Cells(), FormatField::FillColour, 0x7C00);
  EXPECT_EQ(TableCount(Cells(), TableKind::Cells), 4);  // created
  for (int32_t r = 1; r <= 2; ++r)
    for (int32_t c = 1; c <= 2; ++c) EXPECT_EQ(GetRecord(Cells(), r, c, false)->U16(RECORD_FILL_COLOUR), 0x7C00);
  EXPECT_EQ(CommonFieldValue(Cells(), FormatField::FillColour, &mixed), 0x7C00);
  ApplyFieldValue(Cells(), FormatField::HorizontalAlign, 2);
  EXPECT_EQ(FieldOf(GetRecord(Cells(), 2, 2, false), FormatField::HorizontalAlign), 2);
  // One more cell without a record: the values differ.
  Select(1, 1, 3, 2);
  // The value alone is ambiguous: FORMAT_UNSET also came back when no cell had a colour. The mixed
  // flag separates the two cases, and a cell without a record counts as unset against 0x7C00.
  EXPECT_EQ(CommonFieldValue(Cells(), FormatField::FillColour, &mixed), FORMAT_UNSET);
  EXPECT_TRUE(mixed);
  ApplyFieldValue(Cells(), FormatField::FillColour, FORMAT_UNSET);
  // Unset has two forms: callers pass FORMAT_UNSET, while the colour field in the record holds
  // NO_COLOUR.
  EXPECT_EQ(GetRecord(Cells(), 1, 1, false)->U16(RECORD_FILL_COLOUR), NO_COLOUR);
  EXPECT_EQ(FieldOf(GetRecord(Cells(), 2, 2, false), FormatField::HorizontalAlign), 2);  // other fields stay
}

TEST_F(SheetFormat, AColumnHeaderTargetWritesTheColumnRecordAndTheCornerTheSheet) {
  Select(0, 2, 0, 2);
  EXPECT_EQ(TargetOf(GetSelection(Cells())), FormatTarget::Columns);
  ApplyFieldValue(Cells(), FormatField::FontSize, 3);
  EXPECT_EQ(FieldOf(GetRecord(Cells(), 0, 2, false), FormatField::FontSize), 3);
  // The font size went to column B's own record; no cell below the header gets one.
  EXPECT_EQ(TableCount(Cells(), TableKind::Cells), 0);
  // With no active selection the target comes from the cursor alone, here the corner at 0,0.
  Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
  Cells()->SetI32(CELLS_CURSOR_ROW, 0);
  Cells()->SetI32(CELLS_CURSOR_COLUMN, 0);
  EXPECT_EQ(TargetOf(GetSelection(Cells())), FormatTarget::Sheet);
  ApplyFieldValue(Cells(), FormatField::StringDisplay, 0);
  EXPECT_EQ(FieldOf(Cells()->Sheet(), FormatField::StringDisplay), 0);
  Select(3, 0, 4, 0);
  EXPECT_EQ(TargetOf(GetSelection(Cells())), FormatTarget::Rows);
}

TEST_F(SheetFormat, TheSheetsAlignmentAndStringChoosersHaveNoAuto) {
  // Where a chooser has Auto, it takes entry 0 and may push the values up by one: for cells,
  // alignment entry 3 is value 2. For the sheet's alignment, entry 2 is value 2. Fill entry 6
  // gives 0x7C00, whose palette index is 5, again one less. Digits keep entry and value equal.
  struct Case {
    FormatTarget target;
    FormatField field;
    int32_t entry, value;
  } cases[] = {
      {FormatTarget::Cells, FormatField::HorizontalAlign, 0, FORMAT_UNSET},
      {FormatTarget::Cells, FormatField::HorizontalAlign, 3, 2},
      {FormatTarget::Sheet, FormatField::HorizontalAlign, 0, 0},
      {FormatTarget::Sheet, FormatField::VerticalAlign, 2, 2},
      {FormatTarget::Sheet, FormatField::StringDisplay, 1, 1},
      {FormatTarget::Sheet, FormatField::Textbook, 0, FORMAT_UNSET},
      {FormatTarget::Cells, FormatField::NumberFormat, 2, 1},  // "Fixed"
      {FormatTarget::Cells, FormatField::Digits, 1, 1},
      {FormatTarget::Cells, FormatField::Digits, 11, 11},
      {FormatTarget::Rows, FormatField::FontSize, 7, 6},  // 22
      {FormatTarget::Cells, FormatField::FillColour, 6, 0x7C00},
      {FormatTarget::Columns, FormatField::TextColour, 19, 0x4010},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValueOfEntry(c.target, c.field, c.entry), c.value) << int(c.field) << " " << c.entry;
    // The reverse mapping must return the same entry, since the form uses it to show what a record
    // holds.
    EXPECT_EQ(EntryOfValue(c.target, c.field, c.value), c.entry) << int(c.field) << " " << c.value;
  }
}

TEST_F(SheetFormat, TheColourChooserOpensOnTheNearestPaletteColour) {
  // The inputs include near misses as well as palette colours: 0x7C00 and its neighbour 0x7800
  // both give index 5.
  struct Case {
    uint16_t colour;
    int32_t index;
  } cases[] = {
      {0x0000, 0},  {0x7FFF, 1},  {0x7C00, 5},  {0x7800, 5},   {0x0001, 0},  {0x001E, 11},
      {0x4211, 3},  {0x6300, 8},  {0x7E00, 6},  {0x4000, 13},  {0x4400, 13}, {0x0011, 17},
      {0x3DEF, 3},  {0x294B, 4},  {0x7FE1, 7},
  };
  // Expected indices from a Python transcription of the rule (first of equal distances).
  for (const Case& c : cases) EXPECT_EQ(NearestPaletteIndex(c.colour), c.index) << std::hex << c.colour;
  // A palette colour must find itself. This also rules out duplicates, because the first of two
  // equal entries would win and the later index would fail.
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) EXPECT_EQ(NearestPaletteIndex(FORMAT_PALETTE[i]), i);
}

// A cell's value printed in its format: Fixed 2, Scientific 3, and unset (the calculator's).
TEST_F(SheetFormat, AValueIsPrintedInTheCellsNumberFormat) {
  Run(u"A1:=2/3");
  struct Case {
    int8_t format, digits;
    const char* text;
  } cases[] = {{1, 2, ".67"}, {1, 4, ".6667"}, {2, 3, "6.667E-1"}, {-1, -1, ".666666666667"}};
  // Fixed 2 rounds 2/3 to .67 without a leading zero, and Scientific 3 keeps three digits after
  // the point. Unset prints twelve digits.
  for (const Case& c : cases) {
    CellRecord f;
    // The format is built in a local record, so A1's own record stays as it is and one cell can be
    // printed in several formats.
    InitRecord(&f, 1, 1);
    // The byte holds a signed number: −1 is stored as 0xFF and stands for unset.
    f.bytes[RECORD_NUMBER_FORMAT] = static_cast<uint8_t>(c.format);
    f.bytes[RECORD_DIGITS] = static_cast<uint8_t>(c.digits);
    // Evaluated afresh in each round, because the value is let go at the end of the loop.
    CalcValue* v = EvaluateCell(app_, 1, 1);
    char16_t* t = CellValueText(v, f);
    std::string s;
    // The printer's small capital E (U+1D07) and minus sign (U+2212) become ASCII so the expected
    // texts can be plain. A null result leaves s empty and fails the comparison instead of
    // crashing.
    for (const char16_t* p = t; p && *p; ++p) s += *p == 0x1D07 ? 'E' : *p == 0x2212 ? '-' : static_cast<char>(*p);
    EXPECT_EQ(s, c.text) << int(c.format) << " " << int(c.digits);
    MemFree(t);
    ValueDestroyIfUnused(v);
  }
}

}  // namespace
}  // namespace sheettest
