// The captions of the function plot's tools, laid over the soft-key row: a search's result or its
// message, the slope at the trace point, the signed area's marks and value, the instruction of a
// two-step tool, the caption raised while a plot is drawn, and the Solve plot's read-outs.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/plotviews/caption.h"
#include "ui/windows/window.h"

struct CalcValue;

namespace Grapher {

// Placements {x, y, width, height} on the desktop.
constexpr WindowGeometry RESULT_CAPTION_RECT{52, 219, 213, 21};
constexpr WindowGeometry MESSAGE_CAPTION_RECT{0, 219, 265, 21};
constexpr WindowGeometry BILLBOARD_CAPTION_RECT{0, 219, 212, 21};
constexpr WindowGeometry AREA_MARK_CAPTION_RECT{52, 219, 160, 21};

// A titled caption with the result point.
class CSolnCaption : public CBaseCaption {
 public:
  CSolnCaption(const BitmapTemplate& placement, CPlotModel* model, const char16_t* title)
      : CBaseCaption(placement, model), title(title) {}
  // The value from x, as far as right.
  void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) override;
  void SetValue(int32_t) override {}
  int32_t RightMargin() override { return 4; }

  const char16_t* title;
  BcdReal x{};
  BcdReal y{};
};

// The title, then x.
class CRootCaption : public CSolnCaption {
 public:
  using CSolnCaption::CSolnCaption;
  void DrawContent(Utf16TextWriter* textContext) override;
};

// The title, a space, then "(x,y)" with both shortened to fit.
class CWaypointCaption : public CSolnCaption {
 public:
  using CSolnCaption::CSolnCaption;
  void DrawContent(Utf16TextWriter* textContext) override;
};

// The title alone.
class CNoWaypointCaption : public CSolnCaption {
 public:
  using CSolnCaption::CSolnCaption;
  void DrawContent(Utf16TextWriter* textContext) override;
};

// "Slope: " and the traced curve's slope at the current X: its derivative is built once per curve
// and evaluated only when X changes; a defined slope is stored as the app's slope result.
class CSlopeCaption : public CBaseCaption {
 public:
  CSlopeCaption(const BitmapTemplate& placement, CPlotModel* model) : CBaseCaption(placement, model) {}
  ~CSlopeCaption() override;
  void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) override;
  void SetValue(int32_t) override {}
  void DrawContent(Utf16TextWriter* textContext) override;
  // The slope at the current X (cached).
  const BcdReal& Slope();

  CalcValue* derivative = nullptr;  // held
  int32_t derivativeOf = -1;        // the curve it belongs to
  BcdReal slopeX{};
  BcdReal slope{};
  int32_t derivativesBuilt = 0;
  int32_t evaluations = 0;
};

// The signed area's caption: "From: " x, "To: " x, "Calculating…", then "Signed area: " value.
enum AreaCaptionPhase : int32_t { AREA_FROM = 0, AREA_TO = 1, AREA_COMPUTING = 2, AREA_RESULT = 3 };
class CSignedAreaCaption : public CBaseCaption {
 public:
  CSignedAreaCaption(const BitmapTemplate& placement, CPlotModel* model) : CBaseCaption(placement, model) {}
  void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) override;
  void SetValue(int32_t) override {}
  void DrawContent(Utf16TextWriter* textContext) override;
  int32_t RightMargin() override { return 5; }
  // The second mark set: the caption grows to the message placement, shows "Calculating…", and
  // the area of the definition between the marks becomes its value.
  void OnValueChanged(CalcValue* definition) override;

  BcdReal area{};
  int32_t phase = AREA_FROM;
};

// Empty on screen; "Plotting" as text.
class CPlottingCaption : public CBaseCaption {
 public:
  using CBaseCaption::CBaseCaption;
  void DrawValue(Utf16TextWriter*, const BcdReal*, int32_t, int32_t) override {}
  void SetValue(int32_t) override {}
  void DrawContent(Utf16TextWriter* textContext) override;
};

// A one-line instruction over the whole width; "MSG: " and the text as text.
class CBillboardCaption : public CBaseCaption {
 public:
  CBillboardCaption(const BitmapTemplate& placement, CPlotModel* model, const char16_t* text)
      : CBaseCaption(placement, model), text(text) {}
  void DrawValue(Utf16TextWriter*, const BcdReal*, int32_t, int32_t) override {}
  void SetValue(int32_t) override {}
  void DrawContent(Utf16TextWriter* textContext) override;
  void SetMessage(uint32_t textId) override;

  const char16_t* text;
};

// The Solve plot's caption: the variable (or "E" and the equation's digit) and X, then the
// equation's value at X; its definitions read-out is the first checked equation's text.
class CSolveCaption : public CCaption {
 public:
  CSolveCaption(const BitmapTemplate& placement, CPlotModel* model) : CCaption(placement, model) {}
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  void DrawDefinitionReadout(Utf16TextWriter* textContext) override;

  const char16_t* variableName = nullptr;  // the app state's, or none
  int32_t equation = 0;                    // 0-based: digits 1-9, then 0 for the tenth
  const char16_t* firstCheckedText = u"";
  BcdReal value{};                          // the equation's value at X
};

// The signed area between a and b of definition (in the model's variable) → whether it is
// defined. Installed by the Function app; until then the plot's own numeric integral.
using SignedAreaRoutine = bool (*)(CPlotModel* model, CalcValue* definition, const BcdReal& a, const BcdReal& b,
                                   BcdReal* area);
void InstallSignedAreaRoutine(SignedAreaRoutine routine);
bool FunctionSignedArea(CPlotModel* model, CalcValue* definition, const BcdReal& a, const BcdReal& b, BcdReal* area);

// The app's result reals (Function state words).
constexpr uint32_t RESULT_WORD_SIGNED_AREA = 66;
constexpr uint32_t RESULT_WORD_EXTREMUM = 70;
constexpr uint32_t RESULT_WORD_ISECT = 74;
constexpr uint32_t RESULT_WORD_ROOT = 78;
constexpr uint32_t RESULT_WORD_SLOPE = 82;
// value into the current app's result word (the Function app's state only).
void StoreAnalysisResult(uint32_t word, const BcdReal& value);

}  // namespace Grapher
