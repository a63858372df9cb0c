// The parametric and polar plot windows over the Parametric and Polar apps' states: circles against
// a decimal oracle of the axis mapping, the samples of the fixed-step methods, tracing by the
// parameter, the nearest-parameter search of a touch, the caption's read-outs, and pictures.
#include "apps/framework/plot/popasketch.h"

#include "apps/framework/plotsetup.h"
#include "function_plot_fixture.h"

namespace {

using namespace functionplot;
using Grapher::CParametricCaption;
using Grapher::CParametricSketch;
using Grapher::CPolarSketch;

// What the Parametric and Polar apps' models will give: the parameter, its range and its step from
// the app state (Tmin, Tmax, Tstep at words 86, 90, 94; θmin, θmax, θstep at 66, 70, 74).
class PopaModel : public FunctionModel {
 public:
  explicit PopaModel(bool polar) : polar(polar) {}
  const char16_t* IndependentVariable() override { return polar ? u"θ" : u"T"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    if (polar) return new CPolarSketch(placement, this);
    return new CParametricSketch(placement, this);
  }
  const void* State() { return CAppInstance::State(gCalcState->currentApp); }
  void SetupXRange(PlotRange* out) override {
    out->min = StateReal(State(), polar ? 66 : 86);
    out->max = StateReal(State(), polar ? 70 : 90);
  }
  void SetupXStep(BcdReal* out) override { *out = StateReal(State(), polar ? 74 : 94); }
  bool polar;
};

class PopaSketchTest : public FunctionSketchTest {
 protected:
  void Use(const char16_t* appName) {
    app_ = FindAppInstance(core.get(), appName);
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
    PlotRangePair w;
    w.x.min = bcdtest::Num("-3.3");
    w.x.max = bcdtest::Num("3.3");
    w.y.min = bcdtest::Num("-2.2");
    w.y.max = bcdtest::Num("2.2");
    StorePlotRange(app_, w);
  }
  void SetReal(uint32_t word, const std::string& value) {
    SetStateReal(CAppInstance::StateForWrite(app_), word, bcdtest::Num(value));
  }
  Grapher::ABCFramebufferSketch* StartPopa(bool polar, uint32_t checked) {
    model_ = std::make_unique<PopaModel>(polar);
    model_->RebuildList(EquationDescriptor(polar ? APP_INDEX_POLAR : APP_INDEX_PARAMETRIC), checked);
    model_->CreatePlotWindows(Grapher::START_LAYOUT_FULL);
    return static_cast<Grapher::ABCFramebufferSketch*>(model_->mainSketch);
  }
  // The circle's oracle rows per column: the two rows at the column's centre (INT32_MIN outside)
  // and the spans of the upper and lower arcs over the column (INT32_MIN when it misses).
  struct CircleColumn {
    int32_t top = INT32_MIN, bottom = INT32_MIN;
    int32_t spans[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  };
  std::vector<CircleColumn> CircleRows(const Grapher::CSketch* s, const char* radius) {
    const std::string file = testsupport::TempCaseFile("circle");
    {
      std::ofstream out(file);
      out << Text(s->xAxis.scale) << " " << Text(s->xAxis.offset) << " " << s->xAxis.pan << " " << Text(s->yAxis.scale)
          << " " << Text(s->yAxis.offset) << " " << s->yAxis.pan << " " << s->width << " " << radius << "\n";
    }
    const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/circle_rows.py", file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<CircleColumn> rows;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::vector<int32_t> v;
      for (std::string t; l >> t;) v.push_back(t == "u" ? INT32_MIN : std::stoi(t));
      if (v.size() != 6) continue;
      CircleColumn column;
      column.top = v[0];
      column.bottom = v[1];
      for (int i = 0; i < 4; ++i) column.spans[i] = v[size_t(2 + i)];
      rows.push_back(column);
    }
    EXPECT_EQ(int32_t(rows.size()), s->width);
    return rows;
  }
  // Every pixel of colour lies within a pixel of the circle; every column inside it has both rows.
  void ExpectCircle(Grapher::CSketch* s, const char* radius, uint16_t colour) {
    const auto rows = CircleRows(s, radius);
    ASSERT_EQ(int32_t(rows.size()), s->width);
    int32_t inside = 0;
    for (int32_t x = 0; x < s->width; ++x) {
      const CircleColumn& c = rows[size_t(x)];
      if (c.top == INT32_MIN) continue;
      ++inside;
      for (int32_t r : {c.top, c.bottom}) {
        bool found = false;
        for (int32_t d = -1; d <= 1; ++d) found = found || s->GetPixel(x, r + d) == colour;
        EXPECT_TRUE(found) << "column " << x << " row " << r;
      }
    }
    EXPECT_GT(inside, 50);
    int32_t drawn = 0;
    for (int32_t x = 0; x < s->width; ++x)
      for (int32_t y = 0; y < s->height; ++y) {
        if (s->GetPixel(x, y) != colour) continue;
        ++drawn;
        bool near = false;
        for (int32_t n = std::max(0, x - 1); n <= std::min(s->width - 1, x + 1); ++n) {
          const int32_t* sp = rows[size_t(n)].spans;
          if (sp[0] == INT32_MIN) continue;
          // Where the arcs meet (the circle's ends) the whole run between them is the circle's.
          const bool joined = sp[1] + 1 >= sp[2];
          for (auto [a, b] : joined ? std::vector<std::pair<int32_t, int32_t>>{{sp[0], sp[3]}}
                                    : std::vector<std::pair<int32_t, int32_t>>{{sp[0], sp[1]}, {sp[2], sp[3]}})
            near = near || (y >= a - 1 && y <= b + 1);
        }
        EXPECT_TRUE(near) << "pixel " << x << "," << y;
      }
    EXPECT_GT(drawn, inside);
  }
  void Circle() {
    Use(u"Parametric");
    Define({u"X1:=\"COS(T)\"", u"Y1:=\"SIN(T)\""});
    SetReal(86, "0");
    SetReal(90, "6.28318530718");
    SetReal(94, "0.0436332312999");  // π/72
  }
  void Round() {
    Use(u"Polar");
    Define({u"R1:=\"2\""});
    SetReal(66, "0");
    SetReal(70, "6.28318530718");
    SetReal(74, "0.0436332312999");
  }
};

}  // namespace

