/*
 * Turns characters, node trees and calculator values into edits at a formula's caret. Numbers and
 * values are printed to text or broken into signs, fractions and brackets, and these pieces end up
 * in InsertText or InsertNodeAtCaret. The caret is the shared state: one piece leaves it where the
 * next begins, so the order of calls is the order of the content. Changes to a text buffer are
 * reported through an EqwEditContext, which carries the caret and the selection along. Document
 * runs take a separate path from the texts of a formula row, because a paste there may split
 * paragraphs.
 */
#include "eqw/formula/insertcontent.h"

#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "eqw/build/valuetoformula.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetemplate.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "language/cas/casbridge.h"
#include "language/printer/printer.h"
#include "language/printer/printservices.h"
#include "language/printer/printvalues.h"
#include "language/printer/textsink.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/numbertext.h"

namespace {

constexpr char16_t IMAGINARY_UNIT = 0xE003;
constexpr char16_t POLAR_ANGLE_MARK = 0x2221;

// The exponent mark of the fixed printer word.
constexpr uint32_t FIXED_EXPONENT_MARK = 0x1D07;
constexpr int32_t FIXED_DIGITS_WORD = 0xC1010;

void FreeText(char16_t* text) {
  if (text) MemFree(text);
}

// A stack copy of a real as a plain real value: no heap flag, no display flags.
BcdReal PlainReal(const BcdReal& x) {
  BcdReal copy = x;
  copy.refCount = 0;
  copy.typeByte = VALUE_REAL;
  return copy;
}

// The sign is part of the test, so -1 is not one; InsertComplexExact negates a negative imaginary
// part after writing its sign and before asking.
bool IsOne(const BcdReal& x) { return x.kind == BCD_KIND_POSITIVE && x.exponent == 0 && x.mantissa == BCD_ONE_MANTISSA; }

// The printed text of value as the insertion operations print it.
char16_t* PrintedText(const CalcValue* value, const PrinterWords& words) {
  // The result may be null, and the caller frees it with FreeText.
  if (ValueTypeOf(value) == VALUE_CAS) return CasExpressionText(value, nullptr);
  return ObjectToText(value, words.word1, words.word2, words.flags);
}

// Positions in the caret's text at or after the offset move into a new text linked after it; the
// node goes between the two.
void LinkAtCaret(CFormula* formula, CEqw5NodeText* caretText, CEqw5Node* node) {
  // With "abcde" and the caret at 2, the row becomes "ab", node, "cde", and the caret stands at 0
  // of "cde". The tail is copied into the new text before the old one is cut.
  uint32_t at = formula->cursor.offset > caretText->Count() ? caretText->Count() : formula->cursor.offset;
  auto* after = new CEqw5NodeText(caretText->text.UnitPointer(at), caretText->Count() - at);
  CEqw5Node::InsertAfter(after, caretText);
  CEqw5Node::InsertAfter(node, caretText);
  EqwEditContext edit;
  edit.Init(&formula->cursor, formula->selection);
  // Positions must move before the erase, while their offsets still count in the old text: with at
  // = 2, position 4 becomes position 2 of the new text.
  edit.TextChanged(caretText, at, false, -static_cast<int32_t>(at), after);
  caretText->text.Erase(at, UINT32_MAX);
  formula->cursor.Set(after, 0);
}

// Runs of a pasted document at the caret's run: the paste keeps every paragraph and format.
void MergeDocumentAtCaret(CFormula* formula, CEqw5NodeFormattedText* run, CEqw5Node* pasted) {
  EqwCursor& caret = formula->cursor;
  EqwEditContext edit;
  edit.Init(&caret, formula->selection);
  // Paired with the Release at the end, so a new early return in between would have to release it
  // too.
  ++caret.hold;
  // Lines are a product of layout: each pasted paragraph becomes one line.
  for (CEqw5Node* paragraph = pasted->firstChild; paragraph; paragraph = paragraph->next) {
    CEqw5Node* first = paragraph->firstChild;
    if (!first) {
      // An empty paragraph still gets a line, because the merging below reads the first line's
      // children without testing for a missing line.
      CEqw5Node::AddChild(new CEqw5NodeParagraphLine(), paragraph, -1);
      continue;
    }
    // Later lines give their runs to the first and are then deleted, so afterwards the paragraph's
    // first child holds all its runs.
    while (first->next) {
      CEqw5Node* later = first->next;
      if (later->firstChild) CEqw5Node::MoveRunInto(later->firstChild, nullptr, first, -1);
      delete later;
    }
  }
  // The characters before the caret go to a run of their own, the junction's left side.
  CEqw5NodeFormattedText* head;
  // At offset 0 with a run before it, that previous run already is the left side and nothing is
  // split. Otherwise a new head is made, which is empty when the caret is at the very start.
  if (caret.offset != 0 || !run->previous) {
    uint32_t at = caret.offset > run->Count() ? run->Count() : caret.offset;
    head = new CEqw5NodeFormattedText(run->format, 0, run->text.Data(), at);
    CEqw5Node::InsertBefore(head, run);
    // Two steps: all positions of run go to head, then those at or after the split come back,
    // reduced by it. With a split at 3, position 1 stays in head, while position 5 goes to head
    // and returns as 2. The caret therefore ends at 0 of run, just behind the junction.
    edit.TextChanged(run, 0, false, 0, head);
    edit.TextChanged(head, at, false, -static_cast<int32_t>(at), run);
    run->text.Erase(0, at);
  } else {
    head = AsRun(run->previous);
  }
  CEqw5Node* line = run->parent;
  CEqw5Node* paragraph = line ? line->parent : nullptr;
  int32_t count = pasted->ChildCount();
  // A single paragraph brings no paragraph break: its runs simply go in front of run.
  if (count == 1) {
    CEqw5Node* only = pasted->firstChild->firstChild;
    if (only->firstChild) CEqw5Node::MoveRunBefore(only->firstChild, nullptr, run);
  } else if (count > 1 && paragraph) {
    // The caret's paragraph is cut in two, the new one in front with the same format. Pasting
    // paragraphs A, B, C between x and y gives xA, B, Cy: the first joins what stood before the
    // caret, the last joins what follows it, and those between move over whole.
    auto* split = new CEqw5NodeParagraph(static_cast<CEqw5NodeParagraph*>(paragraph)->format);
    auto* splitLine = new CEqw5NodeParagraphLine();
    CEqw5Node::AddChild(splitLine, split, -1);
    CEqw5Node::InsertBefore(split, paragraph);
    // Earlier lines of the paragraph hold what stands before the caret too.
    while (paragraph->firstChild != line) {
      CEqw5Node* earlier = paragraph->firstChild;
      if (earlier->firstChild) CEqw5Node::MoveRunInto(earlier->firstChild, nullptr, splitLine, -1);
      delete earlier;
    }
    if (line->firstChild != run) CEqw5Node::MoveRunInto(line->firstChild, run, splitLine, -1);
    CEqw5Node* firstPasted = pasted->firstChild;
    CEqw5Node* lastPasted = pasted->LastChild();
    CEqw5Node* firstRuns = firstPasted->firstChild;
    if (firstRuns->firstChild) CEqw5Node::MoveRunInto(firstRuns->firstChild, nullptr, splitLine, -1);
    CEqw5Node* lastRuns = lastPasted->firstChild;
    if (lastRuns->firstChild) CEqw5Node::MoveRunBefore(lastRuns->firstChild, nullptr, run);
    // With just two pasted paragraphs nothing lies between them, and the test skips the move.
    if (firstPasted->next != lastPasted) CEqw5Node::MoveRunBefore(firstPasted->next, lastPasted, paragraph);
  }
  // What is left in the pasted tree is emptied paragraphs and lines, since the runs have moved
  // out.
  delete pasted;
  // The junctions merge; the left one is followed through the merges by a position of its own.
  EqwCursor junction;
  junction.Init(head, -1);
  if (head) edit.AddCursor(&junction);
  run->MergeAdjacentText(&edit);
  // The left run is read from junction and not from head, since merging may have replaced the run
  // that head points to. It is read again after the second merge for the same reason.
  if (CEqw5NodeFormattedText* left = AsRun(junction.node)) {
    left->MergeAdjacentText(&edit);
    left = AsRun(junction.node);
    // An empty left run is dropped only if neither the caret nor an end of the selection stands in
    // it and its line keeps another child.
    if (left && left->Count() == 0 && left != caret.node && left->parent && left->parent->ChildCount() > 1 &&
        !(formula->selection && (formula->selection->anchor.node == left || formula->selection->end.node == left))) {
      delete left;
    }
  }
  caret.Release();
}

}  // namespace

