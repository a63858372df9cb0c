// The list choosers of the construction menus: a pop-up list over CAS values (function plots
// imported from the graphing apps, objects to trace, untrace or erase the trace of), and the
// menu rows that open them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/geometry/casref.h"
#include "apps/geometry/geometrystate.h"

namespace geometry {

// The chosen value and its index; index −1 when there was nothing to choose.
using GeoChoiceCallback = void (*)(const void* value, int32_t index);

struct GeoChooserData {
  GeoChoiceCallback callback = nullptr;
  CasRef display;  // a CAS list, its elements printed as the rows
  CasRef values;   // a CAS list, one value per row
  uint32_t title = 0;
};

// One list for both the rows and the values; two lists.
GeoChooserData GeoListChooserData(GeoChoiceCallback callback, const void* list, uint32_t title);
GeoChooserData GeoPairChooserData(GeoChoiceCallback callback, const void* display, const void* values, uint32_t title);
// Any construction is cancelled first. No entry: the callback with (undef, −1); one: with it at
// once; more: a chooser centred (x and y −1) or at (x, y), the callback on a choice.
void GeoChooseFromList(GeoChooserData data, int32_t x, int32_t y);
// The rows the chooser would show (for the tests), in order.
std::vector<std::u16string> GeoChooserRows();

// The entries of a function-plot chooser for the letter F, X (parametric) or R: "New" with the
// value undef, then each defined function of the graphing apps as name = value.
void GeoFunctionChoices(char letter, void** display, void** values);

// A sequence plot: its start point element(line(0, 1), start) on the horizontal axis, then the
// plot of count terms of expression from it over Xmin … Xmax.
void GeoAppendSequencePlot(GeometryState* s, const void* expression, const void* start, int32_t count);

// The menu rows.
void GeoFunctionPlotRow();
void GeoParametricPlotRow();
void GeoPolarPlotRow();
void GeoSequencePlotRow();
void GeoTraceRow();
void GeoStopTraceRow();
void GeoEraseTraceRow();

}  // namespace geometry
