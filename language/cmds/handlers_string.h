// String commands.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

// Handlers for the string commands, which share one signature so that command entries can refer to
// them alike: the entry that was called, its argument slots and how many there are. Failures come
// back through the same return as error values, so a caller has to test the value itself.
CalcValue* RunAsc(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunChar(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunExpr(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunString(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunInString(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLeft(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRight(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMid(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRotate(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunStringFromId(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunType(const CommandEntry* entry, CalcValue** args, int32_t count);
