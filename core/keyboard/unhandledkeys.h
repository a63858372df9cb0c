// The dispatch filter: what happens to a key that no window took. View keys switch views, menu
// keys open their menus, a key a user program defines gives that program's result, and any other
// key types its text into the focused window.
#pragma once

#include <cstdint>

#include "core/eventloop/windowevent.h"

// Word 1 of a key event that a user key produced: it is not mapped again, so a definition that
// gives its own key code (or two that give each other's) runs once per key press.
constexpr uint32_t KEY_EVENT_USER_MAPPED = 0x1;
// Window flag: the window does not accept typed text (menus then type into the window beneath).
constexpr uint32_t WINDOW_NO_TYPED_TEXT = 0x40;

// 1 when the message was rewritten and is to be delivered again (typed text, a user key's code);
// 0 otherwise, with *handled set when the filter acted on the key.
int32_t UnhandledKeyFilter(QueueMessage* message, uint8_t* handled);
