// The soft keys of the statistics plots: the plot views' keys without "Fcn" (a statistics plot has
// no function menu), and without "Go To" on the one-variable kinds that have no Go To form.
#pragma once

struct SoftKeySet;

namespace statistics {

// The full view's keys, or the split view's ("←Plot" in place of "Go To").
const SoftKeySet* StatPlotMenu(bool split, bool goTo);

}  // namespace statistics
