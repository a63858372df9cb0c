// The boot parameters in section "ENV" of "C:\SYSTEM\MYSET.INI" and the start-progress marker.
#include <cstring>
#include <string>

#include "core/startup/bootparam.h"
#include "startup_fixture.h"

namespace coretest {
namespace {

// Host() drops the first three characters of a device path, so the drive prefix has to stay in
// this form.
constexpr const char* INI = "C:\\SYSTEM\\MYSET.INI";

using BootParams = StartupTest;

TEST_F(BootParams, BootModeIsTheLeadingDigitsOfPbits) {
  // Reading stops at the first character that is not a digit, so "12abc" gives 12, while "-3" and
  // "abc4" give 0. A number too large is held at INT32_MAX, and section and key match in either
  // case.
  struct Case {
    const char* file;  // null: no profile file at all
    int32_t mode;
  } cases[] = {
      {nullptr, 0},
      {"[ENV]\r\n", 0},
      {"[ENV]\r\nPBITS=\r\n", 0},
      {"[ENV]\r\nPBITS=12abc\r\n", 12},
      {"[ENV]\r\nPBITS=3\r\n", 3},
      {"[ENV]\r\nPBITS=4\r\n", 4},
      {"[ENV]\r\nPBITS=007\r\n", 7},
      {"[ENV]\r\nPBITS=-3\r\n", 0},
      {"[ENV]\r\nPBITS=abc4\r\n", 0},
      {"[ENV]\r\nPBITS=99999999999\r\n", INT32_MAX},
      {"[OTHER]\r\nPBITS=4\r\n", 0},
      {"[env]\r\npbits=2\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "<no file>");
    // Clears the file of the previous case, so that the null case really runs without one.
    std::filesystem::remove(Host(INI));
    if (c.file) PutText(INI, c.file);
    EXPECT_EQ(GetBootMode(), c.mode);
  }
}

TEST_F(BootParams, SetBootModeWritesDecimalAndOverwrites) {
  PutText(INI, "[ENV]\r\nPBITS=12abc\r\nOTHER=x\r\n");
  // Shorter values follow longer ones, so a leftover tail would show. The text is compared because
  // a negative value would read back as mode 0.
  for (int32_t n : {3, 4, 0, 12, -1}) {
    SetBootMode(n);
    EXPECT_EQ(std::string(GetBootParam("PBITS")), std::to_string(n));
  }
  EXPECT_STREQ(GetBootParam("OTHER"), "x");  // the other keys stay
}

TEST_F(BootParams, OverwriteFlagZeroKeepsANonEmptyValue) {
  PutText(INI, "[ENV]\r\n");
  EXPECT_EQ(SetBootParam("KEY", "first", 0), 0);
  EXPECT_STREQ(GetBootParam("KEY"), "first");
  // The result is 0 although "first" is kept, so it does not tell whether the value was stored.
  EXPECT_EQ(SetBootParam("KEY", "second", 0), 0);
  EXPECT_STREQ(GetBootParam("KEY"), "first");
  EXPECT_EQ(SetBootParam("KEY", "third", 1), 0);
  EXPECT_STREQ(GetBootParam("KEY"), "third");
  EXPECT_EQ(SetBootParam("KEY", "", 1), 0);
  EXPECT_EQ(SetBootParam("KEY", "fourth", 0), 0);  // an empty value may be replaced
  EXPECT_STREQ(GetBootParam("KEY"), "fourth");
}

TEST_F(BootParams, OneStaticBufferOfOneHundredBytes) {
  PutText(INI, "[ENV]\r\nA=aaa\r\nB=" + std::string(150, 'b') + "\r\n");
  const char* a = GetBootParam("A");
  // From here a shows the value of B too. A caller that needs both must copy the first before
  // reading the second.
  const char* b = GetBootParam("B");
  EXPECT_EQ(a, b);  // every read overwrites the same buffer
  EXPECT_EQ(std::strlen(b), BOOT_PARAM_BYTES - 1);
  EXPECT_STREQ(GetBootParam("MISSING"), "");
  EXPECT_STREQ(GetBootParam(nullptr), "");
}

TEST_F(BootParams, AFailingWriteIsNotReported) {
  // No "C:\SYSTEM" folder: the profile file cannot be written.
  std::filesystem::remove_all(Host("C:\\SYSTEM"));
  EXPECT_EQ(SetBootParam("PBITS", "3", 1), 0);
  SetBootMode(4);
  // Only reading back reveals the lost write: the mode is 0, as with no file.
  EXPECT_EQ(GetBootMode(), 0);
}

}  // namespace
}  // namespace coretest
