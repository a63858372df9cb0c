// The class poll record that command 0xF3 carries, and the poll answer sent back the same way.
#pragma once

#include <cstddef>
#include <cstdint>

struct ChatMessage;

constexpr uint32_t POLL_RECORD_MIN_BYTES = 80;
constexpr uint32_t POLL_EMPTY_RECORD_BYTES = 4;
constexpr size_t POLL_SIZE_OFFSET = 72;     // u32 little-endian, the record's whole size
constexpr size_t POLL_POINTER_SLOT = 76;    // u32, cleared on receipt
constexpr uint8_t POLL_FLAG_ANSWERED = 0x04;

// A heap copy of the received record (n bytes): bytes 0-3 all 0 give the empty 4-byte record;
// otherwise at least 80 bytes whose size field lies in 80..n, copied at that size with the
// answered flag and the pointer slot cleared. Null for anything else.
void* ParsePollRecord(const uint8_t* data, uint32_t n);
// Message 0xF3 with no name, the n bytes as its data and its check word → 1 when it all went.
int32_t SendPollRecord(const uint8_t* data, uint32_t n);
// The chat's composed answer through SendPollRecord.
int32_t SendChatAnswer(const ChatMessage* message);
