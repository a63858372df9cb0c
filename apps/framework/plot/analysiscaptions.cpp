/*
 * Draws the captions of the function plot's tools and stores results in the Function app's state.
 * Captions with a value draw their label first and give the value the room that is left, from the
 * label's end to the caption's width. CSlopeCaption works out its value while drawing and caches
 * it, whereas CSignedAreaCaption only shows the area and phase that the tool sets in it. Slope and
 * signed area both reach the app's state through StoreAnalysisResult, which ignores other apps.
 */
#include "apps/framework/plot/analysiscaptions.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "language/derivative/derive.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

namespace {

SignedAreaRoutine gSignedArea = nullptr;

// Compares the stored fields, not the numeric values. Slope uses it as a cache test, where a false
// mismatch costs no more than another evaluation.
bool SameReal(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

// The value formatted from x, as far as right.
void DrawValueFrom(CBaseCaption* caption, Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) {
  char16_t text[CAPTION_VALUE_UNITS];
  FormatCaptionValue(text, value, right - x);
  caption->DrawLabel(textContext, text, x);
}

}  // namespace

void InstallSignedAreaRoutine(SignedAreaRoutine routine) { gSignedArea = routine; }

// Without an installed routine or a definition the answer is false and the area undefined. Only a
// defined area reaches the app's state, so a failed integral leaves the previous result there.
bool FunctionSignedArea(CPlotModel* model, CalcValue* definition, const BcdReal& a, const BcdReal& b, BcdReal* area) {
  *area = kBcdUndefined;
  if (!gSignedArea || !definition) return false;
  if (!gSignedArea(model, definition, a, b, area) || BcdIsUndefined(area)) return false;
  StoreAnalysisResult(RESULT_WORD_SIGNED_AREA, *area);
  return true;
}

void StoreAnalysisResult(uint32_t word, const BcdReal& value) {
  if (!gCalcState || !gCalcState->currentApp) return;
  // The result word numbers describe the Function app's state; in another app's state they would
  // overwrite unrelated words.
  if (gCalcState->currentApp->header.appIndex != APP_INDEX_FUNCTION) return;
  // The bookkeeping fields are cleared on a copy, so the state receives the bare number and the
  // caller's value stays as it was.
  BcdReal plain = value;
  plain.refCount = 0;
  plain.typeByte = 0;
  SetStateReal(CAppInstance::StateForWrite(gCalcState->currentApp), word, plain);
}

// ---- Result captions ----

void CSolnCaption::DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t px, int32_t right) {
  DrawValueFrom(this, textContext, value, px, right);
}

void CRootCaption::DrawContent(Utf16TextWriter* textContext) {
  const int32_t at = DrawLabel(textContext, title, 0);
  DrawValue(textContext, &x, at, width);
}

void CWaypointCaption::DrawContent(Utf16TextWriter* textContext) {
  const int32_t at = DrawLabel(textContext, title, 0);
  DrawPointPair(this, textContext, at, width, x, y);
}

void CNoWaypointCaption::DrawContent(Utf16TextWriter* textContext) { DrawLabel(textContext, title, 0); }

// ---- Slope ----

CSlopeCaption::~CSlopeCaption() {
  // Gives back the reference that Slope took when it built the derivative.
  if (derivative) ValueRelease(derivative);
}

void CSlopeCaption::DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t px, int32_t right) {
  DrawValueFrom(this, textContext, value, px, right);
}

