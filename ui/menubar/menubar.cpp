/*
 * Runs the soft-key bar: it paints six keys, turns taps into key presses and keeps a stack of key
 * sets. A tap goes from OnPointer through PressKey to SoftKey::Run, and a step that answers a
 * delay arms a timer whose ticks come back through RepeatHeldKey. Sets are saved together with the
 * view they were pushed in, which PopKeySet checks before restoring one. The free functions at the
 * end reach the bar through the core object and do nothing, or answer a default, without it.
 */
#include "ui/menubar/menubar.h"

#include "core/calcstate.h"
#include "core/keyboard/touch.h"
#include "core/langtext.h"
#include "core/timers/timerlist.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/keyfaces.h"
#include "ui/services/uilinks.h"

namespace {
constexpr uint32_t COLOUR_OUTLINE = 305;
constexpr uint32_t COLOUR_LABEL = 306;
constexpr uint32_t COLOUR_ACCENT = 307;
constexpr uint32_t LABEL_LIMIT = 127;

Cbitmap* ParentOf(CDesktop* d) { return d; }
int32_t TopOf(CDesktop* d) { return d ? d->Height() - MENU_BAR_HEIGHT : 0; }
int32_t WidthOf(CDesktop* d) { return d ? d->Width() : 0; }

bool Temporary(const SoftKeySet& set) { return (set.stateMask & SOFT_KEYS_TEMPORARY) != 0; }

constexpr uint32_t HELD_FIRST_MS = 500;  // a step's delay code 1: 500 ms, then 200 ms
constexpr uint32_t HELD_NEXT_MS = 200;

// The timer carries the bar as a plain integer, and the value returned here becomes its next
// period, with 0 ending it.
uint32_t HeldKeyTick(int32_t, uintptr_t bar) { return reinterpret_cast<Cmenu*>(bar)->RepeatHeldKey(); }
}  // namespace

// The values follow the field order of SoftKey: label, text id, inline label, action, draw. The
// step is left at its null default, so moving fields means changing this line too.
const SoftKey EMPTY_SOFT_KEY = {nullptr, 0, {}, [](const SoftKey*, int32_t) { FlashUiError(); }, nullptr};

Cmenu::Cmenu(CDesktop* parent)
    : Cwindow(ParentOf(parent), 0, TopOf(parent), WidthOf(parent), parent ? MENU_BAR_HEIGHT : 0) {
  flags |= WINDOW_NO_TEXT | WINDOW_TAP_ON_PRESS;
}

// An armed timer holds a raw pointer to this bar, so it has to be killed before the bar goes.
Cmenu::~Cmenu() { StopHeldKey(); }

// The separator column counts to the key on its left: x = 52 gives key 0, x = 53 gives key 1, and
// from 265 on it is key 5.
int32_t Cmenu::KeyAt(int32_t x) {
  int32_t k = x / MENU_KEY_PITCH;
  return k < MENU_KEY_COUNT - 1 ? k : MENU_KEY_COUNT - 1;
}

void Cmenu::Paint() {
  // Only sets with this bit consume the redraw mark. Without the bit the bar paints on every call
  // and the mark stays set.
  if (current_.stateMask & SOFT_KEYS_PAINT_MARKED_ONLY) {
    if (!(flags & WINDOW_REDRAW)) return;
    flags &= ~WINDOW_REDRAW;
  }
  // The hook is asked twice: with 1 before painting, where non-zero replaces the whole paint and
  // skips the second call, and with 0 after the keys are drawn.
  if (paintHook && paintHook(this, 1)) return;
  const uint16_t background = GetThemeColor();
  FillRect(this, 0, 0, width, height, background);
  const uint16_t accent = GetAccentColour(this);
  for (int32_t k = 0; k < MENU_KEY_COUNT; ++k) {
    if (current_.stateMask & (1u << k)) continue;
    const int32_t x = KeyLeft(k), w = KeyWidth(k);
    DrawVLine(x + w, 0, MENU_BAR_HEIGHT - 1, accent);
    const SoftKey* key = current_.keys[k];
    // A draw override that answers 0 has left the key to the standard face and label below.
    if (key && key->draw && key->draw(key, k, this, x, 0, w, MENU_BAR_HEIGHT - 1)) continue;
    DrawSoftKeyFace(this, x, 0, w, accent);
    if (key) {
      TextStyle style = MakeTextStyle(MENU_LABEL_STYLE, uint32_t(w - 2), DesktopThemeColour(COLOUR_LABEL), background,
                                      LABEL_LIMIT);
      DrawText(this, SoftKey::Label(key), x + 1, 3, style.attributes, style.colours);
    }
  }
  if (paintHook) paintHook(this, 0);
}

