// The data-collection app's window: the trace arithmetic against the Python transcription, the
// meters and the traces as painted from a model fed by the in-process interface, the keys that
// switch modes without losing the run, and the soft keys' labels by the model's state.
#include <gtest/gtest.h>

#include <cmath>

#include "apps/stats/dederizuzovo/streamerapp.h"
#include "apps/stats/dederizuzovo/streamerplot.h"
#include "probe_fixture.h"
#include "ui/display/keyrepeat.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "window_fixture.h"

namespace probetest {
namespace {

// The answers are matched to the cases by index, so a test must push one case line and one result
// together, in the same order, before it calls this.
std::vector<std::string> PlotOracle(const std::vector<std::string>& cases) {
  return Oracle(cases, "tests/stats/oracles/streamer_plot.py", "t10-plot");
}

// Each UTF-16 unit from 128 up turns into '?', so a '?' in an expected string can stand for an
// arrow, a dot or an ellipsis as well as for a real question mark. A comparison through this
// function can't tell them apart; where the character matters, compare the u"" string itself.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? char(c) : '?';
  return out;
}

TEST(StreamerPlotMath, ZoomsAndRowsAgreeWithPython) {
  struct H {
    uint32_t length, cap;
    int32_t s;
  };
  // The lengths run from one sample a column (320) up to a window as long as its buffer (5000 of
  // 5000). Steps of 20 near the capacity, as in 19000 of 20000 and 333 of 400, press against the
  // upper limit.
  const H hs[] = {{320, 20000, 1}, {320, 20000, -1}, {1200, 20000, 5}, {1200, 20000, -20}, {19000, 20000, 20},
                  {5000, 5000, 1}, {4000, 122879, -5}, {333, 400, 20}, {100000, 122879, 3}};
  const int32_t vs[][2] = {{4095, 1}, {4095, -1}, {4095, -20}, {300, -2}, {237, -1}, {218, 1}, {218, -1}, {100, 5}};
  // Each row is a value, the view's low and high ends and the offset. Besides plain values there
  // are one below the range (-5), one above it (3000 over 1000 to 2000) and a range of no width
  // (20 to 20), where a division by the span would have zero below it.
  const int32_t rows[][4] = {{0, 0, 4095, 0}, {4095, 0, 4095, 0}, {2048, 0, 4095, 0}, {100, 50, 150, -7},
                             {10, 20, 20, 3}, {-5, 0, 4095, 0}, {3000, 1000, 2000, 12}};
  std::vector<std::string> cases, got;
  for (const H& h : hs) {
    cases.push_back("hzoom " + std::to_string(h.length) + " " + std::to_string(h.cap) + " " + std::to_string(h.s));
    const uint32_t l = ZoomedLength(h.length, h.cap, h.s);
    // The column count is taken from the zoomed length, not the starting one, so a wrong zoom
    // shows up in both numbers of the answer.
    got.push_back(std::to_string(l) + " " + std::to_string(BufferColumns(l, h.cap)));
  }
  for (const auto& v : vs) {
    cases.push_back("vzoom " + std::to_string(v[0]) + " " + std::to_string(v[1]));
    got.push_back(std::to_string(ZoomedSpan(v[0], v[1])));
  }
  for (const auto& r : rows) {
    cases.push_back("row " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + " " +
                    std::to_string(r[3]));
    got.push_back(std::to_string(TraceRow(r[0], r[1], r[2], r[3])));
  }
  const std::vector<std::string> want = PlotOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(want[i], got[i]) << cases[i];
}

// The fixture joins three parts: peer_ plays the interface, model_ collects what it sends, and
// plot_ paints the model. Tests set the probe ids, connect, push readings, then make the window
// and look at its texts, its pixels or the model's fields.
class StreamerWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    model_ = std::make_unique<CStreamData>(&peer_);
  }
  // The window goes first because it was given a bare pointer to the model, and the model goes
  // before the base class takes the desktop down. Deleting plot_ is harmless in a test that made
  // no window, since it starts as null.
  void TearDown() override {
    delete plot_;
    model_.reset();
    WindowTest::TearDown();
  }
  // Call it once per test: plot_ holds one window, and that is the one TearDown deletes.
  CStreamerPlot* Plot(bool meters) {
    plot_ = new CStreamerPlot(model_.get());
    plot_->SetMeterMode(meters);
    return plot_;
  }
  // The redraw flag is set before Paint is called directly, so a test sees its changes to the
  // model at once without running the desktop.
  void Repaint() {
    plot_->flags |= WINDOW_REDRAW;
    plot_->Paint();
  }
  // A voltage probe on port 1, one reading a sample in the whole pool, `frames` of the sine
  // collected and the run stopped, with the traces' window.
  CStreamerPlot* StoppedRun(int frames) {
    // The probe id must be in place before the connect, which is when the run is set up for the
    // probes present.
    peer_.ids[0] = ID_VOLTAGE;
    ConnectAndStream(*model_, peer_);
    model_->averagingCount = 1;
    model_->SetCapacity(model_->pagesPerChannel * SAMPLES_PER_PAGE - 1);
    Sine(frames);
    CStreamerPlot* p = Plot(false);
    // The window is made while the run is still collecting and the stop comes after it, so the
    // tests start from a window that has seen its run end.
    model_->RequestStop();
    return p;
  }
  // A sine of 1 Hz at about 200 sets a second on port 1.
  void Sine(int frames) {
    std::vector<std::vector<uint16_t>> sets;
    for (int f = 0; f < frames; ++f) {
      sets.clear();
      const int per = peer_.SetsPerFrame();
      for (int s = 0; s < per; ++s, ++n_)
        sets.push_back({uint16_t(2048 + std::lround(1500 * std::sin(n_ * 2 * M_PI / 200)))});
      peer_.Push(ProbeDouble::Data(sets));
    }
    // The frames are queued first and handed to the link in one go here; until this call the model
    // has none of them.
    peer_.Pump(model_->link);
  }
  // Declared before model_, which holds its address, so the interface outlives the model even if
  // TearDown is not what destroys it.
  ProbeDouble peer_;
  std::unique_ptr<CStreamData> model_;
  CStreamerPlot* plot_ = nullptr;
  int n_ = 0;
};

