/*
 * Copies the plot views' soft key sets into a table on the first call, then answers each call with
 * a pointer into it, which stays valid until exit.
 */
#include "apps/stats/statplotmenus.h"

#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/viewhooks.h"
#include "ui/menubar/softkeys.h"

namespace statistics {

namespace {

constexpr int32_t GO_TO_KEY = 2;

struct StatPlotMenus {
  SoftKeySet sets[2][2];  // [split][goTo]
  StatPlotMenus() {
    for (int split = 0; split < 2; ++split)
      for (int goTo = 0; goTo < 2; ++goTo) {
        SoftKeySet& s = sets[split][goTo];
        s = *Grapher::PlotCaptionSet(split ? PLOT_START_DETAIL : PLOT_START_FULL, true, false);
        // The split sets keep this slot, where they show "←Plot".
        if (!split && !goTo) s.keys[GO_TO_KEY] = &EMPTY_SOFT_KEY;
      }
  }
};

}  // namespace

const SoftKeySet* StatPlotMenu(bool split, bool goTo) {
  static const StatPlotMenus menus;
  return &menus.sets[split ? 1 : 0][goTo ? 1 : 0];
}

}  // namespace statistics
