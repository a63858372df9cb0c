// The number engine's polar conversions in the form the parser and the printer ask for them.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"

// The complex number of a modulus and an angle taken in angleMode; false on an engine failure.
bool PolarToRectangular(const BcdReal* modulus, const BcdReal* angle, int32_t angleMode, BcdComplex* out);
// Modulus and angle (in angleMode), each rounded once; a zero number has the angle 0.
bool RectangularToPolar(const BcdComplex* z, int32_t angleMode, BcdReal* modulus, BcdReal* angle);