TEST_F(StreamerWindowTest, StatusLinesWithoutARun) {
  CStreamerPlot* p = Plot(true);
  peer_.present = false;
  Repaint();
  EXPECT_EQ("Streamer not connected?", Narrow(p->status));
  peer_.present = true;
  Repaint();
  EXPECT_EQ("Sensor not connected?", Narrow(p->status));
  // No connect has run in this test, so the flag is set by hand to get past the sensor message and
  // reach the next status line.
  model_->anySensor = 1;
  p->SetMeterMode(false);
  Repaint();
  EXPECT_EQ("Waiting to start?", Narrow(p->status)) << "the traces without data show the same lines";
  EXPECT_EQ(GRAPH_EMPTY_PERIOD_MS, model_->tickPeriodMs);
}

TEST_F(StreamerWindowTest, StartWithoutAnInterfaceShowsItsMessageAndStartsNothing) {
  // The fixture's own model is not the one the app's functions look up, so the start check runs as
  // if no view were open.
  ASSERT_EQ(nullptr, StreamerModel()) << "no view of the app is open";
  EXPECT_FALSE(StreamerStartCheck());
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(nullptr, box);
  EXPECT_EQ("Streamer or sensor not detected. Connect and try again.", Narrow(box->Text()));
  // The message box is still open and focused after the check, so the test has to delete it
  // itself.
  delete box;
}

TEST_F(StreamerWindowTest, MetersShowTheProbeAndItsLiveValueOrDashes) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream(*model_, peer_);
  CStreamerPlot* p = Plot(true);
  EXPECT_EQ(1000u, model_->tickPeriodMs) << "the meter period after construction";
  ASSERT_TRUE(model_->collecting);
  // 4095 is the top of the 12-bit range and is shown as dashes instead of being converted to a
  // voltage.
  model_->liveValue[0] = 4095;
  Repaint();
  EXPECT_EQ("CH 1: Voltage (V)", Narrow(p->captions[0]));
  EXPECT_EQ("--", Narrow(p->readouts[0]));
  model_->liveValue[0] = 3000;
  Repaint();
  BcdReal v;
  // The expected text comes from the same conversion the model offers, so this checks that the
  // right port, type and value reach the readout, not the conversion formula.
  CStreamData::ConvertReading(1, 3000, &v);  // type 1: conversion 1
  EXPECT_EQ(PlainText(v), Narrow(p->readouts[0]));
  // The live value follows the readings.
  Sine(40);
  model_->UpdateLiveValues();
  // The raw sine stays within 548 and 3548; the bounds 400 and 3700 leave about 150 on either side
  // for the filter. They also rule out the 4095 that means dashes.
  EXPECT_GT(model_->liveValue[0], 400) << "the sine's filtered value";
  EXPECT_LT(model_->liveValue[0], 3700);
  // The band's frame: 54 rows from row 2.
  EXPECT_NE(0xFFFF, p->GetPixel(2, 2));
  // With 54 rows from row 2 the band's last row is 55; the white pixel is looked for at row 57,
  // just below the frame.
  EXPECT_NE(0xFFFF, p->GetPixel(2, 2 + METER_BAND_HEIGHT - 1));
  EXPECT_EQ(0xFFFF, p->GetPixel(2, 2 + METER_BAND_HEIGHT + 1));
}

