// The built-in entries in their fixed order (commandtable.h names the positions).
#pragma once

#include "language/cmds/commandtable.h"

extern const CommandEntry kBuiltinEntries[BUILTIN_ENTRY_COUNT];
