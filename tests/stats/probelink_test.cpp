// The probe link against the in-process interface: the frames of a connection, byte for byte; the
// identification and configuration tables against a second transcription; resends on the clock;
// probes coming and going; the model's tick phases.
#include "apps/stats/dederizuzovo/probetables.h"
#include "apps/stats/dederizuzovo/sensortable.h"
#include "probe_fixture.h"

namespace probetest {
namespace {

// Drives the probe link and the stream model against a scripted interface double and a hand-moved
// clock, comparing written bytes, link state and model fields with fixed values. In a usual
// exchange a tick writes a request, a pump takes in the double's reply, and the clock moves before
// the next tick, since a command queued by a pump is not yet due at the same instant. M() and L()
// are the model and its link, both working on peer_. TakeWritten empties the record of written
// frames, so a check sees just those since the last call. The lookup tables are compared with an
// oracle and with named readings.
Bytes Head(const Bytes& f, size_t n) { return Bytes(f.begin(), f.begin() + std::min(n, f.size())); }

// Follows one connection through states 1, 3, 7, 4, 5, 6 and back to 7. Each block starts from the
// state the previous one left, so the blocks cannot be reordered.
TEST_F(ProbeTest, ConnectionWritesTheGoldenFramesAndStreamsFourAnalogProbes) {
  for (uint16_t& id : peer_.ids) id = ID_VOLTAGE;
  std::vector<std::string> log;
  Tick();
  std::vector<Bytes> w = peer_.TakeWritten();
  // The third byte of a frame is its total size less one: the four-byte frames carry 03, the
  // five-byte frame 04.
  ASSERT_EQ(3u, w.size());
  EXPECT_EQ("BC 9E 03 11", Hex(w[0]));
  EXPECT_EQ("BC 9E 03 02", Hex(w[1]));
  EXPECT_EQ("BC 9E 04 08 04", Hex(w[2]));
  for (const Bytes& f : w) log.push_back("> " + Hex(f) + "  connect");
  EXPECT_EQ(1, L().state);
  M().tickPhase = TICK_RUNNING;

  Pump(&log);  // the 0x08 answer
  EXPECT_EQ(3, L().state);
  EXPECT_TRUE(peer_.TakeWritten().empty()) << "the status request waits for the tick";
  // The clock has to move before the tick: at the instant of queuing the request is not due, and a
  // tick then writes nothing.
  Advance(50), Tick();
  w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  EXPECT_EQ("BC 9E 03 04", Hex(w[0]));
  log.push_back("> " + Hex(w[0]) + "  status request");

  Pump(&log);  // status: four voltage probes
  EXPECT_EQ(7, L().state);
  EXPECT_EQ(4, M().channelCount);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(1, L().reportedType[i]);

  ASSERT_TRUE(M().RequestStart());
  EXPECT_EQ(4, L().state);
  Advance(50), Tick();
  w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  const Bytes& cfg = w[0];
  // 0x21 is 33, one less than the 34 bytes expected. The size is asserted because the checks below
  // index up to byte 33.
  ASSERT_EQ(34u, cfg.size());
  log.push_back("> " + Hex(cfg) + "  configuration");
  EXPECT_EQ("BC 9E 21 FA 01", Hex(Head(cfg, 5)));
  for (int i = 0; i < 4; ++i) {
    // Each port has two bytes from byte 5 on, so port 3 uses bytes 11 and 12. A reading needs 12
    // bits, which leaves the upper nibble of the first byte for the gain code.
    EXPECT_EQ(0x10 | (ID_VOLTAGE >> 8), cfg[5 + 2 * i]) << "gain 1 over the reading's high nibble";
    EXPECT_EQ(ID_VOLTAGE & 0xFF, cfg[6 + 2 * i]);
  }
  EXPECT_EQ(0x00, cfg[21]);
  // Bytes 24 and 25 together are 0x54A8, or 21672: four times the 0x152A, or 5418, that a lone
  // voltage probe gets in the timing test below. Byte 26 is the number of sets per frame less one,
  // 6 for 7.
  EXPECT_EQ(0x54, cfg[24]);
  EXPECT_EQ(0xA8, cfg[25]);
  EXPECT_EQ(6, cfg[26]);
  for (int i = 27; i < 34; ++i) EXPECT_EQ(0, cfg[i]) << i;
  EXPECT_EQ(7, L().samplesPerFrame);

  Pump(&log);  // 0xFA accepted
  EXPECT_EQ(5, L().state);
  Advance(50), Tick();
  w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  EXPECT_EQ("BC 9E 03 01", Hex(w[0]));
  log.push_back("> " + Hex(w[0]) + "  start streaming");
  Pump(&log);
  EXPECT_EQ(6, L().state);
  EXPECT_EQ(1, M().collecting);

  // Seven sets of four readings: 8 bytes a set.
  std::vector<std::vector<uint16_t>> sets;
  for (uint16_t s = 0; s < 7; ++s) sets.push_back({uint16_t(100 + s), uint16_t(200 + s), uint16_t(300 + s), uint16_t(4000 + s)});
  Bytes data = ProbeDouble::Data(sets);
  // Four bytes before the readings and 7 sets of 8 bytes make 60, so the length byte is 59.
  EXPECT_EQ(4 + 7 * 8, data[2] + 1);
  Unreduced();
  peer_.Push(data);
  Pump(&log);
  for (uint32_t c = 0; c < 4; ++c) {
    std::vector<uint16_t> want;
    // Readings arrive set by set, so channel 0 must end up with 100 to 106 and channel 3 with 4000
    // to 4006.
    for (const auto& s : sets) want.push_back(s[c]);
    EXPECT_EQ(want, Stored(c)) << "channel " << c;
  }

  M().RequestUserStop();
  Advance(50), Tick();
  w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  // The stop command goes out twice in a single write, filled up with zeros to 32 bytes.
  ASSERT_EQ(32u, w[0].size());
  EXPECT_EQ("BC 9E 03 02 BC 9E 03 02", Hex(Head(w[0], 8)));
  for (int i = 8; i < 32; ++i) EXPECT_EQ(0, w[0][i]) << i;
  log.push_back("> " + Hex(w[0]) + "  stop");
  EXPECT_EQ(7, L().state);
  EXPECT_EQ(0, M().collecting);
  WriteFrameLog("t9-connect.log", log);
}

// An absent interface is not reported as a failure: the link still enters state 1 and direct sends
// return true, though no byte is written.
TEST_F(ProbeTest, WithoutADeviceNothingIsWrittenAndTheSendsCountAsDone) {
  peer_.present = false;
  Tick();
  EXPECT_TRUE(peer_.TakeWritten().empty());
  EXPECT_EQ(1, L().state);
  EXPECT_TRUE(L().SendShortCommand(0x04));
  EXPECT_TRUE(L().SendFrame(L().tx));
  EXPECT_TRUE(peer_.TakeWritten().empty());
}

// The configuration's timing bytes by the probes present.
TEST_F(ProbeTest, ConfigurationTimingFollowsTheSlowestProbe) {
  // One row gives the identification reading per port, then bytes 21 to 26 of the configuration,
  // the period as a fraction and the interleave. With a distance probe beside a voltage probe the
  // period is 100/1, not the 128/567 a voltage probe gets alone.
  struct Case {
    uint16_t ids[4];
    const char* bytes21to26;
    uint32_t num, den, interleave;
  } cases[] = {
      {{ID_DISTANCE, ID_VOLTAGE, 0, 0}, "05 00 01 92 80 00", 100, 1, 1},
      {{ID_GM, 0, 0, 0}, "05 00 16 7F FF 00", 1000, 1, 1},
      {{ID_VOLTAGE, 0, 0, 0}, "00 00 00 15 2A 1C", 128, 567, 1},
      {{0, ID_VOLTAGE, ID_PH, 0}, "00 00 00 2A 54 0D", 128, 567, 2},
  };
  for (const Case& c : cases) {
    // The old model is destroyed before the new one is built; a plain assignment would construct
    // the second while the first still exists on the same peer_. Emptying the written frames
    // afterwards keeps the last row's output out of this one.
    model_.reset();
    peer_.TakeWritten();
    model_ = std::make_unique<CStreamData>(&peer_);
    std::memcpy(peer_.ids, c.ids, sizeof c.ids);
    Tick();
    M().tickPhase = TICK_RUNNING;
    // Takes in the connect answer, lets the status request go out and takes in the status, so the
    // probe types are known when the start is requested.
    Pump(), Advance(50), Tick(), Pump();
    ASSERT_TRUE(M().RequestStart());
    peer_.TakeWritten();
    Advance(50), Tick();
    std::vector<Bytes> w = peer_.TakeWritten();
    ASSERT_EQ(1u, w.size());
    Bytes part(w[0].begin() + 21, w[0].begin() + 27);
    EXPECT_EQ(c.bytes21to26, Hex(part)) << c.ids[0];
    EXPECT_EQ(c.num, M().periodNum);
    EXPECT_EQ(c.den, M().periodDen);
    EXPECT_EQ(c.interleave, M().interleave);
    // The last of these bytes is again a count less one: 0x1C gives 29 samples per frame, 0x0D
    // gives 14 and 00 gives 1.
    EXPECT_EQ(part[5] + 1, L().samplesPerFrame);
    // Unconfigured ports carry 0F FF.
    for (int i = 0; i < 4; ++i)
      if (!c.ids[i]) {
        EXPECT_EQ("0F FF", Hex(Bytes(w[0].begin() + 5 + 2 * i, w[0].begin() + 7 + 2 * i)));
      }
    // In the last row port 0 is empty: reading 0 looks up type 255, whose gain code must be 0 to
    // match the upper nibble of 0F.
    const uint8_t gain = uint8_t(GainCodeOf(CProbeLink::LookupSensorType(c.ids[0])));
    EXPECT_EQ(gain, w[0][5] >> 4);
  }
}

// The tables against the oracle's transcription of them.
TEST(ProbeTables, AgreeWithASecondTranscription) {
  // The two lists grow in step, one question to one answer, so index i also names the failing
  // case.
  std::vector<std::string> cases, got;
  // Readings at the edges of the type ranges. The stride of 7 below passes from 3822 to 3829 and
  // would miss 3826, the reading that maps to type 33.
  for (uint32_t r : {0u, 1u, 133u, 134u, 1266u, 1267u, 1270u, 1271u, 3823u, 3826u, 3827u, 4095u}) {
    cases.push_back("id " + std::to_string(r));
    got.push_back(std::to_string(CProbeLink::LookupSensorType(r)));
  }
  for (uint32_t r = 0; r < 4096; r += 7) {
    cases.push_back("id " + std::to_string(r));
    got.push_back(std::to_string(CProbeLink::LookupSensorType(r)));
  }
  for (uint32_t t = 0; t < 68; ++t) {
    cases.push_back("gain " + std::to_string(t));
    got.push_back(std::to_string(GAIN_CODE[t]));
    cases.push_back("timing " + std::to_string(t));
    got.push_back(std::to_string(TIMING_CLASS[t]));
  }
  for (uint32_t t = 0; t < SENSOR_TYPE_COUNT; ++t) {
    cases.push_back("sensor " + std::to_string(t));
    const SensorInfo& s = SENSOR_TABLE[t];
    std::string unit;
    // Units are UTF-16 and the oracle's text is bytes, so characters from U+0080 to U+07FF become
    // two UTF-8 bytes: U+00B0 turns into C2 B0.
    for (const char16_t* u = s.unit; *u; ++u) {
      char16_t c = *u;
      if (c < 0x80) unit += char(c);
      else { unit += char(0xC0 | (c >> 6)); unit += char(0x80 | (c & 0x3F)); }
    }
    // A missing unit is written as "-" so that the answer keeps three fields separated by spaces.
    got.push_back(std::to_string(s.conversion) + " " + (unit.empty() ? "-" : unit) + " " + std::to_string(s.defaultLengthMs));
  }
  const std::vector<std::string> want = Oracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(want[i], got[i]) << cases[i];
}

TEST(ProbeTables, NamedCases) {
  // Neighbouring readings on both sides of a boundary, such as 133 for type 0 and 134 for type 34.
  // Type 255 means no probe and also answers readings beyond the last range, 3827 and 4095.
  struct Case {
    uint32_t reading;
    uint8_t type;
  } ids[] = {{0, 255}, {1, 0}, {133, 0}, {134, 34}, {1266, 17}, {1267, 65}, {1270, 65},
             {1271, 66}, {3823, 32}, {3826, 33}, {3827, 255}, {4095, 255}};
  for (const Case& c : ids) EXPECT_EQ(c.type, CProbeLink::LookupSensorType(c.reading)) << c.reading;
  for (uint32_t t = 0; t < 70; ++t)
    EXPECT_EQ(t == 16 || t == 17 || t == 18 || t == 29, CProbeLink::IsInvertedSensor(t)) << t;
  CSampleBuffer c;
  // Type 7 has a range of its own, 1605 to 2497, while 1 and 255 get the full 12 bits, 0 to 4095.
  // The view range must start out equal to the raw range.
  for (uint16_t t : {7, 1, 255}) {
    c.sensorType = t;
    CProbeLink::SetRawRange(&c);
    EXPECT_EQ(t == 7 ? 1605 : 0, c.rawMin);
    EXPECT_EQ(t == 7 ? 2497 : 4095, c.rawMax);
    EXPECT_EQ(c.rawMin, c.viewMin);
    EXPECT_EQ(c.rawMax, c.viewMax);
  }
}

// A silent interface: what each clock step writes.
TEST_F(ProbeTest, UnansweredCommandsAreResentAndTheProtocolRestarts) {
  Tick();
  M().tickPhase = TICK_RUNNING;
  // From here on the double answers nothing, so the 0x08 frame is pushed by hand to bring the link
  // to state 3.
  peer_.silent = true;
  peer_.TakeWritten();
  peer_.Push(Frame(0x08));
  Pump();  // 0x04 queued
  ASSERT_EQ(3, L().state);
  // The rows share one link and one clock, so each depends on those above it. After the send at
  // 2002 ms the next would fall at 4003, but the keep-alive received at 3502 moves it to 5503. A
  // resend needs more than 2000 ms, which is why steps of exactly 2000 write nothing.
  struct Step {
    uint32_t ms;
    const char* written;  // "" nothing
    int state, retries;
    bool keepAlive;  // the interface sends 0x12 before the step
  } steps[] = {
      {0, "", 3, 0, false},
      {1, "BC 9E 03 04", 3, 1, false},       // the queue made it due at once
      {2000, "", 3, 1, false},               // not more than 2000 ms
      {1, "BC 9E 03 04", 3, 2, false},
      {1500, "", 3, 2, false},
      {1000, "", 3, 2, true},                // a keep-alive 1500 ms after the send resets both times
      {1000, "", 3, 2, false},
      {1, "BC 9E 03 04", 3, 3, false},
      {2001, "BC 9E 03 04", 3, 4, false},
      {2001, "BC 9E 03 04", 3, 5, false},
      {2001, "BC 9E 04 08 04", 0, 0, false},  // the sixth send restarts
      {2001, "BC 9E 04 08 04", 0, 1, false},
  };
  std::vector<std::string> log;
  uint32_t clock = 0;
  for (const Step& s : steps) {
    // Pushed before the clock moves, so the keep-alive counts from the end of the previous step.
    if (s.keepAlive) {
      peer_.Push(Frame(0x12));
      Pump();
      log.push_back("< " + Hex(Head(Frame(0x12), 4)) + "  at " + std::to_string(clock));
    }
    Advance(s.ms);
    clock += s.ms;
    Tick();
    std::vector<Bytes> w = peer_.TakeWritten();
    std::string got = w.empty() ? "" : Hex(w[0]);
    EXPECT_LE(w.size(), 1u);
    EXPECT_EQ(s.written, got) << "at " << clock;
    EXPECT_EQ(s.state, L().state) << "at " << clock;
    EXPECT_EQ(s.retries, L().retries) << "at " << clock;
    log.push_back("+" + std::to_string(s.ms) + " ms -> " + (got.empty() ? "-" : "> " + got));
  }
  WriteFrameLog("t9-retries.log", log);
}

TEST_F(ProbeTest, NothingIsResentWhileStreamingOrStoppedAndIdleTimesFollowTheClock) {
  for (uint16_t& id : peer_.ids) id = 0;
  peer_.ids[0] = ID_VOLTAGE;
  ConnectAndStream();
  peer_.TakeWritten();
  peer_.silent = true;
  // The state is forced so that one connection serves both cases. The first pass ends with both
  // times just renewed, so the second starts from the same position.
  for (int state : {6, 7}) {
    L().state = uint8_t(state);
    Advance(2500), Tick();
    EXPECT_TRUE(peer_.TakeWritten().empty()) << state;
    const uint32_t send = L().lastSendTime;
    // 2500 and 600 ms make 3100. Past 3000 the link moves both times to the present without
    // writing a frame.
    Advance(600), Tick();  // more than 3000 ms since the last send
    EXPECT_TRUE(peer_.TakeWritten().empty());
    EXPECT_EQ(GetTickMs(), L().lastSendTime) << send;
    EXPECT_EQ(GetTickMs(), L().lastReceiveTime);
  }
}

TEST_F(ProbeTest, ANewProbeDuringARunStopsItAndKeepsTheData) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[1] = ID_VOLTAGE;
  ConnectAndStream();
  Unreduced();
  // Two probes take 4 bytes a set, so 14 sets fill 56 data bytes, the same as 7 sets from four
  // probes.
  peer_.Push(ProbeDouble::Data({{1, 2}, {3, 4}, {5, 6}}));
  Pump();
  // The length byte does not limit the sets: the frame's padding is read as 11 more.
  ASSERT_EQ(14u, M().StoredCount());
  peer_.TakeWritten();
  peer_.ids[2] = ID_PH;
  // A status naming a third probe arrives in mid-run. No tick follows before the checks, so the
  // pump itself must stop the run and write the stop frames.
  peer_.Push(peer_.Status(0x04));
  Pump();
  EXPECT_EQ(1, M().stopped);
  EXPECT_EQ(0, M().collecting);
  EXPECT_EQ(7, L().state);
  EXPECT_EQ(14u, M().StoredCount()) << "the data stays";
  EXPECT_EQ(12, L().usedType[2]);
  EXPECT_EQ(2, M().channelCount) << "channels are rebuilt only when the user starts again";
  std::vector<Bytes> w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  EXPECT_EQ("BC 9E 03 02 BC 9E 03 02", Hex(Head(w[0], 8)));
}

TEST_F(ProbeTest, UnpluggingTheOnlyProbeStopsTheRun) {
  peer_.ids[3] = ID_PH;
  ConnectAndStream();
  peer_.Push(ProbeDouble::Data({{7}}));
  Pump();
  peer_.ids[3] = 0;
  // The status is built from the ids, so the port has to be cleared first.
  Bytes status = peer_.Status(0x05);
  peer_.Push(status);
  Pump();
  EXPECT_EQ(1, M().stopped);
  EXPECT_EQ(0, M().collecting);
  EXPECT_EQ(255, L().reportedType[3]);
  EXPECT_EQ(0, M().anySensor);
}

TEST_F(ProbeTest, WithoutSamplesChannelsFollowTheProbesAndTheLongestDefaultLength) {
  // The expected length is the longest default among the probes present: a microphone alone gives
  // 100 ms, but beside a pH probe the length is 30000.
  struct Case {
    uint16_t ids[4];
    uint32_t channels, lengthMs;
  } cases[] = {
      {{ID_VOLTAGE, 0, ID_PH, 0}, 2, 30000},
      {{0, 0, 0, ID_MIC}, 1, 100},
      {{ID_ACCEL, ID_VOLTAGE, ID_MIC, ID_PH}, 4, 30000},
      {{0, ID_GM, 0, 0}, 1, 60000},
  };
  for (const Case& c : cases) {
    model_ = std::make_unique<CStreamData>(&peer_);
    Tick();
    M().tickPhase = TICK_RUNNING;
    // The ids are set after the connect tick yet before the pumps, in time for the status that
    // reports them.
    std::memcpy(peer_.ids, c.ids, sizeof c.ids);
    Pump(), Advance(50), Tick(), Pump();
    EXPECT_EQ(c.channels, M().channelCount);
    EXPECT_EQ(c.lengthMs, M().lengthMs);
    // Channels number the occupied ports without gaps: with probes on ports 0 and 2, port 2 gets
    // channel 1 and port 1 holds 255.
    uint32_t channel = 0;
    for (uint32_t port = 0; port < 4; ++port) {
      if (!c.ids[port]) {
        EXPECT_EQ(255, M().portChannel[port]);
        continue;
      }
      EXPECT_EQ(channel, M().portChannel[port]);
      EXPECT_EQ(channel + 1, M().portChannelPlusOne[port]);
      EXPECT_EQ(int32_t(port), L().Channel(channel)->port);
      EXPECT_EQ(CProbeLink::LookupSensorType(c.ids[port]), L().Channel(channel)->sensorType);
      ++channel;
    }
    // The sample pool is divided evenly by whole-number division, so pages left over belong to no
    // channel.
    EXPECT_EQ(SAMPLE_POOL_PAGES / c.channels, M().pagesPerChannel);
  }
}

TEST_F(ProbeTest, SelectingPortsMovesOverChannelsOnlyAndWraps) {
  peer_.ids[0] = ID_VOLTAGE;
  peer_.ids[2] = ID_PH;
  peer_.ids[3] = ID_MIC;
  Tick();
  M().tickPhase = TICK_RUNNING;
  Pump(), Advance(50), Tick(), Pump();
  ASSERT_EQ(3, M().channelCount);
  EXPECT_EQ(0, M().selectedPort);
  M().SetSelectedPort(1);
  EXPECT_EQ(0, M().selectedPort) << "no channel on port 2";
  M().SetSelectedPort(3);
  EXPECT_EQ(3, M().selectedPort);
  // A positive step goes to the next lower port and a negative one to the next higher. From 3 the
  // steps of 1 visit 2, skip the empty port 1, reach 0 and wrap to 3.
  struct Step {
    int32_t step;
    uint8_t port;
  } steps[] = {{1, 2}, {1, 0}, {1, 3}, {-1, 0}, {-1, 2}, {-1, 3}, {-1, 0}};
  for (const Step& s : steps) {
    M().SelectNextPort(s.step);
    EXPECT_EQ(s.port, M().selectedPort) << s.step;
  }
  // Selecting changes selectedPort at once; activePort is compared after a tick because the tick
  // carries the selection over.
  Advance(50), Tick();
  EXPECT_EQ(M().selectedPort, M().activePort) << "the tick follows the selection";
}

TEST_F(ProbeTest, TickPhasesConnectCheckReadinessAndRescan) {
  // The phase is set by hand before a tick, so the test chooses which one runs instead of waiting
  // for the model to reach it.
  M().tickPhase = TICK_READINESS;
  Tick();
  EXPECT_EQ(STREAM_STATUS_NO_CHANNEL, M().status) << "no channel before the connection";
  M().tickPhase = TICK_CONNECT;
  Tick();
  EXPECT_EQ(3u, peer_.TakeWritten().size());
  M().tickPhase = TICK_READINESS;
  Tick();
  EXPECT_EQ(STREAM_STATUS_NORMAL, M().status) << "nothing heard yet";
  M().tickPhase = TICK_RUNNING;
  peer_.ids[1] = ID_VOLTAGE;
  Pump(), Advance(50), Tick(), Pump();
  M().tickPhase = TICK_READINESS;
  Tick();
  EXPECT_EQ(STREAM_STATUS_READY, M().status);
  // Rescan with a probe: the configuration is begun and the state is 3.
  peer_.TakeWritten();
  M().tickPhase = TICK_PORT_RESCAN;
  Tick();
  EXPECT_EQ(3, L().state);
  EXPECT_EQ(PROBE_CONFIGURE, L().pendingCommand);
  M().tickPhase = TICK_RUNNING;
  // The rescan has just marked the configuration as pending; a later tick in the running phase
  // writes it, recognised by 0xFA in the command byte.
  Advance(50), Tick();
  std::vector<Bytes> w = peer_.TakeWritten();
  ASSERT_EQ(1u, w.size());
  EXPECT_EQ(0xFA, w[0][3]);
  // Rescan without probes: one channel, streaming stopped.
  L().usedType[1] = 255;
  // Port 1 held the sole probe, so with its type set to 255 the rescan finds none. The model still
  // keeps one channel rather than dropping to zero.
  M().tickPhase = TICK_PORT_RESCAN;
  Tick();
  EXPECT_EQ(1, M().channelCount);
  EXPECT_EQ(1, M().stopped);
  EXPECT_EQ(3, L().state);
}

}  // namespace
}  // namespace probetest
