// Input and output commands.
// INPUT still answers error 48 "Undefined native call": its form window has no editable fields yet.
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunWait(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMouse(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGetKey(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIsKeyDown(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPrint(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMsgBox(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunChoose(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunInput(const CommandEntry* entry, CalcValue** args, int32_t count);
