// The statistics data editor on the test desktop: storing and deleting cells in the app's columns,
// the cursor keys and their refusals, clearing, the layout of the three text sizes and pinching.
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "apps/stats/stateditor/editorforms.h"
#include "apps/stats/stateditor/editorkeys.h"
#include "apps/stats/stateditor/stateditor.h"
#include "stat_views_fixture.h"
#include "core/currentsettings.h"
#include "core/memory.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "tests/support/oracle.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/formvalues.h"
#include "ui/forms/messagewindow.h"
#include "ui/menubar/softkeys.h"

namespace stat1varviewtest {
namespace {

using statistics::CStatEditor;

class StatEditorTest : public Stat1VarViews {
 protected:
  void SetUp() override {
    Stat1VarViews::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(1, Row(APP_VIEW_NUMERIC).openHook(&Row(APP_VIEW_NUMERIC)));
    editor = statistics::OpenStatEditor();
    ASSERT_NE(editor, nullptr);
  }
  void TearDown() override {
    delete editor;
    Stat1VarViews::TearDown();
  }
  int32_t Press(uint8_t code) {
    WindowEvent e{};
    e.type = EVENT_KEY;
    e.words[0] = code;
    return editor->OnKey(&e);
  }
  int32_t Store(int32_t n) { return editor->StoreCell(IntToBcdValue(n), editor->model->cursor.column); }
  int32_t& CursorRow() { return editor->model->cursor.row; }
  int32_t& Column() { return editor->model->cursor.column; }
  std::string Cursor() { return std::to_string(Column()) + "," + std::to_string(CursorRow()); }
  // D1 … D0 as the language reads them.
  static std::string D(int32_t k) { return Run(u"D" + std::u16string(1, char16_t(u'0' + k % 10))); }