const BcdReal& CSlopeCaption::Slope() {
  BcdReal x{};
  model->LastTracedX(&x);
  const int32_t curve = model->CurrentItem();
  // The derivative is cached by curve index. The index is recorded even when no derivative
  // results, so a failed build is not repeated at each redraw, and slopeX is made undefined so
  // that the new curve is evaluated even at an unchanged X.
  if (curve != derivativeOf) {
    if (derivative) ValueRelease(derivative);
    derivative = nullptr;
    derivativeOf = curve;
    slope = kBcdUndefined;
    slopeX = kBcdUndefined;
    CalcValue* definition = uint32_t(curve) < uint32_t(model->list.count) ? model->list.definitions[curve] : nullptr;
    if (definition) {
      derivative = Derive(definition, AppIndependentVariable(nullptr), 1);
      if (derivative) ValueAddRef(derivative);
      ++derivativesBuilt;
    }
  } else if (SameReal(x, slopeX) && !BcdIsUndefined(&slopeX)) {
    // An undefined slope is cached too: the same X on the same curve returns it without another
    // evaluation.
    return slope;
  }
  slopeX = x;
  slope = kBcdUndefined;
  if (derivative && !BcdIsUndefined(&x)) {
    ++evaluations;
    BindIndependentVariable(model->IndependentVariable(), x);
    EvalHolder holder{};
    EvaluateInNewContext(&slope, &derivative, &holder);
    // The holder's context is destroyed only if the evaluation set it up.
    if (holder.initialised) CEvalContext::Destroy(&holder.context);
    if (!BcdIsUndefined(&slope)) StoreAnalysisResult(RESULT_WORD_SLOPE, slope);
  }
  return slope;
}

void CSlopeCaption::DrawContent(Utf16TextWriter* textContext) {
  const int32_t at = DrawLabel(textContext, u"Slope: ", 0);
  DrawValue(textContext, &Slope(), at, width);
}

// ---- Signed area ----

void CSignedAreaCaption::DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t px, int32_t right) {
  DrawValueFrom(this, textContext, value, px, right);
}

void CSignedAreaCaption::DrawContent(Utf16TextWriter* textContext) {
  BcdReal x{};
  model->LastTracedX(&x);
  switch (phase) {
    // While marks are being chosen the caption shows the live trace X, not a stored mark, so it
    // follows the cursor.
    case AREA_FROM:
    case AREA_TO: {
      const int32_t at = DrawLabel(textContext, phase == AREA_FROM ? u"From: " : u"To: ", 0);
      DrawValue(textContext, &x, at, width);
      break;
    }
    case AREA_COMPUTING:
      DrawLabel(textContext, u"Calculating\u2026", 0);
      break;
    default: {
      const int32_t at = DrawLabel(textContext, u"Signed area: ", 0);
      DrawValue(textContext, &area, at, width);
      break;
    }
  }
}

void CSignedAreaCaption::OnValueChanged(CalcValue* definition) {
  (void)definition;  // the tool computes the area with its marks (SignedAreaOk)
}

// ---- Plotting and instructions ----

void CPlottingCaption::DrawContent(Utf16TextWriter* textContext) {
  if (textContext) textContext->AppendString(u"Plotting");
}

void CBillboardCaption::DrawContent(Utf16TextWriter* textContext) {
  // With a text context the message is written out as text; without one it is drawn on screen
  // without the prefix.
  if (textContext) {
    textContext->AppendString(u"MSG: ");
    textContext->AppendString(text);
    return;
  }
  DrawLabel(nullptr, text, 0);
}

void CBillboardCaption::SetMessage(uint32_t textId) {
  text = GetLangString(textId);
  MarkForRedraw();
}

// ---- Solve ----

namespace {

// The index is 0-based: 0 gives 1, 8 gives 9, and 9 or more gives 0.
char16_t EquationDigit(int32_t equation) { return equation >= 9 ? u'0' : char16_t(u'1' + equation); }

}  // namespace

void CSolveCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  char16_t first[40], second[8];
  Utf16TextWriter sink;
  sink.Init(first, 40);
  // A missing or empty variable name falls back to the equation's own label, such as E3 for index
  // 2.
  if (variableName && *variableName) {
    sink.AppendString(variableName);
  } else {
    sink.AppendChar(u'E');
    sink.AppendChar(EquationDigit(equation));
  }
  sink.AppendString(u": ");
  second[0] = u'E';
  second[1] = EquationDigit(equation);
  second[2] = u':';
  second[3] = 0;
  DrawTwoColumns(textContext, first, &model->traceX, second, &value);
}

void CSolveCaption::DrawDefinitionReadout(Utf16TextWriter* textContext) {
  const char16_t label[] = {u'E', EquationDigit(equation), u':', u' ', 0};
  const int32_t at = DrawLabel(textContext, label, 0);
  DrawCutText(this, textContext, firstCheckedText, at, width);
}

}  // namespace Grapher
