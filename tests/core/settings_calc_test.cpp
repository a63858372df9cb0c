// "calc.settings": records 1-19 round trip, cut files, declared lengths that do not fit, and the
// whole-file images of M0-M9 and L0-L9.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/calcsettings.h"
#include "core/memory.h"
#include "filestore_fixture.h"
#include "tests/support/oracle.h"

namespace {

using coretest::FileStoreTest;
using coretest::PutLe32;

// UTF-16 units, low byte first and without a terminator. Where a record needs the closing zero the
// caller adds it, and the tests of unterminated text leave it out.
std::vector<uint8_t> Units(const std::u16string& s) {
  std::vector<uint8_t> b;
  for (char16_t u : s) {
    b.push_back(uint8_t(u));
    b.push_back(uint8_t(u >> 8));
  }
  return b;
}

// An ASSERT in a helper leaves the helper only; the calling test goes on after a failure here.
void SetBlob(Blob* blob, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(BlobFromBytes(blob, bytes.data(), uint32_t(bytes.size())));
}

// A null blob and an empty one both come out as an empty vector, so tests that care about the
// difference look at the bytes pointer itself.
std::vector<uint8_t> BlobBytes(const Blob& b) { return b.bytes ? std::vector<uint8_t>(b.bytes, b.bytes + b.size) : std::vector<uint8_t>{}; }

// The text becomes part of saved_, which TearDown hands to CalcSettingsContentFree, so it is
// allocated with MemAlloc. The extra unit holds the terminator.
char16_t* HeapText(const std::u16string& s) {
  auto* t = static_cast<char16_t*>(MemAlloc((s.size() + 1) * 2));
  std::memcpy(t, s.c_str(), (s.size() + 1) * 2);
  return t;
}

// A held document image: its length word at 72, a pointer at 0 and one at 76.
std::vector<uint8_t> HeldImage(uint32_t size) {
  // The size must be at least 76 so that the length word fits. For 96 the bytes at 72 are 0x60, 0,
  // 0, 0. The fill pattern is not zero at the two pointer places, so a test can see when they are
  // blanked.
  std::vector<uint8_t> b(size);
  for (uint32_t i = 0; i < size; ++i) b[i] = uint8_t(i * 7 + 1);
  for (int i = 0; i < 4; ++i) b[72 + i] = uint8_t(size >> (8 * i));
  return b;
}

// The record boundaries of a record file with a header of h bytes.
std::vector<size_t> Boundaries(const std::vector<uint8_t>& file, size_t h) {
  // Entry k is the place where k whole records end and the next one starts. The list therefore
  // serves both to find a record by the number of records before it and to choose places to cut
  // the file.
  std::vector<size_t> at{h};
  size_t p = h;
  // The walk stops when fewer than four bytes are left, since no length word fits there. The
  // length itself is not checked, so the last entry can lie past the end of a damaged file.
  while (p + 4 <= file.size()) {
    uint32_t n = uint32_t(file[p]) | uint32_t(file[p + 1]) << 8 | uint32_t(file[p + 2]) << 16 | uint32_t(file[p + 3]) << 24;
    p += 4 + n;
    at.push_back(p);
  }
  return at;
}

// Holds two contents side by side: saved_ is what a test writes and loaded_ is what it reads back.
// Both own heap blocks that are freed in TearDown, and tests that load repeatedly free loaded_ in
// between.
class CalcSettingsTest : public FileStoreTest {
 protected:
  void SetUp() override {
    FileStoreTest::SetUp();
    CalcSettingsContentInit(&saved_);
    CalcSettingsContentInit(&loaded_);
    // Offsets of the two pointers inside the held document, and their number. Saving and loading
    // both blank these places, so both contents need the same layout.
    saved_.heldLayout = {{0, 76}, 2};
    loaded_.heldLayout = saved_.heldLayout;
  }
  void TearDown() override {
    CalcSettingsContentFree(&saved_);
    CalcSettingsContentFree(&loaded_);
    FileStoreTest::TearDown();
  }

