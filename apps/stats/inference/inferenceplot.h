// The Inference app's Plot view: the sampling distribution of the chosen test or interval with
// the P-value area, the rejection region or the interval shaded, and the level stepped by the
// arrow keys while the first soft key's adjust mode is on.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

namespace inference {

constexpr int32_t PLOT_COLUMNS = 320;

class CInferPlot : public Cwindow {
 public:
  CInferPlot();
  ~CInferPlot() override;
  int32_t GetHelpTopic() override { return 303; }
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;

  uint8_t adjustAlpha = 0, adjustConf = 0;
  const char16_t* titleText = u"";
  char16_t valueText[24] = {};
  uint8_t columnCacheValid = 0;
  int32_t columnHeight[PLOT_COLUMNS] = {};
  uint32_t stepCalls = 0;  // calls of the level step since the key went down

  bool Adjusting() const;
  void ToggleAdjust();
  // The range in standard units and the axis (x = centre + z × scale) as the last paint used them.
  double left = 0, right = 0, centre = 0, scale = 1;
  int32_t axisY = 0;
};

CInferPlot* GetFocusedInferPlot();
// The level's key-repeat step: key 12 lowers it by 0.01, any other raises it, within 0.01 … 0.99;
// then the method is computed again. → 0 (at a limit or on failure), 1 on the first call of a
// press, else 50 (ms to the next repeat).
uint32_t InferenceLevelStep(Cwindow* view, uintptr_t argument, uint32_t keyCode);

}  // namespace inference
