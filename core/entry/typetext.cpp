/*
 * Wraps the text in a text event and hands it straight to the focused window's handler, past the
 * message queue, so the answer is immediate.
 */
#include "core/entry/typetext.h"

#include "core/eventloop/corelinks.h"

int32_t TypeTextIntoFocus(const char16_t* text, uint32_t insertionFlags, int16_t cursorAdjust) {
  const CoreLinks& links = Links();
  Cwindow* focus = links.getFocus ? links.getFocus() : nullptr;
  if (!focus || !links.handleEvent || !text) return 0;
  QueueMessage message{focus, MakeTextEvent(text, insertionFlags, cursorAdjust)};
  return links.handleEvent(focus, &message);
}
