// RANK and RREF: the matrix goes through the CAS.
#include "language/cas/casbridge.h"
#include "language/cmds/handlers_matrix.h"
#include "language/errors.h"
#include "numbers/matrixvalues.h"

namespace {

// Over the non-zero stored parts, the largest and smallest decimal exponents: when they differ by
// less than 6, parts below the largest minus 11 count as rounding noise.
bool ChopThreshold(const CalcValue* m, int32_t* threshold) {
  const MatrixValue* mv = AsMatrix(m);
  uint64_t parts = uint64_t{mv->rows} * mv->columns * (MatrixIsComplex(m) ? 2u : 1u);
  bool any = false;
  int32_t high = 0, low = 0;
  for (uint64_t i = 0; i < parts; ++i) {
    BcdReal x = LoadPackedReal(mv->elements[i]);
    if (BcdIsZero(&x) || (x.kind != BCD_KIND_POSITIVE && x.kind != BCD_KIND_NEGATIVE)) continue;
    if (!any || x.exponent > high) high = x.exponent;
    if (!any || x.exponent < low) low = x.exponent;
    any = true;
  }
  if (!any || high - low >= 6) return false;
  *threshold = high - 11;
  return true;
}

}  // namespace

CalcValue* RunRank(const CommandEntry*, CalcValue** args, int32_t) {
  if (ValueTypeOf(args[0]) != VALUE_MATRIX) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  return CasMatrixRank(args[0]);
}

CalcValue* RunRref(const CommandEntry*, CalcValue** args, int32_t) {
  if (ValueTypeOf(args[0]) != VALUE_MATRIX) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  int32_t threshold = 0;
  bool has = ChopThreshold(args[0], &threshold);
  return CasMatrixRref(args[0], has, threshold);
}
