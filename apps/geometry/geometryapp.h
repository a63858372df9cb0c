// The Geometry app's constant description put in place at start-up: its record's hooks (start,
// state records, release, names), its Plot and Modes variable groups, its views table's rows and
// its default block; and the hooks themselves.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

namespace geometry {

constexpr uint32_t GEOMETRY_FEATURE = 227;
constexpr uint32_t GEOMETRY_PLOT_SETUP_HELP = 99;

// The record, groups, rows and default block filled; the bridge's name reader installed.
void InstallGeometryApp();

// Start: both axis colours from the theme's foreground, then the Plot view → 0 (view 0 is not
// opened).
int32_t GeoAppStart(CAppInstance* instance);
// The state-record reader: record 0 (352 bytes) becomes the block, record 1 the figure's lists,
// record 2 the Numeric view's calculations → 1, or 0 for a record refused.
int32_t GeoAppMessage(int32_t recordNumber, void* data, uint32_t length, AppHeader* header);
// The state-record writer: record 0 the block's image, 1 the archived sequence (definitions,
// shown, traces), 2 the archived calculations, then the end.
int32_t GeoAppBlock(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
// The release hook: every CAS value of the block let go (the framework frees the block).
void GeoTouchState(CAppInstance* instance);

}  // namespace geometry