TEST_F(StreamerWindowTest, TracesAreDrawnAtTheMappedRowsOfEachColumn) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream(*model_, peer_);
  model_->averagingCount = 1;
  model_->SetCapacity(model_->pagesPerChannel * SAMPLES_PER_PAGE - 1);
  model_->plot.windowLength = 640;  // two samples a column
  Sine(60);
  CStreamerPlot* p = Plot(false);
  model_->RequestStop();
  model_->plot.windowStart = 0;
  model_->reductionMode = REDUCE_MAXIMUM;
  Repaint();
  CSampleBuffer* c = model_->link.Channel(0);
  // The window covers 640 samples, so all of them must have arrived before the columns can be
  // compared with the buffer.
  ASSERT_GE(model_->StoredCount(), 640u);
  for (int x : {5, 50, 100, 150, 251, 300}) {
    // At 640 samples over 320 columns, column x stands for samples 2x and 2x + 1. Column 50 takes
    // samples 100 and 101, which are 2048 and 2001, so the maximum filter has to draw 2048.
    const int v = std::max(c->Get(2 * x), c->Get(2 * x + 1));
    const int row = TraceRow(v, c->viewMin, c->viewMax, c->yOffset);
    EXPECT_NE(0xFFFF, p->GetPixel(x, row)) << "column " << x << " row " << row;
  }
  EXPECT_EQ("x: 0", Narrow(p->readouts[0])) << "the cursor at the window's start";
  // With a start position of 0, rfind can match at index 0 and nowhere else, which makes it a test
  // for the prefix.
  EXPECT_EQ(0u, Narrow(p->readouts[1]).rfind("y: ", 0));
  EXPECT_EQ(0u, Narrow(p->corner).rfind("Win ", 0));
  EXPECT_EQ("CH 1: Voltage", Narrow(p->captions[0]));
}

TEST_F(StreamerWindowTest, KeysSixAndElevenSwitchModesWithoutLosingTheRun) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream(*model_, peer_);
  CStreamerPlot* p = Plot(false);
  Sine(10);
  // The run goes on collecting during the key presses, so the count may grow; a restarted or
  // cleared run would show a smaller one.
  const uint32_t stored = model_->StoredCount();
  WindowEvent key{};
  key.type = EVENT_KEY;
  key.words[0] = 11;
  EXPECT_EQ(1, p->OnKey(&key));
  EXPECT_TRUE(p->MeterMode());
  EXPECT_EQ(1000u, model_->tickPeriodMs);
  key.words[0] = 6;
  EXPECT_EQ(1, p->OnKey(&key));
  EXPECT_FALSE(p->MeterMode());
  EXPECT_EQ(GRAPH_PERIOD_MS, model_->tickPeriodMs);
  EXPECT_TRUE(model_->collecting);
  EXPECT_GE(model_->StoredCount(), stored);
}

TEST_F(StreamerWindowTest, TheKeyOperationsAnswerTheirRepeatAndZoomAboutTheCursor) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[1] = ID_PH;
  ConnectAndStream(*model_, peer_);
  CStreamerPlot* p = Plot(false);
  Sine(200);
  model_->RequestStop();
  const uint32_t cap = model_->capacity;
  model_->plot.windowLength = 3200;
  model_->plot.windowStart = 1000;
  // Ten samples make a column here (3200 / 320), so the cursor lies at (1800 - 1000) / 10 = column
  // 80, the fixed point of the zoom below.
  model_->plot.cursor = 1800;  // column 80
  model_->plot.cursorMode = 0;
  // The key operations return the time in milliseconds until a held key repeats: 50 for zooms and
  // steps, 500 for a change of channel.
  EXPECT_EQ(50, StreamerScaleX(p, 1));
  const uint32_t l = ZoomedLength(3200, cap, 1);
  EXPECT_EQ(l, model_->plot.windowLength);
  EXPECT_EQ(BufferColumns(l, cap), model_->plot.bufferColumns);
  // The division rounds down, so the new start may shift by part of a column as long as the
  // cursor's sample still falls in column 80.
  EXPECT_EQ(80, int64_t(1800 - model_->plot.windowStart) * 320 / l) << "the cursor's sample keeps its column";
  CSampleBuffer* c = model_->CurrentChannel();
  const int32_t span = c->viewMax - c->viewMin;
  EXPECT_EQ(50, StreamerScaleY(p, -1));
  EXPECT_EQ(ZoomedSpan(span, -1), c->viewMax - c->viewMin);
  EXPECT_EQ(50, StreamerHorizontalStep(p, 1));
  // In this mode a vertical step moves to another channel, which is why the test connects two
  // probes.
  model_->plot.cursorMode = 2;
  const uint8_t before = model_->selectedPort;
  EXPECT_EQ(500, StreamerVerticalStep(p, 1)) << "a change of channel repeats slower";
  EXPECT_NE(before, model_->selectedPort);
}

}  // namespace
}  // namespace probetest

