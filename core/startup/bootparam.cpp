/*
 * Keeps text keys in one section of an INI file, the boot mode among them as a decimal number.
 * Reads share one static buffer, so a returned pointer holds its text only until the next
 * GetBootParam, which GetBootMode also calls.
 */
#include "core/startup/bootparam.h"

#include <cstdio>

#include "platform/mirel/mirel.h"

namespace {
char g_bootParam[BOOT_PARAM_BYTES];
}

const char* GetBootParam(const char* key) {
  g_bootParam[0] = 0;
  if (key) mirel::ProfileRead(BOOT_PARAM_SECTION, key, "", g_bootParam, BOOT_PARAM_BYTES, BOOT_PARAM_FILE);
  return g_bootParam;
}

int32_t SetBootParam(const char* key, const char* value, int32_t overwrite) {
  if (!key) return 0;
  // A key stored with an empty value counts as missing here and is written.
  if (!overwrite && GetBootParam(key)[0] != 0) return 0;
  mirel::ProfileWrite(BOOT_PARAM_SECTION, key, value ? value : "", BOOT_PARAM_FILE);
  return 0;
}

int32_t GetBootMode() {
  const char* text = GetBootParam(BOOT_MODE_KEY);
  // Saturates rather than wrapping: a long run of digits is still no known mode.
  int64_t mode = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    mode = mode * 10 + (*p - '0');
    // Tested after each digit, so mode never grows far enough to overflow the int64_t.
    if (mode > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(mode);
}

void SetBootMode(int32_t n) {
  char text[64];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
  SetBootParam(BOOT_MODE_KEY, text, 1);
}
