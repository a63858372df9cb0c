#include "ui/menubar/menubar.h"

#include "core/calcstate.h"
#include "core/langtext.h"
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
}  // namespace

const SoftKey EMPTY_SOFT_KEY = {nullptr, 0, {}, [](const SoftKey*, int32_t) { FlashUiError(); }, nullptr};

Cmenu::Cmenu(CDesktop* parent)
    : Cwindow(ParentOf(parent), 0, TopOf(parent), WidthOf(parent), parent ? MENU_BAR_HEIGHT : 0) {
  flags |= WINDOW_NO_TEXT | WINDOW_TAP_ON_PRESS;
}

int32_t Cmenu::KeyAt(int32_t x) {
  int32_t k = x / MENU_KEY_PITCH;
  return k < MENU_KEY_COUNT - 1 ? k : MENU_KEY_COUNT - 1;
}

void Cmenu::Paint() {
  if (current_.stateMask & SOFT_KEYS_PAINT_MARKED_ONLY) {
    if (!(flags & WINDOW_REDRAW)) return;
    flags &= ~WINDOW_REDRAW;
  }
  if (paintHook && paintHook(this, 1)) return;
  const uint16_t background = GetThemeColor();
  FillRect(this, 0, 0, width, height, background);
  const uint16_t accent = GetAccentColour(this);
  for (int32_t k = 0; k < MENU_KEY_COUNT; ++k) {
    if (current_.stateMask & (1u << k)) continue;
    const int32_t x = KeyLeft(k), w = KeyWidth(k);
    DrawVLine(x + w, 0, MENU_BAR_HEIGHT - 1, accent);
    const SoftKey* key = current_.keys[k];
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
  return PressKey(KeyAt(EventX(*event) - x));
}

int32_t Cmenu::PressKey(int32_t k) {
  MarkForRedraw();
  if (k < 0 || k >= MENU_KEY_COUNT || !current_.keys[k]) return 0;
  return SoftKey::Run(current_.keys[k], k);
}

void Cmenu::PushKeySet() {
  saved_.push_back(current_);
  savedViews_.push_back(view_);
}

void Cmenu::FollowTemporaryFlag(int32_t temporary) {
  if (gDesktop) gDesktop->SetFlags(DESKTOP_TEMP_KEYS, temporary);
  MarkForRedraw();
}

void Cmenu::SetKeySet(const SoftKeySet* set, int32_t push) {
  if (push) PushKeySet();
  current_ = set ? *set : SoftKeySet{};
  FollowTemporaryFlag(Temporary(current_) && !(current_.stateMask & SOFT_KEYS_NO_TEMP_FLAG));
}

void Cmenu::PopKeySet(int32_t restoring) {
  if (!saved_.empty() && savedViews_.back() != view_) {
    saved_.pop_back();
    savedViews_.pop_back();
    MarkForRedraw();
    return;
  }
  if (current_.leave) current_.leave(restoring);
  if (restoring && !saved_.empty()) {
    current_ = saved_.back();
    saved_.pop_back();
    savedViews_.pop_back();
  } else {
    current_ = SoftKeySet{};
  }
  FollowTemporaryFlag(Temporary(current_));
}

void Cmenu::SetKey(int32_t n, const SoftKey* record) {
  if (n < 0 || n >= MENU_KEY_COUNT) return;
  current_.keys[n] = record;
  MarkForRedraw();
}

void Cmenu::SetFixedKeys(const SoftKey* table) {
  if (!table) return;
  for (int32_t k = 0; k < MENU_KEY_COUNT; ++k) current_.keys[k] = &table[k];
  current_.stateMask = 0;
  MarkForRedraw();
}

int32_t SoftKey::Run(const SoftKey* key, int32_t keyIndex) {
  if (!key) return 0;
  if (key->action) {
    key->action(key, keyIndex);
    return 1;
  }
  const char16_t* label = Label(key);
  if (!label || !*label) return 0;
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (focus) {
    WindowEvent e = MakeTextEvent(label);
    focus->OnText(&e);
  }
  return 1;
}

const char16_t* SoftKey::Label(const SoftKey* key) {
  if (!key) return nullptr;
  if (key->label) return key->label(key);
  if (key->labelTextId) return GetLangString(key->labelTextId);
  return key->inlineLabel;
}

namespace {
constexpr char16_t SUPERSCRIPT_DIGITS[10] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074,
                                             0x2075, 0x2076, 0x2077, 0x2078, 0x2079};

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
