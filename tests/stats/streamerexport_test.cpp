// The data-collection app's export into the statistics apps' columns: the column names, a marked
// run written as whole columns (checked through the language, which reads the columns back),
// exclusion and duplicates, events appended as rows with their numbering, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "apps/stats/dederizuzovo/streamerexport.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"
#include "probe_fixture.h"
#include "stat1var_fixture.h"
#include "tests/support/oracle.h"

namespace {

using probetest::ID_VOLTAGE;
using probetest::PlainText;
using probetest::ProbeDouble;

// The column argument counts from 0 while the printed digit is column + 1 modulo 10, so index 4
// gives "C5" and index 9 gives "C0". Spaces in the app's name become underscores, and the letter
// is D for a one-variable app, C for a two-variable one.
TEST(StreamerColumnNames, AppNameLetterAndDigit) {
  struct Case {
    const char16_t* app;
    bool oneVariable;
    uint32_t column;
    const char* name;
  };
  const Case cases[] = {
      {u"Zevuruzuro 1Riv", true, 0, "Zevuruzuro_1Riv.D1"},
      {u"Zirudurozi 2Rev", false, 9, "Zirudurozi_2Rev.C0"},
      {u"My Run 2", false, 4, "My_Run_2.C5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.name, appvarstest::Narrow(StreamerColumnName(c.app, c.oneVariable, c.column)));
}

// Joins a simulated probe, a model reading from it and a private copy of the default state block.
// A test calls Collect to store readings and stop the run, exports or captures, then reads the
// columns back through Line, so what is checked is what the language sees.
class StreamerExportTest : public stat1vartest::Stat1VarTest {
 protected:
  void SetUp() override {
    Stat1VarTest::SetUp();
    if (HasFatalFailure()) return;
    mirel::host::SetTickStart(10000);
    SetStreamerTargetName(STREAMER_DEFAULT_TARGET);
    std::memcpy(state_, StreamerDefaultBlock(), sizeof state_);
    model_ = std::make_unique<CStreamData>(&peer_);
    peer_.ids[0] = ID_VOLTAGE;
    probetest::ConnectAndStream(*model_, peer_);
    model_->averagingCount = 1;
    model_->SetCapacity(model_->pagesPerChannel * SAMPLES_PER_PAGE - 1);
  }
  void TearDown() override {
    // The model goes first so that nothing it holds is still allocated when the base class counts
    // the blocks.
    model_.reset();
    // The columns the test wrote are emptied before the blocks are counted.
    for (const char* letter : {"Zirudurozi_2Rev.C", "Zevuruzuro_1Riv.D"})
      for (int k = 0; k < 10; ++k) Line(Wide(std::string(letter) + char('0' + k) + ":={}"));
    Stat1VarTest::TearDown();
  }
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  // A ramp of readings on port 1, then the run stopped with [from, to) marked.
  void Collect(int frames, uint32_t from, uint32_t to, uint32_t count) {
    // n_ runs on across frames and calls, so the readings form one continuous sawtooth: reading
    // 571 is 3997 and reading 572 wraps to 4. The modulus keeps each value below the 4095 that the
    // minimum search starts from.
    for (int f = 0; f < frames; ++f) {
      std::vector<std::vector<uint16_t>> sets;
      for (int s = 0; s < peer_.SetsPerFrame(); ++s, ++n_) sets.push_back({uint16_t((n_ * 7) % 4000)});
      peer_.Push(ProbeDouble::Data(sets));
    }
    // The queued frames have to reach the link before the stop is requested; the marks are
    // positions among the samples stored by then.
    peer_.Pump(model_->link);
    model_->RequestStop();
    model_->plot.markFrom = from;
    model_->plot.markTo = to;
    model_->plot.exportCount = count;
  }
  std::string Size(const char* column) { return Line(u"SIZE(" + Wide(column) + u")"); }
  // Element i of the column equals x (compared by the language, not by printed digits).
  void ExpectElement(const char* column, int i, const BcdReal& x) {
    EXPECT_EQ("1", Line(Wide(std::string(column) + "(" + std::to_string(i) + ")==" + PlainText(x))))
        << column << "(" << i << ") " << Line(Wide(std::string(column) + "(" + std::to_string(i) + ")")) << " want "
        << PlainText(x);
  }
  // A sample position becomes tenths of a millisecond, then seconds: 2500 tenths give 0.25. The
  // division is done in BCD, so the expected time never passes through a binary fraction.
  BcdReal TimeAt(uint32_t position) { return Seconds(model_->SamplesToTenthsMs(position)); }
  static BcdReal Seconds(uint32_t tenthsMs) {
    BcdReal t = IntToBcdValue(int32_t(tenthsMs)), tenK = IntToBcdValue(10000), s;
    BcdDivRound(&t, &tenK, &s);
    return s;
  }

  // Declared before model_, which is constructed with its address: members are destroyed in
  // reverse order, so the peer outlives the model even when TearDown does not reset it.
  ProbeDouble peer_;
  std::unique_ptr<CStreamData> model_;
  uint8_t state_[STREAMER_STATE_BYTES] = {};
  int n_ = 0;
};

TEST_F(StreamerExportTest, AMarkedRunFillsTheTimeAndChannelColumnsAtTheIntervalMiddles) {
  Collect(80, 100, 400, 10);
  ASSERT_GE(model_->StoredCount(), 400u);
  model_->exportFilter = REDUCE_MEAN;
  ASSERT_EQ(EXPORT_DONE, ExportRun(*model_, state_));
  EXPECT_EQ("10", Size("Zirudurozi_2Rev.C1"));
  EXPECT_EQ("10", Size("Zirudurozi_2Rev.C2"));
  CSampleBuffer* c = model_->link.Channel(0);
  for (int i = 1; i <= 10; ++i) {
    // The middle of interval i - 1 of 300 samples cut into ten.
    ExpectElement("Zirudurozi_2Rev.C1", i, TimeAt(100 + uint32_t((2 * i - 1) * 300 / 20)));
    int64_t sum = 0;
    // Interval 1 covers positions 100 to 129 and interval 10 ends at 399, as the mark's end is
    // exclusive. The mean is taken on raw readings with integer division and converted once, so
    // averaging converted values could give a different result.
    for (uint32_t p = 100 + 30 * uint32_t(i - 1); p < 100 + 30 * uint32_t(i); ++p) sum += c->Get(p);
    BcdReal v;
    CStreamData::ConvertReading(1, int32_t(sum / 30), &v);
    ExpectElement("Zirudurozi_2Rev.C2", i, v);
  }
  EXPECT_EQ("0", Size("Zirudurozi_2Rev.C3")) << "ports without a probe write nothing";

  // Every export filter: 0-3 reduce the interval, 4 with the display filter, 5 the display filter
  // over the plot column that holds the interval's middle (two samples a column here).
  model_->reductionMode = REDUCE_MAXIMUM;
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 640;
  for (uint8_t filter = 0; filter <= 5; ++filter) {
    model_->exportFilter = filter;
    ASSERT_EQ(EXPORT_DONE, ExportRun(*model_, state_));
    for (int i = 1; i <= 10; i += 3) {
      uint32_t first = 100 + 30 * uint32_t(i - 1), end = first + 30;
      // Filter 5 ignores the interval's 30 samples. For i = 1 the middle is 115, which lies in the
      // plot column starting at 115 / 2 * 2 = 114, so only samples 114 and 115 are reduced.
      if (filter == 5) first = (100 + uint32_t((2 * i - 1) * 300 / 20)) / 2 * 2, end = first + 2;
      // Filters 4 and 5 both take the display filter, set to the maximum above; they differ only
      // in the range of samples they reduce.
      const uint32_t mode = filter <= 3 ? filter : REDUCE_MAXIMUM;
      int64_t sum = 0;
      int32_t lo = 4095, hi = 0;
      for (uint32_t p = first; p < end; ++p) sum += c->Get(p), lo = std::min<int32_t>(lo, c->Get(p)), hi = std::max<int32_t>(hi, c->Get(p));
      const int32_t raw = mode == REDUCE_MEAN ? int32_t(sum / int64_t(end - first)) : mode == REDUCE_FIRST ? c->Get(first)
                          : mode == REDUCE_MINIMUM ? lo : hi;
      BcdReal v;
      CStreamData::ConvertReading(1, raw, &v);
      ExpectElement("Zirudurozi_2Rev.C2", i, v);
    }
  }
}

TEST_F(StreamerExportTest, ExclusionDuplicatesAndTheOneVariableTarget) {
  Collect(40, 0, 200, 20);
  state_[4] |= EXPORT_ITEM_EXCLUDED;  // the time
  ASSERT_EQ(EXPORT_DONE, ExportRun(*model_, state_));
  EXPECT_EQ("0", Size("Zirudurozi_2Rev.C1"));
  EXPECT_EQ("20", Size("Zirudurozi_2Rev.C2"));

  std::memcpy(state_, StreamerDefaultBlock(), sizeof state_);
  // The first byte of an item is its column index. Port 2 has no probe here, yet its clash with
  // the time column still refuses the whole export.
  state_[2 * STREAMER_ITEM_BYTES] = 0;  // port 2's column is the time's
  // The previous export left 20 values here; emptying the column lets a size of 0 prove that the
  // refused export stored nothing.
  Line(u"Zirudurozi_2Rev.C2:={}");
  EXPECT_EQ(EXPORT_DUPLICATE, ExportRun(*model_, state_));
  EXPECT_EQ("0", Size("Zirudurozi_2Rev.C2")) << "nothing written";

  std::memcpy(state_, StreamerDefaultBlock(), sizeof state_);
  // The state block holds only column indexes, so the same block now addresses D1 and D2 of the
  // other app.
  SetStreamerTargetName(u"Zevuruzuro 1Riv");
  ASSERT_EQ(EXPORT_DONE, ExportRun(*model_, state_));
  EXPECT_EQ("20", Size("Zevuruzuro_1Riv.D1"));
  EXPECT_EQ("20", Size("Zevuruzuro_1Riv.D2"));
  EXPECT_EQ("0", Size("Zirudurozi_2Rev.C1"));

  SetStreamerTargetName(u"No such app");
  EXPECT_EQ("Zirudurozi_2Rev.C1", appvarstest::Narrow(StreamerItemColumnName(state_, 0)));
  EXPECT_EQ(u"Zirudurozi 2Rev", StreamerTargetName()) << "an app no longer installed gives the default target";
}

TEST_F(StreamerExportTest, EventsAppendARowNumberedFromTheTimeColumn) {
  Collect(10, NO_MARK, NO_MARK, 10);
  // An event records the live value, not a stored sample, so the ramp does not matter and each row
  // gets the reading 3000.
  model_->liveValue[0] = 3000;
  BcdReal live;
  CStreamData::ConvertReading(1, 3000, &live);
  for (int event = 1; event <= 3; ++event) {
    const BcdReal next = StreamerNextEventNumber(state_);
    EXPECT_EQ(std::to_string(event), PlainText(next)) << "auto number on an empty column starts at 1";
    ASSERT_EQ(EXPORT_DONE, CaptureEvent(*model_, state_, next));
  }
  EXPECT_EQ("3", Size("Zirudurozi_2Rev.C1"));
  ExpectElement("Zirudurozi_2Rev.C1", 3, IntToBcdValue(3));
  ExpectElement("Zirudurozi_2Rev.C2", 2, live);
  EXPECT_TRUE(StreamerCaptureColumnsAgree(model_.get(), state_));

  // The time column keeps 3 rows while the channel's column has 1; unequal lengths make the
  // columns disagree, and clearing then empties both.
  Line(u"Zirudurozi_2Rev.C2:={1}");
  EXPECT_FALSE(StreamerCaptureColumnsAgree(model_.get(), state_)) << "the overwrite question";
  EXPECT_TRUE(StreamerClearCaptureColumns(model_.get(), state_));
  EXPECT_EQ("0", Size("Zirudurozi_2Rev.C1"));
  EXPECT_EQ("0", Size("Zirudurozi_2Rev.C2"));
}

TEST_F(StreamerExportTest, AStoreTheColumnRefusesFailsTheExport) {
  Collect(10, NO_MARK, NO_MARK, 10);
  // 999 elements fill the column to its limit, so the event's row would be the 1000th.
  Line(u"Zirudurozi_2Rev.C1:=MAKELIST(X,X,1,999)");
  ASSERT_EQ("999", Size("Zirudurozi_2Rev.C1"));
  EXPECT_EQ(EXPORT_STORE_FAILED, CaptureEvent(*model_, state_, IntToBcdValue(1000)));
  EXPECT_EQ("999", Size("Zirudurozi_2Rev.C1")) << "the full column kept";
  // A refusal after the first store keeps what was written before it.
  Line(u"Zirudurozi_2Rev.C1:={}");
  Line(u"Zirudurozi_2Rev.C2:=MAKELIST(X,X,1,999)");
  // There is no rollback: the time is stored first, and a refusal by the channel's column leaves
  // the two at lengths 1 and 999.
  EXPECT_EQ(EXPORT_STORE_FAILED, CaptureEvent(*model_, state_, IntToBcdValue(1)));
  EXPECT_EQ("1", Size("Zirudurozi_2Rev.C1")) << "the time, stored before the channel's refusal";
  EXPECT_EQ("999", Size("Zirudurozi_2Rev.C2"));

  // Names that do not parse to a variable store nothing.
  EXPECT_FALSE(StoreToNamedVariable(IntToObject(1, 1), u"3"));
  EXPECT_FALSE(StoreToNamedVariable(IntToObject(1, 1), u"1+"));
  // Index 0 adds an element instead of replacing one, so the empty column grows to size 1.
  EXPECT_TRUE(StoreToNamedVariable(IntToObject(4, 1), u"Zirudurozi_2Rev.C3(0)"));
  EXPECT_EQ("1", Size("Zirudurozi_2Rev.C3"));
}

}  // namespace

namespace {

// A hundred points of a marked range against the Python recomputation from the stored readings:
// the time column at the intervals' middles, and port 1's column under every export filter.
TEST_F(StreamerExportTest, AHundredPointsOfEveryFilterAgreeWithPython) {
  // 1234 samples in 100 points make 12.34 a point, so interval limits fall between samples and the
  // rounding of each limit is tested too.
  Collect(400, 37, 37 + 1234, 100);
  const uint32_t stored = model_->StoredCount();
  ASSERT_GE(stored, 1300u);
  model_->reductionMode = REDUCE_MINIMUM;
  model_->plot.windowStart = 0;
  model_->plot.windowLength = 2000;  // 6.25 samples a column
  CSampleBuffer* c = model_->link.Channel(0);
  const std::string file = testsupport::TempCaseFile("t10-export");
  {
    std::ofstream out(file);
    // The header gives the mark's start and length, the point count, the plot window's start and
    // length, and the display filter; the second line holds the raw readings.
    out << "37 1234 100 0 2000 " << int(REDUCE_MINIMUM) << "\n";
    for (uint32_t p = 0; p < stored; ++p) out << c->Get(p) << (p + 1 < stored ? " " : "\n");
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/stats/oracles/streamer_export.py", file);
  // Removed before the exit code is asserted, so a failing run leaves no file behind.
  std::remove(file.c_str());
  ASSERT_EQ(0, r.exitCode) << r.output;
  std::istringstream in(r.output);
  std::vector<std::vector<int64_t>> lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back(std::istream_iterator<int64_t>(words), std::istream_iterator<int64_t>());
  }
  ASSERT_EQ(7u, lines.size());
  for (uint8_t filter = 0; filter <= 5; ++filter) {
    model_->exportFilter = filter;
    ASSERT_EQ(EXPORT_DONE, ExportRun(*model_, state_));
    ASSERT_EQ("100", Size("Zirudurozi_2Rev.C1"));
    ASSERT_EQ("100", Size("Zirudurozi_2Rev.C2"));
    for (int i = 1; i <= 100; ++i) {
      // The times do not depend on the filter, so their values are compared once; the column's
      // size is still checked for each filter.
      if (filter == 0) ExpectElement("Zirudurozi_2Rev.C1", i, TimeAt(uint32_t(lines[0][size_t(i - 1)])));
      BcdReal v;
      // Python returns raw readings and the model's own conversion is applied to them, so this
      // checks which samples are chosen and how they are reduced, not the conversion to volts.
      CStreamData::ConvertReading(1, int32_t(lines[1 + filter][size_t(i - 1)]), &v);
      ExpectElement("Zirudurozi_2Rev.C2", i, v);
    }
  }
}

}  // namespace
