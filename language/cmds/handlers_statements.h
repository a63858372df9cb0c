// Program statements: run handlers that cooperate with the interpreter's frame stack. Each asks
// for one part at a time and decides what comes next from its frame's phase byte.
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunIf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunWhile(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFor(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunUntil(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIfErr(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunReturn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBreak(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunContinue(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunKill(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLocal(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunExport(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCase(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDebug(const CommandEntry* entry, CalcValue** args, int32_t count);