  CStatEditor* editor = nullptr;
};

TEST_F(StatEditorTest, StoringAndDeletingCells) {
  EXPECT_EQ(1, editor->rowCount);
  EXPECT_TRUE(editor->IsPastEnd());
  EXPECT_EQ(1, Store(5));
  EXPECT_EQ("{5}", D(1));
  EXPECT_EQ("0,1", Cursor());
  EXPECT_EQ(0u, StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & statistics::STAT_RESULTS_CURRENT);
  Store(7);
  // Typing on the last entry's row replaces it and moves on to the marker.
  CursorRow() = 1;
  Store(8);
  EXPECT_EQ("{5,8}", D(1));
  EXPECT_EQ("0,2", Cursor());
  // The 17th entry grows the buffer without losing the first 16.
  for (int32_t v = 3; v <= 17; ++v) Store(v);
  EXPECT_EQ("{5,8,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17}", D(1));
  EXPECT_EQ(17, editor->rowCount);
  // Deleting in the middle shifts the rest up (16 left: the buffer is cut to them).
  CursorRow() = 1;
  EXPECT_EQ(1, Press(19));
  EXPECT_EQ("{5,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17}", D(1));
  EXPECT_EQ("0,1", Cursor());
  // The buffer itself holds 16 entries now, not 32 (the allocator may round it up a little).
  const void* cut = statistics::ColumnEntries(CAppInstance::State(app_), *statistics::StatLayoutOf(2), 0);
  ASSERT_NE(nullptr, cut);
  EXPECT_GE(malloc_usable_size(const_cast<void*>(cut)), 16 * sizeof(PackedReal));
  EXPECT_LT(malloc_usable_size(const_cast<void*>(cut)), 32 * sizeof(PackedReal));
  // The last entry deleted: the cursor goes up onto the new last entry.
  CursorRow() = 15;
  Press(70);
  EXPECT_EQ("0,14", Cursor());
  EXPECT_EQ(15, editor->rowCount);
  // Nothing to delete on the marker row, in the row-number column or in an empty column: flashes.
  const int32_t flashes = Doubles().errorFlashes;
  CursorRow() = 15;
  Press(19);
  Column() = -1;
  CursorRow() = 0;
  Press(19);
  Column() = 4;
  Press(19);
  EXPECT_EQ(flashes + 3, Doubles().errorFlashes);
  // The only entry of a column deleted: the column gives up its buffer.
  Column() = 1;
  CursorRow() = 0;
  Store(42);
  CursorRow() = 0;
  Press(19);
  EXPECT_EQ("{}", D(2));
  EXPECT_EQ(nullptr, statistics::ColumnEntries(CAppInstance::State(app_), *statistics::StatLayoutOf(2), 1));
}

TEST_F(StatEditorTest, AFullColumnRefusesAnAppend) {
  Run(u"D1:=MAKELIST(X,X,1,999)");
  editor->UpdateRowCount();
  EXPECT_EQ(statistics::EDITOR_MAX_ROW, editor->rowCount);
  Press(63);
  EXPECT_EQ("0,998", Cursor());
  EXPECT_FALSE(editor->IsPastEnd());
  EXPECT_EQ(1, Store(-1));  // the 999th entry replaced
  EXPECT_EQ("0,998", Cursor());
  EXPECT_EQ("-1", Run(u"D1(999)"));
  CursorRow() = 999;
  EXPECT_EQ(0, Store(5));
  auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ("Size limit reached", Narrow(box->Text()));
  delete box;
  EXPECT_EQ("999", Run(u"SIZE(D1)"));
}

TEST_F(StatEditorTest, CursorKeysAsATable) {
  Run(u"D1:={1,2,3}");
  Run(u"D2:={1}");
  editor->UpdateRowCount();
  struct Case {
    int32_t column, row;
    uint8_t key;
    const char* after;  // the cursor after the key, or "flash" (unchanged)
  } cases[] = {
      {0, 0, 2, "flash"},     {0, -1, 2, "flash"},   {0, 2, 2, "0,1"},     {0, -1, 12, "0,0"},
      {0, 3, 12, "flash"},    {0, 2, 12, "0,3"},     {1, 1, 12, "flash"},  {0, 1, 7, "-1,1"},
      {-1, 1, 7, "flash"},    {9, 0, 8, "flash"},    {-1, 3, 8, "0,3"},    {0, 3, 8, "1,1"},
      {0, 2, 53, "0,0"},      {0, 0, 63, "0,3"},     {3, 0, 58, "0,0"},    {1, 0, 59, "9,0"},
      {0, -1, 7, "-1,0"},
  };
  for (const Case& c : cases) {
    Column() = c.column;
    CursorRow() = c.row;
    const std::string before = Cursor();
    const int32_t flashes = Doubles().errorFlashes;
    Press(c.key);
    const bool flashed = Doubles().errorFlashes != flashes;
    SCOPED_TRACE(before + " key " + std::to_string(c.key));
    if (std::string(c.after) == "flash") {
      EXPECT_TRUE(flashed);
      EXPECT_EQ(before, Cursor());
    } else {
      EXPECT_FALSE(flashed);
      EXPECT_EQ(c.after, Cursor());
    }
  }
  // Down never goes past row 998.
  Run(u"D1:=MAKELIST(X,X,1,999)");
  Column() = 0;
  CursorRow() = 998;
  const int32_t flashes = Doubles().errorFlashes;
  Press(12);
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
}

TEST_F(StatEditorTest, ClearingColumns) {
  struct Case {
    int32_t mode, column;
    const char* left;  // D1, D2 after the clear
  } cases[] = {
      {0, 0, "{},{4,5}"},      // the current column holds data: it alone
      {0, 2, "{},{}"},         // the current column is empty: all of them
      {1, 0, "{},{}"},         // all
      {2, 1, "{1,2,3},{}"},    // another mode: the current column
  };
  for (const Case& c : cases) {
    Run(u"D1:={1,2,3}");
    Run(u"D2:={4,5}");
    Column() = c.column;
    CursorRow() = 2;
    editor->ClearStatColumns(c.mode);
    EXPECT_EQ(c.left, D(1) + "," + D(2)) << c.mode << " " << c.column;
    EXPECT_EQ(0, CursorRow());
  }
}

TEST_F(StatEditorTest, LayoutOfTheThreeSizesAndPinching) {
  const int32_t fonts[3] = {2, 3, 4};
  for (int32_t size = 0; size < 3; ++size) {
    editor->SetTextSize(size);
    const statistics::StatEditorLayout l = editor->Layout();
    const int32_t line = GetLineHeight(fonts[size]);
    EXPECT_EQ(line + 1, l.rowHeight) << size;
    EXPECT_EQ(197 - 2 * line, l.gridHeight) << size;
    EXPECT_EQ((318 - l.rowNumberWidth) / 4, l.columnWidth) << size;
    EXPECT_GT(l.rowNumberWidth, 2) << size;
  }
  editor->SetTextSize(0);
  editor->Pinch(19);
  EXPECT_EQ(0, editor->TextSize());
  for (int32_t i = 0; i < 3; ++i) editor->Pinch(20);
  EXPECT_EQ(2, editor->TextSize());
  EXPECT_NE(0u, editor->flags & statistics::EDITOR_SIZE_LARGE);
  editor->Pinch(-3);
  EXPECT_NE(0u, editor->flags & statistics::EDITOR_SIZE_MEDIUM);
  // The cursor stays visible and the grid never scrolls past 999 rows.
  CursorRow() = 998;
  editor->ClampScroll();
  const statistics::StatEditorLayout l = editor->Layout();
  EXPECT_LE(l.firstRow, 998);
  EXPECT_GE(l.lastRow, 998);
  EXPECT_EQ(999 * l.rowHeight - l.gridHeight, editor->scrollY);
  Column() = 9;
  editor->ClampScroll();
  EXPECT_EQ(9, editor->Layout().lastColumn);
}

}  // namespace
}  // namespace stat1varviewtest

