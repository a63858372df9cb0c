// The guaranteed plot values at the pixel boundaries of the implicit plotter's page: one Range per
// boundary, those at multiples of 32 from the axis mapping, the others filled in lazily by
// outward-rounded midpoints down to the finest level in use.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/range.h"

struct SketchAxis;

struct AxisTable {
  Range* entries = nullptr;
  int32_t level = 5;  // entries at multiples of 2^level are filled
  int32_t count = 0;  // pixels + 1
};

// The table over the axis's pixels p … q (q − p a multiple of 32); false when the memory cannot
// be had (the table is then empty).
bool BuildAxisTable(AxisTable* table, const SketchAxis* axis, int32_t p, int32_t q);
void RefineAxisTable(AxisTable* table, int32_t level);
void FreeAxisTable(AxisTable* table);
