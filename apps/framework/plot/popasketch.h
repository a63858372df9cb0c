// The plot windows of the parametric and polar plots: both trace by their parameter (T or θ) in
// steps of the plot setup's parameter step rather than by pixel column. The parametric window keeps
// its curves as pairs of definitions (2k the X of curve k, 2k + 1 its Y) and finds the parameter of
// a touched point by a root search; the polar window asks the polar match.
#pragma once

#include <cstdint>

#include "ui/plotviews/caption.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

class CurveEvaluator;

class CPopaSketch : public ABCFramebufferSketch {
 public:
  using ABCFramebufferSketch::ABCFramebufferSketch;
  // The parameter moves by n steps; it is not kept within the parameter range.
  int32_t MoveTrace(int32_t n) override;

 protected:
  // The plot method's sampler over one curve.
  void SampleCurve(PlotTarget* target, CurveEvaluator* evaluator, int32_t depth);
};

class CParametricSketch : public CPopaSketch {
 public:
  using CPopaSketch::CPopaSketch;
  void UpdateTrace() override;
  void RetraceColumn() override;
  void TracePoint(TapPoint* record) override;
  void TraceToX(TapPoint* record) override;
  int32_t SelectCurve(int32_t step) override;
  int32_t SelectCurveWithTable(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;

  // The parameter whose point lies nearest (x0, y0), undefined when the search finds none nearer
  // than the current trace point. solverCalls counts the root finder's runs of the last search.
  BcdReal NearestParameter(const BcdReal& x0, const BcdReal& y0);
  int32_t solverCalls = 0;

 private:
  int32_t StepCurve(int32_t step);
};

class CPolarSketch : public CPopaSketch {
 public:
  using CPopaSketch::CPopaSketch;
  void RetraceColumn() override;
  void TracePoint(TapPoint* record) override;
  void TraceToX(TapPoint* record) override;
  void DrawCurves(PlotTarget* target) override;

  BcdReal radius{};  // r at the last traced θ (undefined where R is)
};

// The parametric caption: "T: " with the parameter and the point, or the traced curve's X and Y
// definitions side by side.
class CParametricCaption : public CCaption {
 public:
  using CCaption::CCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  void DrawDefinitionReadout(Utf16TextWriter* textContext) override;
};

// The widths the X and Y texts get when e pixels are left after the labels and ", ".
void SplitDefinitionWidths(int32_t e, int32_t xText, int32_t yText, int32_t* xWidth, int32_t* yWidth);

}  // namespace Grapher
