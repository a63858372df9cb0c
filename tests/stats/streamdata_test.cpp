// The collection model: the data path from data frames to stored samples, reduction, capacities,
// wrapping, fixed lengths and timed runs; conversions, the live filter and the timing arithmetic
// against the Python transcription; the pool's pages.
#include <malloc.h>

#include <random>
#include <set>

#include "core/memory.h"
#include "probe_fixture.h"

namespace probetest {
namespace {

// The result uses single spaces and no trailing one, because it is compared as a whole string with
// a line returned by Oracle. The empty test holds only before the first number, and an empty
// vector gives an empty string.
std::string Join(const std::vector<uint16_t>& v) {
  std::string s;
  for (uint16_t x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return s;
}

TEST_F(ProbeTest, DataFramesReachTheChannelsInPortOrderAsTwelveBitReadings) {
  peer_.ids[1] = ID_VOLTAGE;
  peer_.ids[3] = ID_PH;
  ConnectAndStream();
  ASSERT_EQ(14, L().samplesPerFrame) << "two analog ports";
  Unreduced();
  std::vector<uint16_t> want[2];
  uint16_t r = 0;
  for (int frame = 0; frame < 20; ++frame) {
    std::vector<std::vector<uint16_t>> sets;
    for (int s = 0; s < 14; ++s) {
      // The two columns always differ, since r and 4095 - r cannot be equal, so swapped channels
      // would show. The step of 37 shares no factor with 4096, so the 280 readings per channel
      // never repeat and a lost or reordered one shows too.
      sets.push_back({r, uint16_t(4095 - r)});
      want[0].push_back(r);
      want[1].push_back(uint16_t(4095 - r));
      r = uint16_t((r + 37) % 4096);
    }
    peer_.Push(ProbeDouble::Data(sets));  // upper nibbles set: they are ignored
  }
  Pump();
  EXPECT_EQ(want[0], Stored(0));
  EXPECT_EQ(want[1], Stored(1));
  // Channels are numbered without gaps in port order: port index 1 becomes channel 0 and port
  // index 3 becomes channel 1.
  EXPECT_EQ(1, M().portChannel[1] + 1);
  EXPECT_EQ(1, M().portChannel[3]);
}

TEST_F(ProbeTest, ReductionOfNReadingsAgreesWithPython) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  std::mt19937 random(9);
  std::vector<uint32_t> readings = {10, 7, 9, 12, 5000, 0, 4095, 3};
  for (int i = 0; i < 96; ++i) readings.push_back(random() % 4200);
  std::vector<std::string> cases, got;
  for (uint8_t mode = 0; mode < 4; ++mode) {
    M().averagingCount = 4;
    M().reductionMode = mode;
    // Setting the capacity has to drop the samples of the previous mode, because Stored(0).at(0)
    // below must be the first group of this one. The 104 readings reduce to 26 samples, far below
    // 1000, so nothing wraps.
    M().SetCapacity(1000);
    for (uint32_t r : readings) M().AddSample(0, r);
    std::string line = "reduce " + std::to_string(mode) + " 4";
    for (uint32_t r : readings) line += " " + std::to_string(r);
    cases.push_back(line);
    got.push_back(Join(Stored(0)));
    // Only the first group of four is checked by hand. Modes 2 and 3 yield its smallest and
    // largest reading, 7 and 12; the remaining groups are left to the oracle.
    EXPECT_EQ(mode == 2 ? 7 : mode == 1 ? 10 : mode == 3 ? 12 : 9, Stored(0).at(0)) << "10 7 9 12 in mode " << int(mode);
  }
  const std::vector<std::string> want = Oracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(want[i], got[i]) << "mode " << i;
}

TEST_F(ProbeTest, ReadingsAboveTheRangeAreStoredAs4095AndNotWhileIdle) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  M().AddSample(0, 5000);
  M().AddSample(0, 4096);
  // The first argument is a port index, not a channel number. A reading for a port without a
  // channel must leave the stored samples of channel 0 as they are.
  M().AddSample(1, 100);  // no channel on port 2
  EXPECT_EQ((std::vector<uint16_t>{4095, 4095}), Stored(0));
  M().collecting = 0;
  M().AddSample(0, 1);
  EXPECT_EQ(2u, Stored(0).size());
}

TEST_F(ProbeTest, ChannelsShareThePoolLessTheReductionScratch) {
  // The pool holds 120 pages of 1024 samples, 122880 in all. Each channel gets an equal share less
  // N samples: 3 probes at N 2 give 40960 - 2 = 40958, and 4 probes at N 4 give 30720 - 4 = 30716.
  struct Case {
    int probes;
    uint32_t n, capacity;
  } cases[] = {{1, 1, 122879}, {1, 4, 122876}, {4, 1, 30719}, {4, 4, 30716}, {2, 3, 61437}, {3, 2, 40958}};
  for (const Case& c : cases) {
    model_ = std::make_unique<CStreamData>(&peer_);
    for (int i = 0; i < 4; ++i) peer_.ids[i] = i < c.probes ? ID_VOLTAGE : 0;
    Tick();
    M().tickPhase = TICK_RUNNING;
    Pump(), Advance(50), Tick(), Pump();
    ASSERT_EQ(c.probes, M().channelCount);
    M().averagingCount = c.n;
    // ClearData has to work out the capacity again from the averaging count, so the count must be
    // written before this call.
    M().ClearData();
    EXPECT_EQ(c.capacity, M().capacity) << c.probes << " probes, N " << c.n;
    EXPECT_EQ(c.capacity, M().plot.windowLength);
  }
}

TEST_F(ProbeTest, AnOpenLengthWrapsAndAFixedOneStopsTheRun) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  M().SetCapacity(10);
  for (uint32_t r = 1; r <= 25; ++r) M().AddSample(0, r);
  CSampleBuffer* c = L().Channel(0);
  EXPECT_EQ(1, c->wrapped);
  EXPECT_EQ(5u, c->writeIndex.load());
  EXPECT_EQ(10u, M().StoredCount());
  // Of 25 readings in 10 slots, the last five overwrite slots 0 to 4 and leave the write index at
  // 5. Stored returns only what lies below that index; slots 5 to 9 still hold 16 to 20, so Get(5)
  // is the oldest sample.
  EXPECT_EQ((std::vector<uint16_t>{21, 22, 23, 24, 25}), Stored(0));
  EXPECT_EQ(16, c->Get(5));