int32_t Cmenu::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (pointerHook && pointerHook(this, event, 1)) return 1;
  if (event->type != EVENT_TAP) return 0;
  (void)grabbed;
  // Ends an earlier hold before the new press, so at most one repeat timer belongs to the bar.
  StopHeldKey();
  const int32_t k = KeyAt(EventX(*event) - x);
  uint32_t delay = 0;
  const int32_t answer = PressKey(k, &delay);
  // Presses arrive as taps, so no release follows: the repeat watches the finger's contact. A
  // press that no finger holds (a soft-key code, a finger already lifted) does not repeat.
  TouchContact contact;
  const int32_t index = int32_t(event->words[2]);
  // The delay is non-zero only after a step has run, so k is a valid key index from here on.
  if (delay && gTimerList && TouchContactCopy(index, &contact) && contact.x != TOUCH_NONE && contact.active &&
      contact.window == this) {
    held_ = Held{k, current_.keys[k], index, contact.downTick, 0};
    held_.timer = TimerList::Arm(gTimerList, delay == 1 ? HELD_FIRST_MS : delay, HeldKeyTick, reinterpret_cast<uintptr_t>(this));
    // Without a timer nothing would clear the hold later, and HeldKey would go on reporting the
    // key.
    if (!held_.timer) held_ = Held{};
  }
  return answer;
}

int32_t Cmenu::PressKey(int32_t k, uint32_t* delay) {
  MarkForRedraw();
  if (k < 0 || k >= MENU_KEY_COUNT || !current_.keys[k]) return 0;
  return SoftKey::Run(current_.keys[k], k, delay);
}

// The down tick tells the original touch from a later one that reuses the same contact index.
// Sliding to another key or lifting the finger ends the repeat.
uint32_t Cmenu::RepeatHeldKey() {
  TouchContact c;
  // Still the same finger, over this bar and the key (the point in the taps' units, as
  // OnPointer reads them), and the key still shows the same record.
  const bool held = held_.key >= 0 && TouchContactCopy(held_.contact, &c) && c.x != TOUCH_NONE &&
                    c.window == this && c.downTick == held_.downTick && Covers(c.x, c.y) &&
                    KeyAt(c.x - x) == held_.key && current_.keys[held_.key] == held_.record;
  uint32_t delay = 0;
  if (held && held_.record->step) {
    MarkForRedraw();
    delay = held_.record->step(held_.record, held_.key);
  }
  // Zero covers both a lost hold and a step that wants no more repeats.
  if (delay == 0) {
    held_ = Held{};  // the list frees the timer on this 0
    return 0;
  }
  // The longer first wait was spent when the timer was armed. A step that keeps answering 1 runs
  // at about 0, 500, 700 and 900 ms.
  return delay == 1 ? HELD_NEXT_MS : delay;
}

void Cmenu::StopHeldKey() {
  if (held_.timer && gTimerList) TimerList::Kill(gTimerList, held_.timer);
  held_ = Held{};
}

// Both vectors must grow and shrink together, since the last entry of one describes the last entry
// of the other.
void Cmenu::PushKeySet() {
  saved_.push_back(current_);
  savedViews_.push_back(view_);
}

void Cmenu::FollowTemporaryFlag(int32_t temporary) {
  if (gDesktop) gDesktop->SetFlags(DESKTOP_TEMP_KEYS, temporary);
  MarkForRedraw();
}

// The set is copied, but the records it points to are not, so they must outlive their use on the
// bar. A null set leaves six empty keys and mask 0.
void Cmenu::SetKeySet(const SoftKeySet* set, int32_t push) {
  if (push) PushKeySet();
  current_ = set ? *set : SoftKeySet{};
  FollowTemporaryFlag(Temporary(current_) && !(current_.stateMask & SOFT_KEYS_NO_TEMP_FLAG));
}

void Cmenu::PopKeySet(int32_t restoring) {
  // The top set was pushed in another view, for example in view 0 with view 1 now current. It is
  // dropped, the shown keys stay and their leave callback is not called.
  if (!saved_.empty() && savedViews_.back() != view_) {
    saved_.pop_back();
    savedViews_.pop_back();
    MarkForRedraw();
    return;
  }
  // The callback runs while its own set is still current, before the saved one replaces it.
  if (current_.leave) current_.leave(restoring);
  if (restoring && !saved_.empty()) {
    current_ = saved_.back();
    saved_.pop_back();
    savedViews_.pop_back();
  } else {
    // Reached with nothing saved or with restoring 0. In the second case the saved sets stay on
    // the stack.
    current_ = SoftKeySet{};
  }
  FollowTemporaryFlag(Temporary(current_));
}

