/*
 * Implements the nodes that wrap a single row in marks: absolute value, quotes, strings, units and
 * containers with a free choice of brackets. Each one writes its marks around the row's text,
 * leaves room for them in Layout and draws them in PaintDecoration. Two pairs must stay in step:
 * AppendText with LocateTextOffset on the number of characters, and Layout with PaintDecoration on
 * the space the marks take. Layout reads the row's finished size, so the row has to be laid out
 * first, and without a row it leaves the node's size as it was.
 */
#include "eqw/nodes/eqw5nodeenclosing.h"

#include <string>

#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/mathdrawing.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"
#include "eqw/nodes/nodemetrics.h"
#include "language/units/unitexpr.h"
#include "ui/gfx/arcs.h"
#include "ui/windows/window.h"

namespace {

const int32_t BRACKET_SPACE = 5;  // the width a stretched parenthesis or brace takes

// Just these characters are drawn as strokes stretched to the node's height. Any other bracket is
// an ordinary glyph with the font's width.
bool IsStrokeOpening(char16_t c) { return c == u'(' || c == u'{'; }
bool IsStrokeClosing(char16_t c) { return c == u')' || c == u'}'; }

// One character as a glyph string.
void DrawCharacter(Cwindow* window, char16_t c, int32_t x, int32_t top, uint32_t colour,
                   const LayoutContext* context) {
  // The closing zero is needed because DrawGlyphString takes a string rather than a single
  // character.
  const char16_t text[2] = {c, 0};
  DrawGlyphString(window, text, x, top, colour, context);
}

}  // namespace

CEqw5NodeEnclosing::CEqw5NodeEnclosing(CEqw5Node* row) {
  // The row may be null: CloneShallow and the Read methods start from a node without one.
  if (row) AddChild(row, this, -1);
}

void CEqw5NodeEnclosing::Serialize(EqwTextBuffer* out) {
  // KindCode is virtual, so this one body writes the right kind for each derived class. The
  // container overrides it because it has two characters to store as well.
  out->AppendUnit(static_cast<char16_t>(KindCode()));
  SerializeChildren(this, out);
}

void CEqw5NodeEnclosing::AppendBetween(const char16_t* prefix, const char16_t* suffix, EqwTextBuffer* out,
                                       TextMark* mark) {
  // The marks are written even when the row is missing, so the prefix and suffix lengths given to
  // LocateBetween hold in that case too.
  out->AppendString(prefix);
  if (firstChild) firstChild->AppendText(out, mark);
  out->AppendString(suffix);
}

int CEqw5NodeEnclosing::LocateBetween(int32_t prefix, int32_t suffix, uint32_t target, int32_t* count,
                                      EqwCursor* cursor) {
  *count += prefix;
  // On a hit the suffix is not added, as the position lies before it. On a miss the count has
  // passed the whole node and is ready for the next sibling.
  if (firstChild && firstChild->LocateTextOffset(target, count, cursor)) return 1;
  *count += suffix;
  return 0;
}

// ---- Absolute value ----

int32_t CEqw5NodeAbs::KindCode() const { return EQW_KIND_ABS; }

void CEqw5NodeAbs::AppendText(EqwTextBuffer* out, TextMark* mark) { AppendBetween(u"ABS(", u")", out, mark); }

int CEqw5NodeAbs::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  // 4 is the length of "ABS(" and 1 that of ")". A change to the text in AppendText needs the same
  // change here.
  return LocateBetween(4, 1, target, count, cursor);
}

CEqw5Node* CEqw5NodeAbs::CloneShallow() const { return new CEqw5NodeAbs(); }

void CEqw5NodeAbs::Layout(Cwindow*, LayoutContext*) {
  CEqw5Node* row = firstChild;
  if (!row) return;
  // Leaves 3 pixels at each side for the bars and 1 above and below: a row of 40 by 16 with
  // baseline 12 gives a node of 46 by 18 with baseline 13.
  row->x = 3;
  row->y = 1;
  width = row->width + 6;
  height = row->height + 2;
  baseline = row->baseline + 1;
}

CEqw5Node* CEqw5NodeAbs::Read(EqwNodeStream* stream) { return ReadOneRowNode(new CEqw5NodeAbs(), stream); }

// ---- Quote, back quote and string ----

void CEqw5NodeQuoted::AppendText(EqwTextBuffer* out, TextMark* mark) {
  out->AppendUnit(QuoteChar());
  if (firstChild) firstChild->AppendText(out, mark);
  out->AppendUnit(QuoteChar());
}

int CEqw5NodeQuoted::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  return LocateBetween(1, 1, target, count, cursor);
}

