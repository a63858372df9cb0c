// The typed file store: names, plain files, record files, walks and the storage resets.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/filestore.h"
#include "core/memory.h"
#include "core/persistance.h"
#include "filestore_fixture.h"
#include "platform/hw/devices.h"

namespace {

using coretest::FileStoreTest;
using coretest::PutLe32;

// Drives the typed file store through its public calls and judges the result by the bytes and
// names in the host folder. Record files are written through a producer that is asked for record
// 0, 1, 2 and so on until it returns 0, and read back through a consumer that gets one buffer per
// record. Records and Seen carry the test data through the context pointers. Failures of the flash
// are staged with budgets in the host OS, which stay in force until a test lifts them or the
// fixture resets the host.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// ---- Producers and consumers used below ----

struct Records {
  std::vector<std::vector<uint8_t>> items;
  // Code 1 lends the item's own bytes, which have to outlive the write; code 2 hands over a
  // MemAlloc copy that this side does not free.
  std::vector<int> codes;  // code per record (1 or 2); defaults to 1
  size_t stopAt = SIZE_MAX;
};

// Returning 0 ends the file, so the index one past the last item is the normal end. The same
// Records can be used for several saves, because nothing in it changes.
int ProduceRecords(uint32_t* length, void** data, uint32_t index, void* context) {
  auto* r = static_cast<Records*>(context);
  if (index >= r->items.size() || index >= r->stopAt) return 0;
  int code = index < r->codes.size() ? r->codes[index] : 1;
  const auto& item = r->items[index];
  *length = static_cast<uint32_t>(item.size());
  if (code == 2) {
    // An empty item with code 2 gives a null pointer with length 0, the case in which there is
    // nothing to free.
    void* copy = item.empty() ? nullptr : MemAlloc(item.size());
    if (copy) std::memcpy(copy, item.data(), item.size());
    *data = copy;
  } else {
    *data = const_cast<uint8_t*>(item.data());
  }
  return code;
}

struct Seen {
  std::vector<std::vector<uint8_t>> records;
  std::vector<uint32_t> indices;
  // Kept apart from the bytes, since an empty record looks the same in records whether its buffer
  // was null or not.
  std::vector<bool> nullBuffers;
  size_t stopAfter = SIZE_MAX;
};

// Takes over the buffer: the bytes are copied into Seen first and the buffer is then freed, so the
// order matters. The result asks for more until stopAfter records have come; with stopAfter 2 the
// first call returns 1 and the second 0.
int ConsumeRecords(uint32_t byteCount, void* buffer, uint32_t index, void* context) {
  auto* s = static_cast<Seen*>(context);
  const uint8_t* b = static_cast<const uint8_t*>(buffer);
  s->records.emplace_back(b, b + byteCount);
  s->indices.push_back(index);
  s->nullBuffers.push_back(buffer == nullptr);
  MemFree(buffer);
  return s->records.size() < s->stopAfter ? 1 : 0;
}

// ---- Names ----

TEST_F(FileStoreTest, TypedNamesCutTheBaseNameToFitSixtyFourUnitsWithTheExtension) {
  // baseUnits is the length handed in and keptUnits what must remain of it, so that the name and
  // its extension together fill at most 64 units.
  struct Case {
    uint32_t type;
    size_t baseUnits;
    size_t keptUnits;
    const char* extension;
  } cases[] = {
      {FILE_PROGRAM, 60, 57, ".kvprgm"},     // 64 - 7
      {FILE_PROGRAM, 57, 57, ".kvprgm"},
      {FILE_APP_NOTE, 60, 54, ".kvappnote"},  // 64 - 10
      {FILE_SYSTEM, 70, 64, ""},
      {FILE_EXAM_CONFIGS, 10, 10, ".kvtestmodes"},
      {FILE_LIST, 1, 1, ".kvlist"},
  };
  for (const auto& c : cases) {
    std::u16string base;
    std::string hostBase;
    // The letters run through the alphabet, so a name cut at the front or in the middle would not
    // match the expected prefix.
    for (size_t i = 0; i < c.baseUnits; ++i) {
      base += char16_t(u'a' + i % 26);
      hostBase += char('a' + i % 26);
    }
    mirel::Handle h = 0;
    ASSERT_EQ(FileOpenTyped(c.type, base.c_str(), &h, 1), 1) << c.baseUnits;
    FileWrite(h, "x", 1);
    FileClose(h);
    std::string expected = hostBase.substr(0, c.keptUnits) + c.extension;
    EXPECT_TRUE(Exists(expected)) << expected;
    // The lookup is given the uncut name and must cut it the same way as the open did, or a long
    // name could be saved and never found again.
    EXPECT_EQ(FileSizeByName(c.type, base.c_str()), 1u) << expected;
    // The first two cases end in the same host file, 57 letters and .kvprgm. Without the removal
    // the second could pass on the file of the first.
    std::filesystem::remove(HostFile(expected));
  }
}

TEST_F(FileStoreTest, TypesWithoutAnExtensionEntryAndNullNamesOpenNothing) {
  // A recognisable value that the refused opens must leave alone. It is checked before the last
  // open, which fails for another reason: the type is valid but the file is absent and creation is
  // not asked for.
  mirel::Handle h = 12345;
  EXPECT_EQ(FileOpenTyped(FILE_COMPLEX_VARIABLE, u"Z0", &h, 1), 0);
  EXPECT_EQ(FileOpenTyped(FILE_REAL_VARIABLE, u"A", &h, 1), 0);
  EXPECT_EQ(FileOpenTyped(FILE_NOTE, nullptr, &h, 1), 0);
  EXPECT_EQ(FileOpenTyped(12, u"x", &h, 1), 0);
  EXPECT_EQ(h, 12345);
  EXPECT_EQ(FileOpenTyped(FILE_NOTE, u"absent", &h, 0), 0);
  // Record files report a type without an extension entry as -1, where the plain open reports 0.
  EXPECT_EQ(WriteRecordFile(FILE_REAL_VARIABLE, u"A", "abc", 3, nullptr, nullptr), -1);
  EXPECT_EQ(ReadRecordFile(FILE_REAL_VARIABLE, u"A", nullptr, 0, nullptr, ConsumeRecords), -1);
  EXPECT_EQ(DataFiles(), std::set<std::string>{});
}

TEST_F(FileStoreTest, EveryTypedFileLivesInTheDataFolder) {
  // With no producer the header is the whole file.
  ASSERT_EQ(WriteRecordFile(FILE_NOTE, u"n", "ab", 2, nullptr, nullptr), 0);
  EXPECT_TRUE(std::filesystem::is_directory(flash_ / "C" / "DATA"));
  EXPECT_TRUE(std::filesystem::is_directory(flash_ / "C" / "UPDATE"));
  EXPECT_EQ(DataFiles(), std::set<std::string>{"n.kvnote"});
}

TEST_F(FileStoreTest, FileNameCharsBadJudgesTheLeadingUnitAndTheFirstThirtyOneUnits) {
  struct Case {
    std::u16string name;
    int bad;
  } cases[] = {
      {u"Prog1", 0},
      {u"", 1},
      {u" lead", 1},
      {u"\tx", 1},
      {u"a\"b", 1},
      {u"a\\b", 1},
      {u"a/b", 1},
      {u"a:b", 1},
      {u"a*b", 1},
      {u"a?b", 1},
      {u"a<b", 1},
      {u"a>b", 1},
      {u"a|b", 1},
      {u"a b", 0},  // only the leading unit must be above 32
      {std::u16string(30, u'a') + u"*", 1},   // unit 31
      {std::u16string(31, u'a') + u"*", 0},   // unit 32 is not looked at
      {u"\u00e9t\u00e9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameCharsBad(nullptr, c.name.c_str()), c.bad) << c.name.size();
  // A null name is judged like the empty one.
  EXPECT_EQ(FileNameCharsBad(nullptr, nullptr), 1);
}

// ---- Record files: writing ----

TEST_F(FileStoreTest, HeaderLengthMinusOneDeletesTheFileAndCreatesNothing) {
  ASSERT_EQ(WriteRecordFile(FILE_NOTE, u"gone", "abcd", 4, nullptr, nullptr), 0);
  ASSERT_TRUE(Exists("gone.kvnote"));
  // A producer with a record to give and a header pointer are both passed along, to show that the
  // delete length wins over them.
  Records r{{Bytes("x")}, {}};
  EXPECT_EQ(WriteRecordFile(FILE_NOTE, u"gone", "abcd", RECORD_FILE_DELETE, &r, ProduceRecords), 0);
  EXPECT_FALSE(Exists("gone.kvnote"));
  EXPECT_EQ(FileSizeByName(FILE_NOTE, u"gone"), 0u);
  // Deleting a file that was never there counts as success.
  EXPECT_EQ(WriteRecordFile(FILE_NOTE, u"never", nullptr, RECORD_FILE_DELETE, nullptr, nullptr), 0);
  EXPECT_EQ(DataFiles(), std::set<std::string>{});
}

TEST_F(FileStoreTest, AProducerThatEndsAtIndexZeroLeavesTheHeaderOnly) {
  Records none;
  ASSERT_EQ(WriteRecordFile(FILE_APP, u"App", "HEAD", 4, &none, ProduceRecords), 0);
  EXPECT_EQ(FileBytes("App.kvapp"), Bytes("HEAD"));
  ASSERT_EQ(WriteRecordFile(FILE_APP, u"Empty", nullptr, 0, &none, ProduceRecords), 0);
  // FileBytes gives an empty vector for a missing file too, so the existence has to be checked on
  // its own.
  EXPECT_TRUE(Exists("Empty.kvapp"));
  EXPECT_EQ(FileBytes("Empty.kvapp"), std::vector<uint8_t>{});
}

TEST_F(FileStoreTest, RecordsAreWrittenAsLengthWordsAndBytesInProducerOrder) {
  Records r{{Bytes("one"), {}, Bytes("three!!"), Bytes("4")}, {1, 2, 2, 1}};
  ASSERT_EQ(WriteRecordFile(FILE_PROGRAM, u"P", "HH", 2, &r, ProduceRecords), 0);
  // The file holds no record count and no end mark: 2 header bytes, four length words and 3 + 0 +
  // 7 + 1 body bytes, 29 in all. The empty record still takes its length word.
  std::vector<uint8_t> expected = Bytes("HH");
  for (const auto& item : r.items) {
    PutLe32(&expected, static_cast<uint32_t>(item.size()));
    expected.insert(expected.end(), item.begin(), item.end());
  }
  EXPECT_EQ(FileBytes("P.kvprgm"), expected);  // record 2 with code 2 and a null pointer frees nothing
}

TEST_F(FileStoreTest, TheProducerStartsWithLengthOneAndTheHeaderPointer) {
  struct Start {
    uint32_t length = 0;
    void* data = nullptr;
  } start;
  static const char header[] = "hdr";
  // Returns 1 without setting length or data, so the record written is whatever the store put
  // there before the call: one byte at the header pointer, the 'h'. The file becomes "hdr", 01 00
  // 00 00, "h".
  auto producer = [](uint32_t* length, void** data, uint32_t index, void* context) -> int {
    if (index == 0) {
      static_cast<Start*>(context)->length = *length;
      static_cast<Start*>(context)->data = *data;
      return 1;  // the header's leading byte once more
    }
    return 0;
  };
  ASSERT_EQ(WriteRecordFile(FILE_NOTE, u"s", header, 3, &start, producer), 0);
  EXPECT_EQ(start.length, 1u);
  EXPECT_EQ(start.data, static_cast<const void*>(header));
  std::vector<uint8_t> expected = Bytes("hdr");
  PutLe32(&expected, 1);
  expected.push_back('h');
  EXPECT_EQ(FileBytes("s.kvnote"), expected);
}

TEST_F(FileStoreTest, ASaveThatRunsOutOfFlashKeepsThePreviousFileWhole) {
  Records old{{Bytes("old record")}, {}};
  ASSERT_EQ(WriteRecordFile(FILE_PROGRAM, u"Keep", "OLDHEAD", 7, &old, ProduceRecords), 0);
  const std::vector<uint8_t> before = FileBytes("Keep.kvprgm");
  Records fresh{{Bytes("a new and longer record"), Bytes("and another"), {}}, {2, 2, 1}};
  // 8 header bytes, three length words and bodies of 23, 11 and 0 bytes make 54. Budgets 0 to 53
  // therefore cut the save at every possible byte, and 54 is the first that suffices.
  const size_t full = 8 + 3 * 4 + 23 + 11;
  for (size_t budget = 0; budget < full; ++budget) {
    mirel::host::FailStoreWritesAfter(static_cast<int64_t>(budget));
    EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Keep", "NEWHEAD!", 8, &fresh, ProduceRecords), -1) << budget;
    // The old bytes can survive a cut at any point only if the new ones do not go over them while
    // the save is still running.
    EXPECT_EQ(FileBytes("Keep.kvprgm"), before) << budget;
    EXPECT_EQ(DataFiles(), std::set<std::string>{"Keep.kvprgm"}) << budget;  // no temporary left
  }
  mirel::host::FailStoreWritesAfter(static_cast<int64_t>(full));
  ASSERT_EQ(WriteRecordFile(FILE_PROGRAM, u"Keep", "NEWHEAD!", 8, &fresh, ProduceRecords), 0);
  EXPECT_EQ(FileBytes("Keep.kvprgm").size(), full);
  EXPECT_EQ(DataFiles(), std::set<std::string>{"Keep.kvprgm"});
}

// The full disk that shows only when the buffered bytes are handed on, at a flush or at the close:
// each place it can show keeps the previous file byte for byte, and the log says what was lost.
TEST_F(FileStoreTest, ASaveWhoseFlushOrCloseFailsKeepsThePreviousFile) {
  Records old{{Bytes("old record")}, {}};
  ASSERT_EQ(WriteRecordFile(FILE_PROGRAM, u"Keep", "OLDHEAD", 7, &old, ProduceRecords), 0);
  const std::vector<uint8_t> before = FileBytes("Keep.kvprgm");
  // The log lies in the flash root, outside C/DATA, so it does not show up in DataFiles.
  mirel::host::SetLogFile((flash_ / "os.log").string());
  Records fresh{{Bytes("a new and longer record"), Bytes("and another"), {}}, {2, 2, 1}};
  // Comes to 7. The loop lets 0 to 6 flushes through and fails the next one, so each of the seven
  // is the failing one once.
  const int64_t flushes = 1 + (2 + 2 + 1) + 1;  // header; each record's length and body (the empty one has none); close
  for (int64_t ok = 0; ok < flushes; ++ok) {
    mirel::host::FailStoreFlushesAfter(ok, ENOSPC);
    EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Keep", "NEWHEAD!", 8, &fresh, ProduceRecords), -1) << ok;
    // Lifts the failure, so that it covers the save alone.
    mirel::host::FailStoreFlushesAfter(-1, 0);
    EXPECT_EQ(FileBytes("Keep.kvprgm"), before) << ok;
    EXPECT_EQ(DataFiles(), std::set<std::string>{"Keep.kvprgm"}) << ok;
  }
  mirel::host::SetLogFile("");
  std::ifstream in(flash_ / "os.log");
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("cannot save Keep.kvprgm: the flash did not take it; the previous file is kept"),
            std::string::npos)
      << log;
  // With exactly seven flushes allowed the save goes through, which shows that the count above is
  // neither too high nor too low.
  mirel::host::FailStoreFlushesAfter(flushes, ENOSPC);
  EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Keep", "NEWHEAD!", 8, &fresh, ProduceRecords), 0);
  EXPECT_EQ(FileBytes("Keep.kvprgm").size(), 8u + 3 * 4 + 23 + 11);
}

// A save of the bytes the file holds already writes nothing, so that the saves of a quiet
// calculator cost no flash: it succeeds on a full flash, and a save of other bytes still fails.
TEST_F(FileStoreTest, ASaveOfTheStoredBytesWritesNothing) {
  Records records{{Bytes("a record"), {}, Bytes("another")}, {1, 1, 2}};
  ASSERT_EQ(WriteRecordFile(FILE_PROGRAM, u"Same", "HEAD", 4, &records, ProduceRecords), 0);
  const std::vector<uint8_t> before = FileBytes("Same.kvprgm");
  // Both budgets are zero, so a single byte written or one flush would turn the next save into -1.
  mirel::host::FailStoreWritesAfter(0);
  mirel::host::FailStoreFlushesAfter(0, ENOSPC);
  EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Same", "HEAD", 4, &records, ProduceRecords), 0);
  EXPECT_EQ(FileBytes("Same.kvprgm"), before);
  // Holds the stored file as a prefix and adds one record: a comparison that stopped at the end of
  // the stored bytes would take it for unchanged.
  Records longer{{Bytes("a record"), {}, Bytes("another"), Bytes("x")}, {}};
  // Has the same size as the stored file and differs in one letter, so comparing sizes is not
  // enough.
  Records changed{{Bytes("a recorD"), {}, Bytes("another")}, {}};
  for (Records* other : {&longer, &changed}) {
    EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Same", "HEAD", 4, other, ProduceRecords), -1);
    EXPECT_EQ(FileBytes("Same.kvprgm"), before);
  }
  // The header takes part in the comparison too; only its last letter differs here.
  EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Same", "HEAd", 4, &records, ProduceRecords), -1);
  mirel::host::FailStoreWritesAfter(-1);
  mirel::host::FailStoreFlushesAfter(-1, 0);
  // The save that failed above succeeds once the limits are lifted, so it was the flash that
  // refused it and not the records.
  EXPECT_EQ(WriteRecordFile(FILE_PROGRAM, u"Same", "HEAD", 4, &changed, ProduceRecords), 0);
  EXPECT_NE(FileBytes("Same.kvprgm"), before);
  EXPECT_EQ(DataFiles(), std::set<std::string>{"Same.kvprgm"});
}

// Each recovery that sets a file aside keeps what earlier ones set aside: the copies take the next
// free name, and once all are taken only the last is replaced.
TEST_F(FileStoreTest, SettingAsideKeepsTheEarlierCopies) {
  FileSetAside(FILE_SYSTEM, u"calc.settings");  // none: nothing happens
  EXPECT_EQ(DataFiles(), std::set<std::string>{});
  std::set<std::string> expected;
  // Goes two rounds past the number of copies, so the last name is taken three times and replaced
  // twice.
  for (int n = 1; n <= FILE_ASIDE_COPIES + 2; ++n) {
    PutFile("calc.settings", Bytes("copy " + std::to_string(n)));
    // A neighbour in the same folder that must neither be renamed nor changed.
    PutFile("cas.settings", Bytes("other"));
    FileSetAside(FILE_SYSTEM, u"calc.settings");
    // The first copy ends in .bad with no number, the second in .bad2, and from round
    // FILE_ASIDE_COPIES on the last number is used again.
    int slot = n < FILE_ASIDE_COPIES ? n : FILE_ASIDE_COPIES;
    expected.insert("calc.settings.bad" + (slot > 1 ? std::to_string(slot) : std::string()));
    std::set<std::string> files = expected;
    files.insert("cas.settings");
    EXPECT_EQ(DataFiles(), files) << n;
  }
  for (int n = 1; n < FILE_ASIDE_COPIES; ++n)
    EXPECT_EQ(FileBytes("calc.settings.bad" + (n > 1 ? std::to_string(n) : std::string())), Bytes("copy " + std::to_string(n)));
  // The last name holds the newest copy, while the loop above shows that the lower ones still hold
  // the rounds that made them.
  EXPECT_EQ(FileBytes("calc.settings.bad" + std::to_string(FILE_ASIDE_COPIES)), Bytes("copy " + std::to_string(FILE_ASIDE_COPIES + 2)));
  EXPECT_EQ(FileBytes("cas.settings"), Bytes("other"));
}

TEST_F(FileStoreTest, AFailedFirstSaveLeavesNoFile) {
  // Three of the ten header bytes fit. With no earlier file to keep, the cut save must leave
  // neither a short file nor a temporary one.
  mirel::host::FailStoreWritesAfter(3);
  EXPECT_EQ(WriteRecordFile(FILE_LIST, u"L1", "0123456789", 10, nullptr, nullptr), -1);
  EXPECT_EQ(DataFiles(), std::set<std::string>{});
  EXPECT_EQ(ReadRecordFile(FILE_LIST, u"L1", nullptr, 0, nullptr, nullptr), -1);
}

// Hostile base names, whoever hands them to the store: nothing is created, read or removed
// outside C:\DATA, and a name too long is cut and stays inside it.
TEST_F(FileStoreTest, NoBaseNameReachesOutsideTheDataFolder) {
  // Roots, parent steps, drive and device prefixes, control characters and wildcards, then a name
  // far too long. The last is built with its length, 8, so that the NUL stays inside the string;
  // c_str() then shows the store only "nul".
  const std::u16string hostile[] = {
      u"/abs",       u"/abs/x/Fn",     u"\\SYSTEM\\x", u"..\\..\\x", u"..",   u"C:x",
      u"\\\\?\\ARCH", u"a\x01" u"b",      u"tab\tname",   u"*",            u"x?",   std::u16string(300, u'n'),
      std::u16string(u"nul\0name", 8)};
  // A file wherever a hostile name could lead, to see that nothing removes or reads it.
  std::filesystem::create_directories(flash_ / "C" / "SYSTEM");
  for (const char* victim : {"C/SYSTEM/x.kvnote", "C/x.kvnote", "x.kvnote"}) std::ofstream(flash_ / victim) << "victim";
  const std::set<std::string> victims = {"C/SYSTEM/x.kvnote", "C/x.kvnote", "x.kvnote"};
  for (uint32_t type : {FILE_SYSTEM, FILE_NOTE, FILE_APP}) {
    for (const std::u16string& name : hostile) {
      SCOPED_TRACE(std::string(name.begin(), name.begin() + std::min<size_t>(name.size(), 12)));
      mirel::Handle h = 0;
      if (FileOpenTyped(type, name.c_str(), &h, 1)) FileClose(h);
      WriteRecordFile(type, name.c_str(), "abc", 3, nullptr, nullptr);
      // The test writes at most 3 bytes under these names while each victim holds 6, so a size
      // above 3 would mean that the lookup had reached a victim.
      EXPECT_EQ(FileSizeByName(type, name.c_str()) > 3, false);
      FileDelete(type, name.c_str());
      // Written again after the delete, so that names the store accepts leave a file for the
      // checks after the loops.
      WriteRecordFile(type, name.c_str(), "abc", 3, nullptr, nullptr);
    }
  }
  std::set<std::string> outside;
  for (const auto& e : std::filesystem::recursive_directory_iterator(flash_)) {
    if (!e.is_regular_file()) continue;
    std::string rel = std::filesystem::relative(e.path(), flash_).string();
    if (rel.rfind("C/DATA/", 0) != 0) outside.insert(rel);
  }
  // Equality catches both faults: a file created outside the folder and a victim removed.
  EXPECT_EQ(outside, victims);
  for (const std::string& v : victims) {
    std::ifstream in(flash_ / v);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "victim") << v;
  }
  EXPECT_FALSE(std::filesystem::exists("/abs"));
  // What did land in the folder: the long name cut to fit, the name before its NUL.
  EXPECT_TRUE(Exists(std::string(64 - 6, 'n') + ".kvapp"));
  EXPECT_TRUE(Exists("nul.kvnote"));
}

// ---- Record files: reading ----

TEST_F(FileStoreTest, ReadersHandOnEveryWholeRecordAndStopAtACutShortOne) {
  // With lengths 3, 0 and 5 the file has 3 + 7 + 4 + 9 = 23 bytes. Cutting 1 leaves four of the
  // last five body bytes, cutting 5 leaves a length word with no body, and cutting 7 leaves half a
  // length word; each time the first two records still arrive.
  struct Case {
    const char* what;
    std::vector<uint32_t> lengths;  // declared lengths
    size_t bodyCut;                 // bytes dropped from the end of the file
    size_t expectRecords;
  } cases[] = {
      {"all whole", {3, 0, 5}, 0, 3},
      {"last one byte short", {3, 0, 5}, 1, 2},
      {"last body missing", {3, 0, 5}, 5, 2},
      {"last length word cut", {3, 0, 5}, 7, 2},
      {"only the header", {}, 0, 0},
      {"zero-length records", {0, 0}, 0, 2},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = Bytes("HDR");
    std::vector<std::vector<uint8_t>> bodies;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      PutLe32(&file, c.lengths[i]);
      std::vector<uint8_t> body(c.lengths[i], uint8_t('a' + i));
      bodies.push_back(body);
      file.insert(file.end(), body.begin(), body.end());
    }
    file.resize(file.size() - c.bodyCut);
    PutFile("r.kvnote", file);
    char header[3] = {};
    // The reader takes the address of a pointer. With a header length above 0 it fills the buffer
    // that the pointer names.
    void* slot = header;
    Seen seen;
    // The result counts header bytes only, so it is 3 whether or not the last record was cut.
    EXPECT_EQ(ReadRecordFile(FILE_NOTE, u"r", &slot, 3, &seen, ConsumeRecords), 3) << c.what;
    EXPECT_EQ(std::string(header, 3), "HDR") << c.what;
    ASSERT_EQ(seen.records.size(), c.expectRecords) << c.what;
    for (size_t i = 0; i < c.expectRecords; ++i) {
      EXPECT_EQ(seen.records[i], bodies[i]) << c.what << " record " << i;
      EXPECT_EQ(seen.indices[i], i) << c.what;
      // A record of length 0 reaches the consumer with a null buffer, and it is still a call with
      // an index of its own.
      EXPECT_EQ(seen.nullBuffers[i], bodies[i].empty()) << c.what;
    }
  }
}

