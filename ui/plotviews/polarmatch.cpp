/*
 * Finds which θ of a polar curve best fits a given point. MatchPolarPoint snaps the point's angle,
 * and that angle plus and minus half a turn, to the θ grid with OnGrid, evaluates the definition
 * at the three results and keeps the closest radius. The definition reads θ through a named
 * variable, which is therefore stored before each evaluation and not restored afterwards.
 */
#include "ui/plotviews/polarmatch.h"

#include "language/interpreter/interpreter.h"
#include "language/namedreal.h"

namespace Grapher {

namespace {

BcdReal Difference(const BcdReal& a, const BcdReal& b) {
  BcdReal d;
  BcdSubRound(&a, &b, &d);
  BcdAbs(&d);
  return d;
}

// θmin + round((angle − θmin) / step) × step.
BcdReal OnGrid(const PolarMatchContext& c, const BcdReal& angle) {
  BcdReal steps, whole, out;
  BcdSubRound(&angle, &c.thetaMin, &steps);
  BcdDivRound(&steps, &c.thetaStep, &steps);
  const BcdReal two = IntToBcdValue(2);
  BcdReal halfStep;
  BcdDivRound(&kBcdOne, &two, &halfStep);
  // The nearest whole step, halves away from zero.
  BcdAdd(&steps, &halfStep, &steps, BcdLess(&steps, &kBcdZero) ? Subtract::Yes : Subtract::No);
  // BcdToInt truncates, so 2.6 steps become 3.1 and then 3, and -2.6 steps become -3.1 and then
  // -3.
  whole = IntToBcdValue(BcdToInt(&steps));
  BcdMulRound(&whole, &c.thetaStep, &out);
  BcdAddRound(&out, &c.thetaMin, &out);
  return out;
}

}  // namespace

bool MatchPolarPoint(const PolarMatchContext& c, const BcdReal& x, const BcdReal& y, PolarMatch* out) {
  const BcdReal angle = Argument(x, y, c.unit);
  // OnGrid divides by the step, so a zero or infinite one is refused before any candidate is made.
  if (BcdIsUndefined(&angle) || !BcdIsFinite(&c.thetaStep) || BcdIsZero(&c.thetaStep)) return false;
  const BcdReal modulus = Modulus(x, y), half = HalfTurn(c.unit);
  BcdReal up, down;
  BcdAddRound(&angle, &half, &up);
  BcdSubRound(&angle, &half, &down);
  const BcdReal candidates[3] = {OnGrid(c, angle), OnGrid(c, up), OnGrid(c, down)};
  bool found = false;
  PolarMatch best;
  CalcValue* definition = c.definition;
  for (const BcdReal& theta : candidates) {
    StoreNamedReal(c.variable, theta);
    EvalHolder holder{};
    BcdReal r;
    EvaluateInNewContext(&r, &definition, &holder);
    if (holder.initialised) CEvalContext::Destroy(&holder.context);
    if (!BcdIsFinite(&r)) continue;
    const BcdReal dr = Difference(r, modulus), da = Difference(theta, angle);
    // The second test is reached with equal radius differences when neither is less than the
    // other; if the angles tie too, the earlier candidate stays.
    const bool better = !found || BcdLess(&dr, &best.radiusDifference) ||
                        (!BcdLess(&best.radiusDifference, &dr) && BcdLess(&da, &best.angleDifference));
    if (better) best = PolarMatch{theta, r, dr, da};
    found = true;
  }
  if (found) *out = best;
  return found;
}

}  // namespace Grapher
