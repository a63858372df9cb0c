// The CAS command: its argument evaluated by the CAS library.
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunCas(const CommandEntry* entry, CalcValue** args, int32_t count);
