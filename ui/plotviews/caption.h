// The caption window of a plot: a window whose first own field is the plot model it describes, with
// the drawing conveniences of its labels and values. What a value looks like is the caption
// class's (the app framework's).
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/windows/window.h"

struct CalcValue;
struct RecordStream;
struct Utf16TextWriter;

namespace Grapher {

class CPlotModel;

constexpr int32_t CAPTION_COLUMN_GAP = 5;
constexpr int32_t CAPTION_HIDE_VALUE = -1;
constexpr int32_t CAPTION_VALUE_UNITS = 33;  // 32 characters and a terminator

// Window flags of the captions.
constexpr uint32_t CAPTION_DEFINITIONS = 0x1000;  // the model's definitions instead of the trace
constexpr uint32_t CAPTION_SUSPENDED = 0x2000;    // the plot's overlays are closed
constexpr uint32_t CAPTION_WAS_VISIBLE = 0x4000;  // visible when it was suspended

class CBaseCaption : public Cwindow {
 public:
  // Marked for redraw.
  CBaseCaption(const BitmapTemplate& placement, CPlotModel* model);
  CPlotModel* model;

  // Draws the value between x and right (or appends it to the text context).
  virtual void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) = 0;
  // −1 hides the value.
  virtual void SetValue(int32_t value) = 0;

  void Paint() override;
  virtual void OnAnimation() {}
  virtual void Refresh() {}
  virtual void SetMessage(uint32_t textId) { (void)textId; }
  virtual void OnValueChanged(CalcValue* value) { (void)value; }
  // Draws the text inside the margins, or appends it to the text context when one is given.
  virtual void DrawContent(Utf16TextWriter* textContext) = 0;
  virtual int32_t LeftMargin() { return x > 1 ? 3 : 2; }
  virtual int32_t RightMargin() { return 2; }
  // The hidden, definitions, suspended and was-visible flags as bits 0 to 3 of one word; reading
  // shows the caption or the view's soft-key menu again.
  virtual void StreamState(RecordStream* stream);

  void MarkForRedraw() { flags |= WINDOW_REDRAW; }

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
// by the caption's state: "X: " x and the traced curve's "F1: " y in two columns while tracing,
// "X: " and "Y: " of the cursor otherwise, and the curve's label with its definition (cut to the
// caption) while the definitions are shown.
class CCaption : public CBaseCaption {
 public:
  CCaption(const BitmapTemplate& placement, CPlotModel* model) : CBaseCaption(placement, model) {}
  // The value centred between x and right.
  void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) override;
  void SetValue(int32_t value) override { (void)value; }
  void DrawContent(Utf16TextWriter* textContext) override;
  virtual void DrawTracedReadout(Utf16TextWriter* textContext);      // while tracing
  virtual void DrawPointReadout(Utf16TextWriter* textContext);       // without tracing
  virtual void DrawDefinitionReadout(Utf16TextWriter* textContext);  // showing the definitions
  // The traced curve's label (its name as the model gives it).
  virtual void CurveLabel(Utf16TextWriter* sink);

 protected:
  // The traced read-out's two columns: the independent variable with x, the curve with y.
  void DrawVariableAndCurve(Utf16TextWriter* textContext, const BcdReal* x, const BcdReal* y);
};

// As much of text as fits between x and right, from its start.
void DrawCutText(CBaseCaption* caption, Utf16TextWriter* textContext, const char16_t* text, int32_t x, int32_t right);

// The background in the soft-key bar's colour, the margins filled and the drawing clipped to
// (left, 1, width − left − right, height − 1); CaptionLayoutEnd takes the clip off again.
void CaptionLayout(CBaseCaption* caption, int32_t left, int32_t right);
void CaptionLayoutEnd(CBaseCaption* caption);
// value in the current number format (at most Scientific) in at most 32 characters that fit
// width pixels of the caption font → the end of the text.
char16_t* FormatCaptionValue(char16_t* buffer, const BcdReal* value, int32_t width);
// " (x,y)" of the model's trace point between left and right; y gets at most half the width.
void DrawTracePoint(CBaseCaption* caption, Utf16TextWriter* textContext, int32_t left, int32_t right);
// The same of any pair.
void DrawPointPair(CBaseCaption* caption, Utf16TextWriter* textContext, int32_t left, int32_t right, const BcdReal& x,
                   const BcdReal& y);
int32_t CaptionDigitWidth(CBaseCaption* caption);
void SuspendCaption(CBaseCaption* caption);
void ResumeCaption(CBaseCaption* caption);
// The caption text style's width of text.
int32_t CaptionTextWidth(CBaseCaption* caption, const char16_t* text);

// The split point of DrawTwoColumns.
int32_t CaptionSplitPoint(int32_t leftLabelWidth, int32_t captionWidth, int32_t rightLabelWidth);

}  // namespace Grapher
