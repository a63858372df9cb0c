// The matrix editor over the test desktop: painting, the cursor against an independent model,
// committing cell values (growth, complex promotion, advance), RPN cell entry, the structural
// keys and menus, the saved state and the gestures.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/memory.h"
#include "home/systemviews.h"
#include "numbers/vars.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/matedit/matrixedit.h"
#include "home/rpnline.h"
#include "home_fixture.h"
#include "language/cas/casbridge.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "platform/mirel/mirel_host.h"
#include "ui/choosers/chooser.h"
#include "ui/messagebox/messagebox.h"

namespace {

using matedit::CMatrixEdit;

// Plain key codes. A shifted key has its plain code plus KS, so Shift+Esc is 4 + 51 = 55. KA is a
// second offset of twice that size, and the largest code used here, K_DOWN + KA = 114, still fits
// a uint8_t.
constexpr uint8_t K_UP = 2, K_LEFT = 7, K_RIGHT = 8, K_DOWN = 12, K_BKSP = 19, K_ENTER = 30, K_ESC = 4;
constexpr uint8_t KS = 51, KA = 102;
constexpr uint8_t K_VIEW_SHIFTED = 9 + KS;

class MatrixEdit : public HomeTest {
 protected:
  // The claim comes after the base set-up and before any test evaluates text or opens an editor.
  void SetUp() override {
    HomeTest::SetUp();
    CasClaimCurrentThread();
  }
  // Order matters here: message boxes and choosers may sit above the editor, so they go first, and
  // the editor closes before the matrices it works on are released. The base tear-down comes last
  // because the steps above still use core and the desktop.
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    CloseFocusedChoosers();
    if (editor) editor->Close(false);
    editor = nullptr;
    // Slots are nulled as well as released, so nothing later can reach a freed value through core.
    for (CalcValue*& m : core->matrices) {
      if (m) ValueRelease(m);
      m = nullptr;
    }
    if (core->rpnAnsList) ValueRelease(core->rpnAnsList);
    core->rpnAnsList = nullptr;
    HomeTest::TearDown();
  }

  // A value of the language's text, held once.
  static CalcValue* Eval(const char16_t* text) {
    // Parsing reports an error position through at, so it must still be null afterwards. The
    // result gets its own reference before the parsed object is released, which keeps it alive
    // even if evaluation hands back the parsed object or a part of it. The caller owns that one
    // reference.
    const char16_t* at = nullptr;
    CalcValue* parsed = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    EXPECT_EQ(at, nullptr);
    ValueAddRef(parsed);
    CalcValue* v = EvaluateObject(parsed);
    ValueAddRef(v);
    ValueRelease(parsed);
    return v;
  }
  // Mn set to the value of text, then the editor opened on its record.
  CMatrixEdit* Open(int32_t n, const char16_t* text) {
    if (core->matrices[n]) ValueRelease(core->matrices[n]);  // a list made earlier loads every slot
    core->matrices[n] = Eval(text);
    // Record numbers run M1 to M9 as 0 to 8, with M0 last as 9. So Open(4, ...) edits record 3 and
    // Open(0, ...) edits record 9.
    editor = new CMatrixEdit(n == 0 ? 9 : n - 1, nullptr, matedit::MATRIX_EDIT_HELP_TOPIC);
    // The row counts are set by hand so that cursor and scroll code has a page of eight rows
    // without a paint before it.
    editor->visibleRows = editor->paintedRows = 8;
    return editor;
  }
  // The printed text is allocated for the caller, so it is copied into the string before it is
  // freed.
  std::string Matrix(int32_t n) {
    char16_t* t = ObjectToText(core->matrices[n], -1, -1, -1);
    std::string s = Utf8(t ? t : u"<null>");
    MemFree(t);
    return s;
  }
  // The cursor is kept relative to the first shown cell. With the scroll set to zero, row and
  // column are also the absolute position, and they may be one past the end: Put(3, 0) on a matrix
  // of three rows selects the extra row that a store turns into a real one.
  void Put(int32_t row, int32_t column) {
    editor->firstRow = editor->firstColumn = 0;
    editor->cursorRow = row;
    editor->cursorColumn = column;
  }
  // The text typed into the cell and Enter pressed on the entry line.
  void Type(const char16_t* text) {
    // The text goes straight to the editor's handler, while Enter is sent as a key press. A test
    // that had a message box open must therefore close it and give the editor the focus before
    // typing again.
    WindowEvent e = MakeTextEvent(text);
    editor->OnText(&e);
    PressKey(K_ENTER);
  }
  // Gives an empty string when no message box has the focus, so comparing with "" checks that no
  // message came up.
  std::string MessageText() {
    CMessageBox* box = FocusedAs<CMessageBox>();
    return box ? Utf8(box->Text()) : "";
  }
  // Only the entry mode bits are replaced: they are cleared first, because OR alone would mix the
  // old mode with the new one, and the other flags keep their values.
  void SetRpn() {
    core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | (ENTRY_MODE_RPN << FLAGS_ENTRY_SHIFT);
  }

  // Null while no editor is open. A test that closes its editor must null or replace this pointer,
  // since TearDown closes whatever it still holds.
  CMatrixEdit* editor = nullptr;
};

// ---- Painting ----

struct PaintCase {
  const char* name;
  const char16_t* matrix;
  // Index into MATRIX_COLUMN_WIDTHS. The view shows one column more than the index, so 3 shows
  // four columns and 0 shows one.
  int32_t columnIndex;
  // The cursor is relative to the scroll: first column 1 and cursor column 3 mean absolute column
  // 4, the fifth.
  int32_t firstColumn, cursorRow, cursorColumn;
  uint32_t hash;
};