TEST_F(FileStoreTest, AHugeDeclaredLengthEndsTheReadingWithoutAnAllocation) {
  std::vector<uint8_t> file;
  PutLe32(&file, 2);
  file.push_back('o');
  file.push_back('k');
  // Claims 4294967280 bytes where one is left. The record is dropped like a cut one and the whole
  // record before it still counts.
  PutLe32(&file, 0xFFFFFFF0u);
  file.push_back('x');
  PutFile("big.kvnote", file);
  Seen seen;
  // A null slot with length 0 means that the file has no header and records start at its first
  // byte; the result is then 0.
  EXPECT_EQ(ReadRecordFile(FILE_NOTE, u"big", nullptr, 0, &seen, ConsumeRecords), 0);
  ASSERT_EQ(seen.records.size(), 1u);
  EXPECT_EQ(seen.records[0], Bytes("ok"));
}

TEST_F(FileStoreTest, AConsumerResultOfZeroStopsTheReading) {
  std::vector<uint8_t> file;
  for (int i = 0; i < 4; ++i) {
    PutLe32(&file, 1);
    file.push_back(uint8_t('0' + i));
  }
  PutFile("stop.kvnote", file);
  Seen seen;
  seen.stopAfter = 2;
  // Stopping early is no error: the result is the same as for a file read to its end.
  EXPECT_EQ(ReadRecordFile(FILE_NOTE, u"stop", nullptr, 0, &seen, ConsumeRecords), 0);
  EXPECT_EQ(seen.records.size(), 2u);
}

