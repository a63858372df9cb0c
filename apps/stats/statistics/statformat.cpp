/*
 * Turns a real into display text by packing the current decimal mark, an optional group mark, the
 * exponent mark, the width and the digit count into the words a formatter takes. A formatter that
 * returns null leaves an empty string.
 */
#include "apps/stats/statistics/statformat.h"

#include "core/stringutil.h"
#include "numbers/numbertext.h"

namespace statistics {

namespace {

constexpr uint32_t EXPONENT_MARK = 0x1D07;
constexpr uint32_t FLAGS_BASE = 0x178;

}  // namespace

bool DecimalCommaChosen() { return DecimalMarkChar() == u','; }

char16_t* FormatRealForDisplayWith(RealTextFormatter formatter, const BcdReal* value, char16_t* buffer,
                                   uint32_t options, int32_t length) {
  uint32_t separators = static_cast<uint32_t>(DecimalMarkChar()) & 0xFF;
  // With a decimal point and the group option the finished word is 0x1D072C2E: exponent mark, ","
  // and ".".
  if (options & STAT_FORMAT_GROUP_MARK) separators |= static_cast<uint32_t>(DecimalCommaChosen() ? u'.' : u',') << 8;
  separators |= EXPONENT_MARK << 16;
  const uint32_t width = length > 255 ? 255 : length < 0 ? 0 : static_cast<uint32_t>(length);
  const uint32_t flags = FLAGS_BASE + (options & 3);
  const uint32_t digits = (options >> 4 & 0xF) << 16;
  if (!formatter(value, buffer, width, separators, flags, digits)) buffer[0] = 0;
  return buffer;
}

char16_t* FormatRealForDisplay(const BcdReal* value, char16_t* buffer, uint32_t options, int32_t length) {
  return FormatRealForDisplayWith(FormatRealText, value, buffer, options, length);
}

}  // namespace statistics
