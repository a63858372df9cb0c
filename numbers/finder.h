// The numeric root finder: an iterative search on any real function given as a callback, from
// two guesses, through a constant-value phase, an extremum search and a bracketing refinement.
//
// All arithmetic is on BcdReal in the caller's frame; nothing here allocates.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// Writes f(x) and answers true when it could be computed. A false answer, or a value that is not
// finite, makes the point a failure that the search works around.
using RootEvaluateFn = bool (*)(const BcdReal* x, void* context, BcdReal* f);
// (lower point, upper point, f at lower, f at upper, context, iteration counter) → nonzero stops
// the search with "User abort". The counter grows by one per call.
using RootProgressFn = int (*)(const BcdReal* lower, const BcdReal* upper, const BcdReal* fLower,
                               const BcdReal* fUpper, void* context, int32_t iteration);

// Statuses of SolveRoot (the language's error numbers).
inline constexpr int SOLVE_ROOT_FOUND = 0;
inline constexpr int SOLVE_ROOT_USER_ABORT = 30;
inline constexpr int SOLVE_ROOT_NO_SOLUTION = 39;  // the extremum search reached the range's edge
inline constexpr int SOLVE_ROOT_BAD_GUESSES = 40;
inline constexpr int SOLVE_ROOT_EXTREMUM = 41;
inline constexpr int SOLVE_ROOT_CONSTANT = 42;
inline constexpr int SOLVE_ROOT_POLE = 43;
inline constexpr int SOLVE_ROOT_GAP = 44;
// SolveRootPhase only: the trial point has a defined value and the search goes on.
inline constexpr int SOLVE_ROOT_PHASE_DEFINED = 4;

// The search state. Positions 0 … 6 are seen through the mirror flag: position k is slot k, or
// slot 6 − k when the flag is set. Slots 1, 2, 4, 5 stay in ascending order of x.
struct SolveRootState {
  BcdReal point[14];  // x of slots 0-6, then f of slots 0-6 (a failed evaluation is +infinity)
  int32_t mirror;     // 0 or 1
  int32_t iteration;  // the progress counter
  RootEvaluateFn evaluate;
  RootProgressFn progress;  // may be null
  void* context;
  BcdReal result[2];   // root and companion as they are settled
  BcdReal history[3];  // trial points of an exhausted side, oldest first
};

// SolveRoot(g1, g2, …): 0 root (both outputs the point, or the end with the smaller |f| and the
// other end), 30, 39-44 as the constants above; the outputs start as 0. A sign change across a
// point where f fails, with |f| growing towards it from both sides, is a pole at that point (the
// companion its neighbour with the smaller |f|); without that growth it is a gap. An exact zero
// beyond 9.99999999999E498 is an underflow at the edge of the range: status 39.
int SolveRoot(const BcdReal* guess1, const BcdReal* guess2, RootEvaluateFn evaluate,
              RootProgressFn progress, void* context, BcdReal* root, BcdReal* companion);

// One progress step: the counter grows and the callback gets the lower and upper of positions
// i and j with their values. Returns its answer, 0 without a callback.
int SolveRootProgress(int i, int j, SolveRootState* state);
// The extremum search's evaluation: the estimate becomes the trial point (position 3) and is
// evaluated; while it fails it becomes position 5 (with progress) and the midpoint of positions
// 4 and 5 is tried next. 0 a zero (results set), 4 a defined value, 30, or at the end of the
// range 39/41 with the pair (positions 2, 4, the lower leading) in the results.
int SolveRootPhase(const BcdReal* estimate, SolveRootState* state);
