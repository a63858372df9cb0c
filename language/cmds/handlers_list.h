// List commands.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunConcat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDeltaList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMakeList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunProductList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPos(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunReverse(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSize(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSumList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSort(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEditList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunExecOn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEvalList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDim(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSub(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunReplace(const CommandEntry* entry, CalcValue** args, int32_t count);
