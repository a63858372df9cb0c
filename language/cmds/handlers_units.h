// Unit commands.
#pragma once

#include "language/cmds/commandentry.h"

// Handlers for the unit commands in the common handler signature; they ignore entry and count and
// read args directly.
CalcValue* RunMksa(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunConvert(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunUFactor(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunUSimplify(const CommandEntry* entry, CalcValue** args, int32_t count);
