// The clipboard block of copied cells: the 12-byte head {kind 2, sub-kind 1, length of what
// follows}, the values as text (UTF-16, terminated, even units), six 16-bit words {columns, rows,
// first row, first column, record count, paste mode}, then per record 36 bytes (first word: bit 0
// a content stream follows, bit 1 a computed value stream follows; row and column of the source)
// and its streams. A block may come from anywhere: it is checked whole before anything is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "apps/stats/spreadsheet/cellstore.h"

namespace spreadsheet {

constexpr uint32_t CLIP_HEAD_BYTES = 12;
constexpr uint32_t CLIP_SUB_KIND = 1;
constexpr uint32_t CLIP_HAS_CONTENT = 1, CLIP_HAS_VALUE = 2;
constexpr int32_t PASTE_VALUES = 1, PASTE_FORMULAS = 2, PASTE_FORMATS = 4;
constexpr uint32_t CLIP_TEXT_ITEMS = 999;  // the text form reads at most a list's worth of values

// The paste mode word of a paste-chooser position (values, formulas, formats, values and
// formats, formulas and formats).
int32_t PasteModeOfChoice(int32_t choice);

// The block of the selection (the cursor cell when none; the sheet record for the corner): a
// heap block (MemFree), null when memory ran out.
void* BuildClipboardBlock(CAppInstance* app, uint32_t* bytes);

struct ClipRecord {
  CellRecord record;
  CalcValue* content = nullptr;  // held
  CalcValue* value = nullptr;    // held
};
struct ClipBlock {
  int32_t columns = 0, rows = 0, firstRow = 0, firstColumn = 0, mode = 0;
  std::vector<ClipRecord> records;
  ~ClipBlock();
};
// Reads a block of available bytes; false when anything runs past its end or does not read.
bool ParseClipboardBlock(const void* block, size_t available, ClipBlock* out);

// Pastes the block into the selection (or a block of its size at the cursor) in mode; false for a
// malformed block (nothing changed).
bool PasteClipboardBlock(CAppInstance* app, const void* block, size_t available, int32_t mode);

}  // namespace spreadsheet
