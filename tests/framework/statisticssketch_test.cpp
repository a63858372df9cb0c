// The two-variable statistics plot window on a test state: the marks of both tables, joins, a
// single-valued column, fits under the data, moving between sets and their fits, the nearest point
// of a touch and the caption's read-outs.
#include "apps/framework/plot/statisticssketch.h"

#include "core/textwriter.h"
#include "function_plot_fixture.h"

namespace {

using namespace functionplot;
using Grapher::CStatisticsCaption;
using Grapher::CStatisticsSketch;
using Grapher::StatPlotRecord;

PackedReal P(const char* text) {
  const BcdReal v = bcdtest::Num(text);
  return PackedReal{BcdToPacked(&v)};
}

// Sets S1 and S5 hold data; the fits are the model's curves 0-4 (F1 … F5 of the Function app).
class StatisticsModel : public FunctionModel, public Grapher::StatisticsSource {
 public:
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override {
    return new CStatisticsSketch(placement, this, this);
  }
  uint32_t CheckedSets() override { return checked; }
  const StatPlotRecord* PlotRecord(int32_t set) override { return &records[set]; }
  const char16_t* SetText(int32_t set, int32_t part) override {
    static const char16_t* texts[3] = {u"C1", u"C2", u"1.5*X+0.5"};
    (void)set;
    return texts[part];
  }
  StatPlotRecord records[5];
  uint32_t checked = 0b10001;
};

class StatisticsSketchTest : public FunctionSketchTest {
 protected:
  void SetUp() override {
    FunctionSketchTest::SetUp();
    Define({u"F1:=\"1.5*X+0.5\"", u"F2:=\"0\"", u"F3:=\"0\"", u"F4:=\"0\"", u"F5:=\"-X\""});
    PlotRangePair w;
    w.x.min = bcdtest::Num("-1");
    w.x.max = bcdtest::Num("10");
    w.y.min = bcdtest::Num("-10");
    w.y.max = bcdtest::Num("16");
    StorePlotRange(app_, w);
  }
  CStatisticsSketch* StartStats(uint32_t flags) {
    SetFlags(0x100 | flags);
    auto model = std::make_unique<StatisticsModel>();
    stats_ = model.get();
    stats_->records[0] = {uint16_t(0 << 6), 0, uint32_t(s1x_.size()), s1x_.data(), s1y_.data()};
    stats_->records[4] = {uint16_t(6 << 6), 0, uint32_t(s5x_.size()), s5x_.data(), s5y_.data()};
    model_ = std::move(model);
    model_->RebuildList(EquationDescriptor(APP_INDEX_FUNCTION), 0b11111);
    model_->CreatePlotWindows(Grapher::START_LAYOUT_FULL);
    core->flashSilenced = 1;
    return static_cast<CStatisticsSketch*>(model_->mainSketch);
  }
  // The 3 × 3 pixels around the point.
  static std::vector<uint16_t> Around(CStatisticsSketch* s, const char* x, const char* y) {
    int32_t c, r;
    s->PointPixels(bcdtest::Num(x), bcdtest::Num(y), &c, &r);
    std::vector<uint16_t> out;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) out.push_back(s->GetPixel(c + dx, r + dy));
    return out;
  }
  std::vector<PackedReal> s1x_{P("1"), P("2"), P("4"), P("6")};
  std::vector<PackedReal> s1y_{P("2"), P("3.5"), P("6.5"), P("9.5")};
  std::vector<PackedReal> s5x_{P("3"), P("8")};
  std::vector<PackedReal> s5y_{P("-3"), P("-8")};
  StatisticsModel* stats_ = nullptr;
};

std::string Caption(CStatisticsCaption& caption, bool definitions) {
  char16_t buffer[200];
  Utf16TextWriter sink;
  sink.Init(buffer, 200);
  if (definitions)
    caption.DrawDefinitionReadout(&sink);
  else
    caption.DrawTracedReadout(&sink);
  return Narrow(buffer);
}

}  // namespace

TEST_F(StatisticsSketchTest, MarksOfBothTablesSitOnTheirPoints) {
  for (const bool second : {false, true}) {
    core->persistent.themeAccent = uint8_t((core->persistent.themeAccent & ~1u) | (second ? 1u : 0u));
    for (int32_t shape = 0; shape <= 6; ++shape) {
      CStatisticsSketch* s = StartStats(0);
      stats_->records[0].attribute = uint16_t(shape << 6);
      Render(s);
      const uint16_t* mark = Grapher::StatMark(shape, second);
      EXPECT_EQ(Around(s, "2", "3.5"), std::vector<uint16_t>(mark, mark + 9)) << shape << " " << second;
      model_.reset();
    }
  }
  // The tables as written: shape 1 of the first, shape 5 of the second.
  const uint16_t K = 0x0000, W = 0x7FFF, G = 0x7BDE;
  EXPECT_EQ(std::vector<uint16_t>(Grapher::StatMark(1, false), Grapher::StatMark(1, false) + 9),
            (std::vector<uint16_t>{W, K, W, K, W, K, W, K, W}));
  EXPECT_EQ(std::vector<uint16_t>(Grapher::StatMark(5, true), Grapher::StatMark(5, true) + 9),
            (std::vector<uint16_t>{K, K, K, K, G, K, K, K, K}));
}

