// Number texts as the entry line and the files give them: the status is one of the reading
// statuses, the end stays inside the text (a copy of its own size, so that a read past the
// terminator is caught), a number read is a well-formed record, and the text up to the end reads
// again, alone and with the end required, to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "numbers/numbertext.h"

namespace {

bool WellFormed(const BcdReal& r) {
  if (!BcdIsFinite(&r)) return true;
  for (int i = 0; i < 16; ++i)
    if (((r.mantissa >> (4 * i)) & 0xF) > 9) return false;
  if (r.mantissa == 0) return r.kind == BCD_KIND_POSITIVE && r.exponent == 0;
  return (r.mantissa >> 56) != 0 && (r.mantissa >> 60) == 0 && r.exponent >= BCD_WORKING_EXPONENT_MIN &&
         r.exponent <= BCD_WORKING_EXPONENT_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  // The first byte picks the separators and whether the end is required.
  const uint8_t pick = data[0];
  const char dec = (pick & 1) ? ',' : '.';
  const char group = (pick & 2) ? ((pick & 1) ? '.' : ',') : 0;
  const int requireEnd = (pick >> 2) & 1;
  std::vector<char> text(data + 1, data + size);
  text.push_back(0);
  const size_t length = std::strlen(text.data());

  BcdReal r = kBcdZero;
  const char* end = nullptr;
  const int status = ParseBcdText(text.data(), &r, &end, requireEnd, dec, group);
  if (status != 0 && status != TEXT_BAD_EXPONENT && status != TEXT_TWO_SEPARATORS && status != TEXT_NO_DIGITS &&
      status != TEXT_SYNTAX_ERROR)
    std::abort();
  if (end < text.data() || end > text.data() + length) std::abort();
  if (status != 0) return 0;
  if (!WellFormed(r)) std::abort();

  const char* begin = text.data();
  std::vector<char> read(begin, end);
  read.push_back(0);
  BcdReal again = kBcdZero;
  const char* againEnd = nullptr;
  if (ParseBcdText(read.data(), &again, &againEnd, 1, dec, group) != 0) std::abort();
  if (againEnd != read.data() + (end - text.data())) std::abort();
  if (again.kind != r.kind || again.exponent != r.exponent || again.mantissa != r.mantissa ||
      again.typeByte != r.typeByte)
    std::abort();
  return 0;
}