namespace stat1varviewtest {
namespace {

// A MAKELIST form's list becomes the editor's current column; nothing without a data column.
// The Numeric view left and opened again: the cursor, the scroll and the text size come back; a
// column emptied meanwhile keeps the cursor inside it; a damaged record is kept in bounds.
TEST_F(StatEditorTest, TheViewRecordBringsTheCursorBack) {
  Run(u"D3:={1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20}");
  editor->UpdateRowCount();
  Column() = 2;
  CursorRow() = 17;
  editor->SetTextSize(2);
  editor->ClampScroll();
  const int32_t scrollY = editor->scrollY;
  ASSERT_GT(scrollY, 0);
  const AppViewEntry& row = Row(APP_VIEW_NUMERIC);
  ASSERT_NE(row.saveHook, nullptr);
  ASSERT_NE(row.restoreHook, nullptr);
  uint32_t length = 0;
  const void* record = nullptr;
  row.saveHook(&row, &length, &record);
  ASSERT_NE(record, nullptr);
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + length);
  MemFree(const_cast<void*>(record));

  auto reopen = [&] {
    delete editor;
    ASSERT_EQ(1, row.openHook(&row));
    editor = statistics::OpenStatEditor();
    ASSERT_NE(editor, nullptr);
    row.restoreHook(&row, bytes.data(), uint32_t(bytes.size()));
  };
  reopen();
  EXPECT_EQ("2,17", Cursor());
  EXPECT_EQ(2, editor->TextSize());
  EXPECT_EQ(scrollY, editor->scrollY);
  EXPECT_EQ(20, editor->rowCount);

  Run(u"D3:={1,2,3}");
  reopen();
  EXPECT_EQ("2,3", Cursor());
  EXPECT_EQ(3, editor->rowCount);

