// The plot views' sub-forms that are not a tool's: 11, the chooser of the current app's further
// views (key 9), the same chooser the Home and CAS views offer.
#pragma once

#include "ui/plotviews/plotmodel.h"

namespace Grapher {

extern const PlotSubForm kViewsSubForm;

}  // namespace Grapher
