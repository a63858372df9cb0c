/*
 * Keeps program output in one zero-terminated buffer and shows a window onto its wrapped lines.
 * Print and PutChar both show the window, note whether the end was on screen, let MakeRoom free
 * space, Append the units, then have FollowOutput place the first line. No lines are stored: the
 * painting, scrolling and dragging code wraps the text again through DisplayLines, so firstLine is
 * an index that depends on the current width and font size. Code that moves firstLine must call
 * SettleEndVisible afterwards, because endVisible decides whether the next output is followed.
 */
#include "home/terminal.h"

#include <algorithm>

#include "ui/choosers/scrollbar.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textline.h"
#include "ui/fonts/textstyle.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint8_t KEY_BKSP = 19;
constexpr uint8_t KEY_SHIFT_BKSP = KEY_BKSP + KEY_SHIFTED;  // 70
constexpr char16_t LINE_FEED = u'\n';

Cbitmap* ParentOf(CDesktop* d) { return d; }

}  // namespace

CTerminal::CTerminal(CDesktop* parent)
    : Cwindow(ParentOf(parent), 0, 0, parent ? parent->Width() : 0, parent ? parent->Height() : 0) {
  flags |= WINDOW_HIDDEN;
}

// The length is not stored but found by scanning for the terminator, so cutting or clearing the
// text needs no second update.
int32_t CTerminal::Length() const {
  int32_t n = 0;
  while (n < TERMINAL_MAX_CHARACTERS && text[n]) ++n;
  return n;
}

// At least 1, since RowsShown, FollowOutput and OnPointer divide by it and Paint's loop advances
// by it.
int32_t CTerminal::LineHeight() const { return std::max(1, GetLineHeight(GetDefaultFontSize())); }

int32_t CTerminal::DisplayLines(TextLine* lines, int32_t capacity) const {
  // Every display line holds at least one unit, so the store never has more than 255 of them.
  TextLine all[TERMINAL_TEXT_UNITS];
  TextLine* array = all;
  int32_t count = TERMINAL_TEXT_UNITS;
  // count goes in as the capacity of the array and comes back as the number of lines found.
  WrapText(nullptr, text, &array, &count, width - TERMINAL_SCROLL_BAR_WIDTH, GetDefaultFontSize(), 0, 0, 0);
  if (lines) std::copy(all, all + std::min(count, std::max(capacity, 0)), lines);
  return count;
}

int32_t CTerminal::DisplayLineCount() const { return DisplayLines(nullptr, 0); }

int32_t CTerminal::RowsShown() const {
  const int32_t lh = LineHeight();
  // Rounds up, so a row cut off by the bottom edge counts: height 100 with line height 16 gives
  // 115 / 16 = 7 rows, the seventh only partly visible.
  return height > 0 ? (height + lh - 1) / lh : 0;
}

void CTerminal::SettleEndVisible() { endVisible = firstLine + RowsShown() >= DisplayLineCount() ? 1 : 0; }

// Callers keep room within TERMINAL_MAX_CHARACTERS; a larger value would end the loop with an
// empty text and still not fit.
void CTerminal::MakeRoom(int32_t room) {
  int32_t length = Length();
  while (length > 0 && length + room > TERMINAL_MAX_CHARACTERS) {
    TextLine first;
    TextLine* one = &first;
    // A capacity of one asks for the first display line only, which is all that each pass drops.
    int32_t count = 1;
    WrapText(nullptr, text, &one, &count, width - TERMINAL_SCROLL_BAR_WIDTH, GetDefaultFontSize(), 0, 0, 0);
    // A line always holds a unit; the guard keeps the loop finite should a wrap answer none.
    const int32_t drop = std::clamp(count ? int32_t(first.count) : length, 1, length);
    // Moves the terminator along with the rest; copying forward is right for this overlap because
    // the target lies before the source.
    std::copy(text + drop, text + length + 1, text);
    length -= drop;
    // The remaining lines have moved up by one index, so a terminal scrolled back stays on the
    // same text.
    firstLine = std::max(0, firstLine - 1);
  }
}

void CTerminal::FollowOutput(bool following) {
  const int32_t total = DisplayLineCount();
  if (following) firstLine = total - std::max(1, height / LineHeight());
  firstLine = std::clamp(firstLine, 0, std::max(0, total - 1));
  SettleEndVisible();
}

// Needs MakeRoom first: there is no bounds check here, and the terminator takes the unit after the
// text.
void CTerminal::Append(const char16_t* units, int32_t count) {
  const int32_t length = Length();
  std::copy(units, units + count, text + length);
  text[length + count] = 0;
}

// A null addition counts as empty text, so with newline set it still adds a line feed.
void CTerminal::Print(const char16_t* addition, int32_t newline, int32_t repaint) {
  Show();
  int32_t n = 0;
  while (addition && addition[n]) ++n;
  const int32_t room = TERMINAL_MAX_CHARACTERS - (newline ? 1 : 0);
  if (n > room) {
    // The newest output stays: a text longer than the store keeps its end.
    text[0] = 0;
    // For example, 300 characters with a newline leave room for 254: the first 46 are skipped, and
    // the line feed fills the store to 255.
    addition += n - room;
    n = room;
  }
  // endVisible still describes the screen before this output; FollowOutput overwrites it.
  const bool following = endVisible != 0;
  MakeRoom(n + (newline ? 1 : 0));
  Append(addition, n);
  if (newline) {
    Append(&LINE_FEED, 1);
    MarkWindowTreeForRedraw(this);
  }
  FollowOutput(following);
  if (repaint) update();
}

