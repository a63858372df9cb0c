#include "ui/messagebox/messagebox.h"

#include <cstring>

#include "core/stringutil.h"
#include "platform/mirel/mirel.h"

void ShowStartupMessage(const char16_t* text) {
  char line[256] = "[MSGBOX] ";
  size_t at = std::strlen(line);
  const char16_t* end = text;
  while (end && *end) ++end;
  at += Utf8Encode(text, end, line + at, sizeof line - at - 2, 1);
  line[at++] = '\n';
  line[at] = 0;
  mirel::DebugPrint(line);
}
