// Probability and random commands: the distributions with their cumulative and inverse forms over
// the engine's distribution functions, and the draws of the one random generator.
#pragma once

#include "language/cmds/commandentry.h"

// Declares the handlers for six distributions, each as a plain, Cdf and Icdf trio, followed by
// five handlers for random values. They share one signature: the command's entry, an array of
// argument pointers and the number of arguments, with the result handed back as a CalcValue
// pointer. Because the signature is uniform, a single function pointer type can hold each of them,
// so a parameter changed on one declaration no longer fits that type until the others follow.
CalcValue* RunNormalD(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunNormalDCdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunNormalDIcdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBinomial(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBinomialCdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunBinomialIcdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunChiSquare(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunChiSquareCdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunChiSquareIcdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFisher(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFisherCdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunFisherIcdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPoisson(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPoissonCdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPoissonIcdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunStudent(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunStudentCdf(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunStudentIcdf(const CommandEntry* entry, CalcValue** args, int32_t count);
// None of these five takes a generator or a seed as a parameter, so the state that links one draw
// to the next lives outside the signature.
CalcValue* RunRandom(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRandNorm(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRandInt(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRandSeed(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRandMat(const CommandEntry* entry, CalcValue** args, int32_t count);
