/*
 * Measures the entries of a description into running row bottoms, fits the resulting window to the
 * screen, and turns keys and callbacks into moves, picks and submenus. Creation goes through
 * BeginCreation, Init and PlaceAndShow in that order: Init notifies handlers that may need the
 * data pointer, and placing needs the content size Init computes. Events enter at Notify and stop
 * at the first stage that returns 0. ChooserState is the shared ground: BuildState fills it, Place
 * adds the window sizes, and the selection methods keep index and scroll within it. Choosers stack
 * through previousFocus, and picking a text closes the whole stack before the text reaches the
 * window underneath.
 */
#include "ui/choosers/chooser.h"
#include "ui/forms/dialog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/power/power.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"
#include "ui/titlebar/titlestrip.h"

namespace {

constexpr int32_t MIN_CONTENT_WIDTH = 52;
constexpr uint32_t COLOUR_ALT_BACKGROUND = 308;
constexpr int32_t TITLE_FONT_SIZE = 3;
constexpr uint32_t TEXT_OK = 6;
constexpr char16_t SUBMENU_MARK[] = u" \u203A";

// A null text measures 0, so an entry without text still gets a place in the layout.
int32_t TextWidth(const char16_t* text, int32_t size) {
  int32_t w = 0;
  if (text) MeasureText(nullptr, text, &w, nullptr, size, INT_MAX, INT_MAX, 0, 0, 0);
  return w;
}

// The block a submenu owns: its copy of the entry's description and the data pointer.
struct SubmenuBlock {
  // Held by value because the submenu's description pointer points here; the block has to live as
  // long as the submenu does.
  TChooseItem description;
  void* data;
};

// Key 5 of the chooser key set: a pick of the selection in the focused chooser.
void PickFromBar(const SoftKey*, int32_t) {
  // The pick acts on the chooser's current selection; the argument just tells handlers which index
  // that is.
  if (CChoose2* c = GetFocusedChooser()) c->Notify(CHOOSE_PICK, c->Selection());
}
const SoftKey CHOOSER_OK_KEY = {nullptr, TEXT_OK, {}, PickFromBar, nullptr};

// The index must be 0 to 2. Constructor and destructor both go through this order, so
// savedAlpha[i] returns to the byte it came from.
uint8_t* AlphaBytes(CalcState* core, int32_t i) {
  uint8_t* bytes[3] = {&core->alpha, &core->alphaLock, &core->lowerCase};
  return bytes[i];
}

}  // namespace

// The callback wins over the array and gets no upper bound check here: count limits the entries
// array alone. Callers with a live chooser should go through CChoose2::EntryAt, which checks the
// index first.
const TChooseItem* ChooserGetItem(const TChooseItem* d, CChoose2* chooser, int32_t index) {
  if (!d || index < 0) return nullptr;
  if (d->getEntry) return d->getEntry(chooser, index);
  if (!d->entries || uint32_t(index) >= d->count) return nullptr;
  return d->entries[index];
}

// A negative count from the callback becomes 0, since BuildState casts the result to size_t and -1
// would ask for an enormous vector.
int32_t ChooserItemCount(const TChooseItem* d, CChoose2* chooser) {
  if (!d) return 0;
  int32_t n = d->getCount ? d->getCount(chooser, d) : int32_t(d->count);
  return n < 0 ? 0 : n;
}

// There is no chooser at this point, so a getEntry callback reached this way receives null for it.
const TChooseItem* TChooseItem::EntryAt(int32_t index) const {
  if (Kind() == ITEM_LIST || Kind() == ITEM_GRID) return ChooserGetItem(this, nullptr, index);
  return this;
}

const TChooseItem* EntryOf(const TChooseItem* d, int32_t index) { return d ? d->EntryAt(index) : nullptr; }

// For a list or grid this gives its title, or its label when it is an entry of another list.
// BuildState asks for the title with index -1, so text callbacks must accept that value.
const char16_t* MenuItemText(const TChooseItem* e, CChoose2* chooser, int32_t index) {
  if (!e) return nullptr;
  switch (e->Kind()) {
    case ITEM_TEXT:
    case ITEM_CELL:
      if (e->entryText) return e->entryText(chooser, index, index);
      return GetLangString(e->TextId());
    case ITEM_LIST:
    case ITEM_GRID:
      if (e->text) return e->text(chooser, index, index);
      return GetLangString(e->TextId());
    case ITEM_STRING:
      return GetLangString(e->TextId());
    default:
      return nullptr;
  }
}

std::u16string MakeDisplayText(const char16_t* text) {
  std::u16string out;
  if (!text) return out;
  for (; *text; ++text) {
    char16_t c = *text;
    // Each control character is replaced by one visible character, so the copy keeps the length of
    // the original. Tab, line feed and carriage return get arrows of their own, and the others
    // below 32 share one sign.
    if (c == 9) c = 0x21E5;
    else if (c == 10) c = 0x21B2;
    else if (c == 13) c = 0x21E4;
    else if (c < 32) c = 0xFE56;
    out += c;
  }
  return out;
}

