// Integer base and bit commands.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

// Declares the handlers of the integer base and bit commands, which share one signature so that a
// command entry can hold whichever of them it needs as its run handler: the entry itself comes
// first, then the argument array and the number of arguments in it, and the answer, an error
// included, comes back as a value.
CalcValue* RunSetBits(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGetBits(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSetBase(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunGetBase(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBToR(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRToB(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBitAnd(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBitOr(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBitXor(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBitNot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBitSr(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBitSl(const CommandEntry* entry, CalcValue** args, int32_t count);