constexpr const char16_t* THREE_BY_FIVE = u"[[1,2,3,4,5],[6,7,8,9,10],[11,12,13,14,-1.23456789012E-100]]";

// Each case is checked by a hash of the whole desktop, then by single pixels that still say
// something useful when the hash has changed.
TEST_F(MatrixEdit, PaintsTheGridTheHeaderAndTheCursor) {
  const PaintCase cases[] = {
      // Columns 2 to 5 shown, the cursor on the last cell, whose text does not fit.
      {"h6-matrix.png", THREE_BY_FIVE, 3, 1, 2, 3, 2644828881u},
      {"h6-matrix-one-column.png", THREE_BY_FIVE, 0, 0, 2, 0, 2581229021u},
      {"h6-complex.png", u"[[1+2*i,3,-i],[4,5.5,6],[7,8,9-i]]", 1, 0, 0, 0, 34240504u},
  };
  for (const PaintCase& c : cases) {
    Open(1, c.matrix);
    editor->SetColumnIndex(c.columnIndex);
    Put(c.cursorRow, c.cursorColumn);
    // Must follow Put, which sets the first column back to zero.
    editor->firstColumn = c.firstColumn;
    editor->Paint();
    const uint32_t hash = RootHash(desktop);
    // EXPECT instead of ASSERT lets the test go on and write the picture when the hash differs, so
    // the failing screen can be looked at.
    EXPECT_EQ(hash, c.hash) << "picture: " << PicturePath(c.name);
    EXPECT_EQ(DumpPng(desktop, c.name), "");
    const int32_t w = matedit::MATRIX_COLUMN_WIDTHS[c.columnIndex];
    const uint16_t ink = DesktopThemeColour(305);
    // Grid lines at 50 + j × width below the title strip, the title strip not background.
    for (int32_t j = 0; j <= c.columnIndex; ++j) EXPECT_EQ(editor->GetPixel(50 + j * w, 120), ink) << c.name << j;
    EXPECT_NE(editor->GetPixel(160, 2), DesktopThemeColour(307)) << c.name;
    // The editor is closed here because Open overwrites the pointer without closing the editor it
    // held.
    editor->Close(false);
    editor = nullptr;
    ValueRelease(core->matrices[1]);
    core->matrices[1] = nullptr;
  }
}

// ---- Cursor ----

// 500 seeded states and one key each against the model in cursor_model.py.
TEST_F(MatrixEdit, CursorKeysFollowTheModel) {
  // The 1 × 1 matrix only gives the editor something to open on. Its rows, columns and isVector
  // are overwritten for each state below, so no matrix of those sizes has to be built.
  Open(1, u"[[1]]");
  // The fixed seed repeats the same states from run to run. The distribution may draw differently
  // with another standard library, which does no harm because the expected positions are computed
  // from the states and not stored.
  std::mt19937 random(6121);
  const uint8_t keys[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, K_UP + KS, K_LEFT + KS, K_RIGHT + KS, K_DOWN + KS,
                          K_UP + KA, K_LEFT + KA, K_DOWN + KA, K_RIGHT + KA};
  struct State {
    // The fields are written to the model's input file in a fixed order. They are int32_t, key
    // included, because a uint8_t would be streamed as a character and not as a number.
    int32_t rows, cols, vec, fr, fc, cr, cc, ci, painted, vis, key;
  };
  std::vector<State> states;
  // Both ends are included. The draws share one generator, so adding or removing one changes the
  // states after it.
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int i = 0; i < 500; ++i) {
    State s{};
    // About one state in four is a vector, which has one column, column index 0 and no horizontal
    // scroll.
    s.vec = pick(0, 3) == 0;
    s.rows = pick(1, 20);
    s.cols = s.vec ? 1 : pick(1, 9);
    s.ci = s.vec ? 0 : pick(0, 3);
    s.vis = pick(1, 10);
    s.painted = pick(1, s.vis);
    // The first row may equal the row count, so the view may start on the extra row. The first
    // column does the same in a matrix.
    s.fr = pick(0, s.rows);
    s.fc = s.vec ? 0 : pick(0, s.cols);
    // The cursor stays on the page and no further than the extra row. With rows 5, first row 3 and
    // 8 visible rows the limit is min(7, 2) = 2, which is absolute row 5. The column below follows
    // the same rule, with the column index as the page limit.
    s.cr = pick(0, std::max(0, std::min(s.vis - 1, s.rows - s.fr)));
    s.cc = pick(0, std::max(0, std::min(s.ci, s.cols - s.fc)));
    // sizeof gives the number of keys only because each element is one byte.
    s.key = keys[pick(0, int32_t(sizeof keys) - 1)];
    states.push_back(s);
  }
  const std::string input = PicturePath("h6-cursor-states.txt");
  {
    // The inner scope closes the stream, so the file is complete on disk before the model reads
    // it.
    std::ofstream out(input);
    for (const State& s : states)
      out << s.rows << ' ' << s.cols << ' ' << s.vec << ' ' << s.fr << ' ' << s.fc << ' ' << s.cr << ' ' << s.cc << ' '
          << s.ci << ' ' << s.painted << ' ' << s.vis << ' ' << s.key << '\n';
  }
  // The model prints four numbers for each state, in the order of the states, and the loop below
  // reads them in step.
  std::istringstream model(
      PythonOutput("'" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/home/matedit/cursor_model.py' '" + input + "'"));
  for (size_t i = 0; i < states.size(); ++i) {
    const State& s = states[i];
    editor->rows = s.rows;
    editor->columns = s.cols;
    editor->isVector = uint8_t(s.vec);
    editor->firstRow = s.fr;
    editor->firstColumn = s.fc;
    editor->cursorRow = s.cr;
    editor->cursorColumn = s.cc;
    editor->columnIndex = s.ci;
    editor->paintedRows = s.painted;
    editor->visibleRows = s.vis;
    // Plain arrows call the movement methods directly. The keys with an offset go through OnKey,
    // which also covers how it decodes them.
    switch (s.key) {
      case K_UP: editor->RowUp(); break;
      case K_DOWN: editor->RowDown(); break;
      case K_LEFT: editor->ColumnLeft(); break;
      case K_RIGHT: editor->ColumnRight(); break;
      default: {
        WindowEvent e = Key(uint8_t(s.key));
        editor->OnKey(&e);
      }
    }
    // No position can be -9. If the model's output ends early the reads leave these values alone,
    // and the comparison fails instead of passing by chance.
    int32_t fr = -9, fc = -9, cr = -9, cc = -9;
    model >> fr >> fc >> cr >> cc;
    EXPECT_EQ((std::vector<int32_t>{editor->firstRow, editor->firstColumn, editor->cursorRow, editor->cursorColumn}),
              (std::vector<int32_t>{fr, fc, cr, cc}))
        << "state " << i << " key " << s.key;
  }
}

struct ShiftRightCase {
  const char16_t* matrix;
  int32_t firstColumn, absoluteColumn;
};

TEST_F(MatrixEdit, ShiftRightShowsTheLastColumns) {
  // The cursor must land on the last existing column, not on the extra one behind it. Five columns
  // give first column 2 and cursor column 4; two columns fit without scrolling.
  const ShiftRightCase cases[] = {{u"[[1,2]]", 0, 1}, {u"[[1,2,3,4,5]]", 2, 4}};
  for (const ShiftRightCase& c : cases) {
    Open(2, c.matrix);
    WindowEvent e = Key(K_RIGHT + KS);
    editor->OnKey(&e);
    EXPECT_EQ(editor->firstColumn, c.firstColumn);
    EXPECT_EQ(editor->AbsoluteColumn(), c.absoluteColumn);
    editor->Close(false);
    editor = nullptr;
    ValueRelease(core->matrices[2]);
    core->matrices[2] = nullptr;
  }
}

TEST_F(MatrixEdit, AdvanceKeyCyclesAndSkipsRightInAVector) {
  Open(1, u"[[1,2]]");
  std::vector<int32_t> seen;
  // The comma operator calls NextAdvance first and then reads the new setting. The cycle runs from
  // 1 (right) to 2 (down), 0 (stay) and back to 1.
  for (int i = 0; i < 3; ++i) seen.push_back((editor->NextAdvance(), editor->advance));
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 0, 1}));
  editor->Close(false);
  editor = Open(3, u"[1,2,3]");
  EXPECT_EQ(editor->advance, matedit::ADVANCE_DOWN);
  seen.clear();
  // A vector has no second column to go to, so from down the cycle goes to 0 and straight back to
  // 2.
  for (int i = 0; i < 2; ++i) seen.push_back((editor->NextAdvance(), editor->advance));
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(editor->ColumnRight(), 0);
}

