/*
 * Paints the title strip with its indicators and battery gauge, and runs the small detail window
 * where a tap chooses the angle mode. Drawing the gauge also decides when a battery warning is
 * due. The detail window joins the modal list, takes the focus and starts a timer in its
 * constructor, and its destructor undoes all three. The timer only sets desktop flags;
 * RefreshTitleArea does the drawing. The window deletes itself on a key or a closing tap, so it
 * must be created with new.
 */
#include "ui/titlebar/titlebar.h"

#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/persistentblock.h"
#include "core/power/power.h"
#include "core/timers/timerlist.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/blits.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

// While null, CTitle::Paint draws the standard bar even when alternate content is set.
void (*titleContentPainter)(Cwindow* window, const void* content) = nullptr;

namespace {

constexpr uint16_t CAS_COLOUR = 0x7FFF;
constexpr uint16_t USER_KEYS_COLOUR = 0x7F40;
constexpr uint16_t SHIFT_COLOUR = 0x03FF;
constexpr uint16_t ALPHA_COLOUR = 0x7E80;
constexpr uint16_t GAUGE_GREEN = 0x0200;
constexpr uint16_t GAUGE_AMBER = 0x7725;
constexpr uint16_t GAUGE_RED = 0x7C00;
constexpr int32_t GAUGE_FULL = 11;
constexpr uint32_t COLOUR_OUTLINE = 305;
constexpr uint32_t COLOUR_BACKGROUND = 307;
constexpr uint32_t COLOUR_POPUP = 308;
constexpr uint32_t COLOUR_SELECTED = 309;
constexpr uint32_t COLOUR_SHADOW_INNER = 311;

constexpr char16_t ALPHA_UPPER[] = u"A\u2026Z";
constexpr char16_t ALPHA_LOWER[] = u"a\u2026z";
constexpr char16_t ALPHA_LOCK_UPPER[] = u"\u2B06AZ";
constexpr char16_t ALPHA_LOCK_LOWER[] = u"\u2B06az";

// Each latch holds its warning back after the first time, until a reading with neither flag clears
// both.
uint8_t g_lowShown = 0;
uint8_t g_criticalShown = 0;

void DrawMark(Cwindow* window, const char16_t* text, int32_t x, int32_t y, uint16_t colour) {
  DrawText(window, text, x, y, TEXT_CLIP | 127u | (TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT),
           uint32_t(colour) | uint32_t(GetThemeColor()) << 16);
}

// The warning box waits for the next turn: opened while the strip paints, it would join the
// desktop's children and capture a half-painted screen in the middle of the paint walk.
void ShowBatteryWarning(DeferredEntry* entry) {
  // The text id travels in the pointer itself, so there is nothing to free.
  uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(entry->argument));
  ShowMessageBox(id, id == TEXT_LOW_BATTERY ? &IMAGE_LOW_BATTERY_ICON : &IMAGE_ERROR_ICON, nullptr, 0);
}

void QueueBatteryWarning(uint32_t id) {
  DeferredEntry entry;
  entry.callback = ShowBatteryWarning;
  entry.argument = reinterpret_cast<void*>(uintptr_t(id));
  // Without a core object, or when the entry cannot be queued, the warning appears at once rather
  // than being lost.
  if (!gCalcState || !CalcState::AppendDeferred(gCalcState, entry)) {
    ShowBatteryWarning(&entry);
    return;
  }
  // The gauge is drawn while the loop paints: the loop's next turn shows the warning, not the
  // next key or tick.
  if (gMessageQueue) mirel::EventSignal(gMessageQueue->event);
}

uint32_t DetailTick(int32_t, uintptr_t) {
  if (gDesktop) gDesktop->SetFlags(DESKTOP_UNCHANGED | DESKTOP_CLOCK_REFRESH, 1);
  return DETAIL_REFRESH_MS;
}

