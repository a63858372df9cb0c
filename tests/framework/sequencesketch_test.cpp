// The sequence plot window over the Sequence app's state: stairsteps and a cobweb against a decimal
// oracle of the axis mapping, the dotted y = x and its pan parity, gaps, tracing by N, the caption's
// definitions, and a picture.
#include "apps/framework/plot/sequencesketch.h"

#include "apps/framework/plotsetup.h"
#include "function_plot_fixture.h"
#include "numbers/roundedops.h"

#include <array>

#include "core/textwriter.h"

namespace {

using namespace functionplot;
using Grapher::CSequenceCaption;
using Grapher::CSequenceSketch;

// The Sequence app's model as the window sees it: U1 = 0.9^N, U2 with U(1) = 0 and
// U(N) = 0.5 U(N − 1) + 1 (both by 12-digit steps), U3 = N except at N = 5; N over Nmin … Nmax
// (words 108 and 112 of the state).
class SequenceModel : public FunctionModel, public Grapher::SequenceSource {
 public:
  const char16_t* IndependentVariable() override { return u"N"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new CSequenceSketch(placement, this, this);
  }
  void SetupXRange(PlotRange* out) override {
    const void* state = CAppInstance::State(gCalcState->currentApp);
    out->min = StateReal(state, 108);
    out->max = StateReal(state, 112);
  }
  void SetupXStep(BcdReal* out) override { *out = IntToBcdValue(1); }
  uint32_t SequencePlotType() override { return type; }
  uint32_t CheckedSequences() override { return checked; }
  void SequenceTerm(int32_t k, const BcdReal& n, BcdReal* out) override {
    ++terms;
    const int32_t last = BcdToInt(&n);
    out->kind = BCD_KIND_UNDEFINED;
    if (last < 1) return;
    if (k == 2) {
      if (last != 5) *out = n;
      return;
    }
    BcdReal u = IntToBcdValue(k == 0 ? 1 : 0);
    for (int32_t i = k == 0 ? 1 : 2; i <= last; ++i)
      u = k == 0 ? rounded::Mul(bcdtest::Num("0.9"), u) : rounded::Add(rounded::Mul(bcdtest::Num("0.5"), u), IntToBcdValue(1));
    *out = u;
  }
  uint32_t SequenceColour(int32_t k) override { return k == 0 ? 0xFF0000u : k == 1 ? 0x0000FFu : 0x008000u; }
  const char16_t* SequenceText(int32_t k, int32_t part) override {
    static const char16_t* texts[3][3] = {{u"0.9", u"0.81", u"0.9^N"},
                                          {u"0", u"1", u"0.5*U2(N-1)+1"},
                                          {u"1", u"2", u"N"}};
    return texts[k < 3 ? k : 0][part];
  }
  uint32_t type = 0, checked = 1;
  int32_t terms = 0;
};

class SequenceSketchTest : public FunctionSketchTest {
 protected:
  void Use(const char* xmin, const char* xmax, const char* ymin, const char* ymax, const char* nmax = "12") {
    app_ = FindAppInstance(core.get(), u"Sequence");
    ASSERT_NE(app_, nullptr);
    CalcState::SetCurrentApp(core.get(), app_, 0);
    PlotRangePair w;
    w.x.min = bcdtest::Num(xmin);
    w.x.max = bcdtest::Num(xmax);
    w.y.min = bcdtest::Num(ymin);
    w.y.max = bcdtest::Num(ymax);
    StorePlotRange(app_, w);
    SetStateReal(CAppInstance::StateForWrite(app_), 108, bcdtest::Num("1"));
    SetStateReal(CAppInstance::StateForWrite(app_), 112, bcdtest::Num(nmax));
    SetFlags(0x100);
  }
  CSequenceSketch* StartSequences(uint32_t type, uint32_t checked) {
    auto model = std::make_unique<SequenceModel>();
    model->type = type;
    model->checked = checked;
    seq_ = model.get();
    model_ = std::move(model);
    model_->CreatePlotWindows(Grapher::START_LAYOUT_FULL);
    return static_cast<CSequenceSketch*>(model_->mainSketch);
  }
  // "N column row" of the oracle.
  std::vector<std::array<int32_t, 3>> Points(const CSequenceSketch* s, const char* kind, int32_t first, int32_t last) {
    const std::string file = testsupport::TempCaseFile("sequence");
    {
      std::ofstream out(file);
      out << Text(s->xAxis.scale) << " " << Text(s->xAxis.offset) << " " << s->xAxis.pan << " " << Text(s->yAxis.scale)
          << " " << Text(s->yAxis.offset) << " " << s->yAxis.pan << " " << kind << " " << first << " " << last << "\n";
    }
    const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/sequence_points.py", file);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::array<int32_t, 3>> points;
    std::istringstream in(r.output);
    for (std::array<int32_t, 3> p; in >> p[0] >> p[1] >> p[2];) points.push_back(p);
    return points;
  }
  // Every pixel of the 3 × 3 dot around (x, y) that lies in the window has colour.
  static bool Dot(Grapher::CSketch* s, int32_t x, int32_t y, uint16_t colour) {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= s->width || py >= s->height) continue;
        if (s->GetPixel(px, py) != colour) return false;
      }
    return true;
  }
  SequenceModel* seq_ = nullptr;
};

}  // namespace

