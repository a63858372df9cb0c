// The one-variable statistics plot windows on a test model: histogram touches and the last bin,
// the box band, the four-shade cycle, hollow line marks, Pareto's cumulative switch, the moves
// refused at the first item and the next checked plot.
#include "ui/plotviews/stat1varplots.h"

#include "core/textwriter.h"
#include "function_plot_fixture.h"
#include "ui/plotviews/statmarks.h"

namespace stat1varplotstest {

using namespace functionplot;
using namespace Grapher;

PackedReal P(const char* text) {
  const BcdReal v = bcdtest::Num(text);
  return PackedReal{BcdToPacked(&v)};
}
BcdReal R(PackedReal p) { return LoadPackedReal(p); }
// A whole value as its digits.
std::string Whole(BcdReal v) { return std::to_string(BcdToInt(&v)); }

constexpr uint16_t COLOUR = 0x7FFF & ~0x001F;  // (31, 31, 0)

// Five plots whose types, checks and data the test sets; one colour for all.
class Stat1VarTestModel : public FunctionModel, public Stat1VarSource {
 public:
  CSketch* CreateSketch(const SketchRect& placement) override {
    switch (kind) {
      case 0: return new CStat1VarHistSketch(placement, this);
      case 1: return new CStat1VarBoxWhiskSketch(placement, this);
      case 2: return new CStat1VarNPPSketch(placement, this);
      case 3: return new CStat1VarLineSketch(placement, this);
      case 4: return new CStat1VarBarSketch(placement, this);
      default: return new CStat1VarParetoSketch(placement, this);
    }
  }
  uint16_t PlotType(int32_t plot) override { return types[plot]; }
  bool PlotChecked(int32_t plot) override { return (checked >> plot) & 1; }
  uint32_t DataCount(int32_t plot) override { return uint32_t(data[plot].size()); }
  BcdReal DataValue(int32_t plot, uint32_t i) override { return R(data[plot][i]); }
  uint16_t PlotColour(int32_t) override { return COLOUR; }
  const char16_t* PlotEntryText(int32_t, int32_t part, int32_t) override { return part == 0 ? u"D1" : nullptr; }
  void HistogramSettings(BcdReal* w, BcdReal* lo, BcdReal* hi) override {
    *w = bcdtest::Num("2");
    *lo = bcdtest::Num("0");
    *hi = bcdtest::Num("8");
  }
  const StatBin* Bins(uint32_t* count) override {
    *count = uint32_t(bins.size());
    return bins.data();
  }
  uint8_t* LastBinFlag() override { return &lastBin; }
  const StatBoxRecord* Box(int32_t plot) override { return plot == 1 ? &box : nullptr; }
  const StatParetoItem* ParetoItems(uint32_t* count) override {
    *count = uint32_t(items.size());
    return items.data();
  }
  uint8_t* CumulativeFlag() override { return &cumulative; }
  bool BarPlacement(int32_t plot, BcdReal* start, BcdReal* width) override {
    if (!PlotChecked(plot) || types[plot] != 4) return false;
    *start = bcdtest::Num("0.1");
    *width = bcdtest::Num("0.8");
    return true;
  }