void OpenDetailLink(int32_t right, int32_t top) { OpenTitleDetailArea(gDesktop, right, top); }

}  // namespace

// Shift is tested first and rules out the locked form. With cas 0, a lock alone gives locked
// capitals, lock and toggle give locked small letters, and adding shift to both gives plain
// capitals. A set cas swaps capitals and small letters in every case.
const char16_t* AlphaIndicatorText(int32_t shift, int32_t lock, int32_t toggle, int32_t cas) {
  bool lower;
  bool locked = false;
  if (!shift) {
    if (toggle) {
      locked = true, lower = !cas;
    } else {
      locked = lock != 0, lower = cas != 0;
    }
  } else {
    lower = (lock && toggle) ? cas != 0 : !cas;
  }
  if (locked) return lower ? ALPHA_LOCK_LOWER : ALPHA_LOCK_UPPER;
  return lower ? ALPHA_LOWER : ALPHA_UPPER;
}

void DrawTitleIndicators(Cwindow* window, int32_t x, int32_t y) {
  if (!window) return;
  // Drawn first, and even without a core object, so that marks no longer valid disappear.
  DrawTitleBackground(window, x, y, TITLE_INDICATOR_WIDTH, 0);
  if (!gCalcState) return;
  const CalcState& core = *gCalcState;
  int32_t cas = core.persistent.casFlag ? 1 : 0;
  if (cas) DrawMark(window, u"CAS", x + 15, y + 10, CAS_COLOUR);
  // 1 shows "1U"; other values except 0 show the arrow form.
  uint8_t user = core.persistent.userKeyboard;
  if (user == 1)
    DrawMark(window, u"1U", x + 1, y + 10, USER_KEYS_COLOUR);
  else if (user)
    DrawMark(window, u"\u2B06U", x + 1, y + 10, USER_KEYS_COLOUR);
  // This state comes from the desktop's indicators, while the alpha states come from the core
  // object. Both marks can show at once, as they have separate places.
  int32_t shift = gDesktop && (gDesktop->indicators & INDICATOR_SHIFT) ? 1 : 0;
  if (shift) DrawMark(window, u"\u2B06S", x + 1, y + 1, SHIFT_COLOUR);
  if (core.alpha || core.alphaLock)
    DrawMark(window, AlphaIndicatorText(shift, core.alphaLock, core.lowerCase, cas), x + 15, y + 1, ALPHA_COLOUR);
}

uint32_t GetBatteryLevel(BatteryReading* reading) {
  BatteryReading r;
  r.level = ReadBatteryLevel(&r.low, &r.criticallyLow, &r.critical, &r.external);
  if (reading) *reading = r;
  return r.level;
}

// The 5 added before scaling shifts the steps: 4 gives 99 / 100 = 0 bars, 5 gives 1, 50 gives 605
// / 100 = 6 and 95 already gives 11. External power shows a full gauge whatever the level.
int32_t BatteryBars(const BatteryReading& r) {
  if (r.external) return GAUGE_FULL;
  int32_t bars = int32_t((r.level + 5) * 11 / 100);
  return bars > GAUGE_FULL ? GAUGE_FULL : bars;
}

// With the scaling of BatteryBars, green starts at level 50 (6 bars) and amber at 23 (308 / 100 =
// 3 bars).
uint16_t BatteryBarColour(int32_t bars) {
  if (bars >= 6) return GAUGE_GREEN;
  if (bars >= 3) return GAUGE_AMBER;
  return GAUGE_RED;
}

