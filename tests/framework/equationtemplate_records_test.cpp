// The equation apps' file records: the byte layout of a saved Function app, reading it back,
// and the refusals of the record reader.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "language/parser/parser.h"

namespace appvarstest {
namespace {

// Checks how the equation apps turn their state into numbered records and back. A file is a header
// followed by records, each after its length in four little-endian bytes: first the head block,
// then one record for each definition slot, then the app's extra data. The helpers cut a saved
// file into these records and serialize expected definitions for comparison. The later tests skip
// the file and call EquationWriteRecord and EquationReadRecord directly, where record 0 must come
// first because the others are stored into the state it sets up.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// Gives the bytes a definition's record should hold. The serializer's buffer belongs to the
// caller, so it is copied and freed here.
std::vector<uint8_t> Serialized(const char16_t* text) {
  CalcValue* v = ParseText(text, nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(v);
  uint32_t size = 0;
  uint8_t* buffer = nullptr;
  EXPECT_EQ(ValueSerialize(v, &size, &buffer), 2);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  MemFree(buffer);
  ValueRelease(v);
  return bytes;
}

// Returns the first .kvapp file below the folder whose name contains the stem. If there is none
// the result is empty, which the caller's size check catches.
std::vector<uint8_t> ReadAppFile(const std::filesystem::path& flash, const std::string& stem) {
  for (const auto& f : std::filesystem::recursive_directory_iterator(flash)) {
    std::string name = f.path().filename().string();
    if (f.path().extension() == ".kvapp" && name.find(stem) != std::string::npos) {
      std::ifstream in(f.path(), std::ios::binary);
      // Reads through the stream buffer, because formatted reading would skip bytes that look like
      // white space.
      return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
  }
  return {};
}

// Split into the 24-byte header and the length-prefixed records.
std::vector<std::vector<uint8_t>> Records(const std::vector<uint8_t>& file) {
  std::vector<std::vector<uint8_t>> out;
  size_t at = APP_FILE_HEADER_BYTES;
  // Fewer than four bytes left cannot hold a length, so the loop ends there.
  while (at + 4 <= file.size()) {
    uint32_t n = Le32(file, at);
    at += 4;
    // A record that claims more bytes than remain is dropped, and the caller's record count then
    // comes out short.
    if (at + n > file.size()) break;
    // A length of 0 still adds an empty record. This keeps the positions fixed, so that records[k]
    // is always slot k's.
    out.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + n));
    at += n;
  }
  return out;
}

TEST_F(AppVarsTest, SavedFunctionAppHasTheRecordLayoutAndReadsBack) {
  CAppInstance* app = MakeCurrent(u"Function");
  for (const char16_t* line : {u"F1:=\"X^2\"", u"F5:=\"2*X+1\"", u"CHECK(1)", u"F5(COLOR):=#123456h",
                               u"NumIndep:={1,2.5,7}"})
    RunLanguageLine(line);
  // Three values of eight bytes each. They are copied now because the pointer leads into the live
  // state, which is unloaded further down.
  std::vector<uint8_t> list(24);
  std::memcpy(list.data(), StatePointer(CAppInstance::State(app), 440), 24);
  CAppInstance::Flush(app);

  std::vector<uint8_t> file = ReadAppFile(flash_, "Function");
  ASSERT_GT(file.size(), APP_FILE_HEADER_BYTES);
  EXPECT_EQ(Le32(file, 0), 0u);   // app index
  EXPECT_EQ(Le32(file, 4), 28u);  // layout version
  std::vector<std::vector<uint8_t>> records = Records(file);
  // The head, ten definition slots and the NumIndep list: 1 + 10 + 1.
  ASSERT_EQ(records.size(), 12u);
  const std::vector<uint8_t>& head = records[0];
  ASSERT_EQ(head.size(), 448u);
  // The mask keeps the ten entry bits. Just bit 0 is set: F1 was checked, while F5 was stored but
  // never checked.
  EXPECT_EQ(Le32(head, EQ_CHECK_WORD) & 0x3FF, 1u);
  EXPECT_EQ(Le32(head, EQ_COLOURS), 0xFF0000u);           // blue: bytes 00 00 FF
  // F5 is entry 4 and a colour takes four bytes, hence the offset of 16.
  EXPECT_EQ(Le32(head, EQ_COLOURS + 16), 0x563412u);      // F5: bytes 12 34 56
  EXPECT_EQ(Le32(head, 436), 3u);                         // NumIndep count
  // No reference word reaches the file.
  for (size_t at = 180; at < 260; ++at) EXPECT_EQ(head[at], 0) << at;
  // The list's pointer word. An address would mean nothing in a file, so the list travels as the
  // last record.
  EXPECT_EQ(Le32(head, 440), 0u);
  EXPECT_EQ(records[1], Serialized(u"X^2"));
  EXPECT_EQ(records[5], Serialized(u"2*X+1"));
  for (int k : {2, 3, 4, 6, 7, 8, 9, 10}) EXPECT_TRUE(records[k].empty()) << k;
  EXPECT_EQ(records[11], list);

  // Unloading drops the live state, so the answers below have to come from the file.
  CAppInstance::Unload(app);
  for (auto [line, result] : std::vector<std::pair<const char16_t*, const char16_t*>>{
           {u"F1(3)", u"9"},
           {u"F5", u"2*X+1"},
           {u"ISCHECK(1)", u"1"},
           {u"ISCHECK(5)", u"0"},
           {u"F5(COLOR)", u"#123456:24h"},
           {u"F2", u"error 63"},
           {u"NumIndep", u"{1,2.5,7}"}})
    EXPECT_EQ(Narrow(RunLanguageLine(line)), Narrow(result)) << Narrow(line);
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, RecordReaderRefusesWrongHeadsAndSolveBuffersOfTheWrongLength) {
  AppHeader header{};
  header.appIndex = 0;
  // One byte short of the 448 that the Function app's head takes.
  void* shortHead = MemAlloc(447);
  std::memset(shortHead, 0, 447);
  header.state = shortHead;
  EXPECT_EQ(EquationReadRecord(0, shortHead, 447, &header), 0);

  struct SolveCase {
    // The length given in record 11, the length record 12 really has, the reader's answer to
    // record 12, and the length the state holds afterwards.
    uint32_t announced;
    uint32_t length;
    int32_t result;
    uint32_t kept;
  };
  // Matching lengths are kept. With 5 announced and 4 delivered the record is refused and the
  // length falls back to 0. With 0 and 0, a null buffer is accepted.
  for (const SolveCase& c : {SolveCase{5, 5, 1, 5}, SolveCase{5, 4, 0, 0}, SolveCase{0, 0, 1, 0}}) {
    header = AppHeader{};
    header.appIndex = 1;
    void* head = MemAlloc(408);
    std::memset(head, 0xAB, 408);  // stale words everywhere
    header.state = head;
    ASSERT_EQ(EquationReadRecord(0, head, 408, &header), 1);
    ASSERT_NE(header.state, nullptr);
    // Pointers in a head that was read would be stale, so the reader must null them before
    // anything follows or releases them.
    EXPECT_EQ(StatePointer(header.state, 184), nullptr);  // a slot's words were cleared
    uint8_t* word = static_cast<uint8_t*>(MemAlloc(4));
    std::memcpy(word, &c.announced, 4);
    EXPECT_EQ(EquationReadRecord(11, word, 4, &header), 1);
    void* buffer = c.length ? MemAlloc(c.length) : nullptr;
    EXPECT_EQ(EquationReadRecord(12, buffer, c.length, &header), c.result) << c.announced << " " << c.length;
    EXPECT_EQ(StateWord(header.state, 99), c.kept);
    // Length and pointer must agree: there is a buffer exactly when the length is not 0.
    EXPECT_EQ(StatePointer(header.state, 400) != nullptr, c.kept != 0);
    // What the block points to goes first, since the pointers to it are lost once the block itself
    // is freed.
    EquationReleaseBlock(EquationLayout(1), header.state);
    MemFree(header.state);
  }
}

TEST_F(AppVarsTest, AColumnHoldsWhatItsRecordHoldsWhateverTheCountSays) {
  uint32_t app = 0;
  while (app < 18 && !(EquationLayout(app) && EquationLayout(app)->extraKind == EQ_EXTRA_COLUMNS)) ++app;
  // The search stops at 18 when no app has columns, and the layout must not be used then.
  ASSERT_LT(app, 18u);
  const EquationAppLayout* layout = EquationLayout(app);
  AppHeader writer = *BuiltInAppHeader(app);
  uint32_t length = 0;
  void* head = nullptr;
  // The answer says that the head is a separate buffer to be freed by the caller, so changing its
  // count word below leaves the built-in block alone.
  ASSERT_EQ(EquationWriteRecord(&length, &head, 0, &writer), APP_RECORD_WRITE_AND_FREE);
  const uint32_t huge = 0x7FFFFFF0;  // column 0's count word: 16 GB of values
  std::memcpy(static_cast<uint8_t*>(head) + layout->extra, &huge, 4);
  AppHeader reader = writer;
  reader.state = head;
  ASSERT_EQ(EquationReadRecord(0, head, length, &reader), 1);
  void* column = MemAlloc(20);  // two values and a cut one
  std::memset(column, 0, 20);
  // Column 0 comes right after the head and the definition slots. Its 20 bytes make 20 / 8 = 2
  // whole values, and the count becomes 2 instead of the huge number in the head.
  EXPECT_EQ(EquationReadRecord(int32_t(1 + EquationSlotCount(layout)), column, 20, &reader), 1);
  EXPECT_EQ(StateWordAt(reader.state, layout->extra), 2u);
  EXPECT_NE(StatePointer(reader.state, layout->extra + 4), nullptr);
  EquationReleaseBlock(layout, reader.state);
  MemFree(reader.state);
}

TEST_F(AppVarsTest, DefaultBlocksRoundTripThroughTheirRecords) {
  for (uint32_t app : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 17u}) {
    const AppHeader* builtIn = BuiltInAppHeader(app);
    ASSERT_NE(builtIn, nullptr) << app;
    const EquationAppLayout* layout = EquationLayout(app);
    AppHeader writer = *builtIn;
    AppHeader reader = *builtIn;
    // The copied header still points at the built-in state. Clearing it makes sure the reader
    // fills a block of its own.
    reader.state = nullptr;
    int32_t n = 0;
    for (;; ++n) {
      uint32_t length = 0;
      void* data = nullptr;
      int32_t how = EquationWriteRecord(&length, &data, n, &writer);
      if (how == APP_RECORD_END) break;
      // The reader gets its own copy of each record, so that nothing it keeps is shared with the
      // writer. An empty record is passed as null.
      void* copy = length ? MemAlloc(length) : nullptr;
      if (length) std::memcpy(copy, data, length);
      // With another answer the data still belongs to the writer's state and must not be freed
      // here.
      if (how == APP_RECORD_WRITE_AND_FREE) MemFree(data);
      if (n == 0) reader.state = copy;
      ASSERT_EQ(EquationReadRecord(n, copy, length, &reader), 1) << app << " record " << n;
    }
    // The extra data takes ten records for columns, two for the solve buffer (length and bytes)
    // and otherwise one. Solve, for example, has 1 + 10 + 2 = 13.
    EXPECT_EQ(static_cast<uint32_t>(n), 1 + EquationSlotCount(layout) +
                                             (layout->extraKind == EQ_EXTRA_COLUMNS ? 10u
                                              : layout->extraKind == EQ_EXTRA_SOLVE_BUFFER ? 2u : 1u));
    const uint8_t* got = static_cast<const uint8_t*>(reader.state);
    const uint8_t* want = static_cast<const uint8_t*>(builtIn->state);
    // The whole block is compared, pointer words included, so a stray pointer left by the reader
    // would show up here.
    for (uint32_t at = 0; at < layout->blockBytes; ++at) EXPECT_EQ(got[at], want[at]) << app << " byte " << at;
    EquationReleaseBlock(layout, reader.state);
    MemFree(reader.state);
  }
}

}  // namespace
}  // namespace appvarstest