  // Every record kind with content; app files present.
  void FillEverything() {
    for (const char16_t* app : {u"Function", u"My Stats", u"Geometry"}) {
      std::string host;
      for (const char16_t* p = app; *p; ++p) host += char(*p);
      // Twelve bytes is the smallest app file that counts as usable; with 11 the entry would come
      // back as an empty slot.
      PutFile(host + ".kvapp", std::vector<uint8_t>(12, 0xA5));
    }
    ASSERT_TRUE(CalcSettingsAddApp(&saved_, u"Function", 3));
    ASSERT_TRUE(CalcSettingsAddApp(&saved_, u"My Stats", 0xFFFF));
    ASSERT_TRUE(CalcSettingsAddApp(&saved_, u"Geometry", 0));
    saved_.homeCount = 2;
    SetBlob(&saved_.home[0], {1, 2, 3, 4, 5});
    SetBlob(&saved_.home[1], {9, 9});
    saved_.rpnCount = 1;
    SetBlob(&saved_.rpn[0], {7});
    saved_.hasResumeView = 1;
    saved_.resumeApp = -1;
    saved_.resumeView = 3;
    saved_.texts[0] = HeapText(u"2+3");
    // A character above 0xFF makes sure that both bytes of a unit are kept.
    saved_.texts[3] = HeapText(u"sin(\u03c0)");
    std::vector<uint8_t> clip(12, 0);
    auto text = Units(std::u16string(u"copied") + u'\0');
    // The clipboard starts with a 12-byte head whose word at offset 8 is the text's length in
    // bytes: "copied" and its terminator are 7 units, so 14, and the record has 26 bytes in all.
    clip[8] = uint8_t(text.size());
    clip.insert(clip.end(), text.begin(), text.end());
    SetBlob(&saved_.clipboard, clip);
    SetBlob(&saved_.ans, {0x10, 0, 0x10, 0});
    SetBlob(&saved_.rpnAns, {0x16, 0, 0x10, 1});
    // A name list ends each name with a zero and the whole list with one more. The explicit length
    // of 10 is needed because a plain literal would stop at the first zero.
    SetBlob(&saved_.programOrder, Units(std::u16string(u"P1\0Prog2\0\0", 10)));
    // The list without names is the closing zero alone, not a record of no bytes.
    SetBlob(&saved_.noteOrder, Units(std::u16string(1, u'\0')));
    saved_.userCount = 2;
    saved_.userNames = static_cast<char16_t(*)[32]>(MemAlloc(2 * 64));
    saved_.userValues = static_cast<Blob*>(MemAlloc(2 * sizeof(Blob)));
    // The copies below bring no terminator, so the zeros put here end the names. The second name
    // has 31 units, which leaves just one for the zero.
    std::memset(saved_.userNames, 0, 2 * 64);
    std::u16string n0 = u"speed", n1(31, u'v');
    std::memcpy(saved_.userNames[0], n0.c_str(), n0.size() * 2);
    std::memcpy(saved_.userNames[1], n1.c_str(), n1.size() * 2);
    SetBlob(&saved_.userValues[0], {0xAA, 0xBB});
    saved_.userValues[1] = Blob{nullptr, 0};  // a value that could not be serialised
    SetBlob(&saved_.heldDocument, HeldImage(96));
    saved_.hasListPart = 1;
    saved_.listPart.value = 0x12345678;
    saved_.listPart.valueCount = 2;
    saved_.listPart.values = static_cast<uint32_t*>(MemAlloc(8));
    saved_.listPart.values[0] = 1;
    saved_.listPart.values[1] = 0xFFFFFFFF;
    saved_.listPart.textCount = 3;
    saved_.listPart.texts = static_cast<char16_t**>(MemAlloc(3 * sizeof(char16_t*)));
    saved_.listPart.texts[0] = HeapText(u"first");
    // Inside the list part a missing text is written as a bare terminator, so it comes back as an
    // empty string and not as null.
    saved_.listPart.texts[1] = nullptr;  // a missing text
    saved_.listPart.texts[2] = HeapText(u"third");
  }

  // Values that differ from the defaults, so that a test can tell a restored block from a default
  // one: language 4 here against 1 there. The last history id and an unnamed byte check the far
  // corners of the header.
  PersistentBlock Block() const {
    PersistentBlock b = DefaultPersistentBlock();
    b.language = 4;
    b.realVariables[0] = 0x0123456789ABCDEFull;
    b.bytes1592[10] = 0x5C;  // a byte this firmware does not name
    b.rpnHistoryIds[127] = 0xFFF80007u;
    return b;
  }

