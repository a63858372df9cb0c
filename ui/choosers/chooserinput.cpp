// How a chooser reacts to keys, shortcut keys, taps, drags, typed letters and cancel.
#include <algorithm>

#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/power/power.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"

namespace {

// Turns key, pointer, typed-letter and cancel events into notifications for the chooser's chain or
// into direct changes of its selection and scroll position. A key is offered to the chain first,
// then tried as an entry's shortcut, then matched with the move, pick and close keys. Pointer
// events are split by whether they fall on the chooser. Several paths delete the chooser, so
// values needed afterwards are copied first and no member is read after the delete.
constexpr uint8_t KEY_UP = 2, KEY_LEFT = 7, KEY_RIGHT = 8, KEY_DOWN = 12, KEY_ENTER = 30, KEY_ON_CODE = 46,
                  KEY_SHIFT_UP = 53, KEY_SHIFT_DOWN = 63, KEY_ALPHA_UP = 104, KEY_ALPHA_DOWN = 114;

// The focus action of the move keys: one step of the chain (argument: the code).
uint32_t MoveAction(Cwindow* focus, uintptr_t code, uint32_t) {
  auto* c = dynamic_cast<CChoose2*>(focus);
  if (!c) return 0;  // the chooser closed: nothing left to repeat on
  // The selection is read afresh at each step, so a repeated move reports the row reached by then;
  // the two alpha moves pass 0 instead.
  c->Notify(int32_t(code), code == CHOOSE_ALPHA_UP || code == CHOOSE_ALPHA_DOWN ? 0 : c->Selection());
  return 1;
}

// List shortcut keys: the entries labelled 1-9 and A-O.
int32_t ListShortcut(uint8_t key) {
  struct Range {
    uint8_t first, last;
    int32_t index;
  };
  // Each range maps consecutive codes to consecutive entries: key 38 lies in 37-39 and gives 3 +
  // (38 - 37) = 4, the entry labelled 5. Code 19 belongs to no range.
  static constexpr Range RANGES[] = {{42, 44, 0}, {37, 39, 3}, {32, 34, 6}, {14, 18, 9}, {20, 29, 14}};
  for (const Range& r : RANGES)
    if (key >= r.first && key <= r.last) return r.index + (key - r.first);
  return -1;
}

// The keypad rows start 5 codes apart, so the cap of 5 columns keeps a row out of the next one's
// codes. With 3 columns, key 38 is row 1, column 1 and gives entry 4, while key 35 gives -1.
int32_t GridShortcut(uint8_t key, int32_t columns) {
  static constexpr uint8_t ROW_KEYS[4] = {32, 37, 42, 47};
  for (int32_t row = 0; row < 4; ++row)
    if (key >= ROW_KEYS[row] && key < ROW_KEYS[row] + std::min(columns, 5)) return row * columns + (key - ROW_KEYS[row]);
  return -1;
}

bool BarTemporary() {
  Cmenu* bar = MenuBar();
  return bar && (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY);
}

}  // namespace

int32_t CChoose2::DirectSelect(const WindowEvent* event) {
  const uint8_t key = EventKeyCode(*event);
  int32_t index = -1;
  if (IsGrid()) index = GridShortcut(key, columns ? columns : 1);
  else if (IsList() && state.count <= CHOOSER_SHORTCUT_LIMIT) index = ListShortcut(key);
  if (index < 0) return 0;
  PickIndex(index);
  return 1;
}