TEST_F(FileStoreTest, AShortHeaderReportsTheBytesThatCame) {
  PutFile("short.kvnote", Bytes("ab"));
  char header[8] = {};
  void* slot = header;
  Seen seen;
  // Two of the eight header bytes came. The result lets the caller tell a short file from a
  // missing one, which gives -1, and the consumer is not called.
  EXPECT_EQ(ReadRecordFile(FILE_NOTE, u"short", &slot, 8, &seen, ConsumeRecords), 2);
  EXPECT_TRUE(seen.records.empty());
  EXPECT_EQ(ReadRecordFile(FILE_NOTE, u"missing", &slot, 8, &seen, ConsumeRecords), -1);
}

TEST_F(FileStoreTest, WholeFileReadingHandsBackTheFileOrNothingForAnEmptyOne) {
  PutFile("M1.kvmat", Bytes("0123456789abcdef"));
  PutFile("M2.kvmat", {});
  void* slot = nullptr;
  Seen seen;
  // A slot together with length 0 asks for the whole file: the store allocates the buffer, puts it
  // in the slot and returns the size. The caller frees it with MemFree.
  EXPECT_EQ(ReadRecordFile(FILE_MATRIX, u"M1", &slot, 0, &seen, ConsumeRecords), 16);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(std::memcmp(slot, "0123456789abcdef", 16), 0);
  MemFree(slot);
  // Cleared because the pointer is already freed and the next check expects null for an empty
  // file.
  slot = nullptr;
  EXPECT_EQ(ReadRecordFile(FILE_MATRIX, u"M2", &slot, 0, &seen, ConsumeRecords), 0);
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(seen.records.empty());  // no consumer call in whole-file mode
  EXPECT_EQ(ReadRecordFile(FILE_MATRIX, u"M3", &slot, 0, &seen, ConsumeRecords), -1);
}