int32_t ModeSettingFlags() {
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  int32_t mode = app ? CAppInstance::ModeSetting(app) : int32_t(CurrentPrintSettings().formatMode);
  return mode | PRINT_FLAG_SETTINGS;
}

// The test for -1 comes first because -1 has all bits set and would otherwise read as every flag
// being on.
int32_t FormulaPrinterFlags(int32_t flags) { return (flags == -1 ? ModeSettingFlags() : flags) | PRINT_FLAG_FORMULA; }

int32_t FractionPrecision(int32_t word2) {
  uint32_t word = static_cast<uint32_t>(word2);
  if (word2 == -1) {
    CTextSink defaults;
    LoadPrintSettings(&defaults);
    word = defaults.numberFormat2;
  }
  // The result lies in 0 to 255; the fixed word 0xC1010 gives 0x0C, that is 12.
  return static_cast<int32_t>((word >> 16) & 0xFF);
}

void InsertText(CFormula* formula, const char16_t* text, int32_t count, int32_t adjust) {
  if (!text || !*text || count == 0 || !formula->cursor.node) return;
  formula->DropEmptySelection();
  CEqw5NodeText* node = AsText(formula->cursor.node);
  if (!node) return;
  // A negative count becomes the largest length, which leaves the terminating zero as the limit.
  uint32_t n = EqwTextBuffer::BoundedLength(text, count < 0 ? UINT32_MAX : static_cast<uint32_t>(count));
  if (CEqw5NodeFormattedText* run = AsRun(node)) {
    // Document text: spaces end runs and line breaks end paragraphs.
    auto type = [formula](CEqw5Node* into, const char16_t* units, uint32_t k) {
      if (!into || k == 0) return;
      EqwTextBuffer typed;
      typed.InitFromChars(units, k);
      EqwEditContext edit;
      edit.Init(&formula->cursor, formula->selection);
      into->InsertText(typed.Data(), &edit);
      typed.Free();
    };
    // Typing may split runs and paragraphs, so the caret can't be moved back by counting within
    // one node. Instead the text is typed in two parts with the caret remembered between them: 5
    // units with adjust -2 are typed as 3, then 2, and the caret returns to the point after the
    // third.
    if (adjust < 0) {
      // Widened to 64 bits before negation, since the smallest int32_t has no positive
      // counterpart.
      uint32_t back = static_cast<uint32_t>(-int64_t(adjust));
      if (back > n) back = n;
      type(run, text, n - back);
      EqwCursor remembered;
      remembered.Init(nullptr, 0);
      remembered.Copy(formula->cursor);
      // The rest is typed at the caret, then the caret goes back in front of it.
      EqwEditContext keep;
      keep.Init(&formula->cursor, formula->selection);
      // The remembered position takes part in the edit, so that it is updated along with the caret
      // if the run is split.
      keep.AddCursor(&remembered);
      EqwTextBuffer rest;
      rest.InitFromChars(text + (n - back), back);
      if (formula->cursor.node && back) formula->cursor.node->InsertText(rest.Data(), &keep);
      rest.Free();
      formula->cursor.Copy(remembered);
      formula->cursor.Normalise();
      return;
    }
    type(run, text, n);
    return;
  }
  uint32_t at = formula->cursor.offset;
  uint32_t before = node->Count();
  node->text.InsertAt(at, text, n);
  if (node->Count() != before + n) return;  // the heap gave no room: nothing changed
  EqwEditContext edit;
  edit.Init(&formula->cursor, formula->selection);
  // This carries the caret past the new text, so adjust counts from the end of the insertion:
  // caret 4, 6 units and adjust -2 give 10, then 8.
  edit.TextChanged(node, at, false, static_cast<int32_t>(n), nullptr);
  if (adjust > 0) formula->cursor.Advance(static_cast<uint32_t>(adjust));
  if (adjust < 0) formula->cursor.Retreat(static_cast<uint32_t>(-int64_t(adjust)));
}

