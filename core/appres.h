// The program's resource data: found beside or inside the program at start-up, its header checked,
// and closed again at the end. Nothing reads the payload beyond this check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/mirel/mirel.h"

constexpr uint32_t RESOURCE_INDEX_MARKER = 0xFFFFFFFF;
constexpr uint32_t RESOURCE_MAGIC = 0x55AA55AA;
constexpr uint32_t RESOURCE_DATA_HEADER_BYTES = 64;
constexpr uint32_t RESOURCE_PROGRAM_HEADER_BYTES = 128;
constexpr uint32_t RESOURCE_INDEX_LIMIT = 65535;  // the index is walked with a 16-bit counter
constexpr uint32_t RESOURCE_MODE_INITIAL = 0x100;
constexpr uint32_t RESOURCE_MODE_UNICODE = 1;        // low byte: open by UTF-16 name
constexpr uint32_t RESOURCE_MODE_NO_HEADER = 0x100;  // second byte 1: no data header
constexpr uint32_t RESOURCE_MODE_HEADER = 0x200;     // second byte 2: the 64-byte data header
constexpr uint32_t SDK_UNICODE_FIRST = 0x10005;      // OS libraries from here open by UTF-16 name

// One index entry: the second word holds the index value.
struct ResourceIndexEntry {
  uint32_t reserved;
  uint32_t value;
};
static_assert(sizeof(ResourceIndexEntry) == 8);

struct ResourceData {
  mirel::Handle stream = 0;      // read window over the data; 0 when none was found
  mirel::Handle openedFile = 0;  // the file opened to make the window; 0 when the OS supplied it
  uint32_t mode = RESOURCE_MODE_INITIAL;
  uint32_t dataOffset = 0;  // of the payload (or of the data header before the check) in the window
  ResourceIndexEntry* index = nullptr;
  uint32_t indexCount = 0;
  uint16_t systemField = 0;  // kept from the system record
  uint32_t windowStart = 0;  // where the window starts in the found data (moved when narrowed)
  uint32_t windowLength = 0;
};

// 0 when the data was found (or the stream is open already), −1 when not; the start goes on either way.
int32_t ResourceFileOpen(const char* programPath);
// Reads the 64 bytes at the data offset and applies the magic rule; the stream is rewound to 0.
void ResourceFileCheckHeader();
// Closes the stream when this module is loaded once; frees the index and clears the state.
void ResourceFileClose();
// The state, for the start-up code and its checks.
const ResourceData& AppResourceData();
