// Menus of the editors: the program editor's "Cmds" menu and the note editor's "Insert" pick.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

// The "Cmds" command menu above the soft key (without the bar style), or null.
CChoose2* OpenCmdsMenu(int32_t softKey);
// The pick handler of the note editor's "Insert" menu: the menus close; the first entry
// ("Formula") types two backquotes with the cursor between them.
int32_t BackquotePick(CChoose2* chooser, int32_t code, intptr_t argument);
