// The units key's "Tools" menu: the unit commands, typed as the command menus type them, then rows
// that open the "Constants" menu and, while exam mode allows units, the units menu.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

constexpr uint16_t TOOLS_COMMAND_CATEGORY = 55;

// The menu above soft key 0 at that selection; null when it cannot open.
CChoose2* OpenToolsMenu(uint32_t initialSelection);
// The number of rows after the commands (1 or 2) as exam mode stands now.
int32_t ToolsMenuLinkRows();
