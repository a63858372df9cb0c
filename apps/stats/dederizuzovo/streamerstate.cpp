/*
 * Builds the default state block, reads and writes its decimal numbers by byte offset, and
 * converts the state to and from two file records. The target name lives outside the block, in one
 * string that all callers share. Reading record 0 can reset that name, so record 1 must be read
 * after it.
 */
#include "apps/stats/dederizuzovo/streamerstate.h"

#include <cstring>

#include "apps/framework/appinstance_records.h"
#include "apps/framework/apprecord.h"
#include "core/memory.h"
#include "numbers/dcboperationsc.h"

const char16_t STREAMER_DEFAULT_TARGET[] = u"Zirudurozi 2Rev";

namespace {

// One name per device: the block's own pointer slot (bytes 116-119) is too narrow for a host
// pointer, so the heap copy lives here.
std::u16string& TargetName() {
  static std::u16string name = STREAMER_DEFAULT_TARGET;
  return name;
}

}  // namespace

// Copying bytes avoids reading a BcdReal through a pointer that the byte block may not align for
// it.
BcdReal StateReal(const uint8_t* state, uint32_t offset) {
  BcdReal x;
  std::memcpy(&x, state + offset, sizeof x);
  return x;
}

void SetStateReal(uint8_t* state, uint32_t offset, const BcdReal& x) { std::memcpy(state + offset, &x, sizeof x); }

const uint8_t* StreamerDefaultBlock() {
  static uint8_t block[STREAMER_STATE_BYTES] = {};
  static const bool built = [] {
    for (uint32_t i = 0; i < 5; ++i) {
      block[i * STREAMER_ITEM_BYTES] = uint8_t(i);
      // Item i starts at byte 5i: i = 3 sets bytes 15 to 17 to 3, 0xFF, 0xFF, while the fifth item
      // gets only its index, at byte 20.
      if (i < 4) block[i * STREAMER_ITEM_BYTES + 1] = block[i * STREAMER_ITEM_BYTES + 2] = 0xFF;
    }
    SetStateReal(block, STATE_WINDOW_START, kBcdZero);
    SetStateReal(block, STATE_WINDOW_END, IntToBcdValue(10));
    SetStateReal(block, STATE_RESERVED, IntToBcdValue(10));
    SetStateReal(block, STATE_LENGTH, IntToBcdValue(5));
    SetStateReal(block, STATE_SAMPLES, IntToBcdValue(100));
    block[STATE_FLAGS] = 0x81;
    block[STATE_HISTORY] = 0x02;
    return true;
  }();
  (void)built;
  return block;
}

const std::u16string& StreamerTargetName() { return TargetName(); }

void SetStreamerTargetName(const std::u16string& name) { TargetName() = name; }

int32_t StreamerReadRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header) {
  if (recordNumber == 0) {
    const int32_t kept = ReadPlainStateRecord(0, data, length, header);
    if (kept) SetStreamerTargetName(STREAMER_DEFAULT_TARGET);
    return kept;
  }
  if (recordNumber == 1) {
    // Outside input: an even length, one terminator at the end and nothing longer than a name.
    const auto* units = static_cast<const char16_t*>(data);
    const uint32_t n = length / 2;
    bool good = data && length % 2 == 0 && n >= 2 && n <= STREAMER_NAME_MAX_UNITS + 1 && units[n - 1] == 0;
    // Testing good first keeps null data from being read. The units A, B, 0 give the name AB; A,
    // 0, 0 give the default.
    for (uint32_t i = 0; good && i + 1 < n; ++i) good = units[i] != 0;
    SetStreamerTargetName(good ? std::u16string(units, n - 1) : std::u16string(STREAMER_DEFAULT_TARGET));
  }
  // The buffer is freed whether or not the name was accepted, and also for unknown record numbers.
  MemFree(data);
  return 0;
}

int32_t StreamerWriteRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header) {
  if (recordNumber == 0) return WritePlainStateRecord(outLength, outData, 0, header);
  if (recordNumber != 1) return APP_RECORD_END;
  const std::u16string& name = StreamerTargetName();
  // The reader demands the terminator, so it is counted: the 15-unit default name takes 32 bytes.
  const uint32_t bytes = uint32_t(name.size() + 1) * 2;
  void* copy = MemAlloc(bytes);
  if (!copy) return APP_RECORD_FAILED;
  std::memcpy(copy, name.c_str(), bytes);
  *outLength = bytes;
  *outData = copy;
  return APP_RECORD_WRITE_AND_FREE;
}
