/*
 * Keeps the clipboard as one heap block owned by the core object, with a null pointer standing for
 * empty. Both setters store a block only after finding text in it, so kind and paste count need
 * test no more than the pointer. Replacing the contents either resizes the old block or frees it,
 * so pointers into the earlier contents do not outlive a setter call.
 */
#include "core/entry/clipboard.h"

#include <cstring>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "core/stringutil.h"

namespace {

constexpr size_t KIND_OFFSET = 0;
constexpr size_t SUB_KIND_OFFSET = 4;
constexpr size_t LENGTH_OFFSET = 8;
static_assert(CLIPBOARD_HEAD_BYTES == 12);

uint32_t Word(const void* block, size_t offset) { return ReadU32Le(static_cast<const uint8_t*>(block) + offset); }

void Empty(CalcState* core) {
  MemFree(core->clipboard);
  core->clipboard = nullptr;
}

void FlashUnlessQuiet(int32_t quiet) {
  if (!quiet && GetEntryLinks().flashCopyIcon) GetEntryLinks().flashCopyIcon();
}

// Kind 2 with any other sub-kind is read as plain text, just like kind 0.
bool TextFormMadeByOwner(const void* block) {
  uint32_t kind = Word(block, KIND_OFFSET);
  return kind == CLIPBOARD_KIND_FORMULA || (kind == CLIPBOARD_KIND_CELLS && Word(block, SUB_KIND_OFFSET) == 1);
}

}  // namespace

const char16_t* ClipboardTextForm(const void* block, bool* made) {
  *made = false;
  if (!block) return nullptr;
  if (TextFormMadeByOwner(block)) {
    if (!GetEntryLinks().clipboardBlockText) return nullptr;
    char16_t* text = GetEntryLinks().clipboardBlockText(block);
    *made = text != nullptr;
    return text;
  }
  // The block may come from a stored file: the text counts only when it ends inside the block.
  const auto* text = reinterpret_cast<const char16_t*>(static_cast<const uint8_t*>(block) + CLIPBOARD_HEAD_BYTES);
  // An odd last byte is dropped: a length of 7 leaves 3 units to search for the terminator.
  size_t units = Word(block, LENGTH_OFFSET) / 2;
  for (size_t i = 0; i < units; ++i)
    if (text[i] == 0) return text;
  return nullptr;
}

void ClipboardSetText(CalcState* core, const char16_t* text, int32_t freeText, int32_t quiet) {
  char16_t* owned = freeText ? const_cast<char16_t*>(text) : nullptr;
  if (!text || !*text) {
    Empty(core);
    MemFree(owned);
    return;
  }
  // The length includes the terminator: AB takes 6 bytes, 18 with the head.
  size_t bytes = (WideLength(text) + 1) * sizeof(char16_t);
  auto* block = static_cast<uint8_t*>(MemRealloc(core->clipboard, CLIPBOARD_HEAD_BYTES + bytes));
  if (block) {
    WriteU32Le(CLIPBOARD_KIND_TEXT, block + KIND_OFFSET);
    WriteU32Le(0, block + SUB_KIND_OFFSET);
    WriteU32Le(uint32_t(bytes), block + LENGTH_OFFSET);
    std::memcpy(block + CLIPBOARD_HEAD_BYTES, text, bytes);
    core->clipboard = block;
  }
  // Released only now, because the copy above reads from it.
  MemFree(owned);
  // Without room the previous contents stay; nothing was copied, so nothing flashes.
  if (block) FlashUnlessQuiet(quiet);
}

void ClipboardSetBlock(CalcState* core, void* block, int32_t take, int32_t quiet) {
  if (!block) {
    Empty(core);
    return;
  }
  bool made = false;
  const char16_t* text = ClipboardTextForm(block, &made);
  bool empty = !text || !*text;
  if (made) MemFree(const_cast<char16_t*>(text));
  if (empty) {
    // Compared before Empty clears the pointer: a block that already is the clipboard is freed
    // there, and a second free must not follow.
    bool current = block == core->clipboard;
    Empty(core);
    if (take && !current) MemFree(block);
    return;
  }
  if (take) {
    // Taking the block that is already in place must not free it.
    if (block != core->clipboard) MemFree(core->clipboard);
    core->clipboard = block;
  } else if (block != core->clipboard) {
    // The caller's block must hold as many bytes as its head states. If the copy finds no room,
    // the old contents stay and no icon flashes.
    size_t bytes = CLIPBOARD_HEAD_BYTES + Word(block, LENGTH_OFFSET);
    auto* copy = static_cast<uint8_t*>(MemRealloc(core->clipboard, bytes));
    if (!copy) return;
    std::memcpy(copy, block, bytes);
    core->clipboard = copy;
  }
  FlashUnlessQuiet(quiet);
}

int32_t ClipboardKind(const CalcState* core) {
  return core->clipboard ? int32_t(Word(core->clipboard, KIND_OFFSET)) : -1;
}

int32_t CountPasteSources(const CalcState* core) {
  int32_t count = core->clipboard ? 1 : 0;
  // Slot 0 is left out of the count.
  for (int i = 1; i < CORE_TEXT_SLOTS; ++i)
    if (core->textSlots[i] && core->textSlots[i][0]) ++count;
  return count;
}
