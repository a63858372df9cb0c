/*
 * Puts typed text and template strings into the formula at the caret. InsertTyped first lets the
 * entry kind settle plain text and document runs, then offers the text to the caret's own node,
 * then to Template, and hands what is left to TypeThroughParser. Template answers 1 for done, 0
 * for refused and -1 for a text it does not know; many templates become a node with empty slots,
 * the caret in one of them. A matrix typed key by key is followed in g_typed from one call to the
 * next. Finished closes a handled entry by ending the touch and laying the formula out.
 */
#include <cstdint>
#include <initializer_list>

#include "core/eventloop/windowevent.h"
#include "core/stringutil.h"
#include "eqw/build/eqwtextparser.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulaevents.h"
#include "eqw/formula/formulaparsepath.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/formula/matrixeditableflag.h"
#include "eqw/formula/selectoperand.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetemplate.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"

namespace {

// The entry-line bit that asks for no automatic operand: here "/" then takes none.
constexpr uint32_t TYPED_NO_OPERAND = 0x4;
// Number tokens of the text parser's lexer.
constexpr int32_t TOKEN_CLASS_NUMBER = 27;

// Whole strings only: "[" and "[]" differ, as one ends where the other goes on.
bool Same(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

bool OneOf(const char16_t* text, std::initializer_list<const char16_t*> choices) {
  for (const char16_t* c : choices)
    if (Same(text, c)) return true;
  return false;
}

struct Typed {
  const char16_t* text;
  uint32_t flags;
  int16_t adjust;
};

CEqw5NodeText* CaretText(CFormula* f) { return AsText(f->cursor.node); }

// The character before the caret, or 0; also the one before that.
char16_t CharBefore(CFormula* f, uint32_t back = 1) {
  CEqw5NodeText* t = CaretText(f);
  // Gives 0 where the caret is in no text, has fewer than back characters before it or lies past
  // the end, so callers can compare the result without checks.
  if (!t || f->cursor.offset < back || f->cursor.offset > t->Count()) return 0;
  return t->text.Data()[f->cursor.offset - back];
}

void Plain(CFormula* f, const Typed& typed) { InsertText(f, typed.text, -1, typed.adjust); }

// Inserts node at the caret and puts the caret at the start of the first text of child slot.
void InsertWithCaretIn(CFormula* f, CEqw5Node* node, int32_t slot) {
  InsertNodeAtCaret(f, node);
  if (CEqw5Node* text = CEqw5Node::FindFirstText(node->ChildAt(slot))) f->cursor.Init(text, 0);
}

CEqw5Node* Slot() { return NewEmptySlot(); }

void InsertPower(CFormula* f) { InsertWithCaretIn(f, new CEqw5NodePower(Slot()), 0); }

// "_" after a number makes a unit; anywhere else it is a character.
void InsertUnitOrChar(CFormula* f, const Typed& typed) {
  CEqw5NodeText* t = CaretText(f);
  bool number = false;
  if (t) {
    EqwTextBuffer before;
    // Only the characters up to the caret are scanned, so x+12 with the caret at its end counts as
    // a number, and with the caret after x+ it does not.
    before.InitFromChars(t->text.Data(), f->cursor.offset);
    number = LastTokenClass(before.Data()) == TOKEN_CLASS_NUMBER;
    before.Free();
  }
  if (number)
    InsertWithCaretIn(f, new CEqw5NodeUnit(Slot()), 0);
  else
    Plain(f, typed);
}

void InsertFraction(CFormula* f, const Typed& typed) {
  // "./" after no digit is the element-wise division operator.
  if (CharBefore(f) == u'.') {
    char16_t c = CharBefore(f, 2);
    // A digit before the dot makes it a decimal mark: 3. and then / builds a fraction, while a.
    // and then / stays text. With the caret at 1 nothing stands before the dot.
    if (f->cursor.offset == 1 || !(c >= u'0' && c <= u'9')) {
      Plain(f, typed);
      return;
    }
  }
  if (typed.flags & TYPED_NO_OPERAND) {
    InsertWithCaretIn(f, new CEqw5NodeFraction(Slot(), Slot()), 0);
    return;
  }
  // The operand before the caret, in a scratch selection so that the formula's own stays.
  EqwSelection* own = f->selection;
  // SelectOperandBefore works on f->selection, so the user's selection is set aside and put back
  // right after; the scratch one belongs to this function, which deletes it on both paths.
  f->selection = nullptr;
  SelectOperandBefore(f, f->cursor);
  EqwSelection* scratch = f->selection;
  f->selection = own;
  // Copied before the original is deleted: with 12 as the operand, the copy becomes the numerator,
  // the old 12 leaves the row and the caret goes to the empty denominator.
  CEqw5Node* operand = scratch ? scratch->CopyTree() : nullptr;
  if (operand && IsNodeTextEmpty(operand)) {
    delete operand;
    operand = nullptr;
  }
  if (!operand) {
    delete scratch;
    InsertWithCaretIn(f, new CEqw5NodeFraction(Slot(), Slot()), 0);
    return;
  }
  f->DeleteSelection(scratch);
  delete scratch;
  if (operand->KindCode() != EQW_KIND_LINE) operand = new CEqw5NodeLine(operand);
  InsertWithCaretIn(f, new CEqw5NodeFraction(operand, Slot()), 1);
}

// Degrees, then minutes, then seconds after a number.
void InsertAngleMark(CFormula* f) {
  CEqw5NodeText* t = CaretText(f);
  uint32_t i = t ? f->cursor.offset : 0;
  const char16_t* d = t ? t->text.Data() : nullptr;
  while (i > 0 && d[i - 1] >= u'0' && d[i - 1] <= u'9') --i;
  // The character before the last digits decides: 12 gets °, 12°30 gets ′, and 12°30′15 gets ″.
  char16_t before = i > 0 ? d[i - 1] : 0;
  const char16_t* mark = before == u'\u00B0' ? u"\u2032" : before == u'\u2032' ? u"\u2033" : u"\u00B0";
  InsertText(f, mark, -1, 0);
}

CEqw5NodeMatrix* EnclosingMatrix(CFormula* f) {
  CEqw5Node* n = f->cursor.node;
  CEqw5Node* m = n ? n->FindAncestorOfKind(EQW_KIND_MATRIX) : nullptr;
  return static_cast<CEqw5NodeMatrix*>(m);
}

// A matrix typed as its text, [[1,2],[3,4]], one key after another: "[" in a new vector makes it
// the matrix being typed, whose rows then open with "[", close with "]" and follow each other on a
// separator; the "]" after a closed row leaves the matrix. Compared only, never followed.
struct TypedMatrix {
  const CFormula* formula = nullptr;
  const CEqw5NodeMatrix* matrix = nullptr;
  // True between a row's "[" and "]". While it is true a separator works on columns, while false
  // it leads to the next row.
  bool rowOpen = false;
};
// One record is shared by all formulas, so starting a typed matrix in another formula ends the
// typing in the first.
TypedMatrix g_typed;

bool Typing(CFormula* f, const CEqw5NodeMatrix* m) { return m && g_typed.formula == f && g_typed.matrix == m; }

// The cell of m that holds the caret, or null.
CEqw5Node* CaretCell(CFormula* f, const CEqw5NodeMatrix* m) {
  // Looks up exactly two levels, from text to cell to matrix; a caret deeper down, as in a
  // fraction inside the cell, gives null.
  CEqw5Node* cell = f->cursor.node ? f->cursor.node->parent : nullptr;
  return cell && cell->parent == m ? cell : nullptr;
}

// First means column 0 of whichever row the caret is in.
bool AtStartOfEmptyFirstCell(CFormula* f, const CEqw5NodeMatrix* m) {
  CEqw5Node* cell = CaretCell(f, m);
  return cell && m->CellColumn(cell) == 0 && f->cursor.offset == 0 && IsNodeTextEmpty(cell);
}

// The separator after a closed row: the caret goes to the next row's first cell, a new row at the end.
bool NextTypedRow(CFormula* f) {
  CEqw5NodeMatrix* m = EnclosingMatrix(f);
  CEqw5Node* cell = m ? CaretCell(f, m) : nullptr;
  if (!cell || !Typing(f, m) || g_typed.rowOpen) return false;
  int32_t row = m->CellRow(cell) + 1;
  // From the last row a new one is added; otherwise the row that is there is used. Inserting
  // changes the tree, hence the recomputed selection.
  if (row >= m->RowCount()) m->InsertMatrixRow(m->RowCount());
  if (f->selection) f->selection->Recompute();
  f->cursor.Init(CEqw5Node::FindFirstText(m->CellAt(row, 0)), 0);
  return true;
}

// 1 done, 0 refused.
int32_t MatrixTemplate(CFormula* f, const char16_t* text) {
  // Key by key, [[1,2],[3,4]] runs like this: the first "[" makes a vector, the second turns it
  // into a matrix with its row open, the separator adds a column, "]" closes the row, the next
  // separator adds row two, "[" opens it, the separator there steps to the existing column, and
  // the last two "]" close the row and leave the matrix.
  CEqw5NodeMatrix* inside = EnclosingMatrix(f);
  if (Same(text, u"[") || Same(text, u"[]")) {
    if (!inside) {
      InsertWithCaretIn(f, NewMatrix(true, 1, 0), 0);
      return 1;
    }
    if (Same(text, u"[") && Typing(f, inside) && !g_typed.rowOpen && AtStartOfEmptyFirstCell(f, inside)) {
      g_typed.rowOpen = true;
      return 1;
    }
    // Worked out before SetMatrixEditable, which changes the editable flag tested here. A "[" that
    // gets this far and starts no matrix just switches that flag.
    const bool startsMatrix = Same(text, u"[") && inside->rows == 0 && inside->columns == 1 && inside->editable &&
                              AtStartOfEmptyFirstCell(f, inside);
    EqwEditContext edit;
    edit.Init(&f->cursor, f->selection);
    SetMatrixEditable(inside, !inside->editable, &edit);
    if (startsMatrix) {
      inside->rows = 1;  // the vector's one cell is the matrix's first
      g_typed = {f, inside, true};
    }
    return 1;
  }
  if (Same(text, u"]")) {
    if (!inside) return 0;
    if (Typing(f, inside) && g_typed.rowOpen && CaretCell(f, inside)) {
      g_typed.rowOpen = false;
      return 1;
    }
    if (Typing(f, inside)) g_typed = {};
    CEqw5Node* after = inside->next;
    CEqw5Node* text = after ? CEqw5Node::FindFirstText(after) : nullptr;
    if (!text) return 0;
    f->cursor.Init(text, 0);
    return 1;
  }
  if (inside) return 0;
  // Commas and brackets give the size: [[,]] is 2 columns by 1 row, [[],[]] is 1 column by 2 rows,
  // and the remaining form is 2 by 2. Inside a matrix all three are refused.
  int32_t columns = Same(text, u"[[],[]]") ? 1 : 2;
  int32_t rows = Same(text, u"[[,]]") ? 1 : 2;
  InsertWithCaretIn(f, NewMatrix(true, columns, rows), 0);
  return 1;
}

bool AtEndOf(CFormula* f, CEqw5Node* scope) {
  CEqw5Node* last = CEqw5Node::FindLastText(scope);
  return last && f->cursor.node == last && f->cursor.offset >= TextCount(last);
}

// The argument separator: between the cells of a matrix and the pairs of a piecewise definition.
void InsertSeparator(CFormula* f, const Typed& typed) {
  CEqw5Node* row = f->cursor.node ? f->cursor.node->parent : nullptr;
  CEqw5Node* holder = row ? row->parent : nullptr;
  if (holder && holder->KindCode() == EQW_KIND_MATRIX) {
    auto* m = static_cast<CEqw5NodeMatrix*>(holder);
    int32_t r = m->CellRow(row), c = m->CellColumn(row);
    bool atEnd = AtEndOf(f, row);
    // At the end of a cell that has a neighbour to the right nothing is inserted, the caret just
    // steps over.
    if (atEnd && c < m->columns - 1) {
      f->cursor.Init(CEqw5Node::FindFirstText(m->CellAt(r, c + 1)), 0);
      return;
    }
    CEqw5Node* moved = nullptr;
    // In the middle of a cell the rest moves along: 12|34 keeps 12 and puts 34 into the new
    // column's cell. It is copied before it is deleted.
    if (!atEnd) {
      EqwCursor end;
      end.Init(CEqw5Node::FindLastText(row), -1);
      EqwSelection rest(f->cursor, end);
      moved = rest.CopyTree();
      f->DeleteSelection(&rest);
    }
    m->InsertMatrixColumn(c + 1);
    if (f->selection) f->selection->Recompute();
    f->cursor.Init(CEqw5Node::FindFirstText(m->CellAt(r, c + 1)), 0);
    if (moved) {
      InsertNodeAtCaret(f, moved);
      f->cursor.Init(CEqw5Node::FindFirstText(m->CellAt(r, c + 1)), 0);
    }
    return;
  }
  // Children come in pairs, so only the end of an odd one completes a pair. From child 1 the new
  // pair takes places 2 and 3, and the later ones move up by two.
  if (holder && holder->KindCode() == EQW_KIND_PIECEWISE && row->IndexInParent() % 2 == 1 && AtEndOf(f, row)) {
    CEqw5Node* value = Slot();
    CEqw5Node::InsertAfter(value, row);
    CEqw5Node::InsertAfter(Slot(), value);
    if (f->selection) f->selection->Recompute();
    f->cursor.Init(CEqw5Node::FindFirstText(value), 0);
    return;
  }
  Plain(f, typed);
}

// The templates that are a node of empty slots, the caret in one of them.
struct SlotTemplate {
  const char16_t* texts[3];  // null: no further spelling
  // A function, so that each use gets a new node of its own.
  CEqw5Node* (*make)();
  int32_t caretSlot;
};

const SlotTemplate SLOT_TEMPLATES[] = {
    {{u"\"", u"\"\"", nullptr}, [] { return static_cast<CEqw5Node*>(new CEqw5NodeString(Slot())); }, 0},
    {{u"\u221A", u"\u221A ", u" \u221A "}, [] { return static_cast<CEqw5Node*>(new CEqw5NodeRoot(Slot())); }, 0},
    {{u" NTHROOT ", nullptr, nullptr}, [] { return static_cast<CEqw5Node*>(new CEqw5NodeRoot(Slot(), Slot())); }, 0},
    {{u"\u222B(", u"\u222B()", nullptr},
     [] { return static_cast<CEqw5Node*>(new CEqw5NodeIntegral(Slot(), Slot(), Slot(), Slot())); }, 2},
    {{u"\u2211(", u"\u2211()", nullptr},
     [] { return static_cast<CEqw5Node*>(new CEqw5NodeSigma(Slot(), Slot(), Slot(), Slot())); }, 1},
    {{u"\u2202(", u"\u2202()", nullptr},
     [] { return static_cast<CEqw5Node*>(new CEqw5NodeDerivative(Slot(), Slot())); }, 0},
    {{u"ABS(", u"ABS()", nullptr}, [] { return static_cast<CEqw5Node*>(new CEqw5NodeAbs(Slot())); }, 0},
    {{u"PIECEWISE(", u"PIECEWISE()", nullptr},
     [] { return static_cast<CEqw5Node*>(new CEqw5NodePiecewise(Slot(), Slot(), Slot(), Slot())); }, 0},
    {{u"limit(", u"limit()", nullptr},
     [] { return static_cast<CEqw5Node*>(new CEqw5NodeLimit(Slot(), Slot(), Slot(), Slot())); }, 1},
    {{u"logb(,)", nullptr, nullptr}, [] { return static_cast<CEqw5Node*>(new CEqw5NodeLogb(Slot(), Slot())); }, 1},
    {{u"|", u" | ", nullptr}, [] { return static_cast<CEqw5Node*>(new CEqw5NodeWhere(Slot())); }, 0},
};

// The template strings; 1 done, 0 refused, -1 not a template.
int32_t Template(CFormula* f, const Typed& typed) {
  const char16_t* s = typed.text;
  if (Same(s, u"(") || Same(s, u")") || Same(s, u"{") || Same(s, u"}")) {
    InsertNodeAtCaret(f, new CEqw5NodeBracket(BracketTypeOf(s[0])));
    return 1;
  }
  if (Same(s, u"()") || Same(s, u"{}")) {
    int32_t open = BracketTypeOf(s[0]);
    InsertNodeAtCaret(f, new CEqw5NodeBracket(open));
    // The closing type is taken to be the opening type plus one, so the bracket constants must
    // keep that order.
    auto* close = new CEqw5NodeBracket(open + 1);
    InsertNodeAtCaret(f, close);
    if (CEqw5Node* between = close->previous) f->cursor.Init(between, -1);
    return 1;
  }
  if (Same(s, u"''") && typed.adjust == -1) {
    InsertText(f, u"''", -1, -1);
    return 1;
  }
  if (Same(s, u"_")) {
    InsertUnitOrChar(f, typed);
    return 1;
  }
  if (Same(s, u"/")) {
    InsertFraction(f, typed);
    return 1;
  }
  if (Same(s, u"^")) {
    // After any dot ^ stays a character, even in 3.^, where "/" would build a fraction.
    if (CharBefore(f) == u'.')
      Plain(f, typed);
    else
      InsertPower(f);
    return 1;
  }
  if (Same(s, u"e^()") || Same(s, u"\u2081\u2080^") || Same(s, u"1\u2081\u2080^")) {
    // Leaves off what the power node replaces: e^() has 4 characters, less 3 gives e; ₁₀^ has 3,
    // less 1 gives ₁₀.
    InsertText(f, s, static_cast<int32_t>(WideLength(s)) - (s[0] == u'e' ? 3 : 1), 0);
    InsertPower(f);
    return 1;
  }
  for (const SlotTemplate& t : SLOT_TEMPLATES) {
    // Same reads through its pointers, so a missing spelling is replaced by the first one.
    if (!OneOf(s, {t.texts[0], t.texts[1] ? t.texts[1] : t.texts[0], t.texts[2] ? t.texts[2] : t.texts[0]}))
      continue;
    InsertWithCaretIn(f, t.make(), t.caretSlot);
    return 1;
  }
  if (Same(s, u"+/")) {
    // The whole part of a mixed number goes before the "+".
    EqwCursor whole;
    whole.Copy(f->cursor);
    InsertText(f, u"+", -1, 0);
    InsertNodeAtCaret(f, new CEqw5NodeFraction(Slot(), Slot()));
    f->cursor.Copy(whole);
    return 1;
  }
  if (Same(s, u"\u00B0\u2032\u2033")) {
    InsertText(f, s, -1, -3);
    return 1;
  }
  if (Same(s, u"\u00B0")) {
    InsertAngleMark(f);
    return 1;
  }
  if (OneOf(s, {u"[", u"[]", u"]", u"[[,],[,]]", u"[[,]]", u"[[],[]]"})) return MatrixTemplate(f, s);
  if (Same(s, ArgumentSeparator())) {
    // NextTypedRow comes first, since after a closed row the separator means the next row, not a
    // new column.
    if (!NextTypedRow(f)) InsertSeparator(f, typed);
    return 1;
  }
  return -1;
}

// Linear text at the top level that still builds quotes, strings and brackets.
void TypeLinearWithNodes(CFormula* f, const Typed& typed, int32_t* general) {
  const char16_t* s = typed.text;
  *general = 0;
  if (Same(s, u"'") || Same(s, u"''")) {
    InsertWithCaretIn(f, new CEqw5NodeQuote(Slot()), 0);
  } else if (Same(s, u"`") || Same(s, u"``")) {
    InsertWithCaretIn(f, new CEqw5NodeBackQuote(Slot()), 0);
  } else if (Same(s, u"\"") || Same(s, u"\"\"")) {
    InsertWithCaretIn(f, new CEqw5NodeString(Slot()), 0);
  } else if (OneOf(s, {u"(", u"()", u")"})) {
    InsertWithCaretIn(f, new CEqw5NodeContainer(u'(', u')', Slot()), 0);
  } else if (OneOf(s, {u"{", u"{}", u"}"})) {
    InsertWithCaretIn(f, new CEqw5NodeContainer(u'{', u'}', Slot()), 0);
  } else if (Same(s, u"_")) {
    InsertUnitOrChar(f, typed);
  } else if (OneOf(s, {u"[", u"[]", u"]", u"[[,],[,]]", u"[[,]]", u"[[],[]]"})) {
    *general = 1;
  } else {
    Plain(f, typed);
  }
}

// Two back quotes in a document run: an expression row between the two halves of the run.
void SplitRunForExpression(CFormula* f) {
  CEqw5NodeFormattedText* run = AsRun(f->cursor.node);
  if (!run) return;
  uint32_t p = f->cursor.offset < run->Count() ? f->cursor.offset : run->Count();
  // With abc|def, tail takes def together with the run's format and the space after it, and run
  // keeps abc.
  auto* tail = new CEqw5NodeFormattedText(run->format, run->spaceAfter, run->text.UnitPointer(p));
  EqwEditContext edit;
  edit.Init(&f->cursor, f->selection);
  edit.Hold();
  // The move is reported before the erase: positions past p now belong to tail, p places lower, so
  // 4 becomes 1 when p is 3.
  edit.TextChanged(run, p, true, -static_cast<int32_t>(p), tail);
  run->text.Erase(p, UINT32_MAX);
  run->spaceAfter = 0;
  CEqw5Node::InsertAfter(tail, run);
  auto* empty = new CEqw5NodeText();
  // Inserted after run when tail is already there, so the order is run, expression, tail.
  CEqw5Node::InsertAfter(new CEqw5NodeLine(empty), run);
  edit.Release();
  f->cursor.Init(empty, 0);
}

int32_t Finished(CFormula* f, Cwindow* window) {
  f->moveAxis = 0;
  EndTouch(f);
  return FinishEvent(f, window);
}

}  // namespace

int32_t CFormula::InsertTyped(const WindowEvent* event, Cwindow* window) {
  if (!event || !context.editing) return 0;
  Typed typed{EventText(*event), event->words[1], static_cast<int16_t>(event->words[2] & 0xFFFF)};
  if (!typed.text || !typed.text[0]) return 1;
  EnsureCaretInTree();
  if (!cursor.node) return 0;
  switch (EntryKind()) {
    case 1:
    case 2:
      Plain(this, typed);
      return Finished(this, window);
    case 4: {
      if (TextFormMode() != 2) {
        Plain(this, typed);
        return Finished(this, window);
      }
      int32_t general = 0;
      TypeLinearWithNodes(this, typed, &general);
      if (!general) return Finished(this, window);
      break;
    }
    case 5:
      if (Same(typed.text, u"``"))
        SplitRunForExpression(this);
      else
        Plain(this, typed);
      return Finished(this, window);
    default: break;
  }
  // The caret's node has the first word: handles grow their matrix, plain texts pass (3).
  EqwEditContext edit;
  edit.Init(&cursor, selection);
  switch (cursor.node->InsertText(typed.text, &edit)) {
    case 0: return Finished(this, window);
    case 1: return 0;
    case 2:
      EndTouch(this);
      // The node asks for a fresh start: the caret may now be in another node, so the entry kind
      // is chosen again.
      return InsertTyped(event, window);
    default: break;
  }
  int32_t done = Template(this, typed);
  // A refusal returns before Finished, so it brings no layout.
  if (done == 0) return 0;
  if (done < 0) TypeThroughParser(this, typed.text);
  touchState = touchState == 5 ? 0 : touchState;
  return Finished(this, window);
}
