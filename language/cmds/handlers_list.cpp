#include "language/cmds/handlers_list.h"

#include "language/errors.h"

CalcValue* RunConcat(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDeltaList(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunMakeList(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunProductList(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunPos(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunReverse(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSize(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSumList(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSort(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunEditList(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunExecOn(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunEvalList(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDim(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSub(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunReplace(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