namespace {

// Folds A to Z and nothing else; accented letters have to match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// An empty prefix would match every non-null text, which is why FindFrom turns away an empty
// buffer beforehand.
bool StartsWith(const char16_t* text, const char16_t* prefix) {
  if (!text) return false;
  for (; *prefix; ++prefix, ++text)
    if (!*text || Lower(*text) != Lower(*prefix)) return false;
  return true;
}

// The type-ahead buffer after text arrives at time now.
void ExtendTypeAhead(char16_t* buffer, uint32_t* time, const char16_t* text, uint32_t now) {
  size_t n = 0;
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
  // 512 ms, still within the 1500 ms limit, so typing continues.
  if (now - *time > TYPE_AHEAD_RESTART_MS) buffer[0] = 0;
  while (buffer[n]) ++n;
  // The buffer must hold 8 units: 7 characters and the terminator. Further characters are dropped
  // until a pause restarts the buffer.
  for (; text && *text && n < 7; ++text) buffer[n++] = *text;
  buffer[n] = 0;
  *time = now;
}

// Looks at start itself first, so the current entry stays selected while it still matches the
// longer prefix. With 5 entries and start 3 the order is 3, 4, 0, 1, 2.
int32_t FindFrom(const TChooseItem* d, CChoose2* chooser, int32_t start, int32_t count, const char16_t* buffer) {
  if (count <= 0 || !buffer[0]) return -1;
  // Also covers CHOOSER_NO_SELECTION, which would otherwise give a negative index.
  if (start < 0 || start >= count) start = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t at = (start + i) % count;
    if (StartsWith(MenuItemText(ChooserGetItem(d, chooser, at), chooser, at), buffer)) return at;
  }
  return -1;
}

}  // namespace

// Works on the bare description, so its callbacks are called with a null chooser. A failed search
// keeps the typed characters in the buffer and returns start unchanged.
int32_t FindByPrefix(const TChooseItem* d, int32_t start, char16_t* buffer, uint32_t* time, const char16_t* text) {
  ExtendTypeAhead(buffer, time, text, GetTickMs());
  int32_t found = FindFrom(d, nullptr, start, ChooserItemCount(d, nullptr), buffer);
  return found < 0 ? start : found;
}

CChoose2::CChoose2(Cbitmap* parent, const TChooseItem* d, ChooserOwnerCallback ownerCallback, int32_t px,
                   int32_t py, int32_t w, int32_t h)
    : Cwindow(parent, px, py, w, h), owner(ownerCallback), description(d) {
  // Without a calculator state there is no theme to ask, so plain white is used and the alpha
  // bytes are not saved.
  backgroundColour = gCalcState ? GetThemeColor() : DESKTOP_WHITE;
  flags |= WINDOW_NO_TEXT;
  if (gCalcState)
    for (int32_t i = 0; i < 3; ++i) savedAlpha[i] = *AlphaBytes(gCalcState, i);
}

// CHOOSE_CLOSING goes out while the description, data and state still exist, so handlers can read
// them one last time. The focus goes back to the previous window only after that.
CChoose2::~CChoose2() {
  if (gMessageQueue && MessageQueue::ModalTop(gMessageQueue) == this) MessageQueue::RemoveModal(gMessageQueue, this);
  Notify(CHOOSE_CLOSING, level);
  if (level == 0) {
    // The alpha state is put back by the bottom chooser alone; closing a submenu leaves it as it
    // is for the parent that remains open.
    if (gCalcState)
      for (int32_t i = 0; i < 3; ++i) *AlphaBytes(gCalcState, i) = savedAlpha[i];
    // The pixels underneath were saved with the tab gap included, so the window takes that height
    // again before the base destructor runs.
    if (flags & CH_SOFTKEY) SetGeometry(width, height + CHOOSER_TAB_GAP, x, y);
  }
  Cwindow* back = previousFocus;
  if (gDesktop) gDesktop->SetFocus(back);
  Cmenu* bar = MenuBar();
  if (bar && !(flags & CH_SUBMENU) && (flags & CH_BAR_STYLE)) bar->PopKeySet(1);
  if (bar) bar->MarkForRedraw();
}

