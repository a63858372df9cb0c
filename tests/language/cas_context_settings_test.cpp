// The CAS context's settings accessors over the CAS library: what they write reads back, and the
// library's own evaluations show each switch in effect.
#include <gtest/gtest.h>

#include <string>

#include "core/calcstate.h"
#include "core/uishared/cascontextsettings.h"
#include "language/cas/casbridge.h"
#include "runner/langrunner.h"
#include "tests/language/cas_bridge_fixture.h"

namespace langtest {
namespace {

// Writes the CAS settings through a table of function pointers and checks them two ways: each
// value is read back through its matching getter, and short expressions are evaluated to see the
// printed answer change. The settings outlive a single test, so switches and limits are captured
// before the test body and written back after it. The integer base is not captured but returned to
// decimal.
class CasContext : public CasBridge {
 protected:
  void TearDown() override {
    // Back to what a fresh start has, for the tests that follow.
    const CasContextSettings& s = GetCasContextSettings();
    s.setIntegerBase(CAS_BASE_DECIMAL);
    for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i) s.setSwitch(CasSwitch(i), saved_[i]);
    for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) s.setLimit(CasLimit(i), limits_[i]);
    // The restored settings are pushed to the CAS while the bridge is still up, so this has to
    // come before the base class teardown.
    CopySettingsToCas(gCalcState);
    CasBridge::TearDown();
  }
  void SetUp() override {
    CasBridge::SetUp();
    const CasContextSettings& s = GetCasContextSettings();
    ASSERT_NE(s.setSwitch, nullptr);
    for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i) saved_[i] = s.switchOn(CasSwitch(i));
    for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) limits_[i] = s.limit(CasLimit(i));
  }
  static std::string Cas(const char* text) {
    // Builds a line such as CAS("string(2/3)") and runs it as ordinary input. The text is widened
    // char by char, so it must be plain ASCII. The answer is a quoted string, which is why the
    // expected values carry their own quotes.
    return ToUtf8(RunLanguageLine(u"CAS(\"string(" + std::u16string(text, text + std::char_traits<char>::length(text)) + u")\")"));
  }
  int32_t saved_[CAS_SWITCH_COUNT] = {};
  double limits_[CAS_LIMIT_COUNT] = {};
};

TEST_F(CasContext, WhatIsWrittenReadsBack) {
  const CasContextSettings& s = GetCasContextSettings();
  for (int32_t on : {0, 1}) {
    s.setRadians(on);
    EXPECT_EQ(s.radians(), on);
    for (int32_t i = 0; i < CAS_SWITCH_COUNT; ++i) {
      s.setSwitch(CasSwitch(i), on);
      EXPECT_EQ(s.switchOn(CasSwitch(i)), on) << "switch " << i;
    }
  }
  for (int32_t f : {CAS_NUMBER_SCIENTIFIC, CAS_NUMBER_ENGINEERING, CAS_NUMBER_STANDARD}) {
    s.setNumberFormat(f);
    EXPECT_EQ(s.numberFormat(), f);
  }
  for (int32_t b : {CAS_BASE_HEX, CAS_BASE_OCTAL, CAS_BASE_DECIMAL}) {
    s.setIntegerBase(b);
    EXPECT_EQ(s.integerBase(), b);
  }
  s.setDigits(7);
  EXPECT_EQ(s.digits(), 7);
  const double limits[CAS_LIMIT_COUNT] = {40, 3, 50, 1e-9, 1e-6, 30};
  for (int32_t i = 0; i < CAS_LIMIT_COUNT; ++i) {
    s.setLimit(CasLimit(i), limits[i]);
    EXPECT_EQ(s.limit(CasLimit(i)), limits[i]) << "limit " << i;
  }
  // Simplification shares this word with other flags, so the test compares the bits outside its
  // mask before and after, then puts the whole word back.
  const uint32_t flags = gCalcState->persistent.flags;
  s.setSimplification(2);
  EXPECT_EQ(s.simplification(), 2);
  EXPECT_EQ(gCalcState->persistent.flags & ~CAS_SIMPLIFY_FLAGS_MASK, flags & ~CAS_SIMPLIFY_FLAGS_MASK);
  gCalcState->persistent.flags = flags;
}

TEST_F(CasContext, TheLibrarysEvaluationsFollowTheSwitches) {
  const CasContextSettings& s = GetCasContextSettings();
  struct Case {
    CasSwitch which;
    const char* text;
    const char* off;
    const char* on;
  } cases[] = {
      {CAS_SWITCH_APPROXIMATE, "2/3", "\"2/3\"", "\"0.666666666667\""},
      {CAS_SWITCH_INCREASING_POWERS, "expand((x+1)^2)", "\"x^2+2*x+1\"", "\"1+2*x+x^2\""},
      {CAS_SWITCH_FACTOR_SQRT, "factor(x^2-2)", "\"x^2-2\"", "\"(x-\u221A2)*(x+\u221A2)\""},
  };
  for (const Case& c : cases) {
    s.setSwitch(c.which, 0);
    EXPECT_EQ(Cas(c.text), c.off) << c.text;
    s.setSwitch(c.which, 1);
    EXPECT_EQ(Cas(c.text), c.on) << c.text;
    // Switched off again so that the next case starts without it.
    s.setSwitch(c.which, 0);
  }
  s.setIntegerBase(CAS_BASE_HEX);
  EXPECT_EQ(Cas("255"), "\"0xFF\"");
  s.setIntegerBase(CAS_BASE_DECIMAL);
  EXPECT_EQ(Cas("255"), "\"255\"");
}

}  // namespace
}  // namespace langtest
