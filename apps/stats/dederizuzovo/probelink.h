// The link to the data-streamer sensor interface: identifies the probe on each of its four ports,
// configures the sampling, starts and stops streaming, resends unanswered commands and hands every
// reading to the collection model that owns it.
//
// Two threads use it: the receive handler (OnDataAvailable) on the link manager's thread and the
// model's service tick on the main thread. Their control work (states, pending command, retries,
// the channels' set-up) is done under the link's lock; the data path of a streaming data frame
// takes no lock and touches only atomic fields.
#pragma once

#include <cstdint>
#include <mutex>

#include "apps/stats/dederizuzovo/samplebuffer.h"

class CStreamData;

// The four link calls the probe link makes; the firmware's are the link API for link type 3.
class CProbeTransport {
 public:
  virtual ~CProbeTransport() = default;
  virtual int32_t BytesAvailable() = 0;
  virtual int32_t Read(void* buffer, int32_t n) = 0;
  virtual int32_t Write(const void* data, int32_t n) = 0;
  virtual bool DevicePresent() = 0;
};
// The link API's: LinkBytesAvailable, ReadLink and WriteLink for type 3; present = a USB device is
// attached.
CProbeTransport* LinkProbeTransport();

// Commands and answers (byte 3 of a frame).
enum : uint8_t {
  PROBE_START_STREAMING = 0x01,
  PROBE_STOP = 0x02,
  PROBE_STATUS = 0x04,
  PROBE_STATUS_TOO = 0x05,
  PROBE_RESTART = 0x08,
  PROBE_DATA = 0x09,
  PROBE_HELLO = 0x11,
  PROBE_KEEP_ALIVE = 0x12,
  PROBE_CONFIGURE = 0xFA,
};
constexpr uint8_t PROBE_FRAME_0 = 0xBC, PROBE_FRAME_1 = 0x9E;
constexpr int32_t PROBE_FRAME_BYTES = 64;  // every received frame
constexpr int32_t PROBE_CONFIG_BYTES = 34;
constexpr int32_t PROBE_LONG_COMMAND_BYTES = 32;
constexpr int32_t PROBE_STATUS_KEPT = 53;
constexpr uint32_t PROBE_RESEND_MS = 2000;
constexpr uint32_t PROBE_IDLE_MS = 3000;
constexpr uint32_t PROBE_MAX_SENDS = 5;

class CProbeLink {
 public:
  CProbeLink(CStreamData* model, CProbeTransport* transport);
  CProbeLink(const CProbeLink&) = delete;
  CProbeLink& operator=(const CProbeLink&) = delete;

  void Reset();
  void Start(bool reconfigure);
  void Connect();
  // The receive handler: one frame from the link.
  void OnDataAvailable();
  // Writes frame[2] + 1 bytes; true without a device (the send counts as done).
  bool SendFrame(const uint8_t* frame);
  bool SendBytes(const uint8_t* frame, int32_t n);
  bool SendShortCommand(uint8_t code);
  void QueueCommand(uint8_t code);
  void SendCommandNow(uint8_t code);
  void SendPending();
  void StopStreaming(bool force);
  void ApplyPortChanges(bool force);
  void BeginConfiguration();
  bool PortsDiffer() const;
  bool PortHasSensor(uint32_t port) const;
  uint32_t ActivePortCount() const;
  uint32_t ActivePortCountAtLeastOne() const;
  // The n-th port (from 0) with a probe, −1 when there are fewer.
  int32_t NthActivePort(uint32_t n) const;
  CSampleBuffer* ChannelForPort(uint32_t port) const;
  static uint8_t LookupSensorType(uint32_t reading);
  static bool IsInvertedSensor(uint32_t type);
  static void SetRawRange(CSampleBuffer* channel);
  // A received frame of which `length` bytes were read; the rest of the 64 are zero.
  void HandleResponse(const uint8_t* frame, int32_t length);
  void ParseStatus(const uint8_t* frame);
  void ParseData(const uint8_t* frame, int32_t length);
  void SendConfiguration();
  bool RefreshPortMap();
  // The link's part of the model's service tick (normal running).
  void ServiceTimeouts();

  // The lock of the control work; re-entrant, never taken by the data path.
  std::recursive_mutex& Lock() { return lock_; }
  CSampleBuffer* Channel(uint32_t i) const;  // null before the first set-up
  CSampleBuffer* CreateChannels();           // the table of four, made on first use

  CStreamData* model;
  CProbeTransport* transport;

  Shared<uint8_t> reportedType[4], portType[4], portEnabled[4];
  LiveFilter liveFilter[4];
  int32_t committedType[4] = {}, usedType[4] = {};
  uint16_t perPortCounter[4] = {};
  Shared<uint8_t> lastPort, pendingCommand, state, retries;
  Shared<uint8_t> triggerFound, scopeMode;
  Shared<uint32_t> lastPollTime, lastSendTime, lastReceiveTime;
  uint8_t rx[PROBE_FRAME_BYTES] = {};
  Shared<uint8_t> samplesPerFrame{1};
  uint8_t tx[66] = {};
  uint8_t lastStatus[PROBE_STATUS_KEPT] = {};

 private:
  // Answer 0x01, or the first data frame after the configuration was accepted.
  void StreamingStarted();

  mutable std::recursive_mutex lock_;
  std::atomic<CSampleBuffer*> channels_{nullptr};
  CSampleBuffer table_[CHANNEL_MAX];
};
