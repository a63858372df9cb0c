// The Spreadsheet's app file: written and read into a fresh instance, and hostile records refused
// or emptied without a crash.
#include <cstring>
#include <vector>

#include "apps/framework/equationtemplate.h"
#include "core/memory.h"
#include "spreadsheet_fixture.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

// Takes a filled sheet through the record writer and reader and compares what comes back. WriteAll
// copies each record CellsWriteRecord hands out, ReadAll feeds the bytes in the same order to
// CellsReadRecord on an empty header, and Release frees the state this builds. Record 0 is the
// state block, records 2 to 4 are arrays of cell records with the cell table last, and contents
// follow. The damage tests edit these bytes between writing and reading.
struct Record {
  std::vector<uint8_t> bytes;
};

// Every record the writer gives for the header.
std::vector<Record> WriteAll(AppHeader* header) {
  std::vector<Record> out;
  for (int32_t n = 0;; ++n) {
    uint32_t length = 0;
    void* data = nullptr;
    int32_t r = CellsWriteRecord(&length, &data, n, header);
    if (r == APP_RECORD_END) break;
    EXPECT_NE(r, APP_RECORD_FAILED);
    if (r == APP_RECORD_FAILED) break;
    Record rec;
    // A record without data is still kept, as an empty one, because ReadAll takes the position in
    // the vector as the record number.
    if (data) rec.bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
    // With this result the buffer belongs to the caller, so it is freed once its bytes are copied.
    if (r == APP_RECORD_WRITE_AND_FREE) MemFree(data);
    out.push_back(rec);
  }
  return out;
}

// A fresh header whose state the records become; the caller releases it with Release.
struct Loaded {
  // Copying a Loaded copies only the state pointer, and there is no destructor, so Release must
  // run once for each state loaded.
  AppHeader header{};
  bool ok = true;
};

Loaded ReadAll(const std::vector<Record>& records) {
  Loaded l;
  for (size_t n = 0; n < records.size(); ++n) {
    void* copy = nullptr;
    if (!records[n].bytes.empty()) {
      // The reader gets a heap copy and not the vector's memory: record 0's copy becomes the state
      // itself, which Release later hands to MemFree.
      copy = MemAlloc(records[n].bytes.size());
      std::memcpy(copy, records[n].bytes.data(), records[n].bytes.size());
    }
    // The block has to be in place before record 0 is read. If it is refused, the pointer is
    // cleared again so that Release skips it; a failure in a later record keeps the state, which
    // still needs releasing.
    if (n == 0) l.header.state = copy;
    if (!CellsReadRecord(static_cast<int32_t>(n), copy, static_cast<uint32_t>(records[n].bytes.size()), &l.header)) {
      if (n == 0) l.header.state = nullptr;
      l.ok = false;
      break;
    }
  }
  return l;
}

void Release(Loaded& l) {
  if (l.header.state) {
    // What the block refers to goes first, while the block can still be read.
    ReleaseCells(static_cast<CSpreadsheetCells*>(l.header.state));
    MemFree(l.header.state);
  }
}

// The table bytes with the content words masked.
std::vector<uint8_t> Masked(const CSpreadsheetCells* cells, TableKind kind) {
  const CellRecord* records = TableRecords(cells, kind);
  std::vector<uint8_t> out;
  for (uint32_t i = 0; records && i < TableCount(cells, kind); ++i) {
    // The first four bytes hold the content pointer, which differs between instances. They are
    // left out, not zeroed, so a record of 36 bytes adds 32.
    out.insert(out.end(), records[i].bytes + 4, records[i].bytes + CELL_RECORD_BYTES);
  }
  return out;
}

class SheetRecords : public SheetTest {
 protected:
  void Fill() {
    // The mix covers a number, a formula, a text, a name and a list. D7 sets the extent of 7 rows
    // and 4 columns that the reload test expects.
    RunCases({u"A1:=5", u"B1:=QUOTE(A1*2)", u"C3:=\"text\"", u"B1(2):=\"twice\"", u"A1(3):=2", u"D7:={1,2}"});
    CSpreadsheetCells* cells = Cells();
    GetRecord(cells, 0, 2, true)->SetSize(80);
    GetRecord(cells, 4, 0, true)->SetContent(Parse(u"4:4+1"));
    cells->Sheet()->SetContent(Parse(u"0"));
  }
  void RunCases(std::initializer_list<const char16_t*> lines) {
    for (const char16_t* l : lines) EXPECT_NE(Run(l).substr(0, 5), "error") << Narrow(l);
  }
};