void InsertChar(CFormula* formula, char16_t c) {
  if (c == 0 || !formula->cursor.node) return;
  char16_t text[2] = {c, 0};
  InsertText(formula, text, 1, 0);
}

void InsertNodeAtCaret(CFormula* formula, CEqw5Node* node) {
  // The only exit that leaves ownership with the caller; past this point node is linked in, taken
  // apart or deleted.
  if (!node || !formula->cursor.node) return;
  formula->DropEmptySelection();
  CEqw5NodeText* caretText = AsText(formula->cursor.node);
  if (CEqw5NodeFormattedText* run = AsRun(caretText)) {
    // Only documents go into documents.
    if (node->KindCode() != EQW_KIND_DOCUMENT || !ParagraphOf(run)) {
      delete node;
      return;
    }
    CEqw5Node::Unlink(node);
    MergeDocumentAtCaret(formula, run, node);
    return;
  }
  CEqw5Node::Unlink(node);
  // Any text of the text family gives its characters.
  int32_t kind = node->IsTextNode() ? EQW_KIND_TEXT : node->KindCode();
  switch (kind) {
    case EQW_KIND_LINE:
      // A line is dissolved into its children. Each is unlinked first, so deleting the line does
      // not take it along, and the caret moving past each keeps their order.
      while (CEqw5Node* child = node->firstChild) {
        CEqw5Node::Unlink(child);
        InsertNodeAtCaret(formula, child);
      }
      delete node;
      return;
    case EQW_KIND_TEXT: {
      auto* text = static_cast<CEqw5NodeText*>(node);
      if (caretText && text->Count()) {
        uint32_t at = formula->cursor.offset > caretText->Count() ? caretText->Count() : formula->cursor.offset;
        uint32_t before = caretText->Count();
        caretText->text.InsertBuffer(at, text->text);
        // The growth is measured rather than taken from the inserted text's count, so if the
        // buffer takes nothing the cursors do not move.
        uint32_t n = caretText->Count() - before;
        EqwEditContext edit;
        edit.Init(&formula->cursor, formula->selection);
        edit.TextChanged(caretText, at, false, static_cast<int32_t>(n), nullptr);
      }
      delete node;
      return;
    }
    // A row can't hold paragraphs, so the document is flattened to text and parsed again. The
    // resulting tree comes back through InsertNodeAtCaret. The text is collected before the node
    // is deleted.
    case EQW_KIND_DOCUMENT: {
      EqwTextBuffer text;
      text.Init();
      node->AppendText(&text, nullptr);
      delete node;
      InsertParsed(formula, text.Data());
      text.Free();
      return;
    }
    default:
      // A structure stands between two texts of a row; a caret that is not in a row's text (a
      // matrix handle) takes none.
      if (!caretText || caretText->KindCode() != EQW_KIND_TEXT || !caretText->parent) {
        delete node;
        return;
      }
      LinkAtCaret(formula, caretText, node);
      return;
  }
}

