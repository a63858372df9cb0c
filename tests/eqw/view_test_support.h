// A core object behind gCalcState for the tests of the callbacks for other views, which build
// their texts in its shared text buffer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "platform/mirel/mirel_host.h"

namespace viewtest {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    SetCurrentLanguage(1);
  }
  void TearDown() override {
    if (gCalcState == core_.get()) gCalcState = nullptr;
  }
  std::unique_ptr<CalcState> core_;
};

inline std::u16string Text(const char16_t* t) { return t ? std::u16string(t) : std::u16string(u"<null>"); }

inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace viewtest
