// An app's note record as the note file gives it (plain text, a terminator, the saved formula):
// the note editor opens on any record, reads nothing outside it, and on closing leaves either the
// record it was given or one whose size covers exactly its two terminated parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/formula/formatstate.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/views/eqw5.h"
#include "ui/gfx/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CalcState* core = [] {
    auto* c = new CalcState();
    gCalcState = c;
    return c;
  }();
  (void)core;
  // The record as the note store reads it: its bytes' whole units and one terminator.
  const size_t units = size / 2;
  auto* text = static_cast<char16_t*>(MemAlloc((units + 1) * 2));
  if (!text) return 0;
  if (units) std::memcpy(text, data, units * 2);  // an empty input may come with no buffer
  text[units] = 0;
  AppNote note{uint32_t(units * 2), text, 0};
  FormatState state = DefaultDocumentFormatState();
  state.context = LayoutContext{1, 1, 1, 2, 0, 0, 3};
  state.wrapWidth = -1;
  const int64_t before = CEqw5Node::LiveNodeCount();
  Cbitmap screen(320, 240);
  delete CEqw5::CreateWithRecord(nullptr, &screen, 0, 0, 320, 219, state, &note, u"N", 3, 0);
  if (CEqw5Node::LiveNodeCount() != before) std::abort();
  if (note.dirty) {
    const size_t plain = WideLength(note.text);
    const size_t saved = WideLength(note.text + plain + 1);
    if (note.length != (plain + saved) * 2 + 4) std::abort();
  } else if (note.text != text) {
    std::abort();
  }
  MemFree(note.text);
  return 0;
}
