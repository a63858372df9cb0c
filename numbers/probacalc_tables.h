// The constants and polynomial coefficients of the distribution functions. Each polynomial is
// listed leading coefficient first, as BcdPolyEval and BcdPolyEvalMonic read it.
#pragma once

#include "numbers/dcboperationsc.h"

namespace proba {

extern const BcdReal kMachep;          // 1E-12: relative convergence threshold
extern const BcdReal kBig;             // 1E12: rescaling bound of the continued fractions
extern const BcdReal kBigInv;          // 1E-12
extern const BcdReal kMaxGam;          // above this a + b the beta factor goes through logarithms
extern const BcdReal kMaxLog;          // ln(10^50000)
extern const BcdReal kMinLog;          // ln(10^-49999): an exponent below it gives 0
extern const BcdReal kLs2Pi;           // ln √(2π)
extern const BcdReal kLogPi;           // ln π
extern const BcdReal kPi;
extern const BcdReal kTwoPi;
extern const BcdReal kInvSqrt2Pi;      // 1/√(2π)
extern const BcdReal kSqrt2Pi;         // √(2π)
extern const BcdReal kExpM2;           // e^-2
extern const BcdReal kOneMinusExpM2;   // 1 - e^-2
extern const BcdReal kAlmostOne;       // 1 - MACHEP as the inverse beta uses it
extern const BcdReal kPi12;            // π to 12 digits, as the normal density uses it

// Gamma: Stirling's series (x <= 1024 and above), the rational form on [2, 3], the small-argument
// series of 1/Γ for positive and negative arguments.
extern const BcdReal kGammaStir[9];
extern const BcdReal kGammaStirLarge[6];
extern const BcdReal kGammaP[8];
extern const BcdReal kGammaQ[9];
extern const BcdReal kGammaS[9];
extern const BcdReal kGammaSN[9];
// Log-gamma: Stirling correction in 1/x², rational form on [2, 3] (the denominator monic).
extern const BcdReal kLnGammaA[7];
extern const BcdReal kLnGammaB[7];
extern const BcdReal kLnGammaC[7];
// Normal quantile: central rational form and the three tail forms (denominators monic).
extern const BcdReal kNdtriP0[8];
extern const BcdReal kNdtriQ0[7];
extern const BcdReal kNdtriP1[10];
extern const BcdReal kNdtriQ1[9];
extern const BcdReal kNdtriP2[8];
extern const BcdReal kNdtriQ2[7];
extern const BcdReal kNdtriP3[8];
extern const BcdReal kNdtriQ3[7];

// Every table above by name, for the check against an independent copy.
struct NamedTable {
  const char* name;
  const BcdReal* values;
  int count;
};
extern const NamedTable kNamedTables[];
extern const int kNamedTableCount;

}  // namespace proba