void DrawBatteryGauge(Cwindow* window, int32_t x, int32_t y, const BatteryReading& r) {
  if (!window) return;
  int32_t bars = BatteryBars(r);
  DrawBitmap(window, x - 8, y + 1, &IMAGE_BATTERY_OUTLINE, 0x8000, 1);
  // The lowest row stays at y + 14 and the bar grows upward: 6 bars fill y + 9 to y + 14, 11 start
  // at y + 4.
  if (bars > 0) FillRect(window, x - 6, y + 14 - bars + 1, 3, bars, BatteryBarColour(bars));
  if (r.external) DrawBitmap(window, x - 7, y + 5, &IMAGE_PLUG, 0x8000, 1);
  if (r.low) {
    if (!g_lowShown) {
      g_lowShown = 1;
      QueueBatteryWarning(TEXT_LOW_BATTERY);
    }
    return;
  }
  if (r.criticallyLow) {
    if (!g_criticalShown) {
      g_criticalShown = 1;
      QueueBatteryWarning(TEXT_CRITICAL_BATTERY);
      if (gCalcState) gCalcState->criticalBattery = 1;
    }
    return;
  }
  // Reached when neither flag is set, so a later drop warns again.
  g_lowShown = g_criticalShown = 0;
  if (gCalcState) gCalcState->criticalBattery = 0;
}

void BatteryGauge(Cwindow* window, int32_t x, int32_t y) {
  BatteryReading r;
  GetBatteryLevel(&r);
  DrawBatteryGauge(window, x, y, r);
}

void SetAngleMode(int32_t mode) {
  if (!gCalcState) return;
  gCalcState->persistent.homeAngle = mode;
  // Follows the store so that the published settings carry the new mode.
  CalcState::PublishSettings(gCalcState);
}

