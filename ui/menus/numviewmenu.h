// The numeric views' column menu: the view's own menu description opened above a soft key, its
// picks going to the numeric views' menu pick handler. The views lend both.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

class ABCNumView;

struct NumViewMenuLinks {
  // The view's column-menu description; null when it has none.
  const TChooseItem* (*columnMenu)(ABCNumView* view) = nullptr;
  ChooserOwnerCallback menuPick = nullptr;
};
const NumViewMenuLinks& GetNumViewMenuLinks();
void InstallNumViewMenuLinks(const NumViewMenuLinks& links);

// The menu above softKey at its first entry (no data, no extra flags), or null when the view has
// no column menu.
CChoose2* OpenNumViewColumnMenu(ABCNumView* view, int32_t softKey);
