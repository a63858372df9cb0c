// The auto-run update package carried at the end of the tool's own program file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/pcflasher/result_codes.h"
#include "tools/pcflasher/update_set.h"

// Payload data is scrambled in chunks of this size, each chunk's chain starting from the seed.
inline constexpr uint32_t PAYLOAD_CHUNK_SIZE = 16384;

// The process-wide scrambling seed: its low byte is the seed, 0 means plain data. The writer
// threads read it while an update runs.
void SetScramblingSeed(uint32_t seed);
uint32_t GetScramblingSeed();

// One chunk in place with the current seed; nothing changes while the seed is 0.
void ScramblePayload(uint8_t* buffer, size_t n);
void UnscramblePayload(uint8_t* buffer, size_t n);

// Loads the item table, marker, seed and code version from the running program's package; 0 or a
// result code (the caller does not use it).
int LoadPackage();

// Re-reads one item's data from the package and compares its CRC-16; 0 or a result code.
int CheckCodeCrc(const UpdateItem& item);
