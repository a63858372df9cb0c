/*
 * Shows a calculation history that grows upward from the bottom: index 0 is the newest entry,
 * higher indices are older, and selection -1 stands for the entry line. Derived classes supply
 * ids, texts, formulas and Execute, while lines[] caches sizes and positions by index and has to
 * shift whenever the history does. LayoutGroup places the lines that share a history number, and
 * Paint, LineAt and Select run it before they read positions. Enter leads through EnterEntryLine
 * to Execute, after which the cache is shifted and the entry line emptied.
 */
#include "home/homelist.h"

#include <algorithm>
#include <climits>

#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/formulacache.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home/homeview.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/services/viewswitch.h"
#include "ui/titlebar/titlestrip.h"

namespace HomeScreen {
namespace {

constexpr int32_t DRAG_UNDECIDED = 0, DRAG_VERTICAL = 1, DRAG_HORIZONTAL = 2;

int32_t TextTall() { return GetLineHeight(GetDefaultFontSize()); }

bool Textbook() { return gCalcState && (gCalcState->FlagWord() & FLAGS_TEXTBOOK_DISPLAY); }

uint16_t Colour(uint32_t id) { return DesktopThemeColour(id); }

// Key repeat actions: the argument is the step.
uint32_t MoveSelectionAction(Cwindow* focus, uintptr_t step, uint32_t) {
  auto* list = dynamic_cast<CHomeList*>(focus);
  if (!list) return 0;
  int32_t d = int32_t(intptr_t(step));
  int32_t next = list->selection + d;
  // Stepping down from entry 0 leaves the list for the entry line; a pop-up has none and stays
  // where it is.
  if (d < 0 && next < 0) {
    if (list->popup) return 0;
    list->ReturnToEntryLine(1);
    return 0;
  }
  return list->Select(next, d) ? 1 : 0;
}

uint32_t ScrollLineAction(Cwindow* focus, uintptr_t step, uint32_t) {
  auto* list = dynamic_cast<CHomeList*>(focus);
  if (!list) return 0;
  int32_t index = list->selection >= 0 ? list->selection : 0;
  list->ScrollLine(index, int32_t(intptr_t(step)));
  return 1;
}

// The shared entry line while window is its owner, else null.
CCommandLine* LineLentTo(const Cwindow* window) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  return line && line->Owner() == window ? line : nullptr;
}

// The line's content in its saved form into text slot 0, the edit text in use.
void KeepEntryLineText(CalcState* core) {
  // Slot 0 owns its string, so the old one is freed before the new pointer replaces it.
  MemFree(core->textSlots[0]);
  core->textSlots[0] = EntryLineSavedString();
}

// The window the event being dispatched was aimed at; null when it goes to the focus.
const Cwindow* DispatchedTarget() {
  const MessageQueue* q = gMessageQueue;
  // Dispatches can nest, and the innermost one sits at dispatchDepth - 1: at depth 2 that is
  // element 1.
  if (!q || q->dispatchDepth == 0 || !q->dispatching[q->dispatchDepth - 1]) return nullptr;
  return q->dispatching[q->dispatchDepth - 1]->target;
}

}  // namespace

CHomeList::CHomeList(Cbitmap* parent, int32_t px, int32_t py, int32_t w, int32_t h, int32_t kind)
    : Cwindow(parent, px, py, w, h) {
  for (int32_t i = 0; i < HOME_LIST_LINES; ++i) lines[i] = HomeLine{};
  // A pop-up stops here and leaves the entry line's text and the focus as they are.
  if (kind != NOT_A_POPUP) {
    popup = 1;
    popupKind = uint8_t(kind);
    return;
  }
  // Typed text reaches the entry line through the list, so senders may send it here.
  flags &= ~WINDOW_NO_TEXT;
  // The entry line takes back what it held when the last list went.
  if (gCalcState && gCalcState->textSlots[0]) EntryLineRestoreSavedString(gCalcState->textSlots[0]);
  if (gDesktop) gDesktop->SetFocus(this);
  Raise();
}

CHomeList::~CHomeList() {
  // The queue must not keep a pointer to a window that is being destroyed.
  if (gMessageQueue && MessageQueue::ModalTop(gMessageQueue) == this) MessageQueue::RemoveModal(gMessageQueue, this);
  for (int32_t i = 0; i < HOME_LIST_LINES; ++i) FreeLineText(i);
  if (popup) {
    if (Cmenu* bar = MenuBar(); bar && filled) bar->PopKeySet(1);
    // As a form: the focus goes back only from a pop-up that holds it.
    if (gDesktop && previousFocus && gDesktop->GetFocus(1) == this) gDesktop->SetFocus(previousFocus);
  } else {
    // Runs while the line is still lent to this list; the constructor of the next list restores
    // the text from slot 0.
    SaveEntryLineText();
    // The loan ends with the list: the soft-key bar comes back and the line forgets its owner.
    if (CCommandLine* line = LineLentTo(this)) line->EndFieldEdit(nullptr);
  }
  HomeListGone(this);
  // The serials in lines[] end with this object, so the cached formulas are dropped too.
  TheFormulaCache().Reset();
}