TEST_F(FileStoreTest, ReadFileHeaderHandsTheRestToTheReaderOrReportsAShortRead) {
  PutFile("t.kvtestmodes", Bytes("HEADrest of it"));
  struct Rest {
    std::string text;
    int calls = 0;
  } rest;
  // Gets the read call and the open handle, standing just behind the header, and reads on from
  // there.
  auto reader = [](size_t (*readProc)(void*, size_t, size_t, mirel::Handle), mirel::Handle h, void* ctx) {
    auto* r = static_cast<Rest*>(ctx);
    ++r->calls;
    char buf[32] = {};
    // The result counts bytes, not items as with fread: items of size 2 would give 5, and the text
    // would be "rest " instead of all ten characters.
    size_t got = readProc(buf, 2, 16, h);  // 32 bytes asked, 10 there
    r->text.assign(buf, got);
  };
  char head[4];
  // Here 0 means that the whole header came, unlike ReadRecordFile, which returns the header's
  // byte count.
  EXPECT_EQ(ReadFileHeader(FILE_EXAM_CONFIGS, u"t", head, 4, reader, &rest), 0);
  EXPECT_EQ(rest.calls, 1);
  EXPECT_EQ(rest.text, "rest of it");
  char big[40];
  // The file has 4 + 10 = 14 bytes. A header of 40 comes up short, so the count is returned and
  // the reader is not called: calls stays 1.
  EXPECT_EQ(ReadFileHeader(FILE_EXAM_CONFIGS, u"t", big, 40, reader, &rest), 14);
  EXPECT_EQ(rest.calls, 1);
  EXPECT_EQ(ReadFileHeader(FILE_EXAM_CONFIGS, u"none", big, 4, reader, &rest), -1);
  // Every path closed its file: the file can be removed and written again.
  FileDelete(FILE_EXAM_CONFIGS, u"t");
  EXPECT_FALSE(Exists("t.kvtestmodes"));
}

