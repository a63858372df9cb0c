/*
 * Gives the explorer windows their common base: size and theme colours, text drawing that also
 * logs what was drawn, access to the app's state block, and number formatting. An explorer makes
 * its window, hands it to ShowExplorerWindow for the focus, and paints through Text.
 * OpenExplorerViewDeferred instead queues the opening of the Plot view on the calculator's
 * deferred list.
 */
#include "apps/graphing/explorerwindow.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "numbers/conversions.h"
#include "numbers/dcboperationsc.h"
#include "numbers/numbertext.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/menubar/menubar.h"

namespace {

constexpr uint32_t COLOUR_TEXT = 305;

int32_t ScreenWidth() { return gDesktop ? gDesktop->Width() : 320; }
int32_t ScreenHeight() { return (gDesktop ? gDesktop->Height() : 240) - MENU_BAR_HEIGHT; }

}  // namespace

ExplorerWindow::ExplorerWindow(uint32_t topic)
    : Cwindow(gDesktop, 0, 0, ScreenWidth(), ScreenHeight()), helpTopic(int32_t(topic)) {
  textColour = DesktopThemeColour(COLOUR_TEXT);
  background = GetThemeColor();
  backgroundColour = background;
  flags |= WINDOW_REDRAW;
}

ExplorerWindow::~ExplorerWindow() {
  // The desktop is redrawn because this window covered it down to the menu bar.
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

int32_t ExplorerWindow::Text(const std::u16string& text, int32_t x, int32_t y, uint16_t colour, uint16_t back,
                             int32_t bold) {
  // Text only appends to the log, so a paint that wants just its own texts in it has to clear
  // drawnTexts first.
  drawnTexts.push_back({text, x, y});
  // The font size is capped at 3 here and in LineHeight alike; change both together, or the line
  // spacing no longer fits the text.
  const uint32_t attributes = uint32_t(GetDefaultFontSize() > 3 ? 3 : GetDefaultFontSize()) << TEXT_SIZE_SHIFT |
                              uint32_t(TEXT_WIDTH_TO_EDGE) | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT |
                              TEXT_BACKGROUND | TEXT_NO_MARGIN | (bold ? TEXT_BOLD : 0u);
  // The text colour goes in the low 16 bits and the background in the high 16.
  return DrawText(this, text.c_str(), x, y, attributes, uint32_t(colour) | uint32_t(back) << 16);
}

int32_t ExplorerWindow::TextWidth(const std::u16string& text) { return MeasureTextWidth(this, text.c_str(), 0); }

int32_t ExplorerWindow::LineHeight() { return GetLineHeight(GetDefaultFontSize() > 3 ? 3 : GetDefaultFontSize()); }

void ShowExplorerWindow(Cwindow* window) {
  if (!gDesktop || !window) return;
  window->Raise();
  window->flags |= WINDOW_REDRAW;
  gDesktop->StopKeyRepeat();
  gDesktop->SetFocusAndRun(window, nullptr, 0, 0, 0);
}

uint8_t* ExplorerState(uint32_t appIndex, bool forWrite) {
  // Callers must be ready for null, which they get whenever another app is current.
  if (!gCalcState || !gCalcState->currentApp || gCalcState->currentApp->header.appIndex != appIndex) return nullptr;
  CAppInstance* app = gCalcState->currentApp;
  return static_cast<uint8_t*>(forWrite ? CAppInstance::StateForWrite(app) : CAppInstance::State(app));
}

char16_t ExplorerDecimalMark() { return DecimalMarkChar(); }

std::u16string ExplorerNumberText(const BcdReal* x, int32_t decimals) {
  // Rounding goes into a copy, so the caller's number is untouched; a number that is not finite
  // skips the rounding.
  BcdReal r = *x;
  if (decimals >= 0 && BcdIsFinite(x)) RoundToDigits(x, decimals, &r, 0);
  char16_t out[BCD_TEXT_UNITS];
  // The decimal mark is cut to eight bits, so it has to be a character below 256.
  const uint32_t separators = uint32_t(uint8_t(ExplorerDecimalMark())) | uint32_t(u'E') << 16;
  if (!BcdToText(&r, out, separators, 0xE0707, NUMBER_STANDARD)) return u"?";
  return out;
}

std::u16string IntText(int32_t v) {
  // The longest value, -2147483648, takes 11 units and the terminator.
  char16_t out[16];
  IntToWide(v, out, 10);
  return out;
}

namespace {
void OpenPlotView(DeferredEntry*) {
  // Tested again because this runs later than the check made when the entry was queued.
  if (gCalcState) CalcState::RunAppAction(gCalcState, APP_VIEW_PLOT, nullptr);
}
}  // namespace

void OpenExplorerViewDeferred() {
  if (!gCalcState) return;
  DeferredEntry entry;
  entry.callback = OpenPlotView;
  CalcState::AppendDeferred(gCalcState, entry);
}
