#include "language/cmds/derivative_rules.h"

#include "language/errors.h"

CalcValue* DeriveConstant(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveVariable(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveParen(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveNegate(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DerivePlus(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveMinus(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveTimes(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveDivide(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DerivePower(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveNthroot(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveInverse(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveSquare(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveSqrt(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveExp(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAlog(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveLn(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveLog(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveSin(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveCos(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveTan(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveSec(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveCsc(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveCot(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAsin(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAcos(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAtan(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAcot(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAsec(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAcsc(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveSinh(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveCosh(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveTanh(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAsinh(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAcosh(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAtanh(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveAbsSign(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveSum(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DeriveWhere(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* DerivePartial(const CallNodeValue*, const CalcValue*, int) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
