/*
 * Finds, edits, lays out, paints and stores the word runs in a tree of paragraphs, paragraph lines
 * and runs. The free functions step to neighbouring lines, children and runs across line and
 * paragraph borders, and the edit methods use them to reach the word before or after. The methods
 * share spaceAfter: edits and Read set it to 0 or 1 and Layout replaces a positive value by the
 * space's width, so code tests its sign, not its amount. Inserting and merging run between Hold
 * and Release and report moved characters through TextChanged before a run is deleted.
 */
#include "eqw/nodes/eqw5nodeformattedtext.h"

#include <algorithm>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/nodemetrics.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/windows/window.h"

namespace {

bool IsLine(const CEqw5Node* n) { return n && n->KindCode() == EQW_KIND_PARAGRAPH_LINE; }
bool IsParagraph(const CEqw5Node* n) { return n && n->KindCode() == EQW_KIND_PARAGRAPH; }

// The advance of one character in the face chosen by the bold, italic and mono bits; it starts at
// 0 in case the lookup leaves it unset.
int32_t GlyphAdvance(char16_t c, int32_t size, uint32_t attributes) {
  int32_t advance = 0;
  GetGlyphWithFallback(c, size, (attributes & TEXT_BOLD) ? 1 : 0, (attributes & TEXT_ITALIC) ? 1 : 0,
                       (attributes & TEXT_MONO) ? 1 : 0, &advance, nullptr, nullptr);
  return advance;
}

}  // namespace

// Null for a null node as well as for a node of another kind, so the searches below can pass on
// what they find unchecked.
CEqw5NodeFormattedText* AsRun(CEqw5Node* node) {
  return node && node->KindCode() == EQW_KIND_FORMATTED_TEXT ? static_cast<CEqw5NodeFormattedText*>(node) : nullptr;
}

// A sibling decides alone: if it is not a run the answer is null, even when a run stands further
// back. A node that opens its line looks at the last child of the line before, so a word may
// continue across a line break within the paragraph.
CEqw5NodeFormattedText* PreviousRunInParagraph(CEqw5Node* node) {
  if (!node) return nullptr;
  if (node->previous) return AsRun(node->previous);
  CEqw5Node* line = node->parent;
  if (!IsLine(line) || !IsLine(line->previous)) return nullptr;
  return AsRun(line->previous->LastChild());
}

CEqw5NodeFormattedText* NextRunInParagraph(CEqw5Node* node) {
  if (!node) return nullptr;
  if (node->next) return AsRun(node->next);
  CEqw5Node* line = node->parent;
  if (!IsLine(line) || !IsLine(line->next)) return nullptr;
  return AsRun(line->next->firstChild);
}

// Past the last line of a paragraph the search goes on through the following paragraphs and passes
// over those without lines. A line whose parent is not a paragraph has no lines beyond its own
// siblings.
CEqw5Node* NextLineInDocument(CEqw5Node* line) {
  if (!line) return nullptr;
  if (line->next) return line->next;
  CEqw5Node* paragraph = line->parent;
  for (CEqw5Node* p = IsParagraph(paragraph) ? paragraph->next : nullptr; p; p = p->next)
    if (p->firstChild) return p->firstChild;
  return nullptr;
}

CEqw5Node* PreviousLineInDocument(CEqw5Node* line) {
  if (!line) return nullptr;
  if (line->previous) return line->previous;
  CEqw5Node* paragraph = line->parent;
  for (CEqw5Node* p = IsParagraph(paragraph) ? paragraph->previous : nullptr; p; p = p->previous)
    if (p->firstChild) return p->LastChild();
  return nullptr;
}

// Passes over empty lines. A node whose parent is not a paragraph line gets its sibling or null,
// so the search does not climb out of nested rows.
CEqw5Node* NextLineChild(CEqw5Node* node) {
  if (!node) return nullptr;
  if (node->next) return node->next;
  if (!IsLine(node->parent)) return nullptr;
  for (CEqw5Node* l = NextLineInDocument(node->parent); l; l = NextLineInDocument(l))
    if (l->firstChild) return l->firstChild;
  return nullptr;
}

