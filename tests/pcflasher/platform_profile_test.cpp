// Private-profile files of the host layer: names, defaults, numbers and cut strings.
#include "tests/pcflasher/tool_test_support.h"
#include "tools/pcflasher/platform/win32.h"

namespace {

// Writes small ini files into the test folder and reads them back through the profile calls, as
// numbers and as strings. Together the tests fix how names match, when the default applies and how
// a result is cut to the caller's buffer.
class PlatformProfile : public tooltest::ToolTest {};

TEST_F(PlatformProfile, IntegersAreTheLeadingSignedNumber) {
  struct Case {
    const char* value;
    // 64 bits wide, since 5000000000 must come back whole and longer numbers stop at the limits of
    // int64_t.
    int64_t expected;
  } cases[] = {
      {"12", 12},          {"  -7  ", -7},       {"+5", 5},         {"12abc", 12},
      {"abc", 0},          {"", 0},              {"0x1F", 31},      {"0X1f", 31},
      {"-0x10", -16},      {"0x", 0},            {"0xg", 0},        {"5000000000", 5000000000},
      {"99999999999999999999", INT64_MAX},       {"-99999999999999999999", INT64_MIN},
      {"0xFFFFFFFFFFFFFFFFFF", INT64_MAX},       {"1 2", 1},
  };
  for (const auto& c : cases) {
    WriteBytes("t.ini", std::string("[S]\nK=") + c.value + "\n");
    // No case expects 77, so a wrong fall back to the default shows; an empty or non-numeric value
    // gives 0 instead.
    EXPECT_EQ(GetPrivateProfileIntA("S", "K", 77, ".\\t.ini"), c.expected) << c.value;
  }
}

TEST_F(PlatformProfile, MissingFileSectionOrKeyGivesTheDefault) {
  // Mixed case, blanks around names and a second [First] are deliberate: Later is found only if
  // the search goes on past the first block.
  WriteBytes("Tool.Ini", "; comment\n[First]\nKey = one\n[ second ]\n  key=two  \nEmpty=\n[First]\nLater=x\n");
  char buf[16];
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {".\\tool.ini", "first", "KEY", "one"}, {".\\TOOL.INI", "Second", "Key", "two"},
      {".\\tool.ini", "second", "empty", ""},  {".\\tool.ini", "First", "Later", "x"},
      {".\\tool.ini", "Third", "Key", "dflt"}, {".\\tool.ini", "First", "Other", "dflt"},
      {".\\none.ini", "First", "Key", "dflt"}, {".\\tool.ini", "comment", "x", "dflt"},
  };
  for (const auto& c : cases) {
    DWORD n = GetPrivateProfileStringA(c.section, c.key, "dflt", buf, sizeof buf, c.file);
    EXPECT_EQ(std::string(buf), c.expected) << c.section << "/" << c.key;
    // The count leaves out the terminator: "one" gives 3 and "dflt" gives 4.
    EXPECT_EQ(n, std::string(c.expected).size());
  }
  EXPECT_EQ(GetPrivateProfileIntA("First", "Missing", -4, ".\\tool.ini"), -4);
  EXPECT_EQ(GetPrivateProfileIntA("First", "Key", -4, ".\\none.ini"), -4);
}

TEST_F(PlatformProfile, StringsAreCutToTheBuffer) {
  WriteBytes("t.ini", "[S]\nK=ABCDEFGHIJ\n");
  char buf[8] = "zzzzzzz";
  // A size of 5 holds four characters and the terminator in buf[4], so buf[5] keeps its 'z'.
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 5, ".\\t.ini"), 4u);
  EXPECT_EQ(std::string(buf), "ABCD");
  EXPECT_EQ(buf[5], 'z');  // nothing past the given size
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 1, ".\\t.ini"), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, 0, ".\\t.ini"), 0u);
}

}  // namespace
