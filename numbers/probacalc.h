// Probability distributions on BcdReal: densities, cumulative and inverse cumulative functions of
// the normal, Student t, chi-square, F, binomial and Poisson distributions, and the gamma,
// incomplete beta and incomplete gamma functions under them.
//
// Every function reads its arguments, writes one result and returns an engine status: 0 or 1
// success (callers treat them alike), 24 invalid argument (result undefined unless noted), 31
// infinite result, 30 when the ON key broke a long loop (result undefined). Working values keep
// 15 digits; a result is rounded to 12 digits only where its contract says so. Nothing here
// allocates; outputs may alias inputs.
#pragma once

#include "numbers/dcboperationsc.h"

// The ON key stopped the computation ("User abort").
inline constexpr int PROBA_USER_ABORT = 30;

// Horner's rule over c[0] ... c[n] (c[0] the leading coefficient), 15 digits.
void BcdPolyEval(const BcdReal* x, const BcdReal* c, int n, BcdReal* out);
// x^n + c[0] x^(n-1) + ... + c[n-1], 15 digits.
void BcdPolyEvalMonic(const BcdReal* x, const BcdReal* c, int n, BcdReal* out);

// Γ(x); 0 and x above MAXGAM give the infinity pattern.
int BcdGamma(const BcdReal* x, BcdReal* out);
// ln |Γ(x)|; 0, negative integers and x >= 1E1000 give plus infinity.
int BcdLnGamma(const BcdReal* x, BcdReal* out);

// Regularised I_x(a, b), rounded to 12 digits; status 24 for a <= 0, b <= 0 or x outside [0, 1].
int IncompleteBeta(const BcdReal* a, const BcdReal* b, const BcdReal* x, BcdReal* out);
// x with I_x(a, b) = y; y <= 0 gives 0, y >= 1 gives 1.
int InverseIncompleteBeta(const BcdReal* a, const BcdReal* b, const BcdReal* y, BcdReal* out);
// Regularised P(a, x) and Q(a, x) = 1 - P(a, x).
int IncompleteGammaLower(const BcdReal* a, const BcdReal* x, BcdReal* out);
int IncompleteGammaUpper(const BcdReal* a, const BcdReal* x, BcdReal* out);
// x with Q(a, x) = 1 - p (p a lower-tail probability); status 1 when p > 0.5.
int InverseIncompleteGammaUpper(const BcdReal* a, const BcdReal* p, BcdReal* out);
// b^a x^(a-1) e^(-bx) / Γ(a); at x = 0 a shape below 1 is infinite (status 31).
int GammaDensity(const BcdReal* a, const BcdReal* b, const BcdReal* x, BcdReal* out);
// The binomial coefficient of integers 0 <= k <= n, rounded to 12 digits.
int BinomialCoefficient(const BcdReal* n, const BcdReal* k, BcdReal* out);

// Normal density with mean μ and deviation σ (not rounded); σ <= 0 or μ not finite: status 24,
// result left unwritten.
int NormalPdf(const BcdReal* x, const BcdReal* mu, const BcdReal* sigma, BcdReal* out);
// Upper tail P(X > y) for X normal with mean μ and variance v, rounded.
int NormalCdf(const BcdReal* mu, const BcdReal* v, const BcdReal* y, BcdReal* out);
// μ + z√v with Φ(z) = p, rounded; p = 0 and 1 give the signed largest-real forms; p outside
// [0, 1]: status 24 with the result left unwritten.
int NormalIcdf(const BcdReal* mu, const BcdReal* v, const BcdReal* p, BcdReal* out);

// Student t with ν degrees of freedom (ν need not be an integer).
int StudentPdf(const BcdReal* nu, const BcdReal* x, BcdReal* out);  // ν <= 0: 24, unwritten
int StudentCdf(const BcdReal* nu, const BcdReal* t, BcdReal* out);  // P(T <= t), rounded
int StudentIcdf(const BcdReal* nu, const BcdReal* p, BcdReal* out); // t with P(T <= t) = p

// Chi-square with ν degrees of freedom (an integer >= 1 for the cdf and icdf).
int ChiSquarePdf(const BcdReal* nu, const BcdReal* x, BcdReal* out);
int ChiSquareCdf(const BcdReal* nu, const BcdReal* x, BcdReal* out);   // P(X <= x), x > 0
int ChiSquareIcdf(const BcdReal* nu, const BcdReal* p, BcdReal* out);  // x with P(X <= x) = p

// F with df1 numerator and df2 denominator degrees of freedom (integers >= 1).
int FisherPdf(const BcdReal* df1, const BcdReal* df2, const BcdReal* x, BcdReal* out);  // rounded
int FisherCdf(const BcdReal* df1, const BcdReal* df2, const BcdReal* x, BcdReal* out);  // rounded
int FisherIcdf(const BcdReal* df1, const BcdReal* df2, const BcdReal* p, BcdReal* out);

// Binomial with n trials and success probability p: P(K = k) and P(K <= k), rounded.
int BinomialPdf(const BcdReal* n, const BcdReal* p, const BcdReal* k, BcdReal* out);
int BinomialCdf(const BcdReal* n, const BcdReal* p, const BcdReal* k, BcdReal* out);
// Poisson with mean λ: P(K = k) and P(K <= k).
int PoissonPdf(const BcdReal* lambda, const BcdReal* k, BcdReal* out);
int PoissonCdf(const BcdReal* lambda, const BcdReal* k, BcdReal* out);

// 1 (bad) when x <= 0 or x >= 1 (or undefined), else 0.
int CheckProbabilityArg(const BcdReal* x);
// 1 (bad) when x is not a finite integer or x <= 0 (x <= 1 when strict is set), else 0.
int CheckCountArg(const BcdReal* x, int strict);