TEST_F(SheetRecords, WrittenAndReadIntoAFreshInstanceTheSheetIsTheSame) {
  Fill();
  std::vector<Record> records = WriteAll(&app_->header);
  ASSERT_GE(records.size(), 5u);
  EXPECT_EQ(records[0].bytes.size(), CELLS_BLOCK_BYTES);
  Loaded l = ReadAll(records);
  ASSERT_TRUE(l.ok);
  auto* fresh = static_cast<CSpreadsheetCells*>(l.header.state);
  for (TableKind kind : {TableKind::Columns, TableKind::Rows, TableKind::Cells})
    EXPECT_EQ(Masked(fresh, kind), Masked(Cells(), kind));
  // Every value, name and format came back.
  for (TableKind kind : {TableKind::Columns, TableKind::Rows, TableKind::Cells}) {
    for (uint32_t i = 0; i < TableCount(Cells(), kind); ++i) {
      const CalcValue* a = TableRecords(Cells(), kind)[i].Content();
      const CalcValue* b = TableRecords(fresh, kind)[i].Content();
      // Contents are compared by presence and storage size, since their addresses differ.
      EXPECT_EQ(a == nullptr, b == nullptr);
      if (a && b) EXPECT_EQ(ValueStorageSize(a), ValueStorageSize(b));
    }
  }
  EXPECT_EQ(fresh->LastRow(), 7);
  EXPECT_EQ(fresh->LastColumn(), 4);
  EXPECT_EQ(EvaluatingCount(fresh), 0);
  // From the first reload on the same sheet writes the same bytes (the value stream keeps the
  // reference counts it finds).
  std::vector<Record> second = WriteAll(&l.header);
  Loaded l2 = ReadAll(second);
  ASSERT_TRUE(l2.ok);
  std::vector<Record> third = WriteAll(&l2.header);
  ASSERT_EQ(second.size(), third.size());
  // Record 0 is left out because the block carries pointer words that may differ between
  // instances.
  for (size_t n = 1; n < second.size(); ++n) EXPECT_EQ(second[n].bytes, third[n].bytes) << n;
  Release(l2);
  Release(l);
}

TEST_F(SheetRecords, PointerWordsAreClearedOnLoading) {
  Fill();
  std::vector<Record> records = WriteAll(&app_->header);
  // Stale handles in every pointer word of the block and of the records.
  for (uint32_t offset : {40u, 84u, 92u, 100u, 120u, 136u}) SetStateWordAt(records[0].bytes.data(), offset, 1);
  for (size_t t = 2; t <= 4; ++t)
    for (size_t i = 0; i + CELL_RECORD_BYTES <= records[t].bytes.size(); i += CELL_RECORD_BYTES)
      SetStateWordAt(records[t].bytes.data() + i, 0, 1);
  Loaded l = ReadAll(records);
  ASSERT_TRUE(l.ok);
  auto* fresh = static_cast<CSpreadsheetCells*>(l.header.state);
  EXPECT_EQ(TableCount(fresh, TableKind::Cells), TableCount(Cells(), TableKind::Cells));
  Release(l);
}

// One way to damage good records. The spoil functions capture nothing, so plain function pointers
// can hold them, and each edits its own copy of the records.
struct HostileCase {
  const char* what;
  void (*spoil)(std::vector<Record>&);
  uint32_t cellsLeft;  // records of the cell table after loading
};

TEST_F(SheetRecords, HostileTablesAreEmptiedWithoutACrash) {
  Fill();
  const std::vector<Record> good = WriteAll(&app_->header);
  const uint32_t cellCount = TableCount(Cells(), TableKind::Cells);
  // Words are little-endian: 0x11, 0x27 is 0x2711, or 10,001, one row past the limit, and 0xFF,
  // 0x00 makes the count 255. Swapping 36 bytes exchanges the first two records.
  const HostileCase cases[] = {
      {"a truncated table record", [](std::vector<Record>& r) { r[4].bytes.resize(r[4].bytes.size() - 1); }, 0},
      {"a count above the capacity",
       [](std::vector<Record>& r) { r[0].bytes[96] = 0xFF; r[0].bytes[97] = 0x00; }, 0},
      {"unsorted records",
       [](std::vector<Record>& r) { std::swap_ranges(r[4].bytes.begin(), r[4].bytes.begin() + 36, r[4].bytes.begin() + 36); }, 0},
      {"a row above 10,000", [](std::vector<Record>& r) { r[4].bytes[4] = 0x11; r[4].bytes[5] = 0x27; }, 0},
      {"fewer content records than records", [](std::vector<Record>& r) { r.resize(r.size() - 3); }, 5},
      {"a block of the wrong size", [](std::vector<Record>& r) { r[0].bytes.push_back(0); }, 0},
  };
  for (const HostileCase& c : cases) {
    std::vector<Record> records = good;
    c.spoil(records);
    Loaded l = ReadAll(records);
    // Two outcomes pass: the block was refused and no state is left, or the state stands and its
    // cell table has the expected count.
    if (l.header.state) {
      auto* fresh = static_cast<CSpreadsheetCells*>(l.header.state);
      // Only whether cellsLeft is zero matters here: nonzero asks for the full cellCount, zero for
      // an empty table.
      EXPECT_EQ(TableCount(fresh, TableKind::Cells), c.cellsLeft ? cellCount : 0u) << c.what;
    } else {
      EXPECT_FALSE(l.ok) << c.what;
    }
    Release(l);
  }
}

TEST_F(SheetRecords, TheSheetSurvivesAFlushAndAReload) {
  Fill();
  ASSERT_EQ(Run(u"B1"), "10");
  app_->flags |= APP_FLAG_STATE_CHANGED;
  CAppInstance::Flush(app_);
  CAppInstance::Unload(app_);
  // After the unload the answer has to come from the saved records: 10 needs both A1's 5 and B1's
  // formula, and "twice" needs B1's name.
  EXPECT_EQ(Run(u"B1"), "10");
  EXPECT_EQ(Run(u"twice"), "10");
  EXPECT_EQ(Run(u"C3"), "\"text\"");
}

}  // namespace
}  // namespace sheettest