void CHomeList::ReleaseEntryLine() {
  if (CCommandLine* line = LineLentTo(this)) line->EndFieldEdit(nullptr);
}

void CHomeList::SaveEntryLineText() {
  if (!gCalcState) return;
  KeepEntryLineText(gCalcState);
  EntryLineSetText(u"");
}

// Unlike SaveEntryLineText this leaves the text in the line. It acts only while the line is lent
// to the current list, so the text of a field edited elsewhere does not replace slot 0.
void KeepHomeEditText() {
  CHomeList* list = CurrentHomeList();
  if (gCalcState && list && !list->popup && LineLentTo(list)) KeepEntryLineText(gCalcState);
}

int32_t CHomeList::GetHelpTopic() { return LIST_HELP_TOPIC; }

// The strip is redrawn where it stands: a redraw mark alone waits for the next change of the
// screen, so Shift and Alpha would show late.
void CHomeList::RefreshTitleArea() {
  if (!popup) RefreshStatusArea(this);
}

void CHomeList::FreeLineText(int32_t index) {
  MemFree(lines[index].text);
  lines[index].text = nullptr;
}

// Overwrites the record without freeing its text. InsertLines and DeleteLine use it where the text
// has been freed or its pointer moved to another record.
void CHomeList::ClearLine(int32_t index) { lines[index] = HomeLine{}; }

void CHomeList::RefreshSoftKeys() {
  if (popup) return;
  const SoftKeySet* set = selection < 0 ? MenuNoSelection() : MenuSelection();
  if (set) SetSoftKeys(set);
}

// ---- Selection ----

// How far the bottom of line index lies above the content's bottom at scroll 0.
static int32_t LineBottomAboveContent(CHomeList* list, int32_t index) {
  int32_t below = 0;
  // Adds up the newer groups and their gaps, then the part of the line's own group below it. In a
  // second group 30 high, a line at y 0 with height 12 lies 18 above that group's bottom, plus the
  // first group's height and one gap. LayoutGroup also fills in the height that Select reads next.
  for (int32_t s = 0; s < list->EntryCount();) {
    int32_t n = list->LayoutGroup(s);
    if (n <= 0) break;
    const HomeLine& first = list->lines[s];
    if (index < s + n) {
      const HomeLine& line = list->lines[index];
      return below + first.groupHeight - (line.y + line.height);
    }
    below += first.groupHeight + GROUP_GAP;
    s += n;
  }
  return below;
}

int32_t CHomeList::Select(int32_t index, int32_t direction) {
  // Only a plain list accepts -1; a pop-up has no entry line to return to.
  if (index < -1 || index >= EntryCount() || (popup && index == -1)) return 0;
  selection = index;
  RefreshSoftKeys();
  if (index == -1) {
    scroll = 0;
  } else {
    int32_t bottom = LineBottomAboveContent(this, index);
    int32_t top = bottom + lines[index].height;
    // The visible range and the cut marks are those of the last Paint. A line that was fully in
    // view causes no scrolling, and direction 0 permits scrolling either way.
    bool beyondOldest = index > oldestVisible || (index == oldestVisible && oldestCut);
    bool beforeNewest = index < newestVisible || (index == newestVisible && newestCut);
    // Brings the line's top to the upper edge: with top 250 and a content height of 200, scroll
    // becomes 50. The other branch puts the line's bottom on the lower edge.
    if (beyondOldest && direction >= 0)
      scroll = std::max(0, top - ContentHeight());
    else if (beforeNewest && direction <= 0)
      scroll = std::max(0, bottom);
  }
  flags |= WINDOW_REDRAW;
  return 1;
}

// With focusAlways 0 the focus moves only when the entry line holds text.
void CHomeList::ReturnToEntryLine(int32_t focusAlways) {
  Select(-1, 0);
  if (focusAlways || !EntryLineIsEmpty()) FocusEntryLine();
}

// ---- Layout ----

