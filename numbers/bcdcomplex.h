// The working complex number: a real part and an imaginary part, each a BcdReal. It is also the
// payload of a complex value, whose header is the real part's leading four bytes.
#pragma once

#include <cstddef>

#include "numbers/dcboperationsc.h"

struct BcdComplex {
  BcdReal re;
  BcdReal im;
};
static_assert(sizeof(BcdComplex) == 32);
static_assert(offsetof(BcdComplex, im) == 16);
