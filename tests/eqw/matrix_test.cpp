// Matrices, vectors and their handle cells: text forms and offsets, strokes, caret moves,
// deletion, the handles' row and column editing, the serialized form and seeded edit sequences
// under the tree checker.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodematrixediting.h"
#include "eqw/nodes/matrixrange.h"
#include "eqw/formula/formatstate.h"
#include "eqw/nodes/nodemetrics.h"
#include "eqw/nodes/templatestrokes.h"
#include "ui/fonts/fontengine.h"
#include "tests/eqw/support/template_builders.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"
#include "ui/windows/window.h"

namespace eqwtest {
namespace {

// Builds matrices from short lists of cell texts, acts on them through nodes, carets and whole
// formulas, and compares the outcome as text, shape and caret position. An editable matrix keeps
// its handles among its children: one after each row's cells, then one for each column, then the
// corner, and the tests number texts in that depth-first order. Edits run through an edit context
// tied to the formula's caret, and the tree checker then looks for broken structure. Moves and
// highlights read the boxes, so a layout comes before them. The number format word is shared by
// all tests and is put back to 0 after each.
class MatrixTest : public EqwTest {
 protected:
  void TearDown() override {
    SetCurrentNumberFormatWord(0);
    EqwTest::TearDown();
  }
};

// A matrix whose cells hold the given texts in row order.
CEqw5NodeMatrix* Mat(bool editable, int32_t columns, int32_t rows, std::vector<const char16_t*> cells) {
  // Columns come before rows, and 0 rows makes a vector. The list may be shorter than the matrix:
  // the cells it does not reach stay as NewMatrix made them, so an empty list gives an empty
  // matrix.
  CEqw5NodeMatrix* m = NewMatrix(editable, columns, rows);
  for (size_t i = 0; i < cells.size(); ++i) {
    // For a vector of three, indexes 0 to 2 all divide to row 0, so the same formula serves 0 rows
    // and 1 row.
    CEqw5Node* cell = m->CellAt(int32_t(i) / columns, int32_t(i) % columns);
    delete cell->firstChild;
    CEqw5Node::AddChild(T(cells[i]), cell, -1);
  }
  return m;
}

// Writes the caret as a bar inside its text: offset 1 in "b" gives "b|". A caret on a handle gets
// the handle's letter in front, and a node that is no text gives "?".
std::u16string CaretSpelling(const EqwCursor& c) {
  const CEqw5NodeText* t = AsText(c.node);
  if (!t) return u"?";
  std::u16string s(t->text.Data(), t->Count());
  // insert throws when the offset is beyond the text, so a caret left outside its text ends the
  // test rather than passing unseen.
  s.insert(c.offset, u"|");
  // handleKind is used as an index into the three letters: 0 is a row handle, 1 a column handle
  // and 2 the corner.
  if (t->KindCode() == EQW_KIND_MATRIX_EDITING) s = u"handle " + std::u16string(1, u"RC/"[
      static_cast<const CEqw5NodeMatrixEditing*>(t)->handleKind]) + s;
  return s;
}

// Looks only at the root's own children and reports the first matrix. The rows come first here,
// the other way round from the arguments of Mat.
std::string Shape(const CEqw5Node* root) {
  for (const CEqw5Node* c = root->firstChild; c; c = c->next)
    if (c->KindCode() == EQW_KIND_MATRIX) {
      auto* m = static_cast<const CEqw5NodeMatrix*>(c);
      return std::to_string(m->rows) + "x" + std::to_string(m->columns);
    }
  return "none";
}

// ---- Text form ----

TEST_F(MatrixTest, TextForms) {
  // The row count decides the brackets: 0 rows writes [a,b,c] and 1 row writes [[a,b,c]], though
  // both hold the same three cells. Handles leave no trace in the text, so editable and plain
  // matrices read alike.
  struct Case {
    bool editable;
    int32_t columns, rows;
    std::vector<const char16_t*> cells;
    bool comma;
    const char16_t* text;
  } cases[] = {
      {false, 2, 2, {u"a", u"b", u"c", u"d"}, false, u"[[a,b],[c,d]]"},
      {true, 2, 2, {u"a", u"b", u"c", u"d"}, false, u"[[a,b],[c,d]]"},
      {true, 3, 0, {u"a", u"b", u"c"}, false, u"[a,b,c]"},
      {false, 3, 0, {u"a", u"b", u"c"}, true, u"[a;b;c]"},
      {true, 3, 1, {u"a", u"b", u"c"}, false, u"[[a,b,c]]"},
      {true, 1, 3, {u"a", u"b", u"c"}, false, u"[[a],[b],[c]]"},
      {true, 2, 2, {u"1.5", u"", u"x+1", u"2"}, true, u"[[1.5;];[x+1;2]]"},
  };
  for (const Case& c : cases) {
    // With the word at 1 the cells are parted by ";" instead of ",", while the point stored inside
    // "1.5" is written as it stands.
    SetCurrentNumberFormatWord(c.comma ? 1 : 0);
    CEqw5Node* m = Mat(c.editable, c.columns, c.rows, c.cells);
    EXPECT_EQ(TextForm(m), c.text);
    delete m;
  }
}

// Every offset of "[[a,b],[c,d]]" finds a position whose mark gives it back; after the first "]"
// of "]]" the count stops at the last cell's end; a handle writes nothing at its place.
TEST_F(MatrixTest, OffsetsAndMarks) {
  CEqw5Node* row = Around(u"", Mat(true, 2, 2, {u"a", u"b", u"c", u"d"}), u"");
  CEqw5Node* d = NthText(row, 5);
  // The a stands at 2, so offsets 2 and 3 are its two sides. Offset 12 lies between the closing
  // brackets, where no text is, and falls back to the last cell; 13 is past the matrix and reaches
  // the empty text after it.
  const std::pair<uint32_t, CEqw5Node*> expected[] = {
      {2, NthText(row, 1)}, {3, NthText(row, 1)}, {5, NthText(row, 2)}, {9, NthText(row, 4)},
      {12, d}, {13, NthText(row, 10)},
  };
  for (auto [target, node] : expected) {
    int32_t count = 0;
    EqwCursor found{};
    EXPECT_EQ(row->LocateTextOffset(target, &count, &found), 1) << target;
    EXPECT_EQ(found.node, node) << target;
  }
  auto* m = static_cast<CEqw5NodeMatrix*>(row->ChildAt(1));
  int32_t count = 0;
  EqwCursor found{};
  // Answer 0 says the place was not found here, but count has still moved on by the matrix's 13
  // characters, which lets the parent carry on with the next child.
  EXPECT_EQ(m->LocateTextOffset(13, &count, &found), 0) << "past the matrix the row goes on";
  EXPECT_EQ(count, 13);
  // The matrix leaves its handles out; a handle asked itself marks where it stands.
  for (CEqw5Node* handle : {m->CellAt(0, 2), m->ColumnHandle(2)}) {
    TextMark mark{};
    mark.cursor.Init(handle, 0);
    // The mark starts at -1, so the 5 found below can only come from AppendText. Five characters
    // are already in the buffer, and the length staying at 5 shows that the handle wrote none of
    // its own.
    mark.offset = -1;
    EqwTextBuffer out;
    out.Init();
    out.AppendString(u"[[a,b");
    handle->AppendText(&out, &mark);
    EXPECT_EQ(out.length, 5u);
    EXPECT_EQ(mark.offset, 5);
    out.Free();
  }
  delete row;
}

// ---- Layout and strokes ----

TEST_F(MatrixTest, BracketsAndHandleCells) {
  struct Case {
    int32_t rows;
    std::vector<int32_t> bracketX;  // left ones, then right ones, from the box's x
  } cases[] = {{0, {0, -4}}, {1, {0, -4, 2, -6}}, {2, {0, -4, 2, -6}}};
  for (const Case& c : cases) {
    CEqw5NodeMatrix* m = Mat(false, 3, c.rows, {});
    Lay(m, Display(3));
    EqwStrokeList out;
    m->Strokes(10, 20, nullptr, &out);
    ASSERT_EQ(out.size(), c.bracketX.size());
    for (size_t i = 0; i < out.size(); ++i) {
      // A negative entry counts back from the right edge. With a width of 50, -4 gives 10 + 50 - 4
      // = 56, and 2 gives 12.
      int32_t x = c.bracketX[i] < 0 ? 10 + m->width + c.bracketX[i] : 10 + c.bracketX[i];
      // The strokes come in pairs, a left bracket and then its right one, with the outer pair
      // first. The even index therefore carries the 1 that marks a left bracket.
      EXPECT_EQ(out[i], (EqwStroke{EqwStrokeKind::SQUARE_BRACKET, x, 20, i % 2 == 0 ? 1 : 0, m->height, nullptr}))
          << "rows " << c.rows << " stroke " << i;
    }
    // Up to one row, the matrix sits on the baseline of its first cell, so it lines up with the
    // text beside it.
    if (c.rows < 2) {
      EXPECT_EQ(m->baseline, m->CellAt(0, 0)->baseline);
    }
    delete m;
  }
  CEqw5NodeMatrix* m = Mat(true, 2, 2, {u"a", u"b", u"c", u"d"});
  Lay(m, Editing(3));
  // The index equal to the column count reaches one past the ordinary handles: ColumnHandle(2) is
  // the corner, and CellAt(0, 2) is row 0's handle.
  auto* corner = AsText(m->ColumnHandle(2));
  auto* rowHandle = AsText(m->CellAt(0, 2));
  EXPECT_EQ(rowHandle->width, TextWidth(u"\u00B1", 3));
  EXPECT_EQ(AsText(m->ColumnHandle(0))->placeholderKind, 4);
  EXPECT_EQ(rowHandle->placeholderKind, 3);
  // The corner takes no width but keeps a full line's height and baseline.
  EXPECT_EQ(corner->width, 0);
  EXPECT_EQ(corner->height, GetLineHeight(3));
  EXPECT_EQ(corner->baseline, TextBaseline(3));
  delete m;
}

// ---- Moves ----


TEST_F(MatrixTest, Moves) {
  // Texts in order: p, a, b, [row handle], c, d, [row handle], [column handles], [corner], q.
  struct Case {
    // caretText and toText are indexes into the list above, and an offset of -1 stands for the end
    // of the text.
    const char* what;
    int caretText;
    int32_t offset;
    Move move;
    int toText;
  } cases[] = {
      {"right from column 0 to column 1", 1, -1, RIGHT, 2},
      {"right from the last cell to the row handle", 2, -1, RIGHT, 3},
      {"right from the row handle leaves sideways", 3, -1, RIGHT, 10},
      {"left from column 0 leaves sideways", 1, 0, LEFT, 0},
      {"down a row in the same column", 1, 0, DOWN, 4},
      {"down from the last row enters the column handle", 5, 0, DOWN, 8},
      {"up a row", 5, 0, UP, 2},
      {"up from the handle row", 7, 0, UP, 4},
      // The caret's line meets the middle row: the nearest cell box is row 1's.
      {"into the matrix from the left", 0, -1, RIGHT, 4},
      {"into the matrix from the right", 10, 0, LEFT, 6},
  };
  for (const Case& c : cases) {
    CEqw5Node* row = Around(u"p", Mat(true, 2, 2, {u"a", u"b", u"c", u"d"}), u"q");
    // Up, down and entering from the side choose their target by the cells' boxes, so the row must
    // be laid out before the step.
    Lay(row, Editing());
    EqwCursor cursor = CursorAt(NthText(row, c.caretText), c.offset);
    EXPECT_EQ(Step(&cursor, c.move), 1) << c.what;
    EXPECT_EQ(cursor.node, NthText(row, c.toText)) << c.what;
    delete row;
  }
}

// ---- Deletion and handles, through a formula ----

struct EditCase {
  const char* what;
  int32_t columns, rows;
  int caretText;       // the n-th text, depth first
  int32_t caretOffset; // -1 the end
  // "<" backspace, ">" delete, else the text typed on the caret's handle.
  const char16_t* action;
  // For typed text, 0 means the handle carried out the key, 1 that it refused and changed nothing,
  // and 2 that the caret now stands in a new cell and the caller has still to insert the text. The
  // deleting keys answer 1 throughout these tables.
  int answer;
  const char16_t* text;   // the text form afterwards
  std::string shape;      // rows x columns afterwards, "none" without a matrix
  const char16_t* caret;  // the caret's text afterwards
};

// Runs one table row: builds p, the matrix and q, puts the caret on the chosen text, performs the
// action, then checks the tree, the text, the shape and the caret.
void RunEdit(const EditCase& c) {
  std::vector<const char16_t*> cells = {u"a", u"b", u"c", u"d", u"e", u"f"};
  // Only as many letters as there are cells are kept, a vector counting as one row. There are six
  // letters, so a case must not have more than six cells: resize would fill up with null pointers.
  cells.resize(size_t(c.columns * (c.rows ? c.rows : 1)));
  CFormula f(EntryLineContext());
  f.ReplaceRoot(Around(u"p", Mat(true, c.columns, c.rows, cells), u"q"));
  Lay(f.root, Editing());
  f.cursor.Init(NthText(f.root, c.caretText), c.caretOffset);
  EqwEditContext edit;
  // The context is given the address of the formula's own cursor, so the move made by the edit is
  // what the caret check below sees.
  edit.Init(&f.cursor, f.selection);
  // The edit can remove the node it is called on, as "-" does to its own row's handle, so at must
  // not be used after the call.
  CEqw5Node* at = f.cursor.node;
  // As a string the action is compared by its characters; two char16_t pointers would be compared
  // by address.
  std::u16string action = c.action;
  int answer = action == u"<"   ? at->DeleteBackward(nullptr, &edit)
               : action == u">" ? at->DeleteForward(nullptr, &edit)
                                : at->InsertText(c.action, &edit);
  EXPECT_EQ(answer, c.answer) << c.what;
  EXPECT_EQ(CheckFormula(f), "") << c.what;
  EXPECT_EQ(TextForm(f.root), c.text) << c.what;
  EXPECT_EQ(Shape(f.root), c.shape) << c.what;
  EXPECT_EQ(CaretSpelling(f.cursor), c.caret) << c.what;
}

// Crossing a cell border only moves the caret and leaves the text alone. The text changes for a
// backspace within a cell, and for a delete at the end of the last cell, which takes the whole
// matrix away and joins p and q.
TEST_F(MatrixTest, DeletionAroundAndInside) {
  // 2 x 2: p a b [R] c d [R] [C] [C] [/] q.
  const EditCase cases[] = {
      {"backspace just after goes to the last cell", 2, 2, 10, 0, u"<", 1, u"p[[a,b],[c,d]]q", "2x2", u"d|"},
      {"backspace at column 0 of row 1 goes to row 0's end", 2, 2, 4, 0, u"<", 1, u"p[[a,b],[c,d]]q", "2x2",
       u"b|"},
      {"backspace inside a cell deletes a character", 2, 2, 2, -1, u"<", 1, u"p[[a,],[c,d]]q", "2x2", u"|"},
      {"delete just before goes to cell (0, 0)", 2, 2, 0, -1, u">", 1, u"p[[a,b],[c,d]]q", "2x2", u"|a"},
      {"delete at a row's end goes to the next row", 2, 2, 2, -1, u">", 1, u"p[[a,b],[c,d]]q", "2x2", u"|c"},
      {"delete at the bottom-right end removes the matrix", 2, 2, 5, -1, u">", 1, u"pq", "none", u"p|q"},
      {"delete at a vector's end removes it", 3, 0, 3, -1, u">", 1, u"pq", "none", u"p|q"},
  };
  for (const EditCase& c : cases) RunEdit(c);
}

// "+" adds a line after the handle's own and "*" one before it. The caret text names only the kind
// of handle, so "handle R|" reads the same for every row; where a line is removed, the text form
// shows which one it was.
TEST_F(MatrixTest, HandleTyping) {
  // 2 x 2 texts: p=0 a=1 b=2 R0=3 c=4 d=5 R1=6 C0=7 C1=8 corner=9 q=10.
  // 3 x 2 (rows x columns): p a b R0 c d R1 e f R2 C0 C1 corner q.
  // vector of 2: p a b R0 C0 C1 corner q.  2 x 1: p a R0 b R1 C0 corner q.
  const EditCase cases[] = {
      {"+ on row 0 adds an empty row 1", 2, 2, 3, 0, u"+", 0, u"p[[a,b],[,],[c,d]]q", "3x2", u"handle R|"},
      {"* on row 1 inserts before it", 2, 2, 6, 0, u"*", 0, u"p[[a,b],[,],[c,d]]q", "3x2", u"handle R|"},
      {"+ on column 0 adds column 1", 2, 2, 7, 0, u"+", 0, u"p[[a,,b],[c,,d]]q", "2x3", u"handle C|"},
      {"* on column 0 inserts before it", 2, 2, 7, 0, u"*", 0, u"p[[,a,b],[,c,d]]q", "2x3", u"handle C|"},
      {"a character on a row handle appends a column", 2, 2, 3, 0, u"5", 2, u"p[[a,b,],[c,d,]]q", "2x3", u"|"},
      {"a character on a column handle appends a row", 2, 2, 8, 0, u"5", 2, u"p[[a,b],[c,d],[,]]q", "3x2",
       u"|"},
      {"the separator is refused", 2, 2, 3, 0, u",", 1, u"p[[a,b],[c,d]]q", "2x2", u"handle R|"},
      {"the corner refuses everything", 2, 2, 9, 0, u"+", 1, u"p[[a,b],[c,d]]q", "2x2", u"handle /|"},
      {"the corner refuses characters", 2, 2, 9, 0, u"x", 1, u"p[[a,b],[c,d]]q", "2x2", u"handle /|"},
      {"- on a row handle of 3 x 2 removes the row", 2, 3, 6, 0, u"-", 0, u"p[[a,b],[e,f]]q", "2x2", u"handle R|"},
      {"- on a vector's only row handle removes it", 2, 0, 3, 0, u"-", 0, u"pq", "none", u"p|q"},
      {"- on a one-column matrix's column handle removes it", 1, 2, 5, 0, u"-", 0, u"pq", "none", u"p|q"},
      {"+ on a vector's row handle makes a matrix", 2, 0, 3, 0, u"+", 0, u"p[[a,b],[,]]q", "2x2", u"handle R|"},
      {"backspace on column 0's handle moves on and deletes", 2, 2, 7, 0, u"<", 1, u"p[[b],[d]]q", "2x1",
       u"handle C|"},
      {"backspace on row 1's handle goes to row 0's", 2, 2, 6, 0, u"<", 1, u"p[[a,b]]q", "1x2", u"handle R|"},
      {"delete on column 1's handle goes back to column 0", 2, 2, 8, 0, u">", 1, u"p[[a],[c]]q", "2x1",
       u"handle C|"},
      {"delete on row 0's handle goes to row 1's", 2, 3, 3, 0, u">", 1, u"p[[c,d],[e,f]]q", "2x2", u"handle R|"},
      {"backspace on the corner goes to the last column handle", 2, 2, 9, 0, u"<", 1, u"p[[a,b],[c,d]]q", "2x2",
       u"handle C|"},
  };
  for (const EditCase& c : cases) RunEdit(c);
}

// The typing path inserts the text again after answer 2: the new cell of the handle's row holds it.
TEST_F(MatrixTest, TypedCharacterLandsInTheNewCell) {
  CFormula f(EntryLineContext());
  f.ReplaceRoot(Around(u"p", Mat(true, 2, 2, {u"a", u"b", u"c", u"d"}), u"q"));
  Lay(f.root, Editing());
  f.cursor.Init(NthText(f.root, 6), 0);  // row 1's handle
  EqwEditContext edit;
  edit.Init(&f.cursor, f.selection);
  // Must be an ASSERT: with another answer the caret could still be on the handle, and the
  // insertion below would write into that.
  ASSERT_EQ(f.cursor.node->InsertText(u"5", &edit), 2);
  auto* cell = AsText(f.cursor.node);
  cell->text.InsertAt(0, u"5", 1);
  // The whole column is new, so row 0 gets an empty third cell, while the 5 goes to row 1, whose
  // handle was typed on.
  EXPECT_EQ(TextForm(f.root), u"p[[a,b,],[c,d,5]]q");
  EXPECT_EQ(CheckFormula(f), "");
}

TEST_F(MatrixTest, RowAndColumnOperations) {
  struct Case {
    const char* what;
    // row chooses between deleting a row and a column, and backward the side on which the caret
    // looks for a new place first. At the matrix's edge, where that side has no line, the other
    // side is taken.
    bool row, backward;
    int32_t at;
    const char16_t* caret;  // where the positions in the removed line go
  } cases[] = {
      {"row 0 backward: start of (1, 0)", true, true, 0, u"|d"},
      {"row 1 backward: end of (0, last)", true, true, 1, u"c|"},
      {"row 1 forward: start of (2, 0)", true, false, 1, u"|g"},
      {"last row forward: end of the row above", true, false, 2, u"f|"},
      {"column 0 backward: start of (0, 1)", false, true, 0, u"|b"},
      {"column 2 backward: end of (last, 1)", false, true, 2, u"h|"},
      {"column 1 forward: start of (0, 2)", false, false, 1, u"|c"},
      {"last column forward: end of (last, before)", false, false, 2, u"h|"},
  };
  for (const Case& c : cases) {
    CFormula f(EntryLineContext());
    CEqw5NodeMatrix* m = Mat(true, 3, 3, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"});
    f.ReplaceRoot(Around(u"p", m, u"q"));
    // The caret starts in the middle cell of the line that is about to go, so it has to be moved.
    // For row 1 that is the e: backward it lands after c, the end of row 0, and forward before g,
    // the start of the row below.
    f.cursor.Init(CEqw5Node::FindLastText(c.row ? m->CellAt(c.at, 1) : m->CellAt(1, c.at)), 0);
    EqwEditContext edit;
    edit.Init(&f.cursor, f.selection);
    EXPECT_EQ(c.row ? m->DeleteMatrixRow(c.at, &edit, c.backward) : m->DeleteMatrixColumn(c.at, &edit, c.backward),
              1);
    EXPECT_EQ(CheckFormula(f), "") << c.what;
    EXPECT_EQ(CaretSpelling(f.cursor), c.caret) << c.what;
  }
  // Below two rows or columns nothing happens.
  CEqw5NodeMatrix* v = Mat(true, 1, 0, {u"a"});
  // A vector of one cell has nothing it could give up either way. Both calls answer 0 and leave
  // the a in place for the insertions that follow.
  EXPECT_EQ(v->DeleteMatrixRow(0, nullptr, true), 0);
  EXPECT_EQ(v->DeleteMatrixColumn(0, nullptr, true), 0);
  // A vector takes a row as a one-row matrix first; a column goes in bottom row first.
  v->InsertMatrixRow(0);
  EXPECT_EQ(TextForm(v), u"[[],[a]]");
  // The matrix now has two rows of one column, so index 1 appends at the right edge and each row
  // gains an empty last cell.
  v->InsertMatrixColumn(1);
  EXPECT_EQ(TextForm(v), u"[[,],[a,]]");
  EXPECT_EQ(CheckTree(v), "");
  delete v;
}

// A matrix without handles (a block copy, a "[" toggle) grows by cells only.
TEST_F(MatrixTest, NonEditableMatrixGrowsByCellsOnly) {
  CEqw5NodeMatrix* m = Mat(false, 2, 2, {u"a", u"b", u"c", u"d"});
  // The indexes refer to the matrix as it is at each call: a row between the two, then a column at
  // the right edge, then one in front. That makes 3 rows of 4, and the 12 children counted below
  // are all cells; with handles there would be 8 more.
  m->InsertMatrixRow(1);
  m->InsertMatrixColumn(2);
  m->InsertMatrixColumn(0);
  EXPECT_EQ(TextForm(m), u"[[,a,b,],[,,,],[,c,d,]]");
  EXPECT_EQ(m->ChildCount(), 12);
  EXPECT_EQ(m->ColumnHandle(0), nullptr);
  EXPECT_EQ(CheckTree(m), "");
  delete m;
}

// ---- Block selections ----

class MatrixRangeTest : public MatrixTest {
 protected:
  // p, a 3 x 3 editable matrix of a..i, q; texts: p=0, row r's cells 1 + 4r.., handles 4 + 4r.
  void SetUp() override {
    MatrixTest::SetUp();
    f_ = std::make_unique<CFormula>(EntryLineContext());
    m_ = Mat(true, 3, 3, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"});
    f_->ReplaceRoot(Around(u"p", m_, u"q"));
    Lay(f_->root, Editing());
  }
  void TearDown() override {
    // The formula goes before the base class tears down what it was built in. m_ belongs to the
    // formula's tree and is dangling from here on.
    f_.reset();
    MatrixTest::TearDown();
  }
  // The ends are given as cells or handles, and the offsets count in the first text of each. The
  // order matters: the old selection is dropped, the start is taken from the caret, and only then
  // is the caret moved to set the end.
  void Select(CEqw5Node* from, int32_t fromOffset, CEqw5Node* to, int32_t toOffset) {
    f_->ClearSelection();
    f_->cursor.Set(CEqw5Node::FindFirstText(from), fromOffset);
    f_->StartSelection();
    f_->cursor.Set(CEqw5Node::FindFirstText(to), toOffset);
    f_->SetSelectionEndAtCaret();
  }
  // Null both without a selection and when the selection's range is of another kind, which lets a
  // test tell a block of cells from a stretch of ordinary text.
  const MatrixRange* Block() const {
    return f_->selection ? dynamic_cast<const MatrixRange*>(f_->selection->range) : nullptr;
  }
  std::unique_ptr<CFormula> f_;
  CEqw5NodeMatrix* m_ = nullptr;
};

TEST_F(MatrixRangeTest, TheBlockHighlightInvertsItsExtentAndDrawnTwiceRestoresIt) {
  Select(m_->CellAt(0, 0), 0, m_->CellAt(1, 1), 0);
  ASSERT_NE(Block(), nullptr);
  auto window = std::make_unique<Cwindow>(nullptr, 0, 0, 80, 60);
  ASSERT_NE(window->pixels, nullptr);
  // The pattern makes neighbouring pixels differ, so an inversion shifted by a pixel would show.
  // The mask keeps each value within the 15 bits that the inversion flips.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 80; ++x) window->SetPixel(x, y, uint16_t((x * 2477 + y * 9781) & 0x7FFF));
  auto pixels = [&] {
    std::vector<uint16_t> v;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 80; ++x) v.push_back(window->GetPixel(x, y));
    return v;
  };
  const std::vector<uint16_t> before = pixels();
  f_->selection->Paint(window.get(), 0, 0);
  int32_t ex, ey, ew, eh;
  Block()->Extent(&ex, &ey, &ew, &eh);
  // The extent is measured inside the root, while the window's pixels count from its own corner,
  // so the root's position is added.
  ex += f_->root->x;
  ey += f_->root->y;
  const std::vector<uint16_t> once = pixels();
  for (int32_t i = 0; i < int32_t(once.size()); ++i) {
    // Undoes the order in which pixels() collects them, row by row: index 165 is x 5 in row 2.
    const int32_t x = i % 80, y = i / 80;
    const bool inside = x >= ex && x < ex + ew && y >= ey && y < ey + eh;
    // Flipping 15 bits turns a value v into 32767 - v: 2477 becomes 30290. The second Paint turns
    // it back, which is why drawing twice must restore the picture.
    ASSERT_EQ(once[i], inside ? uint16_t(before[i] ^ 0x7FFF) : before[i]) << x << "," << y;
  }
  f_->selection->Paint(window.get(), 0, 0);
  EXPECT_EQ(pixels(), before);
}

TEST_F(MatrixRangeTest, BlocksFromTheTwoEnds) {
  struct Case {
    const char* what;
    int32_t r0, c0, r1, c1;  // the ends' children (a column of 3 is the row handle)
    // The block runs from the smaller to the larger row and column, whichever end came first. From
    // (0, 0) to row 1's handle in column 3, the column is held at 2, the last real one, so the
    // counts are 2 rows and 3 columns.
    int32_t first[2], count[2];  // row, column
  } cases[] = {
      {"(0, 0) to (1, 1)", 0, 0, 1, 1, {0, 0}, {2, 2}},
      {"backwards, (2, 1) to (1, 0)", 2, 1, 1, 0, {1, 0}, {2, 2}},
      {"onto a row handle stops at the last column", 0, 0, 1, 3, {0, 0}, {2, 3}},
      {"onto the column handles stops at the last row", 1, 1, 3, 0, {1, 0}, {2, 2}},
      {"one column", 0, 2, 2, 2, {0, 2}, {3, 1}},
  };
  for (const Case& c : cases) {
    Select(m_->CellAt(c.r0, c.c0), 0, m_->CellAt(c.r1, c.c1), 0);
    const MatrixRange* b = Block();
    ASSERT_NE(b, nullptr) << c.what;
    EXPECT_EQ(b->firstRow, c.first[0]) << c.what;
    EXPECT_EQ(b->firstColumn, c.first[1]) << c.what;
    EXPECT_EQ(b->rowCount, c.count[0]) << c.what;
    EXPECT_EQ(b->columnCount, c.count[1]) << c.what;
    EXPECT_EQ(CheckFormula(*f_), "") << c.what;
  }
  // Both ends in one cell: the cell's row makes the range.
  Select(m_->CellAt(1, 1), 0, m_->CellAt(1, 1), 1);
  ASSERT_NE(f_->selection->range, nullptr);
  EXPECT_EQ(Block(), nullptr);
}

TEST_F(MatrixRangeTest, ExtentIsTheCellsUnionPlusOne) {
  Select(m_->CellAt(0, 1), 0, m_->CellAt(1, 2), 0);
  int32_t x, y, w, h;
  f_->selection->range->Extent(&x, &y, &w, &h);
  CEqw5Node* topLeft = m_->CellAt(0, 1);
  CEqw5Node* bottomRight = m_->CellAt(1, 2);
  // The outer edges are taken over both rows, since cells of one column need not share the same x
  // or width. Cell positions are relative to the matrix, so its own position is added below.
  int32_t left = std::min(topLeft->x, m_->CellAt(1, 1)->x), right = std::max(m_->CellAt(0, 2)->x + m_->CellAt(0, 2)->width,
                                                                               bottomRight->x + bottomRight->width);
  EXPECT_EQ(x, m_->x + left);
  EXPECT_EQ(y, m_->y + topLeft->y);
  EXPECT_EQ(w, right - left + 1);
  EXPECT_EQ(h, bottomRight->y + bottomRight->height - topLeft->y + 1);
}

TEST_F(MatrixRangeTest, DeleteClearsTheCellsAndKeepsTheSize) {
  // Covers a, b, d and e. Only their contents go; the rows and columns stay, unlike when a handle
  // deletes its line.
  Select(m_->CellAt(0, 0), 0, m_->CellAt(1, 1), 1);
  f_->DeleteSelection();
  EXPECT_EQ(TextForm(f_->root), u"p[[,,c],[,,f],[g,h,i]]q");
  EXPECT_EQ(m_->rows, 3);
  EXPECT_EQ(m_->columns, 3);
  EXPECT_EQ(CheckFormula(*f_), "");
  // The caret may have stood in a text that was just deleted, so it must now be on a live text
  // inside the matrix.
  EXPECT_TRUE(AsText(f_->cursor.node) && CEqw5Node::AncestorBelow(f_->cursor.node, m_) != nullptr);
  Lay(f_->root, Editing());
  for (CEqw5Node* cell : {m_->CellAt(0, 0), m_->CellAt(0, 1), m_->CellAt(1, 0), m_->CellAt(1, 1)}) {
    EXPECT_EQ(cell->ChildCount(), 1);
    EXPECT_EQ(AsText(cell->firstChild)->placeholderKind, 1) << "shows the filled-box placeholder";
  }
}

TEST_F(MatrixRangeTest, CopyIsABlockWithoutHandles) {
  Select(m_->CellAt(1, 1), 0, m_->CellAt(2, 2), 0);
  CEqw5Node* copy = f_->selection->range->Copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TextForm(copy), u"[[e,f],[h,i]]");
  // The copy is a row of its own: an empty text, the matrix, an empty text. It belongs to the
  // caller, who deletes it at the end.
  ASSERT_EQ(copy->ChildCount(), 3);
  EXPECT_EQ(TextCount(copy->firstChild), 0u);
  EXPECT_EQ(TextCount(copy->LastChild()), 0u);
  auto* block = static_cast<CEqw5NodeMatrix*>(copy->ChildAt(1));
  EXPECT_FALSE(block->editable);
  EXPECT_EQ(CheckTree(copy), "");
  EXPECT_NE(CEqw5Node::FindFirstText(block), CEqw5Node::FindFirstText(m_->CellAt(1, 1))) << "deep copies";
  FormatState format;
  // Filled with a pattern that is not zero, so a field that GetFormat leaves untouched cannot pass
  // for one it has cleared.
  memset(&format, 0xAB, sizeof format);
  f_->selection->range->GetFormat(&format);
  EXPECT_EQ(format.mask, 0u);
  EXPECT_EQ(format.wrapWidth, 0);
  EXPECT_EQ(format.context.fontSize, 0);
  delete copy;
}

// ---- Serialized form ----

TEST_F(MatrixTest, SerializedForm) {
  CEqw5NodeMatrix* v = Mat(true, 1, 0, {u"x"});
  // After the flag come the columns and then the rows, each as two units with the low one first:
  // 1, 0 and 0, 0 for this vector. Then follow the cell, its row handle, the column handle, the
  // corner and a closing 0.
  const Units expected = {16, u'E', 1, 0, 0, 0,   1, 2, 1, 0, u'x', 0,  17, u'R', 0,
                          17, u'C', 0, 17, u'/', 0, 0};
  EXPECT_EQ(Serialized(v), expected);
  CEqw5Node* back = Read(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(DumpShape(back), DumpShape(v));
  delete back;
  delete v;
  CEqw5NodeMatrix* m = Mat(false, 2, 3, {u"1", u"2", u"3", u"4", u"5", u"6"});
  Units u = Serialized(m);
  // The flag is E for a matrix with handles and R for one without, so reading it back knows
  // whether handles must follow the cells.
  EXPECT_EQ(u[1], u'R');
  back = Read(u);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(TextForm(back), u"[[1,2],[3,4],[5,6]]");
  delete back;
  delete m;
}

TEST_F(MatrixTest, MalformedMatricesAreRefused) {
  const Units cell = {1, 2, 1, 0, u'x', 0};
  // Joins the parts into one stream, so that each case below differs from a well-formed matrix in
  // a single place. The right order with handles is cell, row, col, corner and the closing 0.
  auto stream = [&](std::vector<Units> parts) {
    Units u;
    for (const Units& p : parts) u.insert(u.end(), p.begin(), p.end());
    return u;
  };
  const Units row = {17, u'R', 0}, col = {17, u'C', 0}, corner = {17, u'/', 0};
  const struct {
    const char* what;
    Units units;
  } cases[] = {
      {"a flag other than E or R", stream({{16, u'X', 1, 0, 0, 0}, cell, {0}})},
      {"no columns", stream({{16, u'R', 0, 0, 0, 0}, {0}})},
      {"negative rows", stream({{16, u'R', 1, 0, 0xFFFF, 0xFFFF}, cell, {0}})},
      {"a cell too few", stream({{16, u'R', 2, 0, 0, 0}, cell, {0}})},
      {"a cell too many", stream({{16, u'R', 1, 0, 0, 0}, cell, cell, {0}})},
      {"a handle in a cell's place", stream({{16, u'R', 1, 0, 0, 0}, row, {0}})},
      {"handles in the wrong order", stream({{16, u'E', 1, 0, 0, 0}, cell, col, row, corner, {0}})},
      {"a handle with a child", stream({{16, u'E', 1, 0, 0, 0}, cell, {17, u'R'}, cell, {0}, col, corner, {0}})},
      {"the stream ends inside", stream({{16, u'E', 1, 0, 0, 0}, cell, row})},
      {"the counts cut short", {16, u'E', 1}},
  };
  for (const auto& c : cases) {
    // A refused stream gives no node at all, not a half-built one, so there is nothing to delete
    // here.
    EXPECT_EQ(Read(c.units), nullptr) << c.what;
  }
}

// ---- Seeded sequences ----

// Handle typing and deleting, cell edits, and block selections cleared or copied, in random order.
TEST_F(MatrixTest, RandomHandleAndCellEditsKeepTheShape) {
  // The 9 in the draw below is the length of this list and has to change along with it.
  const char16_t* const TYPED[] = {u"+", u"*", u"-", u",", u"5", u"<", u">", u"block", u"copy"};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Each seed starts its own generator, so the seed and step printed by a failure are enough to
    // find the same edit again.
    std::mt19937 rng(seed);
    CFormula f(EntryLineContext());
    // One to three columns and zero to two rows, so vectors and matrices of one row are among the
    // starting shapes.
    f.ReplaceRoot(Around(u"p", Mat(true, 1 + int32_t(rng() % 3), int32_t(rng() % 3), {}), u"q"));
    for (int step = 0; step < 30; ++step) {
      Lay(f.root, Editing());
      CEqw5Node* m = f.root->ChildAt(1);
      // An edit may have removed the matrix, which leaves nothing more to test for this seed.
      if (!m || m->KindCode() != EQW_KIND_MATRIX) break;
      // Counted anew at each step because the last edit may have added or removed texts. It must
      // not be 0, as the random index is taken modulo n.
      int32_t n = 0;
      while (NthText(f.root, n)) ++n;
      auto anyText = [&] { return NthText(f.root, int(rng() % uint32_t(n))); };
      f.ClearSelection();
      f.cursor.Init(anyText(), 0);
      std::u16string a = TYPED[rng() % 9];
      if (a == u"block" || a == u"copy") {
        f.StartSelection();
        // The second end is drawn on its own, so a selection may run backwards, cover handles,
        // reach out to p or q, or start and end in the same text.
        f.cursor.Init(anyText(), 0);
        f.SetSelectionEndAtCaret();
        if (a == u"block") {
          f.DeleteSelection();
        } else {
          CEqw5Node* copy = f.CopySelectionTree();
          if (copy) EXPECT_EQ(CheckTree(copy), "") << "seed " << seed << " step " << step;
          delete copy;
        }
      } else {
        EqwEditContext edit;
        edit.Init(&f.cursor, f.selection);
        CEqw5Node* at = f.cursor.node;
        // Typing is tried only on handles; on an ordinary text the step changes nothing. After
        // answer 2 the text is put into the new cell here, as the typing path would do.
        if (a == u"<")
          at->DeleteBackward(nullptr, &edit);
        else if (a == u">")
          at->DeleteForward(nullptr, &edit);
        else if (at->KindCode() == EQW_KIND_MATRIX_EDITING && at->InsertText(a.c_str(), &edit) == 2)
          AsText(f.cursor.node)->text.InsertAt(0, a.c_str(), 1);
      }
      std::string e = CheckFormula(f);
      // Stops at the first broken tree, because later steps would work on the damage. Only the
      // action's first letter is printed: b is the cleared block and c the copy.
      ASSERT_EQ(e, "") << "seed " << seed << " step " << step << " " << char(a[0]) << "\n" << DumpFormula(f, false);
    }
  }
}

}  // namespace
}  // namespace eqwtest
