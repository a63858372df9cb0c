/*
 * Turns little-endian bytes into zero-terminated heap texts that the caller must free.
 */
#include "core/programs/storedtext.h"

#include "core/filestore.h"
#include "core/memory.h"

char16_t* TextFromBytes(const void* bytes, uint32_t size) {
  // An odd last byte is dropped: 5 bytes give 2 units. Below 2 bytes nothing is read, so bytes may
  // be null.
  uint32_t units = size / 2;
  auto* text = static_cast<char16_t*>(MemAlloc((size_t(units) + 1) * sizeof(char16_t)));
  if (!text) return nullptr;
  auto* b = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < units; ++i) text[i] = char16_t(b[2 * i] | b[2 * i + 1] << 8);
  text[units] = 0;
  return text;
}

char16_t* ReadTextFile(uint32_t type, const char16_t* baseName, uint32_t* size) {
  void* bytes = nullptr;
  int32_t read = ReadRecordFile(type, baseName, &bytes, 0, nullptr, nullptr);
  *size = read > 0 ? uint32_t(read) : 0;
  char16_t* text = TextFromBytes(bytes, *size);
  MemFree(bytes);
  return text;
}
