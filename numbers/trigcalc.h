// Circular and hyperbolic functions on BcdReal, their inverses, the degree-minute-second
// conversions and polar-to-rectangular conversion.
//
// The Bcd* functions keep 15 digits and return an engine status (BcdStatus); the Real* functions
// are the command-level forms: the same computation, then BcdRound12 with its status. Every
// output may be the same record as an input. Nothing here allocates.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/dcboperationsc.h"

// ---------------------------------------------------------------------------------------------
// Codes and modes

// Function codes of BcdTrig and BcdArcTrig.
inline constexpr int TRIG_TAN = 0;  // ATAN for BcdArcTrig
inline constexpr int TRIG_COT = 1;  // ACOT
inline constexpr int TRIG_COS = 2;  // ACOS
inline constexpr int TRIG_SIN = 3;  // ASIN

// Angle modes.
inline constexpr int ANGLE_RADIANS = 0;
inline constexpr int ANGLE_DEGREES = 1;
inline constexpr int ANGLE_GRADIANS = 2;  // 400 to the turn
inline constexpr int ANGLE_DMS = 3;       // degrees written D.MMSSss

// ---------------------------------------------------------------------------------------------
// Constants

// atan(10^-k) to 15 significant digits, k = 1 ... 7: the steps of the rotations.
extern const BcdReal kBcdAtanSteps[7];
extern const BcdReal kBcdPi;             // 3.14159265358979
extern const BcdReal kBcdHalfPi;         // 1.57079632679490
extern const BcdReal kBcdQuarterPi;      // 0.785398163397448
extern const BcdReal kBcdThreeQuarterPi; // 2.35619449019234
extern const BcdReal kBcdPiOver180;      // 0.0174532925199433

// ---------------------------------------------------------------------------------------------
// Full-precision functions (15 digits)

// Circular function `code` of x in the angle mode. Undefined or infinite x: undefined, status 0.
// Status 0 for the exact results (zero argument; 30 and 45 degrees), 1 otherwise; a tangent or
// cotangent pole gives the signed infinity with status 31.
int BcdTrig(const BcdReal* x, BcdReal* out, int code, int mode);
int BcdCos(const BcdReal* x, BcdReal* out, int mode);
int BcdSin(const BcdReal* x, BcdReal* out, int mode);
// Inverse circular function `code`, the angle in the mode's unit: ATAN and ACOT in
// (-quarter, quarter] turn, ASIN in [-quarter, quarter], ACOS in [0, half turn]. ASIN and ACOS
// outside -1 ... 1: undefined, status 12. Exact angles have status 0 in the degree modes.
int BcdArcTrig(const BcdReal* x, BcdReal* out, int code, int mode);

// sinh x and cosh x; either output may be null. Status 1 for finite x.
int BcdSinhCosh(const BcdReal* x, BcdReal* outSinh, BcdReal* outCosh);
// The same, each present output rounded with BcdRound12; returns the last rounding status.
int BcdSinhCoshRounded(const BcdReal* x, BcdReal* outSinh, BcdReal* outCosh);
// tanh x; +-inf give +-1 with status 0.
int BcdTanh(const BcdReal* x, BcdReal* out);
// acosh x; x < 1: undefined, status 18.
int BcdAcoshCore(const BcdReal* x, BcdReal* out);
// asinh x; infinities copied.
int BcdAsinhCore(const BcdReal* x, BcdReal* out);
// atanh x; |x| > 1: undefined, status 18; x = +-1: signed infinity, status 31.
int BcdAtanhCore(const BcdReal* x, BcdReal* out);

// D.MMSSss to decimal degrees, the sign kept. Non-finite values are copied.
int BcdDmsToDegrees(const BcdReal* x, BcdReal* out);
// Decimal degrees to D.MMSSss: seconds to 11 significant digits, 60 seconds and 60 minutes
// carried. Non-finite values are copied.
int BcdDegreesToDms(const BcdReal* x, BcdReal* out);

// out := r cos theta + i r sin theta, each part rounded to 12 digits. A theta marked for
// degree-minute-second display is read in degrees. Returns the largest status.
int PolarToRect(const BcdReal* r, const BcdReal* theta, BcdComplex* out, int mode);

// ---------------------------------------------------------------------------------------------
// Command-level functions: the function above, then BcdRound12(status, out, 0).

int RealSin(const BcdReal* x, BcdReal* out, int mode);
int RealCos(const BcdReal* x, BcdReal* out, int mode);
int RealTan(const BcdReal* x, BcdReal* out, int mode);
int RealCot(const BcdReal* x, BcdReal* out, int mode);
int RealAsin(const BcdReal* x, BcdReal* out, int mode);
int RealAcos(const BcdReal* x, BcdReal* out, int mode);
int RealAtan(const BcdReal* x, BcdReal* out, int mode);
int RealAcot(const BcdReal* x, BcdReal* out, int mode);
int RealTanh(const BcdReal* x, BcdReal* out);
int RealAcosh(const BcdReal* x, BcdReal* out);
int RealAsinh(const BcdReal* x, BcdReal* out);
int RealAtanh(const BcdReal* x, BcdReal* out);

// ---------------------------------------------------------------------------------------------
// The rotation core of the circular functions on 31-digit fixed-point words (scale 30), open to
// the tests' comparison with the long-hand code. Not for use outside numbers/.

namespace bcdwide {

// r^3 / 3 for a residual r below 10^-7: tan r ~ r + r^3/3 and atan r ~ r - r^3/3.
unsigned __int128 CubeThird(unsigned __int128 r);
// The vector (X, Y) with Y / X = tan y, for 10^-8 <= y <= pi/4.
void RotateToVector(unsigned __int128 y, unsigned __int128* x, unsigned __int128* v);
// X / |V| (cosine) or Y / |V| (sine) of that vector, truncated to 15 digits; 1 when a digit was lost.
int SineCosineOfVector(unsigned __int128 vx, unsigned __int128 vy, bool sine, BcdReal* out);
// sin y or cos y for 10^-8 <= y <= pi/4 as the two above give it, with their status: from the
// binary series where that settles the digits, else through the rotations.
int SineCosineOfAngle(unsigned __int128 y, bool sine, BcdReal* out);
// tan y = Y / X (or cot y = X / Y) of that vector truncated to 15 digits, with the division's
// status; from the binary series where that settles the digits.
int TangentOfAngle(unsigned __int128 y, bool cotangent, BcdReal* out);
// atan t for 10^-7 <= t < 1: the vector (1, t) turned back to the axis, the residual's
// arctangent r - r^3/3 added.
unsigned __int128 VectorToAngle(unsigned __int128 t);
// That angle, as pi/2 - angle when `complement`, plus pi/2 when `addQuarter`, to 15 truncated
// digits with the status of the last step: in radians (WideToBcd), degrees (WDivToBcd by the
// 15-digit pi/180, for the degree modes) or quarter turns (by the 15-digit pi/2, for gradians);
// from the binary series where that settles the digits.
int AngleOfTangent(unsigned __int128 t, bool complement, bool addQuarter, int mode, BcdReal* out);

}  // namespace bcdwide