CEqw5Node* PreviousLineChild(CEqw5Node* node) {
  if (!node) return nullptr;
  if (node->previous) return node->previous;
  if (!IsLine(node->parent)) return nullptr;
  for (CEqw5Node* l = PreviousLineInDocument(node->parent); l; l = PreviousLineInDocument(l))
    if (l->firstChild) return l->LastChild();
  return nullptr;
}

CEqw5NodeFormattedText* NextRunInDocument(CEqw5Node* node) {
  for (CEqw5Node* n = NextLineChild(node); n; n = NextLineChild(n))
    if (CEqw5NodeFormattedText* run = AsRun(n)) return run;
  return nullptr;
}

CEqw5NodeFormattedText* PreviousRunInDocument(CEqw5Node* node) {
  for (CEqw5Node* n = PreviousLineChild(node); n; n = PreviousLineChild(n))
    if (CEqw5NodeFormattedText* run = AsRun(n)) return run;
  return nullptr;
}

// The two loops test different runs, because the space belongs to the run it follows: going back
// it is the earlier run's flag that separates, going forward the flag of the last run taken so
// far. With "foo" glued to "bar", a space after "bar" and then "baz", a start at "bar" selects
// "foobar".
void SelectWord(CEqw5NodeFormattedText* run, EqwCursor* start, EqwCursor* end) {
  CEqw5NodeFormattedText* first = run;
  for (CEqw5NodeFormattedText* p = PreviousRunInParagraph(first); p && p->spaceAfter < 1; p = PreviousRunInParagraph(first))
    first = p;
  CEqw5NodeFormattedText* last = run;
  for (CEqw5NodeFormattedText* n = NextRunInParagraph(last); n && last->spaceAfter < 1; n = NextRunInParagraph(last))
    last = n;
  start->Init(first, 0);
  end->Init(last, -1);
}

// ---- The run ----

CEqw5NodeFormattedText::CEqw5NodeFormattedText(const TextFormat& f, int32_t space) : format(f), spaceAfter(space) {}

CEqw5NodeFormattedText::CEqw5NodeFormattedText(const TextFormat& f, int32_t space, const char16_t* chars,
                                               uint32_t maxCount)
    : CEqw5NodeText(chars, maxCount), format(f), spaceAfter(space) {}

CEqw5NodeFormattedText::CEqw5NodeFormattedText(const TextFormat& f, int32_t space, const char16_t* chars)
    : CEqw5NodeText(chars), format(f), spaceAfter(space) {}

CEqw5NodeFormattedText::CEqw5NodeFormattedText(const TextFormat& f, int32_t space, const EqwTextBuffer& chars)
    : CEqw5NodeText(chars), format(f), spaceAfter(space) {}

int32_t CEqw5NodeFormattedText::KindCode() const { return EQW_KIND_FORMATTED_TEXT; }

// The space adds one character whatever its laid-out width is. LocateTextOffset must count it the
// same way, or offsets after this run would shift.
void CEqw5NodeFormattedText::AppendText(EqwTextBuffer* out, TextMark* mark) {
  CEqw5NodeText::AppendText(out, mark);
  if (spaceAfter > 0) out->AppendUnit(u' ');
}

// The space is counted but not offered as a cursor place; the 0 lets the search continue behind
// this run with the count already raised.
int CEqw5NodeFormattedText::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  if (CEqw5NodeText::LocateTextOffset(target, count, cursor)) return 1;
  if (spaceAfter > 0) *count += 1;
  return 0;
}

// Kind unit, format bytes, one unit for the space, the length in two units, then the characters.
// Only the presence of the space is stored, since Layout measures its width anew. Read expects
// this same order, starting behind the kind unit.
void CEqw5NodeFormattedText::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_FORMATTED_TEXT);
  uint8_t bytes[TEXT_FORMAT_BYTES];
  EncodeTextFormat(format, bytes);
  out->AppendBytes(bytes, TEXT_FORMAT_BYTES);
  out->AppendUnit(spaceAfter > 0 ? u' ' : u'x');
  out->AppendU32(text.length);
  out->AppendBuffer(text);
}

