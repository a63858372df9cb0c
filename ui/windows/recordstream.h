// The one cursor with which forms and views save, measure and restore their state: the mode
// decides whether a transfer writes, reads or only counts.
#pragma once

#include <cstdint>

constexpr int32_t STREAM_READ = 0;     // buffer to variables
constexpr int32_t STREAM_MEASURE = 1;  // only the size grows
constexpr int32_t STREAM_WRITE = 2;    // any other value writes

struct RecordStream {
  uint8_t* cursor = nullptr;  // null after an overrun
  int32_t mode = STREAM_READ;
  uint32_t size = 0;  // bytes left (read, write) or counted (measure)

  static void Transfer(RecordStream* stream, uint32_t n, void* variable);
  static void TransferWord(RecordStream* stream, void* variable);
  static void TransferText(RecordStream* stream, char16_t** text);
  static void TransferEntry(RecordStream* stream, void* record);
};