void CEqw5NodeQuoted::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* row = firstChild;
  if (!row) return;
  // The quote is as wide as its glyph in the current style, so the same context is needed when
  // painting, or the marks will not meet the row.
  int32_t d = CharWidth(QuoteChar(), StyleFontSize(context));
  row->x = d;
  row->y = 0;
  width = row->width + 2 * d;
  height = row->height;
  baseline = row->baseline;
}

int32_t CEqw5NodeQuote::KindCode() const { return EQW_KIND_QUOTE; }
CEqw5Node* CEqw5NodeQuote::CloneShallow() const { return new CEqw5NodeQuote(); }
CEqw5Node* CEqw5NodeQuote::Read(EqwNodeStream* stream) { return ReadOneRowNode(new CEqw5NodeQuote(), stream); }

int32_t CEqw5NodeBackQuote::KindCode() const { return EQW_KIND_BACK_QUOTE; }
CEqw5Node* CEqw5NodeBackQuote::CloneShallow() const { return new CEqw5NodeBackQuote(); }
CEqw5Node* CEqw5NodeBackQuote::Read(EqwNodeStream* stream) {
  return ReadOneRowNode(new CEqw5NodeBackQuote(), stream);
}

int32_t CEqw5NodeString::KindCode() const { return EQW_KIND_STRING; }
CEqw5Node* CEqw5NodeString::CloneShallow() const { return new CEqw5NodeString(); }
CEqw5Node* CEqw5NodeString::Read(EqwNodeStream* stream) { return ReadOneRowNode(new CEqw5NodeString(), stream); }

// ---- Unit ----

int32_t CEqw5NodeUnit::KindCode() const { return EQW_KIND_UNIT; }

// A unit is written as the language prints it, 5_m or 1_m/s, when the language reads exactly its
// text as the unit, what follows included; otherwise between parentheses.
bool CEqw5NodeUnit::IsBareName() const {
  const CEqw5Node* row = firstChild;
  // Only a row made of one text node can be bare. A leading parenthesis is refused because the
  // text would then look like the bracketed form.
  const CEqw5NodeText* t = row && row->ChildCount() == 1 ? AsText(row->firstChild) : nullptr;
  if (!t || t->Count() == 0 || t->text.Data()[0] == u'(') return false;
  const CEqw5NodeText* after = AsText(next);
  // An empty text followed by another node hides what really comes next, so the bracketed form is
  // chosen.
  if (after && after->Count() == 0 && after->next) return false;
  std::u16string joined(t->text.Data(), t->Count());
  if (after) joined.append(after->text.Data(), after->Count());
  int8_t factors[UNIT_FACTOR_BYTES_MAX];
  int32_t bytes = 0;
  // The following text is scanned too, because it could be read as part of the unit. For "m"
  // followed by "/s" the scan runs over all three characters instead of one, so the unit is
  // written "_(m)" and keeps its end.
  return ScanUnitExpression(joined.c_str(), factors, &bytes, UNIT_FACTOR_BYTES_MAX) == t->Count();
}

void CEqw5NodeUnit::AppendText(EqwTextBuffer* out, TextMark* mark) {
  if (IsBareName())
    AppendBetween(u"_", u"", out, mark);
  else
    AppendBetween(u"_(", u")", out, mark);
}

int CEqw5NodeUnit::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  // Asks IsBareName just as AppendText does, giving 1 and 0 for "_" or 2 and 1 for "_(" and ")".
  // The answer depends on the next sibling, so lengths must not be kept across an edit.
  return IsBareName() ? LocateBetween(1, 0, target, count, cursor) : LocateBetween(2, 1, target, count, cursor);
}

CEqw5Node* CEqw5NodeUnit::CloneShallow() const { return new CEqw5NodeUnit(); }

void CEqw5NodeUnit::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* row = firstChild;
  if (!row) return;
  int32_t u = CharWidth(u'_', StyleFontSize(context));
  // Parentheses are shown only while editing, whatever the text form uses. With an underscore 8
  // wide and a row 20 wide, the node is 38 wide when editing and 28 otherwise.
  if (context && context->editing) {
    row->x = u + BRACKET_SPACE;
    row->y = 1;
    width = row->x + row->width + BRACKET_SPACE;
    height = row->height + 2;
    baseline = row->baseline + 1;
  } else {
    row->x = u;
    row->y = 0;
    width = u + row->width;
    height = row->height;
    baseline = row->baseline;
  }
}

CEqw5Node* CEqw5NodeUnit::Read(EqwNodeStream* stream) { return ReadOneRowNode(new CEqw5NodeUnit(), stream); }

// ---- Container ----

int32_t CEqw5NodeContainer::KindCode() const { return EQW_KIND_CONTAINER; }

