// The menus of the note editor's edit keys: "Format" (font size, colours, alignment), "Style" (six
// toggled text attributes) and "Insert" (an embedded formula), each opened above its soft key.
#pragma once

#include <cstdint>

class CChoose2;

// Each opens its chooser above soft key keyIndex; the chooser, or null.
CChoose2* OpenEqw5FormatMenu(int32_t keyIndex);
CChoose2* OpenEqw5StyleMenu(int32_t keyIndex);
CChoose2* OpenEqw5InsertMenu(int32_t keyIndex);

// The owner callbacks of the Format, Style and Insert choosers (0: the event was consumed). A
// Format pick opens the picked formatting menu above the same soft key.
int32_t Eqw5FormatMenuEvent(CChoose2* chooser, int32_t code, intptr_t argument);
int32_t Eqw5StyleMenuEvent(CChoose2* chooser, int32_t code, intptr_t argument);
int32_t Eqw5InsertMenuEvent(CChoose2* chooser, int32_t code, intptr_t argument);