int32_t CHomeList::LayoutGroup(int32_t s) {
  // s must be the newest line of its group, because the walk goes only towards older entries. The
  // answer is the number of lines in the group, and 0 tells callers to end their loop.
  int32_t count = std::min(EntryCount(), HOME_LIST_LINES);
  if (s < 0 || s >= count) return 0;
  const uint32_t* firstId = EntryIdRef(s);
  if (!firstId) return 0;
  uint32_t number = HistoryNumber(*firstId);
  int32_t e = s;
  for (; e < count; ++e) {
    const uint32_t* id = EntryIdRef(e);
    if (!id || HistoryNumber(*id) != number) break;
    HomeLine& line = lines[e];
    // Only the measuring is skipped for a line already laid out; group marks and positions below
    // are worked out on each call.
    if (!(line.flags & LINE_LAID_OUT)) {
      if (Textbook()) {
        CFormula* f = FormulaFor(e);
        line.width = f ? f->RootWidth() : 0;
        line.height = uint16_t(f ? f->RootHeight() : TextTall());
      } else {
        if (!line.text) line.text = EntryText(e);
        int32_t w = 0;
        MeasureText(this, line.text, &w, nullptr, GetDefaultFontSize(), INT32_MAX, INT32_MAX, 0, 0, 0);
        line.width = w;
        line.height = uint16_t(TextTall());
      }
    }
    line.flags = uint8_t((line.flags & ~(LINE_GROUP_FIRST | LINE_GROUP_LAST)) | LINE_LAID_OUT);
  }
  int32_t b = e - 1;
  lines[s].flags |= LINE_GROUP_FIRST;
  lines[b].flags |= LINE_GROUP_LAST;

  const int32_t span = ContentWidth();
  const int32_t levels = ShowsLevels() ? LEVEL_COLUMN_WIDTH : 0;
  int32_t running = 0;
  int32_t next = b;  // the oldest line not yet placed
  // When the oldest line of the group is an input, it goes to the left and results may stand
  // beside it. Without an input, all lines are stacked from the oldest down.
  if (!HistoryKind(*EntryIdRef(b))) {
    HomeLine& input = lines[b];
    input.x = uint16_t(levels);
    input.y = 0;
    int32_t sum = 0;
    int32_t beside = b - 1;
    // Input and result together may take 230/256 of the width: with a span of 320 that is 287, so
    // beside an input 100 wide a result of up to 187 fits.
    const int32_t room = span * 230 / 256 - input.width;
    for (; beside >= s && sum < input.height && lines[beside].width <= room; --beside) {
      HomeLine& r = lines[beside];
      r.x = uint16_t(std::max(0, span - r.width));
      r.y = uint16_t(sum);
      sum += r.height;
    }
    // Results shorter than the input move down to end level with it: beside an input 40 high, a
    // single result 18 high goes to y 22. Taller ones set the running height themselves.
    if (sum < input.height) {
      for (int32_t i = b - 1; i > beside; --i) lines[i].y = uint16_t(lines[i].y + (input.height - sum));
      running = input.height;
    } else {
      running = sum;
    }
    next = beside;
  }
  // The lines left over go below, each on its own row at the right, down to the newest.
  for (int32_t i = next; i >= s; --i) {
    HomeLine& r = lines[i];
    r.x = uint16_t(std::max(0, span - r.width - levels));
    r.y = uint16_t(running);
    running += r.height;
  }
  for (int32_t i = s; i <= b; ++i) {
    lines[i].groupLines = uint8_t(b - s + 1);
    lines[i].groupHeight = running;
  }
  return b - s + 1;
}

void CHomeList::InsertLines(int32_t n) {
  if (n <= 0) return;
  n = std::min(n, HOME_LIST_LINES);
  // Texts that fall off the end are freed first. The shift then copies pointers, from the end so
  // that no record is overwritten before it has moved, and the first n are cleared, not freed,
  // since their texts now belong to later records.
  for (int32_t i = HOME_LIST_LINES - n; i < HOME_LIST_LINES; ++i) FreeLineText(i);
  for (int32_t i = HOME_LIST_LINES - 1; i >= n; --i) lines[i] = lines[i - n];
  for (int32_t i = 0; i < n; ++i) ClearLine(i);
  flags |= WINDOW_REDRAW;
}

void CHomeList::DeleteLine(int32_t index) {
  if (index < 0 || index >= HOME_LIST_LINES) return;
  // The history goes first: if it refuses, the cache has to stay as it is to match.
  if (!DeleteEntry(index)) return;
  FreeLineText(index);
  for (int32_t i = index; i < HOME_LIST_LINES - 1; ++i) lines[i] = lines[i + 1];
  // The last record's text now belongs to the one before it.
  ClearLine(HOME_LIST_LINES - 1);
  // After the shift, index names the next older entry. If that shares its number with its newer
  // neighbour, the group begins further towards 0, and layout has to start there.
  int32_t first = index;
  while (first > 0 && index < EntryCount() && EntryIdRef(first - 1) && EntryIdRef(index) &&
         HistoryNumber(*EntryIdRef(first - 1)) == HistoryNumber(*EntryIdRef(index)))
    --first;
  // The marks are cleared up to the next group end beyond index, so these lines are measured
  // afresh.
  for (int32_t i = first; i < EntryCount() && i < HOME_LIST_LINES; ++i) {
    lines[i].flags &= uint8_t(~LINE_LAID_OUT);
    if (i > index && (lines[i].flags & LINE_GROUP_LAST)) break;
  }
  if (index < EntryCount()) LayoutGroup(first);
  // A selection past the end moves to the oldest entry; in an emptied plain list that is -1, the
  // entry line.
  if (selection >= EntryCount()) Select(EntryCount() - 1, 0);
  flags |= WINDOW_REDRAW;
}

