// The numeric views' cell painter as the equation writer's cell-text routines reach it.
#pragma once

#include <cstdint>

// The painter's flags byte: cell selected 0x1, row selected 0x2, highlighted 0x4, independent
// column 0x8, evaluation failed 0x10.
constexpr uint32_t CELL_SELECTED = 0x1, CELL_ROW_SELECTED = 0x2, CELL_HIGHLIGHTED = 0x4, CELL_INDEPENDENT = 0x8,
                   CELL_FAILED = 0x10;

class NumViewCellPainter;
uint32_t NumCellPainterFlags(const NumViewCellPainter* painter);

// The hooks filled with the numeric views' painter (installed at start-up).
void InstallCellPainterHooks();
