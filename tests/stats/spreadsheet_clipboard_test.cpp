// Copied cells as the clipboard block: pasted as values, formulas or formats into a selection or
// a block at the cursor, read back by an independent reader of the layout, and malformed blocks
// refused whole.
#include <cstring>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>

#include "apps/stats/spreadsheet/sheetclipboard.h"
#include "apps/stats/spreadsheet/sheetentry.h"
#include "core/entry/clipboard.h"
#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "spreadsheet_fixture.h"
#include "tests/support/oracle.h"
#include "ui/services/clipboardtext.h"

namespace sheettest {
namespace {

using namespace spreadsheet;

class SheetClipboard : public SheetTest {
 protected:
  std::string Value(int32_t row, int32_t column) {
    CalcValue* v = EvaluateCell(app_, row, column);
    std::string out;
    if (v && !IsEmptyCellValue(v)) {
      char16_t* t = ObjectToText(v, -1, -1, 0);
      out = Narrow(t ? t : u"?");
      MemFree(t);
    }
    if (v) ValueDestroyIfUnused(v);
    return out;
  }
  std::string Entry(int32_t row, int32_t column) {
    char16_t* t = CellEntryText(GetRecord(Cells(), row, column, false), nullptr);
    std::string out = t ? Narrow(t) : "";
    MemFree(t);
    return out;
  }
  void Select(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(CELLS_CURSOR_ROW, r1);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, c1);
    SetAnchor(Cells(), r1, c1, 0);
    SetEnd(Cells(), r2, c2);
  }
  void Cursor(int32_t row, int32_t column) {
    Cells()->SetI32(CELLS_SELECTION_ACTIVE, 0);
    Cells()->SetI32(CELLS_CURSOR_ROW, row);
    Cells()->SetI32(CELLS_CURSOR_COLUMN, column);
  }
  // The block of the current selection, as bytes.
  std::vector<uint8_t> Copy() {
    uint32_t bytes = 0;
    void* block = BuildClipboardBlock(app_, &bytes);
    EXPECT_NE(block, nullptr);
    std::vector<uint8_t> out(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + bytes);
    MemFree(block);
    return out;
  }
  bool Paste(const std::vector<uint8_t>& block, int32_t mode) {
    return PasteClipboardBlock(app_, block.data(), block.size(), mode);
  }
};

TEST_F(SheetClipboard, OneCellFillsASelectedBlockAndOneRowRepeatsDown) {
  Run(u"A1:=7");
  Cursor(1, 1);
  const std::vector<uint8_t> one = Copy();
  Select(3, 3, 5, 5);
  ASSERT_TRUE(Paste(one, PASTE_VALUES));
  for (int32_t r = 3; r <= 5; ++r)
    for (int32_t c = 3; c <= 5; ++c) EXPECT_EQ(Value(r, c), "7") << r << "," << c;
  EXPECT_EQ(Value(6, 3), "");
  // A one-row block repeats along the destination's rows.
  Run(u"A2:=1");
  Run(u"B2:=2");
  Select(2, 1, 2, 2);
  const std::vector<uint8_t> row = Copy();
  Select(10, 1, 12, 2);
  ASSERT_TRUE(Paste(row, PASTE_VALUES));
  for (int32_t r = 10; r <= 12; ++r) {
    EXPECT_EQ(Value(r, 1), "1");
    EXPECT_EQ(Value(r, 2), "2");
  }
}

TEST_F(SheetClipboard, FormulasMoveByTheOffsetAndValuesPasteWhatWasComputed) {
  Run(u"A1:=3");
  Run(u"A2:=4");
  Cursor(1, 2);
  CommitEntry(app_, u"=A1*2", {});
  Cursor(1, 2);
  const std::vector<uint8_t> block = Copy();
  Cursor(2, 2);  // no selection: a block of the clipboard's size at the cursor
  ASSERT_TRUE(Paste(block, PASTE_FORMULAS));
  EXPECT_EQ(Entry(2, 2), "=A2*2");
  EXPECT_EQ(Value(2, 2), "8");
  EXPECT_NE(Cells()->I32(CELLS_SELECTION_ACTIVE), 0);  // the pasted block is selected
  Cursor(1, 4);
  ASSERT_TRUE(Paste(block, PASTE_VALUES));
  EXPECT_EQ(Entry(1, 4), "6");
}

TEST_F(SheetClipboard, FormatsCopySizeAndFieldsAndAMissingSourceResetsThem) {
  CellRecord* a1 = GetRecord(Cells(), 1, 1, true);
  a1->SetU16(RECORD_FILL_COLOUR, 0x7C00);
  a1->bytes[RECORD_FONT_SIZE] = 3;
  a1->SetSize(42);
  Run(u"A1:=1");
  Select(1, 1, 1, 2);  // B1 has no record
  const std::vector<uint8_t> block = Copy();
  CellRecord* d2 = GetRecord(Cells(), 1, 5, true);
  d2->SetU16(RECORD_FILL_COLOUR, 0x03E0);
  Run(u"D1:=9");
  Run(u"E1:=8");
  Select(1, 4, 1, 5);
  ASSERT_TRUE(Paste(block, PASTE_FORMATS));
  const CellRecord* d = GetRecord(Cells(), 1, 4, false);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->U16(RECORD_FILL_COLOUR), 0x7C00);
  EXPECT_EQ(d->I8(RECORD_FONT_SIZE), 3);
  EXPECT_EQ(d->Size(), 42);
  EXPECT_EQ(Value(1, 4), "9");  // formats only: the content stays
  EXPECT_EQ(GetRecord(Cells(), 1, 5, false)->U16(RECORD_FILL_COLOUR), NO_COLOUR);  // reset to unset
  // Values mode: the cell without a source record loses its content.
  Select(1, 4, 1, 5);
  ASSERT_TRUE(Paste(block, PASTE_VALUES));
  EXPECT_EQ(Value(1, 4), "1");
  EXPECT_EQ(Value(1, 5), "");
}

