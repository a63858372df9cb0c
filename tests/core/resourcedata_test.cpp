// The resource data beside or inside the program, its index and data header, and the OS library's
// version resource.
#include <cstring>
#include <string>
#include <vector>

#include "core/appres.h"
#include "core/sdkver.h"
#include "startup_fixture.h"

namespace coretest {
namespace {

// Guest paths that the tests fill with Put and map to host files with Host. ResourceFileOpen is
// given the program's path alone, so it finds the data file by swapping the extension: "calc.exe"
// leads to "calc.DAT" in the same folder.
constexpr const char* PROGRAM = "C:\\SYSTEM\\calc.exe";
constexpr const char* DAT = "C:\\SYSTEM\\calc.DAT";
constexpr const char* SDKLIB = "C:\\SYSTEM\\sdklib.dll";

// ---- Version blobs, built from the block format: u16 length, u16 value length, u16 type,
// zero-terminated UTF-16 key, padding to 4, value, padding to 4, children. ----
void Pad4(std::vector<uint8_t>* b) {
  while (b->size() % 4) b->push_back(0);
}
// Low byte first, as the block format stores its words: 0x1234 is pushed as 0x34, 0x12.
void Put16(std::vector<uint8_t>* b, uint16_t v) {
  b->push_back(uint8_t(v));
  b->push_back(uint8_t(v >> 8));
}
// Builds one block from the inside out: children arrive as finished byte strings, so nesting calls
// gives the whole tree. valueLength is passed in because its unit depends on the type: text counts
// UTF-16 units, while the binary values here count bytes.
std::vector<uint8_t> VBlock(const std::string& key, const std::vector<uint8_t>& value, uint16_t valueLength,
                            uint16_t type, const std::vector<std::vector<uint8_t>>& children) {
  // Six zero bytes hold the place of the head; its three words are filled in at the end, when the
  // total size is known.
  std::vector<uint8_t> b(6, 0);
  for (char c : key) Put16(&b, uint8_t(c));
  Put16(&b, 0);
  Pad4(&b);
  b.insert(b.end(), value.begin(), value.end());
  // Padding goes before each child and not after the last one, so a block's own length ends at its
  // last real byte while the parent's length includes the gaps between children.
  for (const auto& child : children) {
    Pad4(&b);
    b.insert(b.end(), child.begin(), child.end());
  }
  // Two bytes hold the length, so a block built here has to stay below 65536 bytes.
  b[0] = uint8_t(b.size());
  b[1] = uint8_t(b.size() >> 8);
  b[2] = uint8_t(valueLength);
  b[3] = uint8_t(valueLength >> 8);
  b[4] = uint8_t(type);
  b[5] = uint8_t(type >> 8);
  return b;
}
// A text value counts its terminator: "1, 0, 5, 0" has 10 characters, giving a value length of 11
// units and 22 bytes.
std::vector<uint8_t> VString(const std::string& key, const std::string& text) {
  std::vector<uint8_t> v;
  for (char c : text) Put16(&v, uint8_t(c));
  Put16(&v, 0);
  return VBlock(key, v, uint16_t(text.size() + 1), 1, {});
}
// Six words make 24 bytes and the rest is zero up to 52, the value length VersionBlob declares.
// The pair 0x10000, 0x50000 stands in it twice, for the file version and the product version.
std::vector<uint8_t> FixedPart() {
  std::vector<uint8_t> v;
  for (uint32_t w : {0xFEEF04BDu, 0x10000u, 0x10000u, 0x50000u, 0x10000u, 0x50000u}) Put32(&v, w);
  v.resize(52, 0);
  return v;
}
// A complete version resource: the root holds the fixed part, then the string table and the
// translation. The two key parameters let a test misspell the root or change the case of a key
// without touching the rest of the tree.
std::vector<uint8_t> VersionBlob(const std::string& fileVersion, const std::string& rootKey = "VS_VERSION_INFO",
                                 const std::string& versionKey = "FileVersion") {
  auto table = VBlock("040904b0", {}, 0, 1,
                      {VString("CompanyName", "Mirel"), VString(versionKey, fileVersion), VString("ProductName", "SDK")});
  auto strings = VBlock("StringFileInfo", {}, 0, 1, {table});
  std::vector<uint8_t> translation;
  // Stored low byte first this reads as the words 0x0409 and 0x04B0, the same language and code
  // page that the table key "040904b0" spells out.
  Put32(&translation, 0x04B00409);
  auto vars = VBlock("VarFileInfo", {}, 0, 1, {VBlock("Translation", translation, 4, 0, {})});
  return VBlock(rootKey, FixedPart(), 52, 0, {strings, vars});
}

using SdkVersion = StartupTest;

// The first three numbers are packed as major << 16 | minor << 8 | third, so "2, 1, 3, 4" gives
// 0x20103. The fourth number does not enter the result but must be there: "1, 0, 5" gives 0.
// Hexadecimal numbers are taken, points as separators are not.
TEST_F(SdkVersion, VersionTextGivesMajorMinorThird) {
  struct Case {
    const char* text;
    uint32_t version;
  } cases[] = {
      {"1, 0, 5, 0", 0x10005}, {"1, 0, 4, 9", 0x10004}, {"2, 1, 3, 4", 0x20103}, {"0x1, 0, 0x10, 0", 0x10010},
      {"1, 0, 5", 0},          {"", 0},                 {"abc", 0},             {"1.0.5.0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VersionFromText(c.text), c.version) << c.text;
}

TEST_F(SdkVersion, ParserFindsFileVersionAndRejectsMalformedBlocks) {
  VersionInfo info;
  auto good = VersionBlob("1, 0, 5, 0");
  ASSERT_TRUE(ParseVersionInfo(good.data(), good.size(), &info));
  EXPECT_EQ(std::u16string(info.values[SDK_KEY_FILE_VERSION]), u"1, 0, 5, 0");
  EXPECT_EQ(std::u16string(info.values[1]), u"Mirel");  // CompanyName
  EXPECT_EQ(info.fixed[0], 0x10000u);
  EXPECT_EQ(info.fixed[1], 0x50000u);

  // Keys are matched without regard to case, for the root as well as for the strings.
  auto lower = VersionBlob("1, 0, 4, 9", "vs_version_info", "fileversion");
  ASSERT_TRUE(ParseVersionInfo(lower.data(), lower.size(), &info));
  EXPECT_EQ(std::u16string(info.values[SDK_KEY_FILE_VERSION]), u"1, 0, 4, 9");

  // Each blob breaks a different rule. The half blob keeps 180 of 360 bytes, so the root's own
  // length word claims more than the buffer holds.
  struct Bad {
    const char* what;
    std::vector<uint8_t> blob;
  } bad[] = {
      {"other root key", VersionBlob("1, 0, 5, 0", "VS_VERSION")},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"empty", {}},
      {"other child", VBlock("VS_VERSION_INFO", FixedPart(), 52, 0, {VBlock("Extra", {}, 0, 1, {})})},
  };
  for (const Bad& b : bad) EXPECT_FALSE(ParseVersionInfo(b.blob.data(), b.blob.size(), &info)) << b.what;

  // A child whose length runs past its parent.
  auto longChild = good;
  size_t child = 0x5C;  // first child: after the 6-byte head, the 32-byte key with padding, 52 bytes
  // Six bytes into the child its key begins, here "StringFileInfo". If the layout moved, the test
  // stops here instead of damaging some unrelated bytes below.
  ASSERT_EQ(longChild[child + 6], 'S');
  // Together with the next byte this makes a length of 0x7FFF, far beyond the 360-byte root.
  longChild[child] = 0xFF;
  longChild[child + 1] = 0x7F;
  EXPECT_FALSE(ParseVersionInfo(longChild.data(), longChild.size(), &info));
  // A child length below the block head.
  longChild[child] = 2;
  // A length of 2 does not even cover the six-byte head; a walk that believed it would step to a
  // place inside this same block.
  longChild[child + 1] = 0;
  EXPECT_FALSE(ParseVersionInfo(longChild.data(), longChild.size(), &info));
}

TEST_F(SdkVersion, ReadFromTheOsLibraryAndKept) {
  struct Case {
    std::string fileVersion;
    uint32_t version;
  } cases[] = {
      {"1, 0, 5, 0", 0x10005},
      {"1, 0, 4, 9", 0x10004},
      // The 8-bit copy is cut at 31 characters; the numbers still come first.
      {"1, 0, 5, 0 (build " + std::string(80, '7') + ")", 0x10005},
      {"version one", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileVersion);
    // GetSdkVersion keeps its first answer, so without the reset each later case would see the
    // version of the first one.
    SdkVersionReset();
    Put(SDKLIB, VersionBlob(c.fileVersion));
    EXPECT_EQ(GetSdkVersion(), c.version);
  }
  // The leading call's result stays until reset.
  SdkVersionReset();
  Put(SDKLIB, VersionBlob("1, 0, 5, 0"));
  EXPECT_EQ(GetSdkVersion(), 0x10005u);
  // The library on disk now says 3, 0, 0, yet the kept answer has to come back.
  Put(SDKLIB, VersionBlob("3, 0, 0, 0"));
  EXPECT_EQ(GetSdkVersion(), 0x10005u);
  EXPECT_NE(Log().find("SDK Version: 1, 0, 5, 0\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("SDKLIB: C:\\SYSTEM\\sdklib.dll\n"), std::string::npos) << Log();

  // A bad child length, no library, an empty library: 0.
  SdkVersionReset();
  auto broken = VersionBlob("1, 0, 5, 0");
  // Only the low byte changes: the first child's length grows from 200 to 255. That still fits
  // inside the 360-byte root but covers the first 55 bytes of the block after it.
  broken[0x5C] = 0xFF;
  Put(SDKLIB, broken);
  EXPECT_EQ(GetSdkVersion(), 0u);
  SdkVersionReset();
  std::filesystem::remove(Host(SDKLIB));
  EXPECT_EQ(GetSdkVersion(), 0u);
  SdkVersionReset();
  Put(SDKLIB, {});
  EXPECT_EQ(GetSdkVersion(), 0u);
}

// ---- Resource data ----

class ResourceData : public StartupTest {
 protected:
  // The 200 bytes of 0x11 cannot match the two magic bytes that DataInsideTheProgramFile writes,
  // so by default the tests of this fixture reach the data through the ".DAT" file.
  void SetUp() override {
    StartupTest::SetUp();
    // A program file without the program magic, so its header names no resource data.
    Put(PROGRAM, std::vector<uint8_t>(200, 0x11));
    mirel::host::SetProgramPath(PROGRAM);
  }
};

// A 64-byte header: magic, a zero word, the version at offset 8, then 52 filler bytes that are not
// zero.
std::vector<uint8_t> DataHeader(uint32_t version) {
  std::vector<uint8_t> h;
  Put32(&h, RESOURCE_MAGIC);
  Put32(&h, 0);
  Put32(&h, version);
  h.resize(64, 0xEE);
  return h;
}

// An index of n words takes 4 * (n + 2) bytes, counting the marker and the count: two words make
// 16 bytes, an empty index 8.
std::vector<uint8_t> Index(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> b;
  Put32(&b, RESOURCE_INDEX_MARKER);
  Put32(&b, uint32_t(words.size()));
  for (uint32_t w : words) Put32(&b, w);
  return b;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> a, size_t n) {
  a.resize(n);
  return a;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pins down where the data begins. With a header the window still covers the whole file and
// dataOffset skips index and header, 16 + 64. Without one the window itself is narrowed to start
// after the index. A header cut to 40 bytes counts as no header although its magic is there, so
// the window starts at 8.
TEST_F(ResourceData, HeaderIndexAndMagicRule) {
  const std::vector<uint8_t> payload = {'P', 'A', 'Y'};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t mode, dataOffset, indexCount, windowStart;
    const char* versionLine;  // null: no data version logged
  } cases[] = {
      {"index of 2, header at 16", Cat(Cat(Index({7, 9}), DataHeader(0x1234ABCD)), payload), RESOURCE_MODE_HEADER,
       16 + 64, 2, 0, "  data version=1234ABCD\n"},
      {"no index, header at 0", Cat(DataHeader(0x106), payload), RESOURCE_MODE_HEADER, 64, 0, 0,
       "  data version=106\n"},
      {"no index, no magic", std::vector<uint8_t>(100, 0x5A), RESOURCE_MODE_NO_HEADER, 0, 0, 0, nullptr},
      {"index of 2, no magic: window narrowed", Cat(Index({1, 2}), std::vector<uint8_t>(80, 0x5A)),
       RESOURCE_MODE_NO_HEADER, 16, 2, 16, nullptr},
      {"header cut short", Cat(Index({}), Cut(DataHeader(1), 40)), RESOURCE_MODE_NO_HEADER, 8, 0, 8, nullptr},
      {"empty file", {}, RESOURCE_MODE_NO_HEADER, 0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(DAT, c.file);
    // The log keeps growing over the cases, so each case searches only the part written after this
    // mark.
    size_t mark = Log().size();
    ASSERT_EQ(ResourceFileOpen(PROGRAM), 0);
    // The leading :: is needed because the fixture class in this namespace has the same name as
    // the structure.
    const ::ResourceData& r = AppResourceData();
    EXPECT_NE(r.stream, 0);
    EXPECT_NE(r.openedFile, 0);
    // The header kind sits in the second byte of the mode; the low byte tells how the file was
    // opened and is tested further down.
    EXPECT_EQ(r.mode & 0xFF00, c.mode);
    EXPECT_EQ(r.dataOffset, c.dataOffset);
    EXPECT_EQ(r.indexCount, c.indexCount);
    EXPECT_EQ(r.windowStart, c.windowStart);
    EXPECT_EQ(r.windowLength, c.file.size() - c.windowStart);
    std::string log = Log().substr(mark);
    EXPECT_NE(log.find("check data format, read header...\n"), std::string::npos);
    if (c.versionLine)
      EXPECT_NE(log.find(c.versionLine), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("data version"), std::string::npos) << log;
    // The stream is rewound: its first byte is the first byte of the window.
    if (r.windowLength) {
      uint8_t first = 0;
      EXPECT_EQ(mirel::FileRead(r.stream, &first, 1), 1);
      EXPECT_EQ(first, c.file[c.windowStart]);
    }
    // Opening while a file is open does nothing, so without this close the next case would still
    // see this file.
    ResourceFileClose();
    EXPECT_EQ(AppResourceData().stream, 0);
    EXPECT_EQ(AppResourceData().index, nullptr);
  }
}

// In the file an entry is one word, in memory two: the value lands in the second and the first
// stays zero. Three entries move the header to 4 * (3 + 2) = 20.
TEST_F(ResourceData, IndexValuesLandInTheSecondWordOfEachEntry) {
  Put(DAT, Cat(Index({0x11, 0x22, 0x33}), DataHeader(5)));
  ASSERT_EQ(ResourceFileOpen(PROGRAM), 0);
  const ::ResourceData& r = AppResourceData();
  ASSERT_NE(r.index, nullptr);
  ASSERT_EQ(r.indexCount, 3u);
  EXPECT_EQ(r.index[0].value, 0x11u);
  EXPECT_EQ(r.index[2].value, 0x33u);
  EXPECT_EQ(r.index[1].reserved, 0u);
  EXPECT_EQ(r.dataOffset, 20u + 64u);
}

// The count is cut to the words really present and to at most 65535. The offset follows the
// bounded count: three words give 4 * 5 = 20 even when the file claims 0x7FFFFFFF.
TEST_F(ResourceData, AnIndexCountFromTheFileIsBounded) {
  struct Case {
    const char* what;
    uint32_t count;
    size_t words;  // index words actually present
    uint32_t bounded;
  } cases[] = {
      {"count past the file's end", 0x7FFFFFFF, 3, 3},
      {"count of all ones after the marker", 0xFFFFFFFF, 1, 1},
      {"count above the 16-bit walk", 70000, 70000, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file;
    Put32(&file, RESOURCE_INDEX_MARKER);
    Put32(&file, c.count);
    for (size_t i = 0; i < c.words; ++i) Put32(&file, uint32_t(i));
    Put(DAT, file);
    ASSERT_EQ(ResourceFileOpen(PROGRAM), 0);
    EXPECT_EQ(AppResourceData().indexCount, c.bounded);
    EXPECT_EQ(AppResourceData().dataOffset, 4 * (c.bounded + 2));
    if (c.bounded > 1) {
      // Each word was written with its own position as value, so the last entry shows that the
      // whole bounded range was read.
      EXPECT_EQ(AppResourceData().index[c.bounded - 1].value, c.bounded - 1);
    }
    ResourceFileClose();
  }
}

TEST_F(ResourceData, MissingDataIsNoFailureOfTheStart) {
  EXPECT_EQ(ResourceFileOpen(PROGRAM), -1);
  EXPECT_EQ(AppResourceData().stream, 0);
  EXPECT_EQ(AppResourceData().openedFile, 0);
  ResourceFileClose();  // nothing to close
  EXPECT_EQ(ResourceFileOpen(nullptr), -1);
}

TEST_F(ResourceData, OpenTwiceIsANoOp) {
  Put(DAT, DataHeader(1));
  ASSERT_EQ(ResourceFileOpen(PROGRAM), 0);
  mirel::Handle stream = AppResourceData().stream;
  // With the file gone, a second real open could not succeed; the unchanged stream shows that the
  // first one is still in use.
  std::filesystem::remove(Host(DAT));
  EXPECT_EQ(ResourceFileOpen(PROGRAM), 0);
  EXPECT_EQ(AppResourceData().stream, stream);
}

TEST_F(ResourceData, DataInsideTheProgramFile) {
  // The program header's magic and the offset at 0x34 locate the data; no ".DAT" is looked for.
  std::vector<uint8_t> program(128, 0);
  program[0] = 0x4D;
  program[1] = 0x46;
  uint32_t offset = 256;
  std::memcpy(program.data() + 0x34, &offset, 4);
  // The program is filled up to exactly 256 bytes so that the header appended next starts at the
  // offset stored above. The file is then 320 bytes long, which leaves a window of 64.
  program.resize(offset, 0x33);
  program = Cat(program, DataHeader(0x77));
  Put(PROGRAM, program);
  // The host OS opens the program file once per process and keeps that handle across its resets.
  mirel::ModuleRecord* record = mirel::ModuleRecordOf(mirel::ModuleCurrent());
  if (!record || mirel::FileLength(record->fileHandle) != int32_t(program.size()))
    GTEST_SKIP() << "the host keeps an earlier test's program file handle";
  ASSERT_EQ(ResourceFileOpen(PROGRAM), 0);
  EXPECT_EQ(AppResourceData().windowStart, offset);
  EXPECT_EQ(AppResourceData().windowLength, 64u);
  EXPECT_EQ(AppResourceData().mode & 0xFF00, RESOURCE_MODE_HEADER);
  EXPECT_NE(Log().find("  data version=77\n"), std::string::npos) << Log();
}

// The switch lies between the two versions: 0x10005 opens by Unicode name, 0x10004 does not. Both
// must find the same data, with the header ending at 64.
TEST_F(ResourceData, NewerOsLibraryOpensByUnicodeName) {
  struct Case {
    const char* fileVersion;
    uint32_t lowByte;
    bool unicodeLines;
  } cases[] = {{"1, 0, 5, 0", RESOURCE_MODE_UNICODE, true}, {"1, 0, 4, 9", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileVersion);
    SdkVersionReset();
    Put(SDKLIB, VersionBlob(c.fileVersion));
    Put(DAT, DataHeader(2));
    size_t mark = Log().size();
    ASSERT_EQ(ResourceFileOpen(PROGRAM), 0);
    EXPECT_EQ(AppResourceData().mode & 0xFF, c.lowByte);
    EXPECT_EQ(AppResourceData().dataOffset, 64u);
    std::string log = Log().substr(mark);
    EXPECT_EQ(log.find("  new version, open resource with unicode file name.\n") != std::string::npos, c.unicodeLines);
    EXPECT_EQ(log.find("UNICODE mode to open resource file\n") != std::string::npos, c.unicodeLines);
    // The search stops after "1000" so that it matches both 10005 and 10004.
    EXPECT_NE(log.find("[APPRES] get sdk version: 1000"), std::string::npos) << log;
    ResourceFileClose();
  }
}

}  // namespace
}  // namespace coretest