// The flags must be set by now, since they decide between unowned, top-level and submenu handling.
// The old focus has to be read before SetFocus(this), or the chooser would record itself as its
// own opener.
void CChoose2::AttachToFocus() {
  typeAhead[0] = 0;
  typeAheadTime = 0;
  Cmenu* bar = MenuBar();
  if (flags & CH_UNOWNED) {
    previousFocus = nullptr;
  } else if (!(flags & CH_SUBMENU)) {
    if ((flags & CH_BAR_STYLE) && bar) bar->PushKeySet();
    previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    Raise();
  } else {
    previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
    Raise();
  }
  if ((flags & CH_BAR_STYLE) && bar) {
    SoftKeySet set;
    // Replaces the bar's sixth key, index 5, with the pick key; the mask bit is shifted by the
    // same 5 so that it belongs to this slot.
    set.keys[5] = &CHOOSER_OK_KEY;
    set.stateMask = 1u << (SOFT_KEYS_THROUGH_CHOOSERS_SHIFT + 5);
    bar->SetKeySet(&set, 0);
  }
  if (gDesktop) gDesktop->SetFocus(this);
}

void CChoose2::Init(const TChooseItem* d, int32_t initialSelection) {
  description = d;
  // Sent before anything is measured, so a handler can still change flags or grid sizes and have
  // BuildState see them. The description must already be set, because Notify consults it.
  Notify(CHOOSE_INIT, 0);
  if ((flags & CH_ALPHA) && gCalcState) gCalcState->alpha = gCalcState->alphaLock = 1;
  if (flags & CH_FULLSCREEN) {
    leftInset = rightInset = topInset = bottomInset = 0;
  } else if (!(d && d->ops && d->ops->insets && d->ops->insets(d, &leftInset, &rightInset, &topInset, &bottomInset))) {
    leftInset = 1, rightInset = 2, topInset = 1, bottomInset = 2;
  }
  BuildState();
  int32_t n = state.count;
  // An empty chooser has to be split off first, because std::clamp with an upper limit of -1 below
  // its lower limit is undefined.
  int32_t s = n == 0 ? CHOOSER_NO_SELECTION : std::clamp(initialSelection, 0, n - 1);
  state.selection = state.secondSelection = s;
  // Has to be decided before Place, which reserves the shortcut column of a list only when CH_MANY
  // is off: 24 entries keep it, 25 do not.
  if (n > (IsGrid() ? CHOOSER_GRID_SHORTCUT_LIMIT : CHOOSER_SHORTCUT_LIMIT)) flags |= CH_MANY;
}

int32_t TChooseItemMeasure(CChoose2* chooser, const TChooseItem* d, const TChooseItem* e, int32_t index,
                           int32_t* w, int32_t* h) {
  *w = *h = 0;
  // Asked before the null test, so a description can give a size even to a missing entry.
  if (d && d->ops && d->ops->measure && d->ops->measure(chooser, e, w, h, 0, index)) return 1;
  if (!e) return 0;
  const int32_t size = GetDefaultFontSize();
  switch (e->Kind()) {
    case ITEM_STRING:
      *h = CHOOSER_ROW_HEIGHT;
      *w = TextWidth(GetLangString(e->TextId()), size);
      break;
    // Measured on the copy with visible signs, since control characters in the raw text could have
    // another width.
    case ITEM_TEXT:
      *h = CHOOSER_ROW_HEIGHT;
      *w = TextWidth(MakeDisplayText(MenuItemText(e, chooser, index)).c_str(), size);
      break;
    case ITEM_LIST:
    // Leaves room for the arrow that marks an entry opening a submenu.
    case ITEM_GRID:
      *h = CHOOSER_ROW_HEIGHT;
      *w = TextWidth(MenuItemText(e, chooser, index), size) + TextWidth(SUBMENU_MARK, size);
      break;
    default:
      break;
  }
  return 1;
}

// Starts from an empty state, so selection, scroll and marks are lost. Init and Reload both set
// the selection again afterwards; the window sizes stay 0 until Place runs.
void CChoose2::BuildState() {
  state = ChooserState{};
  hasSubmenus = 0;
  const TChooseItem* d = description;
  if (!d) return;
  if (d->item & ITEM_HAS_TITLE) {
    flags |= CH_TITLE;
    state.titleHeight = CHOOSER_TITLE_HEIGHT;
    state.contentWidth = TextWidth(MenuItemText(d, this, -1), TITLE_FONT_SIZE) * 128 / 110;
  }
  const int32_t n = ChooserItemCount(d, this);
  state.count = n;
  state.rowBottoms.resize(size_t(n));
  int32_t running = 0, widest = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TChooseItem* e = ChooserGetItem(d, this, i);
    // Remembered because Left and Right behave differently in a list that can open submenus.
    if (e && (e->Kind() == ITEM_LIST || e->Kind() == ITEM_GRID)) hasSubmenus = 1;
    int32_t w = 0, h = 0;
    TChooseItemMeasure(this, d, e, i, &w, &h);
    if (IsGrid()) {
      // The height grows at the first cell of a row, so cells in one row share a bottom. With 4
      // columns of height 20, cells 0 to 3 end at 20 and cells 4 to 7 at 40.
      if (columns && i % columns == 0) running += cellHeight;
    } else {
      widest = std::max(widest, w);
      running += h;
    }
    state.rowBottoms[size_t(i)] = running;
  }
  state.contentHeight = running;
  if (!IsGrid()) {
    state.contentWidth = std::max(state.contentWidth, widest) + 4;
    if (flags & (CH_MARKS | CH_MULTI)) state.contentWidth += TextWidth(GetLangString(TEXT_CHECK_MARK), GetDefaultFontSize());
    state.contentWidth = std::max(state.contentWidth, MIN_CONTENT_WIDTH);
  }
  // One bit per entry, with at least one word even for no entries: 31 entries take 1 word and 32
  // take 2. SetMark and IsMarked read an empty vector as "not multi-choice".
  if (flags & CH_MULTI) state.marks.assign(size_t(n / 32 + 1), 0);
}

