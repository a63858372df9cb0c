#include "language/cmds/handlers_cas.h"

#include "language/cas/casbridge.h"

// The argument arrives unevaluated: a string is CAS text, anything else the expression itself.
CalcValue* RunCas(const CommandEntry*, CalcValue** args, int32_t) { return CasEvaluateValue(args[0]); }