CTitle::CTitle(Cbitmap* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : Cwindow(parent, x, y, width, height) {}

void CTitle::Paint() {
  if (alternateContent && titleContentPainter) {
    titleContentPainter(this, alternateContent);
    return;
  }
  DrawViewTitleBar(this, 0, 0, width, title_, icons, 1);
}

int32_t CTitle::OnPointer(WindowEvent* event, int32_t) {
  int32_t sx = 0, sy = 0;
  ScreenOrigin(&sx, &sy);
  return TitleStripTap(event, sx, sy, 0, 0, width);
}

void CTitle::RefreshTitleArea() {
  // Redraws the indicators alone, and only when the desktop's keys flag asks for it.
  if (gDesktop && gDesktop->HasFlag(DESKTOP_KEYS_REFRESH)) DrawTitleIndicators(this, 0, 0);
}

// Copies at most TITLE_TEXT_UNITS − 1 characters and returns 0 when the text was cut. A null text
// gives an empty title and 1.
int32_t CTitle::SetTitle(const char16_t* text) {
  int32_t n = 0;
  while (text && text[n] && n < TITLE_TEXT_UNITS - 1) {
    title_[n] = text[n];
    ++n;
  }
  title_[n] = 0;
  // Without this, Paint would go on showing the alternate content instead of the new title.
  alternateContent = nullptr;
  return text && text[n] ? 0 : 1;
}

CTitleDetailArea::CTitleDetailArea(int32_t x, int32_t y)
    : Cwindow(gDesktop, x, y, DETAIL_AREA_WIDTH, DETAIL_AREA_HEIGHT) {
  if (gMessageQueue) MessageQueue::PushModal(gMessageQueue, this);
  // Read before this window takes the focus, because the destructor gives the focus back to it.
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (gTimerList) timer_ = TimerList::Arm(gTimerList, DETAIL_REFRESH_MS, DetailTick, 0);
  // Over a window in the pop-up colour the area takes the background colour instead, so that the
  // two stay distinct.
  backgroundColour = previousFocus && previousFocus->backgroundColour == DesktopThemeColour(COLOUR_POPUP)
                         ? DesktopThemeColour(COLOUR_BACKGROUND)
                         : DesktopThemeColour(COLOUR_POPUP);
  if (gDesktop) gDesktop->SetFocus(this);
  Raise();
  SaveUnder();
}

CTitleDetailArea::~CTitleDetailArea() {
  // Stopped before the window goes, so that no timer outlives it.
  if (timer_ && gTimerList) TimerList::Kill(gTimerList, timer_);
  timer_ = 0;
  if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
  // Wherever it lies: a freed window must not stay on the pop-up list.
  if (gMessageQueue) MessageQueue::RemoveModal(gMessageQueue, this);
}

void CTitleDetailArea::Paint() {
  DrawPopupFrame(this);
  int32_t p = 0, q = 0;
  // Fills in p and q, from which the separators and the angle labels below take their heights.
  DrawTitleDetails(this, &p, &q);
  uint16_t separator = DesktopThemeColour(COLOUR_SHADOW_INNER);
  DrawHLine(24, 70, q + 22, separator);
  DrawHLine(24, 70, q + 44, separator);
  int32_t mode = GetAngleMode(), fixed = AppFixesAngleMode();
  static constexpr const char16_t* LABELS[2] = {u"\u2221\u03C0", u"\u2221\u00B0"};
  static constexpr int32_t CENTRES[2] = {32, 62};
  for (int32_t m = 0; m < 2; ++m) {
    // Any mode other than 0 marks the second label as current.
    bool current = m == (mode == 0 ? 0 : 1);
    uint32_t attributes = (2u << TEXT_SIZE_SHIFT) | uint32_t(width & TEXT_WIDTH_MASK) | TEXT_CENTRE | TEXT_ANCHOR |
                          TEXT_NO_MARGIN | (20u << TEXT_LIMIT_SHIFT);
    // The underline shows that the app fixes the mode, in which case OnPointer does not change it.
    if (current) attributes |= TEXT_BACKGROUND | (fixed ? TEXT_UNDERLINE : 0u);
    uint16_t back = current ? DesktopThemeColour(COLOUR_SELECTED) : backgroundColour;
    DrawText(this, LABELS[m], CENTRES[m], p + 45, attributes,
             uint32_t(DesktopThemeColour(COLOUR_OUTLINE)) | uint32_t(back) << 16);
  }
}

int32_t CTitleDetailArea::OnPointer(WindowEvent* event, int32_t grabbed) {
  if (!event || event->type != EVENT_TAP) return 0;
  int32_t x = EventX(*event), y = EventY(*event);
  if (grabbed) {
    // Cancel deletes this window, so no member may be used after it.
    if (x < 0 || y < 0 || x >= width || y >= height) Cancel(nullptr);
    return 0;
  }
  // The area stays open here, as there is nothing to choose.
  if (AppFixesAngleMode()) return 0;
  int32_t mode = -1;
  // The ranges surround the label centres 32 and 62. A tap between them, at x = 47 say, gives −1:
  // the area closes and the mode stays.
  if (y >= 46 && y <= 68) mode = (x >= 21 && x <= 44) ? 0 : (x >= 51 && x <= 74) ? 1 : -1;
  if (mode >= 0) SetAngleMode(mode);
  delete this;
  return 1;
}

int32_t CTitleDetailArea::OnKey(WindowEvent*) { return Cancel(nullptr); }

int32_t CTitleDetailArea::Cancel(Cwindow*) {
  delete this;
  return 1;
}

void CTitleDetailArea::RefreshTitleArea() {
  // The heights are not needed here, since the separators and labels are not drawn again.
  if (gDesktop && gDesktop->HasFlag(DESKTOP_CLOCK_REFRESH)) DrawTitleDetails(this, nullptr, nullptr);
}

CTitleDetailArea* OpenTitleDetailArea(Cwindow*, int32_t x, int32_t y) {
  if (!gDesktop) return nullptr;
  // The x passed in is the right edge, so the left one lies DETAIL_AREA_WIDTH before it. The
  // caller must not delete the window, which does so itself.
  return new CTitleDetailArea(x - DETAIL_AREA_WIDTH, y);
}

void InstallTitleBarLinks() {
  // Changing a copy of the installed table keeps the entries of other subsystems.
  UiLinks links = GetUiLinks();
  links.openTitleDetailArea = OpenDetailLink;
  InstallUiLinks(links);
}
