// Hypothesis tests and confidence intervals: the Z and T tests and intervals for one and two means
// and the Z tests and intervals for one and two proportions, each writing a fixed record of
// BcdReal results.
//
// Every function returns 0, or 24 when an input is invalid (nothing is written then); the
// proportion intervals return 59 ("Probability range") when a bound leaves the allowed range, with
// the record written. Failures inside the distributions leave undefined entries and status 0.
// All arithmetic keeps 15 digits; nothing is rounded here.
#pragma once

#include "numbers/dcboperationsc.h"

// The alternative hypothesis.
enum InferenceAlternative : int {
  INFERENCE_LESS = 0,       // lower tail
  INFERENCE_GREATER = 1,    // upper tail
  INFERENCE_NOT_EQUAL = 2,  // two-sided
};

inline constexpr int INFERENCE_PROBABILITY_RANGE = 59;  // "Probability range"

// Record sizes, in BcdReal entries.
inline constexpr int Z_TEST_RECORD_SIZE = 8;  // flag, z, statistic, P, z*, critical 1, 2, SE (or 1)
inline constexpr int T_TEST_RECORD_SIZE = 9;  // flag, t, statistic, P, ν, t*, critical 1, 2, 1
inline constexpr int Z1_MEAN_INTERVAL_SIZE = 4;  // z*, x̄ + z*SE, x̄ - z*SE, SE
inline constexpr int Z1_PROP_INTERVAL_SIZE = 5;  // z*, p̂ + z*SE, p̂ - z*SE, p̂, SE
inline constexpr int Z2_INTERVAL_SIZE = 5;       // z*, d + z*SE, d - z*SE, d, SE
inline constexpr int T1_INTERVAL_SIZE = 5;       // ν, t*, x̄ + t*SE, x̄ - t*SE, 1
inline constexpr int T2_INTERVAL_SIZE = 6;       // ν, t*, d + t*SE, d - t*SE, d, 1

int TestZ1Mean(const BcdReal* xbar, const BcdReal* n, const BcdReal* mu0, const BcdReal* sigma,
               const BcdReal* alpha, int alternative, BcdReal* record);
int TestZ1Prop(const BcdReal* x, const BcdReal* n, const BcdReal* pi0, const BcdReal* alpha, int alternative,
               BcdReal* record);
int TestZ2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* n1, const BcdReal* n2,
               const BcdReal* sigma1, const BcdReal* sigma2, const BcdReal* alpha, int alternative,
               BcdReal* record);
int TestZ2Prop(const BcdReal* x1, const BcdReal* x2, const BcdReal* n1, const BcdReal* n2, const BcdReal* alpha,
               int alternative, BcdReal* record);
int TestT1Mean(const BcdReal* xbar, const BcdReal* s, const BcdReal* n, const BcdReal* mu0, const BcdReal* alpha,
               int alternative, BcdReal* record);
int TestT2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* s1, const BcdReal* s2, const BcdReal* n1,
               const BcdReal* n2, const BcdReal* alpha, int pooled, int alternative, BcdReal* record);

int IntervalZ1Mean(const BcdReal* xbar, const BcdReal* n, const BcdReal* sigma, const BcdReal* conf,
                   BcdReal* record);
int IntervalZ1Prop(const BcdReal* x, const BcdReal* n, const BcdReal* conf, BcdReal* record);
int IntervalZ2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* n1, const BcdReal* n2,
                   const BcdReal* sigma1, const BcdReal* sigma2, const BcdReal* conf, BcdReal* record);
int IntervalZ2Prop(const BcdReal* x1, const BcdReal* x2, const BcdReal* n1, const BcdReal* n2,
                   const BcdReal* conf, BcdReal* record);
int IntervalT1Mean(const BcdReal* xbar, const BcdReal* s, const BcdReal* n, const BcdReal* conf, BcdReal* record);
int IntervalT2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* s1, const BcdReal* s2,
                   const BcdReal* n1, const BcdReal* n2, const BcdReal* conf, int pooled, BcdReal* record);