// ---- Walks ----

int CollectNames(const char16_t* base, void* user) {
  // Gets the name without its extension; returning 0 keeps the walk going.
  auto* names = static_cast<std::set<std::u16string>*>(user);
  names->insert(base);
  return 0;
}

TEST_F(FileStoreTest, TheAppWalkVisitsOnlyNamesThatEndWithTheEarliestKvapp) {
  for (const char* name : {"Function.kvapp", "Mine.kvapp", "Function.kvappnote", "Function.kvappprgm",
                           "Odd.kvappX.kvapp", "Twice.kvapp.kvapp", "P.kvprgm", "settings", "~save.tmp"})
    PutFile(name, Bytes("1"));
  std::set<std::u16string> names;
  EXPECT_EQ(ForEachFileOfType(FILE_APP, CollectNames, &names), 0);
  // The first ".kvapp" in a name has to be its end. "Twice.kvapp.kvapp" has one at unit 5 with
  // more behind it and is passed over, as are "Odd.kvappX.kvapp" and the longer extensions that
  // begin with .kvapp.
  EXPECT_EQ(names, (std::set<std::u16string>{u"Function", u"Mine"}));
  names.clear();
  EXPECT_EQ(ForEachFileOfType(FILE_APP_NOTE, CollectNames, &names), 0);
  EXPECT_EQ(names, (std::set<std::u16string>{u"Function"}));
  names.clear();
  EXPECT_EQ(ForEachFileOfType(FILE_PROGRAM, CollectNames, &names), 0);
  EXPECT_EQ(names, (std::set<std::u16string>{u"P"}));
}