namespace probetest {
namespace {

TEST_F(StreamerWindowTest, TheMarkedRangeShowsItsLinesAndTheExportPointsAtTheirValues) {
  CStreamerPlot* p = StoppedRun(60);
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 640;  // two samples a column
  // Two samples a column put the marks at columns 100 / 2 = 50 and 400 / 2 = 200.
  model_->plot.markFrom = 100;
  model_->plot.markTo = 400;
  model_->plot.exportCount = 10;
  model_->exportFilter = REDUCE_FIRST;
  model_->plot.graphMode = 0;  // points without their joins
  Repaint();
  EXPECT_EQ("Export 10", Narrow(p->corner));
  EXPECT_EQ(u"\u0394x: ", p->readouts[0].substr(0, 4)) << "the range's width in place of the cursor time";
  // The two lines with their ticks, at columns 50 and 200.
  for (int x : {50, 200}) {
    EXPECT_EQ(0x0000, p->GetPixel(x, 120)) << "mark at column " << x;
    EXPECT_EQ(0x0000, p->GetPixel(x + 3, TRACE_ROWS)) << "bottom tick at " << x;
  }
  // Point i at the middle of interval i, valued by its first sample: a 5 x 5 square there.
  CSampleBuffer* c = model_->link.Channel(0);
  for (uint32_t i = 0; i < 10; ++i) {
    // Ten intervals over 300 samples are 30 samples each. Point 0 takes its value from sample 100
    // but sits at sample 100 + 300 / 20 = 115, column 57; point 9 takes sample 370 and sits at
    // 385, column 192.
    const uint32_t first = 100 + 30 * i, middle = 100 + (2 * i + 1) * 300 / 20;
    const int x = int(middle / 2), row = TraceRow(c->Get(first), c->viewMin, c->viewMax, c->yOffset);
    // Looking at the four corners tells a filled square from a plain dot or a cross.
    for (int dx : {-2, 2})
      for (int dy : {-2, 2}) EXPECT_EQ(0x001F, p->GetPixel(x + dx, row + dy)) << "point " << i;
  }
}

TEST_F(StreamerWindowTest, MarkingMovesTheChosenEndWithTheCursor) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream(*model_, peer_);
  Sine(60);
  CStreamerPlot* p = Plot(false);
  model_->RequestStop();
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 320;
  model_->plot.cursor = 40;
  // Marking starts with the right end chosen and the left end at the cursor, so the step of 5
  // below leaves 40 in place and gives the range 40 to 45.
  StreamerToggleMarking(model_.get());
  EXPECT_EQ(2, p->CursorMode()) << "marking traces";
  p->HorizontalStep(5);
  EXPECT_EQ(40u, uint32_t(model_->plot.markFrom));
  EXPECT_EQ(45u, uint32_t(model_->plot.markTo)) << "the right end follows";
  StreamerSelectMark(model_.get(), 0);
  EXPECT_EQ(40u, uint32_t(model_->plot.cursor)) << "the cursor goes to the left end";
  p->HorizontalStep(-20);
  EXPECT_EQ(20u, uint32_t(model_->plot.markFrom));
  EXPECT_EQ(45u, uint32_t(model_->plot.markTo));
  StreamerToggleMarking(model_.get());
  EXPECT_EQ(NO_MARK, uint32_t(model_->plot.markFrom)) << "marking off clears the range";
}

TEST_F(StreamerWindowTest, ATriggeredScopeHoldsTheLastCrossingAtTheTriggerColumn) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream(*model_, peer_);
  model_->averagingCount = 1;
  model_->SetCapacity(model_->pagesPerChannel * SAMPLES_PER_PAGE - 1);
  CStreamerPlot* p = Plot(false);
  model_->link.scopeMode = 1;
  model_->plot.windowMs = 0;  // the window stays 320 samples: one a column
  model_->plot.windowLength = 320;
  model_->plot.triggerLevel = 2048;
  CSampleBuffer* c = model_->link.Channel(0);
  for (uint32_t mode : {1u, 2u}) {
    // The previous result is cleared before each mode, otherwise the crossing found in mode 1
    // would satisfy the check for mode 2 without a search.
    model_->triggerMode = uint8_t(mode);
    model_->link.triggerFound = 0;
    model_->plot.triggerSearched = 0;
    Sine(120);
    Repaint();
    ASSERT_TRUE(model_->link.triggerFound) << "mode " << mode;
    const uint32_t k = model_->plot.cursor;
    // The sample before the cursor is read next, and k is unsigned, so k = 0 would wrap round in k
    // - 1.
    ASSERT_GT(k, 0u);
    EXPECT_TRUE(TriggerCrossing(c->Get(k - 1), c->Get(k), 2048, mode)) << "a crossing at the cursor, mode " << mode;
    // The trigger column is 20 here, and at one sample a column the window starts 20 samples
    // before the crossing. Its last column, 319, is then sample k - 20 + 319 = k + 299.
    EXPECT_EQ(k - 20, uint32_t(model_->plot.windowStart)) << "the crossing at the trigger column";
    EXPECT_LE(k + 299, model_->StoredCount()) << "the columns after it have arrived";
  }
  // Mode 3: the column and the level move and the search starts again.
  model_->plot.cursorMode = 3;
  p->HorizontalStep(5);
  EXPECT_EQ(25, int32_t(model_->plot.triggerColumn));
  EXPECT_FALSE(model_->link.triggerFound);
  p->VerticalStep(2);
  // A step moves the level by 1/218 of the visible span, rounded after multiplying: with a span of
  // 4095, two steps add 8190 / 218 = 37.
  EXPECT_EQ(2048 + 2 * (c->viewMax - c->viewMin) / 218, int32_t(model_->plot.triggerLevel));
  // Mode 1 is a rise and mode 2 a fall. Arriving exactly at the level counts, leaving from it does
  // not, so a sample equal to the level gives one crossing instead of two.
  EXPECT_TRUE(TriggerCrossing(100, 511, 511, 1) && !TriggerCrossing(511, 600, 511, 1) && TriggerCrossing(600, 511, 511, 2));
}