// ---- Commit ----

struct CommitCase {
  const char16_t* matrix;
  // Absolute position of the cell; a value equal to the row or column count selects the extra row
  // or column.
  int32_t row, column;
  const char16_t* typed;
  const char* after;
  int32_t cursorRow, cursorColumn;  // absolute, after the advance (right)
};

TEST_F(MatrixEdit, CommitStoresGrowsAndAdvances) {
  // Growth fills the other new cells with zero: 7 at (3, 2) of a 3 × 2 matrix makes it 4 × 3.
  // Advancing right from the last column wraps to the start of the next row, which may be the
  // extra one. A one-column matrix moves on to its extra column instead, (0, 0) to (0, 1), and a
  // vector moves down.
  const CommitCase cases[] = {
      {u"[[1,2],[3,4],[5,6]]", 3, 0, u"7", "[[1,2],[3,4],[5,6],[7,0]]", 3, 1},
      {u"[[1,2],[3,4],[5,6]]", 0, 2, u"7", "[[1,2,7],[3,4,0],[5,6,0]]", 1, 0},
      {u"[[1,2],[3,4],[5,6]]", 3, 2, u"7", "[[1,2,0],[3,4,0],[5,6,0],[0,0,7]]", 4, 0},
      {u"[[1,2],[3,4]]", 0, 1, u"1+2*i", "[[1,1+2*\xEE\x80\x83],[3,4]]", 1, 0},
      {u"[[1,2,3],[4,5,6]]", 0, 2, u"9", "[[1,2,9],[4,5,6]]", 1, 0},
      {u"[[1],[2]]", 0, 0, u"9", "[[9],[2]]", 0, 1},
      {u"[1,2]", 2, 0, u"3", "[1,2,3]", 3, 0},
  };
  for (const CommitCase& c : cases) {
    Open(4, c.matrix);
    Put(c.row, c.column);
    Type(c.typed);
    EXPECT_EQ(Matrix(4), c.after) << Utf8(c.matrix);
    EXPECT_EQ(editor->AbsoluteRow(), c.cursorRow) << Utf8(c.matrix);
    EXPECT_EQ(editor->AbsoluteColumn(), c.cursorColumn) << Utf8(c.matrix);
    EXPECT_FALSE(editor->Editing());
    // One bit for each matrix slot, so M4 is bit 4. The mask is cleared at the end of the case so
    // that the next one has to set it again.
    EXPECT_TRUE(core->changedMatrices & (1u << 4));
    editor->Close(false);
    editor = nullptr;
    ValueRelease(core->matrices[4]);
    core->matrices[4] = nullptr;
    core->changedMatrices = 0;
  }
}

