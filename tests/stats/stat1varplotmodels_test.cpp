// The one-variable plot models over the app's state: the histogram's bins, the box records and the
// bars' layout, the failures they report, and the plot type the Plot view picks.
#include <gtest/gtest.h>

#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/statisticssketch.h"
#include "apps/stats/stat1varmodels.h"
#include "apps/stats/stat2varplotmodel.h"
#include "apps/stats/statistics1var/stat1varviews.h"
#include "numbers/packed.h"
#include "ui/plotviews/gotoview.h"
#include "stat1var_fixture.h"
#include "tests/support/oracle.h"

#include <cmath>
#include <memory>
#include <sstream>

namespace {

using stat1vartest::Stat1VarTest;
using stat1vartest::Narrow;

std::string Text(const BcdReal& v) {
  char16_t buffer[40];
  FormatRealInFormat(&v, buffer, 40, 0, 12);
  std::string s;
  for (const char16_t* p = buffer; *p; ++p) s.push_back(*p == 0x2212 ? '-' : char(*p));
  return s;
}
std::string Text(PackedReal p) { return Text(LoadPackedReal(p)); }

std::string Bins(StatHistogramModel& m) {
  std::string s;
  for (uint32_t b = 0; b < m.binCount; ++b)
    s += "(" + Text(m.bins[b].upperEdge) + "," + Text(m.bins[b].sum) + ")";
  return s;
}

TEST_F(Stat1VarTest, HistogramBins) {
  struct Case {
    const char16_t* data;
    const char16_t* freq;  // null: none
    const char16_t* settings;
    const char* bins;
  } cases[] = {
      {u"{1,2,2,3}", nullptr, u"Hwidth:=1;Hmin:=0;Hmax:=4", "(2,1)(3,2)(4,1)"},
      {u"{1,2,2,3}", u"{1,1,1,5}", u"Hwidth:=1;Hmin:=0;Hmax:=4", "(2,1)(3,2)(4,5)"},
      // Hmax itself falls into the last bin, values below Hmin are left out.
      {u"{-1,0.5,4}", nullptr, u"Hwidth:=2;Hmin:=0;Hmax:=4", "(2,1)(4,1)"},
      // A tiny width over a wide range: only the two filled bins are visited.
      {u"{0,1000000}", nullptr, u"Hwidth:=0.000000001;Hmin:=0;Hmax:=1000000", "(0.000000001,1)(1000000,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.data));
    Line(std::u16string(u"D1:=") + c.data);
    if (c.freq) {
      Line(std::u16string(u"D2:=") + c.freq);
      Line(u"SetFreq(H1,D2)");
    } else {
      Line(u"SetFreq(H1,1)");
    }
    Line(c.settings);
    StatHistogramModel m;
    int32_t failing = -2;
    ASSERT_EQ(0, m.PrepareData(&failing));
    EXPECT_EQ(0, m.drawn);
    EXPECT_EQ(c.bins, Bins(m));
  }
}

TEST_F(Stat1VarTest, HistogramAutoscaleAndRange) {
  Line(u"D1:={0.5,9.7}");
  Line(u"Hwidth:=2");
  gCalcState->traceWord |= Grapher::TRACE_AUTOSCALE_REQUESTED;
  StatHistogramModel m;
  int32_t failing = -1;
  ASSERT_EQ(0, m.PrepareData(&failing));
  gCalcState->traceWord &= ~Grapher::TRACE_AUTOSCALE_REQUESTED;
  EXPECT_EQ("0", Line(u"Hmin"));
  EXPECT_EQ("12", Line(u"Hmax"));
}

TEST_F(Stat1VarTest, BoxRecordsEqualTheResults) {
  Line(u"D1:={3,1,4,1,5,9,2,6}");
  Line(u"D2:={2,7,1,8}");
  Line(u"D3:={1,2,3,1}");
  Line(u"H1Type:=2");  // types count from 1: 2 is the box plot
  Line(u"H2:=\"D2\"");
  Line(u"SetFreq(H2,D3)");
  Line(u"H2Type:=2");
  Line(u"CHECK(2)");
  EXPECT_EQ(STAT_TYPE_BOX, Statistics1Var::FirstCheckedPlotType(State()));
  StatBoxWhiskerModel m;
  int32_t failing = -1;
  ASSERT_EQ(0, m.PrepareData(&failing));
  ASSERT_EQ(2, m.boxCount);
  for (int32_t a = 0; a < 2; ++a) {
    Line(u"Do1VStats(H" + std::u16string(1, char16_t(u'1' + a)) + u")");
    const StatBoxRecord* box = m.Box(a);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(Line(u"MinVal"), Text(box->minimum));
    EXPECT_EQ(Line(u"Q\u2081"), Text(box->firstQuartile));
    EXPECT_EQ(Line(u"MedVal"), Text(box->median));
    EXPECT_EQ(Line(u"Q\u2083"), Text(box->thirdQuartile));
    EXPECT_EQ(Line(u"MaxVal"), Text(box->maximum));
  }
  // A frequency that is not whole stops the preparation with the analysis to blame.
  Line(u"D3:={1,2,0.5,1}");
  EXPECT_EQ(60, m.PrepareData(&failing));
  EXPECT_EQ(1, failing);
}

// The Plot view's model is the kind of the first checked analysis' plot type, the histogram
// when none is checked.
TEST_F(Stat1VarTest, ThePlotKindFollowsTheFirstCheckedAnalysis) {
  struct Case {
    const char16_t* setup;
    uint16_t type;
  } cases[] = {
      {u"UNCHECK(1)", STAT_TYPE_HISTOGRAM},
      {u"H2:=\"D1\";H2Type:=6;CHECK(2)", 5},
      {u"H1Type:=3;CHECK(1)", 2},
      {u"UNCHECK(1);UNCHECK(2);H1Type:=2", STAT_TYPE_HISTOGRAM},
  };
  for (const Case& c : cases) {
    Line(c.setup);
    EXPECT_EQ(c.type, Statistics1Var::FirstCheckedPlotType(State())) << Narrow(c.setup);
  }
  auto is = [](uint16_t type, auto* kind) {
    std::unique_ptr<Stat1VarPlotModel> m(NewStat1VarPlotModel(type));
    return dynamic_cast<decltype(kind)>(m.get()) != nullptr;
  };
  EXPECT_TRUE(is(STAT_TYPE_HISTOGRAM, static_cast<StatHistogramModel*>(nullptr)));
  EXPECT_TRUE(is(STAT_TYPE_BOX, static_cast<StatBoxWhiskerModel*>(nullptr)));
  EXPECT_TRUE(is(STAT_TYPE_NORMAL, static_cast<StatNormalProbabilityModel*>(nullptr)));
  EXPECT_TRUE(is(STAT_TYPE_LINE, static_cast<StatLineModel*>(nullptr)));
  EXPECT_TRUE(is(STAT_TYPE_BAR, static_cast<StatBarModel*>(nullptr)));
  EXPECT_TRUE(is(5, static_cast<StatParetoModel*>(nullptr)));
}

TEST_F(Stat1VarTest, BarLayoutAndFailures) {
  StatBarModel m;
  m.LayOutBars(0b10101);
  EXPECT_EQ(3, m.barCount);
  EXPECT_EQ("0.25", Text(m.barWidth));
  EXPECT_EQ("0.0625", Text(m.barGap));
  BcdReal start{}, width{};
  const char* offsets[] = {"0.0625", "0.375", "0.6875"};
  int32_t n = 0;
  for (int32_t k = 0; k < 5; ++k) {
    if (!m.BarPlacement(k, &start, &width)) continue;
    EXPECT_EQ(offsets[n++], Text(start)) << k;
  }
  EXPECT_EQ(3, n);
  // No checked analysis of the kind: the insufficient-data text behind no prefix.
  Line(u"D1:={1,2}");
  int32_t failing = -1;
  const int32_t status = m.PrepareData(&failing);
  EXPECT_EQ(32, status);
  char16_t text[128];
  Stat1VarPlotModel::FailureText(status, failing, text, 128);
  EXPECT_EQ("Error: Insufficient statistics data", Narrow(text));
  Stat1VarPlotModel::FailureText(62, 1, text, 128);
  EXPECT_EQ("H2 - ", Narrow(text).substr(0, 5));
}

std::string Bounds(const Grapher::AutoscaleResult& r) {
  return Text(r.x.min) + ".." + Text(r.x.max) + " " + Text(r.y.min) + ".." + Text(r.y.max);
}

// The autoscale bounds of the Plot view's model for the state ("failed" when it cannot prepare).
std::string KindBounds(const void* state) {
  std::unique_ptr<Stat1VarPlotModel> m(NewStat1VarPlotModel(Statistics1Var::FirstCheckedPlotType(state)));
  int32_t failing = -1;
  if (m->PrepareData(&failing) != 0) return "failed";
  Grapher::AutoscaleResult r;
  EmptyInterval(&r);
  m->PrepareAutoscale(&r);
  return Bounds(r);
}

// Each kind's points with its margins: a 20th of x, a 10th of y above (a 20th below for the box
// plot), a 30th all round for the normal scores.
TEST_F(Stat1VarTest, AutoscaleBoundsOfEachKind) {
  Line(u"D1:={1,2,2,3}");
  Line(u"Hwidth:=1;Hmin:=0;Hmax:=4");
  struct Case {
    const char16_t* type;
    const char* bounds;
  } cases[] = {
      {u"1", "0.85..4.15 -0.2..2.2"},  // bins (2,1) (3,2) (4,1) and their left edges at 0
      {u"2", "0.9..3.1 -0.15..3.3"},   // the box from 1 to 3, y 0 to 3
      {u"4", "-0.2..4.2 -0.3..3.3"},   // (0,0) … (4,0) and the values
      {u"5", "-0.2..4.2 -0.3..3.3"},
      {u"6", "-0.2..4.2 -0.8..8.8"},   // four items, their total 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.type));
    Line(std::u16string(u"H1Type:=") + c.type);
    EXPECT_EQ(c.bounds, KindBounds(State()));
  }
  // The normal scores of four values reach ±z(0.875); a 30th of each width added.
  Line(u"H1Type:=3");
  StatNormalProbabilityModel npp;
  int32_t failing = -1;
  ASSERT_EQ(0, npp.PrepareData(&failing));
  Grapher::AutoscaleResult r;
  EmptyInterval(&r);
  npp.PrepareAutoscale(&r);
  const double z = 1.1503493803760079, margin = 2 * z / 30;
  EXPECT_EQ("0.933333333333..3.06666666667", Text(r.x.min) + ".." + Text(r.x.max));
  EXPECT_NEAR(-z - margin, std::stod(Text(r.y.min)), 1e-11);
  EXPECT_NEAR(z + margin, std::stod(Text(r.y.max)), 1e-11);
}

// The bounds of every kind against the transcription in tests/stats/oracles/autoscale_bounds.py.
TEST_F(Stat1VarTest, AutoscaleBoundsAgreeWithTheOracle) {
  const char* values = "3.5,1.25,7,2,9.75,4,4";
  const testsupport::OracleResult oracle =
      testsupport::RunOracle("tests/stats/oracles/autoscale_bounds.py", "2 0 10", values);
  ASSERT_EQ(0, oracle.exitCode) << oracle.output;
  Line(u"D1:={" + std::u16string(values, values + std::char_traits<char>::length(values)) + u"}");
  Line(u"Hwidth:=2;Hmin:=0;Hmax:=10");
  std::istringstream lines(oracle.output);
  int32_t kinds = 0;
  for (std::string line; std::getline(lines, line); ++kinds) {
    const int32_t type = line[0] - '0';
    SCOPED_TRACE(line);
    Line(u"H1Type:=" + std::u16string(1, char16_t(u'0' + type)));
    const std::string got = KindBounds(State());
    EXPECT_EQ(line.substr(2), type == 3 ? got.substr(0, got.find(' ')) : got);
  }
  EXPECT_EQ(6, kinds);
}

// The scatter plot's Go To: the point form, or the trace's one-value form while the trace is on a
// fit (the odd items of the plotter's numbering).
TEST_F(Stat1VarTest, TheScatterGoToFollowsTheTracedItem) {
  const SoftKeySet* const menus[2] = {nullptr, nullptr};
  Stat2VarPlotModel m(menus);
  using Grapher::CStatisticsSketch;
  struct Case {
    bool traceOn;
    uint32_t item;
    const FormPage* form;
  } cases[] = {
      {false, CStatisticsSketch::Pack(true, 0, 0), &Grapher::kGoToPointForm},
      {true, CStatisticsSketch::Pack(false, 1, 2), &Grapher::kGoToPointForm},
      {true, CStatisticsSketch::Pack(true, 1, 0), &Grapher::kGoToForm},
  };
  const uint32_t savedWord = gCalcState->traceWord;
  const int32_t savedCurve = gCalcState->tracedCurve;
  for (const Case& c : cases) {
    gCalcState->traceWord = c.traceOn ? savedWord | Grapher::TRACE_ON : savedWord & ~Grapher::TRACE_ON;
    gCalcState->tracedCurve = int32_t(c.item);
    EXPECT_EQ(c.form, m.FormDescription(14)) << c.traceOn << " " << c.item;
  }
  EXPECT_EQ(nullptr, m.FormDescription(13));
  gCalcState->traceWord = savedWord;
  gCalcState->tracedCurve = savedCurve;
}

TEST_F(Stat1VarTest, ScatterAutoscaleTakesEveryPoint) {
  two_ = MakeCurrent(u"Zirudurozi 2Rev");
  ASSERT_NE(two_, nullptr);
  Line(u"C1:={1,2,3,4}");
  Line(u"C2:={3,5,9,7}");
  const SoftKeySet* const menus[2] = {nullptr, nullptr};
  Stat2VarPlotModel m(menus);
  m.CheckPlottable(0);
  Grapher::AutoscaleResult r;
  EmptyInterval(&r);
  m.PrepareAutoscale(&r);
  EXPECT_EQ("0.9..4.1 2.8..9.2", Bounds(r));
}

}  // namespace

namespace {

// |a − b| within one unit of the 12th significant digit of b.
bool TwelveDigitsAgree(const std::string& a, const std::string& b) {
  const double x = std::stod(a), y = std::stod(b);
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(y))) - 11);
  return std::fabs(x - y) <= unit * 1.01;
}

