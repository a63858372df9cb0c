// The exact value of a constant subtree of an interval expression tree, as a fraction of 32-bit
// parts: the plotter decides from it how to treat a power's exponent or a root's degree.
#pragma once

#include "eqw/build/intervalnode.h"
#include "numbers/conversions.h"

// The invalid fraction {1, 0, 0} when the subtree has no exact value with 32-bit parts.
ExactFraction ExactFractionOf(const IntervalNode* node);