CEqw5Node* CEqw5NodeFormattedText::Read(EqwNodeStream* stream) {
  // In 16-bit units: the format bytes, one for the space flag and two for the length. Checking the
  // sum once covers the reads up to the characters.
  constexpr uint64_t FIXED_UNITS = TEXT_FORMAT_BYTES / 2 + 1 + 2;
  if (stream->Left() < FIXED_UNITS) return nullptr;
  uint8_t bytes[TEXT_FORMAT_BYTES];
  ReadBytes(&stream->position, bytes, TEXT_FORMAT_BYTES);
  TextFormat f;
  DecodeTextFormat(bytes, &f);
  // Any unit other than a space reads as no space; the 1 stands in for the width until the next
  // layout.
  int32_t space = *stream->position++ == u' ' ? 1 : 0;
  uint32_t count = ReadU32(&stream->position);
  // The count comes from the stream, so it is held against what is left before any character is
  // read; no run exists yet that would have to be freed.
  if (count > stream->Left()) return nullptr;
  auto* run = new CEqw5NodeFormattedText(f, space, stream->position, count);
  stream->position += count;
  return run;
}

int CEqw5NodeFormattedText::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  CEqw5NodeFormattedText* before = AsRun(previous);
  if (cursor->node != this && px <= width && before && before->spaceAfter <= 0 && text.length > 0) {
    // Position 0 is the end of the glued run before: entering there would not move the caret.
    uint32_t p = 1;
    // Looks from the right for the last character position at or left of px. The test runs before
    // the decrement, so three characters try positions 2 and 1 and never 0; a single character
    // skips the loop and keeps p at 1.
    for (uint32_t i = text.length; i-- > 1;) {
      if (CharX(i) <= px) {
        p = i;
        break;
      }
    }
    cursor->Set(this, static_cast<int32_t>(p));
    return 1;
  }
  return CEqw5NodeText::EnterFromLeft(px, py, cursor);
}

// Puts the typed text in at the caret, or at the end when the cursor stands in another node or
// there is no edit context. With "abcd" and a space after it, the caret at 2 and "x y" typed, this
// run becomes "abx" with a space and a new run "ycd" takes over the old space; the caret ends at
// 1, behind the "y".
int CEqw5NodeFormattedText::InsertText(const char16_t* typed, EqwEditContext* edit) {
  if (!typed || !typed[0]) return 0;
  EqwCursor* cursor = edit ? edit->cursors[0] : nullptr;
  uint32_t p = cursor && cursor->node == this ? std::min(cursor->offset, text.length) : text.length;
  if (edit) edit->Hold();
  EqwTextBuffer tail;
  // The characters behind the caret must be copied before Erase cuts them off; they belong behind
  // the typed text, which may end in another run.
  tail.InitFromChars(text.UnitPointer(p), text.length - p);
  text.Erase(p, UINT32_MAX);
  // The space that followed this run must follow the last run in the end, so it is taken off here
  // and given back after the loop.
  int32_t remembered = spaceAfter;
  spaceAfter = 0;
  CEqw5NodeFormattedText* current = this;
  uint32_t from = 0;
  for (uint32_t i = 0; typed[i]; ++i) {
    char16_t c = typed[i];
    if (c != u' ' && c != u'\n') continue;
    current->text.AppendChars(typed + from, i - from);
    from = i + 1;
    // Each space closes the current run, even an empty one, so two spaces in a row leave an empty
    // run between them.
    if (c == u' ') {
      current->spaceAfter = 1;
      auto* run = new CEqw5NodeFormattedText(format, 0);
      InsertAfter(run, current);
      current = run;
      continue;
    }
    CEqw5Node* line = current->parent;
    // When there is no paragraph to split, the break itself is dropped, because from already
    // points behind it, and typing continues in the same run.
    CEqw5Node* paragraph = line ? line->parent : nullptr;
    if (!IsLine(line) || !IsParagraph(paragraph)) continue;  // a run outside a document has no paragraphs
    CEqw5Node* split = paragraph->CloneShallow();
    InsertAfter(split, paragraph);
    // The new line goes into the split paragraph before the lines that followed, which keeps it
    // first. The rest of the current line then moves into it.
    auto* newLine = new CEqw5NodeParagraphLine();
    AddChild(newLine, split, -1);
    MoveRunInto(line->next, nullptr, split, -1);
    MoveRunInto(current->next, nullptr, newLine, 0);
    // Added at position 0 after the move, so the next typed characters stand ahead of the nodes
    // that came behind the caret.
    auto* run = new CEqw5NodeFormattedText(format, 0);
    AddChild(run, newLine, 0);
    current = run;
  }
  current->text.AppendString(typed + from);
  // Measured before the tail is appended, so d is the caret's place and also the new start of the
  // tail.
  uint32_t d = current->text.length;
  if (edit) {
    // The tail's positions go from p in this run to d in current. In the "abcd" example the shift
    // is 1 - 2 = -1: the place before "d" was 3 and is 2 in "ycd".
    edit->TextChanged(this, p, true, static_cast<int32_t>(d) - static_cast<int32_t>(p), current);
    cursor->node = current;
    cursor->offset = d;
  }
  current->text.AppendBuffer(tail);
  tail.Free();
  if (remembered > 0) current->spaceAfter = 1;
  if (edit) edit->Release();
  return 0;
}

