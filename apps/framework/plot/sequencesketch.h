// The plot window of the sequence plots: the checked sequences as stairsteps (n, U(n)) or as a
// cobweb between the curve and a dotted y = x, traced by the index N (never below 1).
#pragma once

#include <cstdint>

#include "ui/plotviews/caption.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

// What the Sequence app's model tells the window about its sequences (0-9 for U1-U9, U0).
class SequenceSource {
 public:
  virtual ~SequenceSource() = default;
  // The plot type word: 0 stairsteps, anything else cobweb.
  virtual uint32_t SequencePlotType() = 0;
  // Bit k set: sequence k is checked.
  virtual uint32_t CheckedSequences() = 0;
  // U(n) of sequence k (undefined where it has no value).
  virtual void SequenceTerm(int32_t k, const BcdReal& n, BcdReal* out) = 0;
  virtual uint32_t SequenceColour(int32_t k) = 0;  // 24-bit RGB
  // Its first term (part 0), second term (1) and general term (2) as text.
  virtual const char16_t* SequenceText(int32_t k, int32_t part) = 0;
};

class CSequenceSketch : public ABCFramebufferSketch {
 public:
  CSequenceSketch(const SketchRect& placement, CPlotModel* model, SequenceSource* source)
      : ABCFramebufferSketch(placement, model), source(source) {}
  void ClampPoint(SketchPoint* point) override;
  void RetraceColumn() override;
  void TracePoint(TapPoint* record) override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  void DrawCurves(PlotTarget* target) override;

  bool Cobweb() { return source->SequencePlotType() != 0; }
  // The 2 × 2 pattern words of the dotted y = x for these axes (even columns, or even rows when
  // the line is steep on screen).
  static void DiagonalPattern(const SketchAxis& x, const SketchAxis& y, uint32_t* word1, uint32_t* word2);

  SequenceSource* source;
};

// "U1(1,2,N): " and the traced sequence's three definitions, each cut to what is left.
class CSequenceCaption : public CCaption {
 public:
  CSequenceCaption(const BitmapTemplate& placement, CPlotModel* model, SequenceSource* source)
      : CCaption(placement, model), source(source) {}
  // "N: " with the traced N and the sequence's term (in a cobweb the trace point's x is the term).
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  void DrawDefinitionReadout(Utf16TextWriter* textContext) override;
  SequenceSource* source;
};

}  // namespace Grapher