TEST_F(FileStoreTest, AVisitorResultStopsTheWalkAndTypesWithoutEntriesCannotBeWalked) {
  for (const char* name : {"a.kvnote", "b.kvnote", "c.kvnote"}) PutFile(name, Bytes("1"));
  int calls = 0;
  auto stopAtFirst = [](const char16_t*, void* user) -> int {
    ++*static_cast<int*>(user);
    return 1;
  };
  // A walk ended by its visitor still returns 0, so the caller learns of the stop only through its
  // own context.
  EXPECT_EQ(ForEachFileOfType(FILE_NOTE, stopAtFirst, &calls), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ForEachFileOfType(FILE_REAL_VARIABLE, stopAtFirst, &calls), -1);
  EXPECT_EQ(ForEachFileOfType(FILE_COMPLEX_VARIABLE, stopAtFirst, &calls), -1);
  // The two refused walks have not called the visitor, so the count is still the 1 from before.
  EXPECT_EQ(calls, 1);
}

TEST_F(FileStoreTest, AWalkOfAnEmptyFolderCannotStart) {
  std::set<std::u16string> names;
  // The same -1 as for a type that cannot be walked: the result alone does not tell the two apart.
  EXPECT_EQ(ForEachFileOfType(FILE_NOTE, CollectNames, &names), -1);
  EXPECT_TRUE(names.empty());
}

