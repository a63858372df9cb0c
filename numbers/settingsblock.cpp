/*
 * Flattens a live settings record into words and text pointers, then writes both out as bytes.
 * Serializing begins with a refresh, so the buffer is sized from the same counts that the writing
 * loops use. The gathered strings remain pointers to the live texts, which must stay in place and
 * unchanged until the write is done.
 */
#include "numbers/settingsblock.h"

#include <cstring>

#include "core/memory.h"
#include "core/stringutil.h"

namespace {

uint32_t ReadWord(const void* live, uint16_t offset) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(live) + offset, sizeof v);
  return v;
}

const char16_t* ReadText(const void* live, uint32_t offset) {
  const char16_t* t;
  std::memcpy(&t, static_cast<const uint8_t*>(live) + offset, sizeof t);
  return t;
}

uint8_t* PutWord(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) *out++ = uint8_t(v >> (8 * i));
  return out;
}

// Counts the terminating unit too, so "ab" takes 6 bytes. An absent text must come to 2, since the
// writer puts out a lone zero unit for it.
uint32_t TextBytes(const char16_t* text) { return uint32_t((WideLengthSafe(text) + 1) * 2); }

}  // namespace

void SettingsBlockRefresh(SettingsBlock* block) {
  block->wordCount = 0;
  block->stringCount = 0;
  uint32_t bit = 0;
  for (uint32_t i = 0; block->live && i < block->tableCount; ++i) {
    const SettingsFieldEntry& e = block->table[i];
    if (e.kind == SETTINGS_FIELD_STRING || e.kind == SETTINGS_FIELD_TWO_STRINGS) {
      const uint32_t n = e.kind == SETTINGS_FIELD_STRING ? 1 : 2;
      for (uint32_t k = 0; k < n && block->stringCount < SETTINGS_BLOCK_STRINGS; ++k)
        block->strings[block->stringCount++] = ReadText(block->live, e.offset + k * sizeof(const char16_t*));
      continue;
    }
    if (block->wordCount >= SETTINGS_BLOCK_WORDS) continue;
    uint32_t v = ReadWord(block->live, e.offset);
    if (e.kind == SETTINGS_FIELD_BITS) {
      const uint32_t width = e.width > 32 ? 32 : e.width;
      // A bit field starts where the one before it ended: widths 3 and 5 give v & 7, then (v >> 3)
      // & 31. Shifting a 32-bit value by 32 or more is undefined in C++, hence the explicit 0 here
      // and the skipped mask at width 32.
      v = bit >= 32 ? 0 : v >> bit;
      if (width < 32) v &= (1u << width) - 1;
      bit += width;
    }
    block->words[block->wordCount++] = v;
  }
}

int32_t SettingsBlockSerialize(SettingsBlock* block, uint8_t** bufferOut, uint32_t* lengthOut) {
  SettingsBlockRefresh(block);
  uint32_t length = 12 + 4 * block->wordCount;
  for (uint32_t i = 0; i < block->stringCount; ++i) length += TextBytes(block->strings[i]);
  auto* buffer = static_cast<uint8_t*>(MemAlloc(length));
  if (!buffer) return 0;
  uint8_t* out = PutWord(buffer, block->tag);
  out = PutWord(out, block->wordCount);
  for (uint32_t i = 0; i < block->wordCount; ++i) out = PutWord(out, block->words[i]);
  out = PutWord(out, block->stringCount);
  for (uint32_t i = 0; i < block->stringCount; ++i) {
    const char16_t* t = block->strings[i] ? block->strings[i] : u"";
    do {
      *out++ = uint8_t(*t);
      *out++ = uint8_t(*t >> 8);
    } while (*t++);
  }
  *bufferOut = buffer;
  *lengthOut = length;
  return 1;
}