  CalcSettingsContent saved_, loaded_;
};

// Remote input from the computer link never outlives a restart; the other flag bits come back.
TEST_F(CalcSettingsTest, RemoteInputFlagIsNotBroughtBack) {
  PersistentBlock saved = Block();
  // Both flags are saved set; the one expected back shows that loading clears a single bit and not
  // the whole word.
  saved.flags |= FLAGS_NO_BUSY_INDICATOR | FLAGS_CLOCK_IN_TITLE;
  ASSERT_EQ(WriteCalcSettingsFile(saved, saved_), 0);
  PersistentBlock block = DefaultPersistentBlock();
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  EXPECT_EQ(block.flags, saved.flags & ~FLAGS_NO_BUSY_INDICATOR);
}

// Compares the first file with one written from what was loaded, so anything lost or altered on
// the way in shows up as a byte difference.
TEST_F(CalcSettingsTest, SaveLoadSaveGivesTheSameFile) {
  FillEverything();
  ASSERT_EQ(WriteCalcSettingsFile(Block(), saved_), 0);
  const auto first = FileBytes("calc.settings");
  PersistentBlock block = DefaultPersistentBlock();
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  // 23 records: 3 apps, 2 home and 1 RPN entry, the view, 5 texts, the clipboard, the two last
  // answers, the two name lists, the user count, the names, 2 user values, the held document and
  // the list part.
  EXPECT_EQ(loaded_.recordsRestored, 3u + 2 + 1 + 1 + 5 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 2 + 1 + 1);
  // With the first file out of the way, the bytes compared below can only come from the second
  // write.
  std::filesystem::remove(HostFile("calc.settings"));
  ASSERT_EQ(WriteCalcSettingsFile(block, loaded_), 0);
  EXPECT_EQ(FileBytes("calc.settings"), first);

  EXPECT_EQ(block.language, 4);
  EXPECT_EQ(block.bytes1592[10], 0x5C);
  EXPECT_EQ(block.rpnHistoryIds[127], 0xFFF80007u);
  // Block() sets no counts; these were stored by the writer from the content it was given.
  EXPECT_EQ(block.appEntryCount, 3);
  EXPECT_EQ(block.homeHistoryCount, 2);
  EXPECT_EQ(block.rpnHistoryCount, 1);
  ASSERT_EQ(loaded_.appCount, 3u);
  EXPECT_EQ(std::u16string(loaded_.apps[1].name), u"My Stats");
  EXPECT_EQ(loaded_.apps[1].sortKey, 0xFFFFu);
  EXPECT_EQ(loaded_.apps[0].present, 1);
  EXPECT_EQ(BlobBytes(loaded_.home[0]), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(loaded_.hasResumeView);
  EXPECT_EQ(loaded_.resumeApp, -1);
  EXPECT_EQ(loaded_.resumeView, 3);
  // The view record is two 32-bit words, the app and the view.
  EXPECT_EQ(loaded_.resumeLength, 8u);
  EXPECT_EQ(std::u16string(loaded_.texts[3]), u"sin(\u03c0)");
  // A text slot that was null is saved as an empty record and becomes null again, unlike a missing
  // text in the list part.
  EXPECT_EQ(loaded_.texts[1], nullptr);
  EXPECT_EQ(std::u16string(loaded_.userNames[1]), std::u16string(31, u'v'));
  EXPECT_EQ(loaded_.userValues[1].bytes, nullptr);
  ASSERT_TRUE(loaded_.hasListPart);
  EXPECT_EQ(loaded_.listPart.textCount, 3u);
  EXPECT_EQ(std::u16string(loaded_.listPart.texts[1]), u"");
}

TEST_F(CalcSettingsTest, AFileBuiltIndependentlyIsReadAndWrittenBackByteForByte) {
  // The script writes straight to the host path, so the folders have to exist before it runs.
  EnsureDataFolders();
  std::string path = HostFile("calc.settings").string();
  auto r = testsupport::RunOracle("tests/core/oracles/settings_calc.py", path);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto built = FileBytes("calc.settings");
  ASSERT_GT(built.size(), PERSISTENT_BLOCK_BYTES);
  // Both apps named in the built file need an app file. Without one its entry would load as an
  // empty slot with another sort key, and the file written back would differ.
  PutFile("Function.kvapp", std::vector<uint8_t>(40, 1));
  PutFile("Mes stats.kvapp", std::vector<uint8_t>(12, 1));

  PersistentBlock block;
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  EXPECT_EQ(block.language, 5);
  EXPECT_EQ(BlockTheme(block), 1u);
  EXPECT_EQ(BlockAccent(block), 3u);
  EXPECT_EQ((block.flags & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT, 2u);
  EXPECT_EQ(block.bits, -16);
  EXPECT_EQ(std::u16string(block.name), u"Aula");
  ASSERT_EQ(loaded_.appCount, 2u);
  EXPECT_EQ(std::u16string(loaded_.apps[1].name), u"Mes stats");
  EXPECT_EQ(loaded_.apps[1].sortKey, 0xFFFFu);
  EXPECT_EQ(loaded_.homeCount, 2u);
  EXPECT_EQ(BlobBytes(loaded_.rpn[0]), (std::vector<uint8_t>{5, 6}));
  EXPECT_EQ(loaded_.resumeApp, 4);
  EXPECT_EQ(loaded_.resumeView, 2);
  EXPECT_EQ(std::u16string(loaded_.texts[3]), u"x\u00b2");
  EXPECT_EQ(loaded_.clipboard.size, 12u + 12u);
  // Names of 2 and 6 units, each with its zero, and the zero that ends the list: 11 units, 22
  // bytes.
  EXPECT_EQ(loaded_.programOrder.size, 2u * (3 + 7 + 1));
  EXPECT_EQ(loaded_.userCount, 2u);
  EXPECT_EQ(std::u16string(loaded_.userNames[0]), u"speed");
  EXPECT_EQ(loaded_.heldDocument.size, 88u);
  ASSERT_TRUE(loaded_.hasListPart);
  EXPECT_EQ(loaded_.listPart.value, 9u);
  ASSERT_EQ(loaded_.listPart.valueCount, 2u);
  EXPECT_EQ(loaded_.listPart.values[1], 4u);
  ASSERT_EQ(loaded_.listPart.textCount, 2u);
  EXPECT_EQ(std::u16string(loaded_.listPart.texts[0]), u"one");
  EXPECT_EQ(loaded_.recordsRestored, 2u + 2 + 1 + 1 + 5 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 2 + 1 + 1);

  std::filesystem::remove(HostFile("calc.settings"));
  ASSERT_EQ(WriteCalcSettingsFile(block, loaded_), 0);
  EXPECT_EQ(FileBytes("calc.settings"), built);
}

// Memory addresses mean nothing after a restart and would make equal states give different files,
// so the writer puts zeros in their place.
TEST_F(CalcSettingsTest, PointersNeverReachTheFile) {
  FillEverything();
  ASSERT_EQ(WriteCalcSettingsFile(Block(), saved_), 0);
  auto file = FileBytes("calc.settings");
  auto at = Boundaries(file, PERSISTENT_BLOCK_BYTES);
  // Records 16 and 18 are the 17th and 21st after the six repeated ones before record 4.
  size_t user = at[3 + 2 + 1 + 1 + 5 + 1 + 1 + 1 + 1 + 1 + 1];  // start of record 16
  // Two bytes of the length word are enough here: two entries of 68 bytes make 136.
  uint32_t n = file[user] | file[user + 1] << 8;
  ASSERT_EQ(n, 2 * USER_VARIABLE_RECORD_BYTES);
  // In an entry of 68 bytes the name takes the first 64; the four after it are where a pointer
  // would stand.
  for (int e = 0; e < 2; ++e)
    for (int k = 64; k < 68; ++k) EXPECT_EQ(file[user + 4 + e * 68 + k], 0) << e;
  // 21 records come before the held document: the 18 before the names, the names themselves and
  // the two values.
  size_t held = at[3 + 2 + 1 + 1 + 5 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 2];
  ASSERT_EQ(file[held], 96);
  for (size_t k : {size_t(0), size_t(76)})
    for (int i = 0; i < 4; ++i) EXPECT_EQ(file[held + 4 + k + i], 0) << k;
  EXPECT_EQ(file[held + 4 + 72], 96);  // the length word is kept
  // A byte between the two pointers, 5 * 7 + 1 = 36, shows that nothing around them was blanked.
  EXPECT_EQ(file[held + 4 + 5], HeldImage(96)[5]);
}

// Each record counts only when it is whole. The cuts fall on a boundary, inside the length word (1
// and 3 bytes) and after the first byte of the body (5), and each must give the k records before
// it.
TEST_F(CalcSettingsTest, AFileCutAnywhereRestoresTheWholeRecordsBeforeTheCut) {
  FillEverything();
  ASSERT_EQ(WriteCalcSettingsFile(Block(), saved_), 0);
  const auto file = FileBytes("calc.settings");
  const auto at = Boundaries(file, PERSISTENT_BLOCK_BYTES);
  ASSERT_EQ(at.back(), file.size());
  for (size_t k = 0; k < at.size(); ++k) {
    for (size_t extra : {size_t(0), size_t(1), size_t(3), size_t(5)}) {
      size_t cut = at[k] + extra;
      // A cut that reaches the next boundary would leave k + 1 whole records and is skipped. An
      // empty record is four bytes long, so the cut 5 bytes into it already lies past its end.
      if (cut > file.size() || (k + 1 < at.size() && cut >= at[k + 1])) continue;
      PutFile("calc.settings", std::vector<uint8_t>(file.begin(), file.begin() + long(cut)));
      CalcSettingsContentFree(&loaded_);
      PersistentBlock block = DefaultPersistentBlock();
      ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded) << cut;
      EXPECT_EQ(loaded_.recordsRestored, k) << "cut at " << cut;
      EXPECT_EQ(block.language, 4);
      // The counts in the block are brought down to what was really read; the header in the file
      // still holds the full numbers.
      EXPECT_EQ(uint32_t(block.appEntryCount), loaded_.appCount);
      EXPECT_EQ(uint32_t(block.homeHistoryCount), loaded_.homeCount);
    }
  }
  // Inside the header nothing is taken.
  for (size_t cut : {size_t(0), size_t(4), size_t(PERSISTENT_BLOCK_BYTES - 1)}) {
    PutFile("calc.settings", std::vector<uint8_t>(file.begin(), file.begin() + long(cut)));
    CalcSettingsContentFree(&loaded_);
    // The block starts with language 4, so finding 1 afterwards shows that the defaults were put
    // in and the old values did not just stay.
    PersistentBlock block = Block();
    EXPECT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Defaults) << cut;
    EXPECT_EQ(block.language, 1);
    EXPECT_EQ(loaded_.recordsRestored, 0u);
  }
}

// The versions directly below and above the accepted one are refused like the extreme values: the
// check is for equality, not for a minimum. A refused file still replaces the caller's block, with
// the defaults.
TEST_F(CalcSettingsTest, AnotherLayoutVersionGivesTheDefaults) {
  FillEverything();
  for (uint32_t version : {0u, 105u, 107u, 0xFFFFFFFFu}) {
    PersistentBlock b = Block();
    b.version = version;
    ASSERT_EQ(WriteCalcSettingsFile(b, saved_), 0);
    CalcSettingsContentFree(&loaded_);
    PersistentBlock block = Block();
    EXPECT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Defaults) << version;
    EXPECT_EQ(std::memcmp(&block, &DefaultPersistentBlock(), sizeof block), 0) << version;
    EXPECT_EQ(loaded_.recordsRestored, 0u);
    EXPECT_EQ(loaded_.appCount, 0u);
  }
  // The version is checked even when no record follows the header.
  PersistentBlock b = Block();
  b.version = 1;
  CalcSettingsContent none;
  CalcSettingsContentInit(&none);
  ASSERT_EQ(WriteCalcSettingsFile(b, none), 0);
  auto file = FileBytes("calc.settings");
  // The writer adds records even for an empty content, so the file is cut back to the header by
  // hand.
  file.resize(PERSISTENT_BLOCK_BYTES);
  PutFile("calc.settings", file);
  PersistentBlock block = Block();
  EXPECT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Defaults);
  EXPECT_EQ(block.language, 1);
}

