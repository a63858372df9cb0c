// The one cursor with which forms and views save, measure and restore their state: the mode
// decides whether a transfer writes, reads or only counts. Views transfer scalar fields, texts and
// entries one by one; a record holding a pointer is never transferred as raw bytes.
#pragma once

#include <cstdint>

constexpr int32_t STREAM_READ = 0;     // buffer to variables
constexpr int32_t STREAM_MEASURE = 1;  // only the size grows
constexpr int32_t STREAM_WRITE = 2;    // any other value writes

// Two words and a half word, stored little-endian in 10 bytes.
struct StreamEntry {
  uint32_t first = 0;
  uint32_t second = 0;
  uint16_t half = 0;
};

struct RecordStream {
  uint8_t* cursor = nullptr;  // null after an overrun
  int32_t mode = STREAM_READ;
  uint32_t size = 0;  // bytes left (read, write) or counted (measure)

  // n raw bytes of the variable; an overrun fails the stream (size 0, cursor null) for good.
  static void Transfer(RecordStream* stream, uint32_t n, void* variable);
  // A 32-bit word, little-endian in the buffer.
  static void TransferWord(RecordStream* stream, void* variable);
  // A count of units (length + 1, 0 for null) and the units. Read mode reallocates the text.
  static void TransferText(RecordStream* stream, char16_t** text);
  static void TransferEntry(RecordStream* stream, StreamEntry* record);
};

// A stream over a buffer of size bytes, or a measuring stream when buffer is null.
RecordStream MakeRecordStream(int32_t mode, uint8_t* buffer, uint32_t size);
inline bool RecordStreamFailed(const RecordStream& stream) {
  return stream.mode != STREAM_MEASURE && stream.cursor == nullptr;
}

// A view's saved state: the exchange run on object once to measure and once to write a new block
// (MemAlloc, the caller's); length 0 and null without an object or memory.
using StateExchange = void (*)(void* object, RecordStream* stream);
void SaveStreamedState(StateExchange exchange, void* object, uint32_t* length, const void** buffer);
// The block read back through the same exchange; nothing without an object or a block.
void RestoreStreamedState(StateExchange exchange, void* object, const void* buffer, uint32_t length);
