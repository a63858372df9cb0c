#include "language/cmds/handlers_bit.h"

#include "language/errors.h"

CalcValue* RunSetBits(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunGetBits(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunSetBase(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunGetBase(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBToR(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRToB(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBitAnd(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBitOr(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBitXor(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBitNot(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBitSr(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBitSl(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
