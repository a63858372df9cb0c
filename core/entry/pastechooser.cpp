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
struct PasteBlock {
  int32_t count;
  const char16_t* texts[CORE_TEXT_SLOTS];
};
PasteBlock* g_paste = nullptr;

PasteBlock* BuildBlock(const CalcState* core) {
  const char16_t* sources[CORE_TEXT_SLOTS] = {};
  int32_t count = 0;
  bool made = false;
  const char16_t* clip = ClipboardTextForm(core->clipboard, &made);
  if (clip && *clip) sources[count++] = clip;
  for (int i = 1; i < CORE_TEXT_SLOTS; ++i)
    if (core->textSlots[i] && core->textSlots[i][0]) sources[count++] = core->textSlots[i];
  size_t bytes = sizeof(PasteBlock);
  for (int32_t i = 0; i < count; ++i) bytes += (WideLength(sources[i]) + 1) * sizeof(char16_t);
  auto* block = count ? static_cast<PasteBlock*>(MemAlloc(bytes)) : nullptr;
  if (block) {
    block->count = count;
    auto* at = reinterpret_cast<char16_t*>(block + 1);
    for (int32_t i = 0; i < count; ++i) {
      size_t units = WideLength(sources[i]) + 1;
      std::memcpy(at, sources[i], units * sizeof(char16_t));
      block->texts[i] = at;
      at += units;
    }
  }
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

const char16_t* const* PasteChooserTexts(int32_t* count) {
  *count = g_paste ? g_paste->count : 0;
  return g_paste ? g_paste->texts : nullptr;
}
