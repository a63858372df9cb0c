// Symbolic derivative rules.
// Each differentiates a call of its entry by the chain rule (see language/derivative/derive.h).
#pragma once

#include "language/cmds/commandentry.h"

// Declares functions that each take one call node and a variable and return a derivative as a
// value. They share one signature, so a single function-pointer type fits each of them and a
// caller can pick a rule without a case per operation. The call and the variable arrive as
// pointers to const, so a rule reads them through these parameters and hands its answer back
// through the non-const return pointer. A change to the parameter list has to be made in every
// declaration together, or the functions no longer share that type.
CalcValue* DeriveConstant(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveVariable(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveParen(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveNegate(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DerivePlus(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveMinus(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveTimes(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveDivide(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DerivePower(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveNthroot(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveInverse(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveSquare(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveSqrt(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveExp(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAlog(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveLn(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveLog(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveSin(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveCos(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveTan(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveSec(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveCsc(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveCot(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAsin(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAcos(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAtan(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAcot(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAsec(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAcsc(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveSinh(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveCosh(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveTanh(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAsinh(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAcosh(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAtanh(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveAbsSign(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveSum(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DeriveWhere(const CallNodeValue* call, const CalcValue* variable, int keep);
CalcValue* DerivePartial(const CallNodeValue* call, const CalcValue* variable, int keep);
