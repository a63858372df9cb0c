// Calculus and evaluation control.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunWhere(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPartial(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIntegral(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSum(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFnRoot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIterate(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPiecewise(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIfte(const CommandEntry* entry, CalcValue** args, int32_t count);