void InsertParsed(CFormula* formula, const char16_t* text) {
  if (!text) return;
  if (!formula->IsPlainTextEntry()) {
    // The tree's ownership passes on to InsertNodeAtCaret; without a tree the text goes in as
    // plain characters below.
    if (CEqw5Node* tree = BuildNodeTreeFromText(text, formula->context.editing != 0)) {
      InsertNodeAtCaret(formula, tree);
      return;
    }
  }
  InsertText(formula, text, -1, 0);
}

void InsertObjectText(CFormula* formula, const CalcValue* value, const PrinterWords& words, bool parsed) {
  if (!value) return;
  char16_t* text = PrintedText(value, words);
  if (!text) return;
  if (parsed)
    InsertParsed(formula, text);
  else
    InsertText(formula, text, -1, 0);
  FreeText(text);
}

void InsertNumberText(CFormula* formula, const BcdReal* real, const PrinterWords& words, bool markApproximate) {
  char16_t* text = ObjectToText(reinterpret_cast<const CalcValue*>(real), words.word1, words.word2, words.flags);
  if (!text) return;
  InsertText(formula, text, -1, 0);
  if (markApproximate) {
    // "12" becomes "12." with a decimal point in force, while "1.5" stays as it is. A minus sign
    // is no digit either, so "-12" gets no mark.
    bool digitsOnly = true;
    for (const char16_t* p = text; *p; ++p) digitsOnly = digitsOnly && *p >= u'0' && *p <= u'9';
    if (digitsOnly) InsertChar(formula, DecimalMarkChar());
  }
  FreeText(text);
}

namespace {

// A fraction node of numerator over denominator at the caret; the caret ends after it.
void InsertExactFraction(CFormula* formula, const BcdReal& numerator, const BcdReal& denominator,
                         const PrinterWords& words) {
  auto* fraction = new CEqw5NodeFraction(NewEmptySlot(), NewEmptySlot());
  InsertNodeAtCaret(formula, fraction);
  if (fraction->parent == nullptr) return;  // not linked: it was destroyed
  // Linking leaves the caret in the text after the fraction. It is remembered here because the
  // caret then visits both slots to fill them.
  CEqw5Node* after = formula->cursor.node;
  BcdReal n = PlainReal(numerator), d = PlainReal(denominator);
  formula->cursor.Set(CEqw5Node::FindFirstText(fraction->ChildAt(0)), 0);
  InsertNumberText(formula, &n, words, false);
  formula->cursor.Set(CEqw5Node::FindFirstText(fraction->ChildAt(1)), 0);
  InsertNumberText(formula, &d, words, false);
  formula->cursor.Set(after, 0);
}

}  // namespace

