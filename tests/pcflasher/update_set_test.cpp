// The update set: the 562-byte item record, the settings file and the set's own operations.
#include <cstdio>
#include <fstream>

#include "tests/pcflasher/tool_test_support.h"
#include "tests/support/oracle.h"
#include "tools/pcflasher/auto_run_package.h"
#include "tools/pcflasher/update_set.h"

namespace {

// The oracle's input is split at blanks, so an empty text becomes "-" to keep its column. The loop
// takes unsigned char because a negative char would be widened and print as more than two digits.
std::string Hex(const std::string& s) {
  if (s.empty()) return "-";
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// Clears the whole field first, so no rest of an older text stays behind the new one. The text
// must not be longer than N; one of exactly N characters would leave no terminating NUL.
template <size_t N>
void SetText(std::array<char, N>* field, const std::string& s) {
  field->fill('\0');
  std::copy(s.begin(), s.end(), field->begin());
}

// The update set is one state shared by the whole process. It is reset before and after each test,
// so neither an earlier test nor this one can pass items on.
class UpdateSetTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    ResetUpdateSet();
  }
  void TearDown() override {
    ResetUpdateSet();
    ToolTest::TearDown();
  }
  const UpdateItem& Item(int i) { return CurrentUpdateSet().items[size_t(i)]; }
};

// Each case is encoded and handed to an outside script as one line: the plain field values, then
// the record in hex. The script checks the layout independently, so an encoder and decoder that
// share the same mistake are still caught; the round trip alone would not show it.
TEST_F(UpdateSetTest, ItemRecordsMatchTheStructLayout) {
  struct Case {
    uint32_t group;
    // The third row uses values whose bytes differ, so a swapped byte order or two exchanged
    // fields change the record.
    uint64_t address, offset, length;
    uint32_t flag;
    uint16_t crc;
    // 260 characters fill a stored text field completely, with no NUL left in the record.
    std::string path, display;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, "", ""},
      {1, 0x20000, 0, 562, 0, 0, "D:\\fw\\sys.rom", ""},
      {2, 0x123456789ABCDEF0, 0xFEDCBA9876543210, 0xFFFFFFFFFFFFFFFF, 1, 0xBEEF, "C:\\zrwboot0.bin",
       "System Code Part0"},
      {0xFFFFFFFF, 1, 2, 3, 1, 0xFFFF, std::string(260, 'p'), std::string(260, 'd')},
  };
  std::string file = testsupport::TempCaseFile("update-item");
  {
    std::ofstream out(file);
    for (const auto& c : cases) {
      UpdateItem item;
      item.driveGroup = c.group;
      item.driveAddress = c.address;
      item.fileOffset = c.offset;
      item.length = c.length;
      item.bootCodeFlag = c.flag;
      item.crc = c.crc;
      SetText(&item.filePath, c.path);
      SetText(&item.displayName, c.display);
      UpdateItemBytes b = EncodeUpdateItem(item);
      out << c.group << ' ' << c.address << ' ' << c.offset << ' ' << c.length << ' ' << c.flag << ' ' << c.crc << ' '
          << Hex(c.path) << ' ' << Hex(c.display) << ' ' << Hex(std::string(b.begin(), b.end())) << '\n';
      UpdateItem back = DecodeUpdateItem(b);
      EXPECT_EQ(EncodeUpdateItem(back), b);
      EXPECT_EQ(std::string(back.filePath.data()), c.path);
    }
  }
  auto r = testsupport::RunOracle("tests/pcflasher/oracles/update_item.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "ok\n");
  static_assert(sizeof(UpdateItemBytes) == 562);
}

// With every byte an 'A' the path has no end of its own. The decoder must stop at 260 characters
// and add the NUL; otherwise the path would run on into the display name.
TEST_F(UpdateSetTest, AStoredRecordWithoutANulKeepsItsTextsInside) {
  UpdateItemBytes b;
  b.fill('A');
  UpdateItem item = DecodeUpdateItem(b);
  EXPECT_EQ(std::string(item.filePath.data()), std::string(260, 'A'));
  EXPECT_EQ(std::string(item.displayName.data()), std::string(260, 'A'));
}

struct SettingsCase {
  const char* what;
  std::string file;  // written as PCFLASHER.INI unless empty (no file)
  int count;
  // A drive of 3 is kept as it is, while 4 falls back to 0.
  uint32_t markerDrive;
  // The offset is kept to 32 bits when it comes from the file: 5000000000 - 4294967296 =
  // 705032704, which is 0x2A05F200. A negative number gives 0, and a 0x prefix is understood.
  uint64_t markerOffset;
  // A marker from the file is cut to 14 characters, A to N, one fewer than SetMarker keeps.
  std::string markerText;
  int scanItems;
};