TEST_F(MatrixEdit, AdvanceDownOnTheLastRowGoesToTheNextColumn) {
  Open(1, u"[[1,2],[3,4],[5,6]]");
  editor->advance = matedit::ADVANCE_DOWN;
  // Row 2 is the last existing row. Going down from it wraps to the top of column 1 and does not
  // enter the extra row 3.
  Put(2, 0);
  Type(u"8");
  EXPECT_EQ(Matrix(1), "[[1,2],[3,4],[8,6]]");
  EXPECT_EQ(editor->AbsoluteRow(), 0);
  EXPECT_EQ(editor->AbsoluteColumn(), 1);
}

TEST_F(MatrixEdit, NonNumericResultsAndErrorsStoreNothing) {
  Open(1, u"[[1,2],[3,4]]");
  Put(0, 0);
  // The text evaluates without error, but to a list, which a cell cannot hold. This refusal closes
  // the entry line, unlike the error further down, which leaves it open for correction.
  Type(u"{1,2}");
  EXPECT_EQ(MessageText(), "Invalid input");
  EXPECT_FALSE(editor->Editing());
  EXPECT_EQ(Matrix(1), "[[1,2],[3,4]]");
  CMessageBox::Close(FocusedAs<CMessageBox>(), 1);
  // An evaluation error (its message is the evaluation's): the cell and the open entry line kept.
  desktop->SetFocus(editor);
  Type(u"1+");
  EXPECT_TRUE(editor->Editing());
  EXPECT_EQ(Matrix(1), "[[1,2],[3,4]]");
  // The advance belongs to a successful store, so a failed one leaves the cursor where it was.
  EXPECT_EQ(editor->AbsoluteColumn(), 0);
}

TEST_F(MatrixEdit, BackspaceZeroesACell) {
  Open(1, u"[[1,2],[3,4]]");
  Put(1, 1);
  WindowEvent e = Key(K_BKSP);
  // No edit is open, so the key acts on the cell and not on typed text.
  editor->OnKey(&e);
  EXPECT_EQ(Matrix(1), "[[1,2],[3,0]]");
  editor->Close(false);
  editor = Open(2, u"[[1+i,2]]");
  Put(0, 0);
  editor->OnKey(&e);
  PackedReal pair[2];
  // The packed words are read instead of the printed text so that the real and the imaginary half
  // are each seen to be zero.
  MatrixGetPackedPair(core->matrices[2], 0, 0, pair);
  EXPECT_EQ(pair[0].word, 0u);
  EXPECT_EQ(pair[1].word, 0u);
}

TEST_F(MatrixEdit, InsertAndDeleteRowsAndColumns) {
  Open(1, u"[[1,2],[3,4],[5,6]]");
  Put(1, 0);
  // The argument chooses what is inserted: 0 a row above the cursor's, 1 a column to the left of
  // it. The cursor stays at (1, 0), on the new cells.
  editor->InsertAt(0);
  EXPECT_EQ(Matrix(1), "[[1,2],[0,0],[3,4],[5,6]]");
  editor->InsertAt(1);
  EXPECT_EQ(Matrix(1), "[[0,1,2],[0,0,0],[0,3,4],[0,5,6]]");
  // Shift+Esc on a matrix opens "Delete"; its choices delete the cursor's row and column.
  WindowEvent e = Key(K_ESC + KS);
  editor->OnKey(&e);
  EXPECT_NE(GetFocusedChooser(), nullptr);
  CloseFocusedChoosers();
  // With the cursor still at (1, 0), these two calls remove exactly the zero row and zero column
  // inserted above. The argument 2 further down clears the whole matrix to a single zero and
  // brings the cursor back onto it.
  editor->DeleteAt(0);
  editor->DeleteAt(1);
  EXPECT_EQ(Matrix(1), "[[1,2],[3,4],[5,6]]");
  editor->DeleteAt(2);
  EXPECT_EQ(Matrix(1), "[[0]]");
  EXPECT_EQ(editor->rows, 1);
  EXPECT_EQ(editor->AbsoluteRow(), 0);
}

TEST_F(MatrixEdit, ShiftEscapeDeletesAVectorElementAndTheLastLeavesZero) {
  Open(1, u"[5,6]");
  // Scrolls element 1 to the top, so the cursor's absolute row is 1 + 0. After the deletion only
  // element 0 is left and the scroll has to go back to 0.
  editor->firstRow = 1;
  editor->cursorRow = 0;
  WindowEvent e = Key(K_ESC + KS);
  editor->OnKey(&e);
  EXPECT_EQ(Matrix(1), "[5]");
  EXPECT_EQ(editor->firstRow, 0);
  // A vector never becomes empty: deleting its only element stores 0 there, and it stays a vector.
  editor->OnKey(&e);
  EXPECT_EQ(Matrix(1), "[0]");
  EXPECT_EQ(editor->isVector, 1);
}

TEST_F(MatrixEdit, RefusedGrowthChangesNothing) {
  Open(1, u"[[1,2],[3,4]]");
  // Row 2 is the extra row, so the store has to grow the matrix, which needs memory.
  Put(2, 0);
  CalcValue* seven = IntToObject(7, 1);
  // The value is made before allocations start to fail, so the failure falls on the store. Normal
  // allocation is back before the matrix is printed for the check.
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(editor->StoreValue(seven), 0);
  mirel::host::FailHeapAfter(-1);
  // The refused store kept no reference to the value, so the test disposes of it.
  ValueDestroyIfUnused(seven);
  EXPECT_EQ(MessageText(), "Error: Insufficient memory");
  EXPECT_EQ(Matrix(1), "[[1,2],[3,4]]");
  EXPECT_EQ(editor->AbsoluteRow(), 2);
}

// ---- RPN entry ----

struct RpnCase {
  const char16_t* typed;
  const char* after;
  // Empty when the line is expected to succeed without a message.
  const char* message;
};

