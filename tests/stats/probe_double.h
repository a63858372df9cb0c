// The sensor interface in process, written from its frame tables: it answers 0x08, 0x04, the
// configuration and 0x01 as the interface does, records every frame the calculator writes and
// hands back its frames one 64-byte packet at a time. Faults: silence, unplugged ports, short reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "apps/stats/dederizuzovo/probelink.h"

namespace probetest {

using Bytes = std::vector<uint8_t>;

inline std::string Hex(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i) s += ' ';
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

// A frame as the interface writes it: header, length byte, code, payload, padded to 64 bytes.
inline Bytes Frame(uint8_t code, const Bytes& payload = {}) {
  Bytes f = {0xBC, 0x9E, uint8_t(3 + payload.size()), code};
  f.insert(f.end(), payload.begin(), payload.end());
  f.resize(64, 0);
  return f;
}

class ProbeDouble : public CProbeTransport {
 public:
  // Identification readings of ports 1-4 (0 = nothing plugged).
  uint16_t ids[4] = {0, 0, 0, 0};
  bool present = true;
  bool silent = false;     // answers nothing
  int32_t shortRead = 0;   // > 0: every read gives at most this many bytes
  std::vector<Bytes> written;
  Bytes config;            // the last configuration accepted
  bool streaming = false;

  int32_t BytesAvailable() override {
    std::lock_guard<std::mutex> g(lock_);
    return inbox_.empty() ? 0 : int32_t(inbox_.front().size());
  }
  int32_t Read(void* buffer, int32_t n) override {
    std::lock_guard<std::mutex> g(lock_);
    if (inbox_.empty()) return 0;
    Bytes f = inbox_.front();
    inbox_.pop_front();
    int32_t k = std::min<int32_t>(n, int32_t(f.size()));
    if (shortRead > 0) k = std::min(k, shortRead);
    std::memcpy(buffer, f.data(), size_t(k));
    return k;
  }
  int32_t Write(const void* data, int32_t n) override {
    Bytes f(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    {
      std::lock_guard<std::mutex> g(lock_);
      written.push_back(f);
    }
    if (!silent) Answer(f);
    return n;
  }
  bool DevicePresent() override { return present; }

  // What the interface answers to a command.
  void Answer(const Bytes& f) {
    if (f.size() < 4 || f[0] != 0xBC || f[1] != 0x9E) return;
    switch (f[3]) {
      case 0x08: Push(Frame(0x08)); break;
      case 0x04: Push(Status(0x04)); break;
      case 0xFA: {
        config = f;
        Bytes echo = f;
        echo.resize(64, 0);
        Push(echo);
        break;
      }
      case 0x01:
        streaming = true;
        Push(Frame(0x01));
        break;
      case 0x02: streaming = false; break;
      default: break;
    }
  }
  // A status frame: bytes 5-12 the ports' identification readings.
  Bytes Status(uint8_t code) const {
    Bytes p(49, 0);
    p[0] = 0;
    for (int i = 0; i < 4; ++i) {
      p[1 + 2 * i] = uint8_t(ids[i] >> 8);
      p[2 + 2 * i] = uint8_t(ids[i]);
    }
    return Frame(code, p);
  }
  // Ports the configuration set up (not 0x0F 0xFF).
  std::vector<int> ConfiguredPorts() const {
    std::vector<int> ports;
    for (int i = 0; i < 4 && config.size() >= 13; ++i)
      if (!(config[5 + 2 * i] == 0x0F && config[6 + 2 * i] == 0xFF)) ports.push_back(i);
    return ports;
  }
  int SetsPerFrame() const { return config.size() > 26 ? config[26] + 1 : 1; }
  // A data frame of readings, one set per row (one reading per configured port), upper nibble set
  // to show that it is ignored.
  static Bytes Data(const std::vector<std::vector<uint16_t>>& sets) {
    Bytes p;
    for (const auto& set : sets)
      for (uint16_t r : set) {
        p.push_back(uint8_t(0xA0 | ((r >> 8) & 0x0F)));
        p.push_back(uint8_t(r));
      }
    return Frame(0x09, p);
  }
  void Push(const Bytes& f) {
    std::lock_guard<std::mutex> g(lock_);
    inbox_.push_back(f);
  }
  size_t Waiting() {
    std::lock_guard<std::mutex> g(lock_);
    return inbox_.size();
  }
  // Delivers every waiting frame to the link's receive handler; each noted as "< HEX" (its
  // length byte's worth) when a log is given.
  void Pump(CProbeLink& link, std::vector<std::string>* log = nullptr) {
    while (Waiting()) {
      if (log) {
        std::lock_guard<std::mutex> g(lock_);
        const Bytes& f = inbox_.front();
        const size_t n = f.size() > 2 ? std::min<size_t>(f.size(), f[2] + 1u) : f.size();
        log->push_back("< " + Hex(Bytes(f.begin(), f.begin() + long(n))));
      }
      link.OnDataAvailable();
    }
  }
  std::vector<Bytes> TakeWritten() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Bytes> w;
    w.swap(written);
    return w;
  }

 private:
  std::mutex lock_;
  std::deque<Bytes> inbox_;
};

}  // namespace probetest
