/*
 * Gathers the clipboard text and the non-empty recent entries into one heap block and hands its
 * table of pointers to the chooser opened through the entry links. g_paste is the shared state:
 * PasteChooser builds it, PastePick reads from it, and the deletes change the core's own sources
 * and then rebuild it. A pointer from PasteChooserTexts therefore goes stale after a close or a
 * delete, and an index counts only for the block that is current.
 */
#include "core/entry/pastechooser.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/entry/entrylinks.h"
#include "core/entry/typetext.h"
#include "core/eventloop/corelinks.h"
#include "core/memory.h"
#include "core/stringutil.h"

namespace {

// One heap block: the table of text pointers, then the texts it points to.
constexpr int8_t SOURCE_CLIPBOARD = -1;
struct PasteBlock {
  int32_t count;
  const char16_t* texts[CORE_TEXT_SLOTS];
  int8_t sources[CORE_TEXT_SLOTS];  // where each text comes from: the clipboard or a text slot
};
PasteBlock* g_paste = nullptr;

PasteBlock* BuildBlock(const CalcState* core) {
  const char16_t* sources[CORE_TEXT_SLOTS] = {};
  int8_t origins[CORE_TEXT_SLOTS] = {};
  int32_t count = 0;
  bool made = false;
  const char16_t* clip = ClipboardTextForm(core->clipboard, &made);
  if (clip && *clip) {
    origins[count] = SOURCE_CLIPBOARD;
    sources[count++] = clip;
  }
  // Slot 0 is left out: it holds the home view's unfinished entry, not a recent one.
  for (int i = 1; i < CORE_TEXT_SLOTS; ++i)
    if (core->textSlots[i] && core->textSlots[i][0]) {
      origins[count] = int8_t(i);
      sources[count++] = core->textSlots[i];
    }
  // The texts follow the struct, each with its terminator: "ab" and "c" add 3 + 2 units, 10 bytes.
  size_t bytes = sizeof(PasteBlock);
  for (int32_t i = 0; i < count; ++i) bytes += (WideLength(sources[i]) + 1) * sizeof(char16_t);
  // Null means either nothing to list or a failed allocation; callers treat both as no chooser.
  auto* block = count ? static_cast<PasteBlock*>(MemAlloc(bytes)) : nullptr;
  if (block) {
    block->count = count;
    auto* at = reinterpret_cast<char16_t*>(block + 1);
    for (int32_t i = 0; i < count; ++i) {
      size_t units = WideLength(sources[i]) + 1;
      std::memcpy(at, sources[i], units * sizeof(char16_t));
      block->texts[i] = at;
      block->sources[i] = origins[i];
      at += units;
    }
  }
  // Freed only here, because sources[0] still pointed at this text during the copy.
  if (made) MemFree(const_cast<char16_t*>(clip));
  return block;
}

}  // namespace

int32_t PasteChooser(CalcState* core) {
  if (CountPasteSources(core) == 0) return 0;
  if (!Links().getFocus || !Links().getFocus()) return 0;
  const EntryLinks& links = GetEntryLinks();
  if (!links.openPasteChooser) return 0;
  PasteClose(core);
  g_paste = BuildBlock(core);
  if (!g_paste) return 0;
  if (links.openPasteChooser(g_paste->texts, g_paste->count)) return 1;
  // The chooser did not open, so the block goes too: a non-null g_paste stands for an open
  // chooser.
  PasteClose(core);
  return 0;
}

void PastePick(CalcState*, int32_t index) {
  if (!g_paste || index < 0 || index >= g_paste->count) return;
  char16_t text[PASTE_TEXT_MAX_UNITS + 1];
  WideCopyN(text, g_paste->texts[index], PASTE_TEXT_MAX_UNITS + 1);
  // Closing frees the texts (PasteClose): the chosen one was copied first.
  if (GetEntryLinks().closePasteChooser) GetEntryLinks().closePasteChooser();
  TypeTextIntoFocus(text, 0, 0);
}

void PasteClose(CalcState*) {
  MemFree(g_paste);
  g_paste = nullptr;
}

// The open chooser's texts made again from the core → their number.
static int32_t Relist(CalcState* core) {
  MemFree(g_paste);
  g_paste = BuildBlock(core);
  return g_paste ? g_paste->count : 0;
}

int32_t PasteDelete(CalcState* core, int32_t index) {
  if (!g_paste || !core) return 0;
  if (index < 0 || index >= g_paste->count) return g_paste->count;
  const int32_t source = g_paste->sources[index];
  if (source == SOURCE_CLIPBOARD) {
    ClipboardSetBlock(core, nullptr, 0, 1);
  } else {
    MemFree(core->textSlots[source]);
    // Deleting slot 2 of slots 1 to 4 moves 3 to 2 and 4 to 3, which keeps the newest first.
    for (int i = source; i + 1 < CORE_TEXT_SLOTS; ++i) core->textSlots[i] = core->textSlots[i + 1];
    // Without this the last two slots would own the same text, and it would be freed twice.
    core->textSlots[CORE_TEXT_SLOTS - 1] = nullptr;
  }
  return Relist(core);
}

int32_t PasteDeleteAll(CalcState* core) {
  if (!g_paste || !core) return 0;
  ClipboardSetBlock(core, nullptr, 0, 1);
  for (int i = 1; i < CORE_TEXT_SLOTS; ++i) {
    MemFree(core->textSlots[i]);
    core->textSlots[i] = nullptr;
  }
  return Relist(core);
}

const char16_t* const* PasteChooserTexts(int32_t* count) {
  *count = g_paste ? g_paste->count : 0;
  return g_paste ? g_paste->texts : nullptr;
}