// The stack starts empty for each line. In "2 3 + +" the first + leaves only 5, so the second
// lacks an argument and the whole line is refused: the cell keeps its 1 and does not receive the
// 5.
TEST_F(MatrixEdit, RpnEntryEvaluatesOnItsOwnStack) {
  SetRpn();
  const RpnCase cases[] = {
      {u"2 3 +", "[[5,2]]", ""},
      {u"1 +", "[[1,2]]", "Error: Bad argument count"},
      {u"2 3 + +", "[[1,2]]", "Error: Bad argument count"},
  };
  for (const RpnCase& c : cases) {
    Open(1, u"[[1,2]]");
    CalcValue* last = core->rpnAnsList;
    Put(0, 0);
    Type(c.typed);
    EXPECT_EQ(Matrix(1), c.after) << Utf8(c.typed);
    EXPECT_EQ(MessageText(), c.message) << Utf8(c.typed);
    // Picks out "1 +" by its characters; the other two lines have a 3 at index 2.
    if (c.typed[1] == u' ' && c.typed[2] == u'+') {
      EXPECT_EQ(core->rpnAnsList, last);  // "1 +" refused before anything ran
    }
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    editor->Close(false);
    editor = nullptr;
    ValueRelease(core->matrices[1]);
    core->matrices[1] = nullptr;
  }
  // The last-arguments list of the line that ran: {2, 3}.
  CalcValue* r = HomeScreen::EvaluateRpnLine(core.get(), u"2 3 +");
  // Called directly, the evaluator returns an unheld result, which is disposed of below. An empty
  // line gives null and no value.
  ASSERT_NE(r, nullptr);
  char16_t* t = ObjectToText(core->rpnAnsList, -1, -1, -1);
  EXPECT_EQ(Utf8(t), "{2,3}");
  MemFree(t);
  ValueDestroyIfUnused(r);
  EXPECT_EQ(HomeScreen::EvaluateRpnLine(core.get(), u""), nullptr);
}

// ---- Saved state ----

TEST_F(MatrixEdit, SavedStateIsTheByteRecordAndComesBack) {
  // Most fields get values that differ from their neighbours', so swapped fields would show in the
  // bytes.
  matedit::MatrixEditState s;
  s.record = 3;
  s.firstRow = 4;
  s.firstColumn = 1;
  s.cursorRow = 2;
  s.cursorColumn = 1;
  s.visibleRows = 9;
  s.columnIndex = 2;
  s.advance = 2;
  s.fontIndex = 1;
  s.editing = 1;
  s.caret = 2;
  uint8_t bytes[80] = {};
  // The head is fourteen little-endian 32-bit integers, 56 bytes, followed by the typed text in
  // UTF-16 with its terminator. "12" adds 6 bytes, which makes 62.
  const uint32_t size = matedit::EncodeMatrixEditState(s, u"12", bytes, sizeof bytes);
  const std::string expected = PythonOutput(
      "-c 'import struct,sys; b=struct.pack(\"<14i\",-1,6,3,4,1,2,1,9,2,2,1,1,2,0)+\"12\\0\".encode(\"utf-16-le\");"
      "print(len(b), b.hex())'");
  std::ostringstream hex;
  for (uint32_t i = 0; i < size; ++i) hex << "0123456789abcdef"[bytes[i] >> 4] << "0123456789abcdef"[bytes[i] & 15];
  EXPECT_EQ(std::to_string(size) + " " + hex.str() + "\n", expected);

  // Restored over M4 (record 3) of 10 × 4: the record, the scroll, the cursor and the open edit.
  core->matrices[4] = Eval(u"MAKEMAT(I+J,10,4)");
  matedit::MatrixEditState back;
  char16_t text[8];
  ASSERT_TRUE(matedit::DecodeMatrixEditState(bytes, size, &back, text, 8));
  editor = new CMatrixEdit(back.record, nullptr, matedit::MATRIX_EDIT_HELP_TOPIC);
  editor->RestoreState(back, text);
  const matedit::MatrixEditState again = editor->SaveState();
  EXPECT_EQ((std::vector<int32_t>{again.record, again.firstRow, again.firstColumn, again.cursorRow, again.cursorColumn,
                                  again.visibleRows, again.columnIndex, again.advance, again.fontIndex}),
            (std::vector<int32_t>{3, 4, 1, 2, 1, 9, 2, 2, 1}));
  EXPECT_TRUE(editor->Editing());
  EXPECT_EQ(LineText(), u"12");
  EXPECT_EQ(line->CursorPosition(), 2);
  editor->Close(false);

  // Over a matrix that has since shrunk to 2 × 2: the cursor ends on it.
  ValueRelease(core->matrices[4]);
  core->matrices[4] = Eval(u"[[1,2],[3,4]]");
  // Without an open edit there is no text to restore, so null is passed below.
  back.editing = 0;
  editor = new CMatrixEdit(back.record, nullptr, matedit::MATRIX_EDIT_HELP_TOPIC);
  editor->RestoreState(back, nullptr);
  // The saved row 6 no longer exists. The limit is 2 and not 1 because the extra row and column
  // are valid cursor positions.
  EXPECT_LE(editor->AbsoluteRow(), 2);
  EXPECT_LE(editor->AbsoluteColumn(), 2);
}

// ---- Gestures ----

WindowEvent Pointer(uint32_t type, int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0) {
  WindowEvent e;
  e.type = type;
  e.words[0] = PackPoint(x, y);
  e.words[1] = PackPoint(dx, dy);
  return e;
}