// Hands out the pixels left over by equal columns one at a time, from the last column to the left
// and round again. For 3 columns of 105 in 320 free pixels, 5 remain and the widths become 106,
// 107, 107.
void CChoose2::LayOutColumns(int32_t w) {
  columnWidths.assign(columns, cellWidth);
  if (!columns) return;
  int32_t room = w - leftInset - rightInset - ((flags & CH_SCROLLBAR) ? CHOOSER_SCROLLBAR_WIDTH : 0);
  int32_t spare = room - int32_t(cellWidth) * columns;
  for (int32_t c = columns - 1; spare > 0; c = c == 0 ? columns - 1 : c - 1, --spare) ++columnWidths[size_t(c)];
}

// Fits the wanted box to the screen and writes the result back through the pointers. The argument
// a is the width of the anchor, needed to jump to its other side. BuildState must have run,
// because the title height comes from the state.
int32_t CChoose2::Place(int32_t a, int32_t* px, int32_t* py, int32_t* pw, int32_t* ph) {
  int32_t X = std::max(0, *px), Y = std::max(0, *py), w = *pw, h = *ph;
  // Kept before any shifting, so that Reload can place changed content from the wished position
  // instead of the corrected one.
  requestedX = X;
  requestedY = Y;
  const bool softkey = (flags & CH_SOFTKEY) != 0;
  if (IsGrid()) {
    // The height of the rows meant to be visible; taller content gets a scrollbar and is cut to
    // this height.
    const int32_t v = topInset + visibleRows * cellHeight + bottomInset;
    if (v < h) {
      flags |= CH_SCROLLBAR;
      w += CHOOSER_SCROLLBAR_WIDTH;
    } else {
      flags &= ~CH_SCROLLBAR;
    }
    h = std::min(h, v);
    if (flags & CH_TITLE) h += CHOOSER_TITLE_HEIGHT;
    // A full-screen window cannot widen for the 5-pixel scrollbar, so each cell gives up 5 /
    // columns pixels, rounded up. With 3 columns that is (3 + 4) / 3 = 2 each, 6 in all.
    if ((flags & CH_SCROLLBAR) && (flags & CH_FULLSCREEN) && columns) cellWidth = uint16_t(cellWidth - (columns + 4) / columns);
    LayOutColumns(std::min(w, CHOOSER_SCREEN_WIDTH));
    h = std::min(h, softkey ? CHOOSER_MAX_HEIGHT : CHOOSER_BAR_TOP);
    w = std::min(w, CHOOSER_SCREEN_WIDTH);
    if (X + w > CHOOSER_SCREEN_WIDTH) X = std::max(0, CHOOSER_SCREEN_WIDTH - w);
    // A soft-key grid that would reach past the bar opens upward from its wished position; another
    // grid is moved up until it ends at the bar.
    if (Y + h > CHOOSER_BAR_TOP) Y = softkey ? std::max(0, Y - h) : std::max(0, CHOOSER_BAR_TOP - h);
  } else {
    if (flags & CH_TITLE) h += CHOOSER_TITLE_HEIGHT;
    const int32_t room = (flags & CH_FULLSCREEN) ? CHOOSER_FULL_HEIGHT : CHOOSER_MAX_HEIGHT;
    if (topInset + room + bottomInset < h) {
      flags |= CH_SCROLLBAR;
      if (!(flags & CH_FIXED_WIDTH)) w += CHOOSER_SCROLLBAR_WIDTH;
    } else {
      flags &= ~CH_SCROLLBAR;
    }
    if (!(flags & CH_MANY)) w = std::min(w + ((flags & CH_FIXED_WIDTH) ? 0 : CHOOSER_SHORTCUT_WIDTH), CHOOSER_SCREEN_WIDTH);
    h = std::min(h, CHOOSER_MAX_HEIGHT);
    w = std::min(w, CHOOSER_SCREEN_WIDTH);
    if (softkey && level == 0) {
      // The menu grows leftward from its key: with a right inset of 2, its right edge lies 1 pixel
      // beyond the right edge of the key, unless the left screen edge stops it.
      X = std::max(0, X + (softKey == 5 ? 55 : MENU_KEY_WIDTH) + rightInset - w - 1);
      if (X + w > CHOOSER_SCREEN_WIDTH && softKey != 5) X = std::max(0, X - (w + a));
      if (Y + h > CHOOSER_FULL_HEIGHT) Y = std::max(0, Y - h);
    } else {
      // Jumps to the left of the anchor if the anchor starts right of the middle, else leans on
      // the right screen edge. With X 250, anchor width 80 and w 100, 350 is too far and 170 is
      // past 160, so X becomes 70 and the window ends at 170, where the anchor begins.
      if (X + w > CHOOSER_SCREEN_WIDTH) X = std::max(0, X - a > 160 ? X - (w + a) : CHOOSER_SCREEN_WIDTH - w);
      if (Y + h > CHOOSER_BAR_TOP) Y = std::max(0, CHOOSER_BAR_TOP - h);
    }
  }
  state.visibleHeight = h - state.titleHeight - topInset - bottomInset;
  state.visibleWidth = w - leftInset - rightInset;
  if (flags & CH_FULLSCREEN) {
    state.windowHeight = CHOOSER_FULL_HEIGHT;
    state.windowWidth = CHOOSER_SCREEN_WIDTH;
  } else {
    state.windowHeight = h;
    state.windowWidth = w;
  }
  *px = X, *py = Y, *pw = w, *ph = h;
  return w;
}

