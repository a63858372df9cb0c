// The Polar app's views: the Symbolic view of R1(θ) … R0(θ), the Plot view and the split views
// over the Polar plot model, the Numeric view over θ, and the Plot Setup (θ range and step beside
// the window) and Num Setup forms.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct EquationListDesc;
struct FormPage;

namespace polarapp {

constexpr int32_t POLAR_SYMBOLIC_HELP = 425;
constexpr int32_t POLAR_NUMERIC_HELP = 428;
constexpr int32_t POLAR_SYMBOLIC_SETUP_HELP = 12;
constexpr int32_t POLAR_PLOT_SETUP_HELP = 427;
constexpr int32_t POLAR_NUM_SETUP_HELP = 429;

const EquationListDesc* PolarSymbolicList();
const FormPage* PolarPlotSetupPage();
const FormPage* PolarNumSetupPage();
// The message that refuses a plot setup field (0 θ Rng min, 1 θ Rng max, 2 θ Step, 3 X Rng min …
// 6 Y Rng max, 7 X Tick, 8 Y Tick), null when it is accepted.
const char16_t* PolarPlotSetupRefusal(uint32_t field, const BcdReal* value);

// The views table's rows of the Polar app get their hooks.
void InstallPolarApp();

}  // namespace polarapp
