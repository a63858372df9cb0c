// Frames the interface should never send: random, truncated and short reads, and data frames laid
// out for ports whose types changed since the configuration; and the receive handler on its own
// thread delivering a million readings while the main thread ticks.
#include <random>
#include <thread>

#include "probe_fixture.h"

namespace probetest {
namespace {

// Readings the handler was given (every AddSample counts, stored or not).
uint32_t Given(CStreamData& m) { return m.sampleCounter.load(); }

TEST_F(ProbeTest, ADataFrameIsReadNoFurtherThanTheBytesReceived) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  ASSERT_EQ(29, L().samplesPerFrame);
  struct Case {
    int32_t shortRead;  // 0: the whole packet
    uint32_t readings;
  } cases[] = {{0, 29}, {10, 3}, {5, 0}, {3, 0}, {63, 29}, {61, 28}};
  for (const Case& c : cases) {
    // A full frame first, so that a short one would find its bytes in the buffer.
    std::vector<uint16_t> set(1, 1234);
    peer_.shortRead = 0;
    peer_.Push(ProbeDouble::Data(std::vector<std::vector<uint16_t>>(29, set)));
    Pump();
    peer_.shortRead = c.shortRead;
    peer_.Push(ProbeDouble::Data(std::vector<std::vector<uint16_t>>(29, set)));
    const uint32_t before = Given(M());
    Pump();
    EXPECT_EQ(c.readings, Given(M()) - before) << "read of " << c.shortRead;
    for (int32_t i = c.shortRead ? c.shortRead : 64; i < 64; ++i) EXPECT_EQ(0, L().rx[i]) << i;
  }
}

TEST_F(ProbeTest, PortsThatChangedSinceTheConfigurationNeverStretchTheFrame) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  ASSERT_EQ(29, L().samplesPerFrame) << "29 sets of one reading";
  // An accepted configuration that now reports four probes, then a data frame before any new
  // configuration: the frame is read for four ports, 7 whole sets in its 60 bytes.
  for (uint16_t& id : peer_.ids) id = ID_VOLTAGE;
  peer_.Push(peer_.Status(0xFA));
  Pump();
  ASSERT_EQ(5, L().state);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(1, L().portType[i]);
  Bytes data = Frame(0x09, Bytes(60, 0x11));
  peer_.Push(data);
  const uint32_t before = Given(M());
  Pump();
  EXPECT_EQ(6, L().state);
  EXPECT_EQ(28u, Given(M()) - before);
}

TEST_F(ProbeTest, TwoThousandHostileFramesAreSurvived) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[2] = ID_PH;
  ConnectAndStream();
  const uint32_t seed = 20261217;
  std::mt19937 random(seed);
  const uint8_t codes[] = {0x01, 0x04, 0x05, 0x08, 0x09, 0x09, 0x09, 0x12, 0xFA, 0x00, 0x77};
  for (int i = 0; i < 2000; ++i) {
    Bytes f(64);
    for (uint8_t& b : f) b = uint8_t(random());
    f[3] = codes[random() % sizeof codes];
    if (random() % 3 == 0) f.resize(random() % 65);  // truncated packet
    peer_.shortRead = random() % 4 == 0 ? int32_t(random() % 64) : 0;
    if (f.empty()) continue;
    peer_.Push(f);
    Pump();
    if (i % 50 == 0) {
      Advance(1000);
      Tick();
      if (L().state == 7 && M().anySensor) M().RequestStart();
    }
    ASSERT_LE(M().StoredCount(), M().capacity) << "seed " << seed << " frame " << i;
    for (int p = 0; p < 4; ++p) ASSERT_LE(L().portType[p], 255);
  }
}

TEST_F(ProbeTest, TheHandlerOnItsOwnThreadStoresEveryReadingWhileTheMainThreadTicks) {
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  Unreduced();
  const uint32_t capacity = M().capacity;
  const uint32_t frames = 1000000 / 29 + 1;
  const uint32_t total = frames * 29;
  auto value = [](uint32_t j) { return uint16_t((j * 7) % 4096); };
  std::atomic<bool> done{false};
  std::thread handler([&] {
    uint32_t j = 0;
    for (uint32_t f = 0; f < frames; ++f) {
      std::vector<std::vector<uint16_t>> sets;
      for (int s = 0; s < 29; ++s) sets.push_back({value(j++)});
      peer_.Push(ProbeDouble::Data(sets));
      L().OnDataAvailable();
    }
    done.store(true);
  });
  CSampleBuffer* c = L().Channel(0);
  uint64_t seen = 0;
  while (!done.load()) {
    Tick();
    const uint32_t stored = M().StoredCount();
    if (stored) seen += c->Get(stored - 1);
    M().ReadLiveFilter(0);
  }
  handler.join();
  EXPECT_EQ(1, M().collecting);
  EXPECT_EQ(1, c->wrapped);
  EXPECT_EQ(total % capacity, c->writeIndex.load());
  uint32_t wrong = 0;
  for (uint32_t p = 0; p < capacity; ++p) {
    // The last reading that landed on p.
    const uint32_t j = p < total % capacity ? (total / capacity) * capacity + p : (total / capacity - 1) * capacity + p;
    wrong += c->Get(p) != value(j);
  }
  EXPECT_EQ(0u, wrong) << seen;
}

}  // namespace
}  // namespace probetest