// At position 0 there are three cases. Without a run before it in the paragraph, the general node
// behaviour applies. A glued run before it loses its last character, as the caret sits inside one
// word. A space before it is removed by itself, and the two runs merge if their formats are equal.
int CEqw5NodeFormattedText::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  EqwCursor* cursor = edit ? edit->cursors[0] : nullptr;
  if (!cursor || cursor->node != this || cursor->offset != 0) return CEqw5NodeText::DeleteBackward(from, edit);
  CEqw5NodeFormattedText* before = PreviousRunInParagraph(this);
  if (!before) return CEqw5Node::DeleteBackward(from, edit);
  if (before->spaceAfter < 1) {
    cursor->Set(before, -1);
    return before->DeleteBackward(nullptr, edit);
  }
  // The flag has to be cleared first, as MergeAdjacentText stops at a run that still has its
  // space.
  before->spaceAfter = 0;
  cursor->Set(this, 0);
  MergeAdjacentText(edit);
  return 1;
}

int CEqw5NodeFormattedText::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  EqwCursor* cursor = edit ? edit->cursors[0] : nullptr;
  if (!cursor || cursor->node != this || cursor->offset < text.length) return CEqw5NodeText::DeleteForward(from, edit);
  // At the end of the run the space is the next character to go; a glued neighbour is reached only
  // when there is none.
  if (spaceAfter > 0) {
    spaceAfter = 0;
    MergeAdjacentText(edit);
    return 1;
  }
  CEqw5NodeFormattedText* after = NextRunInParagraph(this);
  if (!after) return CEqw5Node::DeleteForward(from, edit);
  // Placed without normalising: position 0 of a glued run would fall back to this run's end.
  cursor->node = after;
  cursor->offset = 0;
  // The hold keeps the caret at position 0 of the next run while that run deletes. Release pairs
  // with it, so the answer is stored first and returned afterwards.
  ++cursor->hold;
  int answer = after->DeleteForward(nullptr, edit);
  cursor->Release();
  return answer;
}

CEqw5Node* CEqw5NodeFormattedText::CloneShallow() const {
  return new CEqw5NodeFormattedText(format, spaceAfter, text);
}

