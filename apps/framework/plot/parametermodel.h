// The base of the plot models whose curves run over a parameter of their own (T, θ) rather than
// over the window's x: the parameter's range and step read from three consecutive reals of the
// current app's state, and a plot that refuses to open while the range is empty.
#pragma once

#include <cstdint>

#include "ui/plotviews/plotmodel.h"

namespace Grapher {

class CParameterPlotModel : public CPlotModel {
 public:
  // The minimum at firstWord, the maximum and the step 4 and 8 words on; rangeOrderText the
  // message of a minimum that is not below the maximum.
  CParameterPlotModel(uint32_t firstWord, uint32_t rangeOrderText)
      : firstWord_(firstWord), rangeOrderText_(rangeOrderText) {}
  void SetupXRange(PlotRange* out) override;
  void SetupXStep(BcdReal* out) override;
  uint32_t ValidateSetup(uint32_t startFlags) override;
  void StoreIndependent() override {}
  const FormPage* FormDescription(int32_t) override { return nullptr; }

 private:
  uint32_t firstWord_;
  uint32_t rangeOrderText_;
};

}  // namespace Grapher