// Different from a damaged file: with no file the caller's block is not touched and keeps its
// language 4 instead of getting the default 1.
TEST_F(CalcSettingsTest, AMissingFileLeavesEverythingAsItWas) {
  PersistentBlock block = Block();
  EXPECT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Missing);
  EXPECT_EQ(block.language, 4);
}

TEST_F(CalcSettingsTest, AppEntriesWithoutAUsableAppFileBecomeEmptySlots) {
  PutFile("Big.kvapp", std::vector<uint8_t>(12, 1));
  // One byte below the smallest usable size, so this app is treated like the one whose file does
  // not exist.
  PutFile("Small.kvapp", std::vector<uint8_t>(11, 1));
  const char16_t* names[] = {u"Big", u"Small", u"Gone"};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(CalcSettingsAddApp(&saved_, names[i], uint32_t(10 + i)));
  // Together with the three names above this makes 23 entries, so the slot array has to grow while
  // loading.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(CalcSettingsAddApp(&saved_, u"Big", uint32_t(i)));  // past one slot step
  ASSERT_EQ(WriteCalcSettingsFile(Block(), saved_), 0);
  PersistentBlock block;
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  ASSERT_EQ(loaded_.appCount, 23u);
  EXPECT_EQ(loaded_.apps[0].sortKey, 10u);
  EXPECT_EQ(loaded_.apps[1].sortKey, EMPTY_APP_SORT_KEY);
  EXPECT_EQ(loaded_.apps[2].sortKey, EMPTY_APP_SORT_KEY);
  // An empty slot still keeps its name; only the sort key marks it as unused.
  EXPECT_EQ(std::u16string(loaded_.apps[2].name), u"Gone");
  // Entry 22 is the twentieth of the repeated ones, 3 + 19, and has the key 19. The empty slots
  // before it have not moved the order.
  EXPECT_EQ(loaded_.apps[22].sortKey, 19u);
  EXPECT_GE(loaded_.appCapacity, 23u);
  EXPECT_EQ(loaded_.appCapacity % APP_SLOT_STEP, 0u);
}