TEST_F(MatrixEdit, TapsDragsAndPinches) {
  Open(1, u"MAKEMAT(I+J,20,9)");
  editor->SetColumnIndex(2);  // 90 pixels: halves of a width are whole pixels
  editor->Paint();
  const int32_t w = editor->ColumnWidth(), lh = editor->LineHeight(), hh = editor->HeaderHeight();
  // Aims a few pixels inside the cell three lines down and two columns across, so hitting a grid
  // line cannot decide the result.
  WindowEvent tap = Pointer(EVENT_TAP, 51 + 2 * w + 5, hh + 20 + 3 * lh + 2);
  editor->OnPointer(&tap, 0);
  EXPECT_EQ(editor->cursorRow, 3);
  EXPECT_EQ(editor->cursorColumn, 2);
  WindowEvent title = Pointer(EVENT_TAP, 100, 5);
  editor->OnPointer(&title, 0);
  EXPECT_EQ(editor->cursorRow, 3);

  struct Drag {
    int32_t dx;
    int32_t firstColumn;
  };
  // The movement is rounded to whole columns: with w = 90, -45 scrolls by one and -135 by two.
  // Both ends are clamped: a drag to the right stays at 0, and a very long one to the left stops
  // at 7, where columns 7 and 8 and the extra column fill the three places.
  const Drag drags[] = {{-w / 2, 1}, {-(3 * w) / 2, 2}, {w, 0}, {-20 * w, 9 - 2}};
  for (const Drag& d : drags) {
    editor->firstColumn = 0;
    // The press starts a new gesture, so each drag is measured from the scroll set just above.
    WindowEvent down = Pointer(EVENT_POINTER_DOWN, 200, 100);
    editor->OnPointer(&down, 0);
    WindowEvent drag = Pointer(EVENT_DRAG, 200, 100, d.dx, 0);
    editor->OnPointer(&drag, 0);
    EXPECT_EQ(editor->firstColumn, d.firstColumn) << d.dx;
  }

  struct Pinch {
    int32_t dx, dy, columnIndex, fontIndex;
  };
  // Starting from column index 1, a dx of -20 goes one step to more columns and -45 two, while 45
  // stops at 0. The font index does not stop at the end: from 0, a dy of -25 gives 1 and 25 gives
  // 2.
  const Pinch pinches[] = {{-45, 0, 3, 0}, {-20, 0, 2, 0}, {45, 0, 0, 0}, {0, -25, 1, 1}, {0, 25, 1, 2}};
  for (const Pinch& p : pinches) {
    editor->columnIndex = 1;
    editor->fontIndex = 0;
    WindowEvent down = Pointer(EVENT_POINTER_DOWN, 200, 100);
    editor->OnPointer(&down, 0);
    WindowEvent pinch = Pointer(EVENT_PINCH, 200, 100, p.dx, p.dy);
    editor->OnPointer(&pinch, 0);
    EXPECT_EQ(editor->columnIndex, p.columnIndex);
    EXPECT_EQ(editor->fontIndex, p.fontIndex);
  }

  // Without the focus pointer events are ignored.
  desktop->SetFocus(list);
  editor->cursorRow = 0;
  editor->OnPointer(&tap, 0);
  EXPECT_EQ(editor->cursorRow, 0);
}

}  // namespace

namespace {

// ---- Views, records and soft keys ----

TEST_F(MatrixEdit, ViewSixOpensOnTheEditorTargetAndSavesItsState) {
  // The table is indexed by view number, and the viewIndex check below confirms that the row is in
  // its place. The view's editor belongs to the hooks, so the fixture's editor pointer stays null
  // here.
  const AppViewEntry* row = &SystemViewTable()[matedit::MATRIX_EDIT_VIEW];
  ASSERT_NE(row->openHook, nullptr);
  EXPECT_EQ(row->viewIndex, matedit::MATRIX_EDIT_VIEW);
  core->matrices[0] = Eval(u"[[1,2],[3,4]]");
  core->editorTarget = 9;  // record 9 is M0
  ASSERT_EQ(row->openHook(row), 1);
  CMatrixEdit* view = matedit::ViewMatrixEditor();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetHelpTopic(), matedit::MATRIX_EDIT_HELP_TOPIC);
  EXPECT_EQ(Utf8(view->RecordName()), "M0");
  WindowEvent e = MakeTextEvent(u"5");
  view->OnText(&e);
  PressKey(K_ENTER);
  EXPECT_EQ(Matrix(0), "[[5,2],[3,4]]");
  EXPECT_TRUE(core->changedMatrices & 1u);
  uint32_t length = 0;
  const void* buffer = nullptr;
  row->saveHook(row, &length, &buffer);
  // With no edit open the text is empty, and only its two-byte terminator follows the head.
  ASSERT_EQ(length, matedit::MATRIX_EDIT_STATE_HEAD + 2);
  matedit::MatrixEditState s;
  // The text can be left out by passing null and a capacity of 0.
  ASSERT_TRUE(matedit::DecodeMatrixEditState(static_cast<const uint8_t*>(buffer), length, &s, nullptr, 0));
  EXPECT_EQ(s.record, 9);
  // Storing the 5 advanced the cursor from column 0 to column 1, and the saved state holds the new
  // position.
  EXPECT_EQ(s.cursorColumn, 1);
  // The save hook hands the buffer over to the caller, which frees it.
  MemFree(const_cast<void*>(buffer));
  row->leaveHook(nullptr);
  EXPECT_EQ(matedit::ViewMatrixEditor(), nullptr);
}

