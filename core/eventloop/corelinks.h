// What the core reaches in the subsystems built over it: the window system, the views and the
// computer link. Each installs its entries at start-up; the core calls them through this table so
// that it links none of them. A null entry is a service not present: its step is skipped.
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"

struct CAppInstance;

struct CoreLinks {
  // Window system: the desktop, its focus and the window operations the dispatch needs.
  Cwindow* (*desktop)() = nullptr;
  Cwindow* (*getFocus)() = nullptr;                                    // CDesktop::GetFocus
  int32_t (*hasFlag)(Cwindow* window, uint32_t mask) = nullptr;        // Cwindow::HasFlag
  void (*setFlags)(Cwindow* window, uint32_t mask, int32_t on) = nullptr;  // Cwindow::SetFlags
  int32_t (*handleEvent)(Cwindow* window, QueueMessage* message) = nullptr;         // slot 7
  int32_t (*onPointer)(Cwindow* window, WindowEvent* event, int32_t grabbed) = nullptr;  // slot 10
  int32_t (*paintTree)(Cwindow* window) = nullptr;                                   // slot 9
  int32_t (*cancel)(Cwindow* window, Cwindow* origin) = nullptr;                     // slot 14
  // Hit search from window with the point in its coordinates, changed in place (Cwindow::WindowAt).
  Cwindow* (*windowAt)(Cwindow* window, int32_t* x, int32_t* y) = nullptr;
  // Screen point into the window's own coordinates (Cwindow::ScreenToWindow).
  void (*screenToWindow)(Cwindow* window, int32_t* x, int32_t* y) = nullptr;
  void (*markTreeForRedraw)(Cwindow* window) = nullptr;  // MarkWindowTreeForRedraw
  uint32_t (*busyIndicatorTick)() = nullptr;             // draws the next busy frame → next delay
  void (*markBusySignArea)(Cwindow* desktop) = nullptr;  // the windows under the sign to be painted again
  void (*flashRefusalIcon)() = nullptr;                  // FlashIcon of the refusal icon
  void (*flashLinkIcon)() = nullptr;  // FlashIcon of the link acknowledgement icon (38 × 38)
  void (*closePopupChain)() = nullptr;
  void (*showTerminal)() = nullptr;          // Cwindow::Show of the core's terminal
  void (*hideTerminal)() = nullptr;          // Cwindow::HideAndRestoreFocus of the terminal
  int32_t (*focusIsIdleHomeList)() = nullptr;  // the focus is a home list that is not busy
  // The home view's unfinished entry text into text slot 0 and the open program or note editor's
  // text into its record, so that a save keeps them.
  void (*keepEditText)() = nullptr;
  void (*collapseFocusedTree)(int32_t level) = nullptr;
  // Closes the exam configuration screen: the previous soft-key set back, its tree control deleted.
  void (*closeExamConfigTree)() = nullptr;
  // Opens the chooser of the seven languages with the entry at position highlighted; it reports
  // through LanguageChooserMoved, LanguageChooserChosen and LanguageChooserClosed.
  void (*openLanguageChooser)(uint32_t position) = nullptr;

  // Views.
  int32_t (*viewKeyHook)(QueueMessage* message) = nullptr;  // key hook of the current view action
  int32_t (*switchViewAction)(const void* record) = nullptr;  // CalcState::SwitchViewAction → 1 done
  int32_t (*isCurrentViewAction)(int32_t code) = nullptr;     // CalcState::IsCurrentViewAction
  void (*switchToSpecialView)() = nullptr;                    // the system's special view action
  // The note editor (view code 12) shows the note of that name; the notes chooser (view code 11)
  // lists the notes again.
  int32_t (*noteEditorShowsNote)(const char16_t* name) = nullptr;
  void (*refreshNoteChooser)() = nullptr;

  // What the keys that no window took open (the unhandled-key filter). Each answers 1 when it
  // opened something, 0 when there was nothing to show.
  // A key menu (MENU_KEY_*, core/keyboard/menukeys.h) at the remembered page; when it closes it
  // reports its variant and page through MenuKeyClosed.
  int32_t (*openKeyMenu)(int32_t menu, uint32_t page) = nullptr;
  // The context menu of the focused window at (x, y): the toolbox pop-up.
  int32_t (*openContextMenu)(Cwindow* focus, int32_t x, int32_t y) = nullptr;
  // Where the focused window wants its context menu → 1 with the point set, 0 for the default.
  int32_t (*contextMenuAnchor)(Cwindow* focus, int32_t* x, int32_t* y) = nullptr;
  int32_t (*openViewsChooser)(CAppInstance* app) = nullptr;  // the "Views" chooser of the app
  int32_t (*openDefineForm)() = nullptr;                     // the form that defines a user function
  int32_t (*openCharChooser)() = nullptr;  // the character chooser on the desktop

  // Storage of the memory screen: the CAS history (its archive sizes, or the size of "cas.settings"
  // while it is not loaded) and the CAS variables.
  uint32_t (*casHistorySize)() = nullptr;
  uint32_t (*casVariablesSize)() = nullptr;

  // Computer link.
  int32_t (*linkDataAvailable)() = nullptr;     // computer-link data waits
  int32_t (*linkExecuteCommand)() = nullptr;    // runs one computer-link command → 1 when one ran
  void (*noticeListener)(uint32_t id, uint32_t code) = nullptr;  // system notices (0x3000, code)
  // One whole computer-link message of that command byte and payload → 1 sent. Reached through
  // SendPcLinkMessage, which keeps the messages of different threads apart.
  int32_t (*sendPcLinkMessage)(uint8_t command, const uint8_t* payload, uint32_t length) = nullptr;
};

// The installed table (an empty one until something is installed).
const CoreLinks& Links();
void InstallCoreLinks(const CoreLinks& links);

// The installed sender under one lock, so that a message from the capture thread never interleaves
// with one from the main thread; 0 when no sender is installed.
int32_t SendPcLinkMessage(uint8_t command, const uint8_t* payload, uint32_t length);

// The refusal icon, when the window system is there to show it.
inline void FlashRefusal() {
  if (Links().flashRefusalIcon) Links().flashRefusalIcon();
}
