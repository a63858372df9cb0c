// The clipboard: one block in the core object, a 12-byte head (kind, sub-kind, length in bytes of
// what follows) and its contents. Kind 0 is a UTF-16 text with its terminator; the equation writer
// (kind 1) and the spreadsheet (kind 2, sub-kind 1) make the text form of their blocks on demand.
#pragma once

#include <cstdint>

class CalcState;

constexpr uint32_t CLIPBOARD_KIND_TEXT = 0;
constexpr uint32_t CLIPBOARD_KIND_FORMULA = 1;
constexpr uint32_t CLIPBOARD_KIND_CELLS = 2;

// An empty or null text empties the clipboard; otherwise the block holds a copy of it and, unless
// quiet, the copy icon flashes. With freeText the given heap text is freed in both cases.
void ClipboardSetText(CalcState* core, const char16_t* text, int32_t freeText, int32_t quiet);
// A whole block put in place. Null, or a block whose text form is null or empty, empties the
// clipboard (the block freed when taken; no icon). Otherwise the core keeps the block itself
// (take) or a copy of its head and contents; unless quiet, the copy icon flashes.
void ClipboardSetBlock(CalcState* core, void* block, int32_t take, int32_t quiet);

// The text form of a clipboard block: *made is set when it is a heap text the caller must free.
// Null for a null block, a block without one, or a text that does not end inside the block.
const char16_t* ClipboardTextForm(const void* block, bool* made);
// Kind of the clipboard block; −1 for an empty clipboard.
int32_t ClipboardKind(const CalcState* core);

// 1 for a non-empty clipboard, plus 1 for every non-empty recent entry (0 to 5).
int32_t CountPasteSources(const CalcState* core);
