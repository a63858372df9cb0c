// An app's settings as a flat block for its state file: words and strings gathered from the live
// record by a field table, then written as tag, words and strings.
#pragma once

#include <cstdint>

enum SettingsFieldKind : uint8_t {
  SETTINGS_FIELD_BITS = 0,         // width bits of the u32 flags word at offset, at the running bit position
  SETTINGS_FIELD_WORD = 1,         // the u32 at offset
  SETTINGS_FIELD_STRING = 2,       // the text pointer at offset
  SETTINGS_FIELD_TWO_STRINGS = 3,  // two text pointers from offset
};

struct SettingsFieldEntry {
  uint8_t kind = SETTINGS_FIELD_WORD;
  uint8_t width = 0;  // bit fields: 1-32
  uint16_t offset = 0;  // in the live record
};

constexpr uint32_t SETTINGS_BLOCK_WORDS = 32;
constexpr uint32_t SETTINGS_BLOCK_STRINGS = 8;

struct SettingsBlock {
  uint32_t tag = 0;
  const SettingsFieldEntry* table = nullptr;
  uint32_t tableCount = 0;
  const void* live = nullptr;
  uint32_t wordCount = 0;
  uint32_t words[SETTINGS_BLOCK_WORDS] = {};
  uint32_t stringCount = 0;
  const char16_t* strings[SETTINGS_BLOCK_STRINGS] = {};  // null: absent
};

// The words and strings taken again from the live record (entries beyond the block's room are
// dropped).
void SettingsBlockRefresh(SettingsBlock* block);
// Refreshes the block, then writes (little-endian) the u32 tag, the u32 word count w, the w words,
// the u32 string count s and s zero-terminated UTF-16 strings (an absent one a single zero unit):
// a new buffer (MemFree) of 12 + 4w + the strings' bytes. 0, with nothing allocated, when the heap
// is full.
int32_t SettingsBlockSerialize(SettingsBlock* block, uint8_t** bufferOut, uint32_t* lengthOut);