void CHomeList::InvalidateLine(int32_t index) {
  if (index < 0 || index >= HOME_LIST_LINES) return;
  lines[index].formulaSerial = 0;
  FreeLineText(index);
  // The whole group is placed together, so the marks are cleared back to its first line. Only this
  // line lost its text and serial; its neighbours are measured from what they still hold.
  for (int32_t i = index; i >= 0; --i) {
    lines[i].flags &= uint8_t(~LINE_LAID_OUT);
    if (lines[i].flags & LINE_GROUP_FIRST) break;
  }
  flags |= WINDOW_REDRAW;
}

// The cache owns the formula and may have dropped it, so a serial that is no longer found leads to
// a rebuild under a new one. Callers should ask again instead of keeping the pointer.
CFormula* CHomeList::FormulaFor(int32_t index) {
  if (index < 0 || index >= HOME_LIST_LINES) return nullptr;
  if (lines[index].formulaSerial)
    if (FormulaCacheSlot* slot = TheFormulaCache().Find(lines[index].formulaSerial)) return slot->formula;
  CFormula* f = MakeFormula(index);
  FormulaCacheSlot* slot = f ? TheFormulaCache().Insert(f) : nullptr;
  lines[index].formulaSerial = slot ? slot->serial : 0;
  return slot ? slot->formula : nullptr;
}

// ---- Sideways scrolling ----

void CHomeList::SetLineOffset(int32_t index, int32_t offset) {
  uint32_t* id = EntryIdRef(index);
  if (!id) return;
  // The offset shares the id word with the number and the form, so it is limited before it is
  // shifted into its bit field.
  offset = std::clamp(offset, 0, MAX_LINE_OFFSET);
  *id = (*id & ~HISTORY_OFFSET_MASK) | (uint32_t(offset) << HISTORY_OFFSET_SHIFT);
  flags |= WINDOW_REDRAW;
}

void CHomeList::ScrollLine(int32_t index, int32_t d) {
  uint32_t* id = EntryIdRef(index);
  if (!id || index >= HOME_LIST_LINES) return;
  // The width is known only after layout, which has to begin at the group's first line.
  if (!(lines[index].flags & LINE_LAID_OUT)) {
    int32_t first = index;
    while (first > 0 && EntryIdRef(first - 1) && HistoryNumber(*EntryIdRef(first - 1)) == HistoryNumber(*id))
      --first;
    LayoutGroup(first);
  }
  int32_t excess = lines[index].width - LineSpan();
  if (excess <= 0) return;
  int32_t offset = int32_t(HistoryOffset(*id));
  if (d < 0)
    offset = offset + d > 0 ? offset + d : 0;
  else if (d > 0)
    offset = offset + d < excess ? offset + d : excess;
  SetLineOffset(index, offset);
}

// ---- Painting ----

