/*
 * Opens a numeric view's column menu through two lent functions; with a null view or no columnMenu
 * link installed, it returns null without creating a chooser.
 */
#include "ui/menus/numviewmenu.h"

#include "ui/choosers/choosers.h"

namespace {
NumViewMenuLinks g_links;
}  // namespace

const NumViewMenuLinks& GetNumViewMenuLinks() { return g_links; }
void InstallNumViewMenuLinks(const NumViewMenuLinks& links) { g_links = links; }

CChoose2* OpenNumViewColumnMenu(ABCNumView* view, int32_t softKey) {
  const TChooseItem* menu = view && g_links.columnMenu ? g_links.columnMenu(view) : nullptr;
  if (!menu) return nullptr;
  return CreateMenuChooser(menu, softKey, g_links.menuPick, 0, nullptr, 0);
}
