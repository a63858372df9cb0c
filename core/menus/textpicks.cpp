#include "core/menus/textpicks.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/entry/typetext.h"
#include "core/stringutil.h"

namespace {

constexpr char16_t UNIT_MARK = u'_';
constexpr const char16_t* UNIT_CONTINUERS = u"_(*/YZEPTGMkhDdcm\u00B5npfazy";

bool ContinuesUnit(char16_t c) {
  for (const char16_t* p = UNIT_CONTINUERS; *p; ++p)
    if (*p == c) return true;
  return false;
}

// The unit before the entry line's cursor, 0 when there is none.
char16_t UnitBeforeCursor() {
  const EntryLinks& links = GetEntryLinks();
  const char16_t* text = links.text ? links.text() : nullptr;
  int32_t cursor = links.cursor ? links.cursor() : -1;
  if (!text || cursor <= 0 || size_t(cursor) > WideLength(text)) return 0;
  return text[cursor - 1];
}

}  // namespace

int32_t UnitPick(CalcState* core, const char16_t* unitText) {
  if (!unitText) return 0;
  const EntryLinks& links = GetEntryLinks();
  bool intoLine = links.hasFocus && links.hasFocus();
  char16_t* buffer = core->textBuffer;
  size_t at = 0;
  if (intoLine && !ContinuesUnit(UnitBeforeCursor()) && unitText[0] != UNIT_MARK) buffer[at++] = UNIT_MARK;
  WideCopyN(buffer + at, unitText, CORE_TEXT_BUFFER_UNITS - at);
  return TypeTextIntoFocus(buffer, TEXT_INSERT_NO_ANS, 0);
}

int32_t CommandPick(CalcState* core, const char16_t* name) {
  if (!name) return 0;
  char16_t* buffer = core->textBuffer;
  // Room is kept for "()" and the terminator.
  WideCopyN(buffer, name, CORE_TEXT_BUFFER_UNITS - 2);
  WideAppend(buffer, u"()");
  return TypeTextIntoFocus(buffer, TEXT_INSERT_BRACKETS, -1);
}

int32_t CatalogNameOrder(const char16_t* a, const char16_t* b) {
  if (*a > 127) ++a;
  if (*b > 127) ++b;
  while (*a && *a == *b) ++a, ++b;
  return int32_t(*a) - int32_t(*b);
}