TEST_F(PopaSketchTest, CirclesLieOnTheOracleRows) {
  for (uint32_t method : {0u, 1u}) {
    Circle();
    SetFlags(0x100 | method << 6);
    auto* s = StartPopa(false, 0b1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(model_->list.count, 2);
    Render(s);
    ExpectCircle(s, "1", Grapher::ItemColour15(model_->list.Colour(0)));
    model_.reset();
    Round();
    SetFlags(0x100 | method << 6);
    s = StartPopa(true, 0b1);
    ASSERT_EQ(model_->list.count, 1);
    Render(s);
    ExpectCircle(s, "2", Grapher::ItemColour15(model_->list.Colour(0)));
    model_.reset();
  }
}

TEST_F(PopaSketchTest, FixedStepMethodsSampleOncePerStep) {
  // T 0 … 6.3 by 0.05: 127 parameters, two definitions each; R: one each.
  for (uint32_t method : {1u, 2u}) {
    Circle();
    SetReal(90, "6.3");
    SetReal(94, "0.05");
    SetFlags(0x100 | method << 6);
    auto* s = StartPopa(false, 0b1);
    uint64_t before = Grapher::DefinitionValue::total;
    Render(s);
    EXPECT_EQ(Grapher::DefinitionValue::total - before, 2u * 127u) << method;
    model_.reset();
    Round();
    SetReal(70, "6.3");
    SetReal(74, "0.05");
    SetFlags(0x100 | method << 6);
    s = StartPopa(true, 0b1);
    before = Grapher::DefinitionValue::total;
    Render(s);
    EXPECT_EQ(Grapher::DefinitionValue::total - before, 127u) << method;
    model_.reset();
  }
}

TEST_F(PopaSketchTest, ThePolarEvaluatorKeepsItsAngleMode) {
  Round();
  CalcValue* r = nullptr;
  Grapher::CPlotModel::ParseValueInto(&r, u"2");
  Grapher::PolarEvaluator degrees(r, u"θ", 1), radians(r, u"θ", 0);
  BcdReal x, y;
  degrees.Evaluate(bcdtest::Num("90"), &x, &y);
  EXPECT_NEAR(Double(x), 0, 1e-11);
  EXPECT_NEAR(Double(y), 2, 1e-11);
  radians.Evaluate(bcdtest::Num("90"), &x, &y);
  EXPECT_NEAR(Double(x), 2 * std::cos(90.0), 1e-9);
  ValueSlotRelease(&r);
}

TEST_F(PopaSketchTest, TracingByTheParameter) {
  Circle();
  SetFlags(0x100);
  Define({u"X2:=\"2*COS(T)\"", u"Y2:=\"SIN(T)\""});
  auto* s = static_cast<CParametricSketch*>(StartPopa(false, 0b11));
  ASSERT_EQ(model_->list.count, 4);
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = 1;  // a Y definition: back to the first curve
  s->UpdateTrace();
  EXPECT_EQ(core->tracedCurve, 0);
  core->lastTracedX = bcdtest::Num("0");
  s->RetraceColumn();
  EXPECT_EQ(functionplot::Text(model_->traceX), functionplot::Text(bcdtest::Num("1")));
  // No clamping at Tmin.
  s->MoveTrace(-1);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(bcdtest::Num("-0.0436332312999")));
  // Curves step by pairs.
  s->SelectCurve(1);
  EXPECT_EQ(core->tracedCurve, 2);
  s->SelectCurve(1);
  EXPECT_EQ(core->tracedCurve, 0);
  s->SelectCurve(-1);
  EXPECT_EQ(core->tracedCurve, 2);
  core->lastTracedX = bcdtest::Num("0");
  s->RetraceColumn();
  EXPECT_EQ(functionplot::Text(model_->traceX), functionplot::Text(bcdtest::Num("2")));
}

