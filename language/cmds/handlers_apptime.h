// App, view and time commands; evaluation wrappers.
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunParen(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunQuote(const CommandEntry* entry, CalcValue** args, int32_t count);
// Entered twice: the first pass requests evaluation of the argument, the second returns the result
// slot.
CalcValue* RunEval(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTicks(const CommandEntry* entry, CalcValue** args, int32_t count);
// With no argument it gives the clock as hours, 01:30:00 being 5400 ÷ 3600 = 1.5; otherwise it
// times the expression.
CalcValue* RunTime(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunStartApp(const CommandEntry* entry, CalcValue** args, int32_t count);
// Views from 8 up run app action n − 2.
CalcValue* RunStartView(const CommandEntry* entry, CalcValue** args, int32_t count);
