// Real numbers in the Home number format, for the cells of the editors.
#include <algorithm>

#include "core/calcstate.h"
#include "numbers/numbertext.h"

char16_t* CalcState::FormatReal(CalcState* core, const BcdReal* x, char16_t* out, int32_t capacity) {
  const PersistentBlock* b = core ? &core->persistent : nullptr;
  const uint32_t format = b ? uint32_t(b->homeFormat) & NUMBER_FORMAT_MASK : NUMBER_STANDARD;
  const uint32_t digits = b && b->homeDigits >= 0 && b->homeDigits <= 11 ? uint32_t(b->homeDigits) : 12u;
  return FormatRealInFormat(x, out, capacity, format, digits);
}

char16_t* FormatRealInFormat(const BcdReal* x, char16_t* out, int32_t capacity, uint32_t format, uint32_t digits) {
  if (!out || capacity <= 0) return out;
  out[0] = 0;
  if (!x) return out;
  // Standard shows up to 12 significant digits; the others the digits given.
  constexpr uint32_t STANDARD_DIGITS = 12, CHARACTER_BUDGET = 24;
  char16_t text[BCD_TEXT_UNITS];
  text[0] = 0;
  if (!BcdToText(x, text, CurrentNumberSeparators(), STANDARD_DIGITS | CHARACTER_BUDGET << 8 | digits << 16, format))
    text[0] = 0;
  int32_t n = 0;
  while (n < capacity - 1 && text[n]) ++n;
  std::copy(text, text + n, out);
  out[n] = 0;
  return out;
}