int32_t CChoose2::OnKey(WindowEvent* event) {
  // An answer of 0 from the chain means the key is used up and nothing below may act on it.
  if (Notify(CHOOSE_KEY, reinterpret_cast<intptr_t>(event)) == 0) return 1;
  if (!(flags & CH_MANY) && DirectSelect(event)) return 1;
  const uint8_t key = EventKeyCode(*event);
  int32_t code = 0;
  switch (key) {
    case KEY_UP: code = CHOOSE_UP; break;
    case KEY_DOWN: code = CHOOSE_DOWN; break;
    case KEY_LEFT: code = CHOOSE_LEFT; break;
    case KEY_RIGHT: code = CHOOSE_RIGHT; break;
    case KEY_ALPHA_UP: code = CHOOSE_ALPHA_UP; break;
    case KEY_ALPHA_DOWN: code = CHOOSE_ALPHA_DOWN; break;
    default: break;
  }
  if (code) {
    RunKeyAction(event, this, MoveAction, uintptr_t(code));
    return 1;
  }
  if (key == KEY_ENTER) {
    Notify(CHOOSE_PICK, state.selection);
    return 1;
  }
  if (key == KEY_SHIFT_UP || key == KEY_SHIFT_DOWN) {
    Notify(key == KEY_SHIFT_UP ? CHOOSE_SHIFT_UP : CHOOSE_SHIFT_DOWN, 0);
    return 1;
  }
  if (key == KEY_ON_CODE && !BarTemporary()) {
    // The return follows at once because no member may be read after the delete. An unowned
    // chooser stays open but still swallows the key.
    if (!(flags & CH_UNOWNED)) delete this;
    return 1;
  }
  if ((flags & CH_UNOWNED) || !IsDialogNavKey(event)) return Cwindow::OnKey(event);
  // A submenu takes over its parent's soft key, so it passes this test without CH_SOFTKEY; a
  // chooser tied to no key stays open.
  if (!(flags & CH_SOFTKEY) && softKey < 0) {
    FlashUiError();
    return 1;
  }
  CloseChoosers(this);
  if (gCalcState) CalcState::PostAndDispatch(gCalcState, key);
  return 1;
}

// Works in content coordinates: with rows 20 high, scroll 30 and a tap 15 below the content's top,
// the point is 45 and row 2 (bottom 60) is hit. A tap below the last row counts as the last row;
// an empty list gives -1.
int32_t CChoose2::ListHitTest(int32_t py) const {
  const int32_t at = state.scroll + py - ContentTop();
  for (int32_t i = 0; i < state.count; ++i)
    if (RowBottom(i) >= at) return i;
  return state.count - 1;
}

int32_t CChoose2::GridHitTest(int32_t px, int32_t py) const {
  const int32_t at = state.scroll + py - ContentTop();
  const int32_t cols = columns ? columns : 1;
  const int32_t rows = (state.count + cols - 1) / cols;
  for (int32_t r = 0; r < rows; ++r) {
    if ((r + 1) * int32_t(cellHeight) <= at) continue;
    int32_t right = 0;
    for (int32_t c = 0; c < cols; ++c) {
      right += size_t(c) < columnWidths.size() ? columnWidths[size_t(c)] : cellWidth;
      if (right >= px) {
        const int32_t i = r * cols + c;
        return i < state.count ? i : -1;
      }
    }
    return -1;
  }
  return -1;
}

int32_t CChoose2::OnPointerInside(WindowEvent* event, int32_t lx, int32_t ly) {
  if (event->type == EVENT_TAP) {
    // A full-screen chooser lies at the screen's origin: its title strip takes the tap first.
    if ((flags & CH_TITLE) && (flags & CH_FULLSCREEN) && TitleStripTap(event, x, y, 0, topInset, width)) return 1;
    if (lx < 0 || lx > width || ly < ContentTop() || ly > height) return 1;
    const int32_t hit = IsGrid() ? GridHitTest(lx, ly) : ListHitTest(ly);
    if (hit < 0) return 0;
    // Compared before the selection changes: with CH_TAP_TWICE a first tap only highlights, and a
    // tap on the highlighted entry picks it.
    const bool wasSelected = hit == state.selection;
    state.selection = hit;
    ScrollSelectionIntoView();
    if (!(flags & CH_TAP_TWICE) || wasSelected) Notify(CHOOSE_PICK, hit);
    return 1;
  }
  if (event->type == EVENT_DRAG) {
    const int32_t d = int32_t(event->words[1]);
    if (!(flags & CH_SCROLLBAR) || d == 0) return 0;
    const int32_t limit = LastRowBottom() - topInset - bottomInset - ((flags & CH_TITLE) ? CHOOSER_TITLE_HEIGHT : 0);
    if (d > 0 ? state.scroll == 0 : state.scroll >= limit) return 0;
    const int32_t visible = height - ContentTop() - bottomInset;
    // Scroll stays between 0 and the point where the last row meets the lower edge: with rows
    // ending at 300 and 180 visible, a drag of -50 from 100 stops at 120.
    state.scroll = std::min(std::max(0, state.scroll - d), std::max(0, LastRowBottom() - visible));
    return 1;
  }
  return 0;
}