// The Plot menu's labels by the model's state: probes, data, stop flag, mode and scope.
TEST(StreamerKeys, ThePlotMenuLabelsFollowTheModel) {
  // These tests have no window fixture, so they reset the host and freeze its clock themselves.
  mirel::host::Reset();
  mirel::host::FreezeClock(true);
  struct Case {
    uint16_t ids[4];
    bool data, stopped, meters, scope;
    const char* labels;  // keys 0-5 joined by "|", "-" for a hidden key
  };
  // The rows change a few conditions at a time: a second probe brings "Chan", stopped data in the
  // graph brings "Trace" and "Export", the meters hide both, a running collection offers "Scope"
  // and "Stop", and scope mode adds "Trgr".
  const Case cases[] = {
      {{ID_VOLTAGE, 0, 0, 0}, false, true, false, false, "-|Zoom?|-|-|Start|?"},
      {{ID_VOLTAGE, ID_PH, 0, 0}, false, true, false, false, "Chan|Zoom?|-|-|Start|?"},
      {{ID_VOLTAGE, ID_PH, 0, 0}, true, true, false, false, "Chan|Zoom?|Trace|Export|Start|?"},
      {{ID_VOLTAGE, 0, 0, 0}, true, true, true, false, "-|Zoom?|-|-|Start|?"},
      {{ID_VOLTAGE, 0, 0, 0}, true, false, false, false, "-|Zoom?|-|Scope|Stop|?"},
      {{ID_VOLTAGE, 0, ID_PH, 0}, true, false, false, true, "Chan|Zoom?|Trgr|Scope?|Stop|?"},
  };
  for (const Case& c : cases) {
    ProbeDouble peer;
    std::copy(c.ids, c.ids + 4, peer.ids);
    CStreamData m(&peer);
    ConnectAndStream(m, peer);
    m.plot.cursorMode = 0;
    if (c.data) {
      std::vector<std::vector<uint16_t>> sets(size_t(peer.SetsPerFrame()),
                                              std::vector<uint16_t>(peer.ConfiguredPorts().size(), 1000));
      for (int f = 0; f < 20; ++f) peer.Push(ProbeDouble::Data(sets));
      peer.Pump(m.link);
    }
    if (c.stopped) m.RequestStop();
    // Set once more after the readings and the stop, so the labels are read in mode 0 whatever
    // those steps did to it.
    m.plot.cursorMode = 0;
    m.viewMode = c.meters ? VIEW_METER : VIEW_GRAPH;
    m.link.scopeMode = c.scope ? 1 : 0;
    std::string got;
    for (int k = 0; k < 6; ++k) {
      const char16_t* label = StreamerPlotKeyLabel(&m, k);
      got += (k ? "|" : "") + (label ? Narrow(label) : std::string("-"));
    }
    EXPECT_EQ(c.labels, got) << c.ids[0] << " " << c.ids[1] << " data " << c.data << " stopped " << c.stopped;
  }
}

}  // namespace
}  // namespace probetest

