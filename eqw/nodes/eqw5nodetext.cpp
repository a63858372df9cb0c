/*
 * Keeps a run of characters as a formula node: it stores, serializes and measures the run and
 * moves the caret through it. Layout chooses between the characters and a substitute string and
 * leaves the width, placeholderKind and character widths that hit tests and caret moves read, so
 * after an edit pixel results are stale until the next layout. Caret moves that cannot end here go
 * to the parent in its coordinates. Deletions and merges tell the edit context about moved
 * positions before the character or the joined sibling goes.
 */
#include "eqw/nodes/eqw5nodetext.h"

#include "core/memory.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/nodemetrics.h"
#include "ui/fonts/fontengine.h"

// Layout indexes this table with placeholderKind, so the order must match the numbers from
// LimitDirectionKind and from the owner's PlaceholderKind.
const char16_t* const PLACEHOLDER_TEXTS[PLACEHOLDER_KIND_COUNT] = {
    u"", u"\u25A3", u"\u25A1", u"\u00B1", u"\u00B1", u"+", u"-", u"",
};

namespace {

// Squared distance from a point to a caret one pixel wide and height tall. The sum is 64-bit
// because two saturated squares could overflow 32 bits.
int32_t SegmentDistance(int32_t x, int32_t y, int32_t caretX, int32_t height) {
  int64_t sum = int64_t(CEqw5Node::SaturatedSquare(CEqw5Node::IntervalGap(x, caretX, 1))) +
                CEqw5Node::SaturatedSquare(CEqw5Node::IntervalGap(y, 0, height));
  return sum > EQW_FAR ? EQW_FAR : static_cast<int32_t>(sum);
}

bool TextEquals(const EqwTextBuffer& t, const char16_t* s) {
  // The buffer is compared by its length, so "10" does not match "1": the loop ends at i = 1 while
  // the length is 2.
  uint32_t i = 0;
  for (; s[i]; ++i)
    if (i >= t.length || t.data[i] != s[i]) return false;
  return i == t.length;
}

// A limit's direction shown as a sign outside editing: the text must be the only child of the
// limit's last row.
int32_t LimitDirectionKind(const CEqw5NodeText* t, const LayoutContext* context) {
  // A missing context counts as not editing, so the sign is still chosen.
  if (context && context->editing) return 0;
  const CEqw5Node* row = t->parent;
  if (!row || row->KindCode() != EQW_KIND_LINE || !row->parent) return 0;
  if (row->parent->KindCode() != EQW_KIND_LIMIT || row->next) return 0;
  if (t->previous || t->next) return 0;
  if (TextEquals(t->text, u"1")) return 5;
  if (TextEquals(t->text, u"0")) return 7;
  // Both the ASCII hyphen and the Unicode minus sign U+2212 are accepted.
  if (TextEquals(t->text, u"-1") || TextEquals(t->text, u"\u22121")) return 6;
  return 0;
}

// Which placeholder an empty text shows: only while editing, only as the first child of its row.
int32_t EmptyPlaceholderKind(CEqw5NodeText* t, const LayoutContext* context) {
  if (!context || !context->editing || !t->parent || t->previous) return 0;
  CEqw5Node* row = t->parent;
  CEqw5Node* owner = row->parent;
  if (owner && owner->KindCode() == EQW_KIND_STRING) return 0;
  // An only child asks the owner which box its row shows; a row without an owner shows none.
  if (!t->next) return owner ? owner->PlaceholderKind(row) : 0;
  int32_t k = t->next->KindCode();
  // These kinds follow something they apply to, so an empty text before them still shows a box,
  // kind 1 when the row has no owner.
  if (k == EQW_KIND_POWER || k == EQW_KIND_POWER_TEXT || k == EQW_KIND_WHERE)
    return owner ? owner->PlaceholderKind(row) : 1;
  return 0;
}

}  // namespace

CEqw5NodeText* AsText(CEqw5Node* node) {
  return node && node->IsTextNode() ? static_cast<CEqw5NodeText*>(node) : nullptr;
}

const CEqw5NodeText* AsText(const CEqw5Node* node) {
  return node && node->IsTextNode() ? static_cast<const CEqw5NodeText*>(node) : nullptr;
}

