// The value preview of choosers whose items name values (variables, app functions): the item's
// text evaluated and shown beside it while the core's preview switch is on.
#pragma once

#include <cstdint>

class CChoose2;

// On a pick (1) or a move (4-11) of an item whose kind is neither 0 nor 3, with the switch on:
// the item at index evaluated and its text given to the chooser's preview. → 1: the event goes on.
int32_t ChooserPreviewItem(CChoose2* chooser, int32_t event, int32_t index);
// The variables chooser's variant: the same preview, and on closing (2) the item table the
// chooser was created with (its data, from MemAlloc) is freed.
int32_t ChooserPreviewVariableItem(CChoose2* chooser, int32_t event, int32_t index);