void CHomeList::PaintLine(int32_t index, int32_t top) {
  HomeLine& line = lines[index];
  const uint32_t* id = EntryIdRef(index);
  if (!id) return;
  const int32_t levels = ShowsLevels() ? LEVEL_COLUMN_WIDTH : 0;
  const int32_t span = ContentWidth() - levels;
  const int32_t ly = top + line.y;
  const int32_t offset = int32_t(HistoryOffset(*id));
  const bool selected = index == selection;
  uint16_t background = Colour(selected ? COLOUR_SELECTION : COLOUR_BACKGROUND);
  if (selected) {
    // The line's x counts from the level column, as the text drawn in the viewport beside it does.
    const int32_t left = std::min(int32_t(line.x), span);
    DrawRect(levels + left, ly, std::max(0, std::min(line.width, span - left)), line.height, background, background);
  }
  if (levels) {
    char16_t label[8];
    // Levels count from 1. For level 12 the digits are gathered as 2, 1 and written back as "12:";
    // five digits, the colon and the terminator fit in label.
    int32_t n = 0, v = index + 1;
    char16_t digits[6];
    int32_t k = 0;
    do digits[k++] = char16_t(u'0' + v % 10), v /= 10;
    while (v && k < 5);
    while (k) label[n++] = digits[--k];
    label[n++] = u':';
    label[n] = 0;
    uint32_t a = (uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT) | LEVEL_COLUMN_WIDTH | TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT;
    DrawText(this, label, 0, ly + (line.height - TextTall()) / 2, a, Colour(COLOUR_TEXT) | uint32_t(background) << 16);
  }
  const int32_t drawX = int32_t(line.x) - offset;
  // The viewport starts right of the level column, so a line scrolled sideways cannot be drawn
  // over its label.
  if (levels) PushViewport(span, height, x + levels, y);
  if (Textbook()) {
    if (CFormula* f = FormulaFor(index))
      f->DrawEx(this, drawX, ly, 0, ly, span, ly + line.height, Colour(COLOUR_TEXT), background);
  } else {
    if (!line.text) line.text = EntryText(index);
    uint32_t a = (uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT) | TEXT_WIDTH_TO_EDGE | TEXT_CLIP | TEXT_BACKGROUND |
                 TEXT_NO_MARGIN | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
    DrawText(this, line.text, drawX, ly, a, Colour(COLOUR_TEXT) | uint32_t(background) << 16);
  }
  if (levels) PopViewport();
  // The left arrow shows once the line is scrolled. The right one shows while more is hidden: for
  // width 400 and span 300 it goes at offset 100.
  const int32_t markY = ly + (line.height - ARROW_MARK_SIZE) / 2;
  if (offset != 0) DrawBitmap(this, levels, markY, ThemeImage(IMAGE_LIST_ARROW_LEFT), COLOUR_NONE, BLIT_TRANSPARENT);
  if (offset < line.width - span)
    DrawBitmap(this, levels + span - ARROW_MARK_SIZE, markY, ThemeImage(IMAGE_LIST_ARROW_RIGHT), COLOUR_NONE,
               BLIT_TRANSPARENT);
}

void CHomeList::Paint() {
  const uint16_t background = Colour(COLOUR_BACKGROUND);
  if (popup) {
    DrawRect(0, 0, width - 2, height - 2, Colour(COLOUR_TEXT), 0x8000);
    DrawVLine(width - 1, 1, height - 1, Colour(COLOUR_SEPARATOR));
    DrawHLine(1, width - 1, height - 1, Colour(COLOUR_SEPARATOR));
    DrawVLine(width - 2, 1, height - 2, Colour(COLOUR_SHADOW_INNER));
    DrawHLine(1, width - 2, height - 2, Colour(COLOUR_SHADOW_INNER));
  }
  const int32_t cw = ContentWidth(), ch = ContentHeight();
  PushViewport(cw, ch, x + ContentX(), y + ContentY());
  // With a content height of 200 and scroll 30, a newest group 50 high runs from 180 to 230 and is
  // cut at the lower edge. Older groups follow upwards from there.
  int32_t bottom = ch + scroll;  // the newest group's bottom edge, in content coordinates
  int32_t total = 0;
  int32_t newest = -1, oldest = -1;
  newestCut = oldestCut = 0;
  int32_t count = std::min(EntryCount(), HOME_LIST_LINES);
  for (int32_t s = 0; s < count;) {
    int32_t n = LayoutGroup(s);
    if (n <= 0) break;
    int32_t gh = lines[s].groupHeight;
    int32_t top = bottom - gh;
    // Groups outside the view are counted as well, which is why the loop goes on above the upper
    // edge.
    total += gh + GROUP_GAP;
    if (top < ch && bottom > 0) {
      DrawRect(0, std::max(0, top), cw, std::min(bottom, ch) - std::max(0, top), background, background);
      for (int32_t i = s; i < s + n; ++i) {
        const HomeLine& line = lines[i];
        int32_t ly = top + line.y;
        if (ly >= ch || ly + line.height <= 0) continue;
        PaintLine(i, top);
        // A partly visible line still counts as visible; the cut mark lets Select bring it fully
        // into view.
        bool cut = ly < 0 || ly + line.height > ch;
        if (newest < 0) newest = i, newestCut = cut;
        oldest = i;
        oldestCut = cut;
      }
    }
    if (top > 0) {
      // The gap to the next older group: background, separator, background.
      DrawHLine(0, cw - 1, top - 1, background);
      if (top >= 2) DrawHLine(0, cw - 1, top - 2, Colour(COLOUR_SEPARATOR));
      if (top >= 3) DrawHLine(0, cw - 1, top - 3, background);
    }
    bottom = top - GROUP_GAP;
    s += n;
  }
  if (bottom > 0) DrawRect(0, 0, cw, bottom, background, background);
  // When even the oldest group starts below the lower edge, nothing of the list is in view and the
  // whole area is cleared.
  if (bottom + GROUP_GAP > ch) DrawRect(0, 0, cw, ch, background, background);
  PopViewport();
  newestVisible = newest < 0 ? 0 : newest;
  oldestVisible = oldest < 0 ? 0 : oldest;
  // The greatest useful scroll, which limits vertical dragging. total has a gap for each group,
  // one more than lie between them, so one is taken off before the visible height.
  contentAbove = std::max(0, total - GROUP_GAP - ch);
  selectionShown = selection >= 0 && selection < EntryCount() ? selection : -1;
  if (popup) {
    const char16_t* title = GetLangString(popupKind ? TEXT_GET_FROM_CAS : TEXT_GET_FROM_HOME);
    DrawViewTitleBar(this, 1, 1, width - 4, title ? title : u"", nullptr, 0);
  } else {
    DrawViewTitleBar(this, 0, 0, width, AppInstanceDisplayName(gCalcState ? gCalcState->currentApp : nullptr), nullptr, 1);
  }
}

