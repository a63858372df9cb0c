/*
 * Holds the entry line's text to a limit: at limit 10, nine units answer 0, ten answer 1
 * unchanged, and twelve are cut to ten.
 */
#include "home/editlimits.h"

#include <string>

#include "core/memory.h"
#include "home/commandline.h"

namespace {

int32_t LimitEditText(CCommandLine* line, size_t limit) {
  if (!line) return 0;
  char16_t* text = GetEditBuffer(line, 0);
  if (!text) return 0;
  // Works on a copy, because SetText replaces the line's content.
  const std::u16string whole(text);
  if (whole.size() < limit) return 0;
  if (whole.size() > limit) line->SetText(whole.substr(0, limit).c_str());
  return 1;
}

}  // namespace

int32_t LimitEditText32(CCommandLine* line) { return LimitEditText(line, 32); }
int32_t LimitEditText10(CCommandLine* line) { return LimitEditText(line, 10); }
