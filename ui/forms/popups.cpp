/*
 * Closes the windows that float over the views, and opens the home list and the chat window.
 * CloseAllPopups repeats two steps, first the help viewer with what lies above it, then one
 * focused pop-up, until neither finds anything; it then sweeps the desktop for message boxes left
 * without the focus. The services and links are optional function pointers, tested for null before
 * use. The home list and the chat record the previous focus before taking it, and such chains tell
 * ClosePopupChain which windows were opened over the viewer.
 */
#include "ui/forms/popups.h"

#include <typeinfo>

#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/formservices.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "ui/titlebar/titlebar.h"

Cwindow* gChatWindow = nullptr;

namespace {

Cwindow* Focus() { return gDesktop ? gDesktop->GetFocus(0) : nullptr; }

bool IsExactMessageBox(const Cwindow* w) { return w && typeid(*w) == typeid(CMessageBox); }

// One step of the closing loop: true when something was closed.
enum class Step { CLOSED, KEPT, NOTHING };

// The tests run in order and the first match ends the step, so a visible terminal goes before
// whatever has the focus. The flag is raised for the terminal alone, which lets the caller tell
// that it was showing.
Step CloseFocusedPopup(uint8_t* flag) {
  const FormServices& services = GetFormServices();
  const UiLinks& ui = GetUiLinks();
  Cwindow* terminal = ui.terminalWindow ? ui.terminalWindow() : nullptr;
  if (terminal && terminal->IsVisible()) {
    // The focus goes back only from the terminal itself: pop-ups above it stay to be closed.
    if (Focus() == terminal)
      terminal->HideAndRestoreFocus();
    else
      terminal->Hide();
    if (flag) *flag = 1;
    return Step::CLOSED;
  }
  Cwindow* focus = Focus();
  if (!focus) return Step::NOTHING;
  if (IsExactMessageBox(focus)) {
    auto* box = static_cast<CMessageBox*>(focus);
    // The box itself stands where CMessageBox::Close passes the previous focus.
    if (MessageBoxCallback callback = box->Callback()) callback(box, MESSAGE_CANCEL, box->ownedBuffer);
    delete box;
    return Step::CLOSED;
  }
  auto* chooser = dynamic_cast<CChoose2*>(focus);
  // A full-screen chooser does not count as a pop-up here: unless another test matches, the step
  // reports NOTHING and it stays open.
  if ((chooser && !chooser->HasFlag(CH_FULLSCREEN)) || (services.isCharChooser && services.isCharChooser(focus)) ||
      (gChatWindow && focus == gChatWindow)) {
    delete focus;
    return Step::CLOSED;
  }
  if (auto* form = dynamic_cast<Cdialog*>(focus); form && form->IsPopup()) {
    // After a zero from the close callback the form must not be deleted here: it may already be
    // gone, so its pointer is only compared with the focus. A form that still has the focus was
    // kept; otherwise the step counts as closed.
    if (form->page->close && form->page->close(form, 0) == 0) return Focus() == form ? Step::KEPT : Step::CLOSED;
    delete form;
    return Step::CLOSED;
  }
  if (dynamic_cast<CTitleDetailArea*>(focus)) {
    delete focus;
    return Step::CLOSED;
  }
  return Step::NOTHING;
}

}  // namespace

int32_t CalcState::CloseAllPopups(CalcState* core, uint8_t* flag) {
  // Inside a nested event loop nothing is closed and the flag is left unwritten.
  if (core && core->loopDepth > 1) return 0;
  if (flag) *flag = 0;
  for (;;) {
    while (CloseHelp()) {
    }
    const Step step = CloseFocusedPopup(flag);
    // A form whose close callback kept it focused would be asked for ever: the caller stays put.
    if (step == Step::KEPT) return 0;
    if (step == Step::NOTHING) break;
  }
  if (gDesktop) {
    // Boxes without the focus are deleted with no callback from this loop, unlike the focused one.
    // The next sibling is read before the delete, which would leave child dangling.
    for (Cbitmap* child = gDesktop->firstChild; child;) {
      Cbitmap* next = child->nextSibling;
      Cwindow* w = AsWindow(child);
      if (IsExactMessageBox(w)) {
        w->previousFocus = nullptr;
        delete w;
      }
      child = next;
    }
  }
  return 1;
}

namespace {

// True when the window was opened over the viewer: its chain of previous focuses reaches it.
bool OpenedOverViewer(Cwindow* window, const FormServices& services) {
  // The walk starts at the window's previous focus, not at the window itself, and stops after 64
  // links, so a chain that loops back cannot hang it.
  int32_t steps = 0;
  for (Cwindow* w = window ? window->previousFocus : nullptr; w && steps < 64; w = w->previousFocus, ++steps)
    if (services.isHelpViewerPart && services.isHelpViewerPart(w)) return true;
  return false;
}

}  // namespace