TEST_F(SheetClipboard, AnIndependentReaderReadsTheBlocksBytes) {
  Run(u"A1:=5");
  Run(u"A2:=\"hi\"");
  GetRecord(Cells(), 2, 1, true)->SetName(u"greet", 5);
  Select(1, 1, 2, 1);
  const std::vector<uint8_t> block = Copy();
  const std::string path = testsupport::TempCaseFile("t5-clip");
  {
    std::ofstream out(path);
    for (uint8_t b : block) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/clip_block.py", path);
  std::remove(path.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output,
            "head 2 1 " + std::to_string(block.size() - 12) + " 1\n"
            "text {5,\"hi\"}\n"
            "header 1 2 1 1 2 0\n"
            "record 3 1 1 -1 - real real\n"
            "record 3 2 1 -1 greet string:hi string:hi\n"
            "end 1\n");
}

// Whatever the clipboard holds, a block that does not read is refused and the sheet is unchanged.
TEST_F(SheetClipboard, MalformedBlocksChangeNothing) {
  Run(u"A1:=5");
  Run(u"B1:=QUOTE(A1+1)");
  Run(u"A2:=\"text\"");
  Select(1, 1, 2, 2);
  const std::vector<uint8_t> good = Copy();
  Run(u"C5:=1");
  Select(5, 3, 6, 4);
  auto snapshot = [&] {
    std::string s;
    for (int32_t r = 1; r <= 7; ++r)
      for (int32_t c = 1; c <= 5; ++c) s += Entry(r, c) + "|";
    return s + std::to_string(TableCount(Cells(), TableKind::Cells));
  };
  const std::string before = snapshot();
  std::mt19937 random(130);
  int refused = 0;
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> b = good;
    switch (i % 5) {
      case 0: b.resize(random() % b.size()); break;  // truncated
      case 1: {  // a length past the end
        const uint32_t length = static_cast<uint32_t>(b.size() - 12 + 1 + random() % 1000);
        std::memcpy(b.data() + 8, &length, 4);
        break;
      }
      case 2: {  // a record count too large
        for (size_t k = 12; k + 1 < b.size(); k += 2)
          if (b[k] == 0 && b[k + 1] == 0) {
            size_t header = k + 2;
            if (((header - 12) / 2) % 2) header += 2;
            const uint16_t count = static_cast<uint16_t>(5 + random() % 60000);
            std::memcpy(b.data() + header + 8, &count, 2);
            break;
          }
        break;
      }
      default: {  // broken bytes in the records and their value streams
        const size_t from = b.size() / 2;
        for (int k = 0; k < 1 + i % 7; ++k) b[from + random() % (b.size() - from)] = static_cast<uint8_t>(random());
        break;
      }
    }
    if (!Paste(b, PASTE_FORMULAS | PASTE_FORMATS))
      ++refused;
    else
      // A block that still reads is a sound one: put the sheet back for the next round.
      for (int32_t r = 5; r <= 6; ++r)
        for (int32_t c = 3; c <= 4; ++c)
          if (CellRecord* rec = FindRecord(Cells(), TableKind::Cells, r, c, false))
            RemoveRecord(Cells(), TableKind::Cells, rec);
    if (i % 5 != 3 && i % 5 != 4) {
      EXPECT_EQ(snapshot(), before) << i;
    }
    Run(u"C5:=1");
    Select(5, 3, 6, 4);
  }
  EXPECT_GE(refused, 1200);
}

// The copied block on the calculator's clipboard: the clipboard list's text form of it, through
// the entry links the system installs, lists each cell's content.
TEST_F(SheetClipboard, ACopiedBlocksTextReachesTheClipboardList) {
  const EntryLinks saved = GetEntryLinks();
  InstallClipboardText();
  Run(u"A1:=5");
  Run(u"A2:=QUOTE(A1*2)");
  Run(u"A3:=\"ab\"");
  Select(1, 1, 3, 1);
  uint32_t bytes = 0;
  void* block = BuildClipboardBlock(app_, &bytes);
  ASSERT_NE(block, nullptr);
  ClipboardSetBlock(core_.get(), block, 1, 0);
  ASSERT_EQ(core_->clipboard, block);
  bool made = false;
  const char16_t* text = ClipboardTextForm(core_->clipboard, &made);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Narrow(text), "{ 5, A1*2, \"ab\" }");
  if (made) MemFree(const_cast<char16_t*>(text));
  MemFree(core_->clipboard);
  core_->clipboard = nullptr;
  InstallEntryLinks(saved);
}

}  // namespace
}  // namespace sheettest