// ---- Line under a point ----

int32_t CHomeList::LineAt(int32_t px, int32_t py) {
  if (py < TITLE_STRIP_HEIGHT) return -1;
  const int32_t cx = px - ContentX(), cy = py - ContentY();
  const int32_t levels = ShowsLevels() ? LEVEL_COLUMN_WIDTH : 0;
  int32_t bottom = ContentHeight() + scroll;
  int32_t count = std::min(EntryCount(), HOME_LIST_LINES);
  for (int32_t s = 0; s < count;) {
    int32_t n = LayoutGroup(s);
    if (n <= 0) break;
    int32_t top = bottom - lines[s].groupHeight;
    if (cy >= top && cy < bottom) {
      // Input and result can share a row. A direct hit on a line's width wins; a touch beside the
      // text takes the first line found at that height.
      int32_t byRow = -1;
      for (int32_t i = s; i < s + n; ++i) {
        const HomeLine& line = lines[i];
        int32_t ly = top + line.y;
        if (cy < ly || cy >= ly + line.height) continue;
        int32_t lx = levels + line.x;
        if (cx >= lx && cx < lx + line.width) return i;
        if (byRow < 0) byRow = i;
      }
      return byRow;
    }
    bottom = top - GROUP_GAP;
    s += n;
  }
  return -1;
}

// ---- Text, activation ----

int32_t CHomeList::OnText(WindowEvent* event) {
  if (textHook && textHook(this, event, 1)) return 1;
  Cwindow* line = HomeEntryLine();
  if (!line) return 0;
  // The focus moves first, so typing continues in the entry line after this text.
  FocusEntryLine();
  return line->OnText(event);
}

int32_t CHomeList::Cancel(Cwindow*) {
  if (popup) {
    // The object is gone after this, so the method returns without touching a member.
    delete this;
    return 1;
  }
  if (selection >= 0) ReturnToEntryLine(0);
  return 1;
}

// ---- Keys ----

void CHomeList::CopyEntryToEntryLine(int32_t index) {
  char16_t* text = EntryText(index);
  if (!text) return;
  Select(-1, 0);
  EntryLineInsert(text);
  MemFree(text);
  FocusEntryLine();
}

void CHomeList::TakeSelectedEntry() {
  // Text and owner are copied to locals because the list deletes itself before it delivers them;
  // its destructor can then first give the focus back to the owner.
  char16_t* text = selection >= 0 ? EntryText(selection) : nullptr;
  Cwindow* owner = previousFocus;
  delete this;
  if (text && owner) {
    WindowEvent e = MakeTextEvent(text);
    owner->OnText(&e);
  }
  MemFree(text);
}