void CTerminal::PutChar(char16_t c) {
  Show();
  const bool following = endVisible != 0;
  MakeRoom(1);
  Append(&c, 1);
  FollowOutput(following);
  if (c == LINE_FEED) MarkWindowTreeForRedraw(this);
}

// Does not mark the window for redraw; OnKey does that itself after the call. With endVisible set,
// the next output is followed from the start.
void CTerminal::Clear() {
  text[0] = 0;
  firstLine = 0;
  endVisible = 1;
}

void CTerminal::Paint() {
  TextLine lines[TERMINAL_TEXT_UNITS];
  const int32_t total = DisplayLines(lines, TERMINAL_TEXT_UNITS);
  const int32_t lh = LineHeight();
  const int32_t size = GetDefaultFontSize();
  const int32_t room = std::max(0, width - TERMINAL_SCROLL_BAR_WIDTH);
  const uint16_t background = GetThemeColor();
  const uint16_t ink = GetThemeTextColour();
  const TextStyle style = MakeTextStyle(uint32_t(size) << TEXT_SIZE_SHIFT, uint32_t(std::min(room, 510)), ink,
                                        background, TEXT_NO_LIMIT);
  int32_t row = 0, y = 0;
  // SetLineCount stores whatever it is given, so a negative first line is taken as 0 here.
  for (int32_t i = std::max(firstLine, 0); i < total && y < height; ++i, ++row, y += lh) {
    FillRect(this, 0, y, width, lh, background);
    char16_t line[TERMINAL_TEXT_UNITS];
    int32_t n = int32_t(lines[i].count);
    std::copy(text + lines[i].offset, text + lines[i].offset + n, line);
    // A line's count includes the line feed that ended it, which is not to be drawn.
    if (n > 0 && line[n - 1] == LINE_FEED) --n;
    line[n] = 0;
    DrawText(this, line, 0, y, style.attributes, style.colours);
  }
  endVisible = std::max(firstLine, 0) + row >= total ? 1 : 0;
  if (y < height) FillRect(this, 0, y, width, height - y, background);
  // Everything fits, so no scroll bar is drawn; the fills above span the full width and have
  // already covered an earlier one.
  if (firstLine == 0 && endVisible) return;
  DrawScrollBar(this, width - TERMINAL_SCROLL_BAR_WIDTH, 0, height, total, firstLine, row, ink);
}

// Settles first because SetLineCount can move firstLine without updating endVisible.
int32_t CTerminal::ScrollOne(int32_t direction) {
  SettleEndVisible();
  if (direction < 0 ? firstLine <= 0 : endVisible != 0) return 0;
  firstLine += direction;
  SettleEndVisible();
  MarkWindowTreeForRedraw(this);
  return 1;
}

// The direction arrives unsigned, so 0 stands for up and 1 for down; a focus that is not a
// terminal answers 0.
uint32_t CTerminal::ScrollAction(Cwindow* focus, uintptr_t direction, uint32_t) {
  auto* terminal = dynamic_cast<CTerminal*>(focus);
  return terminal && terminal->ScrollOne(direction ? 1 : -1) ? 1 : 0;
}

int32_t CTerminal::OnKey(WindowEvent* event) {
  if (event->type != EVENT_KEY) return 1;
  switch (EventKeyCode(*event)) {
    case KEY_UP:
      RunKeyAction(event, this, ScrollAction, 0);
      break;
    case KEY_DOWN:
      RunKeyAction(event, this, ScrollAction, 1);
      break;
    case KEY_SHIFT_UP:
      firstLine = 0;
      SettleEndVisible();
      MarkWindowTreeForRedraw(this);
      break;
    case KEY_SHIFT_DOWN:
      // Ends because each successful step raises firstLine by one until the last line has come
      // into the window.
      while (ScrollOne(1)) {
      }
      break;
    case KEY_BKSP:
    case KEY_SHIFT_BKSP:
      Clear();
      MarkWindowTreeForRedraw(this);
      break;
    default:
      HideAndRestoreFocus();
      break;
  }
  return 1;
}

int32_t CTerminal::OnPointer(WindowEvent* event, int32_t) {
  if (event->type == EVENT_POINTER_DOWN) {
    dragStart = firstLine;
    return 1;
  }
  if (event->type != EVENT_DRAG) return 0;
  const int32_t lh = LineHeight();
  const int32_t distance = static_cast<int16_t>(event->words[1] >> 16);  // since the press
  // Rounds to the nearest line on both sides of zero: with line height 16, 23 gives 1, 24 gives 2
  // and -24 gives -2. Counting from dragStart rather than the current line keeps the rounding from
  // adding up over a drag.
  const int32_t lines = (distance + (distance < 0 ? -lh / 2 : lh / 2)) / lh;
  // A drag may go on until the last line is at the top, further than the keys, which stop once the
  // end is visible.
  const int32_t last = std::max(0, DisplayLineCount() - 1);
  const int32_t wanted = std::clamp(dragStart - lines, 0, last);
  if (wanted != firstLine) {
    firstLine = wanted;
    SettleEndVisible();
    MarkWindowTreeForRedraw(this);
  }
  return 1;
}

// Null while there is no desktop; the two functions below accept that and do nothing.
CTerminal* BuildTerminal() { return gDesktop ? new CTerminal(gDesktop) : nullptr; }

void TerminalAppendChar(CTerminal* terminal, char16_t unit) {
  if (terminal) terminal->PutChar(unit);
}

void TerminalClear(CTerminal* terminal) {
  if (terminal) terminal->Clear();
}
