#include "language/cmds/handlers_apptime.h"

#include "language/errors.h"

// `(`, the back-quote entry and QUOTE pass their one argument through: `(` and the back-quote entry
// get it evaluated, QUOTE as it was written (its evaluate mask is 0).
CalcValue* RunParen(const CommandEntry*, CalcValue** args, int32_t) { return args[0]; }
CalcValue* RunQuote(const CommandEntry*, CalcValue** args, int32_t) { return args[0]; }
CalcValue* RunEval(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunTicks(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunTime(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunStartApp(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunStartView(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
