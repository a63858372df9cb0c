#include "home/homeview.h"

#include <algorithm>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/exammode.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/homealg.h"
#include "home/systemviews.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"

namespace HomeScreen {
namespace {

constexpr uint32_t EXAM_FEATURE_CAS_VIEW = 7;

CHomeList* g_list = nullptr;
HomeServices g_services;

}  // namespace

int32_t HomeViewOpen(const AppViewEntry*) {
  if (!gDesktop) return 0;
  delete g_list;
  CCommandLine* line = gCalcState ? gCalcState->entryLine : nullptr;
  int32_t height = gDesktop->Height();
  if (line) {
    // The line sits on the soft-key bar at the height of its font; the list takes the rest.
    int32_t top = 0, tall = 0;
    EntryLineGeometry(line->Flags(), gDesktop->Height(), &top, &tall);
    line->SetGeometry(gDesktop->Width(), tall, 0, top);
    height = top;
  }
  g_list = new CHomeAlg(gDesktop, 0, 0, gDesktop->Width(), height);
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

int32_t HomeViewKey(CHomeList*, uint8_t key) {
  if (key == K_CAS && IsDisabledByExamMode(EXAM_FEATURE_CAS_VIEW)) {
    FlashErrorIcon();
    return 1;
  }
  return 0;  // no CAS view to change to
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
    case K_ENTER: return list->EnterEntryLine();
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
  if (g_services.showEntry) g_services.showEntry(list, index);
}

void HomeOpenIntegerEditor(CHomeList* list, int32_t index, CalcValue* value) {
  if (g_services.openIntegerEditor) g_services.openIntegerEditor(list, index, value);
}

}  // namespace HomeScreen
