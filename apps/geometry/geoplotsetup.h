// The Geometry app's Plot Setup: a two-page form, the window ranges on the first page, the axes,
// labels and shortcuts on the second; every change reaches the app's block at once.
#pragma once

#include <cstdint>

struct AppViewEntry;
struct FormPage;

namespace geometry {

// View 4's open hook: the form made the current view → 1, or 0 without a Geometry app current.
int32_t OpenGeoPlotSetup(const AppViewEntry* row);
// The form's first page (its second follows it).
const FormPage* GeoPlotSetupPage();

}  // namespace geometry
