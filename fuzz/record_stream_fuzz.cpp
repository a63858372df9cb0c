// Saved view state read back through the record stream: any bytes, read by a sequence of
// transfers that the first bytes choose, fail cleanly or give terminated texts; read as a
// chooser's saved position they leave its selection and offset inside its content.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/windows/recordstream.h"

namespace {

struct Fields {
  uint32_t words[4] = {};
  char16_t* texts[4] = {};
  StreamEntry entries[4];
};

void Run(RecordStream* s, const uint8_t* plan, size_t n, Fields* f) {
  for (size_t i = 0; i < n; ++i) {
    const int slot = (plan[i] >> 2) & 3;
    switch (plan[i] & 3) {
      case 0: RecordStream::TransferWord(s, &f->words[slot]); break;
      case 1: RecordStream::TransferText(s, &f->texts[slot]); break;
      default: RecordStream::TransferEntry(s, &f->entries[slot]); break;
    }
  }
}

int32_t g_rows = 0;
int32_t RowCount(CChoose2*, const TChooseItem*) { return g_rows; }
TChooseItem g_row = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"x"; };
  return e;
}();
TChooseItem* Row(CChoose2*, int32_t) { return &g_row; }
const TChooseItem ROWS = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.getEntry = Row;
  d.getCount = RowCount;
  return d;
}();

// The body as a chooser's saved scroll offset and selection.
void RestoreChooser(std::vector<uint8_t>& body, int32_t rows) {
  static CDesktop* desktop = gDesktop ? gDesktop : (gDesktop = new CDesktop(320, 240));
  g_rows = rows;
  CChoose2* c = CChoose2Auto::CreatePopup(desktop, &ROWS, nullptr, 0, 0, nullptr, 0);
  RecordStream s = MakeRecordStream(STREAM_READ, body.data(), static_cast<uint32_t>(body.size()));
  c->ExchangeState(&s);
  const int32_t n = c->Count(), selection = c->Selection();
  if (n == 0 ? selection != CHOOSER_NO_SELECTION : (selection < 0 || selection >= n)) __builtin_trap();
  const int32_t end = c->LastRowBottom() - c->state.visibleHeight;
  if (c->state.scroll < 0 || c->state.scroll > (end > 0 ? end : 0)) __builtin_trap();
  CloseChoosers(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t planLength = data[0] % 16;
  if (size < 1 + planLength) return 0;
  const uint8_t* plan = data + 1;
  std::vector<uint8_t> body(data + 1 + planLength, data + size);
  Fields f;
  RecordStream r = MakeRecordStream(STREAM_READ, body.data(), static_cast<uint32_t>(body.size()));
  Run(&r, plan, planLength, &f);
  // The cursor and the count stay in step, and every text read is terminated within its block.
  if (!RecordStreamFailed(r) && (r.size > body.size() || r.cursor != body.data() + (body.size() - r.size))) {
    __builtin_trap();
  }
  for (char16_t* t : f.texts) {
    if (!t) continue;
    size_t n = 0;
    while (t[n] != 0) ++n;
  }
  for (char16_t* t : f.texts) MemFree(t);
  RestoreChooser(body, (data[0] >> 4) * 3);
  return 0;
}
