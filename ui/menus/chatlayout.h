// The message window's list: the core's chat messages wrapped into line sets at 7/8 of the
// window's width in the default font size, and the scroll range they give. The chat window keeps
// the layout; it is laid out again whenever the chat is opened or refreshed.
#pragma once

#include <cstdint>

#include "core/calcstate.h"
#include "ui/fonts/textline.h"

class Cwindow;

constexpr int32_t CHAT_HEADING_HEIGHT = 20;

struct ChatLineSet {
  TextLine* lines = nullptr;  // owned
  int32_t count = 0;
};
struct ChatLayout {
  ChatLineSet sets[CHAT_MESSAGE_COUNT];  // set i: message i
  int32_t lineCount = 0;                 // over every set
  int32_t scroll = 0;                    // pixels scrolled back, 0 to scrollMax
  int32_t scrollMax = 0;
};

// Every line set freed and emptied.
void ClearChatLayout(ChatLayout* layout);
// The sets made again from the core's messages (at most 32) for window; the scroll range becomes
// line height × lines − window height + 20, at least 0, and the scroll is kept inside it.
void LayoutChatList(Cwindow* window, ChatLayout* layout);
