/*
 * Turns the selected cells into a self-contained byte block and pastes such a block back into a
 * sheet. BuildClipboardBlock writes a text form followed by one record per cell, with its formula
 * and computed value as streams. ParseClipboardBlock reads those bytes under bounds checks into a
 * ClipBlock, which holds references to the values it read. PasteClipboardBlock parses the whole
 * block before it writes to any cell, then fills the destination by paste mode and empties the
 * sheet's cache.
 */
#include "apps/stats/spreadsheet/sheetclipboard.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellformulas.h"
#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "language/printer/printer.h"
#include "language/stream/valuestream.h"
#include "numbers/errorobject.h"

namespace spreadsheet {
namespace {

constexpr uint32_t HEADER_WORDS = 6;

// Put together byte by byte, low byte first, so the data needs no alignment and the host's byte
// order does not matter.
uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
bool PutStream(std::vector<uint8_t>& out, const CalcValue* value) {
  const uint32_t size = ValueStorageSize(value);
  // Kept as an offset because resize may move the buffer.
  const size_t at = out.size();
  out.resize(at + size);
  // The writer must stop exactly where the announced size ends; otherwise a reader would look for
  // the next record in the wrong place.
  return WriteValueToStream(value, out.data() + at) == out.data() + at + size;
}

void Release(CalcValue*& v) {
  if (v) ValueRelease(v);
  v = nullptr;
}

// Reads one stream inside [*at, end): false when it runs past the end or does not read.
bool TakeStream(const uint8_t** at, const uint8_t* end, CalcValue** out) {
  // The reader gets the bytes left as its limit and moves *at past the stream, ready for the next
  // one.
  uint32_t remaining = static_cast<uint32_t>(end - *at);
  CalcValue* v = ReadValueFromStream(&remaining, at);
  if (!v || ValueIsError(v)) {
    if (v) ValueDestroyIfUnused(v);
    return false;
  }
  // This reference is the one that ~ClipBlock gives back.
  ValueAddRef(v);
  *out = v;
  return true;
}

}  // namespace

ClipBlock::~ClipBlock() {
  for (ClipRecord& r : records) {
    Release(r.content);
    Release(r.value);
  }
}

int32_t PasteModeOfChoice(int32_t choice) {
  static constexpr int32_t MODES[5] = {PASTE_VALUES, PASTE_FORMULAS, PASTE_FORMATS, PASTE_VALUES | PASTE_FORMATS,
                                       PASTE_FORMULAS | PASTE_FORMATS};
  // Choice 3 gives 1 | 4 = 5, and a choice outside 0 to 4 acts like the last entry, 2 | 4 = 6.
  return choice >= 0 && choice < 5 ? MODES[choice] : MODES[4];
}

void* BuildClipboardBlock(CAppInstance* app, uint32_t* bytes) {
  CSpreadsheetCells* cells = CellsOf(app);
  if (!cells) return nullptr;
  const CellSelection s = GetSelection(cells);
  const int32_t rows = s.lastRow - s.firstRow + 1, columns = s.lastColumn - s.firstColumn + 1;
  // The values as text: one value alone, else a list of rows.
  std::u16string text;
  std::vector<uint8_t> records;
  uint32_t count = 0, items = 0;
  for (int32_t r = s.firstRow; r <= s.lastRow; ++r) {
    std::u16string row;
    for (int32_t c = s.firstColumn; c <= s.lastColumn; ++c) {
      // Works on a copy, since the flags written into it below must not reach the sheet's own
      // record.
      CellRecord record;
      const CellRecord* own = GetRecord(cells, r, c, false);
      if (own)
        record = *own;
      else
        InitRecord(&record, static_cast<uint16_t>(r), static_cast<uint16_t>(c));
      CalcValue* content = own ? own->Content() : nullptr;
      // Row 0 and column 0 hold headings and have no value to compute.
      CalcValue* value = r > 0 && c > 0 ? EvaluateCell(app, r, c) : nullptr;
      // Held until the value has been printed and streamed, then released before the error return
      // so that neither path leaks it.
      if (value) ValueAddRef(value);
      const bool hasValue = value && !IsEmptyCellValue(value) && !ValueIsError(value);
      // The limit applies to the text alone: past 999 cells the records go on. An empty cell or an
      // error still takes its place between the commas.
      if (items < CLIP_TEXT_ITEMS) {
        char16_t* printed = hasValue ? ObjectToText(value, -1, -1, -1) : nullptr;
        if (c > s.firstColumn) row += u",";
        row += printed ? printed : u"";
        MemFree(printed);
        ++items;
      }
      const uint32_t flags = (content ? CLIP_HAS_CONTENT : 0) | (hasValue ? CLIP_HAS_VALUE : 0);
      // The content field becomes the flag word, telling the parser which streams follow; the
      // sheet's own content field is not carried into the block.
      record.bytes[RECORD_CONTENT] = static_cast<uint8_t>(flags);
      record.bytes[1] = record.bytes[2] = record.bytes[3] = 0;
      record.SetU16(RECORD_ROW, static_cast<uint16_t>(r));
      record.SetU16(RECORD_COLUMN, static_cast<uint16_t>(c));
      records.insert(records.end(), record.bytes, record.bytes + CELL_RECORD_BYTES);
      bool ok = true;
      if (content) ok = PutStream(records, content);
      if (hasValue && ok) ok = PutStream(records, value);
      if (value) ValueRelease(value);
      if (!ok) return nullptr;
      ++count;
    }
    if (r > s.firstRow) text += u",";
    // Two rows of two give {{1,2},{3,4}}, a single column gives {1,2,3}, and one cell gives its
    // bare value.
    text += columns > 1 ? u"{" + row + u"}" : row;
  }
  if (rows * columns > 1) text = u"{" + text + u"}";
  // A lone cell without a printable value still yields one blank, so the text is not empty.
  if (text.empty() || text == u"{}") text = u" ";
  std::vector<uint8_t> out;
  PutU32(out, CLIPBOARD_KIND_CELLS);
  PutU32(out, CLIP_SUB_KIND);
  PutU32(out, 0);  // the length, below
  for (char16_t u : text) PutU16(out, u);
  PutU16(out, 0);
  // Text and terminator must fill an even number of units: "12" needs 3, so a zero unit is added.
  // This keeps the words and the first record at a multiple of four bytes.
  if ((text.size() + 1) % 2) PutU16(out, 0);
  PutU16(out, static_cast<uint32_t>(columns));
  PutU16(out, static_cast<uint32_t>(rows));
  PutU16(out, static_cast<uint32_t>(s.firstRow));
  PutU16(out, static_cast<uint32_t>(s.firstColumn));
  PutU16(out, count);
  PutU16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  // Counts what follows the head. One cell with neither content nor value gives 4 bytes of text,
  // 12 of words and a 36-byte record: length 52 in a block of 64. It is patched in here because
  // the total is known only now.
  const uint32_t length = static_cast<uint32_t>(out.size() - CLIP_HEAD_BYTES);
  for (int k = 0; k < 4; ++k) out[8 + k] = static_cast<uint8_t>(length >> (8 * k));
  auto* block = static_cast<uint8_t*>(MemAlloc(out.size()));
  if (!block) return nullptr;
  std::memcpy(block, out.data(), out.size());
  if (bytes) *bytes = static_cast<uint32_t>(out.size());
  return block;
}

bool ParseClipboardBlock(const void* data, size_t available, ClipBlock* out) {
  const auto* base = static_cast<const uint8_t*>(data);
  if (!base || available < CLIP_HEAD_BYTES || U32(base) != CLIPBOARD_KIND_CELLS) return false;
  const uint32_t length = U32(base + 8);
  // Subtracting is sound because available was checked against the head size first; adding the
  // head to a huge length could wrap around.
  if (length > available - CLIP_HEAD_BYTES) return false;
  const uint8_t* end = base + CLIP_HEAD_BYTES + length;
  const uint8_t* at = base + CLIP_HEAD_BYTES;
  // The text: units up to the terminator, padded to an even count.
  size_t units = 0;
  for (;; ++units) {
    // Tests that the unit fits before reading it, so text without a terminator ends in a refusal.
    if (at + 2 * (units + 1) > end) return false;
    if ((at[2 * units] | at[2 * units + 1] << 8) == 0) break;
  }
  units += 1;
  if (units % 2) ++units;
  if (static_cast<size_t>(end - at) < 2 * units + 2 * HEADER_WORDS) return false;
  at += 2 * units;
  // Reads through the current position of at, so the words must all be fetched before at moves on
  // to the records.
  auto word = [&](uint32_t i) { return static_cast<int32_t>(at[2 * i] | at[2 * i + 1] << 8); };
  out->columns = word(0);
  out->rows = word(1);
  out->firstRow = word(2);
  out->firstColumn = word(3);
  const int32_t count = word(4);
  out->mode = word(5);
  at += 2 * HEADER_WORDS;
  // One more than the sheet's size is allowed because a selection may include heading row 0 or
  // column 0.
  if (out->columns < 1 || out->rows < 1 || out->columns > MAX_COLUMNS + 1 || out->rows > MAX_ROWS + 1) return false;
  // Every record takes at least its 36 bytes: a count the rest cannot hold is refused at once.
  if (static_cast<size_t>(count) > static_cast<size_t>(end - at) / CELL_RECORD_BYTES) return false;
  out->records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Checked again for each record, since the streams already read have used up part of the space
    // that the count check assumed.
    if (static_cast<size_t>(end - at) < CELL_RECORD_BYTES) return false;
    ClipRecord r;
    std::memcpy(r.record.bytes, at, CELL_RECORD_BYTES);
    at += CELL_RECORD_BYTES;
    const uint32_t flags = r.record.bytes[RECORD_CONTENT];
    // These bytes held the flags, and must not be taken for content once the record is in memory.
    std::memset(r.record.bytes + RECORD_CONTENT, 0, 4);
    // Stored before its streams are read, so if a later one fails, the values already taken are
    // released with the block.
    out->records.push_back(r);
    ClipRecord& kept = out->records.back();
    if (kept.record.Row() > MAX_ROWS || kept.record.Column() > MAX_COLUMNS) return false;
    if ((flags & CLIP_HAS_CONTENT) && !TakeStream(&at, end, &kept.content)) return false;
    if ((flags & CLIP_HAS_VALUE) && !TakeStream(&at, end, &kept.value)) return false;
  }
  return true;
}

