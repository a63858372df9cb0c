// The CAS command.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunCas(const CommandEntry* entry, CalcValue** args, int32_t count);