// ---- Deleting and resets ----

TEST_F(FileStoreTest, ResetStorageKindsDeleteFilesAndSendArchiveRequests) {
  // Kind 0 only sends a request, 1 only deletes, 2 does both and 3 sends a different request. The
  // values on either side, 4 and -1, are refused with 0 and touch nothing.
  struct Case {
    int32_t kind;
    int result;
    bool deletes;
    std::vector<uint32_t> requests;
  } cases[] = {
      {0, 1, false, {0x102}},
      {1, 1, true, {}},
      {2, 1, true, {0x102}},
      {3, 1, false, {0x103}},
      {4, 0, false, {}},
      {-1, 0, false, {}},
  };
  PersistentBlock block = DefaultPersistentBlock();
  // Read back below from the settings file, to show that the file left after a deletion is written
  // from the block passed in.
  block.language = 3;
  for (const auto& c : cases) {
    // The requests pile up in the device state, so each case has to start with none.
    hw::DevicesReset();
    PutFile("a.kvprgm", Bytes("program"));
    PutFile("calc.settings", Bytes("state"));
    EXPECT_EQ(ResetStorage(c.kind, block), c.result) << c.kind;
    EXPECT_EQ(hw::ArchiveRequests(), c.requests) << c.kind;
    if (c.deletes) {
      // Deleting does not leave the folder empty: a settings file stands there afterwards.
      EXPECT_EQ(DataFiles(), std::set<std::string>{"settings"}) << c.kind;
      SystemSettings s;
      auto bytes = FileBytes("settings");
      ASSERT_TRUE(DecodeSystemSettings(bytes.data(), bytes.size(), &s)) << c.kind;
      EXPECT_EQ(s.language, 3u);
    } else {
      EXPECT_EQ(DataFiles(), (std::set<std::string>{"a.kvprgm", "calc.settings"})) << c.kind;
    }
    // Removes what this case left, the settings file included, before the store is set up anew;
    // otherwise the next case would find it in its exact list of files.
    std::filesystem::remove_all(DataFolder());
    FileStoreReset();
  }
}

TEST_F(FileStoreTest, DeleteAllFilesWithTheArchiveFlagSendsTheResetRequest) {
  PutFile("x.kvlist", Bytes("l"));
  // With the flag set this ends as ResetStorage does for kind 2: the files gone, the settings
  // written and one request sent.
  DeleteAllFiles(1, DefaultPersistentBlock());
  EXPECT_EQ(DataFiles(), std::set<std::string>{"settings"});
  EXPECT_EQ(hw::ArchiveRequests(), std::vector<uint32_t>{0x102});
}

}  // namespace
