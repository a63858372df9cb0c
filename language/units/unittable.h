// The constant unit table: 167 units (and an end record with an empty name), each with its
// dimension vector and its size in the coherent unit of that dimension, and the 20 SI prefixes.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

constexpr int32_t UNIT_COUNT = 167;
constexpr int32_t UNIT_PREFIX_COUNT = 20;
constexpr int32_t UNIT_DIMENSIONS = 8;  // length, time, mass, temperature, current, luminous intensity, angle, amount

constexpr uint8_t UNIT_FLAG_MENU_ONLY = 0x1;  // listed in the units menu, never read from text
constexpr uint8_t UNIT_FLAG_SIMPLIFY = 0x2;   // a candidate of the simplification

enum UnitDimension : int { DIM_LENGTH, DIM_TIME, DIM_MASS, DIM_TEMPERATURE, DIM_CURRENT, DIM_LUMINOUS, DIM_ANGLE, DIM_AMOUNT };

// Byte by byte; a vector is compared and added as a whole.
struct UnitDimensionVector {
  int8_t d[UNIT_DIMENSIONS];
};

struct UnitRecord {
  const char16_t* name;
  uint8_t flags;
  uint8_t group;  // of the units menu
  UnitDimensionVector dimension;
  BcdReal factor;        // one unit in the coherent unit; meaningless for menu-only rows but kg
  const char16_t* label;  // the units menu's description, null where the row has none
};

struct UnitPrefix {
  char16_t symbol;
  int8_t power;  // of ten
};

// The 168 records in table order; record 167 has an empty name.
const UnitRecord* UnitTable();
// Record index, or null for an index outside 0 … 166.
const UnitRecord* UnitRecordAt(int32_t index);
// Prefix index (0 … 19), or null outside.
const UnitPrefix* UnitPrefixAt(int32_t index);

// Units that several routines name.
int32_t UnitIndexOf(const char16_t* name);  // the first record of that exact name, or -1
