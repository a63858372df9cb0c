// Setting variables, Date, Time and Ans, and the shared handlers of the app mode variables
// (AAngle, AFormat, ADigits, AComplex: the entry's owner is the app's block of four mode words and
// its parameter selects the word).
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunHAngle(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunHDigits(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunHFormat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunHComplex(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEntry(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBase(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBits(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSigned(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLanguage(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTimeVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDateVariable(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAns(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAppModeSetting(const CommandEntry* entry, CalcValue** args, int32_t count);

CalcValue* StoreHAngle(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreHDigits(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreHFormat(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreHComplex(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreEntry(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreBase(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreBits(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreSigned(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreLanguage(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreTimeVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreDateVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAns(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAppModeSetting(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