// App names are read from the file: a name that is no base name never reaches the file system,
// though a file waits where each such name would lead.
TEST_F(CalcSettingsTest, AppNamesThatAreNoBaseNamesNameNoAppFile) {
  // 40 bytes is a usable size, so if an entry is refused the name must be the reason.
  const std::vector<uint8_t> app(40, 1);
  auto put = [&](const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(app.data()), std::streamsize(app.size()));
  };
  const std::string outside = (flash_ / "outside").string();
  put(flash_ / "outside" / "Fn.kvapp");
  put(flash_ / "C" / "SYSTEM" / "Fn.kvapp");
  put(flash_ / "C" / "Fn.kvapp");
  std::u16string absolute(outside.begin(), outside.end());
  absolute += u"/Fn";
  // An absolute host path, a path from the root, one through the parent folder, one with a drive
  // letter, a name with a control character and one with a leading blank.
  const std::u16string names[] = {absolute, u"\\SYSTEM\\Fn", u"..\\Fn", u"C:Fn", std::u16string(u"F\x01n"), u" Fn"};
  for (const std::u16string& n : names) ASSERT_TRUE(CalcSettingsAddApp(&saved_, n.c_str(), 7));
  ASSERT_EQ(WriteCalcSettingsFile(Block(), saved_), 0);
  PersistentBlock block;
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  ASSERT_EQ(loaded_.appCount, std::size(names));
  for (uint32_t i = 0; i < loaded_.appCount; ++i) {
    // Present would mean that the name was turned into a path and the waiting file was found
    // there.
    EXPECT_EQ(loaded_.apps[i].present, 0) << i;
    EXPECT_EQ(loaded_.apps[i].sortKey, EMPTY_APP_SORT_KEY) << i;
  }
}

// ---- Hand-built files: declared counts and lengths that do not fit ----

struct FileBuilder {
  std::vector<uint8_t> bytes;
  explicit FileBuilder(PersistentBlock block) {
    bytes.resize(PERSISTENT_BLOCK_BYTES);
    EncodePersistentBlock(block, bytes.data());
  }
  // Adds the correct length word before any body, so the faults under test lie in the body or in
  // the header's counts. Returning the builder allows calls to be chained in file order.
  FileBuilder& Record(const std::vector<uint8_t>& r) {
    PutLe32(&bytes, uint32_t(r.size()));
    bytes.insert(bytes.end(), r.begin(), r.end());
    return *this;
  }
  // An empty record stands for "nothing saved" and keeps the later records at their places, since
  // records are known by position alone.
  FileBuilder& Empty(int n = 1) {
    for (int i = 0; i < n; ++i) Record({});
    return *this;
  }
};

std::vector<uint8_t> Word(uint32_t v) {
  std::vector<uint8_t> b;
  PutLe32(&b, v);
  return b;
}

std::vector<uint8_t> ViewRecord(int32_t app, int32_t view) {
  auto b = Word(uint32_t(app));
  auto v = Word(uint32_t(view));
  b.insert(b.end(), v.begin(), v.end());
  return b;
}

// Reading ends at the first record that contradicts itself, and what was read before stays. With a
// user count of 3 and only two entries, the 11 empty records and the count are restored, 12, but
// no user variable is kept.
TEST_F(CalcSettingsTest, DeclaredLengthsThatDoNotFitEndTheReadingThere) {
  PersistentBlock header = DefaultPersistentBlock();  // no apps, no history
  struct Case {
    const char* what;
    // With no apps and no history the first record after the header is record 4, so the position
    // in this list plus 4 is the record's number.
    std::vector<std::vector<uint8_t>> records;  // from record 4 on
    uint32_t expectRestored;
  } cases[] = {
      {"view record of 4 bytes", {Word(1)}, 0},
      {"text without terminator", {{}, Units(u"ab")}, 1},
      {"text of odd length", {{}, {'a', 0, 0}}, 1},
      {"clipboard length word too large", {{}, {}, {}, {}, {}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 'x', 0}}, 6},
      {"clipboard shorter than its head", {{}, {}, {}, {}, {}, {}, {1, 2, 3}}, 6},
      {"program list not ended", {{}, {}, {}, {}, {}, {}, {}, {}, {}, Units(std::u16string(u"P1\0P2", 5) + u'\0')}, 9},
      {"user count of 3 bytes", {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {1, 0, 0}}, 11},
      {"user count 3 with two entries",
       {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Word(3), std::vector<uint8_t>(2 * 68)}, 12},
      {"user count of all ones", {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Word(0xFFFFFFFF), std::vector<uint8_t>(68)}, 12},
      {"held document length word differs",
       {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Word(0), {}, [] { auto h = HeldImage(80); h[72] = 81; return h; }()}, 13},
      {"held document shorter than its length word",
       {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, Word(0), {}, std::vector<uint8_t>(40, 1)}, 13},
  };
  for (const auto& c : cases) {
    FileBuilder f(header);
    for (const auto& r : c.records) f.Record(r);
    // If the reader went on after the fault, these records would raise the restored count and the
    // check below would fail.
    f.Empty(3);  // more records after the faulty one are never reached
    PutFile("calc.settings", f.bytes);
    CalcSettingsContentFree(&loaded_);
    PersistentBlock block;
    ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded) << c.what;
    EXPECT_EQ(loaded_.recordsRestored, c.expectRestored) << c.what;
    EXPECT_EQ(loaded_.userCount, 0u) << c.what;
    EXPECT_EQ(loaded_.clipboard.bytes, nullptr) << c.what;
    EXPECT_EQ(loaded_.heldDocument.bytes, nullptr) << c.what;
  }
}