// The order matters: AttachToFocus reads the flags and sets previousFocus, which the background
// check then needs.
void CChoose2::BeginCreation(uint32_t addFlags, void* data) {
  flags |= addFlags;
  AttachToFocus();
  if (previousFocus && previousFocus->backgroundColour == DesktopThemeColour(COLOUR_ALT_BACKGROUND)) flags |= CH_ALT_BACK;
  ownedBuffer = data;
  if (gMessageQueue) MessageQueue::PushModal(gMessageQueue, this);
}

// One byte each, lowest first, so no value exceeds 255. An extra of 0x04051428 means cells 40 wide
// and 20 high, 5 visible rows and 4 columns.
void CChoose2::TakeGridBytes() {
  const uintptr_t e = description ? description->extra : 0;
  cellWidth = uint16_t(e & 0xFF);
  cellHeight = uint16_t((e >> 8) & 0xFF);
  visibleRows = uint16_t((e >> 16) & 0xFF);
  columns = uint16_t((e >> 24) & 0xFF);
}

void CChoose2::PlaceAndShow(int32_t px, int32_t py, int32_t w, int32_t h, int32_t anchorWidth, bool centreOnScreen) {
  Place(anchorWidth, &px, &py, &w, &h);
  if (centreOnScreen) {
    px = CHOOSER_SCREEN_WIDTH / 2 - w / 2;
    py = 120 - h / 2;
  }
  const int32_t H = state.windowHeight, W = state.windowWidth;
  // A soft-key menu saves the 5-pixel gap down to the bar with it.
  const int32_t tab = (flags & CH_SOFTKEY) && level == 0 ? CHOOSER_TAB_GAP : 0;
  // The taller geometry is there for SaveUnder alone; the window itself then shrinks back and
  // leaves the gap free.
  SetGeometry(W, H + tab, px, py);
  SaveUnder();
  SetGeometry(W, H, px, py);
  // Needs the window height that Place has just stored, so it cannot move ahead of it.
  ScrollSelectionIntoView();
  Notify(CHOOSE_SHOWN, 0);
}

int32_t CChoose2::RowBottom(int32_t i) const {
  if (i < 0 || size_t(i) >= state.rowBottoms.size()) return 0;
  return state.rowBottoms[size_t(i)];
}

// A list row starts where the previous one ends: with rows of 21, entry 2 spans 42 to 63. Grid
// cells of one row share their bottom, so there the cell height is subtracted instead.
int32_t CChoose2::RowTop(int32_t i) const {
  if (IsGrid()) return RowBottom(i) - cellHeight;
  return i <= 0 ? 0 : RowBottom(i - 1);
}

// The bound is the count from the last BuildState, which also protects getEntry callbacks from
// indexes past the end.
const TChooseItem* CChoose2::EntryAt(int32_t index) {
  if (index < 0 || index >= state.count) return nullptr;
  return ChooserGetItem(description, this, index);
}

const TChooseItem* CChoose2::CurrentItem() { return EntryAt(state.selection); }

const char16_t* CChoose2::EntryText(int32_t index) { return MenuItemText(EntryAt(index), this, index); }

const char16_t* CChoose2::CurrentItemText() { return EntryText(state.selection); }

void CChoose2::SetPreviewText(const char16_t* text) {
  preview_ = text ? text : u"";
  flags |= WINDOW_REDRAW;
}

