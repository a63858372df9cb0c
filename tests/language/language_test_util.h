// Shared helpers of the language tests: a fixture that checks every value and pool block a test
// took is back when it ends, and text helpers.
#pragma once

#include "core/stringutil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "platform/mirel/mirel_host.h"

namespace langtest {

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    SetCurrentNumberFormatWord(0);
    SetCurrentLanguage(1);
    start_ = GetValuePoolCounts();
  }
  void TearDown() override {
    mirel::host::FailHeapAfter(-1);
    SetCurrentNumberFormatWord(0);
    SetCurrentLanguage(1);
    ValuePoolCounts end = GetValuePoolCounts();
    EXPECT_EQ(end.pool16InUse, start_.pool16InUse) << "16-byte blocks left behind";
    EXPECT_EQ(end.pool64InUse, start_.pool64InUse) << "64-byte blocks left behind";
    EXPECT_EQ(end.heapValues, start_.heapValues) << "heap values left behind";
  }
  ValuePoolCounts start_{};
};

inline std::u16string U16(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

// UTF-16 to UTF-8, for failure messages.
inline std::string ToUtf8(const std::u16string& s) {
  std::string out(3 * s.size() + 1, '\0');
  out.resize(WideToUtf8(s.c_str(), out.data(), s.size()));
  return out;
}
inline std::string ToUtf8(const char16_t* s) { return ToUtf8(U16(s)); }

// UTF-8 to UTF-16 (the fixtures are UTF-8 text).
inline std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
    else { cp = c & 0x07; extra = 3; }
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += 1 + extra;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The lines of a fixture under tests/language/fixtures, without comment lines ("# …").
inline std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(DEVICEFW_SOURCE_DIR) + "/tests/language/fixtures/" + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    lines.push_back(line);
  }
  return lines;
}

inline bool IsErrorCode(const CalcValue* v, uint8_t code) { return ValueIsError(v) && ErrorCodeOf(v) == code; }

}  // namespace langtest
