// The clipboard block as "calc.settings" brings it back (a 12-byte head whose length word matches
// what follows): putting it in place, its text form, counting and listing the paste sources and a
// pick stay inside the block and lose nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/entry/clipboard.h"
#include "core/entry/entrylinks.h"
#include "core/entry/pastechooser.h"
#include "core/eventloop/corelinks.h"
#include "core/memory.h"
#include "core/stringutil.h"

namespace {

int g_focus;
size_t g_typedUnits;

void Install() {
  CoreLinks links;
  links.getFocus = []() { return reinterpret_cast<Cwindow*>(&g_focus); };
  links.handleEvent = [](Cwindow*, QueueMessage* m) -> int32_t {
    g_typedUnits = WideLength(EventText(m->event));
    return 1;
  };
  InstallCoreLinks(links);
  EntryLinks e;
  e.copyText = []() { return WideDup(u"1+2"); };
  e.openPasteChooser = [](const char16_t* const*, int32_t) -> int32_t { return 1; };
  // The owners' kinds: a text form made from the block's first bytes.
  e.clipboardBlockText = [](const void* block) -> char16_t* {
    uint32_t length = ReadU32Le(static_cast<const uint8_t*>(block) + 8);
    return length ? WideDup(u"made") : nullptr;
  };
  InstallEntryLinks(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CalcState* core = [] {
    Install();
    auto* c = new CalcState;
    gCalcState = c;
    return c;
  }();
  if (size < CLIPBOARD_HEAD_BYTES || size > 4096) return 0;
  auto* block = static_cast<uint8_t*>(MemAlloc(size));
  if (!block) return 0;
  std::memcpy(block, data, size);
  WriteU32Le(uint32_t(size - CLIPBOARD_HEAD_BYTES), block + 8);

  bool made = false;
  const char16_t* text = ClipboardTextForm(block, &made);
  if (text && !made) {
    // A text form of the block's own ends inside it.
    const uint8_t* end = reinterpret_cast<const uint8_t*>(text + WideLength(text));
    if (end + 2 > block + size) std::abort();
  }
  if (made) MemFree(const_cast<char16_t*>(text));

  CalcState::PushRecentText(core);
  ClipboardSetBlock(core, block, data[0] & 1, 1);
  if (!(data[0] & 1)) MemFree(block);
  int32_t sources = CountPasteSources(core);
  if (sources < 0 || sources > CORE_TEXT_SLOTS) std::abort();
  if (PasteChooser(core)) {
    int32_t count = 0;
    PasteChooserTexts(&count);
    g_typedUnits = 0;
    PastePick(core, data[size - 1] % (count + 1));
    if (g_typedUnits > PASTE_TEXT_MAX_UNITS) std::abort();
    PasteClose(core);
  }
  // The clipboard block keeps its head's promise.
  if (core->clipboard && ReadU32Le(static_cast<uint8_t*>(core->clipboard) + 8) + CLIPBOARD_HEAD_BYTES > size)
    std::abort();
  return 0;
}