  int32_t kind = 0;
  uint16_t types[5] = {0, 0, 0, 0, 0};
  uint32_t checked = 1;
  std::vector<PackedReal> data[5];
  std::vector<StatBin> bins{{P("2"), P("1")}, {P("4"), P("3")}, {P("8"), P("2")}};
  StatBoxRecord box{P("1"), P("2"), P("4"), P("6"), P("9")};
  std::vector<StatParetoItem> items{{P("5"), P("5")}, {P("3"), P("8")}, {P("2"), P("10")}};
  uint8_t lastBin = 0, cumulative = 0;
};

class Stat1VarPlotsTest : public FunctionSketchTest {
 protected:
  void SetUp() override {
    FunctionSketchTest::SetUp();
    PlotRangePair w;
    w.x.min = bcdtest::Num("-1");
    w.x.max = bcdtest::Num("10");
    w.y.min = bcdtest::Num("-1");
    w.y.max = bcdtest::Num("6");
    StorePlotRange(app_, w);
  }
  CStat1VarSourceSketch* StartKind(int32_t kind, Stat1VarTestModel** out = nullptr) {
    model_.reset();
    auto model = std::make_unique<Stat1VarTestModel>();
    stats_ = model.get();
    stats_->kind = kind;
    for (uint16_t& t : stats_->types) t = uint16_t(kind);
    stats_->data[0] = {P("3"), P("1"), P("4"), P("1"), P("5")};
    stats_->data[2] = {P("2"), P("7")};
    model_ = std::move(model);
    model_->CreatePlotWindows(START_LAYOUT_FULL);
    core->flashSilenced = 1;
    core->tracedCurve = 0;
    if (out) *out = stats_;
    return static_cast<CStat1VarSourceSketch*>(model_->mainSketch);
  }
  int32_t Flashes() { return Doubles().errorFlashes; }
  uint16_t PixelAt(CSketch* s, const char* x, const char* y) {
    int32_t c, r;
    s->PointPixels(bcdtest::Num(x), bcdtest::Num(y), &c, &r);
    return s->GetPixel(c, r);
  }
  Stat1VarTestModel* stats_ = nullptr;
};

TEST_F(Stat1VarPlotsTest, HistogramTouchesAndTheLastBin) {
  CStat1VarSourceSketch* s = StartKind(0);
  // With Hmin 0 and W 2: x = 4 is in bin 1 (2 … 4), x = 4.5 in bin 2.
  for (const auto& [x, bin] : {std::pair{"4", 1u}, {"4.5", 2u}, {"-3", 0u}, {"0", 0u}}) {
    TapPoint tap;
    tap.x = bcdtest::Num(x);
    s->TraceToX(&tap);
    EXPECT_EQ(bin, Stat1VarTracedItem()) << x;
  }
  // Bin 1's count is the bin whose upper edge is 4; a bin without data reads 0.
  SetStat1VarTrace(0, 1);
  s->RetraceColumn();
  EXPECT_EQ("3", Whole(model_->traceY));
  EXPECT_EQ("3", Whole(model_->traceX));
  SetStat1VarTrace(0, 2);
  s->RetraceColumn();
  EXPECT_EQ("0", Whole(model_->traceY));
  // The last bin is 3 ((8 − 0) / 2 − 1): moving past it flashes and sets the last-bin flag.
  SetStat1VarTrace(0, 2);
  int32_t flashes = Flashes();
  s->MoveTrace(1);
  EXPECT_EQ(3u, Stat1VarTracedItem());
  EXPECT_EQ(1, stats_->lastBin);
  EXPECT_EQ(flashes, Flashes());
  s->MoveTrace(1);
  EXPECT_EQ(3u, Stat1VarTracedItem());
  EXPECT_EQ(flashes + 1, Flashes());
  s->MoveTrace(-3);
  EXPECT_EQ(0, stats_->lastBin);
  flashes = Flashes();
  s->MoveTrace(-1);
  EXPECT_EQ(0u, Stat1VarTracedItem());
  EXPECT_EQ(flashes + 1, Flashes());
  // A touch beyond Hmax goes to the last bin with the flag.
  TapPoint far;
  far.x = bcdtest::Num("20");
  s->TraceToX(&far);
  EXPECT_EQ(3u, Stat1VarTracedItem());
  EXPECT_EQ(1, stats_->lastBin);
  // Up and down do not change the plot.
  flashes = Flashes();
  s->SelectCurve(1);
  EXPECT_EQ(flashes + 1, Flashes());
}

TEST_F(Stat1VarPlotsTest, ShadesCycleEveryFourBars) {
  // Each 5-bit channel × 0.9, truncated: 31 → 27 → 24 → 21.
  EXPECT_EQ(COLOUR, StatShade(COLOUR, 0));
  EXPECT_EQ(uint16_t(27 << 10 | 27 << 5), StatShade(COLOUR, 1));
  EXPECT_EQ(uint16_t(24 << 10 | 24 << 5), StatShade(COLOUR, 2));
  EXPECT_EQ(uint16_t(21 << 10 | 21 << 5), StatShade(COLOUR, 3));
  EXPECT_EQ(uint16_t(0x10 << 10 | 0x0B << 5 | 0x1B), StatShade(uint16_t(0x12 << 10 | 0x0D << 5 | 0x1F), 1));
  CStat1VarSourceSketch* s = StartKind(4);
  Render(s);
  // Bar j of H1 spans 0.1 + j … 0.9 + j; bar 4 has the plot's own colour again.
  const char* centres[] = {"0.5", "1.5", "2.5", "3.5", "4.5"};
  for (int32_t j = 0; j < 5; ++j) EXPECT_EQ(StatShade(COLOUR, j % 4), PixelAt(s, centres[j], "0.5")) << j;
}

TEST_F(Stat1VarPlotsTest, TheBoxOfH2AloneLiesOnItsBand) {
  Stat1VarTestModel* m = nullptr;
  CStat1VarSourceSketch* s = StartKind(1, &m);
  m->checked = 0b10;
  Render(s);
  // Band 3 … 4: Q1 … median in the plot colour, median … Q3 in the third shade, whiskers black.
  EXPECT_EQ(COLOUR, PixelAt(s, "3", "3.8"));
  EXPECT_EQ(StatShade(COLOUR, 2), PixelAt(s, "5", "3.2"));
  EXPECT_EQ(0x0000, PixelAt(s, "7.5", "3.5"));
  EXPECT_NE(COLOUR, PixelAt(s, "3", "2.5"));
  EXPECT_NE(COLOUR, PixelAt(s, "3", "4.5"));
  // Its five values in turn; the trace stands at y = 2 × (plot + 1).
  SetStat1VarTrace(1, 0);
  const char* values[] = {"1", "2", "4", "6", "9"};
  for (int32_t i = 0; i < 5; ++i) {
    s->MoveTrace(i ? 1 : 0);
    EXPECT_EQ(values[i], Whole(model_->traceX)) << i;
  }
  EXPECT_EQ("4", Whole(model_->traceY));
  // The nearest value to a touch, the first of equals.
  TapPoint tap;
  tap.x = bcdtest::Num("5");
  s->TraceToX(&tap);
  EXPECT_EQ(2u, Stat1VarTracedItem());
}

TEST_F(Stat1VarPlotsTest, LineMarksAreHollowAndOtherMarksFull) {
  CStat1VarSourceSketch* s = StartKind(3);
  Render(s);
  // Point (1, 3): the mark's ring is black, its centre not the mark's white.
  int32_t c, r;
  s->PointPixels(bcdtest::Num("1"), bcdtest::Num("3"), &c, &r);
  EXPECT_EQ(0x0000, s->GetPixel(c - 1, r - 1));
  EXPECT_NE(STAT_MARK_WHITE, s->GetPixel(c, r));
  s = StartKind(5);
  Render(s);
  s->PointPixels(bcdtest::Num("0.5"), bcdtest::Num("5"), &c, &r);
  EXPECT_EQ(0x0000, s->GetPixel(c - 1, r - 1));
  EXPECT_EQ(STAT_MARK_WHITE, s->GetPixel(c, r));
}

TEST_F(Stat1VarPlotsTest, ParetoSwitchesItsReadOutWithoutMovingTheItem) {
  CStat1VarSourceSketch* s = StartKind(5);
  SetStat1VarTrace(0, 1);
  s->MoveTrace(0);
  EXPECT_EQ("3", Whole(model_->traceY));
  s->SelectCurve(1);
  EXPECT_EQ(1u, Stat1VarTracedItem());
  EXPECT_EQ("8", Whole(model_->traceY));
  auto caption = std::make_unique<CStat1VarParetoCaption>(DesktopPlacement(PLOT_CAPTION_RECT), model_.get());
  char16_t buffer[200];
  Utf16TextWriter sink;
  sink.Init(buffer, 200);
  caption->DrawTracedReadout(&sink);
  EXPECT_EQ("H1: 8 Cumulative % of Total: 80", Narrow(buffer));
  s->SelectCurve(-1);
  sink.Init(buffer, 200);
  caption->DrawTracedReadout(&sink);
  EXPECT_EQ("H1: 3 % of Total 30", Narrow(buffer));
}

TEST_F(Stat1VarPlotsTest, MovesBeforeTheFirstItemFlashAndTheNextCheckedPlot) {
  for (int32_t kind = 0; kind < 6; ++kind) {
    CStat1VarSourceSketch* s = StartKind(kind);
    SetStat1VarTrace(0, 0);
    const int32_t flashes = Flashes();
    s->MoveTrace(-1);
    EXPECT_EQ(flashes + 1, Flashes()) << kind;
    EXPECT_EQ(0u, Stat1VarTracedItem()) << kind;
  }
  // H1 and H3 are line plots, H2 a bar chart: from H1 down to H3 and back; the item is clamped.
  Stat1VarTestModel* m = nullptr;
  CStat1VarSourceSketch* s = StartKind(3, &m);
  m->checked = 0b111;
  m->types[1] = 4;
  SetStat1VarTrace(0, 4);
  s->SelectCurve(1);
  EXPECT_EQ(2, Stat1VarTracedPlot());
  EXPECT_EQ(1u, Stat1VarTracedItem());
  s->SelectCurve(1);
  EXPECT_EQ(0, Stat1VarTracedPlot());
  // Alone of its type: nothing changes.
  m->checked = 0b011;
  SetStat1VarTrace(0, 3);
  EXPECT_EQ(0, s->SelectCurve(1));
  EXPECT_EQ(0, Stat1VarTracedPlot());
  EXPECT_EQ(3u, Stat1VarTracedItem());
}

}  // namespace stat1varplotstest
