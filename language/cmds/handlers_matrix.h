// Matrix commands.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunCross(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDet(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIdenMat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMakeMat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRank(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRref(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTrace(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTrn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAddCol(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAddRow(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDelCol(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDelRow(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEditMat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRedim(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunScale(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunScaleAdd(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSwapCol(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSwapRow(const CommandEntry* entry, CalcValue** args, int32_t count);
