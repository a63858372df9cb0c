// The "App Functions" and "App Vars" menus: the app instances at the first level; under each, its
// command list, or its variable groups with their variables. An app's catalogue hook is asked for
// its groups before the groups of its record.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

struct AppVarGroup;
struct CAppInstance;
class CalcState;

// The groups an app offers: variable groups (commands false) or its command group → their number,
// *groups set (null with none).
int32_t AppMenuGroups(CAppInstance* instance, bool commands, const AppVarGroup** groups);

// The core's shared record set up as the app level of the command menu: row n names app
// instance n; the app under the cursor gives the count and entries of its command list.
TChooseItem* AppCommandsChooser();
// The same level for the variables: the app under the cursor gives its variable groups.
TChooseItem* AppVarsChooser();

// The menus above the soft key; a picked entry types its name.
CChoose2* OpenAppFunctionsMenu(int32_t softKey, int32_t selection);
CChoose2* OpenAppVarsMenu(int32_t softKey, int32_t selection);