TEST_F(StatisticsSketchTest, JoinsOnlyWhenAskedAndNeverForOnePoint) {
  const uint16_t line = DesktopThemeColour(305);
  int32_t c1, r1, c2, r2;
  for (const uint32_t flags : {0u, Grapher::STAT_PLOT_JOIN}) {
    CStatisticsSketch* s = StartStats(flags);
    s5x_.resize(1);
    stats_->records[4].count = 1;
    Render(s);
    s->PointPixels(bcdtest::Num("4"), bcdtest::Num("6.5"), &c1, &r1);
    s->PointPixels(bcdtest::Num("6"), bcdtest::Num("9.5"), &c2, &r2);
    bool joined = false;
    for (int32_t d = -1; d <= 1; ++d) joined = joined || s->GetPixel((c1 + c2) / 2, (r1 + r2) / 2 + d) == line;
    EXPECT_EQ(joined, flags != 0);
    // S5's single point: its mark and nothing else of the line colour near it.
    int32_t c5, r5;
    s->PointPixels(bcdtest::Num("3"), bcdtest::Num("-3"), &c5, &r5);
    for (int32_t y = r5 - 6; y <= r5 + 6; ++y)
      for (int32_t x = c5 - 6; x <= c5 + 6; ++x)
        if (std::abs(x - c5) > 1 || std::abs(y - r5) > 1) EXPECT_NE(s->GetPixel(x, y), line) << x << "," << y;
    model_.reset();
    s5x_ = {P("3"), P("8")};
  }
}

TEST_F(StatisticsSketchTest, ASingleXValuePlotsOnOneVerticalLine) {
  CStatisticsSketch* s = StartStats(0);
  stats_->records[0].singleValue = 0x01;
  Render(s);
  int32_t c, r;
  s->PointPixels(bcdtest::Num("1"), bcdtest::Num("0"), &c, &r);
  for (const char* y : {"2", "3.5", "6.5", "9.5"}) {
    const auto a = Around(s, "1", y);
    EXPECT_EQ(a[4], 0x7FFF) << y;  // shape 0's white centre
    EXPECT_EQ(a[0], 0x0000) << y;
  }
  // Nothing at the other X values.
  const auto off = Around(s, "4", "6.5");
  EXPECT_NE(off[0], 0x0000);
}

TEST_F(StatisticsSketchTest, FitsLieUnderTheData) {
  CStatisticsSketch* s = StartStats(Grapher::STAT_PLOT_FITS);
  Render(s);
  const uint16_t fit = Grapher::ItemColour15(model_->list.Colour(0));
  // The fit passes through every S1 point: the marks cover it there, and it shows between.
  for (const auto& [x, y] : std::vector<std::pair<const char*, const char*>>{{"2", "3.5"}, {"4", "6.5"}}) {
    const auto a = Around(s, x, y);
    EXPECT_EQ(a, std::vector<uint16_t>(Grapher::StatMark(0, false), Grapher::StatMark(0, false) + 9)) << x;
  }
  int32_t c, r;
  s->PointPixels(bcdtest::Num("3"), bcdtest::Num("5"), &c, &r);
  bool seen = false;
  for (int32_t d = -1; d <= 1; ++d) seen = seen || s->GetPixel(c, r + d) == fit;
  EXPECT_TRUE(seen);
  model_.reset();
  s = StartStats(0);
  Render(s);
  EXPECT_NE(s->GetPixel(c, r), fit);
}

