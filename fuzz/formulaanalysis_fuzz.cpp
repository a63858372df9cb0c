// The formula text analysis: any text, with either decimal mark, gives a binding level on the
// parser's scale, a lexical class and an operand start inside the text, without overrunning it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/currentsettings.h"
#include "core/stringutil.h"
#include "eqw/build/eqwtextparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Byte 0 bit 0: the decimal comma; bit 1: the rest is UTF-16 little-endian, else UTF-8.
  uint8_t control = data[0];
  ++data;
  --size;
  std::vector<char16_t> text;
  if (control & 2) {
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  } else {
    text.resize(size + 1);
    text.resize(Utf8Decode(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                           text.data(), text.data() + size, 1));
  }
  // A 0 inside would end the text early: the analysis reads up to the first one.
  size_t length = 0;
  while (length < text.size() && text[length]) ++length;
  text.resize(length);
  text.push_back(0);
  SetCurrentNumberFormatWord(control & 1);
  int32_t level = TextBindingLevel(text.data());
  bool known = level == 99 || (level >= 0 && level <= 17);
  int32_t last = LastTokenClass(text.data());
  int32_t start = LastOperandStart(text.data());
  if (!known || last < 0 || last > 32 || start < -1 || start > int32_t(length)) std::abort();
  if (length == 0 && (level != 17 || last != 0)) std::abort();
  SetCurrentNumberFormatWord(0);
  return 0;
}