TEST_F(SequenceSketchTest, StairstepsLandOnTheOracle) {
  Use("-0.5", "12.5", "-0.1", "1");
  CSequenceSketch* s = StartSequences(0, 0b1);
  ASSERT_NE(s, nullptr);
  Render(s);
  const uint16_t red = Grapher::ItemColour15(0xFF0000u);
  const auto points = Points(s, "power", 1, 12);
  ASSERT_EQ(points.size(), 12u);
  for (size_t i = 0; i < points.size(); ++i) {
    const auto [n, x, y] = points[i];
    EXPECT_TRUE(Dot(s, x, y, red)) << "N " << n;
    if (i == 0) continue;
    // The step: across at the previous row, then down.
    const auto [pn, px, py] = points[i - 1];
    EXPECT_EQ(s->GetPixel((px + x) / 2, py), red) << "N " << n;
    if (y - py > 2) EXPECT_EQ(s->GetPixel(x, (py + y) / 2), red) << "N " << n;
  }
}

TEST_F(SequenceSketchTest, TheStepEnteringFromTheLeftIsDrawn) {
  // xmin 3.5: N 3 lies off the window, its step into N = 4 shows.
  Use("3.5", "12.5", "-0.1", "1");
  CSequenceSketch* s = StartSequences(0, 0b1);
  Render(s);
  const uint16_t red = Grapher::ItemColour15(0xFF0000u);
  const auto points = Points(s, "power", 3, 4);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_LT(points[0][1], 0);
  EXPECT_EQ(s->GetPixel(0, points[0][2]), red) << "the step from N = 3 at its row";
  EXPECT_TRUE(Dot(s, points[1][1], points[1][2], red));
}

TEST_F(SequenceSketchTest, ACobwebClosesInOnTheDottedDiagonal) {
  Use("-0.2", "3", "-0.2", "3");
  CSequenceSketch* s = StartSequences(1, 0b10);
  Render(s);
  const uint16_t blue = Grapher::ItemColour15(0x0000FFu);
  const auto points = Points(s, "affine", 1, 12);
  ASSERT_EQ(points.size(), 12u);
  for (size_t i = 0; i < points.size(); ++i) {
    const auto [n, x, y] = points[i];
    EXPECT_TRUE(Dot(s, x, y, blue)) << "N " << n;
    if (i == 0) continue;
    // Up from the diagonal to the curve at the previous x, then across.
    const auto [pn, px, py] = points[i - 1];
    if (py - y > 2) EXPECT_EQ(s->GetPixel(px, (py + y) / 2), blue) << "N " << n;
    if (x - px > 2) EXPECT_EQ(s->GetPixel((px + x) / 2, y), blue) << "N " << n;
  }
  // Towards (2, 2).
  const auto two = Points(s, "affine", 12, 12)[0];
  int32_t x2, y2;
  s->PointPixels(IntToBcdValue(2), IntToBcdValue(2), &x2, &y2);
  EXPECT_LE(std::abs(two[1] - x2), 1);
  EXPECT_LE(std::abs(two[2] - y2), 1);
}