uint32_t TextCount(const CEqw5Node* node) {
  const CEqw5NodeText* t = AsText(node);
  return t ? t->Count() : 0;
}

CEqw5NodeText::CEqw5NodeText() { text.Init(); }

CEqw5NodeText::CEqw5NodeText(const char16_t* chars, uint32_t maxCount) { text.InitFromChars(chars, maxCount); }

CEqw5NodeText::CEqw5NodeText(const char16_t* chars) { text.InitFromString(chars); }

CEqw5NodeText::CEqw5NodeText(const EqwTextBuffer& chars) { text.InitCopy(chars); }

CEqw5NodeText::~CEqw5NodeText() {
  MemFree(widths);
  text.Free();
}

int32_t CEqw5NodeText::KindCode() const { return EQW_KIND_TEXT; }

void CEqw5NodeText::AppendText(EqwTextBuffer* out, TextMark* mark) {
  // Must run before the append, while out->length is still where this text starts: with 4 units
  // written and the cursor at 2, the mark becomes 6.
  if (mark && mark->cursor.node == this) mark->offset = static_cast<int32_t>(out->length + mark->cursor.offset);
  out->AppendBuffer(text);
}

// count is the number of characters passed before this node. With 3 passed and 4 here, target 5
// gives offset 2 and target 7 the end of this text; target 8 raises count to 7 and answers 0, so
// the search goes on.
int CEqw5NodeText::LocateTextOffset(uint32_t target, int32_t* count, EqwCursor* cursor) {
  int64_t before = *count;
  if (before >= int64_t(target)) {
    cursor->Set(this, 0);
    return 1;
  }
  if (before + text.length < int64_t(target)) {
    cursor->Set(this, -1);
    *count += static_cast<int32_t>(text.length);
    return 0;
  }
  cursor->Set(this, static_cast<int32_t>(target - before));
  return 1;
}

void CEqw5NodeText::Serialize(EqwTextBuffer* out) {
  out->AppendUnit(EQW_KIND_TEXT);
  out->AppendU32(text.length);
  out->AppendBuffer(text);
}

CEqw5Node* CEqw5NodeText::Read(EqwNodeStream* stream) {
  // The count takes two 16-bit units; it is then checked against what is left, so a damaged stream
  // cannot make the constructor read past its end.
  if (stream->Left() < 2) return nullptr;
  uint32_t count = ReadU32(&stream->position);
  if (count > stream->Left()) return nullptr;
  auto* node = new CEqw5NodeText(stream->position, count);
  stream->position += count;
  return node;
}

uint32_t CEqw5NodeText::CharIndexAtX(int32_t px) const {
  if (ShowsSubstitute()) return (width + 1) / 2 >= px ? 0 : text.length;
  int64_t left = 0;
  for (uint32_t i = 0; i < text.length; ++i) {
    uint32_t w = WidthAt(i);
    // With widths 6 and 8, x = 3 gives position 0, x = 4 gives 1 and x = 11 gives 2.
    if (left + (w + 1) / 2 >= px) return i;
    left += w;
  }
  return text.length;
}

int32_t CEqw5NodeText::CharX(uint32_t i) const {
  if (ShowsSubstitute()) return i == 0 ? 0 : width;
  if (i >= 1 && text.length > 0) {
    if (i > text.length) i = text.length;
    int32_t sum = 0;
    for (uint32_t k = 0; k < i; ++k) sum += static_cast<int32_t>(WidthAt(k));
    return sum;
  }
  // After a layout, only an empty text with a placeholder gets the middle here, because a
  // substitute has already returned above.
  return placeholderKind != 0 ? width / 2 : 0;
}

// chars must end in a zero, and out, when given, needs an entry for each character before it. A
// null out still yields the sum, so Layout gets a width even when ResizeWidths found no room.
int32_t CEqw5NodeText::MeasureCharWidths(const char16_t* chars, uint8_t* out, int32_t size) {
  int32_t sum = 0;
  for (uint32_t i = 0; chars && chars[i]; ++i) {
    int32_t advance = CharWidth(chars[i], size);
    if (out) out[i] = static_cast<uint8_t>(advance);
    sum += advance;
  }
  return sum;
}