// An app record is read over when it names no app (its length is whole and known), so the
// records after it are still taken: a 34-unit name once dropped the history, the texts and Ans.
TEST_F(CalcSettingsTest, AnAppRecordThatNamesNoAppIsReadOverAndTheRestIsTaken) {
  // Name, terminator and a four-byte sort key: "Kept" makes 10 + 4 = 14 bytes.
  auto app = [](const std::u16string& name) {
    auto r = Units(name + u'\0');
    r.insert(r.end(), {7, 0, 0, 0});
    return r;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  } cases[] = {
      {"34-unit name", app(std::u16string(34, u'a'))},
      {"32-unit name", app(std::u16string(32, u'b'))},
      {"4 bytes", {1, 0, 0, 0}},
      {"odd length", {'a', 0, 0, 0, 0, 0, 0}},
      {"no terminator", Units(u"abcd")},
  };
  for (const auto& c : cases) {
    PersistentBlock header = DefaultPersistentBlock();
    // The count covers both app records, the bad one too. The reader has to use up two records
    // even though only one entry results, or the history would be taken from the wrong place.
    header.appEntryCount = 2;
    header.homeHistoryCount = 2;
    FileBuilder f(header);
    f.Record(c.record).Record(app(u"Kept"));
    f.Record({1}).Record({2});                       // the home history
    f.Record(ViewRecord(-1, 3));                     // no RPN history: the view
    f.Record(Units(std::u16string(u"t0") + u'\0'));  // the first text slot
    PutFile("calc.settings", f.bytes);
    CalcSettingsContentFree(&loaded_);
    PersistentBlock block;
    ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded) << c.what;
    // The bad record leaves no slot behind, unlike an app whose file is missing.
    ASSERT_EQ(loaded_.appCount, 1u) << c.what;
    EXPECT_EQ(std::u16string(loaded_.apps[0].name), u"Kept") << c.what;
    ASSERT_EQ(loaded_.homeCount, 2u) << c.what;
    EXPECT_EQ(BlobBytes(loaded_.home[1]), std::vector<uint8_t>{2}) << c.what;
    EXPECT_TRUE(loaded_.hasResumeView) << c.what;
    EXPECT_EQ(loaded_.resumeView, 3) << c.what;
    ASSERT_NE(loaded_.texts[0], nullptr) << c.what;
    EXPECT_EQ(std::u16string(loaded_.texts[0]), u"t0") << c.what;
  }
}

// Clamping must not stop the reading early: of the 130 records the first 128 are kept and the last
// two are passed over, otherwise record 128 would be taken for the view. A negative count is
// treated as zero.
TEST_F(CalcSettingsTest, HistoryCountsAboveTheSlotsAreClampedAndTheLaterRecordsStayInPlace) {
  PersistentBlock header = DefaultPersistentBlock();
  header.homeHistoryCount = 130;
  header.rpnHistoryCount = -5;
  FileBuilder f(header);
  for (int i = 0; i < 130; ++i) f.Record({uint8_t(i)});
  f.Record(ViewRecord(2, 1));
  PutFile("calc.settings", f.bytes);
  PersistentBlock block;
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  EXPECT_EQ(loaded_.homeCount, HISTORY_SLOTS);
  // Each record holds its own number, so slot 127 holding 127 shows that the first entries were
  // kept, not the last.
  EXPECT_EQ(BlobBytes(loaded_.home[127]), std::vector<uint8_t>{127});
  EXPECT_EQ(loaded_.rpnCount, 0u);
  EXPECT_EQ(block.homeHistoryCount, 128);
  EXPECT_EQ(block.rpnHistoryCount, 0);
  EXPECT_TRUE(loaded_.hasResumeView);
  EXPECT_EQ(loaded_.resumeApp, 2);
}

// An app index of -1 is a legal value and can be resumed; anything below it, or a view below 0,
// cannot. Such a record is still whole, so the text after it is read as usual.
TEST_F(CalcSettingsTest, AViewRecordWithANegativeIndexResumesNoViewAndTheRestIsRead) {
  struct Case {
    int32_t app, view;
    bool resumes;
  } cases[] = {{-1, 0, true}, {5, 2, true}, {-2, 0, false}, {INT32_MIN, 1, false}, {0, -1, false}};
  for (const auto& c : cases) {
    FileBuilder f(DefaultPersistentBlock());
    f.Record(ViewRecord(c.app, c.view)).Record(Units(std::u16string(u"x") + u'\0'));
    PutFile("calc.settings", f.bytes);
    CalcSettingsContentFree(&loaded_);
    PersistentBlock block;
    ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
    EXPECT_EQ(bool(loaded_.hasResumeView), c.resumes) << c.app << " " << c.view;
    ASSERT_NE(loaded_.texts[0], nullptr);
    EXPECT_EQ(std::u16string(loaded_.texts[0]), u"x");
  }
}

TEST_F(CalcSettingsTest, UserVariableWordsAfterTheNameAreNeverTaken) {
  FileBuilder f(DefaultPersistentBlock());
  f.Empty(9 + 1 - 1);  // records 4-12
  f.Empty(2);          // records 13, 14
  std::vector<uint8_t> entry(68, 0);
  auto name = Units(u"x1");
  std::copy(name.begin(), name.end(), entry.begin());
  for (int k = 64; k < 68; ++k) entry[k] = 0xEE;  // a stale pointer from an old writer
  // Records 15, 16 and 17: the count, the one entry and its value. The value must come from its
  // own record and not from the four bytes after the name.
  f.Record(Word(1)).Record(entry).Record({0x42});
  PutFile("calc.settings", f.bytes);
  PersistentBlock block;
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  ASSERT_EQ(loaded_.userCount, 1u);
  EXPECT_EQ(std::u16string(loaded_.userNames[0]), u"x1");
  EXPECT_EQ(BlobBytes(loaded_.userValues[0]), std::vector<uint8_t>{0x42});
}