TEST_F(StatisticsSketchTest, MovingBetweenSetsAndAlongThem) {
  CStatisticsSketch* s = StartStats(Grapher::STAT_PLOT_FITS);
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = int32_t(CStatisticsSketch::Pack(false, 0, 0));
  s->UpdateTrace();
  EXPECT_EQ(core->tracedCurve, 0);
  // The last point of S1: +1 flashes and keeps the cursor.
  core->tracedCurve = int32_t(CStatisticsSketch::Pack(false, 0, 3));
  s->RetraceColumn();
  const Grapher::SketchPoint at = s->cursor;
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(s->MoveTrace(1), 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(s->cursor.x, at.x);
  EXPECT_EQ(s->cursor.y, at.y);
  EXPECT_EQ(CStatisticsSketch::Point(uint32_t(core->tracedCurve)), 3u);
  // Down to S1's fit, down to S5's data (the point nearest X = 6 is X = 8), its fit, S1's data.
  s->SelectCurve(1);
  EXPECT_EQ(uint32_t(core->tracedCurve), CStatisticsSketch::Pack(true, 0, 3));
  // On the fit the trace X is the centre of the cursor column.
  EXPECT_NEAR(Double(model_->traceY), 9.5, 0.06);
  s->SelectCurve(1);
  EXPECT_EQ(uint32_t(core->tracedCurve), CStatisticsSketch::Pack(false, 4, 1));
  s->SelectCurve(1);
  EXPECT_EQ(uint32_t(core->tracedCurve), CStatisticsSketch::Pack(true, 4, 1));
  s->SelectCurve(1);
  EXPECT_EQ(CStatisticsSketch::Set(uint32_t(core->tracedCurve)), 0);
  EXPECT_FALSE(CStatisticsSketch::OnFit(uint32_t(core->tracedCurve)));
  EXPECT_EQ(CStatisticsSketch::Point(uint32_t(core->tracedCurve)), 3u) << "X = 6 nearest the previous 8";
  // Up from S1's data: S5's fit.
  s->SelectCurve(-1);
  EXPECT_EQ(uint32_t(core->tracedCurve) & 0xF, CStatisticsSketch::Pack(true, 4, 0));
  // On the fit, a column outside the window is refused without a flash.
  s->SetCursorPixel({s->width - 1, s->cursor.y}, s->width - 1, s->cursor.y, 1);
  const int32_t before = Doubles().errorFlashes;
  EXPECT_EQ(s->MoveTrace(1), 0);
  EXPECT_EQ(Doubles().errorFlashes, before);
  EXPECT_EQ(s->MoveTrace(-1), 1);
  EXPECT_EQ(s->cursor.x, s->width - 2);
  // JumpToXMin and JumpToXMax on the data.
  core->tracedCurve = int32_t(CStatisticsSketch::Pack(false, 0, 2));
  s->JumpToXMax();
  EXPECT_EQ(CStatisticsSketch::Point(uint32_t(core->tracedCurve)), 3u);
  s->JumpToXMin();
  EXPECT_EQ(CStatisticsSketch::Point(uint32_t(core->tracedCurve)), 0u);
  EXPECT_EQ(functionplot::Text(core->lastTracedX), functionplot::Text(bcdtest::Num("1")));
}

TEST_F(StatisticsSketchTest, ATouchPicksTheNearestPointTiesToTheLast) {
  s1x_ = {P("1"), P("3"), P("5"), P("3")};
  s1y_ = {P("1"), P("1"), P("1"), P("1")};
  CStatisticsSketch* s = StartStats(0);
  Render(s);
  core->tracedCurve = 0;
  Grapher::TapPoint touch;
  touch.x = bcdtest::Num("4");
  touch.y = bcdtest::Num("1");
  // 3 (index 3, examined first), 5 and 3 (index 1) are all 1 away: the one examined first stays.
  s->TraceToX(&touch);
  EXPECT_EQ(CStatisticsSketch::Point(uint32_t(core->tracedCurve)), 3u);
  touch.x = bcdtest::Num("1.2");
  touch.y = bcdtest::Num("2");
  s->TraceToX(&touch);
  EXPECT_EQ(CStatisticsSketch::Point(uint32_t(core->tracedCurve)), 0u);
}

TEST_F(StatisticsSketchTest, CaptionReadouts) {
  CStatisticsSketch* s = StartStats(Grapher::STAT_PLOT_FITS);
  Render(s);
  core->traceWord |= Grapher::TRACE_ON;
  core->tracedCurve = int32_t(CStatisticsSketch::Pack(false, 0, 2));
  s->RetraceColumn();
  CStatisticsCaption caption(Grapher::DesktopPlacement({0, 219, 320, 21}), model_.get(), stats_);
  caption.Raise();
  EXPECT_EQ(Caption(caption, false), "S1:3 X:4 Y:6.5");
  EXPECT_EQ(Caption(caption, true), "S1: C1,C2");
  core->tracedCurve = int32_t(CStatisticsSketch::Pack(true, 0, 2));
  core->lastTracedX = bcdtest::Num("2");
  s->RetraceColumn();
  EXPECT_EQ(Caption(caption, false), "X: 2 PREDY: 3.5");
  EXPECT_EQ(Caption(caption, true), "S1: 1.5*X+0.5");
}

TEST_F(StatisticsSketchTest, Pictures) {
  SetFlags(0x10D);
  CStatisticsSketch* s = StartStats(0x10D | Grapher::STAT_PLOT_FITS | Grapher::STAT_PLOT_JOIN);
  Render(s);
  EXPECT_EQ(DumpPng(desktop, "a10-scatter.png"), "");
  // Golden frame, updated only on purpose (after looking at the picture).
  EXPECT_EQ(RootHash(desktop), 0x5e011297u);
}
