#include "language/cmds/handlers_cas.h"

#include "language/errors.h"

CalcValue* RunCas(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
