#include "language/cmds/handlers_matrix.h"

#include "language/errors.h"

CalcValue* RunCross(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDet(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDot(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunIdenMat(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunMakeMat(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRank(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRref(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunTrace(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunTrn(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunAddCol(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunAddRow(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDelCol(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunDelRow(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunEditMat(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRedim(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunScale(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunScaleAdd(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSwapCol(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSwapRow(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
