// The data-collection app's 120-byte state block and its two parts in the app file: the block,
// then the target statistics app's name as UTF-16 with its terminating zero.
#pragma once

#include <cstdint>
#include <string>

struct AppHeader;
struct BcdReal;

constexpr uint32_t STREAMER_STATE_BYTES = 120;
constexpr uint32_t STREAMER_ITEM_BYTES = 5;  // five export items: the time, then ports 1-4
constexpr uint32_t STATE_WINDOW_START = 32, STATE_WINDOW_END = 48, STATE_RESERVED = 64;
constexpr uint32_t STATE_LENGTH = 80, STATE_SAMPLES = 96, STATE_FLAGS = 112, STATE_HISTORY = 113;
constexpr uint32_t STREAMER_NAME_MAX_UNITS = 40;  // longer than any app name
extern const char16_t STREAMER_DEFAULT_TARGET[];  // "Zirudurozi 2Rev"

// The default block (built on the first call).
const uint8_t* StreamerDefaultBlock();
BcdReal StateReal(const uint8_t* state, uint32_t offset);
void SetStateReal(uint8_t* state, uint32_t offset, const BcdReal& x);

// The target app's name; a block just bound has the default one.
const std::u16string& StreamerTargetName();
void SetStreamerTargetName(const std::u16string& name);

// The app file's parts: record 0 the block (exactly 120 bytes), record 1 the name. A name part of
// odd length, without its terminator or longer than an app name gives the default name.
int32_t StreamerReadRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header);
int32_t StreamerWriteRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