TEST_F(SequenceSketchTest, TheDiagonalsDotsKeepTheirPlotPoints) {
  // More pixels per unit across: shallow, even columns; more up: steep, even rows.
  for (const bool steep : {false, true}) {
    if (steep)
      Use("-20", "20", "-1", "2");
    else
      Use("-1", "2", "-1", "20");
    CSequenceSketch* s = StartSequences(1, 0);
    Render(s);
    int32_t black = 0;
    std::vector<std::pair<int32_t, int32_t>> dots;
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x)
        if (s->GetPixel(x, y) == 0x0000) {
          ++black;
          EXPECT_EQ((steep ? y : x) % 2, 0) << x << "," << y;
          dots.push_back({x, y});
        }
    EXPECT_GT(black, 20);
    // A pan by one pixel: the same plot points, now on odd columns (rows). The line's ends move
    // with the window, so a row (column) here and there may round the other way.
    ASSERT_TRUE(s->ScrollBy(steep ? Grapher::SketchPoint{0, 1} : Grapher::SketchPoint{1, 0}, s->cursor));
    Render(s);
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x)
        if (s->GetPixel(x, y) == 0x0000) EXPECT_EQ((steep ? y : x) % 2, 1) << x << "," << y;
    int32_t kept = 0, inside = 0;
    for (auto [x, y] : dots) {
      const int32_t nx = steep ? x : x + 1, ny = steep ? y + 1 : y;
      if (nx >= s->width || ny >= s->height) continue;
      ++inside;
      bool found = false;
      for (int32_t d = -1; d <= 1; ++d) {
        const int32_t qx = steep ? nx + d : nx, qy = steep ? ny : ny + d;
        found = found || (qx >= 0 && qy >= 0 && qx < s->width && qy < s->height && s->GetPixel(qx, qy) == 0x0000);
      }
      kept += found ? 1 : 0;
    }
    EXPECT_EQ(kept, inside);
    EXPECT_GT(kept, 10);
    model_.reset();
  }
}

TEST_F(SequenceSketchTest, AGapAndNothingChecked) {
  Use("-0.5", "12.5", "-0.5", "12.5");
  CSequenceSketch* s = StartSequences(0, 0b100);
  Render(s);
  const uint16_t green = Grapher::ItemColour15(0x008000u);
  int32_t x4, y4, x5, y5, x6, y6;
  s->PointPixels(IntToBcdValue(4), IntToBcdValue(4), &x4, &y4);
  s->PointPixels(IntToBcdValue(5), IntToBcdValue(5), &x5, &y5);
  s->PointPixels(IntToBcdValue(6), IntToBcdValue(6), &x6, &y6);
  EXPECT_TRUE(Dot(s, x4, y4, green));
  EXPECT_TRUE(Dot(s, x6, y6, green));
  for (int32_t x = x4 + 2; x <= x6 - 2; ++x)
    for (int32_t y = 0; y < s->height; ++y) EXPECT_NE(s->GetPixel(x, y), green) << x << "," << y;
  model_.reset();
  // Nothing checked: the plain background.
  s = StartSequences(0, 0);
  Render(s);
  const uint16_t background = s->GetPixel(0, 0);
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) ASSERT_EQ(s->GetPixel(x, y), background) << x << "," << y;
  EXPECT_EQ(seq_->terms, 0);
}

