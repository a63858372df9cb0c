// The pop-ups around the views: closing them all before a view switch, closing the help viewer,
// the two full-screen windows that take the entry line or the pointer, and small services of the
// lending protocol.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

// The one chat window while it exists (its destructor clears it).
extern Cwindow* gChatWindow;

// The floating pop-up (the help viewer): closes what has the focus above it (a field edit of the
// entry line ended, any other window deleted) until the pop-up or one of its two inner windows has
// the focus, or a window that was not opened over it, then the pop-up: 1; 0 when none is open.
int32_t ClosePopupChain();
inline int32_t CloseHelp() { return ClosePopupChain(); }
// A text event with the text straight to the window's OnText (no queue, no flag test).
int32_t SendTextEvent(Cwindow* window, const char16_t* text);
// The home history list over the desktop: modal, focused, keyed by the home list's handler, filled.
// The mode: the home history (the RPN stack while RPN entry is in force) or the CAS history.
constexpr int32_t HOME_LIST_MODE_HOME = 0, HOME_LIST_MODE_CAS = 1;
Cwindow* CreateHomeList(Cbitmap* parent, int32_t mode);
// The chat window above the soft-key bar, holding a loan of the entry line; an open one is only
// laid out again.
Cwindow* CreateChatWindow();
// What the link asks when a message came or went: the open chat window laid out again and redrawn,
// else, outside a nested event loop, a new one.
void RefreshChat();
// The chat's reply entry: the shared entry line edits a text over the chat window's lower edge at
// half the screen's width (0 without a chat window or a line); its text as a copy the caller frees;
// emptied for the next reply.
int32_t OpenChatEntryLine();
char16_t* ChatEntryText();
void ClearChatEntryLine();

constexpr int32_t HOME_LIST_X = 10, HOME_LIST_Y = 10, HOME_LIST_WIDTH = 300, HOME_LIST_HEIGHT = 199;
constexpr int32_t CHAT_HELP_TOPIC = 1251;