void InsertRealExact(CFormula* formula, const BcdReal* real, const PrinterWords& words, bool parenthesise,
                     bool markApproximate) {
  BcdReal x = PlainReal(*real);
  // Integers never reach the fraction search. For the rest, 2.75 becomes 2+3/4, or 11/4 when the
  // whole part is kept in the fraction.
  if (BcdIsInteger(&x)) {
    InsertNumberText(formula, &x, words, markApproximate);
    return;
  }
  BcdReal precision{}, whole = kBcdZero, numerator{}, denominator{};
  IntToBcd(FractionPrecision(words.word2), &precision);
  bool keepWhole = words.flags != -1 && (words.flags & PRINT_FLAG_KEEP_FRACTION_WHOLE);
  // Passing null for the whole part leaves whole at its initial zero, so the branch for mixed
  // numbers below is skipped.
  BcdToFraction(&x, &precision, keepWhole ? nullptr : &whole, &numerator, &denominator);
  if (BcdIsFinite(&whole) && !BcdIsZero(&whole)) {
    // Only the form with a whole part is a sum and needs brackets: a following "*" and unit must
    // apply to all of (2+3/4), not just to the fraction.
    if (parenthesise) InsertNodeAtCaret(formula, new CEqw5NodeBracket(BRACKET_OPEN_PAREN));
    BcdReal w = PlainReal(whole);
    InsertNumberText(formula, &w, words, false);
    bool negative = numerator.kind < 0;
    InsertChar(formula, negative ? u'-' : u'+');
    // The sign has already been written as a character, so the numerator turns positive; whole 2
    // with numerator -1 over 4 reads 2-1/4.
    if (negative) BcdNegate(&numerator);
    InsertExactFraction(formula, numerator, denominator, words);
    if (parenthesise) InsertNodeAtCaret(formula, new CEqw5NodeBracket(BRACKET_CLOSE_PAREN));
    return;
  }
  if (BcdIsFinite(&denominator) && !IsOne(denominator)) {
    InsertExactFraction(formula, numerator, denominator, words);
    return;
  }
  // Reached when the search gave no usable fraction, with a denominator of one or not finite. The
  // number itself is then printed, and the approximate mark applies again.
  InsertNumberText(formula, &x, words, markApproximate);
}

void InsertComplexExact(CFormula* formula, const CalcValue* complex, const PrinterWords& words) {
  const BcdComplex* z = AsComplex(complex);
  BcdReal re = PlainReal(z->re), im = PlainReal(z->im);
  // A zero imaginary part gives a plain real, even when the value is marked for polar display.
  if (BcdIsZero(&im)) {
    InsertRealExact(formula, &re, words, false, false);
    return;
  }
  // Marked for polar display: the modulus, the angle mark and the angle, as the printer writes them,
  // so that the text reads back as the same number.
  const PrintServices& services = CurrentPrintServices();
  // Without the conversion service, or when the conversion fails, control falls through to the
  // rectangular form.
  if ((complex->typeByte & COMPLEX_FLAG_POLAR) && services.rectangularToPolar) {
    bool degrees = words.flags != -1 && (words.flags & PRINT_POLAR_DEGREES);
    // Degrees are used if the printer flags or the value's own flag ask for them; otherwise the
    // angle mode in force decides.
    int32_t mode = degrees || (complex->typeByte & COMPLEX_FLAG_DMS_ANGLE) ? ANGLE_DEGREES
                                                                           : CurrentPrintSettings().angleMode;
    BcdComplex plain{re, im};
    BcdReal modulus{}, angle{};
    if (services.rectangularToPolar(&plain, mode, &modulus, &angle)) {
      BcdRound12(0, &modulus, 0);
      BcdRound12(0, &angle, 0);
      modulus = PlainReal(modulus);
      angle = PlainReal(angle);
      InsertRealExact(formula, &modulus, words, true, false);
      InsertChar(formula, POLAR_ANGLE_MARK);
      InsertRealExact(formula, &angle, words, true, false);
      return;
    }
  }
  // A zero real part is left out along with the joining sign, and a negative imaginary part then
  // keeps its own minus.
  if (!BcdIsZero(&re)) {
    InsertRealExact(formula, &re, words, true, false);
    bool negative = im.kind < 0;
    InsertChar(formula, negative ? u'-' : u'+');
    if (negative) BcdNegate(&im);
  }
  // 3-i arrives here with the sign written and the part negated to 1, so the unit stands alone,
  // while 2+3i gives 2+3*i. With no real part, -1 was not negated and is written as a number times
  // the unit.
  if (IsOne(im)) {
    InsertChar(formula, IMAGINARY_UNIT);
    return;
  }
  InsertRealExact(formula, &im, words, true, false);
  const char16_t times[] = {u'*', IMAGINARY_UNIT, 0};
  InsertText(formula, times, -1, 0);
}