  M().fixedLength = 1;
  M().SetCapacity(10);
  // Earlier output is discarded here so that the single write counted below can only come from the
  // end of this run.
  peer_.TakeWritten();
  for (uint32_t r = 1; r <= 12; ++r) M().AddSample(0, r);
  EXPECT_EQ(0, c->wrapped);
  EXPECT_EQ(10u, c->writeIndex.load());
  EXPECT_EQ(10u, M().StoredCount());
  EXPECT_EQ(0, c->Get(10)) << "nothing past the capacity";
  // Filling the buffer only raises the stopped flag. Collecting ends, and the 32-byte message goes
  // out, on the tick that follows.
  EXPECT_EQ(1, M().stopped);
  Advance(50), Tick();
  EXPECT_EQ(0, M().collecting) << "the run ends";
  std::vector<Bytes> w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  EXPECT_EQ(32u, w[0].size());
  EXPECT_EQ(0x02, w[0][3]);
}

TEST_F(ProbeTest, ATimedRunEndsAtItsLengthWithTheRangeMarkedForExport) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  M().timedRunOption = 1;
  M().SetDefaultLength();
  ASSERT_EQ(100u, M().timedRunSamples);
  ASSERT_EQ(10000u, M().lengthMs);
  const uint32_t start = GetTickMs();
  M().AddSample(0, 1);
  EXPECT_EQ(start, M().startTime);
  // The stop time lies 100 ms beyond the 10000 ms length, so a tick at 10099 ms keeps the run
  // going and one at 10100 ms ends it.
  EXPECT_EQ(start + 10000 + 100, M().stopTime);
  for (int i = 0; i < 50; ++i) M().AddSample(0, 2);
  Advance(10099), Tick();
  EXPECT_EQ(1, M().collecting) << "not yet";
  Advance(1), Tick();
  EXPECT_EQ(0, M().collecting);
  EXPECT_EQ(0u, M().plot.markFrom);
  // 10000 ms at 128/567 ms a sample, one port.
  EXPECT_EQ((10000u * 567 + 64) / 128, M().plot.markTo);
  // Ending the run clears the timed settings, so the export count and the window length must be
  // carried over to the plot before they are lost. The count is the planned 100, not the 51
  // readings added.
  EXPECT_EQ(100u, M().plot.exportCount);
  EXPECT_EQ(10000u, M().plot.windowMs);
  EXPECT_EQ(0, M().timedRunOption);
  EXPECT_EQ(0u, M().timedRunSamples);
  EXPECT_EQ(0u, M().stopTime);
  EXPECT_EQ(0u, M().lengthMs);
}

