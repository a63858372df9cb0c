#include "link/polls.h"

#include <cstring>

#include "core/linkobjects/filemessage.h"
#include "core/memory.h"
#include "language/menucallbacks/chooserwindows.h"
#include "link/communication.h"

namespace {

constexpr uint8_t CMD_POLL = 0xF3;
constexpr size_t POLL_FLAGS = 69;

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
  if (size < POLL_RECORD_MIN_BYTES || size > n) return nullptr;
  auto* record = static_cast<uint8_t*>(MemAlloc(size));
  if (!record) return nullptr;
  std::memcpy(record, data, size);
  record[POLL_FLAGS] &= uint8_t(~POLL_FLAG_ANSWERED);
  std::memset(record + POLL_POINTER_SLOT, 0, 4);
  return record;
}

int32_t SendPollRecord(const uint8_t* data, uint32_t n) {
  if (!data && n) return 0;
  size_t size = 0;
  uint8_t* message = BuildFileMessage(nullptr, 0, n, &size);
  if (!message) return 0;
  message[0] = CMD_POLL;
  if (n) std::memcpy(message + FILE_MESSAGE_NAME, data, n);
  StoreCheckWord(message);
  const int32_t sent = SendPcLinkMessage(message);
  MemFree(message);
  return sent;
}

int32_t SendChatAnswer(const ChatMessage* message) {
  return message ? SendPollRecord(message->bytes, message->length) : 0;
}
