// A simulated device for the update tool: it answers the vendor command protocol on a Unix-domain
// socket (one connection per open drive), written from the protocol's command table. It keeps the
// reply an OUT phase prepared for the next IN phase, logs every phase and has knobs for faults.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simdevice {

constexpr uint32_t ALWAYS = 0xFFFFFFFF;  // a count knob that never runs out

struct Knobs {
  bool noDriveIndex = false;     // 0xBEC5 is rejected
  bool wrongIndex = false;       // 0xBEC5 answers another index than the drive's own
  bool wrongIdentify = false;    // 0xBECD answers `wrongAnswer`: a removable disk that is not the device
  uint32_t failOut = 0;          // the next K OUT phases fail (transport error)
  uint32_t failIn = 0;           // the next K IN phases fail
  uint32_t emptyIn = 0;          // the next K IN phases go through without data (CHECK CONDITION)
  uint32_t rejectCommand = 0;    // this command code is rejected ...
  uint32_t rejectTimes = 0;      // ... the next K times
  uint32_t rejectAfter = 0;      // ... once it has been accepted this many times
  uint32_t delayMs = 0;          // every answer waits this long
  uint32_t vanishCommand = 0;    // once this command code has been answered ...
  uint32_t vanishAfter = 0;      // ... this many times, the device is gone: no phase is answered again
};

struct Config {
  uint32_t challenge = 0;
  uint32_t answer = 0;
  uint32_t wrongAnswer = 0;
  int drives = 1;                      // 1 to 3; a connection names its drive index in its hello
  Knobs knobs;
  std::string logPath;                 // phase log file; none when empty
  std::function<uint64_t()> clockMs;   // time stamps of the log; a steady clock when empty
};

// One logged phase; the log file holds these as 292-byte records:
//   u32 connection, u8 drive, u8 direction (0 OUT, 1 IN), u8 flags, u8 0, 10 bytes CDB, u64 time ms,
//   u16 data length, 264 bytes data (the packet sent or the reply given, zero-filled)
constexpr uint8_t PHASE_WENT_THROUGH = 1;
constexpr uint8_t PHASE_NO_DATA = 2;
constexpr uint8_t PHASE_BEFORE_IDENTIFY = 4;  // a command other than identify on an unidentified connection
constexpr size_t LOG_RECORD_SIZE = 292;

struct PhaseRecord {
  uint32_t connection = 0;
  uint8_t drive = 0;
  uint8_t direction = 0;
  uint8_t flags = 0;
  std::array<uint8_t, 10> cdb{};
  uint64_t timeMs = 0;
  uint16_t length = 0;
  std::array<uint8_t, 264> data{};
};

class SimulatedDevice {
 public:
  explicit SimulatedDevice(Config config);
  ~SimulatedDevice();
  SimulatedDevice(const SimulatedDevice&) = delete;
  SimulatedDevice& operator=(const SimulatedDevice&) = delete;

  bool Start(const std::string& socketPath, std::string* error);
  void Stop();
  void SetKnobs(const Knobs& knobs);

  std::vector<PhaseRecord> Phases() const;
  std::vector<uint32_t> Progress() const;    // the percentages of 0xBEDC, in order
  std::vector<uint32_t> Finishes() const;    // the parameters of 0xBEC1
  std::vector<uint32_t> DiskScans() const;   // the parameters of 0xBEC2
  std::vector<uint8_t> BootCode() const;     // the 65,536-byte boot-code store
  uint32_t BootCodeBytes() const;            // bytes received by 0xBEC6
  int Connections() const;
  bool SawCommandBeforeIdentify() const;
  bool Vanished() const;

 private:
  struct Connection;
  void AcceptLoop();
  void Serve(int fd, uint32_t id);
  bool Out(Connection& c, const uint8_t* cdb, const std::vector<uint8_t>& data, uint8_t* flags);
  uint64_t Now() const;
  void Log(const PhaseRecord& r);
  bool GoneLocked() const;

  Config config_;
  mutable std::mutex lock_;
  std::vector<PhaseRecord> phases_;
  std::vector<uint32_t> progress_, finishes_, scans_;
  std::vector<uint8_t> bootCode_;
  uint32_t bootCodeBytes_ = 0;
  uint32_t vanishAnswered_ = 0;  // replies given to the knobs' vanishing command
  int connections_ = 0;
  int listenFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::string socketPath_;
  std::thread acceptor_;
  std::vector<std::thread> servers_;
  std::vector<int> openFds_;
};

}  // namespace simdevice
