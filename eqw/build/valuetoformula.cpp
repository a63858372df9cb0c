/*
 * Writes a calculator value into a formula at its caret, as a tree of structures where the caret
 * allows them and as plain text elsewhere. AppendValueToFormula picks a writer by value type, and
 * the writers call it again for nested values, so one conversion is a recursion that shares the
 * formula's caret as its only position. A structure is inserted with empty slots first; the caret
 * then visits each slot to be filled and must be put back into the text behind the structure
 * before anything else is written. ValuePrecedence supplies the operator levels passed on as
 * thresholds for operands. Calls that fit no structure fall back to their printed text.
 */
#include "eqw/build/valuetoformula.h"

#include <cstdlib>
#include <initializer_list>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/build/eqwtextparser.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetemplate.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "language/cas/casbridge.h"
#include "language/cmds/commandentry.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/printer/printer.h"
#include "language/units/unitexpr.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/errorobject.h"
#include "numbers/matrixvalues.h"
#include "numbers/numbertext.h"

namespace {

// An error's message is the language text numbered this base plus the error code, so code 3 reads
// text 650.
constexpr uint32_t ERROR_MESSAGE_TEXT_BASE = 647;
constexpr char16_t MINUS_SIGN = 0x2212;
constexpr char16_t EXPONENT_MARK = 0x1D07;

// A null on either side compares as different, even against another null, so a missing name
// matches no keyword.
bool SameText(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The sign of the table's parameter carries no weight here; only its size is the level.
int32_t EntryPrecedence(uint32_t number) { return std::abs(BuiltinEntry(number)->parameter); }

// Holds only for values of the real type; null and other types answer false. Zero has a second
// test, so that a zero which BcdSameValue tells apart from the converted 0 still counts as equal.
bool IsRealEqual(const CalcValue* v, int32_t n) {
  if (!v || ValueTypeOf(v) != VALUE_REAL) return false;
  BcdReal k{};
  IntToBcd(n, &k);
  return BcdSameValue(AsReal(v), &k) || (n == 0 && BcdIsZero(AsReal(v)));
}

bool IsVector(const CalcValue* v) {
  return v && ValueTypeOf(v) == VALUE_MATRIX && AsMatrix(v)->shape == MATRIX_SHAPE_VECTOR;
}

// The caret stands in a row's text, where structures can go.
bool CaretTakesNodes(const CFormula* formula) {
  const CEqw5Node* node = formula->cursor.node;
  return node && node->KindCode() == EQW_KIND_TEXT && node->parent && node->parent->KindCode() == EQW_KIND_LINE;
}

// Level of the loosest operator of a CAS text, mapped onto the command table's numbers.
int32_t PrecedenceOfBindingLevel(int32_t level) {
  // The two scales run in opposite directions: a higher binding level is tighter, a higher result
  // is looser. Level 9 reads MAP[5] and gives 4, levels below 4 give the loosest result 10, and
  // from 16 on the answer is -1, the same as for a value without an operator. The early returns
  // also keep the index within 0 to 11.
  if (level >= 16) return -1;
  if (level < 4) return 10;
  static constexpr int32_t MAP[12] = {9, 8, 7, 7, 6, 4, 3, 3, 2, 1, 0, 0};  // levels 4 … 15
  return MAP[level - 4];
}

// The writer of one conversion: everything goes in at the caret.
struct ValueWriter {
  CFormula* formula;
  const PrinterWords& words;
  const void* layout;

  void Text(const char16_t* text) { InsertText(formula, text, -1, 0); }
  void Text(const char16_t* text, uint32_t n) {
    if (n) InsertText(formula, text, static_cast<int32_t>(n), 0);
  }
  void Char(char16_t c) { InsertChar(formula, c); }
  void Value(const CalcValue* v, bool wholeLine) { AppendValueToFormula(formula, v, words, layout, wholeLine); }
  void Operand(const CalcValue* v, int32_t threshold) { InsertOperand(formula, v, words, layout, threshold); }
  void Printed(const CalcValue* v) { InsertObjectText(formula, v, words, true); }
  void Bracket(int32_t type) { InsertNodeAtCaret(formula, new CEqw5NodeBracket(type)); }

  // Links a template; answers the text after it, where writing goes on.
  CEqw5Node* Template(CEqw5Node* node) {
    // The caret stands in the text behind the new node only until a slot is entered, so callers
    // keep the answer and hand it to After when the slots are done.
    InsertNodeAtCaret(formula, node);
    return formula->cursor.node;
  }
  void Into(CEqw5Node* line) { formula->cursor.Set(CEqw5Node::FindFirstText(line), 0); }
  // A missing slot or a null value leaves everything as it is, so an absent argument shows as an
  // empty slot. The value is written as a whole line, which lets WriteCall drop a parenthesis call
  // around it. The caret stays in the slot afterwards.
  void Fill(CEqw5Node* node, int32_t line, const CalcValue* v) {
    CEqw5Node* row = node->ChildAt(line);
    if (!row || !v) return;
    Into(row);
    Value(v, true);
  }
  void After(CEqw5Node* text) { formula->cursor.Set(text, 0); }

  // The items separated by the list separator.
  void Items(CalcValue* const* items, uint32_t n) {
    // The separator is written before the null check inside Value, so a null item still keeps its
    // place between two separators.
    for (uint32_t i = 0; i < n; ++i) {
      if (i) Char(ListSeparatorChar());
      Value(items[i], false);
    }
  }
};

// A temporary value of one matrix element.
struct ElementValue {
  // The type byte and reference count of the real part double as the header of the whole value.
  // The pointer from Value is good only as long as this object lives.
  BcdComplex z;
  const CalcValue* Value() const { return reinterpret_cast<const CalcValue*>(&z); }
};

ElementValue MatrixElement(const CalcValue* matrix, uint32_t index) {
  ElementValue e{};
  // The element inherits the matrix's flag bits, with the complex bit cleared for a real element.
  // Type byte and count are set after the element is read, so whatever the read puts there does
  // not matter.
  uint8_t flags = matrix->typeByte & VALUE_FLAGS_MASK;
  if (MatrixIsComplex(matrix)) {
    Matrix::GetComplex(matrix, index, &e.z);
    e.z.re.typeByte = static_cast<uint8_t>(VALUE_COMPLEX | flags);
  } else {
    Matrix::GetReal(matrix, index, &e.z.re);
    e.z.re.typeByte = static_cast<uint8_t>(VALUE_REAL | (flags & ~MATRIX_FLAG_COMPLEX));
  }
  e.z.re.refCount = 0;
  return e;
}

void WriteMatrix(ValueWriter& w, const CalcValue* value) {
  const MatrixValue* m = AsMatrix(value);
  bool vector = m->shape == MATRIX_SHAPE_VECTOR;
  int32_t columns = static_cast<int32_t>(m->columns);
  // A vector asks NewMatrix for 0 rows, so the loop below goes by the node's own row count and not
  // by this number.
  int32_t rows = vector ? 0 : static_cast<int32_t>(m->rows);
  CEqw5NodeMatrix* node = NewMatrix(w.formula->context.editing != 0, columns, rows);
  CEqw5Node* after = w.Template(node);
  for (int32_t c = 0; c < columns; ++c) {
    for (int32_t r = 0; r < node->RowCount(); ++r) {
      // Elements are stored row by row although the cells are filled column by column: with 3
      // columns, row 1 and column 2 is element 5.
      ElementValue e = MatrixElement(value, static_cast<uint32_t>(r * columns + c));
      w.Into(node->CellAt(r, c));
      w.Value(e.Value(), false);
    }
  }
  w.After(after);
}

// The length of one row of a matrix-form list: an empty row counts as 1; -1 for an item that is no row.
int32_t RowLength(const CalcValue* item) {
  if (!item) return -1;
  if (ValueTypeOf(item) == VALUE_LIST) return AsList(item)->itemCount ? AsList(item)->itemCount : 1;
  if (IsVector(item)) return static_cast<int32_t>(AsMatrix(item)->columns);
  return -1;
}

// Columns of a matrix-form list that forms a rectangle, else 0.
int32_t RectangleColumns(const ListValue* list) {
  if (list->itemCount == 0) return 0;
  const CalcValue* first = list->items[0];
  // Only the first item must be a matrix-form list or a vector. Later items may be lists of any
  // form as long as the length agrees; a null or a scalar has length -1 and spoils the rectangle.
  bool firstIsRow = first && ((ValueTypeOf(first) == VALUE_LIST && (first->typeByte & LIST_FLAG_MATRIX_FORM)) ||
                              IsVector(first));
  if (!firstIsRow) return 0;
  int32_t length = RowLength(first);
  for (uint32_t i = 1; i < list->itemCount; ++i)
    if (RowLength(list->items[i]) != length) return 0;
  return length;
}

// A one-row matrix with one item in each cell (one empty cell without items).
void WriteItemRow(ValueWriter& w, const ListValue* list) {
  // An empty list still needs one column; the loop then does not run and the single cell stays
  // empty.
  int32_t columns = list->itemCount ? list->itemCount : 1;
  CEqw5NodeMatrix* node = NewMatrix(w.formula->context.editing != 0, columns, 1);
  CEqw5Node* after = w.Template(node);
  for (int32_t c = 0; c < static_cast<int32_t>(list->itemCount); ++c) {
    w.Into(node->CellAt(0, c));
    w.Value(list->items[c], false);
  }
  w.After(after);
}

void WriteList(ValueWriter& w, const CalcValue* value) {
  const ListValue* list = AsList(value);
  // The vector form is tested first and wins when both flags are set. A list with neither flag is
  // written in braces, and a matrix-form list whose rows differ in length falls back to one row
  // with an item in each cell.
  if (value->typeByte & LIST_FLAG_VECTOR_FORM) {
    WriteItemRow(w, list);
    return;
  }
  if (!(value->typeByte & LIST_FLAG_MATRIX_FORM)) {
    w.Bracket(BRACKET_OPEN_BRACE);
    w.Items(list->items, list->itemCount);
    w.Bracket(BRACKET_CLOSE_BRACE);
    return;
  }
  int32_t columns = RectangleColumns(list);
  if (columns == 0) {
    WriteItemRow(w, list);
    return;
  }
  CEqw5NodeMatrix* node = NewMatrix(w.formula->context.editing != 0, columns, list->itemCount);
  CEqw5Node* after = w.Template(node);
  for (int32_t r = 0; r < static_cast<int32_t>(list->itemCount); ++r) {
    // The row is not null here, since RectangleColumns has turned away lists with a null item.
    const CalcValue* row = list->items[r];
    for (int32_t c = 0; c < columns; ++c) {
      w.Into(node->CellAt(r, c));
      if (ValueTypeOf(row) == VALUE_LIST) {
        // An empty row was counted as length 1, so column 0 can lie beyond its items; the test
        // leaves that cell empty instead of reading past the end.
        if (c < AsList(row)->itemCount) w.Value(AsList(row)->items[c], false);
      } else {
        ElementValue e = MatrixElement(row, static_cast<uint32_t>(c));
        w.Value(e.Value(), false);
      }
    }
  }
  w.After(after);
}

void WriteUnits(ValueWriter& w, const CalcValue* value) {
  const UnitValue* u = AsUnits(value);
  w.Operand(u->value, 3);
  auto* node = new CEqw5NodeUnit(NewEmptySlot());
  CEqw5Node* after = w.Template(node);
  // A nonzero count means the value carries its own unit text, which is copied to get a
  // terminator. Otherwise the text is built from the unit factors, and if that fails it becomes
  // empty. When memory runs out, the unit slot simply stays empty.
  uint32_t n = value->count;
  char16_t* text = nullptr;
  if (n) {
    text = static_cast<char16_t*>(MemAlloc((n + 1) * sizeof(char16_t)));
    if (text) {
      for (uint32_t i = 0; i < n; ++i) text[i] = u->text[i];
      text[n] = 0;
    }
  } else {
    n = UnitTextLength(UnitFactors(value), u->factorBytes);
    text = static_cast<char16_t*>(MemAlloc((n + 1) * sizeof(char16_t)));
    if (text && !UnitText(UnitFactors(value), u->factorBytes, text, n + 1)) text[0] = 0, n = 0;
  }
  if (text) {
    // The unit line shows its own parentheses.
    const char16_t* shown = text;
    if (n > 2 && text[0] == u'(' && text[n - 1] == u')') {
      text[n - 1] = 0;
      ++shown;
    }
    w.Into(node->ChildAt(0));
    InsertParsed(w.formula, shown);
    // Frees the start of the block; shown may point one character further in.
    MemFree(text);
  }
  w.After(after);
}

void WriteIntegral(ValueWriter& w, const CalcValue* const* args, uint32_t n, const CalcValue* call) {
  if (n < 1 || n > 4) {
    w.Printed(call);
    return;
  }
  auto* node = new CEqw5NodeIntegral(NewEmptySlot(), NewEmptySlot(), NewEmptySlot(), NewEmptySlot());
  CEqw5Node* after = w.Template(node);
  // With three arguments only the first two go into slots, and the third follows the integral
  // after a plus sign. With one, two or four arguments each goes into the slot of its own index,
  // and the remaining slots stay empty.
  uint32_t inLines = n == 3 ? 2 : n;
  for (uint32_t i = 0; i < inLines; ++i) w.Fill(node, static_cast<int32_t>(i), args[i]);
  w.After(after);
  if (n == 3) {
    w.Char(u'+');
    w.Value(args[2], false);
  }
}

void WriteFunction(ValueWriter& w, const char16_t* name, CalcValue* const* args, uint32_t n) {
  w.Text(name);
  // A call without arguments is the bare name, with no empty parentheses.
  if (n == 0) return;
  w.Bracket(BRACKET_OPEN_PAREN);
  w.Items(args, n);
  w.Bracket(BRACKET_CLOSE_PAREN);
}

void WriteNamedCall(ValueWriter& w, const CallNodeValue* call, const CalcValue* value) {
  uint32_t n = call->head.count;
  if (!call->name || ValueTypeOf(call->name) != VALUE_NAME) {
    w.Printed(value);
    return;
  }
  // The count of a name value is the length of its qualifier. The qualifier goes in ahead of all
  // the special shapes below, so it also precedes a template.
  if (uint32_t q = call->name->count) {
    w.Text(NameValueQualifier(call->name), q);
    w.Char(DecimalMarkChar());
  }
  const char16_t* name = NameValueName(call->name);
  if (SameText(name, u"logb") && n == 2) {
    auto* node = new CEqw5NodeLogb(NewEmptySlot(), NewEmptySlot());
    CEqw5Node* after = w.Template(node);
    w.Fill(node, 0, call->args[0]);
    w.Fill(node, 1, call->args[1]);
    w.After(after);
    return;
  }
  if (SameText(name, u"limit") && (n == 3 || n == 4)) {
    auto* node = new CEqw5NodeLimit(NewEmptySlot(), NewEmptySlot(), NewEmptySlot(), NewEmptySlot());
    CEqw5Node* after = w.Template(node);
    for (uint32_t i = 0; i < n; ++i) w.Fill(node, static_cast<int32_t>(i), call->args[i]);
    w.After(after);
    return;
  }
  // The count is tested here as well, because WriteIntegral would otherwise print the whole call,
  // after a qualifier that has already been written.
  if ((SameText(name, u"∫") || SameText(name, u"integrate")) && n >= 1 && n <= 4) {
    WriteIntegral(w, call->args, n, value);
    return;
  }
  // When no picture is inserted, the call goes on to the ordinary function form below.
  if (SameText(name, u"pnt") && InsertPointPicture(w.formula, value, w.words)) return;
  WriteFunction(w, name, call->args, n);
}

// Program text: each keyword, then the clause of that argument (-1: none) as a whole line.
struct KeywordPiece {
  const char16_t* keyword;
  int32_t argument;
};
void Spaced(ValueWriter& w, CalcValue* const* args, std::initializer_list<KeywordPiece> pieces) {
  for (const KeywordPiece& p : pieces) {
    w.Text(p.keyword);
    // The index is not checked against the number of arguments; each caller tests the count before
    // it names an argument.
    if (p.argument >= 0) w.Value(args[p.argument], true);
  }
}

// Each branch needs both the name and a fitting argument count, where the form depends on one;
// what matches none ends as printed text in quotes. The keywords carry their own spaces, because
// the clauses between them are written without any.
void WriteProgramKeyword(ValueWriter& w, const CallNodeValue* call, const CalcValue* value) {
  const char16_t* name = call->entry->name;
  uint32_t n = call->head.count;
  CalcValue* const* a = call->args;
  auto clause = [&w](const CalcValue* v) { w.Value(v, true); };
  if ((SameText(name, u"IF") || SameText(name, u"IFERR")) && n >= 2) {
    w.Text(u" ");
    w.Text(name);
    Spaced(w, a, {{u" ", 0}, {u" THEN ", 1}});
    if (n == 3) Spaced(w, a, {{u" ELSE ", 2}});
    w.Text(u" END ");
  } else if (SameText(name, u"WHILE") && n == 2) {
    Spaced(w, a, {{u" WHILE ", 0}, {u" DO ", 1}, {u" END ", -1}});
  } else if (SameText(name, u"FOR") && n == 5) {
    Spaced(w, a, {{u" FOR ", 0}, {u" FROM ", 1}});
    // The direction comes from the call's flag and not from the sign of the step. A step of real 1
    // is left out; any other step, including an expression, is written.
    Spaced(w, a, {{(call->head.typeByte & CALL_FLAG_DOWNTO) ? u" DOWNTO " : u" TO ", 2}});
    if (!IsRealEqual(a[3], 1)) Spaced(w, a, {{u" STEP ", 3}});
    Spaced(w, a, {{u" DO ", 4}, {u" END ", -1}});
  } else if (SameText(name, u"UNTIL") && n == 2) {
    // The arguments are the body first and the condition second, the reverse of WHILE.
    Spaced(w, a, {{u" REPEAT ", 0}, {u" UNTIL ", 1}, {u" END ", -1}});
  } else if (SameText(name, u"RETURN") || SameText(name, u"BREAK") || SameText(name, u"CONTINUE")) {
    w.Text(name);
    if (n >= 1) {
      w.Text(u" ");
      clause(a[0]);
    }
  } else if (SameText(name, u"KILL")) {
    w.Text(u"KILL");
  } else if (SameText(name, u"LOCAL") || SameText(name, u"EXPORT")) {
    w.Text(name);
    w.Text(u" ");
    // The list separator between pairs, so that a decimal comma reads back.
    const char16_t between[3] = {ListSeparatorChar(), u' ', 0};
    // Arguments are pairs of a name and its starting value, and a starting value of real 0 is left
    // out. With a comma as list separator, the arguments A, 0, B, 5 are written as LOCAL A, B:= 5.
    for (uint32_t i = 0; i + 1 < n; i += 2) {
      if (i) w.Text(between);
      clause(a[i]);
      if (!IsRealEqual(a[i + 1], 0)) {
        w.Text(u":= ");
        clause(a[i + 1]);
      }
    }
  } else if (SameText(name, u"CASE") && n == 1 && a[0] &&
             (ValueTypeOf(a[0]) == VALUE_BLOCK || ValueTypeOf(a[0]) == VALUE_LIST)) {
    const ListValue* block = AsList(a[0]);
    w.Text(u" CASE ");
    uint32_t i = 0;
    // Items are pairs of condition and branch. An odd item at the end is the default and is
    // written without IF, just before the closing END.
    for (; i + 1 < block->itemCount; i += 2) {
      w.Text(u" IF ");
      clause(block->items[i]);
      w.Text(u" THEN ");
      clause(block->items[i + 1]);
      w.Text(u" END; ");
    }
    if (i < block->itemCount) clause(block->items[i]);
    w.Text(u" END ");
  } else {
    char16_t* text = ObjectToText(value, w.words.word1, w.words.word2, w.words.flags);
    w.Char(u'"');
    if (text) w.Text(text);
    w.Char(u'"');
    if (text) MemFree(text);
  }
}

void WritePiecewise(ValueWriter& w, const CallNodeValue* call) {
  uint32_t n = call->head.count;
  auto* node = new CEqw5NodePiecewise();
  CEqw5Node* after = w.Template(node);
  // Running from the last argument to the first while adding each line at position 0 leaves the
  // lines in argument order.
  for (uint32_t i = n; i-- > 0;) {
    CEqw5Node* line = NewEmptySlot();
    CEqw5Node::AddChild(line, node, 0);
    w.Into(line);
    w.Value(call->args[i], true);
  }
  // The default value gets an empty condition.
  if (n & 1) CEqw5Node::InsertBefore(NewEmptySlot(), node->LastChild());
  // Arguments come condition first; the node holds each pair value first.
  for (CEqw5Node* first = node->firstChild; first && first->next; first = first->next) {
    // Arguments c1, v1, c2, v2, d have become the lines c1, v1, c2, v2, empty, d; the swaps turn
    // them into v1, c1, v2, c2, d, empty. After a swap first is the later line of its pair, so its
    // next is the start of the following pair.
    CEqw5Node* second = first->next;
    CEqw5Node::Unlink(first);
    CEqw5Node::InsertAfter(first, second);
  }
  w.After(after);
}

void WriteCall(ValueWriter& w, const CalcValue* value, bool wholeLine) {
  const CallNodeValue* call = reinterpret_cast<const CallNodeValue*>(value);
  const CommandEntry* entry = call->entry;
  uint32_t n = call->head.count;
  CalcValue* const* a = call->args;
  if (!entry) {
    WriteNamedCall(w, call, value);
    return;
  }
  if (SameText(entry->name, u"EVALLIST") && n >= 1) {
    w.Value(a[0], false);
    return;
  }
  // Every class below checks its argument count, and a count it cannot draw breaks out of the
  // switch to the printed form at the end. Operands written side by side get this level as their
  // threshold, while slots need none because the structure itself does the grouping.
  int32_t p = ValuePrecedence(value, w.words);
  switch (entry->syntaxClass) {
    case SYNTAX_INFIX:
      if (n != 2) break;
      w.Operand(a[0], p);
      w.Text(entry->name);
      // The right side of a minus gets a threshold one tighter than the left, since a-(b-c) is not
      // a-b-c: an operand of the same level must already count as too loose there.
      w.Operand(a[1], entry->commandNumber == BuiltinEntry(CMD_MINUS)->commandNumber ? p - 1 : p);
      return;
    case SYNTAX_DIVISION: {
      if (n != 2) break;
      auto* node = new CEqw5NodeFraction(NewEmptySlot(), NewEmptySlot());
      CEqw5Node* after = w.Template(node);
      w.Fill(node, 0, a[0]);
      w.Fill(node, 1, a[1]);
      w.After(after);
      return;
    }
    case SYNTAX_PREFIX_MINUS:
      if (n != 1) break;
      w.Char(MINUS_SIGN);
      w.Operand(a[0], p);
      return;
    case SYNTAX_POWER_POSTFIX:
      if (n == 2) {
        w.Operand(a[0], p);
        auto* node = new CEqw5NodePower(NewEmptySlot());
        CEqw5Node* after = w.Template(node);
        w.Fill(node, 0, a[1]);
        w.After(after);
        return;
      }
      if (n != 1) break;
      w.Operand(a[0], p);
      InsertNodeAtCaret(w.formula, new CEqw5NodePowerText(entry->name, UINT32_MAX));
      return;
    case SYNTAX_POSTFIX:
      if (n != 1) break;
      w.Operand(a[0], p);
      w.Text(entry->name);
      return;
    case SYNTAX_FUNCTION:
      WriteFunction(w, entry->name, call->args, n);
      return;
    // Written like a plain list: the arguments in braces with separators between them.
    case 7:
      w.Bracket(BRACKET_OPEN_BRACE);
      w.Items(call->args, n);
      w.Bracket(BRACKET_CLOSE_BRACE);
      return;
    case SYNTAX_ROOT: {
      if (n != 1 && n != 2) break;
      auto* node = n == 1 ? new CEqw5NodeRoot(NewEmptySlot()) : new CEqw5NodeRoot(NewEmptySlot(), NewEmptySlot());
      CEqw5Node* after = w.Template(node);
      for (uint32_t i = 0; i < n; ++i) w.Fill(node, static_cast<int32_t>(i), a[i]);
      w.After(after);
      return;
    }
    case SYNTAX_PARENTHESIS: {
      if (n != 1) break;
      const CalcValue* inner = a[0];
      const CommandEntry* innerEntry =
          inner && ValueTypeOf(inner) == VALUE_CALL ? reinterpret_cast<const CallNodeValue*>(inner)->entry : nullptr;
      uint16_t innerClass = innerEntry ? innerEntry->syntaxClass : 0;
      // In a slot the structure already groups, so the call for (a+b)/c shows a+b above the bar
      // without parentheses. A fraction, root or where structure inside also needs none. The inner
      // value is not passed on as a whole line, so of ((a+b)) in a slot only the outer pair
      // disappears.
      if (wholeLine || innerClass == SYNTAX_DIVISION || innerClass == SYNTAX_ROOT || innerClass == SYNTAX_WHERE) {
        w.Value(inner, false);
        return;
      }
      w.Bracket(BRACKET_OPEN_PAREN);
      w.Value(inner, false);
      w.Bracket(BRACKET_CLOSE_PAREN);
      return;
    }
    case SYNTAX_INTEGRAL:
      WriteIntegral(w, a, n, value);
      return;
    case SYNTAX_SUM: {
      if (n != 3 && n != 4) break;
      auto* node = new CEqw5NodeSigma(NewEmptySlot(), NewEmptySlot(), NewEmptySlot(), NewEmptySlot());
      CEqw5Node* after = w.Template(node);
      // With three arguments the fourth slot stays empty.
      for (uint32_t i = 0; i < n; ++i) w.Fill(node, static_cast<int32_t>(i), a[i]);
      w.After(after);
      return;
    }
    case SYNTAX_PARTIAL: {
      if (n != 2) break;
      auto* node = new CEqw5NodeDerivative(NewEmptySlot(), NewEmptySlot());
      CEqw5Node* after = w.Template(node);
      w.Fill(node, 0, a[0]);
      w.Fill(node, 1, a[1]);
      w.After(after);
      return;
    }
    case SYNTAX_ABSOLUTE: {
      if (n != 1) break;
      auto* node = new CEqw5NodeAbs(NewEmptySlot());
      CEqw5Node* after = w.Template(node);
      w.Fill(node, 0, a[0]);
      w.After(after);
      return;
    }
    case SYNTAX_PROGRAM_KEYWORD:
      WriteProgramKeyword(w, call, value);
      return;
    case SYNTAX_WHERE: {
      if (n != 2) break;
      w.Operand(a[0], p);
      auto* node = new CEqw5NodeWhere(NewEmptySlot());
      CEqw5Node* after = w.Template(node);
      w.Fill(node, 0, a[1]);
      w.After(after);
      return;
    }
    case SYNTAX_PIECEWISE:
      WritePiecewise(w, call);
      return;
    case SYNTAX_WORD_OPERATOR:
      if (n == 2) {
        w.Operand(a[0], p);
        w.Text(u" ");
        w.Text(entry->name);
        w.Text(u" ");
        // MOD treats its right side as minus does, since a MOD (b MOD c) differs from a MOD b MOD
        // c.
        w.Operand(a[1], SameText(entry->name, u"MOD") ? p - 1 : p);
        return;
      }
      if (n != 1) break;
      w.Text(entry->name);
      w.Text(u" ");
      w.Operand(a[0], p);
      return;
    case SYNTAX_QUOTE:
    case SYNTAX_BACKQUOTE: {
      if (n != 1) break;
      char16_t mark = entry->syntaxClass == SYNTAX_QUOTE ? u'\'' : u'`';
      w.Char(mark);
      w.Value(a[0], false);
      w.Char(mark);
      return;
    }
    default:
      break;
  }
  w.Printed(value);
}

}  // namespace

// Answers the level of the operator that shows outermost when the value is written, with larger
// numbers for looser ones and -1 when no operator level applies, which includes null and text that
// could not be made.
int32_t ValuePrecedence(const CalcValue* value, const PrinterWords& words) {
  if (!value) return -1;
  switch (ValueTypeOf(value)) {
    case VALUE_CALL: {
      int32_t number = CommandEntryNumber(reinterpret_cast<const CallNodeValue*>(value)->entry);
      if (number < 0 || number >= static_cast<int32_t>(PRECEDENCE_OPERATOR_COUNT)) return -1;
      int32_t field = BuiltinEntry(static_cast<uint32_t>(number))->parameter;
      // The -1 is tested before the sign is dropped, because it would otherwise turn into level 1.
      return field == -1 ? -1 : std::abs(field);
    }
    case VALUE_COMPLEX: {
      char16_t* text = ObjectToText(value, words.word1, words.word2, words.flags);
      if (!text) return -1;
      int32_t p = -1;
      if (text[0] == u'-' || text[0] == MINUS_SIGN) {
        p = EntryPrecedence(CMD_NEG);
      } else {
        // Looks for a sign that joins two parts, as the plus in 3+4i does. The minus in 1E-5
        // belongs to the exponent and is passed over; the test for c > text keeps c[-1] inside the
        // text.
        for (const char16_t* c = text; *c; ++c) {
          bool minus = *c == u'-' || *c == MINUS_SIGN;
          bool afterMark = c > text && (c[-1] == u'E' || c[-1] == EXPONENT_MARK);
          if (*c == u'+' || (minus && !afterMark)) {
            p = EntryPrecedence(CMD_PLUS);
            break;
          }
        }
      }
      MemFree(text);
      return p;
    }
    case VALUE_CAS: {
      char16_t* text = CasExpressionText(value, nullptr);
      if (!text) return -1;
      int32_t p = PrecedenceOfBindingLevel(TextBindingLevel(text));
      MemFree(text);
      return p;
    }
    case VALUE_REAL: {
      int32_t flags = FormulaPrinterFlags(words.flags);
      if (!(flags & PRINT_FLAG_EXACT) || BcdIsInteger(AsReal(value))) return -1;
      // Works out whether the exact form shows an operator. Split into whole and fraction, 1.5 is
      // 1+1/2 and takes the level of plus; with the keep-whole flag no whole part is requested, so
      // it stays zero and 3/2 takes the level of division. A denominator of 1 shows no operator.
      BcdReal x = *AsReal(value), precision{}, whole = kBcdZero, numerator{}, denominator{};
      x.typeByte = VALUE_REAL;
      IntToBcd(FractionPrecision(words.word2), &precision);
      BcdToFraction(&x, &precision, (flags & PRINT_FLAG_KEEP_FRACTION_WHOLE) ? nullptr : &whole, &numerator,
                    &denominator);
      if (BcdIsFinite(&whole) && !BcdIsZero(&whole)) return EntryPrecedence(CMD_PLUS);
      BcdReal one = kBcdOne;
      if (BcdIsFinite(&denominator) && !BcdSameValue(&denominator, &one)) return EntryPrecedence(CMD_DIVIDE);
      return -1;
    }
    default:
      return -1;
  }
}

void AppendValueToFormula(CFormula* formula, const CalcValue* value, const PrinterWords& given, const void* layout,
                          bool wholeLine) {
  if (!formula || !value) return;
  // Nested values come through here with flags that were already converted, and ValuePrecedence
  // converts them once more, so FormulaPrinterFlags must leave its own results unchanged.
  PrinterWords words{given.word1, given.word2, FormulaPrinterFlags(given.flags)};
  // Tested again for every nested value, so each slot decides for itself whether structures can go
  // in.
  if (formula->IsPlainTextEntry() || !CaretTakesNodes(formula)) {
    char16_t* text = ObjectToText(value, words.word1, words.word2, words.flags);
    InsertText(formula, text, -1, 0);
    if (text) MemFree(text);
    return;
  }
  // The writer refers to the local words and does not copy them, so it must not outlive this call.
  ValueWriter w{formula, words, layout};
  switch (ValueTypeOf(value)) {
    case VALUE_REAL:
      if (words.flags & PRINT_FLAG_EXACT)
        InsertRealExact(formula, AsReal(value), words, false, false);
      else
        InsertNumberText(formula, AsReal(value), words, false);
      return;
    case VALUE_STRING: {
      const StringValue* s = AsString(value);
      bool quoted = !(value->typeByte & STRING_FLAG_UNQUOTED);
      if (quoted) w.Char(u'"');
      w.Text(s->text, s->length);
      if (quoted) w.Char(u'"');
      return;
    }
    case VALUE_COMPLEX:
      if (words.flags & PRINT_FLAG_EXACT)
        InsertComplexExact(formula, value, words);
      else
        w.Printed(value);
      return;
    case VALUE_MATRIX:
      WriteMatrix(w, value);
      return;
    case VALUE_ERROR:
      w.Text(GetLangString(ERROR_MESSAGE_TEXT_BASE + ErrorCodeOf(value)));
      return;
    case VALUE_LIST:
      WriteList(w, value);
      return;
    case VALUE_CALL:
      WriteCall(w, value, wholeLine);
      return;
    case VALUE_UNITS:
      WriteUnits(w, value);
      return;
    default:
      w.Printed(value);
      return;
  }
}