namespace {
// An empty chooser gives CHOOSER_NO_SELECTION; otherwise -1 turns into 0, so a chooser with
// entries ends up with one selected.
int32_t Clamp(int32_t index, int32_t count) {
  if (count <= 0) return CHOOSER_NO_SELECTION;
  return std::clamp(index, 0, count - 1);
}
}  // namespace

// Leaves the second selection where it is, whereas SelectIndex moves both together.
void CChoose2::SetSelection(int32_t index) {
  state.selection = Clamp(index, state.count);
  ScrollSelectionIntoView();
}

void CChoose2::SelectIndex(int32_t index) {
  state.selection = state.secondSelection = Clamp(index, state.count);
  ScrollSelectionIntoView();
}

void CChoose2::SetSecondSelection(int32_t index) { state.secondSelection = Clamp(index, state.count); }

// Scrolls by the least amount that shows the whole row. With 100 visible pixels and a row from 126
// to 147, scroll goes from 0 to 47; a row above the view is brought to its top.
void CChoose2::ScrollSelectionIntoView() {
  if ((!IsList() && !IsGrid()) || state.selection < 0) return;
  const int32_t b = RowBottom(state.selection), t = RowTop(state.selection);
  const int32_t v = state.windowHeight - topInset - bottomInset - ((flags & CH_TITLE) ? CHOOSER_TITLE_HEIGHT : 0);
  if (t < state.scroll) state.scroll = t;
  else if (b - state.scroll > v) state.scroll = b - v;
}

void CChoose2::SetMark(int32_t index) {
  if (state.marks.empty() || index < 0 || index >= state.count) return;
  // Entry 37 is bit 5 of word 1.
  state.marks[size_t(index) / 32] |= 1u << (index % 32);
}

int32_t CChoose2::IsMarked(int32_t index) const {
  if (state.marks.empty() || index < 0 || index >= state.count) return 0;
  return (state.marks[size_t(index) / 32] >> (index % 32)) & 1;
}

// The selection must move first, because Notify and the built-in pick work on the current entry,
// not on the argument. The result is 1 when the event was consumed, which includes a disabled
// entry. The pick may have destroyed the chooser, so nothing here touches it afterwards.
int32_t CChoose2::PickIndex(int32_t index) {
  if (index < 0 || index >= state.count) {
    FlashUiError();
    return 0;
  }
  state.selection = index;
  ScrollSelectionIntoView();
  return Notify(CHOOSE_PICK, index) == 0 ? 1 : 0;
}

void CChoose2::Reload() {
  // Saved because BuildState clears it; SetSelection at the end clamps it to the new count, so a
  // shortened list selects its last entry.
  const int32_t old = state.selection;
  BuildState();
  if (flags & CH_FULLSCREEN) {
    // The test avoids a division by zero; 6 visible rows give cells 33 pixels high.
    cellHeight = uint16_t(visibleRows ? 199 / visibleRows : 199);
    state.contentWidth = CHOOSER_SCREEN_WIDTH;
  } else if (IsGrid()) {
    state.contentWidth = cellWidth * columns;
  }
  int32_t w = leftInset + state.contentWidth + rightInset;
  int32_t h = topInset + state.contentHeight + bottomInset;
  int32_t px = requestedX, py = requestedY;
  if (flags & CH_CENTRED) {
    const int32_t ph = parent ? parent->height : 240, pw = parent ? parent->width : CHOOSER_SCREEN_WIDTH;
    px = pw / 2 - w / 2;
    py = (ph - MENU_BAR_HEIGHT - h) / 2;
    // Keeps a tall window at least 30 pixels down at this step: a remainder of 50 would give 25
    // and is raised to 30. Place can still move it.
    if (ph - MENU_BAR_HEIGHT - h < 60) py = 30;
  }
  Place(px, &px, &py, &w, &h);
  SetGeometry(state.windowWidth, state.windowHeight, px, py);
  SetSelection(old);
}

// One routine both writes and reads, so the order scroll, then selection, is the stored format.
// Both are 16 bits wide; a larger scroll is stored as 65535.
void CChoose2::ExchangeState(RecordStream* stream) {
  uint16_t scroll = uint16_t(std::min(state.scroll, 0xFFFF));
  uint16_t selection = state.selection < 0 ? 0xFFFF : uint16_t(std::min(state.selection, 0xFFFF));
  RecordStream::Transfer(stream, 2, &scroll);
  RecordStream::Transfer(stream, 2, &selection);
  // Writing ends here, and a failed read leaves the current state untouched.
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  // Saved state can come from elsewhere: keep the selection and offset inside this content.
  state.selection = selection == 0xFFFF ? Clamp(0, state.count) : Clamp(selection, state.count);
  // The inner max keeps the upper limit from going below 0 when the content is shorter than the
  // view.
  state.scroll = std::clamp(int32_t(scroll), 0, std::max(0, LastRowBottom() - state.visibleHeight));
  ScrollSelectionIntoView();
}