void CEqw5NodeFormattedText::Layout(Cwindow*, LayoutContext*) {
  placeholderKind = 0;
  int32_t size = EffectiveSize(format);
  uint32_t styles = format.attributes;
  ResizeWidths();
  width = 0;
  for (uint32_t i = 0; i < text.length; ++i) {
    // Widths are kept as bytes, so a wider advance is cut to 255, and the total adds the same cut
    // value to agree with the single widths.
    int32_t advance = std::clamp(GlyphAdvance(text.data[i], size, styles), 0, 255);
    if (i < widthCount) widths[i] = static_cast<uint8_t>(advance);
    width += advance;
  }
  int32_t single = GetLineHeight(size);
  height = single;
  baseline = TextBaseline(size);
  // With a single height of 20, spacing 1 gives height 30 and moves the baseline down by 10;
  // spacing 2 gives height 26 and leaves the baseline where it was.
  if (format.lineSpacing == 1) {
    height += single / 2;
    baseline += single / 2;
  } else if (format.lineSpacing == 2) {
    height += single / 3;
  }
  // At least one pixel, so that a face without a space glyph does not lose the space.
  if (spaceAfter > 0) spaceAfter = std::max(GlyphAdvance(u' ', size, styles), 1);
}

// A run without characters paints nothing, not even its background. The fill goes into the list
// ahead of the text that lies on it.
void CEqw5NodeFormattedText::PaintItems(int32_t px, int32_t py, EqwPaintList* out) const {
  if (text.length == 0) return;
  uint16_t background = EffectiveBackgroundColour(format);
  if (!format.followBackground) out->push_back({EqwPaintItem::FILL, px, py, width, height, nullptr, 0, background});
  int32_t b = TextBaseline(EffectiveSize(format));
  int32_t offset = baseline - b;
  if (format.lineSpacing == 1) offset = 0;
  if (format.lineSpacing == 2) offset = (baseline - b) + height / 3;
  // Text colour in the lower 16 bits, background in the upper 16. The item refers to this run's
  // own characters, so the list must be used before the text changes or the run is deleted.
  uint32_t colours = EffectiveTextColour(format) | uint32_t(background) << 16;
  out->push_back({EqwPaintItem::TEXT, px, py + offset, 0, 0, text.Data(), EffectiveAttributes(format), colours});
}

// The colours handed in are ignored: a run paints with those of its own format.
void CEqw5NodeFormattedText::PaintDecoration(Cwindow* window, int32_t px, int32_t py, uint32_t, uint32_t,
                                             LayoutContext*) {
  EqwPaintList items;
  PaintItems(px, py, &items);
  DrawPaintItems(window, items);
}

void CEqw5NodeFormattedText::ApplyFormat(const TextFormat& source, uint32_t mask) {
  ApplyTextFormatBits(&format, source, mask);
}

// This run survives and absorbs its neighbours, so a caller's pointer to it stays valid. Only
// glued runs of equal format join: called on "o" between "fo" and "bar" it becomes "foobar".
void CEqw5NodeFormattedText::MergeAdjacentText(EqwEditContext* edit) {
  if (edit) edit->Hold();
  for (;;) {
    CEqw5NodeFormattedText* before = PreviousRunInParagraph(this);
    if (!before || before->spaceAfter > 0 || !TextFormatsEqual(before->format, format)) break;
    uint32_t a = before->text.length;
    uint32_t own = text.length;
    text.InsertBuffer(0, before->text);
    if (text.length != own + a) break;  // no room: the two stay glued, nothing is lost
    if (edit) {
      // Positions in this run shift first, and only then do those of before come in unshifted; the
      // other way round they would be moved twice. With "foo" before "bar", offset 1 here becomes
      // 4 and offset 2 in "foo" stays 2.
      edit->TextChanged(this, 0, false, static_cast<int32_t>(a), nullptr);
      edit->TextChanged(before, 0, false, 0, this);
    }
    delete before;
  }
  while (spaceAfter <= 0) {
    CEqw5NodeFormattedText* after = NextRunInParagraph(this);
    if (!after || !TextFormatsEqual(after->format, format)) break;
    uint32_t a = text.length;
    text.AppendBuffer(after->text);
    if (text.length != a + after->text.length) break;
    if (edit) edit->TextChanged(after, 0, false, static_cast<int32_t>(a), this);
    // Taking over the neighbour's space also ends the loop, as the word is complete there.
    if (after->spaceAfter > 0) spaceAfter = 1;
    delete after;
  }
  if (edit) edit->Release();
}
