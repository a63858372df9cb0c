// Home variables: letters, complex, lists, matrices, and the graphic variables.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RecallLetterVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallComplexVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallListVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallMatrixVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallGraphicVariable(const CommandEntry* entry, CalcValue** args, int32_t count);

CalcValue* StoreLetterVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreComplexVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreListVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreMatrixVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
