// The cells of the colour picker grid: a frame in the background colour around the cell's colour,
// the selected cell framed white inside two black frames.
#pragma once

#include <cstdint>

#include "core/uishared/chooseitem.h"

constexpr uint32_t CELL_PAINT_SELECTED = 0x200;

// A cell keeps its colour in the low 16 bits of its get-entry slot.
uint16_t ColourCellColour(const TChooseItem* entry);
void SetColourCellColour(TChooseItem* entry, uint16_t colour);

// The draw override of the cells (ChooseItemOps::draw); answers 1.
int32_t DrawColourCell(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t width,
                       int32_t height, uint32_t paintFlags, int32_t index);
extern const ChooseItemOps COLOUR_CELL_OPS;