  // Column 57, row 5000 and size 9 in the record's words: the cursor and size clamped.
  const size_t words = bytes.size() - 7 * 4;
  for (auto [at, value] : {std::pair{0, 57}, std::pair{1, 5000}, std::pair{5, 9}})
    for (int32_t b = 0; b < 4; ++b) bytes[words + size_t(at) * 4 + size_t(b)] = uint8_t(uint32_t(value) >> (8 * b));
  reopen();
  EXPECT_EQ(9, Column());
  EXPECT_EQ(0, CursorRow());  // D0 is empty
  EXPECT_EQ(2, editor->TextSize());
}

TEST_F(StatEditorTest, AMadeListReplacesTheSelectedColumn) {
  Run(u"D3:={9,9,9}");
  Column() = 2;
  CursorRow() = 2;
  const StatColumnTarget& target = GetStatColumnTarget();
  ASSERT_NE(nullptr, target.replaceSelectedColumn);
  auto* list = static_cast<uint64_t*>(MemAlloc(16 * sizeof(uint64_t)));
  for (int32_t i = 0; i < 2; ++i) {
    const BcdReal v = IntToBcdValue(10 * (i + 1));
    list[i] = BcdToPacked(&v);
  }
  EXPECT_EQ(1, target.replaceSelectedColumn(list, 2, 16));
  EXPECT_EQ("{10,20}", D(3));
  EXPECT_EQ("2,2", Cursor());  // on the marker of the shorter column
  Column() = -1;
  auto* other = static_cast<uint64_t*>(MemAlloc(16 * sizeof(uint64_t)));
  other[0] = list[0];
  EXPECT_EQ(0, target.replaceSelectedColumn(other, 1, 16));
  MemFree(other);
}


// The editor's soft keys as a table: which keys show a label on which cell, and that a key without
// one refuses (flashes) and changes nothing.
TEST_F(StatEditorTest, SoftKeyLabelsFollowTheCursor) {
  Run(u"D1:={1,2,3}");
  Run(u"D2:={4}");
  editor->UpdateRowCount();
  const SoftKeySet& keys = statistics::StatEditorKeys();
  auto labels = [&] {
    std::string out;
    for (const SoftKey* k : keys.keys) {
      const std::string text = Narrow(SoftKey::Label(k));
      out += (text.empty() ? "_" : text) + " ";
    }
    return out;
  };
  struct Case {
    int32_t column, row;
    const char* labels;
  } cases[] = {
      {0, 1, "Edit Ins Sort Size Make Stats "},
      {1, 0, "Edit Ins _ Size Make Stats "},  // one entry: nothing to sort
      {2, 0, "Edit Ins _ Size Make Stats "},  // an empty column
      {-1, 2, "_ Ins _ Size _ Stats "},        // the row-number column
      {-1, -1, "_ _ _ Size _ Stats "},         // the corner
  };
  for (const Case& c : cases) {
    Column() = c.column;
    CursorRow() = c.row;
    SCOPED_TRACE(Cursor());
    EXPECT_EQ(c.labels, labels());
    for (int32_t k = 0; k < SOFT_KEY_COUNT; ++k) {
      if (*SoftKey::Label(keys.keys[k])) continue;
      const int32_t flashes = Doubles().errorFlashes;
      const std::string columns = D(1) + D(2) + D(3);
      keys.keys[k]->action(keys.keys[k], k);
      EXPECT_EQ(flashes + 1, Doubles().errorFlashes) << "key " << k;
      EXPECT_EQ(columns, D(1) + D(2) + D(3));
      EXPECT_EQ(nullptr, dynamic_cast<Cdialog*>(desktop->GetFocus(0)));
    }
  }
}

// "Ins" puts a zero at the cursor and moves the rows below down; a full column takes none.
TEST_F(StatEditorTest, InsertPutsAZeroRowAtTheCursor) {
  const SoftKey* ins = statistics::StatEditorKeys().keys[statistics::SOFT_KEY_INSERT];
  Run(u"D1:={1,2,3}");
  Run(u"D2:=MAKELIST(X,X,1,999)");
  editor->UpdateRowCount();
  struct Case {
    int32_t column, row;
    const char* after;
  } cases[] = {
      {0, 1, "{1,0,2,3}"},    // in the middle
      {0, 4, "{1,0,2,3,0}"},  // on the marker: appended
      {2, 0, "{0}"},          // an empty column
  };
  for (const Case& c : cases) {
    Column() = c.column;
    CursorRow() = c.row;
    ins->action(ins, statistics::SOFT_KEY_INSERT);
    EXPECT_EQ(c.after, D(c.column + 1));
    EXPECT_EQ(std::to_string(c.column) + "," + std::to_string(c.row), Cursor());
    EXPECT_EQ(0u, StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & statistics::STAT_RESULTS_CURRENT);
  }
  Column() = 1;
  CursorRow() = 3;
  ins->action(ins, statistics::SOFT_KEY_INSERT);
  EXPECT_EQ("999", Run(u"SIZE(D2)"));
  EXPECT_EQ("4", Run(u"D2(4)"));
}

// The sort form: the key on the current column, the companions offered those at least as long as
// the key, refilled when the key changes; accepted, the columns sorted as Python's sorted() sorts
// them (equal keys compared by their companions, which the sort need not keep in order).
TEST_F(StatEditorTest, TheSortFormSortsAsSortedDoes) {
  const std::string key = "5,-3,12,0,7,-3,2.5", companion = "1,2,3,4,5,6,7";
  const std::string path = testsupport::TempCaseFile("stateditor-sort");
  {
    std::ofstream cases(path);
    cases << "0 " << key << " " << companion << "\n1 " << key << " " << companion << "\n0 " << key << " -\n";
  }
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/stats/oracles/column_sort.py", path);
  std::remove(path.c_str());
  ASSERT_EQ(0, oracle.exitCode) << oracle.output;
  std::istringstream lines(oracle.output);
  auto values = [](std::string braces) {
    std::vector<std::string> v;
    std::istringstream in(braces.substr(1, braces.size() - 2));
    for (std::string item; std::getline(in, item, ',');) v.push_back(item);
    return v;
  };
  struct Case {
    uint32_t order;
    bool withCompanion;
  } cases[] = {{0, true}, {1, true}, {0, false}};
  for (const Case& c : cases) {
    Run(u"D2:={" + std::u16string(key.begin(), key.end()) + u"}");
    Run(u"D4:={" + std::u16string(companion.begin(), companion.end()) + u"}");
    Run(u"D5:={1,2}");
    editor->UpdateRowCount();
    Column() = 1;
    CursorRow() = 0;
    Cdialog* form = statistics::OpenEditorSortForm();
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(1u, form->state->choiceValues[statistics::SORT_CHOICE_KEY]);
    // "None", then D4 alone: D1 and D5 are shorter than the key, D2 is the key.
    ASSERT_EQ(2, statistics::SortCompanionCount());
    EXPECT_EQ(3, statistics::SortCompanionColumn(1));
    form->SelectItem(FORM_ITEM_CHOICE, statistics::SORT_CHOICE_ORDER);
    form->SetChoice(c.order);
    form->SelectItem(FORM_ITEM_CHOICE, statistics::SORT_CHOICE_COMPANION);
    form->SetChoice(c.withCompanion ? 1 : 0);
    FormOk();
    EXPECT_EQ(editor, desktop->GetFocus(0));
    std::string line;
    std::getline(lines, line);
    const size_t bar = line.find(" | ");
    SCOPED_TRACE(line);
    EXPECT_EQ("{" + line.substr(0, bar) + "}", D(2));
    const std::vector<std::string> k = values(D(2)), p = values(D(4));
    ASSERT_EQ(k.size(), p.size());
    // Rows of equal keys in the companion's order, as the oracle lists them.
    std::vector<size_t> rows;
    for (size_t i = 0; i < k.size(); ++i) rows.push_back(i);
    for (size_t first = 0, last = 0; first < rows.size(); first = last) {
      for (last = first + 1; last < rows.size() && k[last] == k[first];) ++last;
      std::sort(rows.begin() + long(first), rows.begin() + long(last),
                [&](size_t a, size_t b) { return std::stod(p[a]) < std::stod(p[b]); });
    }
    std::string pairs;
    for (size_t r : rows) pairs += (pairs.empty() ? "" : " ") + k[r] + ":" + p[r];
    if (c.withCompanion)
      EXPECT_EQ(line.substr(bar + 3), pairs);
    else
      EXPECT_EQ("{" + companion + "}", D(4)) << "the companion stays as it was";
  }
  // A new key refills the companions: with D5 (two entries) as the key, every other filled column
  // is long enough; the companion chosen before is kept.
  Column() = 1;
  Cdialog* form = statistics::OpenEditorSortForm();
  ASSERT_NE(nullptr, form);
  form->SelectItem(FORM_ITEM_CHOICE, statistics::SORT_CHOICE_COMPANION);
  form->SetChoice(1);
  form->SelectItem(FORM_ITEM_CHOICE, statistics::SORT_CHOICE_KEY);
  form->SetChoice(4);
  ASSERT_EQ(3, statistics::SortCompanionCount());
  EXPECT_EQ(1, statistics::SortCompanionColumn(1));
  EXPECT_EQ(3, statistics::SortCompanionColumn(2));
  EXPECT_EQ(2u, form->state->choiceValues[statistics::SORT_CHOICE_COMPANION]);
  FormCancel();
  EXPECT_EQ("{1,2}", D(5));
  // Fewer than two entries: nothing to sort, no form.
  Column() = 2;
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(nullptr, statistics::OpenEditorSortForm());
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
}

// "Make": MAKELIST's fields with the column preset to the current one; the list fills the column
// the form names, and the form refuses a name that is not one of the app's columns.
TEST_F(StatEditorTest, TheMakeFormFillsTheColumnItNames) {
  Column() = 2;
  CursorRow() = 0;
  CMessageWindow* form = statistics::OpenEditorMakeForm();
  ASSERT_NE(nullptr, form);
  auto field = [&](uint32_t i) {
    char16_t* t = form->FieldText(i);
    const std::string s = Narrow(t);
    MemFree(t);
    return s;
  };
  EXPECT_EQ("D3", field(statistics::MAKE_FIELD_COLUMN));
  EXPECT_EQ("X", field(1));
  form->SetFieldText(0, u"X^2");
  form->SetFieldText(3, u"4");
  form->Close(1);
  EXPECT_EQ("{1,4,9,16}", D(3));
  EXPECT_EQ(4, editor->rowCount);

  form = statistics::OpenEditorMakeForm();
  ASSERT_NE(nullptr, form);
  for (const char16_t* bad : {u"C1", u"D", u"D12", u""}) {
    MessageFieldEdit edit;
    edit.index = statistics::MAKE_FIELD_COLUMN;
    edit.text = bad;
    form->Event(MESSAGE_EVENT_VALIDATE, reinterpret_cast<intptr_t>(&edit));
    EXPECT_NE(nullptr, edit.refusal) << Narrow(bad);
  }
  form->SetFieldText(0, u"2*X");
  form->SetFieldText(3, u"3");
  form->SetFieldText(statistics::MAKE_FIELD_COLUMN, u"d0");
  form->Close(1);
  EXPECT_EQ("{2,4,6}", D(0));
  EXPECT_EQ(9, Column());
  // A list MAKELIST cannot make keeps the form open, and the column and the cursor as they were.
  form = statistics::OpenEditorMakeForm();
  ASSERT_NE(nullptr, form);
  form->SetFieldText(3, u"");
  form->SetFieldText(statistics::MAKE_FIELD_COLUMN, u"D1");
  form->Close(1);
  EXPECT_EQ("{}", D(1));
  EXPECT_EQ(9, Column());
  delete dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
  delete form;
  // No column on the row-number column.
  Column() = -1;
  EXPECT_EQ(nullptr, statistics::OpenEditorMakeForm());
}

// The size chooser opens on the current size and sets the one picked.
TEST_F(StatEditorTest, TheSizeChooserSetsTheTextSize) {
  for (int32_t pick : {2, 1, 0}) {
    CChoose2* chooser = statistics::OpenEditorSizeChooser(statistics::SOFT_KEY_SIZE);
    ASSERT_NE(nullptr, chooser);
    EXPECT_EQ(editor->TextSize(), chooser->Selection());
    chooser->SetSelection(pick);
    chooser->owner(chooser, CHOOSE_PICK, 0);
    EXPECT_EQ(pick, editor->TextSize());
    EXPECT_EQ(nullptr, dynamic_cast<CChoose2*>(desktop->GetFocus(0)));
  }
}

}  // namespace
}  // namespace stat1varviewtest

