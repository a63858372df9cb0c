// Setting variables, Date, Time and Ans. The app mode variables (AAngle, AFormat, ADigits,
// AComplex) are the apps' own entries.
#pragma once

#include "language/cmds/commandentry.h"

// Pairs a Run handler with a Store handler for each setting variable: Run gives the current value
// and Store takes a new one. Both follow the command entry calling form, where args holds count
// arguments and the slot after them carries the evaluation context. A FOR loop that counts in such
// a variable goes through both, reading with run and writing back with store.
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

// FOR calls a store with count 0 and the context in args[0], so a handler can't assume an index is
// there. It also drops the stored value afterwards if nobody holds it, so a store that keeps value
// needs its own reference. An error returned here ends the loop.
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