// ---- The notification chain ----

int32_t CChoose2::Notify(int32_t code, intptr_t argument) {
  // WindowGone reads this to recognise a chooser that is already closing.
  lastCode = code;
  if (code == CHOOSE_PICK) {
    const TChooseItem* e = CurrentItem();
    // Stops the pick before any handler sees it, and reports it as consumed.
    if (e && (e->item & ITEM_DISABLED)) {
      FlashUiError();
      return 0;
    }
  }
  const TChooseItem* d = description;
  // A non-zero result just lets the event continue; its value is not passed on, and later stages
  // get the original code. A stage that destroys the chooser has to return 0, since the next ones
  // still use it.
  if (d && d->ops && d->ops->event && d->ops->event(this, d, code, argument) == 0) return 0;
  if (owner && owner(this, code, argument) == 0) return 0;
  return ChooserBuiltin(this, code, argument);
}

int32_t CChoose2::MoveSelection(int32_t step) {
  const int32_t n = state.count;
  if (n <= 0) return 0;
  int32_t s = state.selection < 0 ? 0 : state.selection;
  for (int32_t tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder from going negative: in 5 entries, one step back from 0 gives
    // (0 - 1 + 5) % 5 = 4. If no entry can be selected, the loop ends and the selection stays. A
    // null entry counts as selectable.
    s = (s + step + n) % n;
    const TChooseItem* e = EntryAt(s);
    if (!e || !(e->item & ITEM_NOT_SELECTABLE)) {
      state.selection = s;
      break;
    }
  }
  ScrollToSelection();
  return 0;
}

int32_t CChoose2::PickText(const char16_t* text) {
  // The text may belong to the chooser or its data, which are gone before the target receives it.
  // The copy must stay alive until OnText returns.
  const std::u16string copy = text ? text : u"";
  WindowEvent e = MakeTextEvent(copy.c_str());
  Cwindow* target = CloseChoosers(this);  // this chooser is gone from here on
  if (target) target->OnText(&e);
  return 0;
}

int32_t ChooserBuiltin(CChoose2* c, int32_t code, intptr_t argument) {
  const TChooseItem* d = c->description;
  if (!c->IsList() && !c->IsGrid()) return code;
  if (d->ops && d->ops->event) {
    int32_t r = d->ops->event(c, d, code, argument);
    if (r == 0) return 0;
    code = r;
  }
  const int32_t n = c->state.count, s = c->state.selection;
  // Without grid bytes, columns is 0, and the remainders below would divide by zero.
  const int32_t cols = c->columns ? c->columns : 1;
  if (c->IsGrid()) {
    switch (code) {
      case CHOOSE_PICK:
        if (s < 0) return 0;
        return c->PickText(c->EntryText(s));
      case CHOOSE_LEFT:
        // On the first cell of a submenu there is nothing further left, so Left goes back to the
        // parent by closing this chooser.
        if ((c->flags & CH_SUBMENU) && s == 0) {
          delete c;
          return 0;
        }
        return c->MoveSelection(-1);
      case CHOOSE_RIGHT:
        return c->MoveSelection(+1);
      case CHOOSE_UP:
        if (s < 0) return 0;
        if (s >= cols) c->SetSelection(s - cols);
        else c->SetSelection(std::min((n - 1) - ((n - 1) % cols) + s % cols, n - 1));
        return 0;
      case CHOOSE_DOWN:
        if (s < 0) return 0;
        // Past the end, the selection returns to the top of its column: with the same 10 entries,
        // 7 + 4 = 11 is too far, so 7 goes to 3.
        c->SetSelection(s + cols < n ? s + cols : s % cols);
        return 0;
      case CHOOSE_SHIFT_UP:
      case CHOOSE_SHIFT_DOWN:
        if (s >= 0) c->SetSelection(s % cols);
        return 0;
      case CHOOSE_ALPHA_UP:
      case CHOOSE_ALPHA_DOWN:
      case CHOOSE_RESCROLL:
        c->ScrollSelectionIntoView();
        return 0;
      default:
        return code;
    }
  }
  switch (code) {
    case CHOOSE_PICK: {
      if (s < 0) return 0;
      const TChooseItem* e = c->EntryAt(s);
      if (e && (e->Kind() == ITEM_LIST || e->Kind() == ITEM_GRID)) return c->OpenSubmenu(e);
      return c->PickText(c->EntryText(s));
    }
    case CHOOSE_LEFT:
      // A top-level list without submenus hands Left back as unhandled. Otherwise Left closes the
      // chooser; an unowned one stays open but still consumes the key.
      if (c->level == 0 && !c->hasSubmenus) return code;
      if (!(c->flags & CH_UNOWNED)) delete c;
      return 0;
    case CHOOSE_RIGHT:
      if ((c->flags & CH_SUBMENU) || (c->level == 0 && c->hasSubmenus)) return ChooserBuiltin(c, CHOOSE_PICK, argument);
      return code;
    case CHOOSE_UP:
      return c->MoveSelection(-1);
    case CHOOSE_DOWN:
      return c->MoveSelection(+1);
    case CHOOSE_ALPHA_UP:
    case CHOOSE_ALPHA_DOWN:
      return 0;
    case CHOOSE_SHIFT_UP:
      c->SetSelection(0);
      return 0;
    case CHOOSE_SHIFT_DOWN:
      c->SetSelection(n - 1);
      return 0;
    case CHOOSE_RESCROLL:
      c->ScrollToSelection();
      return 0;
    default:
      return code;
  }
}

