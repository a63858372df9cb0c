#include "home/homeview.h"

#include <algorithm>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/views/eqw5.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/homealg.h"
#include "home/homecas.h"
#include "home/homerpn.h"
#include "language/cas/casbridge.h"
#include "home/systemviews.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"

namespace HomeScreen {
namespace {

CHomeList* g_list = nullptr;
HomeServices g_services;

}  // namespace

namespace {

// The height left for the list above the entry line, which sits on the soft-key bar at the height
// of its font.
int32_t ListHeightAboveEntryLine() {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line) return gDesktop->Height();
  int32_t top = 0, tall = 0;
  EntryLineGeometry(line->Flags(), gDesktop->Height(), &top, &tall);
  line->SetGeometry(gDesktop->Width(), tall, 0, top);
  return top;
}

}  // namespace

int32_t StartCasView() {
  if (!gDesktop || !gCalcState) return 0;
  delete g_list;
  g_list = nullptr;
  gCalcState->persistent.casFlag = 1;
  if (gCalcState->entryLine) gCalcState->entryLine->SetFlags(ENTRY_LINE_RPN, 0);  // a CAS list is never RPN
  LoadCasSettingsOnce(gCalcState);
  g_list = new CHomeCAS(gDesktop, 0, 0, gDesktop->Width(), ListHeightAboveEntryLine());
  g_list->BeginEdit(nullptr);
  return 1;
}

int32_t HomeViewOpen(const AppViewEntry*) {
  if (!gDesktop) return 0;
  if (gCalcState && gCalcState->persistent.casFlag) return StartCasView();
  delete g_list;
  g_list = nullptr;
  const int32_t height = ListHeightAboveEntryLine();
  // The mode is fixed for the list's life: RPN exactly when RPN entry was in force as it started.
  const bool rpn = gCalcState && CalcState::IsRpnEntryActive(gCalcState);
  if (CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr) line->SetFlags(ENTRY_LINE_RPN, rpn ? 1 : 0);
  if (rpn) {
    g_list = new CHomeRPN(gDesktop, 0, 0, gDesktop->Width(), height);
    g_list->flags |= HOME_LIST_RPN;
  } else {
    g_list = new CHomeAlg(gDesktop, 0, 0, gDesktop->Width(), height);
  }
  g_list->BeginEdit(nullptr);
  return 1;
}

void HomeViewLeave(const AppViewEntry*) {
  delete g_list;
  g_list = nullptr;
}

void HomeListGone(CHomeList* list) {
  if (g_list == list) g_list = nullptr;
}

CHomeList* CurrentHomeList() { return g_list; }

int32_t HomeViewIsCurrent() {
  return gCalcState && gCalcState->viewAction == HomeViewRecord() ? 1 : 0;
}

namespace {

// The home view started again for the CAS-view flag now set; run after the key that asked for it,
// once the list that took the key is no longer handling it.
void RestartHomeView(DeferredEntry*) {
  if (HomeViewIsCurrent()) HomeViewOpen(nullptr);
}

int32_t SwitchCasView(uint8_t shown) {
  gCalcState->persistent.casFlag = shown;
  DeferredEntry restart;
  restart.callback = RestartHomeView;
  if (!CalcState::AppendDeferred(gCalcState, restart)) FlashErrorIcon();
  return 1;
}

}  // namespace

int32_t HomeViewKey(CHomeList*, uint8_t key) {
  if (!gCalcState) return 0;
  const bool casShown = gCalcState->persistent.casFlag != 0;
  if (key == K_CAS) {
    if (IsDisabledByExamMode(EXAM_FEATURE_CAS_GROUP)) {
      FlashErrorIcon();
      return 1;
    }
    return casShown ? 1 : SwitchCasView(1);
  }
  if (key == K_HOME && casShown) return SwitchCasView(0);
  return 0;
}

int32_t LendEntryLineToHome(CHomeList* list, WindowEvent* first) {
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  if (!line || !list) return 0;
  g_list = list;  // the list the line's keys serve
  return line->BeginFieldEdit(list, list->MenuNoSelection(), HomeKeyHook, first, 0,
                              GetLineHeight(GetDefaultFontSize()), HomeResizeHook, 1, 1);
}

void HomeResizeHook(CCommandLine* line, int32_t width, int32_t height) {
  EntryLineSizeCallback(line, width, HomeResizeHeight(height, gDesktop ? gDesktop->Height() : height));
}

int32_t HomeKeyHook(Cwindow*, WindowEvent* event, int32_t phase) {
  CHomeList* list = g_list;
  if (phase != 1 || !list || event->type != EVENT_KEY) return 0;
  switch (EventKeyCode(*event)) {
    case KEY_UP:
      if (list->EntryCount() == 0 || !list->Select(0, 1)) return 0;
      if (gDesktop) gDesktop->SetFocus(list);
      return 1;
    case KS_UP:
      if (list->EntryCount() == 0 || !list->Select(list->EntryCount() - 1, 1)) return 0;
      if (gDesktop) gDesktop->SetFocus(list);
      return 1;
    case K_ABC:
      // The CAS list takes it from the line (an approximation pair); elsewhere the line types it.
      if (!dynamic_cast<CHomeCAS*>(list)) return 0;
      return list->ModeKey(K_ABC, list->selection >= 0 ? list->selection : 0);
    case K_CAS:
    case K_HOME: return HomeViewKey(list, EventKeyCode(*event));
    case K_ENTER: return list->EnterEntryLine();
    case KS_ENTER:
      // Shift+Enter executes only in the CAS view, after the list has declined it.
      if (!dynamic_cast<CHomeCAS*>(list)) return 0;
      if (list->ModeKey(KS_ENTER, 0)) return 1;
      return list->EnterEntryLine(1);
    default: return 0;
  }
}

int32_t HomeResizeHeight(int32_t requested, int32_t desktopHeight) {
  return std::min(requested, 2 * desktopHeight / 3);
}

CFormula* NewHomeFormula(const CalcValue* value, uint32_t form, Cwindow* window) {
  DisplayFormWords w = WordsOfDisplayForm(form);
  CFormula* f = CFormula::NewColouredFormula(DisplayContext(), value, w.word1, w.word2, w.flags, nullptr);
  if (f) f->Relayout(window);
  return f;
}

HomeServices& MutableHomeServices() { return g_services; }

void HomeClipboardSetText(const char16_t* text) {
  if (g_services.clipboardSetText)
    g_services.clipboardSetText(text);
  else if (gCalcState)
    ClipboardSetText(gCalcState, text, 0, 0);
}

void HomeShowEntry(CHomeList* list, int32_t index) {
  if (g_services.showEntry) {
    g_services.showEntry(list, index);
    return;
  }
  // The entry read-only over the screen above the soft keys; escape or "OK" closes it.
  CFormula* formula = list ? list->FormulaFor(index) : nullptr;
  if (!formula || !gDesktop) return;
  const int32_t height = gDesktop->Height() - (MenuBar() ? MENU_BAR_HEIGHT : 0);
  if (CEqw5* viewer = CEqw5::CreateWithFormula(nullptr, gDesktop, 0, 0, gDesktop->Width(), height, 1, formula, 0))
    viewer->cancelHook = CloseEditorOnCancel;
}

void HomeOpenIntegerEditor(CHomeList* list, int32_t index, CalcValue* value) {
  if (g_services.openIntegerEditor) g_services.openIntegerEditor(list, index, value);
}

}  // namespace HomeScreen