void InsertOperand(CFormula* formula, const CalcValue* value, const PrinterWords& words, const void* layout,
                   int32_t threshold) {
  int32_t p = ValuePrecedence(value, words);
  // A precedence of -1 means no brackets. Equal precedence needs none either: with threshold 4, a
  // value of 5 is enclosed and one of 4 is not.
  bool enclose = p != -1 && p > threshold;
  if (enclose) InsertNodeAtCaret(formula, new CEqw5NodeBracket(BRACKET_OPEN_PAREN));
  AppendValueToFormula(formula, value, words, layout, false);
  if (enclose) InsertNodeAtCaret(formula, new CEqw5NodeBracket(BRACKET_CLOSE_PAREN));
}

void SetFromObject(CFormula* formula, const CalcValue* value, int32_t word1, int32_t word2,
                   const ValuePlacement& placement) {
  // The reset comes before the null test, so a null value leaves an empty formula.
  formula->Reset();
  if (!value) return;
  PrinterWords words{word1, word2, FormulaPrinterFlags(placement.flags)};
  if (formula->IsLinearText()) {
    char16_t* text = ObjectToText(value, words.word1, words.word2, words.flags);
    // A null text is harmless here, as both InsertText and FreeText ignore it.
    InsertText(formula, text, -1, 0);
    FreeText(text);
    return;
  }
  AppendValueToFormula(formula, value, words, placement.layout, placement.wholeLine);
}

void SetFromObjectDefault(CFormula* formula, const CalcValue* value, bool fixedFormat) {
  ValuePlacement placement;
  if (!fixedFormat) {
    SetFromObject(formula, value, -1, -1, placement);
    return;
  }
  // Flags other than -1 keep FormulaPrinterFlags from adding the mode setting, so the result
  // doesn't depend on the user's number format mode.
  placement.flags = PRINT_FLAG_SETTINGS;
  // The exponent mark fills the upper 16 bits and the decimal mark the lower: with "." (0x2E) the
  // word is 0x1D07002E. The decimal mark still follows the current setting.
  int32_t word1 = static_cast<int32_t>((FIXED_EXPONENT_MARK << 16) | DecimalMarkChar());
  SetFromObject(formula, value, word1, FIXED_DIGITS_WORD, placement);
}

namespace {

// The decimal point is in force while it lives; the user's setting comes back on every way out.
class DecimalPointScope {
 public:
  // The old word is saved before 0 replaces it. Copying is disabled because a second object would
  // restore the setting a second time, possibly too late.
  DecimalPointScope() : saved_(CurrentNumberFormatWord()) { SetCurrentNumberFormatWord(0); }
  ~DecimalPointScope() { SetCurrentNumberFormatWord(saved_); }
  DecimalPointScope(const DecimalPointScope&) = delete;
  DecimalPointScope& operator=(const DecimalPointScope&) = delete;

 private:
  uint32_t saved_;
};

}  // namespace

void SetFromCasValue(CFormula* formula, const CalcValue* casValue, void* casContext) {
  // Declared first so that printing, conversion and insertion in all three paths below run with
  // the decimal point, including the early returns.
  DecimalPointScope point;
  if (formula->IsLinearText()) {
    formula->Reset();
    char16_t* text = CasExpressionText(casValue, casContext);
    InsertText(formula, text, -1, 0);
    FreeText(text);
    return;
  }
  if (CalcValue* value = CasExpressionToValue(casValue)) {
    // The reference is held across SetFromObject and released afterwards, so the converted value
    // lives as long as it is being written.
    ValueAddRef(value);
    SetFromObject(formula, value, -1, -1, ValuePlacement{-1, casContext, true});
    ValueRelease(value);
    return;
  }
  // An expression with no calculator value is set as its printed text; a null text is replaced by
  // an empty one.
  char16_t* text = CasExpressionText(casValue, casContext);
  formula->SetText(text ? text : u"");
  FreeText(text);
}