int32_t CChoose2::OpenSubmenu(const TChooseItem* entry) {
  auto* block = static_cast<SubmenuBlock*>(MemAlloc(sizeof(SubmenuBlock)));
  if (!block) {
    FlashUiError();
    return 0;
  }
  // The memory is raw, so the block is constructed in place. Copying the data pointer from
  // ChooserData hands the same pointer down through any depth of submenus.
  new (block) SubmenuBlock{*entry, ChooserData(this)};
  const int32_t sx = x + width;
  // Lines the submenu up with the selected row: y 50, inset 1, title 20 and a row top of 42
  // without scrolling give 113.
  const int32_t sy = y + topInset + state.titleHeight + RowTop(state.selection) - state.scroll;
  CChoose2* sub = CreateSubmenu(this, &block->description, sx, sy, block);
  // The entries are known only once the submenu exists, so an empty one is removed again with an
  // error flash.
  if (sub && sub->Count() == 0) {
    delete sub;
    FlashUiError();
  }
  return 0;
}

// Above level 0 the owned buffer is a SubmenuBlock, so the pointer has to be taken out of it; at
// level 0 the buffer is the data itself.
void* ChooserData(const CChoose2* c) {
  if (!c) return nullptr;
  if (c->level > 0 && c->ownedBuffer) return static_cast<const SubmenuBlock*>(c->ownedBuffer)->data;
  return c->ownedBuffer;
}

void CChoose2::WindowGone(Cwindow* window) {
  // Reacts only if the data pointer is this very window. The pointer is cleared before Reload, so
  // entry callbacks run by the reload find null instead of a destroyed window.
  if (!window || ChooserData(this) != window) return;
  if (level > 0) static_cast<SubmenuBlock*>(ownedBuffer)->data = nullptr;
  else if (!(flags & WINDOW_OWNS_BUFFER)) ownedBuffer = nullptr;
  else return;
  if (lastCode == CHOOSE_CLOSING) return;  // going itself (its closing may take the window along)
  Reload();
  flags |= WINDOW_REDRAW;
}

// Walks from the innermost submenu outward, reading the opener and level before each delete. For
// levels 2, 1, 0 it returns what had the focus before level 0 opened, or null for an unowned
// chooser.
Cwindow* CloseChoosers(CChoose2* chooser) {
  Cwindow* opener = nullptr;
  for (CChoose2* c = chooser; c;) {
    opener = c->previousFocus;
    CChoose2* next = c->level > 0 ? dynamic_cast<CChoose2*>(opener) : nullptr;
    delete c;
    c = next;
  }
  return opener;
}

void CloseFocusedChoosers() {
  if (CChoose2* c = GetFocusedChooser()) CloseChoosers(c);
}

CChoose2* GetFocusedChooser() { return FocusedAs<CChoose2>(); }

// The title is the text of the selected entry, cut to capacity - 1 characters so that the
// terminator fits; without a text the buffer becomes empty.
int32_t CChoose2::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 1;
  const char16_t* t = CurrentItemText();
  int32_t i = 0;
  for (; t && t[i] && i < capacity - 1; ++i) buffer[i] = t[i];
  buffer[i] = 0;
  return 1;
}

int32_t CChoose2::GetHelpTopic() {
  const TChooseItem* e = CurrentItem();
  // Having no current entry counts the same as an entry that leaves its help to the owner.
  const int32_t topic = e ? int32_t(e->HelpTopic()) : int32_t(ITEM_HELP_FROM_OWNER);
  if (topic != int32_t(ITEM_HELP_FROM_OWNER)) return topic;
  // A form that opened the chooser answers for it; any other owner leaves the general topic.
  if (auto* form = dynamic_cast<Cdialog*>(previousFocus)) return form->GetHelpTopic();
  return topic;
}

// A full-screen chooser draws the wide title strip, whose indicators and status area follow the
// desktop's refresh requests at once (Shift, Alpha, the clock, the battery).
void CChoose2::RefreshTitleArea() {
  if ((flags & CH_FULLSCREEN) && (flags & CH_TITLE) && width == 320 && !leftInset && !topInset)
    RefreshStatusArea(this);
}
