#include "language/cmds/handlers_statements.h"

#include "language/errors.h"

CalcValue* RunIf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunWhile(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunFor(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunUntil(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunIfErr(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunReturn(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBreak(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunContinue(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunKill(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunLocal(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunExport(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunCase(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDebug(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