// Changes the shown set only, not the saved copies. A null record removes the key.
void Cmenu::SetKey(int32_t n, const SoftKey* record) {
  if (n < 0 || n >= MENU_KEY_COUNT) return;
  current_.keys[n] = record;
  MarkForRedraw();
}

// The bar keeps pointers into the table, which must hold at least six records and stay in place
// while they are shown.
void Cmenu::SetFixedKeys(const SoftKey* table) {
  if (!table) return;
  for (int32_t k = 0; k < MENU_KEY_COUNT; ++k) current_.keys[k] = &table[k];
  current_.stateMask = 0;
  MarkForRedraw();
}

int32_t SoftKey::Run(const SoftKey* key, int32_t keyIndex, uint32_t* delay) {
  // Cleared first, so that an action or a typed label reports no repeat.
  if (delay) *delay = 0;
  if (!key) return 0;
  if (key->action) {
    key->action(key, keyIndex);
    return 1;
  }
  if (key->step) {
    const uint32_t next = key->step(key, keyIndex);
    if (delay) *delay = next;
    return 1;
  }
  const char16_t* label = Label(key);
  if (!label || !*label) return 0;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (focus) {
    WindowEvent e = MakeTextEvent(label);
    focus->OnText(&e);
  }
  // The press counts as handled even when no window has the focus to receive the text.
  return 1;
}

// A callback's answer is final, even null. The inline label is never null but may be empty, which
// is why callers test the first character too.
const char16_t* SoftKey::Label(const SoftKey* key) {
  if (!key) return nullptr;
  if (key->label) return key->label(key);
  if (key->labelTextId) return GetLangString(key->labelTextId);
  return key->inlineLabel;
}

namespace {
// Superscript 1, 2 and 3 lie apart from the others in Unicode, hence a table. The subscripts are
// consecutive from 0x2080 and can be computed.
constexpr char16_t SUPERSCRIPT_DIGITS[10] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                             0x2075, 0x2076, 0x2077, 0x2078, 0x2079};

// Values are clamped first: -3 writes 0, 7 writes one digit, 42 two, and 120 writes 99. No
// terminator is written, so the caller needs room for two units and ends the text itself.
template <class Digit>
void AppendDigits(int32_t n, char16_t** text, Digit digit) {
  if (!text || !*text) return;
  if (n < 0) n = 0;
  if (n > 99) n = 99;
  if (n >= 10) *(*text)++ = digit(n / 10);
  *(*text)++ = digit(n % 10);
}
}  // namespace

void AppendSuperscript(int32_t n, char16_t** text) {
  AppendDigits(n, text, [](int32_t d) { return SUPERSCRIPT_DIGITS[d]; });
}

void AppendSubscript(int32_t n, char16_t** text) {
  AppendDigits(n, text, [](int32_t d) { return char16_t(0x2080 + d); });
}

void DrawSoftKeyFace(Cbitmap* target, int32_t x, int32_t top, int32_t width, uint16_t accent) {
  target->DrawHLineTheme(x, x + width, top);
  target->DrawHLine(x, x + width, top, accent);
  target->DrawRect(x, top + 1, width, MENU_BAR_HEIGHT - 1, DesktopThemeColour(COLOUR_OUTLINE), COLOUR_NONE);
}

Cmenu* BuildMenuBar() { return gDesktop ? new Cmenu(gDesktop) : nullptr; }

Cmenu* MenuBar() { return gCalcState ? gCalcState->menuBar : nullptr; }

// A callback answering 0 declines, and the theme colour is used. A null bar is accepted.
uint16_t GetAccentColour(Cmenu* bar) {
  uint16_t colour = 0;
  if (bar && bar->accentCallback && bar->accentCallback(bar, &colour)) return colour;
  return DesktopThemeColour(COLOUR_ACCENT);
}

void SetSoftKeys(const SoftKeySet* set) {
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(set, 0);
}

void InstallFixedKeys(const SoftKey* table) {
  if (Cmenu* bar = MenuBar()) bar->SetFixedKeys(table);
}

// Starts from the links already installed, so the others are kept. The lambdas look the bar up at
// each call and can therefore be installed before it exists.
void InstallMenuBarLinks() {
  UiLinks ui = GetUiLinks();
  ui.softKeysTemporary = [] {
    Cmenu* bar = MenuBar();
    return bar && (bar->KeySet().stateMask & SOFT_KEYS_TEMPORARY) ? int32_t(1) : int32_t(0);
  };
  ui.popSoftKeySet = [](int32_t restoring) {
    if (Cmenu* bar = MenuBar()) bar->PopKeySet(restoring);
  };
  InstallUiLinks(ui);
}