void CEqw5NodeContainer::AppendText(EqwTextBuffer* out, TextMark* mark) {
  if (opening) out->AppendUnit(opening);
  if (firstChild) firstChild->AppendText(out, mark);
  if (closing) out->AppendUnit(closing);
}

int CEqw5NodeContainer::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  // A zero character means no bracket on that side, and it adds nothing to the text or the count.
  return LocateBetween(opening ? 1 : 0, closing ? 1 : 0, target, count, cursor);
}

void CEqw5NodeContainer::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_CONTAINER);
  out->AppendUnit(opening);
  out->AppendUnit(closing);
  SerializeChildren(this, out);
}

CEqw5Node* CEqw5NodeContainer::CloneShallow() const { return new CEqw5NodeContainer(opening, closing); }

void CEqw5NodeContainer::Layout(Cwindow*, LayoutContext* context) {
  CEqw5Node* row = firstChild;
  if (!row) return;
  int32_t size = StyleFontSize(context);
  int32_t left = 0;
  bool bracketed = false;
  // One stretched bracket is enough to add a pixel above and below, whichever side it is on. A row
  // of 40 by 16 between parentheses becomes 50 by 18; with an opening one alone it is 45 by 18.
  if (opening) {
    bracketed = IsStrokeOpening(opening);
    left = bracketed ? BRACKET_SPACE : CharWidth(opening, size);
  }
  int32_t right = 0;
  if (closing) {
    if (IsStrokeClosing(closing))
      bracketed = true, right = BRACKET_SPACE;
    else
      right = CharWidth(closing, size);
  }
  row->x = left;
  row->y = bracketed ? 1 : 0;
  width = left + row->width + right;
  height = row->height + (bracketed ? 2 : 0);
  baseline = row->baseline + (bracketed ? 1 : 0);
}

CEqw5Node* CEqw5NodeContainer::Read(EqwNodeStream* stream) {
  // The two bracket characters come before the row, in the order Serialize writes them, and both
  // must be present before they are read.
  if (stream->Left() < 2) return nullptr;
  char16_t opening = stream->position[0];
  char16_t closing = stream->position[1];
  stream->position += 2;
  return ReadOneRowNode(new CEqw5NodeContainer(opening, closing), stream);
}

// ---- Painting ----

void CEqw5NodeAbs::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t,
                                   LayoutContext*) {
  if (!window) return;
  // Both bars lie inside the 3-pixel margins left by Layout: in a node 46 wide they stand at 0 and
  // 44, and the row covers 3 to 42.
  window->DrawVLine(px, py, py + height - 1, uint16_t(colour));
  window->DrawVLine(px + width - 2, py, py + height - 1, uint16_t(colour));
}

void CEqw5NodeQuoted::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t,
                                      LayoutContext* context) {
  if (!window || !firstChild) return;
  DrawCharacter(window, QuoteChar(), px, py, colour, context);
  // The closing quote starts where the row ends, which is the second of the two glyph widths
  // reserved by Layout.
  DrawCharacter(window, QuoteChar(), px + firstChild->x + firstChild->width, py, colour, context);
}

void CEqw5NodeUnit::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t,
                                    LayoutContext* context) {
  if (!window) return;
  int32_t size = StyleFontSize(context);
  DrawCharacter(window, u'_', px, py + baseline - TextBaseline(size), colour, context);
  // This must be the same test as in Layout, which reserves room for the parentheses only then.
  // The pair starts after the underscore, so its width is the node's less u.
  if (context && context->editing) {
    int32_t u = CharWidth(u'_', size);
    DrawParenthesisPair(window, px + u, py, width - u, height, colour);
  }
}

void CEqw5NodeContainer::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t colour, uint32_t,
                                         LayoutContext* context) {
  if (!window || !firstChild) return;
  // Stretched brackets get the whole box and a flag for the side to draw. Any other opening
  // character is placed by the font's baseline, to stand level with the row's text.
  if (opening == u'(')
    DrawParenthesis(window, px, py, width, height, uint16_t(colour), 1);
  else if (opening == u'{')
    DrawCurlyBrace(window, px, py, width, height, colour, true);
  else if (opening != 0)
    DrawCharacter(window, opening, px, py + baseline - TextBaseline(StyleFontSize(context)), colour, context);
  if (closing == u')')
    DrawParenthesis(window, px, py, width, height, uint16_t(colour), 0);
  else if (closing == u'}')
    DrawCurlyBrace(window, px, py, width, height, colour, false);
  else if (closing != 0)
    DrawCharacter(window, closing, px + firstChild->x + firstChild->width, py, colour, context);
}