TEST_F(ProbeTest, ConversionsAgreeWithPythonDecimal) {
  struct Named {
    uint32_t conversion;
    int32_t raw;
    const char* value;
  } named[] = {
      {1, 4095, "4.9983"},
      {58, 2046, "0"},  // -0.0000488
      {58, 2051, "0"},  // 0.0000122
      {41, 2049, "0"},  // 0.0000977: below 1E-4 before rounding
      {63, 1000, "undefined"},
      {99, 5, "undefined"},
  };
  for (const Named& n : named) {
    BcdReal v;
    CStreamData::ConvertReading(n.conversion, n.raw, &v);
    EXPECT_EQ(n.value, PlainText(v)) << n.conversion << " " << n.raw;
  }
  std::vector<std::string> cases, got;
  // Each call appends one request and one result, which keeps both lists aligned by index for the
  // comparison with the oracle's answers.
  auto add = [&](uint32_t c, int32_t raw) {
    BcdReal v;
    CStreamData::ConvertReading(c, raw, &v);
    cases.push_back("convert " + std::to_string(c) + " " + std::to_string(raw));
    got.push_back(PlainText(v));
  };
  for (uint32_t c = 0; c < 63; ++c) {
    // These four conversions are left out here and get their own lists of raw values below.
    if (c == 16 || c == 17 || c == 18 || c == 29) continue;
    for (int32_t raw : {0, 2048, 4095, 1234}) add(c, raw);
  }
  for (int32_t raw : {0, 50, 72, 100, 128, 150, 188, 200, 244, 250}) add(16, raw);
  for (int32_t raw : {0, 20, 36, 50, 76, 100, 116, 120}) add(17, raw);
  for (int32_t raw : {0, 10, 28, 40, 52, 70, 80, 90}) add(18, raw);
  for (int32_t raw : {4095, 4092, 4000, 3700, 3580, 3579, 3400, 3312, 3000, 2976, 2600, 2584, 2200, 2172}) add(29, raw);
  const std::vector<std::string> want = Oracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(want[i], got[i]) << cases[i];
}

TEST_F(ProbeTest, ChannelValuesUseTheChannelsProbeAndItsUnit) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[1] = ID_ACCEL;
  ConnectAndStream();
  Unreduced();
  M().AddSample(0, 4095);
  M().AddSample(1, 2048);
  M().AddSample(0, 0);
  M().AddSample(1, 2100);
  BcdReal v;
  M().ChannelValue(0, 0, &v);
  EXPECT_EQ("4.9983", PlainText(v));
  M().ChannelValue(1, 1, &v);  // (2100 - 2048) x 49 / 156 / 100
  EXPECT_EQ("0.1633", PlainText(v));
  M().ValueDifference(0, 1, &v);  // channel 0: 4.9983 - 0
  EXPECT_EQ("4.9983", PlainText(v));
  EXPECT_EQ(std::u16string(u"V"), M().UnitText(0));
  EXPECT_EQ(std::u16string(u"g"), M().UnitText(1));
  EXPECT_EQ(std::u16string(u""), M().UnitText(2));
  EXPECT_EQ(1605, L().Channel(1)->rawMin);
  M().ChannelValue(2, 0, &v);  // no third channel
  EXPECT_EQ("0", PlainText(v));
  // With two channels each owns 60 pages, or 61440 samples, so index 122880 is twice what the
  // channel can hold. The result must be zero rather than a read outside its page table.
  M().ChannelValue(0, 2 * 60 * 1024, &v);  // past the channel's pages
  EXPECT_EQ("0", PlainText(v));
}

TEST_F(ProbeTest, TheLiveFilterAgreesWithAnIntegerModel) {
  // No probe is connected in this test: the filter takes readings for a port whether or not a
  // channel stores them. The second argument is the start value, seen again in liveValue[0] at the
  // end.
  M().ResetLiveFilters(5, 4095, 1000);
  std::vector<uint32_t> readings;
  for (int i = 0; i < 4; ++i) readings.push_back(4095);
  for (int i = 0; i < 12; ++i) readings.push_back(0);
  for (int i = 0; i < 20; ++i) readings.push_back(2000);
  // Small steps around 2000 follow the long level, then full-scale jumps, so the filter is
  // compared both near a settled value and far from it.
  for (uint32_t r : {2001u, 2002u, 2003u, 1999u, 2000u, 3000u, 3001u, 2999u, 0u, 4095u}) readings.push_back(r);
  std::string line = "filter", got;
  for (uint32_t r : readings) {
    M().AddSample(2, r);
    got += (got.empty() ? "" : " ") + std::to_string(M().ReadLiveFilter(2));
    line += " " + std::to_string(r);
  }
  EXPECT_EQ(Oracle({line})[0], got);
  M().UpdateLiveValues();
  EXPECT_EQ(0u, M().sampleCounter.load());
  EXPECT_EQ(M().ReadLiveFilter(2), M().liveValue[2]);
  EXPECT_EQ(4095, M().liveValue[0]) << "a port without readings keeps its start value";
}