TEST_F(Stat1VarTest, NormalScoresAgreeWithTheOracle) {
  Line(u"D1:={7,3,9,1}");
  Line(u"H1Type:=3");
  StatNormalProbabilityModel m;
  int32_t failing = -1;
  ASSERT_EQ(0, m.PrepareData(&failing));
  ASSERT_EQ(4u, m.pointCount);
  const testsupport::OracleResult oracle = testsupport::RunOracle("tests/stats/oracles/normal_scores.py", "4");
  ASSERT_EQ(0, oracle.exitCode) << oracle.output;
  std::istringstream lines(oracle.output);
  const char* xs[] = {"1", "3", "7", "9"};
  for (uint32_t i = 0; i < 4; ++i) {
    std::string z;
    std::getline(lines, z);
    EXPECT_EQ(xs[i], Text(m.points[i].x)) << i;
    EXPECT_TRUE(TwelveDigitsAgree(Text(m.points[i].z), z)) << Text(m.points[i].z) << " vs " << z;
  }
}

TEST_F(Stat1VarTest, ParetoItemsDescendWithRunningSums) {
  Line(u"D1:={2,9,4,5}");
  Line(u"H1Type:=6");
  StatParetoModel m;
  int32_t failing = -1;
  ASSERT_EQ(0, m.PrepareData(&failing));
  std::string items;
  for (uint32_t i = 0; i < m.itemCount; ++i)
    items += "(" + Text(m.items[i].value) + "," + Text(m.items[i].runningSum) + ")";
  EXPECT_EQ("(9,9)(5,14)(4,18)(2,20)", items);
  EXPECT_EQ("22.22", Text(Grapher::CStat1VarParetoCaption::Percentage(IntToBcdValue(4), IntToBcdValue(18))));
}

