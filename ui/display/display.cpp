/*
 * Brings the screen up and down and connects the window tree to the core through tables of
 * function pointers. InitDisplay builds the desktop over the frame buffer the OS reports, then has
 * the display controller programmed with that buffer's address; ReleaseDisplay drops both objects.
 * gDesktop and g_display are the shared state, and the link functions that dereference a desktop
 * or window test it for null first, so they can be called while no desktop exists.
 */
#include "ui/display/display.h"
#include "ui/menus/keymenus.h"

#include <cstdio>
#include <cstring>

#include "core/eventloop/corelinks.h"
#include "core/startup/startupservices.h"
#include "platform/hw/display.h"
#include "platform/mirel/mirel.h"
#include "ui/choosers/charchooser.h"
#include "ui/choosers/languagelist.h"
#include "ui/display/desktop.h"
#include "ui/fonts/measuretext.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/graphicscommands.h"
#include "ui/plotviews/grobtargets.h"
#include "ui/catalogues/programnameform.h"
#include "ui/services/clipboardtext.h"
#include "ui/services/chooserwindows.h"
#include "ui/services/commandwindows.h"
#include "ui/services/viewswitch.h"
#include "ui/titlebar/titlebar.h"
#include "ui/tree/examconfigtree.h"

namespace {

// The display object: made once, kept for the program's life.
class CDisplay {
 public:
  virtual ~CDisplay() = default;
  // Clears the buffer before handing its address over, so the first picture taken from it is not
  // leftover memory. The size is the fixed FRAME_BUFFER_BYTES, not the desktop's, so frame must
  // have room for 153600 bytes.
  virtual void On(uint16_t* frame) {
    std::memset(frame, 0, FRAME_BUFFER_BYTES);
    auto start = reinterpret_cast<uintptr_t>(frame);
    hw::DisplayWrite(hw::DISPLAY_CONTROL_34, 0);
    hw::DisplayWrite(hw::DISPLAY_CONTROL_9C, 0);
    hw::DisplayWrite(hw::DISPLAY_WINDOW_CORNER, DISPLAY_WINDOW_CORNER_VALUE);
    hw::DisplayWrite(hw::DISPLAY_CONTROL_3C, DISPLAY_CONTROL_3C_VALUE);
    hw::DisplayWrite(hw::DISPLAY_FRAME_START, start);
    hw::DisplayWrite(hw::DISPLAY_CONTROL_14, 0);
    hw::DisplayWrite(hw::DISPLAY_CONTROL_18, DISPLAY_CONTROL_18_VALUE);
    // The end address is one past the last byte: a frame at 0x1000 would give 0x1000 + 0x25800 =
    // 0x26800.
    hw::DisplayWrite(hw::DISPLAY_FRAME_END, start + FRAME_BUFFER_BYTES);
  }
  virtual void Off() { hw::DisplayWrite(hw::DISPLAY_CONTROL_18, 0); }
};

CDisplay* g_display = nullptr;

// The core's window links, over the real classes.
Cwindow* LinkDesktop() { return gDesktop; }
Cwindow* LinkFocus() { return gDesktop ? gDesktop->GetFocus(0) : nullptr; }
int32_t LinkHasFlag(Cwindow* w, uint32_t mask) { return w ? w->HasFlag(mask) : 0; }
void LinkSetFlags(Cwindow* w, uint32_t mask, int32_t on) {
  if (w) w->SetFlags(mask, on);
}
int32_t LinkHandleEvent(Cwindow* w, QueueMessage* m) { return w ? w->HandleEvent(m) : 0; }
int32_t LinkOnPointer(Cwindow* w, WindowEvent* e, int32_t grabbed) { return w ? w->OnPointer(e, grabbed) : 0; }
int32_t LinkPaintTree(Cwindow* w) { return w ? w->PaintTree() : 0; }
int32_t LinkCancel(Cwindow* w, Cwindow* origin) { return w ? w->Cancel(origin) : 0; }
// Input goes to the top-most visible child under the point (the child list runs bottom to top),
// not to the first one the visibility search finds. A plain bitmap under the point is no window:
// the hit goes to nothing.
Cwindow* LinkWindowAt(Cwindow* w, int32_t* x, int32_t* y) {
  if (!w) return nullptr;
  Cbitmap* top = nullptr;
  // No break on a match, because later siblings lie above earlier ones and the last hit must win:
  // with children A, B and C, of which A and C cover the point, top ends as C.
  for (Cbitmap* c = w->firstChild; c; c = c->nextSibling)
    if (!c->IsHidden() && c->Covers(*x, *y)) top = c;
  // The window's own search runs only when no visible direct child covers the point.
  return top ? AsWindow(top) : AsWindow(w->WindowAt(x, y));
}
void LinkScreenToWindow(Cwindow* w, int32_t* x, int32_t* y) {
  if (w) w->ScreenToWindow(x, y);
}
void LinkMarkTree(Cwindow* w) { MarkWindowTreeForRedraw(w); }

int32_t StartupDesktopHasFlag(uint32_t mask) { return gDesktop ? gDesktop->HasFlag(mask) : 0; }
void StartupDesktopSetFlags(uint32_t mask, int32_t on) {
  if (gDesktop) gDesktop->SetFlags(mask, on);
}

}  // namespace

