/*
 * Hands text to the CAS parser and turns the outcome into a change of the entry line.
 * CasParseEntry reduces success or failure to one number, EnterCasEditLine acts on it, and
 * ParseEditLineName keeps just the kind of the value. The parsed value travels up through the out
 * pointer and is left to the caller to release.
 */
#include "core/entry/casentry.h"

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/errors.h"

namespace {

// Units of text whose UTF-8 form lies within its first `bytes` bytes; a surrogate pair (4 bytes)
// counts only as a whole.
int32_t UnitsInBytes(const char16_t* text, size_t length, size_t bytes) {
  size_t used = 0, i = 0;
  while (i < length) {
    char16_t c = text[i];
    // A surrogate without its partner is no pair: it counts as one unit and 3 bytes.
    bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    size_t step = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (used + step > bytes) break;
    used += step;
    i += pair ? 2 : 1;
  }
  return int32_t(i);
}

}  // namespace

int32_t CasParseEntry(CalcState*, const char16_t* text, CalcValue** out) {
  *out = nullptr;
  if (!text) text = u"";
  CasSyntaxError error;
  uint8_t code = CasParseToValue(text, out, &error);
  if (code == 0) return -1;
  size_t length = WideLength(text);
  if (error.atEnd || error.column <= 0) return int32_t(length);
  // The library's column is that of the offending token's first byte, counted from 1.
  int32_t position = UnitsInBytes(text, length, size_t(error.column - 1));
  return position < 0 ? 0 : position;
}

int32_t EnterCasEditLine(CalcState* core, CalcValue** out) {
  const EntryLinks& links = GetEntryLinks();
  EntryLineText text;
  int32_t position = CasParseEntry(core, text.Get(), out);
  if (position == -1) {
    CalcState::PushRecentText(core);
    if (links.clear) links.clear();
    return 1;
  }
  if (links.setCursor) links.setCursor(position);
  ShowError(ERROR_SYNTAX);
  return 0;
}

int32_t CalcState::ParseEditLineName(CalcState* core, NameRecord* record) {
  *record = NameRecord{};
  CalcValue* parsed = nullptr;
  if (!EnterCasEditLine(core, &parsed)) return 0;
  // The kind is read before the value may be destroyed; a negative one leaves the record zeroed.
  const int32_t kind = CasValueKind(parsed);
  if (kind >= 0) record->kind = uint8_t(kind) & NAME_KIND_MASK;
  ValueDestroyIfUnused(parsed);
  return 1;
}