int32_t CHomeList::EnterEntryLine(int32_t shifted) {
  char16_t* typed = EntryLineTextCopy();
  if (!typed) return 0;
  // An entry picked before typing is let go: the new lines would take its index.
  if (selection >= 0) Select(-1, 0);
  int32_t repeat = 0;
  const char16_t* text = typed;
  // An empty line repeats the last executed text. text then points at the kept string, while typed
  // still has to be freed on each way out.
  if (typed[0] == 0) {
    text = ModeLastText(this);
    repeat = 1;
    if (!text || text[0] == 0) {
      MemFree(typed);
      return 1;  // nothing executed yet: nothing happens
    }
  }
  // Stays -1 when Execute reports no position, and the cursor is then left where it is.
  int32_t errorPosition = -1;
  executing = 1;
  int32_t ok = Execute(text, &errorPosition, repeat, shifted);
  executing = 0;
  // The list deletes itself here only after Execute has returned and the text is recorded. text
  // may point into typed, so typed is freed after that.
  if (leftWhileExecuting) {
    // The line opened another view: its result is kept, the list that ran it goes.
    if (ok && !repeat) {
      RecordExecutedText();
      KeepModeLastText(this, text);
    }
    EntryLineSetText(u"");
    MemFree(typed);
    delete this;
    return 1;
  }
  if (ok) {
    // A repeat leaves the recorded text alone and adds one line, the result; a new entry adds two,
    // input and result, and the cached lines shift by the same number.
    CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
    if (ShowsLevels() && line) {
      // RPN: a text the line has already handed over is recorded; otherwise it is taken out.
      if (line->Flags() & ENTRY_LINE_TAKEN)
        RecordExecutedText();
      else
        MemFree(GetEditBuffer(line, 1));
      line->SetFlags(ENTRY_LINE_TAKEN, 1);
      if (!repeat) KeepModeLastText(this, text);
    } else if (!repeat) {
      RecordExecutedText();
      KeepModeLastText(this, text);
    }
    // RPN pushes insert their own lines; the list's class says RPN (a CAS list never is one).
    if (HomeViewIsCurrent() && !ShowsLevels()) InsertLines(repeat ? 1 : 2);
    EntryLineSetText(u"");
    Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    if (gDesktop && (focus == this || focus == HomeEntryLine() || !focus)) gDesktop->SetFocus(this);
    RefreshSoftKeys();
    flags |= WINDOW_REDRAW;
  } else if (errorPosition >= 0) {
    EntryLineSetCursor(errorPosition);
  }
  MemFree(typed);
  return 1;
}

int32_t CHomeList::NavigationKey(WindowEvent* event) {
  const uint8_t key = EventKeyCode(*event);
  const int32_t count = EntryCount();
  switch (key) {
    case KEY_UP:
      // Up goes to older entries, so the step is +1; from the entry line, -1, it reaches entry 0.
      if (selection + 1 < count) RunKeyAction(event, this, MoveSelectionAction, uintptr_t(1));
      return 1;
    case KEY_DOWN:
      if (selection < 0 || (popup && selection == 0)) return 1;
      RunKeyAction(event, this, MoveSelectionAction, uintptr_t(intptr_t(-1)));
      return 1;
    case KEY_LEFT:
    case KEY_RIGHT:
      // Without a selection the key stays unhandled, so OnKey can pass it on.
      if (selection < 0) return 0;
      RunKeyAction(event, this, ScrollLineAction, uintptr_t(intptr_t(key == KEY_LEFT ? -1 : 1)));
      return 1;
    case KS_UP:
      if (count > 0) Select(count - 1, 1);
      return 1;
    case KS_DOWN:
      if (popup)
        Select(count > 0 ? 0 : -1, -1);
      else
        ReturnToEntryLine(1);
      return 1;
    case KS_LEFT:
      if (selection >= 0) SetLineOffset(selection, 0);
      return 1;
    case KS_RIGHT:
      // A step this large ends at the line's right end; half of INT32_MAX leaves room to add the
      // current offset without overflow.
      if (selection >= 0) ScrollLine(selection, INT32_MAX / 2);
      return 1;
    case KA_UP: {
      if (count == 0) return 1;
      // Goes to the oldest visible line first, then by a page: with entries 2 to 7 in view,
      // selection 4 goes to 7 and the next press to 12. With a single line in view the page is 0,
      // and the check below still moves one entry.
      int32_t next = selection == oldestVisible ? selection + (oldestVisible - newestVisible) : oldestVisible;
      if (next <= selection) next = selection + 1;
      Select(std::min(next, count - 1), 1);
      return 1;
    }
    case KA_DOWN: {
      if (selection < 0) return 1;
      // The mirror of the page up: with 2 to 7 in view, selection 5 goes to 2 and then to -3,
      // which means the entry line, or entry 0 in a pop-up.
      int32_t next = selection == newestVisible ? selection - (oldestVisible - newestVisible) : newestVisible;
      if (next >= selection) next = selection - 1;
      if (next < 0 && !popup)
        ReturnToEntryLine(1);
      else
        Select(std::max(next, 0), -1);
      return 1;
    }
    default: return 0;
  }
}

