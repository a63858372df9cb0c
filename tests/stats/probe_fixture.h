// A collection model over the in-process sensor interface, on the frozen clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "apps/stats/dederizuzovo/streamdata.h"
#include "core/power/power.h"
#include "numbers/dcboperationsc.h"
#include "platform/mirel/mirel_host.h"
#include "probe_double.h"
#include "tests/support/oracle.h"

namespace probetest {

// Identification readings that name a probe type.
constexpr uint16_t ID_VOLTAGE = 180;   // type 1
constexpr uint16_t ID_PH = 850;        // type 12
constexpr uint16_t ID_DISTANCE = 1500; // type 22
constexpr uint16_t ID_GM = 3821;       // type 30
constexpr uint16_t ID_ACCEL = 530;     // type 7
constexpr uint16_t ID_MIC = 480;       // type 6

// The value as plain decimal text, trailing zeros dropped ("4.9983", "-25", "0").
inline std::string PlainText(const BcdReal& x) {
  if (x.kind != BCD_KIND_POSITIVE && x.kind != BCD_KIND_NEGATIVE) return "undefined";
  std::string digits;
  for (int i = 14; i >= 0; --i) digits += char('0' + ((x.mantissa >> (4 * i)) & 15));
  if (digits.find_first_not_of('0') == std::string::npos) return "0";
  // d14 has weight 10^exponent.
  int point = x.exponent + 1;  // digits before the point
  std::string text;
  if (point <= 0)
    text = "0." + std::string(size_t(-point), '0') + digits;
  else if (point >= 15)
    text = digits + std::string(size_t(point - 15), '0');
  else
    text = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  size_t lead = 0;
  while (lead + 1 < text.size() && text[lead] == '0' && text[lead + 1] != '.') ++lead;
  text = text.substr(lead);
  return (x.kind == BCD_KIND_NEGATIVE ? "-" : "") + text;
}

inline std::filesystem::path LogPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(DEVICEFW_BINARY_DIR) / "logs";
  std::filesystem::create_directories(dir);
  return dir / name;
}

// The connection as the views open it, the peer answering, up to streaming (state 6), on the
// frozen clock.
inline void ConnectAndStream(CStreamData& m, ProbeDouble& peer) {
  auto advance = [](uint32_t ms) { mirel::host::AdvanceClock(ms); };
  m.ServiceTick();  // phase 0: connect
  m.tickPhase = TICK_RUNNING;
  peer.Pump(m.link);              // 0x08 answered
  advance(50), m.ServiceTick();   // 0x04
  peer.Pump(m.link);              // status: the probes
  ASSERT_TRUE(m.RequestStart());
  advance(50), m.ServiceTick();   // 0xFA
  peer.Pump(m.link);              // accepted
  advance(50), m.ServiceTick();   // 0x01, maybe 0xFA again after a new period
  peer.Pump(m.link);
  for (int i = 0; i < 4 && m.link.state != 6; ++i) {
    advance(2001), m.ServiceTick();
    peer.Pump(m.link);
  }
  ASSERT_EQ(6, m.link.state);
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    mirel::host::SetTickStart(10000);
    model_ = std::make_unique<CStreamData>(&peer_);
  }
  void TearDown() override { model_.reset(); }

  CStreamData& M() { return *model_; }
  CProbeLink& L() { return model_->link; }
  void Advance(uint32_t ms) { mirel::host::AdvanceClock(ms); }
  void Pump(std::vector<std::string>* log = nullptr) { peer_.Pump(L(), log); }
  uint32_t Tick() { return M().ServiceTick(); }

  // The connection as the views open it, the peer answering, up to streaming (state 6).
  void ConnectAndStream() { probetest::ConnectAndStream(M(), peer_); }
  // One stored sample per reading (the default length may have asked for a reduction).
  void Unreduced() {
    M().averagingCount = 1;
    M().SetCapacity(M().pagesPerChannel * SAMPLES_PER_PAGE - 1);
  }
  // Stored samples of a channel from position 0.
  std::vector<uint16_t> Stored(uint32_t channel) {
    std::vector<uint16_t> out;
    CSampleBuffer* c = L().Channel(channel);
    for (uint32_t i = 0; i < c->writeIndex.load(); ++i) out.push_back(c->Get(i));
    return out;
  }

  ProbeDouble peer_;
  std::unique_ptr<CStreamData> model_;
};

// The answers of an oracle script (tests/stats/oracles/probe_model.py unless given), one per case line.
inline std::vector<std::string> Oracle(const std::vector<std::string>& cases,
                                       const std::string& script = "tests/stats/oracles/probe_model.py",
                                       const std::string& stem = "t9-model") {
  const std::string file = testsupport::TempCaseFile(stem);
  {
    std::ofstream out(file);
    for (const std::string& c : cases) out << c << "\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle(script, file);
  std::remove(file.c_str());
  EXPECT_EQ(0, r.exitCode) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(cases.size(), lines.size());
  lines.resize(cases.size());
  return lines;
}

// Writes the frames to a log file, one "> HEX" (written) per line.
inline void WriteFrameLog(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(LogPath(name));
  for (const std::string& l : lines) out << l << "\n";
}

}  // namespace probetest
