/*
 * Copies texts into the core object's single buffer, so each write replaces the text before it.
 */
#include "eqw/views/sharedtext.h"

#include <algorithm>

#include "core/calcstate.h"

char16_t* SharedTextBuffer() { return gCalcState ? gCalcState->textBuffer : nullptr; }

const char16_t* SetSharedText(std::u16string_view text) {
  char16_t* buffer = SharedTextBuffer();
  if (!buffer) return nullptr;
  // One unit stays free for the closing zero.
  size_t n = std::min(text.size(), CORE_TEXT_BUFFER_UNITS - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return buffer;
}