int32_t CChoose2::OnPointerOutside(WindowEvent* event, int32_t sx, int32_t sy) {
  if (event->type != EVENT_TAP) return 0;
  Cmenu* bar = MenuBar();
  if (bar && !bar->IsHidden() && bar->Covers(sx, sy)) {
    const int32_t k = Cmenu::KeyAt(sx - bar->x);
    if (softKey == k) {
      CloseChoosers(this);
      return 1;
    }
    if (bar->KeySet().stateMask & (1u << (SOFT_KEYS_THROUGH_CHOOSERS_SHIFT + k))) return 0;
    const SoftKey* record = bar->KeySet().keys[k];
    SoftKey copy;
    const bool run = record && record != &EMPTY_SOFT_KEY;
    // Copied because closing the choosers can change the bar's key set that the record belongs to.
    if (run) copy = *record;
    const bool menu = (flags & CH_SOFTKEY) && level == 0;
    CloseChoosers(this);
    if (menu && gDesktop) {
      bar->MarkForRedraw();
      gDesktop->PaintTree();
    }
    if (run) SoftKey::Run(&copy, k);
    return 1;
  }
  // A tap on another window: close down to it and let the queue deliver the tap there.
  int32_t hx = sx, hy = sy;
  Cbitmap* tapped = gDesktop ? gDesktop->WindowAt(&hx, &hy) : nullptr;
  for (CChoose2* c = this; c;) {
    // The link must be read before the delete. The walk ends at the tapped chooser, which stays
    // open, or at the first window that isn't a chooser.
    Cwindow* o = c->previousFocus;
    CChoose2* next = dynamic_cast<CChoose2*>(o);
    delete c;
    c = next && next != tapped ? next : nullptr;
  }
  if (gMessageQueue) gMessageQueue->redeliver = 1;
  return 0;
}

int32_t CChoose2::OnPointer(WindowEvent* event, int32_t grabbed) {
  (void)grabbed;
  if (pointerHook && pointerHook(this, event, 1)) return 1;
  if (!gDesktop || gDesktop->GetFocus(0) != this) return 0;
  const int32_t sx = EventX(*event), sy = EventY(*event);
  if (Covers(sx, sy)) return OnPointerInside(event, sx - x, sy - y);
  return OnPointerOutside(event, sx, sy);
}

int32_t CChoose2::OnText(WindowEvent* event) {
  if (event->type != EVENT_TEXT) return Cwindow::OnText(event);
  const int32_t found = [&] {
    uint32_t time = typeAheadTime;
    const int32_t start = state.selection;
    const int32_t i = FindByPrefix(description, start, typeAhead, &time, EventText(*event));
    typeAheadTime = time;
    return i;
  }();
  // A miss leaves the highlight alone, yet the letter still counts as used.
  if (found >= 0 && found < state.count) {
    state.selection = found;
    ScrollSelectionIntoView();
  }
  return 1;
}

int32_t CChoose2::Cancel(Cwindow* origin) {
  if (cancelHook) return cancelHook(origin);
  // The origin can be this chooser: nothing of it is used once it is deleted.
  if (origin) delete origin;
  if (gDesktop && !gDesktop->GetFocus(0)) return Cwindow::CancelToView();
  return 1;
}
