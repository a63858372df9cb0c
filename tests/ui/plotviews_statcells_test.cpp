// The statistics editor's cell texts through doubles of the editor and of the number formatter.
#include <string>
#include <vector>

#include "core/programs/appinstance.h"
#include "numbers/packed.h"
#include "plotviews_doubles.h"
#include "ui/choosers/chooser.h"
#include "ui/plotviews/statcells.h"
#include "window_fixture.h"

namespace {

// Holds what the service lambdas answer and what the doubles record. The lambdas capture nothing
// and reach it through self.
struct Editor {
  // Points into the running fixture. SetUp sets it anew for each test, so it must not be used
  // between tests.
  static Editor* self;
  StatDataColumn columns[STAT_COLUMN_COUNT];
  StatEditorCursor cursor;
  int32_t pastEnd = 0;
  int32_t displayFlag = 0;
  std::vector<uint32_t> options;
  std::vector<int32_t> lengths;
  std::vector<std::u16string> typed;
  Cwindow* window = nullptr;
};
Editor* Editor::self = nullptr;

class EditorWindow : public Cwindow {
 public:
  using Cwindow::Cwindow;
  // Records the text instead of inserting it and answers 1.
  int32_t OnText(WindowEvent* event) override {
    Editor::self->typed.push_back(EventText(*event));
    return 1;
  }
};

// The leading "v" marks text that came through this double, so a test can tell it from text
// written by the engine's own number writers. For 20 it gives "v20".
char16_t* RecordingFormatter(const BcdReal* value, char16_t* buffer, uint32_t options, int32_t length) {
  Editor::self->options.push_back(options);
  Editor::self->lengths.push_back(length);
  std::string text = "v" + std::to_string(SmallInteger(*value));
  // The loop runs one step past the text to write the closing zero: "v20" takes four units.
  for (size_t i = 0; i <= text.size(); ++i) buffer[i] = i < text.size() ? char16_t(text[i]) : 0;
  return buffer;
}

class StatCells : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    Editor::self = &editor;
    // The cursor refers to the fixture's own column array, so a change to a column is seen by the
    // code under test without another install.
    editor.cursor.columns = editor.columns;
    // Column 0 holds 10, 20 and 30 in rows 0 to 2, in packed form; row 3 is the first one past its
    // end.
    for (int32_t i = 0; i < 3; ++i) {
      BcdReal v = RealOf(10 * (i + 1));
      column0[i].word = BcdToPacked(&v);
    }
    editor.columns[0] = {3, column0};
    window = new EditorWindow(desktop, 0, 0, 320, 219);
    editor.window = window;
    StatCellServices s;
    s.editor = [] { return Editor::self->window; };
    s.cursor = [] { return &Editor::self->cursor; };
    s.isPastEnd = [] { return Editor::self->pastEnd; };
    s.formatRealForDisplay = RecordingFormatter;
    s.displayFlag = [] { return Editor::self->displayFlag; };
    InstallStatCellServices(s);
  }
  void TearDown() override {
    // The services go first, since the editor service hands out the window that is deleted next.
    InstallStatCellServices({});
    delete window;
    WindowTest::TearDown();
  }
  // Uses a cell width of 12 and format index 0. The result is copied into a string, so the shared
  // buffer can be used again at once.
  std::u16string Text(int32_t column, int32_t row, int32_t edit, int32_t display) {
    return StatCellText(buffer, column, row, 12, 0, edit, display);
  }
  Editor editor;
  PackedReal column0[3];
  EditorWindow* window = nullptr;
  char16_t buffer[STAT_CELL_TEXT_UNITS];
};

TEST_F(StatCells, ColumnNames) {
  struct Case {
    int32_t column;
    uint8_t dataSet;
    std::u16string name;
  };
  // The digit is the column number plus one, with the tenth column shown as 0. Data set 0 gives
  // the letter C; 1 and 2 both give D.
  for (const Case& c : {Case{0, 0, u"C1"}, Case{8, 0, u"C9"}, Case{9, 0, u"C0"}, Case{9, 1, u"D0"}, Case{0, 2, u"D1"}}) {
    editor.cursor.dataSet = c.dataSet;
    EXPECT_EQ(c.name, Text(c.column, STAT_HEADER_ROW, 0, 1)) << c.column;
  }
}

TEST_F(StatCells, EmptyColumnsAndRowsPastAColumnShowZero) {
  for (int32_t row : {0, 1, 500}) EXPECT_EQ(u"v0", Text(4, row, 0, 1)) << row;
  EXPECT_EQ(u"v20", Text(0, 1, 0, 1));
  EXPECT_EQ(u"v0", Text(0, 3, 0, 1));  // past the column's three entries
  // A column without entries yields the zero word and no data pointer is needed.
  EXPECT_EQ(0u, StatColumnValue(StatDataColumn{}, 0).word);
}

TEST_F(StatCells, HelpLine) {
  // With both edit and display at 0 the text is that of the help line: a prompt, or the entry
  // itself where there is one.
  EXPECT_EQ(u"Enter row number", Text(STAT_ROW_NUMBER_COLUMN, 1, 0, 0));
  editor.pastEnd = 1;
  EXPECT_EQ(u"Enter value or expression", Text(0, 3, 0, 0));
  editor.pastEnd = 0;
  // There is no "v" here, so the full-precision text does not pass through the installed
  // formatter.
  EXPECT_EQ(u"30", Text(0, 2, 0, 0));  // the entry in full precision
  // A cell outside the ten columns has no entry to write.
  EXPECT_EQ(u"", Text(STAT_ROW_NUMBER_COLUMN, 1, 1, 0));
  // Columns run from 0 to 9, so 10 is the first one outside.
  EXPECT_EQ(u"", Text(10, 1, 0, 1));
}

