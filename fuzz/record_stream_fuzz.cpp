// Saved view state read back through the record stream: any bytes, read by a sequence of
// transfers that the first bytes choose, fail cleanly or give terminated texts.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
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
  return 0;
}
