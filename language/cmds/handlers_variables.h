// Home variables: letters, complex, lists, matrices, and the graphic variables. The parameter word
// of the entry is the variable's index. The indexed forms of the list and matrix variables (with
// arguments, or a store that must convert its value) answer error 48 until indexed element access
// is there.
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RecallLetterVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallComplexVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallListVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallMatrixVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
// G0-G9, COLOR, ∞ and ±∞ evaluate to themselves: the call node being evaluated.
CalcValue* RecallGraphicVariable(const CommandEntry* entry, CalcValue** args, int32_t count);

CalcValue* StoreLetterVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreComplexVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreListVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreMatrixVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
