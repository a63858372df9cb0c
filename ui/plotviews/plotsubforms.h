// The plot views' sub-forms that are not a tool's: 10, the split table's font size ("Size"), and
// 11, the chooser of the current app's further views (key 9), the same chooser the Home and CAS
// views offer.
#pragma once

#include "ui/plotviews/plotmodel.h"

namespace Grapher {

constexpr int32_t FONT_SIZE_SUBFORM = 10;
extern const PlotSubForm kFontSizeSubForm;
extern const PlotSubForm kViewsSubForm;

}  // namespace Grapher
