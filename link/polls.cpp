/*
 * Turns received poll bytes into an owned record, reads the poll's text out of it, and builds and
 * sends the answer. PollText and BuildPollAnswer take a record that ParsePollRecord accepted,
 * since they read its head without being told a length. The blocks handed out come from MemAlloc,
 * and a null result covers refused input as well as lack of memory.
 */
#include "link/polls.h"

#include <cstring>

#include "core/linkobjects/filemessage.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/menucallbacks/chooserwindows.h"
#include "link/communication.h"
#include "link/pc_link_commands.h"

namespace {

constexpr uint8_t CMD_POLL = 0xF3;

uint32_t ReadWord(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void* ParsePollRecord(const uint8_t* data, uint32_t n) {
  if (!data || n < POLL_EMPTY_RECORD_BYTES) return nullptr;
  if (ReadWord(data) == 0) {
    auto* empty = static_cast<uint8_t*>(MemAlloc(POLL_EMPTY_RECORD_BYTES));
    if (empty) std::memset(empty, 0, POLL_EMPTY_RECORD_BYTES);
    return empty;
  }
  // The size field comes from the peer: the record must hold what it claims.
  if (n < POLL_RECORD_MIN_BYTES) return nullptr;
  const uint32_t size = ReadWord(data + POLL_SIZE_OFFSET);
  // With n = 100, a claimed size of 90 is copied as 90 bytes and the last 10 are dropped; 101 is
  // refused because the copy would read past the input.
  if (size < POLL_RECORD_MIN_BYTES || size > n) return nullptr;
  auto* record = static_cast<uint8_t*>(MemAlloc(size));
  if (!record) return nullptr;
  std::memcpy(record, data, size);
  record[POLL_FLAGS_BYTE] &= uint8_t(~POLL_FLAG_ANSWERED);
  std::memset(record + POLL_POINTER_SLOT, 0, 4);
  return record;
}

char16_t* PollText(const void* record) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  if (!bytes || ReadWord(bytes) == 0) return nullptr;
  // Installed records hold at least their head and their size (ParsePollRecord).
  const uint32_t size = ReadWord(bytes + POLL_SIZE_OFFSET);
  // A size of 86 leaves 3 units, so 8 bytes are allocated with the terminator; an odd last byte is
  // ignored.
  const uint32_t units = (size - uint32_t(POLL_TEXT_OFFSET)) / 2;
  auto* text = static_cast<char16_t*>(MemAlloc((size_t(units) + 1) * 2));
  if (!text) return nullptr;
  uint32_t i = 0;
  for (; i < units; ++i) {
    const uint8_t* p = bytes + POLL_TEXT_OFFSET + 2 * i;
    text[i] = char16_t(p[0] | p[1] << 8);
    if (!text[i]) break;
  }
  text[i] = 0;
  return text;
}

uint8_t* BuildPollAnswer(const void* poll, const char16_t* answer, uint32_t* n) {
  const auto* head = static_cast<const uint8_t*>(poll);
  if (!head || ReadWord(head) == 0 || !n) return nullptr;
  // The terminator counts as a unit: a two-letter answer gives 3 units and a record of 80 + 6 = 86
  // bytes, a null answer 82 bytes.
  const size_t units = (answer ? WideLength(answer) : 0) + 1;
  if (units > (UINT32_MAX - POLL_TEXT_OFFSET) / 2) return nullptr;
  const uint32_t size = uint32_t(POLL_TEXT_OFFSET + 2 * units);
  auto* record = static_cast<uint8_t*>(MemAlloc(size));
  if (!record) return nullptr;
  std::memcpy(record, head, POLL_TEXT_OFFSET);
  record[0] |= POLL_ANSWER_MARK;
  record[POLL_FLAGS_BYTE] |= POLL_FLAG_ANSWERED;
  for (int i = 0; i < 4; ++i) record[POLL_SIZE_OFFSET + i] = uint8_t(size >> (8 * i));
  std::memset(record + POLL_POINTER_SLOT, 0, 4);
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = i + 1 < units ? answer[i] : 0;
    record[POLL_TEXT_OFFSET + 2 * i] = uint8_t(c);
    record[POLL_TEXT_OFFSET + 2 * i + 1] = uint8_t(c >> 8);
  }
  *n = size;
  return record;
}

int32_t SendPollRecord(const uint8_t* data, uint32_t n) {
  if (!data && n) return 0;
  size_t size = 0;
  uint8_t* message = BuildFileMessage(nullptr, 0, n, &size);
  if (!message) return 0;
  message[0] = CMD_POLL;
  if (n) std::memcpy(message + FILE_MESSAGE_NAME, data, n);
  // Comes after the command byte and the data are in place, since a later change would leave the
  // check word stale.
  StoreCheckWord(message);
  const int32_t sent = SendPcLinkMessage(message);
  MemFree(message);
  return sent;
}

int32_t SendChatAnswer(const ChatMessage* message) {
  return message ? SendPollRecord(message->bytes, message->length) : 0;
}
