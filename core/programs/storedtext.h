// UTF-16 texts as files and messages hold them: little-endian units with no terminator.
#pragma once

#include <cstdint>

// A heap text of the bytes' whole units and a terminator; null when the heap is full.
char16_t* TextFromBytes(const void* bytes, uint32_t size);
// The whole file as such a text; *size gets the bytes read (0 when nothing was read).
char16_t* ReadTextFile(uint32_t type, const char16_t* baseName, uint32_t* size);
