// The hooks of the input form that edits an app's plot window: its X and Y ranges as two pairs of
// number fields, filled from the current app and stored back into its plot window.
#pragma once

#include <cstdint>

#include "numbers/plotranges.h"

class Cdialog;

// The two number fields of a range pair.
struct FormRangeFields {
  uint32_t minField = 0;
  uint32_t maxField = 0;
};
constexpr uint32_t FORM_RANGE_X = 0;
constexpr uint32_t FORM_RANGE_Y = 1;

// Pair index (0 the X range, 1 the Y range) of the form's field table: edit fields 2 × index and
// 2 × index + 1, both number fields → true; false when the page has no such pair.
bool FormRangePair(FormRangeFields* out, const Cdialog* form, uint32_t index);

// What a plot set-up form does with the ranges read back, before they are stored: the form's
// state word points at it (0: nothing).
struct PlotSetupFormOps {
  void (*rangeOperation)(Cdialog* form, const PlotRangePair* ranges) = nullptr;
};

// The page's event callback: built (0) and cleared (5) fill both pairs with the current app's
// ranges; an item reset (6) refills the pair of the field that which names and answers 1, so the
// field keeps the app's value rather than the description's default; a change (3) answers 1;
// anything else 0. data is not read.
int32_t PlotSetupMessage(Cdialog* form, int32_t message, intptr_t data, intptr_t which);
// The page's close callback: both ranges read back, handed to the form's range operation, and
// with commit stored into the current app's plot window → 1 (the form closes).
int32_t PlotSetupStore(Cdialog* form, int32_t commit);
