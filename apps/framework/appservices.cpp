#include "apps/framework/appservices.h"

#include "numbers/numbertext.h"

namespace {

constexpr uint32_t FULL_PRECISION_DIGITS = 12;
constexpr uint32_t BUDGET_LIMIT = 255;
// Signs, marks and the exponent's minus count toward the budget, so the text fits what was asked.
constexpr uint32_t FULL_PRECISION_FLAGS =
    NUMBER_STANDARD | NUMBER_COUNT_SEPARATORS | NUMBER_COUNT_MINUS | NUMBER_COUNT_MARK | NUMBER_COUNT_EXPONENT_MINUS;

}  // namespace

void WriteRealFull(CalcState*, const BcdReal* value, char16_t* buffer, int32_t length) {
  if (!buffer || length <= 0) return;
  buffer[0] = 0;
  if (!value) return;
  const uint32_t room = uint32_t(length - 1);
  const uint32_t budget = room > BUDGET_LIMIT ? BUDGET_LIMIT : room;
  char16_t text[BCD_TEXT_UNITS];
  if (!BcdToText(value, text, CurrentNumberSeparators(), FULL_PRECISION_DIGITS | budget << 8, FULL_PRECISION_FLAGS))
    return;
  uint32_t n = 0;
  while (text[n]) ++n;
  if (n > room) return;  // never a number cut short
  for (uint32_t i = 0; i <= n; ++i) buffer[i] = text[i];
}

void WriteRealFullForCells(const BcdReal* value, char16_t* buffer, int32_t length) {
  WriteRealFull(nullptr, value, buffer, length);
}