namespace probetest {
namespace {

// The steps of cursor modes 1-3 as tables against the Python transcription: the pan within the
// buffer's columns with a cursor it leaves behind, the trace cursor's column rule and its
// 10-column scroll, the trigger column within 0 … 319 and the level by s·span div 218.
TEST_F(StreamerWindowTest, TheStepsOfEachCursorModeAgreeWithPython) {
  CStreamerPlot* p = StoppedRun(200);
  const uint32_t stored = model_->StoredCount(), cap = model_->capacity;
  ASSERT_GT(stored, 1000u);
  auto n = [](int64_t v) { return std::to_string(v); };
  std::vector<std::string> cases, got;
  struct Pan {
    uint32_t start, length;
    int32_t s;
    uint32_t cursor;
  };
  // The furthest column at which a window of 320 columns can start. The case built on it begins
  // three columns short of that end, at ten samples a column.
  const uint32_t lastColumn = BufferColumns(3200, cap) - 320;
  const Pan pans[] = {{5, 320, 10, 100},  {0, 320, -20, 5},  {0, 640, -7, 300}, {100, 320, 1, 250},
                      {(lastColumn - 3) * 10, 3200, -10, 100}, {0, 500, -5, 499}};
  for (const Pan& c : pans) {
    model_->plot.cursorMode = 1;
    model_->plot.windowStart = c.start;
    model_->plot.windowLength = c.length;
    // The start and length are written straight into the model, so the column count that a zoom
    // would have updated must be set to match.
    model_->plot.bufferColumns = BufferColumns(c.length, cap);
    model_->plot.cursor = c.cursor;
    p->HorizontalStep(c.s);
    cases.push_back("pan " + n(c.start) + " " + n(c.length) + " " + n(BufferColumns(c.length, cap)) + " " + n(c.s) +
                    " " + n(c.cursor) + " " + n(stored));
    got.push_back(n(model_->plot.windowStart) + " " + n(model_->plot.cursor));
  }
  struct Trace {
    uint32_t cursor, start, length;
    int32_t s;
  };
  // The 500-sample windows have no whole number of samples per column (500 / 320), so column
  // rounding matters. The others put the cursor at the right edge, left of the window, at sample 0
  // and two samples from the end of the data.
  const Trace traces[] = {{40, 0, 320, 5},    {40, 0, 500, 1},  {41, 0, 500, -1},          {319, 0, 320, 1},
                          {3, 5, 320, -1},    {0, 0, 320, -1},  {stored - 2, stored - 100, 320, 20},
                          {1000, 900, 3200, -20}};
  for (const Trace& c : traces) {
    model_->plot.cursorMode = 2;
    // With marking on, a step would move an end of the marked range too.
    model_->plot.markingMode = 0;
    model_->plot.cursor = c.cursor;
    model_->plot.windowStart = c.start;
    model_->plot.windowLength = c.length;
    p->HorizontalStep(c.s);
    cases.push_back("trace " + n(c.cursor) + " " + n(c.start) + " " + n(c.length) + " " + n(c.s) + " " + n(stored));
    got.push_back(n(model_->plot.cursor) + " " + n(model_->plot.windowStart));
  }
  for (const auto& c : std::vector<std::pair<int32_t, int32_t>>{{20, 5}, {318, 5}, {2, -5}, {0, -20}, {319, 1}}) {
    model_->plot.cursorMode = 3;
    model_->plot.triggerColumn = c.first;
    p->HorizontalStep(c.second);
    cases.push_back("tcol " + n(c.first) + " " + n(c.second));
    got.push_back(n(model_->plot.triggerColumn));
  }
  CSampleBuffer* ch = model_->CurrentChannel();
  ASSERT_NE(nullptr, ch);
  struct Level {
    int32_t level, s, lo, hi;
  };
  // The level 4090 is pushed past the top of its range. The case of -5 steps over 950 gives -4750
  // / 218, which is not whole, so the rounding of negative steps must agree too; one step over a
  // span of 200 comes to 200 / 218 = 0.
  for (const Level& c : {Level{2048, 2, 0, 4095}, Level{4090, 20, 0, 4095}, Level{100, -5, 50, 1000},
                         Level{600, -20, 500, 700}, Level{1000, 1, 900, 1100}}) {
    model_->plot.cursorMode = 3;
    model_->plot.triggerLevel = c.level;
    ch->viewMin = c.lo;
    ch->viewMax = c.hi;
    p->VerticalStep(c.s);
    cases.push_back("tlevel " + n(c.level) + " " + n(c.s) + " " + n(c.lo) + " " + n(c.hi));
    got.push_back(n(model_->plot.triggerLevel));
  }
  const std::vector<std::string> want = PlotOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(want[i], got[i]) << cases[i];
}

// The zoom keeps the cursor's value on its row once the run has stopped.
TEST_F(StreamerWindowTest, AVerticalZoomKeepsTheCursorsValueOnItsRow) {
  CStreamerPlot* p = StoppedRun(60);
  CSampleBuffer* c = model_->CurrentChannel();
  ASSERT_NE(nullptr, c);
  for (uint32_t cursor : {50u, 100u, 150u}) {  // near the top, the middle and the bottom of the sine
    // The zoom of the previous round narrowed the range, so each cursor starts again from the full
    // one.
    c->viewMin = 0;
    c->viewMax = 4095;
    model_->plot.cursor = cursor;
    const int32_t v = c->Get(cursor), before = TraceRow(v, c->viewMin, c->viewMax, c->yOffset);
    EXPECT_EQ(50, StreamerScaleY(p, -5));
    EXPECT_EQ(ZoomedSpan(4095, -5), c->viewMax - c->viewMin);
    // Rows are whole numbers and the range's ends are rounded as well, so one row of drift is
    // allowed.
    EXPECT_NEAR(before, TraceRow(v, c->viewMin, c->viewMax, c->yOffset), 1) << "cursor " << cursor << " value " << v;
  }
}

// Keys 19 and 70 give the current channel its whole raw range and no offset; 55 every channel,
// over 0 … 4095 in full-height display.
TEST_F(StreamerWindowTest, TheRangeKeysGiveTheWholeRawRangeBack) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[1] = ID_PH;
  ConnectAndStream(*model_, peer_);
  CStreamerPlot* p = Plot(false);
  CSampleBuffer* a = model_->link.ChannelForPort(0);
  CSampleBuffer* b = model_->link.ChannelForPort(1);
  ASSERT_TRUE(a && b);
  // Puts in values that differ from every possible result: the raw range 12 to 4000 can't be
  // mistaken for 0 to 4095, nor for the narrowed view of 1000 to 1500.
  auto squeeze = [&] {
    for (CSampleBuffer* c : {a, b}) {
      c->yOffset = 7;
      c->viewMin = 1000;
      c->viewMax = 1500;
      c->rawMin = 12;
      c->rawMax = 4000;
    }
  };
  auto press = [&](uint8_t code) {
    WindowEvent key{};
    key.type = EVENT_KEY;
    key.words[0] = code;
    p->OnKey(&key);
  };
  for (uint8_t code : {uint8_t(19), uint8_t(70)}) {
    squeeze();
    model_->SetSelectedPort(1);
    model_->activePort = 1;
    press(code);
    EXPECT_EQ(0, int32_t(b->yOffset)) << int(code);
    EXPECT_EQ(12, int32_t(b->viewMin));
    EXPECT_EQ(4000, int32_t(b->viewMax));
    EXPECT_EQ(1000, int32_t(a->viewMin)) << "the other channel keeps its range";
    EXPECT_EQ(7, int32_t(a->yOffset));
  }
  for (uint8_t band : {uint8_t(1), uint8_t(0)}) {
    squeeze();
    model_->bandDisplay = band;
    press(55);
    for (CSampleBuffer* c : {a, b}) {
      EXPECT_EQ(0, int32_t(c->yOffset));
      EXPECT_EQ(band ? 12 : 0, int32_t(c->viewMin)) << "band " << int(band);
      EXPECT_EQ(band ? 4000 : 4095, int32_t(c->viewMax)) << "band " << int(band);
    }
  }
}

// A buffer that wrapped is reduced column by column like any other: with the maximum, every
// column of ten samples (one of them high) is drawn at the high row.
TEST_F(StreamerWindowTest, AWrappedBufferIsReducedByTheDisplayFilter) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream(*model_, peer_);
  model_->averagingCount = 1;
  // The capacity is a multiple of ten, like the pattern and the column width, so each column holds
  // exactly one high sample wherever the buffer wrapped.
  model_->SetCapacity(3200);
  int k = 0;
  for (int f = 0; f < 400; ++f) {
    std::vector<std::vector<uint16_t>> sets;
    for (int s = 0; s < peer_.SetsPerFrame(); ++s, ++k) sets.push_back({uint16_t(k % 10 == 3 ? 3000 : 1000)});
    peer_.Push(ProbeDouble::Data(sets));
  }
  peer_.Pump(model_->link);
  CSampleBuffer* c = model_->CurrentChannel();
  ASSERT_TRUE(c && c->wrapped) << k << " readings";
  CStreamerPlot* p = Plot(false);
  model_->RequestStop();
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 3200;  // ten samples a column
  model_->reductionMode = REDUCE_MAXIMUM;
  Repaint();
  const int high = TraceRow(3000, c->viewMin, c->viewMax, c->yOffset), low = TraceRow(1000, c->viewMin, c->viewMax, c->yOffset);
  for (int x = 20; x < 300; x += 37) {
    EXPECT_EQ(0x001F, p->GetPixel(x, high)) << "column " << x;
    // The row of the nine low samples must stay white: joining all samples of a column, or taking
    // another one than the maximum, would colour it.
    EXPECT_EQ(0xFFFF, p->GetPixel(x, low)) << "column " << x;
  }
}