bool PasteClipboardBlock(CAppInstance* app, const void* data, size_t available, int32_t mode) {
  CSpreadsheetCells* cells = CellsForChange(app);
  ClipBlock block;
  if (!cells || !ParseClipboardBlock(data, available, &block)) return false;
  const bool hadSelection = cells->I32(CELLS_SELECTION_ACTIVE) != 0;
  CellSelection d = GetSelection(cells);
  // Without a selection the block keeps its own size, clipped at the sheet's edge: 3 rows by 2
  // columns at row 10, column 4 cover rows 10 to 12 and columns 4 to 5.
  if (!hadSelection) {
    d.lastRow = std::min(MAX_ROWS, d.firstRow + block.rows - 1);
    d.lastColumn = std::min(MAX_COLUMNS, d.firstColumn + block.columns - 1);
  }
  // A block of 1 row by 3 columns pasted into 2 by 4 fills both rows, but the fourth column has no
  // source and gets null.
  auto source = [&](int32_t i, int32_t j) -> const ClipRecord* {
    // One row (column) repeats along the destination's rows (columns).
    const int32_t si = block.rows == 1 ? 0 : i, sj = block.columns == 1 ? 0 : j;
    if (si >= block.rows || sj >= block.columns) return nullptr;
    const int32_t row = block.firstRow + si, column = block.firstColumn + sj;
    for (const ClipRecord& r : block.records)
      if (r.record.Row() == row && r.record.Column() == column) return &r;
    return nullptr;
  };
  for (int32_t r = d.firstRow; r <= d.lastRow; ++r)
    for (int32_t c = d.firstColumn; c <= d.lastColumn; ++c) {
      const ClipRecord* s = source(r - d.firstRow, c - d.firstColumn);
      CellRecord* target = GetRecord(cells, r, c, true);
      if (!target) continue;
      if (mode & (PASTE_VALUES | PASTE_FORMULAS)) {
        // Destination cells beyond the block are emptied, not skipped.
        if (!s) {
          target->SetContent(nullptr);
        } else if (mode & PASTE_VALUES) {
          target->SetContent(s->value);
        } else if (s->content) {
          // References move by the distance between source and target: a formula copied from row 2
          // to row 5 shifts by 3 rows. If shifting fails, the cell keeps its content.
          CalcValue* shifted =
              ShiftReferences(cells, s->content, r - s->record.Row(), c - s->record.Column());
          if (shifted && !ValueIsError(shifted)) {
            // Holding a reference across SetContent keeps the new value alive during the call, and
            // the release afterwards drops only this hold.
            ValueAddRef(shifted);
            target->SetContent(shifted);
            ValueRelease(shifted);
          }
        } else {
          target->SetContent(nullptr);
        }
      }
      if (mode & PASTE_FORMATS) {
        CellRecord fresh;
        InitRecord(&fresh, 0, 0);
        // A cell without a source takes the formats of a newly initialised record, so old
        // formatting does not remain.
        const CellRecord& from = s ? s->record : fresh;
        // Size and every format field; content, place and name stay.
        target->SetSize(from.Size());
        std::memcpy(target->bytes + RECORD_NUMBER_FORMAT, from.bytes + RECORD_NUMBER_FORMAT,
                    CELL_RECORD_BYTES - RECORD_NUMBER_FORMAT);
      }
    }
  EmptyCache(cells);
  // The pasted area becomes the selection; one that already existed is left as it was.
  if (!hadSelection) {
    SetAnchor(cells, d.firstRow, d.firstColumn, 0);
    SetEnd(cells, d.lastRow, d.lastColumn);
  }
  cells->SetI32(CELLS_FLAGS, cells->I32(CELLS_FLAGS) | 2);  // the next movement drops it
  return true;
}

}  // namespace spreadsheet
