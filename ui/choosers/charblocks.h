// The Unicode blocks of the Basic Multilingual Plane by which the character chooser groups its grid.
#pragma once

#include <cstdint>

struct CharBlock {
  uint16_t first;
  uint16_t last;
  uint32_t nameTextId;
};

constexpr int32_t CHAR_BLOCK_COUNT = 164;
extern const CharBlock CHAR_BLOCKS[CHAR_BLOCK_COUNT];