TEST_F(CalcSettingsTest, HeldDocumentPointerFieldsAreReadAsNullAndAShortRecordIsNotKept) {
  FileBuilder f(DefaultPersistentBlock());
  f.Empty(11);          // records 4-14
  f.Record(Word(0)).Empty();  // records 15, 16
  auto held = HeldImage(84);
  // Puts a recognisable value into both pointer fields; the length word at 72 is left alone, so
  // the record stays valid.
  for (int k = 0; k < 4; ++k) held[k] = held[76 + k] = 0xCC;
  f.Record(held);
  // A list part of 18 bytes: the value 7, one number 9, and one text that is just its terminator.
  std::vector<uint8_t> list = Word(7);
  auto n = Word(1), v = Word(9), m = Word(1);
  list.insert(list.end(), n.begin(), n.end());
  list.insert(list.end(), v.begin(), v.end());
  list.insert(list.end(), m.begin(), m.end());
  list.push_back(0);
  list.push_back(0);
  f.Record(list);
  PutFile("calc.settings", f.bytes);
  PersistentBlock block;
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  ASSERT_EQ(loaded_.heldDocument.size, 84u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(loaded_.heldDocument.bytes[k], 0);
    EXPECT_EQ(loaded_.heldDocument.bytes[76 + k], 0);
  }
  ASSERT_TRUE(loaded_.hasListPart);
  EXPECT_EQ(loaded_.listPart.value, 7u);
  ASSERT_EQ(loaded_.listPart.valueCount, 1u);
  EXPECT_EQ(loaded_.listPart.values[0], 9u);

  // A record of 4 bytes is no held document, and then record 19 is not taken either.
  FileBuilder g(DefaultPersistentBlock());
  // Same order as above, with only the held document replaced, so the list part is good in itself
  // and is refused only because of the record before it.
  g.Empty(11).Record(Word(0)).Empty().Record({1, 2, 3, 4}).Record(list);
  PutFile("calc.settings", g.bytes);
  CalcSettingsContentFree(&loaded_);
  ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded);
  EXPECT_EQ(loaded_.heldDocument.bytes, nullptr);
  EXPECT_FALSE(loaded_.hasListPart);
}

// The counts have to use up the record exactly, neither more nor less. The smallest valid one has
// 12 bytes: a value and two zero counts. A value count of 0x40000000 is a trap for 32-bit
// arithmetic, where times 4 it wraps to 0 and would seem to fit.
TEST_F(CalcSettingsTest, ListPartCountsMustMatchTheRecordLength) {
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
    bool taken;
  } cases[] = {
      {"no values, no texts", [] { auto r = Word(1); auto z = Word(0); r.insert(r.end(), z.begin(), z.end()); r.insert(r.end(), z.begin(), z.end()); return r; }(), true},
      {"value count beyond the record", [] { auto r = Word(1); auto n = Word(0x40000000); r.insert(r.end(), n.begin(), n.end()); auto z = Word(0); r.insert(r.end(), z.begin(), z.end()); return r; }(), false},
      {"text count beyond the record", [] { auto r = Word(1); auto z = Word(0); r.insert(r.end(), z.begin(), z.end()); auto m = Word(0xFFFFFFFF); r.insert(r.end(), m.begin(), m.end()); r.push_back(0); r.push_back(0); return r; }(), false},
      {"text without terminator", [] { auto r = Word(1); auto z = Word(0); r.insert(r.end(), z.begin(), z.end()); auto m = Word(1); r.insert(r.end(), m.begin(), m.end()); r.push_back('a'); r.push_back(0); return r; }(), false},
      {"bytes after the texts", [] { auto r = Word(1); auto z = Word(0); r.insert(r.end(), z.begin(), z.end()); r.insert(r.end(), z.begin(), z.end()); r.push_back(0); return r; }(), false},
      {"eleven bytes", std::vector<uint8_t>(11), false},
  };
  for (const auto& c : cases) {
    FileBuilder f(DefaultPersistentBlock());
    // The held document must be a good one, since the list part is taken only after it.
    f.Empty(11).Record(Word(0)).Empty().Record(HeldImage(80)).Record(c.record);
    PutFile("calc.settings", f.bytes);
    CalcSettingsContentFree(&loaded_);
    PersistentBlock block;
    ASSERT_EQ(LoadCalcSettings(&block, &loaded_), CalcSettingsLoad::Loaded) << c.what;
    EXPECT_EQ(bool(loaded_.hasListPart), c.taken) << c.what;
    // A refused list part does not take the held document with it.
    EXPECT_EQ(loaded_.heldDocument.size, 80u) << c.what;
  }
}

// The write fails before the first byte, inside the header, right after it, within the records and
// near the end. In each case the old file must be unchanged to the byte and no temporary file may
// be left.
TEST_F(CalcSettingsTest, ASaveThatFailsHalfWayKeepsThePreviousFile) {
  FillEverything();
  ASSERT_EQ(WriteCalcSettingsFile(Block(), saved_), 0);
  const auto before = FileBytes("calc.settings");
  // The new state differs in both header and records, so any part of it that reached the old file
  // would show.
  saved_.homeCount = 0;
  PersistentBlock changed = Block();
  changed.language = 2;
  for (int64_t budget : {int64_t(0), int64_t(100), int64_t(PERSISTENT_BLOCK_BYTES), int64_t(PERSISTENT_BLOCK_BYTES + 50),
                         int64_t(before.size() - 40)}) {
    mirel::host::FailStoreWritesAfter(budget);
    EXPECT_EQ(WriteCalcSettingsFile(changed, saved_), -1) << budget;
    // Ends the simulated failure, which would otherwise also affect the writes that follow.
    mirel::host::FailStoreWritesAfter(-1);
    EXPECT_EQ(FileBytes("calc.settings"), before) << budget;
    EXPECT_FALSE(Exists("~save.tmp")) << budget;
  }
}

// ---- Matrix and list images ----

std::vector<uint8_t> MatrixImage(uint32_t rows, uint32_t columns, bool complex, int64_t sizeDelta = 0) {
  // A 16-byte head: the type byte with 0x80 added for complex elements, then the shape word, the
  // rows and the columns. sizeDelta makes the body longer or shorter than the head promises.
  std::vector<uint8_t> b = {1, 0, uint8_t(0x14 | (complex ? 0x80 : 0)), 0};
  PutLe32(&b, 2);
  PutLe32(&b, rows);
  PutLe32(&b, columns);
  // Computed in 64 bits so that the huge dimensions do not wrap here. A 2 x 3 real matrix has 6 *
  // 8 = 48 bytes, and a complex element takes 16.
  int64_t body = int64_t(rows) * columns * 8 * (complex ? 2 : 1) + sizeDelta;
  // Bodies of a mebibyte or more are not built; such an image stays at its 16-byte head while
  // still claiming its huge size.
  if (body > 0 && body < (1 << 20)) b.resize(size_t(16 + body), 0x01);
  return b;
}

