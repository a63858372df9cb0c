/*
 * Traces and draws curves that run on a parameter. The parameter is kept in the calculator state's
 * lastTracedX: MoveTrace and TraceToX write it, then RetraceColumn reads it back, evaluates the
 * current curve there and moves the trace point and the cursor. A touch is first turned into a
 * parameter by TracePoint, with a root search for parametric curves and MatchPolarPoint for polar
 * ones. DrawCurves wraps the definitions in an evaluator and hands it to SampleCurve, which picks
 * the sampler. The caption code at the end divides one row between its texts.
 */
#include "apps/framework/plot/popasketch.h"

#include <string>

#include "apps/framework/implicit/relationconditions.h"
#include "apps/framework/plot/descriptoritems.h"
#include "core/calcstate.h"
#include "core/textwriter.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "numbers/plotpixels.h"
#include "numbers/roundedops.h"
#include "numbers/trigcalc.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/display/desktop.h"
#include "ui/services/uilinks.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/polarmatch.h"
#include "ui/plotviews/samplers.h"
#include "ui/plotviews/solvestep.h"

namespace Grapher {

namespace {

using rounded::Add;
using rounded::Mul;
using rounded::Sub;

using rounded::Round12;
using rounded::Undefined;

// Without a calculator state the parameter reads as undefined, and NearestParameter then gives up
// with an undefined answer.
BcdReal Parameter() { return gCalcState ? gCalcState->lastTracedX : Undefined(); }

void SetParameter(const BcdReal& t) {
  if (gCalcState) gCalcState->lastTracedX = t;
}


// The traced curve's X definition (an even index), or -1.
int32_t TracedPair(CPlotModel* model) {
  // The Y definition must exist too: index 2 of 3 definitions gives -1. An odd index falls back to
  // the X of its pair, so 1 of 4 gives 0.
  const int32_t index = model->CurrentItem();
  if (index < 0 || index + 1 >= model->list.count) return -1;
  return index & ~1;
}

// The cursor on (x, y) when both are defined; the point becomes the model's trace point.
void PlaceOn(CSketch* sketch, const BcdReal& x, const BcdReal& y) {
  // An undefined coordinate leaves both the old trace point and the cursor where they were.
  if (BcdIsUndefined(&x) || BcdIsUndefined(&y)) return;
  sketch->model->SetTracePointValues(x, y, sketch, 1);
  int32_t column, row;
  sketch->PointPixels(x, y, &column, &row);
  // The cursor goes to the point (kept in the window) without moving the picture.
  sketch->SetCursorPixel(SketchPoint{column, row}, column, row, 1);
}

}  // namespace

// ---- The common base ----

int32_t CPopaSketch::MoveTrace(int32_t n) {
  // With n = 0 the parameter keeps its place and the point is just evaluated again, which
  // SelectCurve uses after changing the curve. From 1 with a step of 0.1, n = 3 gives 1.3.
  BcdReal step{};
  model->SetupXStep(&step);
  const BcdReal count = IntToBcdValue(n);
  SetParameter(Round12(Add(Parameter(), Mul(count, step))));
  RetraceColumn();
  return 1;
}

void CPopaSketch::SampleCurve(PlotTarget* target, CurveEvaluator* evaluator, int32_t depth) {
  // Bits 6 and 7 of the plot flags choose the method: 0 samples adaptively, 1 to 3 use the setup's
  // fixed step, and 1 alone passes true as the last argument. depth matters to the adaptive
  // sampler only.
  const uint32_t method = (CPlotModel::PlotFlags() >> 6) & 0x3;
  if (method == 0) {
    SampleAdaptiveByStep(target, evaluator, 1, depth);
  } else {
    BcdReal step{};
    model->SetupXStep(&step);
    SampleFixedStep(target, evaluator, step, method == 1);
  }
}

// ---- Parametric ----

void CParametricSketch::UpdateTrace() {
  if (!gCalcState) return;
  // An odd index would name a Y definition. The -1 put in its place is huge when read as unsigned,
  // so the range test below catches it and starts over at the first curve.
  if (gCalcState->tracedCurve & 1) gCalcState->tracedCurve = -1;
  // The index counts definitions, two per curve.
  if (uint32_t(gCalcState->tracedCurve) >= uint32_t(model->list.count)) {
    gCalcState->tracedCurve = 0;
    gCalcState->traceWord |= TRACE_ROW_MASK;
    gCalcState->lastTracedX = BcdReal{};
    if (model->list.count >= 2)
      gCalcState->traceWord |= TRACE_ON;
    else
      gCalcState->traceWord &= ~TRACE_ON;
  }
  // Tracing needs a defined starting point, so an undefined parameter becomes the lower end of the
  // range.
  if (BcdIsUndefined(&gCalcState->lastTracedX)) {
    PlotRange range;
    XRange(&range);
    gCalcState->lastTracedX = range.min;
  }
}

// Both halves are evaluated at the same parameter. Where either is undefined, PlaceOn keeps the
// previous point, unlike the polar window, which clears it.
void CParametricSketch::RetraceColumn() {
  const int32_t pair = TracedPair(model);
  if (pair < 0) return;
  const BcdReal t = Parameter();
  BcdReal x, y;
  model->EvaluateItem(&x, pair, t, nullptr);
  model->EvaluateItem(&y, pair + 1, t, nullptr);
  PlaceOn(this, x, y);
}

namespace {

// A tree's value with the variable bound to t.
BcdReal TreeAt(CalcValue* tree, const char16_t* variable, const BcdReal& t) {
  // Starting from undefined makes a missing tree or an error tree look like a point where the
  // function has no value. The variable stays bound to t after the call.
  BcdReal out = Undefined();
  if (!tree || ValueIsError(tree)) return out;
  BindIndependentVariable(variable, t);
  EvalHolder holder{};
  CalcValue* slot = tree;
  EvaluateInNewContext(&out, &slot, &holder);
  // The holder's context exists only if the evaluation set it up, so it is destroyed under that
  // condition.
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  return out;
}

CalcValue* Constant(const BcdReal& value) { return BcdToObject(&value, 0, 1); }

// The trees of one search, each held once.
struct SearchTrees {
  CalcValue* trees[5] = {};  // D, D', X − x0, Y − y0, the last D − A
  ~SearchTrees() {
    for (CalcValue*& t : trees) ValueSlotRelease(&t);
  }
  void Hold(int32_t i, CalcValue* tree) {
    // The new tree gets its reference before the old one loses its own, so holding the same tree
    // again cannot free it in between.
    if (tree) ValueAddRef(tree);
    ValueSlotRelease(&trees[i]);
    trees[i] = tree;
  }
};

// The state of one search. bestValue may already hold the distance at the trace point while best
// is still undefined, which is how a search that finds nothing as near ends with an undefined
// answer.
struct NearestSearch {
  CParametricSketch* sketch;
  const char16_t* variable;
  CalcValue* distance;
  BcdReal best;       // the best root, undefined until one is found
  BcdReal bestValue;  // D there (at first at the trace point)
  BcdReal centre, half;

