// Scientific functions and constants.
// Until the bodies are written every one returns error 48 "Undefined native call".
#pragma once

#include "language/cmds/commandentry.h"

// Declares the handlers for roots, trigonometric, hyperbolic and logarithmic functions, rounding,
// number parts and constants, all with one common signature. A handler receives the command's
// entry, the argument pointers and their count, and returns either a result or an error value.
// Many bodies ignore the entry and the count and read args[0] or args[1] directly, so enough
// arguments have to be present before the call.
CalcValue* RunSqrt(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunNthRoot(const CommandEntry* entry, CalcValue** args, int32_t count);
// Expects its two operands in the opposite order to RunNthRoot.
CalcValue* RunRpnNthRoot(const CommandEntry* entry, CalcValue** args, int32_t count);
// A zero divisor is not an error for two integers: the dividend comes back, so 7 and 0 give 7.
CalcValue* RunMod(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunArg(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunConj(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIm(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRe(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSin(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAsin(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCsc(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAcsc(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCos(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAcos(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSec(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAsec(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTan(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAtan(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAcot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSinh(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAsinh(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCosh(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAcosh(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTanh(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAtanh(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAlog(const CommandEntry* entry, CalcValue** args, int32_t count);
// Accepts one or two arguments and uses the count to tell the forms apart, so the count must be
// right.
CalcValue* RunLog(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunExp(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunExpm1(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunLnp1(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunComb(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPerm(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunCeiling(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFloor(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFp(const CommandEntry* entry, CalcValue** args, int32_t count);
// Changes only how the number is displayed, as does RunToHms; neither converts the value.
CalcValue* RunHmsFrom(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunToHms(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIp(const CommandEntry* entry, CalcValue** args, int32_t count);
// Reports an unsuitable argument as invalid input, where RunXpon and the number-part handlers
// report a bad argument type.
CalcValue* RunMant(const CommandEntry* entry, CalcValue** args, int32_t count);
// Needs its entry, since the entry's parameter tells minimum from maximum. Takes a single list, a
// single matrix or a row of numbers; an empty list is an error.
CalcValue* RunMaxMin(const CommandEntry* entry, CalcValue** args, int32_t count);
// The second argument is optional. Reals, integers, complex numbers and matrices are accepted, as
// in RunTruncate.
CalcValue* RunRound(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSign(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTruncate(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunXpon(const CommandEntry* entry, CalcValue** args, int32_t count);
// May return its argument itself when that is already non-negative, so the result can share
// identity with args[0]. For a matrix it returns the norm as a single real.
CalcValue* RunAbs(const CommandEntry* entry, CalcValue** args, int32_t count);
// Ignores the arguments and finds its value through the entry, so one handler serves many
// constants.
CalcValue* RunConstant(const CommandEntry* entry, CalcValue** args, int32_t count);