TEST_F(UpdateSetTest, SettingsTable) {
  const std::string items = "[Update Infomation]\nUpdateItems=12\n";
  SettingsCase cases[] = {
      {"no file", "", 0, 0, 0, "", 0},
      {"no sections", "[Other]\nUpdateItems=3\n", 0, 0, 0, "", 0},
      {"twelve items", items, 10, 0, 0, "", 0},
      {"negative count", "[Update Infomation]\nUpdateItems=-3\n", 0, 0, 0, "", 0},
      {"no number", "[Update Infomation]\nUpdateItems=many\n", 0, 0, 0, "", 0},
      {"marker drive 4", "[Marker Infomation]\nMarkerDrive=4\n", 0, 0, 0, "", 0},
      {"marker drive 3", "[Marker Infomation]\nMarkerDrive=3\n", 0, 3, 0, "", 0},
      {"big offset", "[Marker Infomation]\nMarkerOffset=5000000000\n", 0, 0, 0x2A05F200, "", 0},
      {"hex offset", "[Marker Infomation]\nMarkerOffset=0x1000\n", 0, 0, 0x1000, "", 0},
      {"negative offset", "[Marker Infomation]\nMarkerOffset=-5\n", 0, 0, 0, "", 0},
      {"long marker", "[Marker Infomation]\nMarkerString=ABCDEFGHIJKLMNOPQRST\n", 0, 0, 0, "ABCDEFGHIJKLMN", 0},
      {"scan items", "[Scan Infomation]\nScanItems=25\n", 0, 0, 0, "", 10},
      {"other letter case and blanks",
       "  [ marker INFOMATION ]  \r\n  markerdrive  =  2 \r\n MARKERSTRING = mark one \r\n", 0, 2, 0, "mark one", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetUpdateSet();
    // Removes the file of the case before, which the case without a file would otherwise read.
    std::remove(Path("PCFLASHER.INI").c_str());
    if (!c.file.empty()) WriteBytes("PCFLASHER.INI", c.file);
    LoadSettings(false);
    EXPECT_EQ(GetUpdateItemCount(), c.count);
    // The three start values are ones no case expects, so a GetMarker that leaves an output
    // untouched fails.
    uint32_t group = 99;
    uint64_t offset = 99;
    std::string text = "x";
    GetMarker(&group, &offset, &text);
    EXPECT_EQ(group, c.markerDrive);
    EXPECT_EQ(offset, c.markerOffset);
    EXPECT_EQ(text, c.markerText);
    EXPECT_EQ(CurrentUpdateSet().scanItems, c.scanItems);
  }
}

TEST_F(UpdateSetTest, ItemTextsGiveThePathGroupAndAddress) {
  // The only listed file that exists: its item must get the real size, 1234, while the others get
  // length 0.
  WriteBytes("sys.rom", std::string(1234, 's'));
  std::string longPath(300, 'q');
  WriteBytes("pcflasher.ini", "[Update Infomation]\n"
                              "UpdateItems=6\n"
                              "UpdateItem00 = D:\\fw\\sys.rom 1 20000\n"
                              "UpdateItem01=" + Path("sys.rom") + " 2 0x1F000\n"
                              "UpdateItem02=C:\\boot\\zrwboot0.bin 0 0\n"
                              "UpdateItem03=" + longPath + " 2 30\n"
                              "UpdateItem04=E:\\only\\path.bin\n"
                              "UpdateItem05=E:\\bad\\group.bin x 10\n");
  // Item 3 and the fields that don't parse keep what the record held.
  ASSERT_TRUE(SetUpdateItem(3, "F:\\kept.bin", 1, 0x777));
  // The text of item 4 has only a path, so the path is replaced but group 2 and address 0x888
  // stay.
  ASSERT_TRUE(SetUpdateItem(4, "F:\\old.bin", 2, 0x888));
  // In item 5 the group "x" doesn't parse and reading stops there. The 10 behind it is not taken
  // either, and the address stays 0x999.
  ASSERT_TRUE(SetUpdateItem(5, "F:\\old5.bin", 1, 0x999));
  LoadSettings(false);
  ASSERT_EQ(GetUpdateItemCount(), 6);

  struct Expect {
    std::string path;
    uint32_t group;
    // Addresses are read as hexadecimal with or without the prefix: "20000" gives 0x20000.
    uint64_t address, length;
    uint32_t boot;
  } expect[] = {
      {"D:\\fw\\sys.rom", 1, 0x20000, 0, 0},
      {Path("sys.rom"), 2, 0x1F000, 1234, 0},
      {"C:\\boot\\zrwboot0.bin", 0, 0, 0, 1},
      {"F:\\kept.bin", 1, 0x777, 0, 0},
      {"E:\\only\\path.bin", 2, 0x888, 0, 0},
      {"E:\\bad\\group.bin", 1, 0x999, 0, 0},
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const UpdateItem& item = Item(i);
    EXPECT_EQ(std::string(item.filePath.data()), expect[i].path);
    EXPECT_EQ(item.driveGroup, expect[i].group);
    EXPECT_EQ(item.driveAddress, expect[i].address);
    EXPECT_EQ(item.length, expect[i].length);
    EXPECT_EQ(item.bootCodeFlag, expect[i].boot);
    EXPECT_EQ(item.recordSize, 562u);
    EXPECT_EQ(item.fileOffset, 0u);
  }
}

// The file on disk asks for two items and marker drive 2. Neither may appear, so a count and a
// group of 0 show that it was left alone.
TEST_F(UpdateSetTest, TheAutoRunFlagLoadsThePackageInsteadOfTheFile) {
  WriteBytes("pcflasher.ini", "[Update Infomation]\nUpdateItems=2\n[Marker Infomation]\nMarkerDrive=2\n");
  LoadSettings(true);
  EXPECT_EQ(GetUpdateItemCount(), 0);
  uint32_t group = 9;
  uint64_t offset;
  std::string text;
  GetMarker(&group, &offset, &text);
  EXPECT_EQ(group, 0u);  // the settings file was not read
}

TEST_F(UpdateSetTest, CountsTextsAndLookups) {
  // The count is held between 0 and 10: 25 becomes 10 and -4 becomes 0.
  struct Count {
    int set, stored;
  } counts[] = {{9, 9}, {10, 10}, {25, 10}, {0, 0}, {-4, 0}};
  for (const auto& c : counts) {
    SetUpdateItemCount(c.set);
    EXPECT_EQ(GetUpdateItemCount(), c.stored) << c.set;
  }
  SetMarker(2, 0x1234, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  uint32_t group;
  uint64_t offset;
  std::string text;
  GetMarker(&group, &offset, &text);
  EXPECT_EQ(text, "ABCDEFGHIJKLMNO");
  SetCodeVersion("V1.2.3.4.5");
  // The version text is cut to seven characters.
  EXPECT_EQ(GetCodeVersion(), "V1.2.3.");

  ASSERT_TRUE(SetUpdateItem(0, "D:\\fw\\main.bin", 0, 0x100));
  ASSERT_TRUE(SetUpdateItem(1, "D:\\fw\\SUB.BIN", 1, 0x200));
  ASSERT_TRUE(SetUpdateItem(2, "E:\\other\\sub.bin", 2, 0x300));
  // Index 10 is one past the last slot, and the path in the next line is one character longer than
  // the 260 a record can hold. Both are refused.
  EXPECT_FALSE(SetUpdateItem(10, "D:\\x.bin", 0, 0));
  EXPECT_FALSE(SetUpdateItem(3, std::string(261, 'l').c_str(), 0, 0));
  SetUpdateItemCount(3);
  std::string path;
  EXPECT_TRUE(GetUpdateItem(2, &path, &group, &offset));
  EXPECT_EQ(path, "E:\\other\\sub.bin");
  EXPECT_FALSE(GetUpdateItem(3, &path, &group, &offset));
  EXPECT_FALSE(GetUpdateItem(-1, &path, &group, &offset));

  // A name matches when an item's path ends with it, in any letter case, and the first such item
  // wins. "sub.bin" therefore gives item 1 and not item 2, which takes "other\SUB.BIN" to reach. A
  // name longer than the path never matches.
  struct Find {
    const char* name;
    bool found;
    uint32_t group;
  } finds[] = {{"b.bin", true, 1}, {"sub.bin", true, 1}, {"MAIN.bin", true, 0}, {"other\\SUB.BIN", true, 2},
               {"x.bin", false, 0}, {"D:\\fw\\main.bin.old", false, 0}};
  for (const auto& f : finds) {
    uint32_t g = 77;
    uint64_t a = 0;
    EXPECT_EQ(FindUpdateItemByFileName(f.name, &g, &a), f.found) << f.name;
    if (f.found) {
      EXPECT_EQ(g, f.group) << f.name;
    }
  }
  SetUpdateItemCount(1);  // only the counted items are looked at
  EXPECT_FALSE(FindUpdateItemByFileName("sub.bin", &group, &offset));
}

// The tail is 12 characters long and need not follow a backslash, so "xzrwboot0.bin" counts.
// "RWBOOT0.BIN" has 11 and must be turned down by its length, before the comparison steps back
// from the end.
TEST_F(UpdateSetTest, BootCodeFileIsTheTailOfTheName) {
  struct Case {
    std::string path;
    bool boot;
  } cases[] = {{"ZRWBOOT0.BIN", true}, {"xzrwboot0.bin", true}, {"D:\\fw\\ZrwBoot0.Bin", true},
               {"BOOT.BIN", false}, {"", false}, {"zrwboot0.bin.bak", false}, {"RWBOOT0.BIN", false}};
  for (const auto& c : cases) {
    // Short texts sit at the very end of their own allocation: reading before them shows under ASan.
    std::vector<char> exact(c.path.begin(), c.path.end());
    exact.push_back('\0');
    EXPECT_EQ(IsBootCodeFile(exact.data()), c.boot) << c.path;
  }
  // A null path is a plain no, so callers need not check for it first.
  EXPECT_FALSE(IsBootCodeFile(nullptr));
}

}  // namespace
