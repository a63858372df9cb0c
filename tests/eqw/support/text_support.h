// Texts in the equation-writer tests: a formula's new text taken and freed, and UTF-16 shown as
// UTF-8 in expectations and messages.
#pragma once

#include <string>

#include "core/memory.h"

namespace eqwtest {

inline std::u16string Take(char16_t* text) {
  std::u16string s = text ? text : u"(null)";
  MemFree(text);
  return s;
}

inline std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace eqwtest
