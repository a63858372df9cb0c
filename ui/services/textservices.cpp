/*
 * Formats sizes, classifies short texts, builds integer masks and swaps the shared entry line's
 * text hook for a temporary one. The hook pair works on two file-level variables, so a second set
 * before the restore would overwrite the hook saved first.
 */
#include "ui/services/textservices.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "numbers/values.h"
#include "ui/services/uilinks.h"

namespace {

constexpr int32_t SYSTEM_VIEW_WITH_THREE_ROWS = 14;

WindowEventHook g_savedEntryHook = nullptr;
// Kept apart from the saved hook because null can itself be the hook to put back.
bool g_entryHookReplaced = false;

Cwindow* EntryLine() { return GetUiLinks().entryLine ? GetUiLinks().entryLine() : nullptr; }

}  // namespace

char16_t* FormatKilobytes(uint32_t bytes, char16_t* buffer) {
  if (bytes >= 129 && bytes <= 511) {
    WideCopyN(buffer, u"<1KB", KILOBYTES_TEXT_UNITS);
    return buffer;
  }
  char digits[16];
  // The sum is taken in 64 bits so that sizes near 2^32 do not wrap. 1536 gives 2048 / 1024 = 2,
  // and 128 gives 640 / 1024 = 0.
  const char* text = IntToText(int32_t((uint64_t(bytes) + 512) / 1024), digits, sizeof digits, 10);
  size_t n = 0;
  for (; text[n]; ++n) buffer[n] = char16_t(text[n]);
  buffer[n++] = u'K';
  buffer[n++] = u'B';
  buffer[n] = 0;
  return buffer;
}

const char16_t* SkipBlanks(const char16_t* text) {
  while (*text != 0 && *text <= 32) ++text;
  return text;
}

int32_t IsOperatorText(const char16_t* record) {
  if (!record || record[0] == 0) return 0;
  if (record[0] == u'^' && record[1] == u'2' && record[2] == 0) return 1;
  if (record[1] != 0) return 0;
  switch (record[0]) {
    case u'+': case u'-': case u'*': case u'/': case u'^':
    case u'\u25B6': case u'\u00B2': case u'\uE004': return 1;
    default: return 0;
  }
}

uint64_t IntegerMask(const CalcValue* value) {
  int32_t width = int8_t(value->count);
  if (width < 0) width = -width;
  // Shifting by 64 would be undefined, hence the full mask there; a count of −8 gives width 8 and
  // mask 0xFF.
  return width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
}

int32_t FileMenuFixedCount() {
  const CalcState* core = gCalcState;
  if (!core || !core->settingsBindings) return 3;
  const AppViewEntry* view = core->viewAction;
  return view && view->appIndex == -1 && view->viewIndex == SYSTEM_VIEW_WITH_THREE_ROWS ? 3 : 4;
}

void SetEntryTimerHook(WindowEventHook hook) {
  Cwindow* line = EntryLine();
  if (!line) return;
  g_savedEntryHook = line->textHook;
  line->textHook = hook;
  g_entryHookReplaced = true;
}

void RestoreEntryTimerHook() {
  if (!g_entryHookReplaced) return;
  if (Cwindow* line = EntryLine()) line->textHook = g_savedEntryHook;
  g_savedEntryHook = nullptr;
  g_entryHookReplaced = false;
}