TEST_F(MatrixEdit, ViewSixOpenedOnAnotherMatrixIgnoresTheStateKeptForTheFirst) {
  const AppViewEntry* row = &SystemViewTable()[matedit::MATRIX_EDIT_VIEW];
  core->matrices[0] = Eval(u"[[1,2],[3,4]]");
  core->matrices[1] = Eval(u"[[7,8,9]]");
  core->editorTarget = 9;  // M0
  ASSERT_EQ(row->openHook(row), 1);
  // A page of eight rows makes cursor row 1 a position that can be shown and saved.
  matedit::ViewMatrixEditor()->visibleRows = 8;
  matedit::ViewMatrixEditor()->cursorRow = 1;
  ASSERT_EQ(matedit::ViewMatrixEditor()->SaveState().cursorRow, 1);
  uint32_t length = 0;
  const void* buffer = nullptr;
  row->saveHook(row, &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  row->leaveHook(nullptr);
  // Opened again on M1, the state of M0 is not put on it; opened on M0, it is.
  core->editorTarget = 0;  // M1
  ASSERT_EQ(row->openHook(row), 1);
  // The saved state names record 9 while the editor is open on record 0, so the hook must leave
  // both the cursor and editorTarget alone.
  row->restoreHook(row, buffer, length);
  EXPECT_EQ(core->editorTarget, 0);
  EXPECT_EQ(Utf8(matedit::ViewMatrixEditor()->RecordName()), "M1");
  EXPECT_EQ(matedit::ViewMatrixEditor()->SaveState().cursorRow, 0);
  row->leaveHook(nullptr);
  core->editorTarget = 9;
  ASSERT_EQ(row->openHook(row), 1);
  // The same buffer is used a second time, which is why it is freed only at the end of the test.
  row->restoreHook(row, buffer, length);
  EXPECT_EQ(matedit::ViewMatrixEditor()->SaveState().cursorRow, 1);
  row->leaveHook(nullptr);
  MemFree(const_cast<void*>(buffer));
}

TEST_F(MatrixEdit, AUserMatrixVariableKeepsItsEdits) {
  CalcValue* m = Eval(u"[[1,2]]");
  ASSERT_EQ(StoreUserVariable(core.get(), u"MAT", m), 1);
  // The variable holds its own reference, so the test gives up the one from Eval.
  ValueRelease(m);
  const int32_t kinds[1] = {VALUE_MATRIX};
  VariableList* all = CasHomeVariable(1, kinds, true, true);
  ASSERT_NE(all, nullptr);
  int32_t record = -1;
  for (uint32_t i = 0; i < all->count; ++i)
    if (Utf8(all->entries[i].name) == "MAT") record = int32_t(i);
  // Records below this limit are the home matrices; variables from the list come after them.
  ASSERT_GE(record, matedit::MATRIX_EDIT_HOME_RECORDS);
  editor = new CMatrixEdit(record, all, matedit::MATRIX_EDIT_HELP_TOPIC);
  editor->visibleRows = 8;
  Put(0, 1);
  Type(u"9");
  // The variable is looked up again by name, so the check reads what is stored now and not the
  // value the test started with.
  const int32_t at = FindUserVariable(core.get(), u"MAT");
  ASSERT_GE(at, 0);
  char16_t* t = ObjectToText(core->userVariables[at].value, -1, -1, -1);
  EXPECT_EQ(Utf8(t), "[[1,9]]");
  MemFree(t);
  editor->Close(false);
  editor = nullptr;
  DeleteUserVariable(core.get(), at);
}

TEST_F(MatrixEdit, SoftKeysOfferEditOnCellsAndNameTheAdvance) {
  Open(1, u"[[1,2]]");
  struct Case {
    int32_t row, column, advance;
    bool edit;
    std::u16string go;
  };
  // On the 1 × 2 matrix, (1, 0) lies in the extra row and (0, 2) in the extra column. Neither has
  // a value to edit yet, so the first key stays empty.
  const Case cases[] = {{0, 0, 1, true, u"Go \u2192"}, {1, 0, 2, false, u"Go \u2193"}, {0, 2, 0, false, u"Go"}};
  for (const Case& c : cases) {
    Put(c.row, c.column);
    editor->advance = c.advance;
    editor->InstallSoftKeys();
    EXPECT_EQ(bar->KeySet().keys[0] != nullptr, c.edit) << c.row << c.column;
    EXPECT_EQ(SoftKey::Label(bar->KeySet().keys[4]), c.go);
    EXPECT_EQ(bar->KeySet().keys[2], nullptr);  // "OK" only while modal
  }
  // Copy needs an existing cell: the extra column flashes.
  const int32_t flashes = Doubles().errorFlashes;
  WindowEvent e = Key(K_VIEW_SHIFTED);
  // The cursor is still at (0, 2) from the last case above.
  editor->OnKey(&e);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
}

}  // namespace

namespace {

// "Ins", "Size" and "Column" open their pop-ups above their keys; a pick applies to the editor.
TEST_F(MatrixEdit, SoftKeyMenusOpenAndApply) {
  Open(1, u"[[1,2],[3,4]]");
  struct Case {
    int32_t key, pick;
  };
  // The first number is the soft key, the second the choice in its pop-up: a row inserted at the
  // cursor, then font index 2, then column index 1.
  const Case cases[] = {{1, 0}, {3, 2}, {5, 1}};
  for (const Case& c : cases) {
    bar->PressKey(c.key);
    CChoose2* chooser = GetFocusedChooser();
    ASSERT_NE(chooser, nullptr) << c.key;
    chooser->SelectIndex(c.pick);
    WindowEvent enter = Key(K_ENTER);
    chooser->OnKey(&enter);
    EXPECT_EQ(GetFocusedChooser(), nullptr);
    EXPECT_EQ(FocusedAs<CMatrixEdit>(), editor);
  }
  EXPECT_EQ(Matrix(1), "[[0,0],[1,2],[3,4]]");
  EXPECT_EQ(editor->fontIndex, 2);
  EXPECT_EQ(editor->columnIndex, 1);
}

}  // namespace

