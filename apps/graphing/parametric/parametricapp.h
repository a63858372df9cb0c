// The Parametric app's views: the Symbolic view of the pairs X1(T)/Y1(T) … X0(T)/Y0(T), the Plot
// view and the split views over the Parametric plot model, the Numeric view over T, and the Plot
// Setup (T range and step beside the window) and Num Setup forms.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct EquationListDesc;
struct FormPage;

namespace parametricapp {

constexpr int32_t PARAMETRIC_SYMBOLIC_HELP = 418;
constexpr int32_t PARAMETRIC_PLOT_SETUP_HELP = 420;
constexpr int32_t PARAMETRIC_NUMERIC_HELP = 421;
constexpr int32_t PARAMETRIC_NUM_SETUP_HELP = 422;

const EquationListDesc* ParametricSymbolicList();
const FormPage* ParametricPlotSetupPage();
const FormPage* ParametricNumSetupPage();
// The message that refuses a plot setup field (0 T Rng min, 1 T Rng max, 2 T Step, 3 X Rng min …
// 6 Y Rng max, 7 X Tick, 8 Y Tick), null when it is accepted.
const char16_t* ParametricPlotSetupRefusal(uint32_t field, const BcdReal* value);

// The views table's rows of the Parametric app get their hooks.
void InstallParametricApp();

}  // namespace parametricapp
