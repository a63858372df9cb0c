#include "ui/debugger/debwindow.h"

#include <climits>

#include "core/calcstate.h"
#include "core/eventloop/eventloop.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menus/debugvariables.h"
#include "ui/services/uilinks.h"

namespace {

constexpr int32_t ITEM_GAP = 10;
constexpr int32_t TEXT_LEFT = 2;
constexpr uint16_t COLOUR_TEXT = 305;
constexpr uint16_t COLOUR_PAPER = 307;

void SoftKeyAction(const SoftKey* key, int32_t keyIndex);

constexpr SoftKey MakeKey(const char16_t* label) {
  SoftKey k;
  for (int i = 0; label[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) k.inlineLabel[i] = label[i];
  k.action = SoftKeyAction;
  return k;
}

const SoftKey DEBUGGER_KEYS[] = {MakeKey(u"Skip"), MakeKey(u"Step"), MakeKey(u"Vars"), MakeKey(u"Stop"),
                                 MakeKey(u"Cont")};

void SoftKeyAction(const SoftKey*, int32_t keyIndex) {
  if (CDebWindow* window = FocusedAs<CDebWindow>()) window->PressSoftKey(static_cast<uint8_t>(keyIndex + 1));
}

// A pick closes the list of locals and changes nothing at the stop (no name is typed into the
// window); every other code goes on, so that escape and touches outside close the list as usual.
int32_t VariablesOwner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return code;
  CloseChoosers(chooser);
  return 0;
}

// The desktop child that holds window, or null.
Cbitmap* DesktopChildOf(Cbitmap* desktop, Cbitmap* window) {
  for (Cbitmap* w = window; w; w = w->parent)
    if (w->parent == desktop) return w;
  return nullptr;
}

uint32_t TextAttributesOf(int32_t size) {
  return uint32_t(size) << TEXT_SIZE_SHIFT | TEXT_WIDTH_TO_EDGE | uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT;
}

}  // namespace

CDebWindow::CDebWindow(CDesktop* desktop, const DebuggerStop* stop, uint8_t* exit)
    : Cwindow(desktop, 0, 0, desktop->Width(), desktop->Height() - MENU_BAR_HEIGHT), stop_(stop), exit_(exit) {
  backgroundColour = DesktopThemeColour(COLOUR_PAPER);
  previousFocus = desktop->GetFocus(0);
  // Directly above the window that had the focus, so pop-ups over it stay over the stop too.
  if (Cbitmap* below = DesktopChildOf(desktop, previousFocus); below && below != this) {
    for (uint32_t depth = 0; depth <= desktop->childCount; ++depth) {
      MoveInZOrder(desktop, this, depth);
      if (ChildIndex(desktop, this) == ChildIndex(desktop, below) + 1) break;
    }
  } else {
    MoveInZOrder(desktop, this, 0);
  }
  SaveUnder();
  SoftKeySet keys;
  for (int32_t k = 0; k < 5; ++k) keys.keys[k] = &DEBUGGER_KEYS[k];
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(&keys, 1);
  desktop->SetFocus(this);
  // Taps go on to the desktop, which hands them to the soft-key bar.
  flags |= WINDOW_REDRAW | WINDOW_PASS_POINTER;
}

CDebWindow::~CDebWindow() {
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(1);
  if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
}

void CDebWindow::Paint() {
  int32_t size = GetDefaultFontSize(), line = GetLineHeight(size);
  uint16_t ink = DesktopThemeColour(COLOUR_TEXT), paper = DesktopThemeColour(COLOUR_PAPER);
  FillRect(this, 0, 0, width, height, paper);
  uint32_t attributes = TextAttributesOf(size), colours = uint32_t(ink) | uint32_t(paper) << 16;
  const char16_t* lines[3] = {stop_->functionName, stop_->statementText, stop_->nextText};
  for (int32_t i = 0; i < 3; ++i)
    if (lines[i]) DrawText(this, lines[i], TEXT_LEFT, i * line, attributes, colours);
  int32_t y = 3 * line;
  DrawHLine(0, width - 1, y, ink);
  y += 2;
  int32_t x = TEXT_LEFT;
  for (int32_t i = 0; i < stop_->watchedCount; ++i) {
    const char16_t* pieces[3] = {stop_->watchedNames[i], u": ", stop_->valueTexts[i]};
    int32_t itemWidth = 0;
    for (const char16_t* piece : pieces) {
      int32_t w = 0;
      MeasureText(this, piece, &w, nullptr, size, INT_MAX, INT_MAX, 0, 0, 0);
      itemWidth += w;
    }
    if (x > TEXT_LEFT && x + itemWidth > width) {
      x = TEXT_LEFT;
      y += line;
    }
    if (y + line > height) break;
    int32_t at = x;
    for (const char16_t* piece : pieces) at = DrawText(this, piece, at, y, attributes, colours);
    x += itemWidth + ITEM_GAP;
  }
}

int32_t CDebWindow::OnKey(WindowEvent* event) {
  if (!Cwindow::OnKey(event)) {
    if (GetUiLinks().flashErrorIcon)
      GetUiLinks().flashErrorIcon();
    else
      FlashErrorIcon();
  }
  return 1;
}

void CDebWindow::PressSoftKey(uint8_t key) {
  if (key == DEBUGGER_KEY_VARS) {
    // The stop lasts while the list is open: the program stands still under it.
    DebugVariablesChooser(stop_->context, VariablesOwner);
    return;
  }
  if (key >= DEBUGGER_KEY_SKIP && key <= DEBUGGER_KEY_CONT && exit_) *exit_ = key;
}

void RunDebuggerStop(const DebuggerStop* stop, uint8_t* exit) {
  if (!gDesktop || !gCalcState || !stop || !exit) return;
  *exit = 0;
  auto* window = new CDebWindow(gDesktop, stop, exit);
  RunEventLoop(gCalcState, exit);
  // A loop that ended without a key (the firmware is closing) stops the program.
  if (*exit == 0) *exit = DEBUGGER_KEY_STOP;
  delete window;
}
