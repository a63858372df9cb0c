// The text formatting menus of the equation editor: "Align", "Font Size", "Foreground Color" and
// "Background Color". Each shows the current value of its field under the editor's caret and
// applies the picked one with the field's format mask.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

constexpr uint32_t FORMAT_MASK_ALIGNMENT = 0x200;   // value: 0 left, 1 centred, 2 right
constexpr uint32_t FORMAT_MASK_FONT_SIZE = 0x400;   // value: the font size index (entry + 1)
constexpr uint32_t FORMAT_MASK_TEXT_COLOUR = 0x10000;  // value: a 5-5-5 colour
constexpr uint32_t FORMAT_MASK_BACKGROUND = 0x20000;

// What the menus reach of the equation editor that had the focus: the field's value at its caret
// (1 when the window is an equation editor and the value is uniform) and the field applied.
struct FormatMenuLinks {
  int32_t (*current)(Cwindow* editor, uint32_t mask, uint32_t* value) = nullptr;
  void (*apply)(Cwindow* editor, uint32_t mask, uint32_t value) = nullptr;
};
const FormatMenuLinks& GetFormatMenuLinks();
void InstallFormatMenuLinks(const FormatMenuLinks& links);

// The menu of the field above the soft key, its current entry selected (and marked in "Align").
CChoose2* OpenFormatMenu(uint32_t mask, int32_t softKey);
// The entry that shows a value of the field (the nearest palette colour for the colours).
int32_t FormatMenuEntryOf(uint32_t mask, uint32_t value);
// The value an entry applies.
uint32_t FormatMenuValueOf(uint32_t mask, int32_t entry);
// The grid of the palette colours ("Color") over the desktop, the colour nearest current selected;
// owner gets the pick.
CChoose2* OpenColourGrid(uint16_t current, ChooserOwnerCallback owner);
