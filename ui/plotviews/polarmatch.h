// The polar trace's match of a point: the θ on the plot setup's grid whose curve point lies
// nearest the point's distance from the origin, among the point's angle and the angles half a
// turn away.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/polarangle.h"

struct CalcValue;

namespace Grapher {

struct PolarMatchContext {
  CalcValue* definition = nullptr;  // r(θ)
  const char16_t* variable = u"θ";  // bound by name to every candidate
  BcdReal thetaMin{};               // the grid: θmin plus whole θ steps
  BcdReal thetaStep{};
  AngleUnit unit = AngleUnit::Radians;
};

// What the polar sketch's trace record keeps of the winner.
struct PolarMatch {
  BcdReal theta{};
  BcdReal r{};
  BcdReal radiusDifference{};  // |r(θ) − the point's modulus|
  BcdReal angleDifference{};   // |θ − the point's argument|
};

// The three candidates (the argument on the grid and the grid angles of the argument ± half a
// turn) compared by |r(θ) − modulus|, ties to the one nearer in angle. false, out untouched, when
// the point has no angle or no candidate has a defined r.
bool MatchPolarPoint(const PolarMatchContext& context, const BcdReal& x, const BcdReal& y, PolarMatch* out);

}  // namespace Grapher