TEST_F(PopaSketchTest, ATouchFindsTheNearestParameter) {
  Circle();
  SetFlags(0x100);
  auto* s = static_cast<CParametricSketch*>(StartPopa(false, 0b1));
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("1");
  s->RetraceColumn();
  // On the curve at the current T: the first step ends the search.
  BcdReal t = s->NearestParameter(model_->traceX, model_->traceY);
  EXPECT_NEAR(Double(t), 1, 1e-6);
  EXPECT_EQ(s->solverCalls, 1);
  // A point a quarter turn on.
  t = s->NearestParameter(bcdtest::Num("-0.84147098"), bcdtest::Num("0.54030231"));
  EXPECT_NEAR(Double(t), 1 + M_PI / 2, 1e-3);
  model_.reset();
  // A curve undefined everywhere: every step fails, the T is undefined and the cursor stays.
  Define({u"X3:=\"√(0-1-T^2)\"", u"Y3:=\"T\""});
  s = static_cast<CParametricSketch*>(StartPopa(false, 0b100));
  ASSERT_EQ(model_->list.count, 2);
  Render(s);
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("1");
  s->RetraceColumn();
  const Grapher::SketchPoint before = s->cursor;
  Grapher::TapPoint touch;
  touch.x = bcdtest::Num("0.5");
  touch.y = bcdtest::Num("0.5");
  s->TraceToX(&touch);
  EXPECT_TRUE(BcdIsUndefined(&touch.x));
  EXPECT_GT(s->solverCalls, 0);
  EXPECT_EQ(s->cursor.x, before.x);
  EXPECT_EQ(s->cursor.y, before.y);
  EXPECT_NEAR(Double(core->lastTracedX), 1, 1e-12);
}

TEST_F(PopaSketchTest, APolarTraceWhereRIsUndefinedLeavesTheCursor) {
  Use(u"Polar");
  Define({u"R1:=\"√(θ-1)\""});
  SetReal(66, "0");
  SetReal(70, "6.28318530718");
  SetReal(74, "0.1");
  SetFlags(0x100);
  auto* s = static_cast<CPolarSketch*>(StartPopa(true, 0b1));
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("2");
  s->RetraceColumn();
  EXPECT_NEAR(Double(s->radius), 1, 1e-12);
  const Grapher::SketchPoint before = s->cursor;
  core->lastTracedX = bcdtest::Num("0.5");
  s->RetraceColumn();
  EXPECT_TRUE(BcdIsUndefined(&s->radius));
  EXPECT_TRUE(BcdIsUndefined(&model_->traceX));
  EXPECT_EQ(s->cursor.x, before.x);
  EXPECT_EQ(s->cursor.y, before.y);
  // MoveTrace does not clamp θ either.
  core->lastTracedX = bcdtest::Num("0");
  s->MoveTrace(-2);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(bcdtest::Num("-0.2")));
}

TEST_F(PopaSketchTest, DefinitionWidthsSplit) {
  struct Case {
    int32_t e, x, y, xw, yw;
  } cases[] = {
      {200, 30, 40, 160, 40},    // short Y: X gets the rest
      {200, 300, 99, 101, 99},   // Y below half
      {200, 60, 150, 60, 140},   // long Y, short X: X its own width, Y the rest
      {200, 300, 100, 100, 100}, // Y at half: both at most half
      {200, 300, 300, 100, 100},
  };
  for (const Case& c : cases) {
    int32_t xw = -1, yw = -1;
    Grapher::SplitDefinitionWidths(c.e, c.x, c.y, &xw, &yw);
    EXPECT_EQ(xw, c.xw) << c.e << " " << c.x << " " << c.y;
    EXPECT_EQ(yw, c.yw) << c.e << " " << c.x << " " << c.y;
  }
}

TEST_F(PopaSketchTest, CaptionReadouts) {
  Circle();
  SetFlags(0x100);
  auto* s = static_cast<CParametricSketch*>(StartPopa(false, 0b1));
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = 0;
  core->lastTracedX = bcdtest::Num("0");
  s->RetraceColumn();
  CParametricCaption caption(Grapher::DesktopPlacement({0, 219, 320, 21}), model_.get());
  caption.Raise();
  char16_t buffer[200];
  Utf16TextWriter sink;
  sink.Init(buffer, 200);
  caption.DrawTracedReadout(&sink);
  EXPECT_EQ(Narrow(buffer), "T: 0 (1,0)");
  sink.Init(buffer, 200);
  caption.DrawDefinitionReadout(&sink);
  EXPECT_EQ(Narrow(buffer), "X1: COS(T), Y1: SIN(T)");
}

TEST_F(PopaSketchTest, Pictures) {
  Circle();
  SetFlags(0x10D);
  auto* s = StartPopa(false, 0b1);
  Render(s);
  EXPECT_EQ(DumpPng(desktop, "a10-parametric.png"), "");
  const uint32_t circle = RootHash(desktop);
  // Golden frame, updated only on purpose (after looking at the picture).
  EXPECT_EQ(circle, 0xba2eab8au);
}
