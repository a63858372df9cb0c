/*
 * Turns the number engine's polar calls into yes-or-no services for the parser and the printer.
 */
#include "language/languageservices_polar.h"

#include "numbers/complex.h"
#include "numbers/trigcalc.h"

namespace {

// Engine statuses of 2 or more are failures; 1 only reports lost digits.
constexpr int STATUS_FAILURE = 2;

}  // namespace

// Status 1 still counts as success; 2 answers false.
bool PolarToRectangular(const BcdReal* modulus, const BcdReal* angle, int32_t angleMode, BcdComplex* out) {
  return PolarToRect(modulus, angle, out, angleMode) < STATUS_FAILURE;
}

bool RectangularToPolar(const BcdComplex* z, int32_t angleMode, BcdReal* modulus, BcdReal* angle) {
  BcdRound12(ComplexAbs(z, modulus), modulus, 0);
  // Zero has no direction, so ComplexArg is not asked.
  if (BcdComplexIsZero(z)) {
    *angle = kBcdZero;
    return true;
  }
  BcdRound12(ComplexArg(z, angle, angleMode), angle, 0);
  return true;
}