// The size is checked against the product of the dimensions, which must not be allowed to wrap:
// 0x10000 * 0x10000 is 0 in 32 bits and would match a bare head. The word at offset 4 must be 1 or
// 2, and 1, a vector, permits a single row.
TEST(MatrixImage, TheSizeMustBeTheHeadPlusTheElements) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    bool valid;
  } cases[] = {
      {"1 x 1", MatrixImage(1, 1, false), true},
      {"2 x 3", MatrixImage(2, 3, false), true},
      {"complex 2 x 2", MatrixImage(2, 2, true), true},
      {"one byte short", MatrixImage(2, 3, false, -1), false},
      {"one byte over", MatrixImage(2, 3, false, 1), false},
      {"complex with real size", MatrixImage(2, 2, true, -32), false},
      {"real with complex size", MatrixImage(2, 2, false, 32), false},
      {"no rows", MatrixImage(0, 3, false), false},
      {"huge count wrapping to 0", MatrixImage(0x10000, 0x10000, false), false},
      {"huge count wrapping small", MatrixImage(0x80000000u, 2, false), false},
      {"head only", [] { auto m = MatrixImage(1, 1, false); m.resize(16); return m; }(), false},
      {"not a matrix", [] { auto m = MatrixImage(1, 1, false); m[2] = 0x16; return m; }(), false},
      {"fifteen bytes", std::vector<uint8_t>(15), false},
      {"vector of one row", [] { auto m = MatrixImage(1, 4, false); m[4] = 1; return m; }(), true},
      {"vector of two rows", [] { auto m = MatrixImage(2, 4, false); m[4] = 1; return m; }(), false},
      {"shape 0", [] { auto m = MatrixImage(1, 1, false); m[4] = 0; return m; }(), false},
      {"shape 3", [] { auto m = MatrixImage(1, 1, false); m[4] = 3; return m; }(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatrixImageHeadValid(c.image.data(), uint32_t(c.image.size())), c.valid) << c.what;
  // 24 is the right size for a 1 x 1 matrix, so the null pointer alone is the reason for the
  // refusal.
  EXPECT_FALSE(MatrixImageHeadValid(nullptr, 24));
}

TEST_F(FileStoreTest, MatrixAndListFilesAreReadWholeAndCheckedFirst) {
  auto good = MatrixImage(2, 2, false);
  // This blob only points into the vector and must not be passed to BlobFree; the blobs returned
  // by the read functions are freed here by the test.
  Blob image{good.data(), uint32_t(good.size())};
  ASSERT_EQ(WriteMatrixFileImage(3, image), 0);
  EXPECT_TRUE(Exists("M3.kvmat"));
  Blob m = ReadMatrixFileImage(3);
  EXPECT_EQ(BlobBytes(m), good);
  BlobFree(&m);
  // One element short of what its head claims, so the file is refused as a whole and not read in
  // part.
  PutFile("M4.kvmat", MatrixImage(2, 2, false, -8));
  m = ReadMatrixFileImage(4);
  EXPECT_EQ(m.bytes, nullptr);
  m = ReadMatrixFileImage(5);  // missing
  EXPECT_EQ(m.bytes, nullptr);
  PutFile("M6.kvmat", {});
  m = ReadMatrixFileImage(6);
  EXPECT_EQ(m.bytes, nullptr);

  std::vector<uint8_t> list = {0x16, 0, 0x10, 0, 0, 0, 0, 0};
  ASSERT_EQ(WriteListFileImage(0, Blob{list.data(), uint32_t(list.size())}), 0);
  Blob l = ReadListFileImage(0);
  EXPECT_EQ(BlobBytes(l), list);
  BlobFree(&l);
  PutFile("L1.kvlist", {});
  l = ReadListFileImage(1);
  EXPECT_EQ(l.bytes, nullptr);
  EXPECT_EQ(l.size, 0u);
}

}  // namespace

namespace {

// The two records follow each other with nothing in front: 4 + 3 + 4 + 4 = 15 bytes. The reader
// returns the number of whole records, or -1 when there is no file.
TEST_F(FileStoreTest, CasSettingsHoldsTwoArchiveRecordsAndNoHeader) {
  std::vector<uint8_t> history = {1, 2, 3}, setup = {9, 8, 7, 6};
  ASSERT_EQ(WriteCasSettingsRecords(Blob{history.data(), 3}, Blob{setup.data(), 4}), 0);
  std::vector<uint8_t> expected;
  PutLe32(&expected, 3);
  expected.insert(expected.end(), history.begin(), history.end());
  PutLe32(&expected, 4);
  expected.insert(expected.end(), setup.begin(), setup.end());
  const auto file = FileBytes("cas.settings");
  EXPECT_EQ(file, expected);
  Blob h, s;
  EXPECT_EQ(ReadCasSettingsRecords(&h, &s), 2);
  EXPECT_EQ(BlobBytes(h), history);
  EXPECT_EQ(BlobBytes(s), setup);
  BlobFree(&h);
  BlobFree(&s);
  // Cut inside the set-up record: only the history comes back.
  PutFile("cas.settings", std::vector<uint8_t>(file.begin(), file.end() - 1));
  // The second record says 4 bytes but only 3 are left, so it is dropped and its blob is set to
  // null.
  EXPECT_EQ(ReadCasSettingsRecords(&h, &s), 1);
  EXPECT_EQ(BlobBytes(h), history);
  EXPECT_EQ(s.bytes, nullptr);
  BlobFree(&h);
  std::filesystem::remove(HostFile("cas.settings"));
  EXPECT_EQ(ReadCasSettingsRecords(&h, &s), -1);
  // A failed read still sets its outputs, so the caller finds null and not the stale pointer of
  // the blob freed above.
  EXPECT_EQ(h.bytes, nullptr);
}

}  // namespace
