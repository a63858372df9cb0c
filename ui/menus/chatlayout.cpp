/*
 * Turns the core's chat messages into wrapped lines and works out how far they can scroll. Old
 * lines are freed before new ones are made, and only the scroll position carries over.
 */
#include "ui/menus/chatlayout.h"

#include <algorithm>

#include "core/memory.h"
#include "ui/fonts/fontengine.h"
#include "ui/windows/window.h"

void ClearChatLayout(ChatLayout* layout) {
  for (ChatLineSet& set : layout->sets) {
    MemFree(set.lines);
    set = ChatLineSet{};
  }
  layout->lineCount = 0;
}

void LayoutChatList(Cwindow* window, ChatLayout* layout) {
  if (!window || !layout) return;
  ClearChatLayout(layout);
  const CalcState* core = gCalcState;
  const int32_t size = GetDefaultFontSize();
  const int32_t count = core ? std::clamp(core->chatCount, 0, CHAT_MESSAGE_COUNT) : 0;
  for (int32_t i = 0; i < count; ++i) {
    ChatLineSet& set = layout->sets[i];
    // A missing message leaves its set empty, which keeps set i matched to message i.
    if (!core->chatMessages[i]) continue;
    WrapText(window, core->chatMessages[i], &set.lines, &set.count, window->width * 7 / 8, size, 0, 0, 0);
    layout->lineCount += set.count;
  }
  layout->scrollMax = std::max(0, GetLineHeight(size) * layout->lineCount - window->height + CHAT_HEADING_HEIGHT);
  layout->scroll = std::clamp(layout->scroll, 0, layout->scrollMax);
}
