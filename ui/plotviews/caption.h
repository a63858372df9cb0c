// The caption window of a plot: a window whose first own field is the plot model it describes, with
// the drawing conveniences of its labels and values. What a value looks like is the caption
// class's (the app framework's).
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/windows/window.h"

struct Utf16TextWriter;

namespace Grapher {

class CPlotModel;

constexpr int32_t CAPTION_COLUMN_GAP = 5;
constexpr int32_t CAPTION_HIDE_VALUE = -1;

class CBaseCaption : public Cwindow {
 public:
  // Marked for redraw.
  CBaseCaption(const BitmapTemplate& placement, CPlotModel* model);
  CPlotModel* model;

  // Draws the value between x and right (or appends it to the text context).
  virtual void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) = 0;
  // −1 hides the value.
  virtual void SetValue(int32_t value) = 0;

  // Unhidden and marked for redraw.
  void Reveal();
  // The label in the caption style at x (or appended); the x after it.
  int32_t DrawLabel(Utf16TextWriter* textContext, const char16_t* text, int32_t x);
  void DrawLabelValue(Utf16TextWriter* textContext, int32_t x, int32_t right, const char16_t* label,
                      const BcdReal* value);
  // The two pairs split at (a + width − c) / 2, a and c the widths of the two labels.
  void DrawTwoColumns(Utf16TextWriter* textContext, const char16_t* leftLabel, const BcdReal* leftValue,
                      const char16_t* rightLabel, const BcdReal* rightValue);
  // Appended to the text context when one is given; otherwise the value is hidden.
  void SetText(Utf16TextWriter* textContext, const char16_t* text);
};

// The captions of the plots: a caption base whose content is one of three trace read-outs, chosen
// by the caption's state. The read-outs are the app framework's.
class CCaption : public CBaseCaption {
 public:
  CCaption(const BitmapTemplate& placement, CPlotModel* model) : CBaseCaption(placement, model) {}
  virtual void DrawTracedReadout(Utf16TextWriter* textContext) = 0;      // while tracing
  virtual void DrawPointReadout(Utf16TextWriter* textContext) = 0;       // without tracing
  virtual void DrawDefinitionReadout(Utf16TextWriter* textContext) = 0;  // showing the definitions
};

// The split point of DrawTwoColumns.
int32_t CaptionSplitPoint(int32_t leftLabelWidth, int32_t captionWidth, int32_t rightLabelWidth);

}  // namespace Grapher