namespace stat1varviewtest {
namespace {

// The entry line's side of a cell edit, as doubles: what the line evaluates to, whether its text
// is empty, the edits ended and the texts copied.
struct EntryDouble {
  CalcValue* value = nullptr;  // the next evaluation (a reference taken here)
  int32_t empty = 1;
  int32_t ended = 0;
  std::u16string copied;
};
EntryDouble gEntry;

class StatEditorEntryTest : public StatEditorTest {
 protected:
  void SetUp() override {
    StatEditorTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = GetFormServices();
    FormServices s = saved_;
    s.evaluateEditLine = [](int32_t) {
      CalcValue* v = gEntry.value;
      gEntry.value = nullptr;
      return v;
    };
    s.entryTextEmpty = [] { return gEntry.empty; };
    s.endFieldEdit = [](Cwindow*) { ++gEntry.ended; };
    s.clipboardSetText = [](const char16_t* text) { gEntry.copied = text; };
    InstallFormServices(s);
    gEntry = EntryDouble{};
  }
  void TearDown() override {
    InstallFormServices(saved_);
    StatEditorTest::TearDown();
  }
  static int32_t Hook(uint8_t code) {
    WindowEvent e{};
    e.type = EVENT_KEY;
    e.words[0] = code;
    return StatEditorFieldKeyHook(nullptr, &e, 1);
  }
  // Enter on the entry line holding text: the line's value (fresh, as the line gives it) is read.
  static void Enter(const char16_t* text) {
    CalcValue* tree = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ASSERT_TRUE(tree && !ValueIsError(tree)) << Narrow(text);
    CEvalContext context;
    CEvalContext::Init(&context);
    gEntry.value = Evaluate(tree, &context);
    CEvalContext::Destroy(&context);
    if (gEntry.value != tree) ValueDestroyIfUnused(tree);
    gEntry.empty = 0;
    Hook(30);
  }
  FormServices saved_{};
};

// Enter stores the line's real into the cell, or on the row-number column goes to that row; a
// value that is not real, or an evaluator's error, leaves the cell and the edit open. Key 46 ends
// without storing, key 4 only while the line is empty; other navigation keys are refused.
TEST_F(StatEditorEntryTest, TheCommitHookStoresGoesToARowOrRefuses) {
  Run(u"D1:=MAKELIST(X,X,1,60)");
  editor->UpdateRowCount();
  Column() = -1;
  CursorRow() = 0;
  Enter(u"50");
  EXPECT_EQ("-1,49", Cursor());
  EXPECT_EQ(1, gEntry.ended);
  Run(u"D1:={1,2,3}");
  editor->UpdateRowCount();
  Enter(u"50");
  EXPECT_EQ("-1,2", Cursor());  // the last row there is
  Column() = 0;
  CursorRow() = 1;
  Enter(u"7.25");
  EXPECT_EQ("{1,7.25,3}", D(1));
  EXPECT_EQ("0,2", Cursor());
  EXPECT_EQ(3, gEntry.ended);
  struct Refused {
    const char16_t* line;
    const char* box;  // the message shown, "" none (the evaluator shows its own)
  } refused[] = {{u"\"a\"", "Error: Invalid input"}, {u"{1,2}", "Error: Invalid input"}, {u"D1(99)", ""}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(Narrow(r.line));
    Enter(r.line);
    EXPECT_EQ("{1,7.25,3}", D(1));
    EXPECT_EQ("0,2", Cursor());
    EXPECT_EQ(3, gEntry.ended);
    auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
    EXPECT_EQ(r.box, box ? Narrow(box->Text()) : "");
    delete box;
  }
  // The keys that end the edit, and those that do not.
  struct KeyCase {
    uint8_t code;
    int32_t empty;
    int32_t handled, ended;
  } keys[] = {
      {46, 0, 1, 1}, {4, 1, 1, 1}, {4, 0, 0, 0},  // 4 on a typed text: the line's own (it clears)
      {1, 0, 1, 0},  {5, 1, 1, 0}, {42, 0, 0, 0},  // app and form keys refused; typing passes
  };
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(int(k.code));
    gEntry.empty = k.empty;
    const int32_t ended = gEntry.ended;
    EXPECT_EQ(k.handled, Hook(k.code));
    EXPECT_EQ(k.ended, gEntry.ended - ended);
  }
  EXPECT_EQ("{1,7.25,3}", D(1));
}

// Key 55 offers "Clear column" and "Clear all columns" on a column with entries, only the second on
// an empty one; key 60 copies the cell's text, and flashes on the marker row.
TEST_F(StatEditorEntryTest, TheClearChooserAndTheCopyKey) {
  Run(u"D1:={1.5,-20}");
  editor->UpdateRowCount();
  struct ClearCase {
    int32_t column;
    std::vector<std::string> entries;
  } clears[] = {{0, {"Clear column", "Clear all columns"}}, {3, {"Clear all columns"}}};
  for (const ClearCase& c : clears) {
    Column() = c.column;
    CursorRow() = 0;
    Press(55);
    auto* chooser = dynamic_cast<CChoose2*>(desktop->GetFocus(0));
    ASSERT_NE(nullptr, chooser) << c.column;
    std::vector<std::string> entries;
    for (int32_t i = 0; i < chooser->Count(); ++i) entries.push_back(Narrow(chooser->EntryText(i)));
    EXPECT_EQ(c.entries, entries) << c.column;
    delete chooser;
  }
  Column() = 0;
  CursorRow() = 1;
  Press(60);
  EXPECT_EQ(u"\u221220", gEntry.copied);
  Column() = -1;
  Press(60);
  EXPECT_EQ(u"2", gEntry.copied);
  Column() = 0;
  CursorRow() = 2;
  gEntry.copied.clear();
  const int32_t flashes = Doubles().errorFlashes;
  Press(60);
  EXPECT_EQ(flashes + 1, Doubles().errorFlashes);
  EXPECT_EQ(u"", gEntry.copied);
}

// A new editor takes the core's stored text size: 4 large, 3 medium, anything else small; opening
// it clears the results-up-to-date bit.
TEST_F(StatEditorEntryTest, TheStoredSizeOpensTheEditorInIt) {
  for (auto [stored, size] : {std::pair{4, 2}, std::pair{3, 1}, std::pair{2, 0}}) {
    core->persistent.fontSize = stored;
    // Opening the editor also takes the results for out of date.
    void* state = CAppInstance::StateForWrite(app_);
    SetStateWordAt(state, statistics::STAT_FLAGS_WORD,
                   StateWordAt(state, statistics::STAT_FLAGS_WORD) | statistics::STAT_RESULTS_CURRENT);
    delete editor;
    ASSERT_EQ(1, Row(APP_VIEW_NUMERIC).openHook(&Row(APP_VIEW_NUMERIC)));
    editor = statistics::OpenStatEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(size, editor->TextSize()) << stored;
    EXPECT_EQ(0u, StateWordAt(CAppInstance::State(app_), statistics::STAT_FLAGS_WORD) & statistics::STAT_RESULTS_CURRENT);
    EXPECT_EQ(statistics::EDITOR_MENU_ONE_VAR, editor->menuId);
  }
}

// The cells are written in the app's display format, with digit groups beside a decimal comma.
TEST_F(StatEditorEntryTest, CellsShowTheDisplayFormat) {
  Run(u"D1:={1234567.5,0.126}");
  editor->UpdateRowCount();
  struct Case {
    uint32_t numberWord;  // 0: decimal point, 1: decimal comma
    const char16_t* setup;
    const char* first;
    const char* second;
  } cases[] = {
      {0, u"AFormat:=0", "1234567.5", ".126"},
      {0, u"AFormat:=2;ADigits:=2", "1234567.50", ".13"},
      {1, u"AFormat:=0", "1.234.567,5", ",126"},
  };
  const uint32_t saved = CurrentNumberFormatWord();
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.setup));
    SetCurrentNumberFormatWord(c.numberWord);
    Run(c.setup);
    char16_t text[STAT_CELL_TEXT_UNITS];
    StatCellText(text, 0, 0, 200, 0, 0, 1);
    EXPECT_EQ(c.first, Narrow(text));
    StatCellText(text, 0, 1, 200, 0, 0, 1);
    EXPECT_EQ(c.second, Narrow(text));
  }
  SetCurrentNumberFormatWord(saved);
}

}  // namespace
}  // namespace stat1varviewtest