int32_t CHomeList::OnKey(WindowEvent* event) {
  if (popup) return Cwindow::OnKey(event);
  if (NavigationKey(event)) return 1;
  const uint8_t key = EventKeyCode(*event);
  // Without a selection the keys below act on the newest entry.
  const int32_t target = selection >= 0 ? selection : 0;
  switch (key) {
    case KS_ESC:
      // The selection is dropped before the mode clears its history, so no index into removed
      // entries remains.
      ReturnToEntryLine(0);
      ModeKey(key, target);
      flags |= WINDOW_REDRAW;
      return 1;
    case K_BKSP:
    case KS_BKSP:
      if (!ModeKey(key, target)) DeleteLine(target);
      return 1;
    case KS_VIEW: {
      if (selection < 0) return 0;
      char16_t* text = EntryText(selection);
      if (text) {
        HomeClipboardSetText(text);
        MemFree(text);
      }
      return 1;
    }
    case KS_MUL:
    case K_ABC:
      // Dropped before the mode acts, so the next layout rebuilds the line in its new display
      // form.
      InvalidateLine(target);
      ModeKey(key, target);
      return 1;
    case KS_ABC:
    case KS_MINUS:
      if (oldestVisible <= 0) return 0;  // only while a line beyond entry 0 is visible
      if (key == KS_ABC) InvalidateLine(target);
      return ModeKey(key, target);
    case K_CAS:
    case K_HOME:
      return HomeViewKey(this, key);
    default: break;
  }
  // The mode is asked before the base window, so it can claim keys such as the CAS mode's
  // KS_ENTER.
  if (ModeKey(key, target)) return 1;
  if (Cwindow::OnKey(event)) return 1;
  if (key != K_ENTER) return 0;
  if (selection < 0) return EnterEntryLine();
  CopyEntryToEntryLine(selection);
  return 1;
}

// ---- Touch ----

int32_t CHomeList::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (const Cwindow* target = popup ? DispatchedTarget() : nullptr; target && target != this) {
    // A touch on the soft-key bar is the bar's; any other closes the pop-up and goes on to the
    // window it was aimed at.
    if (target == MenuBar()) return 0;
    delete this;
    if (gMessageQueue) gMessageQueue->redeliver = 1;
    return 0;
  }
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // The hit search finds the list under a form too: the focused line is the list's only while no
  // other window (a form editing a field) has it lent.
  const CCommandLine* shared = gCalcState ? gCalcState->entryLine : nullptr;
  const bool lineServesList = focus == HomeEntryLine() && (!shared || !shared->Owner() || LineLentTo(this));
  if (focus != this && !lineServesList) return Cwindow::OnPointer(event, grabbed);
  if (pointerHook && pointerHook(this, event, 1)) return 1;
  int32_t px = EventX(*event), py = EventY(*event);
  // A drag event carries a step, not a position, so it must not be converted to window
  // coordinates.
  if (event->type != EVENT_DRAG) ScreenToWindow(&px, &py);
  int32_t handled = 0;
  switch (event->type) {
    case EVENT_POINTER_DOWN:
      dragAxis = DRAG_UNDECIDED;
      pressX = px;
      pressY = py;
      handled = 1;
      break;
    case EVENT_DRAG: {
      int32_t dx = EventX(*event), dy = EventY(*event);  // the step since the last report
      // The first report after a press fixes the axis until the next press; equal steps such as 5
      // and 5 count as horizontal.
      if (dragAxis == DRAG_UNDECIDED) dragAxis = std::abs(dy) > std::abs(dx) ? DRAG_VERTICAL : DRAG_HORIZONTAL;
      if (dragAxis == DRAG_VERTICAL) {
        // Dragging down raises scroll and brings older entries into view.
        scroll = std::clamp(scroll + dy, 0, contentAbove);
        flags |= WINDOW_REDRAW;
      } else {
        // The line is found from the press point, so the same line keeps scrolling if the finger
        // strays; when none was hit, the selected one is used. A step of -12 raises the offset by
        // 12.
        int32_t line = LineAt(pressX, pressY);
        if (line < 0) line = selectionShown;
        if (line >= 0) ScrollLine(line, -dx);
      }
      handled = 1;
      break;
    }
    case EVENT_TAP: {
      if (TitleStripTap(event, x, y, 0, 0, width)) return 1;
      int32_t line = LineAt(px, py);
      if (line < 0) break;
      // The first tap selects a line, and a tap on the selected line takes it.
      if (line != selection) {
        Select(line, 0);
        if (gDesktop) gDesktop->SetFocus(this);
      } else if (popup) {
        // This deletes the list, so the method must return here and not reach the base call at the
        // end.
        TakeSelectedEntry();
        return 1;
      } else {
        CopyEntryToEntryLine(line);
      }
      handled = 1;
      break;
    }
    case EVENT_LONG_PRESS:
      HomeShowEntry(this, selection);  // flashes with no selection
      handled = 1;
      break;
    default: break;
  }
  if (!handled) handled = Cwindow::OnPointer(event, grabbed);
  return handled;
}

int32_t FocusIsIdleHomeList() {
  auto* list = FocusedAs<CHomeList>();
  return list && !list->popup && !(gCalcState && gCalcState->byte19) ? 1 : 0;
}

}  // namespace HomeScreen
