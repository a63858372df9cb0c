#include "language/cmds/handlers_probability.h"

#include "language/errors.h"

CalcValue* RunNormalD(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunNormalDCdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunNormalDIcdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBinomial(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBinomialCdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunBinomialIcdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunChiSquare(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunChiSquareCdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunChiSquareIcdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunFisher(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunFisherCdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunFisherIcdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunPoisson(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunPoissonCdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunPoissonIcdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunStudent(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunStudentCdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunStudentIcdf(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRandom(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRandNorm(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRandInt(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRandSeed(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
CalcValue* RunRandMat(const CommandEntry*, CalcValue**, int32_t) { return MakeError(ERROR_UNDEFINED_NATIVE_CALL); }