TEST_F(SequenceSketchTest, TracingByN) {
  Use("-0.5", "12.5", "-0.1", "1");
  CSequenceSketch* s = StartSequences(0, 0b1);
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = 0;
  core->flashSilenced = 1;
  core->lastTracedX = IntToBcdValue(1);
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(s->MoveTrace(-1), 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(IntToBcdValue(1)));
  core->lastTracedX = IntToBcdValue(3);
  s->MoveTrace(-5);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(IntToBcdValue(1)));
  EXPECT_EQ(functionplot::Text(model_->traceY), functionplot::Text(bcdtest::Num("0.9")));
  // A touch at x 4.4 traces N = 4.
  Grapher::TapPoint touch;
  touch.x = bcdtest::Num("4.4");
  touch.y = bcdtest::Num("0.2");
  s->TraceToX(&touch);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(IntToBcdValue(4)));
  // Clamping keeps the cursor three pixels inside.
  Grapher::SketchPoint p{-5, 400};
  s->ClampPoint(&p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, s->height - 4);
  p = {s->width, -1};
  s->ClampPoint(&p);
  EXPECT_EQ(p.x, s->width - 4);
  EXPECT_EQ(p.y, 3);
  p = {10, 20};
  s->ClampPoint(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  model_.reset();
  // In a cobweb a touch does not move the trace.
  s = StartSequences(1, 0b10);
  Render(s);
  core->lastTracedX = IntToBcdValue(2);
  touch.x = bcdtest::Num("1.5");
  s->TraceToX(&touch);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(IntToBcdValue(2)));
}

// The traced read-out gives N and U(N) (U1 = 0.9^N) for both plot types: in a cobweb the
// cursor's x is U(N).
TEST_F(SequenceSketchTest, TheTracedReadoutGivesN) {
  Use("-0.2", "3", "-0.2", "3");
  for (uint32_t type : {0u, 1u}) {
    CSequenceSketch* s = StartSequences(type, 0b1);
    Render(s);
    core->traceWord |= Grapher::TRACE_ON;
    core->tracedCurve = 0;
    core->lastTracedX = IntToBcdValue(4);
    s->RetraceColumn();
    EXPECT_EQ(Text(model_->traceY), Text(bcdtest::Num("0.6561"))) << type;
    CSequenceCaption caption(Grapher::DesktopPlacement({0, 219, 265, 21}), model_.get(), seq_);
    char16_t buffer[200];
    Utf16TextWriter sink;
    sink.Init(buffer, 200);
    caption.DrawTracedReadout(&sink);
    const std::string text = Narrow(buffer);
    EXPECT_EQ(text.rfind("N: 4 ", 0), 0u) << type << " " << text;
    EXPECT_NE(text.find(": 0.6561"), std::string::npos) << type << " " << text;
    model_.reset();
  }
}

TEST_F(SequenceSketchTest, CaptionDefinitions) {
  Use("-0.5", "12.5", "-0.1", "1");
  StartSequences(0, 0b11);
  core->tracedCurve = 1;
  for (const int32_t width : {320, 150}) {
    CSequenceCaption caption(Grapher::DesktopPlacement({0, 219, width, 21}), model_.get(), seq_);
    caption.Raise();
    char16_t buffer[200];
    Utf16TextWriter sink;
    sink.Init(buffer, 200);
    caption.DrawDefinitionReadout(&sink);
    const std::string text = Narrow(buffer);
    if (width == 320) {
      EXPECT_EQ(text, "U2(1,2,N): 0, 1, 0.5*U2(N-1)+1");
    } else {
      // Cut: the general term loses its end.
      EXPECT_EQ(text.rfind("U2(1,2,N): 0, 1, 0.5", 0), 0u) << text;
      EXPECT_LT(text.size(), std::string("U2(1,2,N): 0, 1, 0.5*U2(N-1)+1").size()) << text;
    }
  }
}

TEST_F(SequenceSketchTest, Pictures) {
  Use("-0.2", "3", "-0.2", "3");
  SetFlags(0x10D);
  CSequenceSketch* s = StartSequences(1, 0b10);
  Render(s);
  EXPECT_EQ(DumpPng(desktop, "a10-cobweb.png"), "");
  // Golden frame, updated only on purpose (after looking at the picture).
  EXPECT_EQ(RootHash(desktop), 0xf4200731u);
}