TEST_F(StatCells, DisplayFormatWordReachesTheFormatter) {
  CAppInstance app;
  // The header keeps the format number plus one, so 3 stands for format 2.
  app.header.numberFormat = 2 + 1;  // the app's own format 2 …
  app.header.digits = 5;            // … with 5 digits
  core->currentApp = &app;
  struct Case {
    int32_t flag, formatIndex;
    uint32_t options;
  };
  // The options word adds up the format, 16 times the digits, 8 when the display flag is set and
  // 256 times the format index. That makes 82 for the first case, 90 for the second and 858 for
  // the third.
  for (const Case& c : {Case{0, 0, 2 + 16 * 5}, Case{1, 0, 8 + 2 + 16 * 5}, Case{1, 3, 8 + 2 + 16 * 5 + 256 * 3}}) {
    editor.options.clear();
    editor.displayFlag = c.flag;
    StatCellText(buffer, 0, 0, 14, c.formatIndex, 0, 1);
    // An assertion, because the next line reads element 0 and needs it to exist.
    ASSERT_EQ(1u, editor.options.size());
    EXPECT_EQ(c.options, editor.options[0]);
    EXPECT_EQ(12, editor.lengths[0]);  // width − 2
  }
  // The app is a local object, so the pointer to it must not outlast the test.
  core->currentApp = nullptr;
}

TEST_F(StatCells, WithoutAnInstalledFormatterTheNumberWritersOfTheEngineServe) {
  // Just the cursor is supplied, so the number has to be written without a formatter, both for
  // display and for editing.
  StatCellServices s;
  s.cursor = [] { return &Editor::self->cursor; };
  InstallStatCellServices(s);
  EXPECT_EQ(u"20", Text(0, 1, 0, 1));
  EXPECT_EQ(u"30", Text(0, 2, 1, 0));
}

TEST_F(StatCells, ColumnHasDataReadsTheCountOfTheCurrentAppsRecord) {
  uint8_t state[740] = {};
  // The entry counts lie 8 bytes apart, one table starting at 472 and the other at 280. Column 3
  // of the first is at 496, column 9 of the second at 352.
  state[472 + 8 * 3] = 5;                   // one-variable column 3: 5 entries
  // The count is stored low byte first: 0x2C + 1 * 256 = 300. A value above 255 shows that both
  // bytes are read.
  state[280 + 8 * 9] = 0x2C, state[281 + 8 * 9] = 1;  // two-variable column 9: 300 entries
  CAppInstance app;
  app.header.state = state;
  // App index 2 is the one-variable app and 3 the two-variable one. Each query answers 0 while the
  // other app is current, although the bytes are still there.
  app.header.appIndex = 2;
  core->currentApp = &app;
  EXPECT_EQ(5u, Stat1VarColumnHasData(3));
  EXPECT_EQ(0u, Stat1VarColumnHasData(2));
  EXPECT_EQ(0u, Stat2VarColumnHasData(9));  // not the two-variable app
  app.header.appIndex = 3;
  EXPECT_EQ(300u, Stat2VarColumnHasData(9));
  EXPECT_EQ(0u, Stat1VarColumnHasData(3));
  // Columns outside 0 to 9 answer 0 rather than reading beside the table.
  EXPECT_EQ(0u, Stat2VarColumnHasData(10));
  EXPECT_EQ(0u, Stat1VarColumnHasData(-1));
  // The state is a local array, so the app lets go of it before either is destroyed.
  app.header.state = nullptr;
  core->currentApp = nullptr;
  EXPECT_EQ(0u, Stat1VarColumnHasData(3));
}

TEST_F(StatCells, InsertCurrentCellText) {
  editor.cursor.column = STAT_ROW_NUMBER_COLUMN;
  // The row number column has no entry to insert: the error flash comes and no text reaches the
  // editor.
  InsertCurrentCellText();
  EXPECT_EQ(1, Doubles().errorFlashes);
  EXPECT_TRUE(editor.typed.empty());
  editor.cursor.column = 0;
  editor.cursor.row = 1;
  InsertCurrentCellText();
  // Past the end an empty text is still sent, and the flash count stays at 1.
  editor.pastEnd = 1;
  InsertCurrentCellText();
  EXPECT_EQ((std::vector<std::u16string>{u"20", u""}), editor.typed);
  EXPECT_EQ(1, Doubles().errorFlashes);
}

TEST_F(StatCells, ClearMenuIsACentredChooserTitledClear) {
  StatCellServices s;
  s.cursor = [] { return &Editor::self->cursor; };
  // The menu's length comes from this service; two lines are enough for a chooser to open.
  s.clearMenuCount = [](CChoose2*, const TChooseItem*) { return int32_t(2); };
  InstallStatCellServices(s);
  OpenStatClearMenu();
  CChoose2* chooser = GetFocusedChooser();
  ASSERT_NE(nullptr, chooser);
  const TChooseItem* description = chooser->description;
  EXPECT_EQ(TEXT_CLEAR, (description->item & ITEM_TEXT_ID_MASK) >> ITEM_TEXT_ID_SHIFT);
  EXPECT_NE(0u, description->item & ITEM_HAS_TITLE);
  // Dividing by 10 leaves some room for rounding: any middle from 160 to 169 counts as centred.
  EXPECT_EQ((chooser->x + chooser->width / 2) / 10, (320 / 2) / 10);  // centred
  CloseChoosers(chooser);
}

}  // namespace