// The read-outs' texts of a plot are printed once and served from the cache; a change of the
// number format drops them, and each is printed once more in the new format.
TEST_F(Stat1VarTest, PlotEntryTextsArePrintedOnceUntilTheFormatChanges) {
  Line(u"H2:={\"D1*2.5\",\"D2\"}");
  StatHistogramModel m;
  const std::string shown[2] = {Narrow(m.PlotEntryText(1, 0, 0)), Narrow(m.PlotEntryText(1, 1, 0))};
  EXPECT_EQ("D1*2.5", shown[0]);
  EXPECT_EQ("D2", shown[1]);
  // A text marked in place comes back marked while nothing changes: it was not printed again.
  auto mark = [&](int32_t part) { const_cast<char16_t*>(m.PlotEntryText(1, part, 0))[0] = u'#'; };
  auto marked = [&](int32_t part) { return m.PlotEntryText(1, part, 0)[0] == u'#'; };
  mark(0);
  mark(1);
  EXPECT_TRUE(marked(0) && marked(0) && marked(1));
  Line(u"AFormat:=2");
  Line(u"ADigits:=3");
  EXPECT_EQ("D1*2.500", Narrow(m.PlotEntryText(1, 0, 0)));
  EXPECT_EQ("D2", Narrow(m.PlotEntryText(1, 1, 0)));
  mark(0);
  mark(1);
  EXPECT_TRUE(marked(0) && marked(1));
  // The frequency part of a plot without one has no text.
  EXPECT_EQ(nullptr, m.PlotEntryText(0, 1, 0));
}

}  // namespace