int32_t InitDisplay() {
  if (gDesktop) return 1;
  g_display = new CDisplay();
  mirel::PowerSavingLeave();
  mirel::DisplayStart(1);
  mirel::DisplayRecord record;
  // The result does not tell whether a desktop exists: without a usable record gDesktop stays
  // null, and that pointer is what the links test.
  if (mirel::DisplayRecordRead(&record) != 0 || !record.frameBuffer) return 1;
  gDesktop = new CDesktop(record.width, record.height);
  // Has to come before SetDisplayController(1), which reads Pixels(): earlier, the controller
  // would be pointed at the desktop's own pixels, which are freed here.
  gDesktop->AdoptPixels(record.frameBuffer);
  char line[80];
  std::snprintf(line, sizeof line, "[DISPLAY] desktop %dx%d on the OS frame buffer\n", record.width, record.height);
  mirel::DebugPrint(line);
  SetDisplayController(1);
  return 1;
}

void SetDisplayController(int32_t on) {
  if (!g_display || !gDesktop) return;
  if (on)
    g_display->On(gDesktop->Pixels());
  else
    g_display->Off();
}

void ReleaseDisplay() {
  ReleaseGraphicObjects();
  delete gDesktop;
  // Besides protecting the links from a dangling pointer, the null lets InitDisplay run again; its
  // first test would otherwise return at once.
  gDesktop = nullptr;
  delete g_display;
  g_display = nullptr;
}

void InstallDisplayStartup() {
  StartupServices* s = MutableStartupServices();
  s->initDisplay = InitDisplay;
  s->desktopHasFlag = StartupDesktopHasFlag;
  s->desktopSetFlags = StartupDesktopSetFlags;
  s->buildMenuBar = BuildMenuBar;
  s->showTextMessageBox = ShowStartupMessage;
  // A copy of the current links is changed and handed back whole, so entries not set below keep
  // their values.
  CoreLinks links = Links();
  links.desktop = LinkDesktop;
  links.getFocus = LinkFocus;
  links.hasFlag = LinkHasFlag;
  links.setFlags = LinkSetFlags;
  links.handleEvent = LinkHandleEvent;
  links.onPointer = LinkOnPointer;
  links.paintTree = LinkPaintTree;
  links.cancel = LinkCancel;
  links.windowAt = LinkWindowAt;
  links.screenToWindow = LinkScreenToWindow;
  links.markTreeForRedraw = LinkMarkTree;
  links.closePopupChain = [] { ClosePopupChain(); };
  InstallCoreLinks(links);
  InstallSignalLinks();
  InstallFontServices();
  InstallMenuBarLinks();
  InstallLanguageChooserLink();
  InstallFormEntryEvaluation();
  InstallTreeLinks();
  InstallCharChooserLinks();
  InstallTitleBarLinks();
  InstallViewSwitch();
  InstallClipboardText();
  InstallMenuKeyLinks();
  InstallCommandWindows();
  InstallChooserWindows();
  InstallGraphicsCommandLinks();
  InstallProgramNameForm();
  InstallKeyCharText();
}