int32_t ClosePopupChain() {
  const FormServices& services = GetFormServices();
  Cwindow* viewer = services.helpViewer ? services.helpViewer() : nullptr;
  if (!viewer) return 0;
  Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr;
  // The focus may have gone below the viewer (a window under it closed): what is not above the
  // viewer belongs to the views beneath and stays.
  for (Cwindow* focus = Focus();
       focus && !(services.isHelpViewerPart && services.isHelpViewerPart(focus)) && OpenedOverViewer(focus, services);
       focus = Focus()) {
    // The entry line is shared, so its edit is ended instead of the window being deleted. If it
    // still has the focus afterwards, leaving the loop prevents an endless repeat.
    if (focus == line) {
      if (!services.endFieldEdit) break;
      services.endFieldEdit(services.fieldEditOwner ? services.fieldEditOwner() : nullptr);
      if (Focus() == line) break;
    } else {
      delete focus;
    }
  }
  delete viewer;
  return 1;
}

int32_t SendTextEvent(Cwindow* window, const char16_t* text) {
  if (!window) return 0;
  WindowEvent e = MakeTextEvent(text);
  return window->OnText(&e);
}

Cwindow* CreateHomeList(Cbitmap* parent, int32_t mode) {
  const FormServices& services = GetFormServices();
  if (!services.newHomeList) return nullptr;
  Cwindow* list = services.newHomeList(parent, mode);
  if (!list) return nullptr;
  if (gMessageQueue) MessageQueue::PushModal(gMessageQueue, list);
  // Recorded before SetFocus below; afterwards Focus() could give the list itself.
  list->previousFocus = Focus();
  list->keyHook = services.homeListKeyHook;
  if (gDesktop) gDesktop->SetFocus(list);
  list->Raise();
  list->SaveUnder();
  if (services.fillHomeList) services.fillHomeList(list, 1);
  return list;
}

Cwindow* CreateChatWindow() {
  const FormServices& services = GetFormServices();
  if (gChatWindow) {
    if (services.layoutChatMessages) services.layoutChatMessages(gChatWindow);
    return gChatWindow;
  }
  if (!gDesktop || !services.newChatWindow) return nullptr;
  Cmenu* bar = MenuBar();
  const int32_t height = bar ? bar->Top() : gDesktop->Height() - MENU_BAR_HEIGHT;
  Cwindow* chat = services.newChatWindow(gDesktop, 0, 0, gDesktop->Width(), height);
  if (!chat) return nullptr;
  // Set before the loan and layout calls, so a RefreshChat during them finds this window and does
  // not create a second one.
  gChatWindow = chat;
  chat->SetFlags(WINDOW_NO_TEXT, 0);
  if (bar) bar->SetKeySet(services.chatKeySet, 1);
  chat->previousFocus = Focus();
  gDesktop->SetFocus(chat);
  if (services.lendEntryLine) services.lendEntryLine(chat, CHAT_HELP_TOPIC, nullptr, nullptr);
  chat->Raise();
  chat->SaveUnder();
  if (services.layoutChatMessages) services.layoutChatMessages(chat);
  return chat;
}

void RefreshChat() {
  if (gChatWindow) {
    if (GetFormServices().layoutChatMessages) GetFormServices().layoutChatMessages(gChatWindow);
    gChatWindow->flags |= WINDOW_REDRAW;
    return;
  }
  if (gCalcState && gCalcState->loopDepth > 1) return;
  CreateChatWindow();
}

int32_t OpenChatEntryLine() {
  const FormServices& services = GetFormServices();
  Cwindow* line = GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr;
  if (!gChatWindow || !line || !gDesktop || !services.beginFieldEdit) return 0;
  // A plain one-line text under the chat's own soft keys (its "Send" takes the text).
  services.beginFieldEdit(gChatWindow, services.chatKeySet, nullptr, nullptr, 1, 0, 0, 0);
  const int32_t h = line->height;
  line->SetGeometry(gDesktop->Width() / 2, h, 0, gChatWindow->y + gChatWindow->height - h);
  return 1;
}

char16_t* ChatEntryText() {
  const FormServices& services = GetFormServices();
  return services.entryText ? services.entryText() : nullptr;
}

void ClearChatEntryLine() {
  const FormServices& services = GetFormServices();
  if (services.setEntryText) services.setEntryText(u"");
}