void CEqw5NodeText::ResizeWidths() {
  // An empty text skips the reallocation and falls through to the release below.
  auto* grown = text.length > 0 ? static_cast<uint8_t*>(MemRealloc(widths, text.length)) : nullptr;
  if (grown) {
    widths = grown;
    widthCount = text.length;
    return;
  }
  // Without room for the widths the caret treats every character as 0 wide.
  MemFree(widths);
  // The destructor frees widths again, so the pointer must not outlive the block; WidthAt then
  // answers 0.
  widths = nullptr;
  widthCount = 0;
}

// best carries the smallest squared distance so far across the nodes searched. Only a strictly
// smaller one replaces it, so on a tie the earlier node keeps the cursor.
void CEqw5NodeText::FindNearestPosition(int32_t px, int32_t py, EqwCursor* cursor, int32_t* best) {
  uint32_t i = CharIndexAtX(px);
  int32_t d = SegmentDistance(px, py, CharX(i), height);
  if (d < *best) {
    *best = d;
    cursor->Set(this, static_cast<int32_t>(i));
  }
}

int CEqw5NodeText::LeaveLeft(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterFromRight(px, py, cursor);
}

// One step to the left. Inside the text the caret goes back one character, or over the whole
// substitute; coming from another node it lands here unless px lies left of the text; otherwise
// the parent carries on.
int CEqw5NodeText::EnterFromRight(int32_t px, int32_t py, EqwCursor* cursor) {
  if (cursor->node == this && cursor->offset != 0) {
    cursor->Retreat(ShowsSubstitute() ? cursor->offset : 1);
    return 1;
  }
  if (cursor->node != this && px >= 0) {
    uint32_t p = text.length;
    if (px < width) {
      if (ShowsSubstitute()) {
        p = 0;
      } else {
        int64_t left = 0;
        for (uint32_t i = 0; i < text.length; ++i) {
          left += WidthAt(i);
          // Picks the left edge of the character under px: with widths 6 and 8, px = 7 gives
          // position 1. A px at or past the width keeps the end.
          if (px < left) {
            p = i;
            break;
          }
        }
      }
    }
    cursor->Set(this, static_cast<int32_t>(p));
    return 1;
  }
  // Adding x and y turns the point from this node's coordinates into the parent's.
  return parent ? parent->LeaveLeft(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeText::LeaveRight(CEqw5Node*, int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterFromLeft(px, py, cursor);
}

// Mirror of EnterFromRight for a step to the right: an entry needs px no further right than the
// width.
int CEqw5NodeText::EnterFromLeft(int32_t px, int32_t py, EqwCursor* cursor) {
  if (cursor->node == this && cursor->offset < text.length) {
    cursor->Advance(ShowsSubstitute() ? text.length : 1);
    return 1;
  }
  if (cursor->node != this && px <= width) {
    uint32_t p = 0;
    if (ShowsSubstitute()) {
      p = px >= width && text.length ? text.length : 0;
    } else {
      // Searches backwards for the last character starting at or before px. The end position is
      // not tried, so with widths 6 and 8 even px = 14 gives 1; a px before the text gives 0.
      for (uint32_t i = text.length; i-- > 0;) {
        if (CharX(i) <= px) {
          p = i;
          break;
        }
      }
    }
    cursor->Set(this, static_cast<int32_t>(p));
    return 1;
  }
  return parent ? parent->LeaveRight(this, px + x, py + y, cursor) : 0;
}

int CEqw5NodeText::EnterFromAbove(int32_t px, int32_t, EqwCursor* cursor) {
  // Answering 0 when the caret is already here lets a vertical move go on to another node.
  if (cursor->node == this) return 0;
  cursor->Set(this, static_cast<int32_t>(CharIndexAtX(px)));
  return 1;
}

int CEqw5NodeText::EnterFromBelow(int32_t px, int32_t py, EqwCursor* cursor) {
  return EnterFromAbove(px, py, cursor);
}

int CEqw5NodeText::InsertText(const char16_t*, EqwEditContext*) { return 3; }

int CEqw5NodeText::DeleteBackward(CEqw5Node* from, EqwEditContext* edit) {
  EqwCursor* cursor = edit ? edit->cursors[0] : nullptr;
  if (!cursor || !cursor->node) return 0;
  // A caret in another node is only brought into this text; no character is removed by that call.
  if (cursor->node != this) {
    cursor->Set(this, -1);
    return 1;
  }
  // Nothing precedes the caret in this text, so the general node rule decides.
  if (cursor->offset == 0) return CEqw5Node::DeleteBackward(from, edit);
  uint32_t p = cursor->offset;
  edit->Hold();
  // Only positions after the removed character move: one at p - 1 stays where it is.
  edit->TextChanged(this, p - 1, true, -1, nullptr);
  text.Erase(p - 1, 1);
  edit->Release();
  return 1;
}

int CEqw5NodeText::DeleteForward(CEqw5Node* from, EqwEditContext* edit) {
  EqwCursor* cursor = edit ? edit->cursors[0] : nullptr;
  if (!cursor || !cursor->node) return 0;
  if (cursor->node != this) {
    cursor->Set(this, 0);
    return 1;
  }
  if (cursor->offset >= text.length) return CEqw5Node::DeleteForward(from, edit);
  uint32_t p = cursor->offset;
  edit->Hold();
  // Reported at p, not p - 1: the caret stays where it is and later positions go back by one.
  edit->TextChanged(this, p, true, -1, nullptr);
  text.Erase(p, 1);
  edit->Release();
  return 1;
}

// Only the characters are copied; the clone has no widths or placeholder until it is laid out.
CEqw5Node* CEqw5NodeText::CloneShallow() const { return new CEqw5NodeText(text); }

void CEqw5NodeText::Layout(Cwindow* window, LayoutContext* context) {
  placeholderKind = 0;
  int32_t size = StyleFontSize(context);
  if (text.length > 0) {
    placeholderKind = LimitDirectionKind(this, context);
    if (placeholderKind != 0) {
      // The substitute is measured as one string. Widths from an earlier layout may remain, but
      // ShowsSubstitute keeps readers away from them.
      width = TextWidth(PLACEHOLDER_TEXTS[placeholderKind], size);
    } else {
      // The array must have its new size before MeasureCharWidths writes one entry per character
      // into it.
      ResizeWidths();
      width = MeasureCharWidths(text.data, widths, size);
    }
  } else {
    ResizeWidths();
    placeholderKind = EmptyPlaceholderKind(this, context);
    width = placeholderKind != 0 ? TextWidth(PLACEHOLDER_TEXTS[placeholderKind], size) : 0;
  }
  (void)window;
  // Set for an empty text too, so a row holding nothing else keeps a full line's height.
  height = GetLineHeight(size);
  baseline = TextBaseline(size);
}

void CEqw5NodeText::PaintDecoration(Cwindow*, int32_t, int32_t, uint32_t, uint32_t, LayoutContext*) {
  // Drawn by the text routines of the window system once they exist; nothing to draw until then.
}

void CEqw5NodeText::MergeAdjacentText(EqwEditContext* edit) {
  if (edit) edit->Hold();
  // Tests the exact kind, so other members of the text family are not joined. The loop relies on
  // the delete to unlink the sibling; otherwise previous would never change.
  while (previous && previous->KindCode() == EQW_KIND_TEXT) {
    auto* before = static_cast<CEqw5NodeText*>(previous);
    uint32_t a = before->text.length;
    uint32_t own = text.length;
    // With "ab" before and "cd" here, a caret at 1 in this node moves to 3, while one at 1 in the
    // sibling arrives at 1.
    text.InsertBuffer(0, before->text);
    if (text.length != own + a) break;  // no room: the two stay side by side, nothing is lost
    if (edit) {
      // This node's positions move first, so that the ones arriving from before are not shifted.
      edit->TextChanged(this, 0, false, static_cast<int32_t>(a), nullptr);
      edit->TextChanged(before, 0, false, 0, this);
    }
    delete before;
  }
  while (next && next->KindCode() == EQW_KIND_TEXT) {
    auto* after = static_cast<CEqw5NodeText*>(next);
    uint32_t a = text.length;
    text.AppendBuffer(after->text);
    if (text.length != a + after->text.length) break;
    // Positions in the following text arrive shifted by a, this text's length before the append,
    // and must leave that node before it is deleted.
    if (edit) edit->TextChanged(after, 0, false, static_cast<int32_t>(a), this);
    delete after;
  }
  if (edit) edit->Release();
}
