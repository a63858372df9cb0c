// The class poll record that a computer's 0xF3 carries: any bytes give either nothing or a record
// copied from inside them (the empty 4-byte one, or one whose size field lies in 80..n with the
// answered flag and the pointer slot cleared), whose text and answer are read within its size, and
// which the core object takes and frees.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "link/polls.h"

namespace {

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CalcState* core = new CalcState;
  if (size > 65536) return 0;
  // The payload in a buffer of its own length, so that a read past it is seen.
  std::vector<uint8_t> payload(data, data + size);
  auto* record = static_cast<uint8_t*>(ParsePollRecord(payload.data(), uint32_t(payload.size())));
  if (!record) return 0;
  if (Word(payload.data()) == 0) {
    if (Word(record) != 0) std::abort();
  } else {
    const uint32_t n = Word(record + POLL_SIZE_OFFSET);
    if (n < POLL_RECORD_MIN_BYTES || n > size || Word(record + POLL_POINTER_SLOT) != 0 ||
        (record[69] & POLL_FLAG_ANSWERED) || std::memcmp(record, payload.data(), 69) != 0)
      std::abort();
    // The text stays inside the record; the answer to it carries it back whole.
    char16_t* text = PollText(record);
    if (!text || WideLength(text) > (n - POLL_TEXT_OFFSET) / 2) std::abort();
    uint32_t answerBytes = 0;
    uint8_t* answer = BuildPollAnswer(record, text, &answerBytes);
    if (!answer || answerBytes != POLL_TEXT_OFFSET + 2 * (WideLength(text) + 1) ||
        Word(answer + POLL_SIZE_OFFSET) != answerBytes || !(answer[0] & POLL_ANSWER_MARK))
      std::abort();
    MemFree(answer);
    MemFree(text);
  }
  CalcState::SetCurrentPoll(core, record);
  CalcState::SetCurrentPoll(core, nullptr);
  return 0;
}