TEST_F(ProbeTest, TimingConversionsRoundHalfUpIn64Bits) {
  struct Period {
    // A period is num / den milliseconds per reading. For 128/567, 64 ms is 64 x 567 / 128 = 283.5
    // readings, an exact half that must become 284.
    uint32_t num, den;
  } periods[] = {{128, 567}, {10, 1}, {1000, 1}};
  std::vector<std::string> cases, got;
  for (const Period& p : periods) {
    M().periodNumInUse = p.num;
    M().periodDenInUse = p.den;
    for (uint32_t ms : {0u, 1u, 50u, 64u, 100u, 999u, 10000u, 600000u, 4000000u}) {
      cases.push_back("ms2s " + std::to_string(p.num) + " " + std::to_string(p.den) + " " + std::to_string(ms));
      got.push_back(std::to_string(M().MsToSamples(ms)));
    }
    for (uint32_t n : {1u, 4u, 17u})
      for (uint32_t m : {1u, 4u})
        for (uint32_t count : {0u, 1u, 3u, 7u, p.den == 1 ? 4000u : 30719u, p.den == 1 ? 4001u : 122879u}) {
          // Whole-millisecond periods use counts near 4000 to keep results within 32 bits: at 1000
          // ms, N 17 and interleave 1, 4001 samples are 680170000 tenths, while 122879 would be
          // 20889430000.
          M().averagingCount = n;
          M().interleave = uint8_t(m);
          const std::string args = std::to_string(p.num) + " " + std::to_string(p.den) + " " + std::to_string(n) +
                                   " " + std::to_string(m) + " " + std::to_string(count);
          cases.push_back("s2ms " + args);
          got.push_back(std::to_string(M().SamplesToMs(count)));
          cases.push_back("s2tms " + args);
          got.push_back(std::to_string(M().SamplesToTenthsMs(count)));
        }
  }
  const std::vector<std::string> want = Oracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(want[i], got[i]) << cases[i];
  // No period in use (before the first configuration): nothing to divide by.
  M().periodNumInUse = 0;
  M().periodDenInUse = 0;
  EXPECT_EQ(0u, M().MsToSamples(1000));
  EXPECT_EQ(0u, M().SamplesToMs(1000));
  // No channels were set up, so the page count is given by hand. SetLength must then fall back to
  // one sample and bring the averaging count back from the 17 left by the loop.
  M().pagesPerChannel = 120;
  M().SetLength(5000);
  EXPECT_EQ(1u, M().capacity);
  EXPECT_EQ(1u, M().averagingCount);
}

TEST_F(ProbeTest, ALengthPicksTheSmallestReductionThatHoldsIt) {
  peer_.ids[0] = ID_GM;  // 1000 ms a sample
  ConnectAndStream();
  // At 1000 ms a reading, 122879000 ms just fits at N 1, and one second more needs N 2 with 61440
  // samples. 500000 readings would need 125000 samples at N 4, so N 5 is chosen. 100 ms rounds to
  // no reading at all and gives the full capacity.
  struct Case {
    uint32_t ms, n, capacity;
  } cases[] = {{60000, 1, 60}, {100, 1, 122879}, {122879000u, 1, 122879}, {122880000u, 2, 61440}, {500000000u, 5, 100000}};
  for (const Case& c : cases) {
    M().averagingCount = 1;
    M().SetLength(c.ms);
    EXPECT_EQ(c.n, M().averagingCount) << c.ms;
    EXPECT_EQ(c.capacity, M().capacity) << c.ms;
  }
}

TEST_F(ProbeTest, ThePoolIsOneSetOfPagesFreedWithTheModel) {
  // One channel reaches every page of the pool.
  Tick();
  ASSERT_EQ(1, M().channelCount);
  CSampleBuffer* c = L().Channel(0);
  std::set<const void*> pages;
  size_t bytes = 0;
  for (uint32_t i = 0; i < SAMPLE_POOL_PAGES; ++i) {
    Sample* page = c->pages[i].load();
    ASSERT_NE(nullptr, page);
    pages.insert(page);
    // malloc_usable_size accepts only the start of a heap block, so each page must be an
    // allocation of its own.
    EXPECT_GE(malloc_usable_size(page), SAMPLE_PAGE_BYTES);
    bytes += SAMPLE_PAGE_BYTES;
  }
  EXPECT_EQ(120u, pages.size());
  EXPECT_EQ(245760u, bytes);
  // StreamerFreeBuffers frees what is there, once, and clears the pointers.
  Sample* store[SAMPLE_POOL_PAGES] = {};
  // Filling every third slot leaves null gaps that the function must step over. The second call
  // finds only cleared pointers; had they been left in place, it would free the same pages twice.
  for (uint32_t i = 0; i < SAMPLE_POOL_PAGES; i += 3) store[i] = static_cast<Sample*>(MemAlloc(SAMPLE_PAGE_BYTES));
  StreamerFreeBuffers(store);
  StreamerFreeBuffers(store);
  for (Sample* p : store) EXPECT_EQ(nullptr, p);
}

}  // namespace
}  // namespace probetest