  bool Done() const {
    // D is a squared distance in pixels, so a limit of 1/100 means within a tenth of a pixel.
    const BcdReal limit = rounded::Div(IntToBcdValue(1), IntToBcdValue(100));
    return !BcdIsUndefined(&bestValue) && BcdLessEqual(&bestValue, &limit);
  }
  // A root of tree becomes the best one when D there is not above the best value.
  void Consider(const BcdReal& root) {
    const BcdReal d = TreeAt(distance, variable, root);
    if (BcdIsUndefined(&d)) return;
    // A tie counts as better: with a best value of 4, a root where D is 4 replaces the old one and
    // a root where D is 5 is dropped.
    if (BcdIsUndefined(&bestValue) || BcdLessEqual(&d, &bestValue)) {
      best = root;
      bestValue = d;
    }
  }
  bool Solve(CalcValue* tree, const BcdReal& a, const BcdReal& b, BcdReal* root) {
    if (!tree || ValueIsError(tree)) return false;
    SolveStepContext context;
    context.definition = tree;
    context.variable = variable;
    // The status starts as a failure, so a root counts only when the solver itself sets 0 and the
    // root is defined.
    int32_t status = 1;
    ++sketch->solverCalls;
    SolveNear(&context, a, b, root, &status);
    return status == 0 && !BcdIsUndefined(root);
  }
  // One step for tree = 0; true when the best value is close enough.
  bool Step(CalcValue* tree) {
    // The solver first starts from the centre alone; the interval around it is tried only if that
    // did not come close enough. Centre 2 and half 0.05 give 1.95 to 2.05.
    BcdReal root{};
    if (Solve(tree, centre, centre, &root)) Consider(root);
    if (!Done() && Solve(tree, Sub(centre, half), Add(centre, half), &root)) Consider(root);
    return Done();
  }
};

}  // namespace

// Looks for a small D(T) by solving for roots: of its derivative, of X − x0 and Y − y0, and then
// of D minus half the best value so far. Up to four passes run, each around the best parameter of
// the one before and with half the interval.
BcdReal CParametricSketch::NearestParameter(const BcdReal& x0, const BcdReal& y0) {
  solverCalls = 0;
  const int32_t pair = TracedPair(model);
  if (pair < 0) return Undefined();
  const char16_t* variable = model->IndependentVariable();
  // The derivative needs the variable as a call node, which is built from the command entry of a
  // single character; a longer or empty name ends the search here.
  const CommandEntry* letter = variable && variable[0] && !variable[1] ? FindCommandByChar(variable[0]) : nullptr;
  if (!letter) return Undefined();
  // The squared pixel distance D(T) and its derivative.
  const BcdReal sx = xAxis.scale, sy = yAxis.scale;
  // The order of building matters: slots 2 and 3 are parts of D in slot 0, and D' in slot 1 is
  // derived from slot 0.
  SearchTrees trees;
  CalcValue* xs = model->list.definitions[pair];
  CalcValue* ys = model->list.definitions[pair + 1];
  trees.Hold(2, MakeBinary(xs, BUILD_MINUS, Constant(x0)));
  trees.Hold(3, MakeBinary(ys, BUILD_MINUS, Constant(y0)));
  CalcValue* dx = MakeUnary(BUILD_SQUARE, MakeBinary(Constant(sx), BUILD_TIMES, trees.trees[2]));
  CalcValue* dy = MakeUnary(BUILD_SQUARE, MakeBinary(Constant(sy), BUILD_TIMES, trees.trees[3]));
  trees.Hold(0, MakeBinary(dx, BUILD_PLUS, dy));
  CalcValue* var = MakeCallNode(letter, nullptr, 0);
  // The variable node gets a reference for the length of the Derivative call, and loses it right
  // after.
  ValueAddRef(var);
  trees.Hold(1, Derivative(trees.trees[0], var));
  ValueRelease(var);

  NearestSearch search{this, variable, trees.trees[0], Undefined(), Undefined(), Parameter(), {}};
  // The current trace point's D.
  {
    // The present trace point sets the mark to beat. With both scales 10 and offsets of 0.3 and
    // 0.4, D is 9 + 16 = 25, and roots with a larger D are ignored.
    BcdReal tx = model->traceX, ty = model->traceY;
    if (!BcdIsUndefined(&tx) && !BcdIsUndefined(&ty)) {
      const BcdReal ex = Mul(sx, Sub(tx, x0)), ey = Mul(sy, Sub(ty, y0));
      search.bestValue = Add(Mul(ex, ex), Mul(ey, ey));
    }
  }
  BcdReal step{};
  model->SetupXStep(&step);
  const BcdReal two = IntToBcdValue(2);
  // Half a step to either side makes the first interval one trace step wide.
  search.half = rounded::Div(step, two);
  if (BcdIsUndefined(&search.centre)) return Undefined();
  for (int32_t pass = 0; pass < 4; ++pass) {
    const BcdReal start = search.bestValue;
    for (int32_t i = 1; i <= 3; ++i)
      if (search.Step(trees.trees[i])) return search.best;
    if (!BcdIsUndefined(&search.bestValue)) {
      // Asks for a point with half the squared distance, 12.5 after 25. This still makes progress
      // when the three equations gave no better root.
      const BcdReal a = Round12(rounded::Div(search.bestValue, two));
      trees.Hold(4, MakeBinary(trees.trees[0], BUILD_MINUS, Constant(a)));
      BcdReal root{};
      bool found = search.Solve(trees.trees[4], search.centre, search.centre, &root);
      if (!found) found = search.Solve(trees.trees[4], Sub(search.centre, search.half), Add(search.centre, search.half), &root);
      if (found) {
        search.best = root;
        // D equals a at a root of D − a, so the value is taken over without evaluating D again.
        search.bestValue = a;
        if (search.Done()) return search.best;
      }
    }
    // No root was as near as the trace point, so there is no new centre to go on from.
    if (BcdIsUndefined(&search.best)) break;
    // From the second pass on, the search goes on only if the pass brought D below 0.8 of its
    // starting value: from 10 it must get under 8.
    if (pass >= 1 && !BcdIsUndefined(&start)) {
      const BcdReal limit = Mul(rounded::Div(IntToBcdValue(8), IntToBcdValue(10)), start);
      if (!BcdLess(&search.bestValue, &limit)) break;
    }
    search.centre = search.best;
    search.half = rounded::Div(search.half, two);
  }
  return search.best;
}

// The record's x becomes the parameter found; y is left undefined with it, so that a touch that
// finds none is answered as one off the curve.
void CParametricSketch::TracePoint(TapPoint* record) {
  const BcdReal t = NearestParameter(record->x, record->y);
  record->x = t;
  // y carries a copy of the parameter as a sign of success, not a coordinate.
  record->y = BcdIsUndefined(&t) ? Undefined() : t;
}

void CParametricSketch::TraceToX(TapPoint* record) {
  if (!record) return;
  TracePoint(record);
  if (BcdIsUndefined(&record->x)) return;  // nothing nearer: the cursor stays
  SetParameter(Round12(record->x));
  RetraceColumn();
}

// Counts in curves and returns to definitions at the end. The second modulo wraps negative steps:
// with 3 curves, step −1 from curve 0 gives 2, item 4. No selection counts as curve 0.
int32_t CParametricSketch::StepCurve(int32_t step) {
  const int32_t curves = model->list.count / 2;
  if (curves <= 0) return 0;
  const int32_t current = (model->CurrentItem() < 0 ? 0 : model->CurrentItem()) / 2;
  const int32_t next = ((current + step % curves) % curves + curves) % curves;
  return model->SelectItem(2 * next);
}

int32_t CParametricSketch::SelectCurve(int32_t step) {
  if (StepCurve(step)) {
    // The parameter is kept, so the cursor lands on the new curve at the same T.
    MoveTrace(0);
    return 1;
  }
  FlashUiError();
  return 0;
}

// Changes the selection without retracing, so trace point and cursor are left as they are here.
int32_t CParametricSketch::SelectCurveWithTable(int32_t step) {
  if (StepCurve(step)) return 1;
  FlashUiError();
  return 0;
}

void CParametricSketch::DrawCurves(PlotTarget* target) {
  // Runs backwards so that the first curve is drawn last, over the others. With 5 definitions it
  // starts at 2, leaving out the unpaired fifth; an empty list starts at −2 and draws nothing.
  for (int32_t pair = (model->list.count / 2 - 1) * 2; pair >= 0; pair -= 2) {
    if (target->Stopped()) return;
    target->colour = ItemColour15(model->list.Colour(pair));
    ParametricEvaluator evaluator(model->list.definitions[pair], model->list.definitions[pair + 1],
                                  model->IndependentVariable());
    SampleCurve(target, &evaluator, 5);
  }
}

// ---- Polar ----

void CPolarSketch::RetraceColumn() {
  const int32_t index = model->CurrentItem();
  if (index < 0 || index >= model->list.count) return;
  const BcdReal theta = Parameter();
  // The radius is stored even when it is undefined, so the field matches the last traced angle.
  model->EvaluateItem(&radius, index, theta, nullptr);
  if (BcdIsUndefined(&radius)) {
    model->SetTracePointValues(Undefined(), Undefined(), this, 1);
    return;
  }
  // The angle is read in the current angle mode: in degrees, r = 2 at 90 gives the point (0, 2).
  const int32_t mode = CurrentAngleMode();
  BcdReal c, s;
  RealCos(&theta, &c, mode);
  RealSin(&theta, &s, mode);
  PlaceOn(this, Mul(radius, c), Mul(radius, s));
}

void CPolarSketch::TracePoint(TapPoint* record) {
  const int32_t index = model->CurrentItem();
  PolarMatchContext context;
  // Without a valid curve the definition is not set, and the test before the match then leads to
  // the undefined answer.
  if (index >= 0 && index < model->list.count) context.definition = model->list.definitions[index];
  context.variable = model->IndependentVariable();
  PlotRange range;
  XRange(&range);
  context.thetaMin = range.min;
  model->SetupXStep(&context.thetaStep);
  context.unit = CurrentAngleMode() == 1 ? AngleUnit::Degrees : AngleUnit::Radians;
  PolarMatch match;
  if (context.definition && MatchPolarPoint(context, record->x, record->y, &match)) {
    // The angle is rounded here already, so TraceToX stores it as it is; y becomes the matched
    // radius.
    record->x = Round12(match.theta);
    record->y = match.r;
  } else {
    record->x = Undefined();
    record->y = Undefined();
  }
}

void CPolarSketch::TraceToX(TapPoint* record) {
  if (!record) return;
  TracePoint(record);
  if (BcdIsUndefined(&record->x)) return;
  SetParameter(record->x);
  RetraceColumn();
}

void CPolarSketch::DrawCurves(PlotTarget* target) {
  // One reading of the angle mode serves all curves of this drawing.
  const int32_t mode = CurrentAngleMode();
  for (int32_t i = model->list.count - 1; i >= 0; --i) {
    if (target->Stopped()) return;
    target->colour = ItemColour15(model->list.Colour(i));
    PolarEvaluator evaluator(model->list.definitions[i], model->IndependentVariable(), mode);
    SampleCurve(target, &evaluator, 6);
  }
}

// ---- The parametric caption ----

namespace {

// As much of text as fits in width pixels of the caption font.
std::u16string CutToWidth(CBaseCaption* caption, const std::u16string& text, int32_t width) {
  std::u16string cut;
  for (char16_t c : text) {
    // The whole candidate is measured, not single characters. A negative width gives an empty
    // text, as the first character already exceeds it.
    if (CaptionTextWidth(caption, (cut + c).c_str()) > width) break;
    cut += c;
  }
  return cut;
}

}  // namespace

// The two widths add up to e. For e = 100, a Y text of 30 leaves X 70; texts of 20 and 80 get just
// that; two texts of 80 get 50 each.
void SplitDefinitionWidths(int32_t e, int32_t xText, int32_t yText, int32_t* xWidth, int32_t* yWidth) {
  if (yText < e / 2) {
    *xWidth = e - yText;
    *yWidth = yText;
  } else {
    *xWidth = xText < e / 2 ? xText : e / 2;
    *yWidth = e - *xWidth;
  }
}

void CParametricCaption::DrawTracedReadout(Utf16TextWriter* textContext) {
  const int32_t left = LeftMargin(), right = width - RightMargin();
  int32_t at = DrawLabel(textContext, u"T: ", left);
  BcdReal t{};
  model->LastTracedX(&t);
  // T may use a third of the room behind its label, the point the rest: from 20 to 320 the value
  // ends at 120.
  const int32_t valueRight = at + (right - at) / 3;
  if (textContext) {
    DrawValue(textContext, &t, at, valueRight);
  } else {
    char16_t text[CAPTION_VALUE_UNITS];
    FormatCaptionValue(text, &t, valueRight - at);
    DrawLabel(nullptr, text, at);
  }
  DrawTracePoint(this, textContext, valueRight, right);
}

void CParametricCaption::DrawDefinitionReadout(Utf16TextWriter* textContext) {
  const int32_t pair = TracedPair(model);
  if (pair < 0) return;
  std::u16string labels[2], texts[2];
  for (int32_t h = 0; h < 2; ++h) {
    labels[h] = std::u16string(PlotItemHalfName(model->list.FunctionNumber(pair), h)) + u": ";
    const char16_t* text = model->ItemDefinitionText(pair + h);
    texts[h] = text ? text : u"";
  }
  const int32_t left = LeftMargin(), right = width - RightMargin();
  // What is left of the row once both labels and the separator are placed; it may be negative in a
  // narrow caption, and both texts are then cut to nothing.
  const int32_t e = right - left - CaptionTextWidth(this, labels[0].c_str()) - CaptionTextWidth(this, labels[1].c_str()) -
                    CaptionTextWidth(this, u", ");
  int32_t xw, yw;
  SplitDefinitionWidths(e, CaptionTextWidth(this, texts[0].c_str()), CaptionTextWidth(this, texts[1].c_str()), &xw, &yw);
  int32_t at = DrawLabel(textContext, labels[0].c_str(), left);
  at = DrawLabel(textContext, CutToWidth(this, texts[0], xw).c_str(), at);
  at = DrawLabel(textContext, u", ", at);
  at = DrawLabel(textContext, labels[1].c_str(), at);
  DrawLabel(textContext, CutToWidth(this, texts[1], yw).c_str(), at);
}

}  // namespace Grapher