// The channel menu: a key per port with a channel, the selected one dotted, and "OK".
TEST(StreamerKeys, TheChannelMenuNamesThePortsWithAChannel) {
  mirel::host::Reset();
  mirel::host::FreezeClock(true);
  ProbeDouble peer;
  peer.ids[0] = ID_VOLTAGE;
  peer.ids[2] = ID_PH;
  CStreamData m(&peer);
  ConnectAndStream(m, peer);
  // Ports count from 0 and labels from 1, so port 2 is "CH 3"; the '?' after it is the dot of the
  // selected channel as Narrow writes it.
  m.SetSelectedPort(2);
  std::string got;
  for (uint32_t port = 0; port < 4; ++port) {
    const char16_t* label = StreamerChannelKeyLabel(&m, port);
    got += (port ? "|" : "") + (label ? Narrow(label) : std::string("-"));
  }
  EXPECT_EQ("CH 1|-|CH 3?|-", got);
  const SoftKeySet* menu = StreamerMenu(6);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("OK", Narrow(SoftKey::Label(menu->keys[5])));
  EXPECT_EQ(nullptr, menu->keys[4]);
}


// A held key repeats through the desktop on the virtual clock: a trace step every 50 ms, a change
// of channel every 500 ms, until the key is let go.
TEST_F(StreamerWindowTest, HeldKeysRepeatEvery50MsAndAChangeOfChannelEvery500Ms) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[1] = ID_PH;
  ConnectAndStream(*model_, peer_);
  model_->averagingCount = 1;
  Sine(100);
  CStreamerPlot* p = Plot(false);
  model_->RequestStop();
  model_->plot.cursorMode = 2;
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 320;
  model_->plot.cursor = 10;
  // (ms, value) each time the value changed while the key was held for `ms`.
  auto hold = [&](uint8_t code, uint32_t ms, auto value) {
    std::vector<std::pair<uint32_t, int32_t>> seen;
    ClearKeyMask();
    MarkKeyHeld(BaseKeyCode(code));
    int32_t last = value();
    WindowEvent key{};
    key.type = EVENT_KEY;
    key.words[0] = code;
    p->OnKey(&key);
    for (uint32_t t = 0; t <= ms; t += 10) {
      if (value() != last) seen.push_back({t, last = value()});
      Advance(10);
    }
    MarkKeyReleased(BaseKeyCode(code));
    Advance(1000);
    EXPECT_EQ(last, value()) << "nothing after the key is let go";
    return seen;
  };
  const auto steps = hold(8, 200, [&] { return int32_t(model_->plot.cursor); });
  EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>{{0, 11}, {50, 12}, {100, 13}, {150, 14}, {200, 15}}), steps);
  // With two channels every repeat changes the selected port, so presses at 0, 500 and 1000 ms
  // each leave an entry.
  const auto ports = hold(2, 1100, [&] { return int32_t(model_->selectedPort); });
  ASSERT_EQ(3u, ports.size());
  EXPECT_EQ(0u, ports[0].first);
  EXPECT_EQ(500u, ports[1].first);
  EXPECT_EQ(1000u, ports[2].first);
  // The key mask is shared state outside the fixture, so it is left empty for the next test.
  ClearKeyMask();
}


// Once the run stopped the cursor is a line at its column with a small ring at its point.
TEST_F(StreamerWindowTest, TheCursorIsALineWithARingAtItsPoint) {
  CStreamerPlot* p = StoppedRun(60);
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 320;
  CSampleBuffer* c = model_->CurrentChannel();
  for (uint32_t cursor : {50u, 120u}) {
    model_->plot.cursor = cursor;
    Repaint();
    const int x = int(cursor), y = TraceRow(c->Get(cursor), c->viewMin, c->viewMax, c->yOffset);
    EXPECT_EQ(0x0000, p->GetPixel(x, 100)) << "the line, cursor " << cursor;
    // The line itself could blacken the pixels above and below the point; the ones two columns to
    // either side belong to the ring.
    for (int d : {-2, 2}) {
      EXPECT_EQ(0x0000, p->GetPixel(x + d, y)) << "the ring's sides, cursor " << cursor;
      EXPECT_EQ(0x0000, p->GetPixel(x, y + d)) << "its top and bottom, cursor " << cursor;
    }
    EXPECT_EQ(0xFFFF, p->GetPixel(x - 1, y - 1)) << "hollow, cursor " << cursor;
  }
}

}  // namespace
}  // namespace probetest