namespace {

// ---- CAS objects ----

class MatrixEditCas : public MatrixEdit {
 protected:
  void SetUp() override {
    MatrixEdit::SetUp();
    // Starts from an empty set of CAS variables, so a name assigned by an earlier test cannot show
    // up here.
    CalcState::ResetCasContext(core.get());
  }
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    // The editor closes before the context that holds its variable is reset. It is nulled so that
    // the base tear-down does not close it a second time.
    if (editor) editor->Close(false);
    editor = nullptr;
    CalcState::ResetCasContext(core.get());
    MatrixEdit::TearDown();
  }
  // The CAS evaluates text (an assignment makes a variable); its printed answer.
  static std::string Cas(const char16_t* text) {
    // When there is no text to print, the error code is returned in its place, so a failed
    // evaluation shows up readably in the comparison.
    uint8_t code = 0;
    void* v = CasEvaluateToCopy(text, nullptr, &code);
    char16_t* t = CasValueText(v);
    std::string s = t ? Utf8(t) : "<error " + std::to_string(code) + ">";
    MemFree(t);
    CasValueRelease(v);
    return s;
  }
  CMatrixEdit* OpenCas(const char16_t* name) {
    const int32_t kinds[1] = {VALUE_MATRIX};
    VariableList* all = CasHomeVariable(1, kinds, true, true);
    int32_t record = -1;
    // The kind is compared as well as the name, because the list also holds home matrices and user
    // variables. A null list skips the loop and leaves record at -1, which the check below
    // reports.
    for (uint32_t i = 0; all && i < all->count; ++i)
      if (all->entries[i].kind == VARIABLE_KIND_CAS && std::u16string(all->entries[i].name) == name) record = int32_t(i);
    EXPECT_GE(record, 0);
    editor = new CMatrixEdit(record, all, matedit::MATRIX_EDIT_HELP_TOPIC);
    editor->visibleRows = editor->paintedRows = 8;
    return editor;
  }
  std::string CellText(int32_t r, int32_t c) {
    char16_t t[100];
    editor->CellText(r, c, t, 100);
    return Utf8(t);
  }
};

TEST_F(MatrixEditCas, OpensEditsAndAssignsBack) {
  Cas(u"a:=[[1,2],[3,4]]");
  OpenCas(u"a");
  EXPECT_EQ(editor->isCas, 1);
  EXPECT_EQ((std::vector<int32_t>{editor->rows, editor->columns, editor->isVector}), (std::vector<int32_t>{2, 2, 0}));
  EXPECT_EQ(CellText(1, 0), "3");
  Put(1, 1);
  // The CAS keeps x^2 as an expression in the cell. Expected values are also passed through Cas,
  // so both sides are printed alike and the test does not depend on the printer's format.
  Type(u"x^2");
  EXPECT_EQ(Cas(u"a"), Cas(u"[[1,2],[3,x^2]]"));
  // The extra row grows the matrix by a row of zeros first.
  Put(2, 0);
  Type(u"5");
  EXPECT_EQ(Cas(u"a"), Cas(u"[[1,2],[3,x^2],[5,0]]"));
  // A syntax error: its message, nothing stored, the entry line still open.
  Put(0, 0);
  Type(u"1+");
  EXPECT_EQ(MessageText(), "Error: Syntax Error");
  EXPECT_TRUE(editor->Editing());
  EXPECT_EQ(Cas(u"a"), Cas(u"[[1,2],[3,x^2],[5,0]]"));
}

struct CasShapeCase {
  const char16_t* assignment;
  const char16_t* name;
  int32_t rows, columns, vector;
  const char16_t* after;  // the variable's value after opening
};

TEST_F(MatrixEditCas, EmptyAndMixedVectorsOpenAsTheirShapes) {
  // Opening can itself rewrite the variable: an empty vector, or one whose first row is empty,
  // becomes a 1 × 1 zero matrix. A vector mixing numbers and vectors is kept and opens as a column
  // of two elements, the second being [2,3].
  const CasShapeCase cases[] = {
      {u"b:=[]", u"b", 1, 1, 0, u"[[0]]"},
      {u"c:=[[],[1]]", u"c", 1, 1, 0, u"[[0]]"},
      {u"d:=[1,[2,3]]", u"d", 2, 1, 1, u"[1,[2,3]]"},
  };
  for (const CasShapeCase& c : cases) {
    Cas(c.assignment);
    OpenCas(c.name);
    EXPECT_EQ((std::vector<int32_t>{editor->rows, editor->columns, editor->isVector}),
              (std::vector<int32_t>{c.rows, c.columns, c.vector}))
        << Utf8(c.assignment);
    EXPECT_EQ(Cas(c.name), Cas(c.after)) << Utf8(c.assignment);
    editor->Close(false);
    editor = nullptr;
  }
}

TEST_F(MatrixEditCas, RowsAndColumnsComeAndGoAndTheOnlyRowClears) {
  Cas(u"g:=[[1,2],[3,4]]");
  OpenCas(u"g");
  Put(1, 1);
  // The new column goes in before the cursor's column 1, between the old ones. The deletion after
  // it takes row 1, where the cursor still is.
  editor->InsertAt(1);
  EXPECT_EQ(Cas(u"g"), Cas(u"[[1,0,2],[3,0,4]]"));
  editor->DeleteAt(0);
  EXPECT_EQ(Cas(u"g"), Cas(u"[[1,0,2]]"));
  Put(0, 0);
  // Only one row is left, so the matrix does not become empty: the 1 × 3 matrix turns into a
  // single zero.
  editor->DeleteAt(0);
  EXPECT_EQ(Cas(u"g"), Cas(u"[[0]]"));
  EXPECT_EQ(editor->rows, 1);
}

}  // namespace
