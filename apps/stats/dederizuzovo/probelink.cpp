/*
 * Runs the conversation with a sensor probe and feeds its readings to the stream model. Start sets
 * state 1; a restart reply leads to 3 and a status request, a status frame to 7,
 * BeginConfiguration to 4, the configure reply to 5, and the start reply or first data frame to 6,
 * where ParseData takes samples. Commands wait in pendingCommand until ServiceTimeouts, which must
 * be called regularly, sends or resends them. The lock is recursive because methods holding it
 * call one another; data frames in state 6 are handled without it.
 */
#include "apps/stats/dederizuzovo/probelink.h"

#include <cstring>

#include "apps/stats/dederizuzovo/probetables.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "core/keyboard/inputpump.h"
#include "core/power/power.h"
#include "link/connection.h"

namespace {

class CLinkTransport : public CProbeTransport {
 public:
  int32_t BytesAvailable() override { return LinkBytesAvailable(LINK_TYPE_STREAMER); }
  int32_t Read(void* buffer, int32_t n) override { return ReadLink(buffer, n, LINK_TYPE_STREAMER); }
  int32_t Write(const void* data, int32_t n) override { return WriteLink(data, n, LINK_TYPE_STREAMER, nullptr); }
  bool DevicePresent() override { return NetworkAttachedFlag.load() != 0; }
};

using Guard = std::lock_guard<std::recursive_mutex>;

// A reading is 12 bits, high part first; the upper half of the first byte is ignored. Bytes 0xA3
// and 0x21 give 0x321, or 801.
uint32_t Reading12(const uint8_t* at) { return (uint32_t(at[0] & 0x0F) << 8) | at[1]; }

}  // namespace

CProbeTransport* LinkProbeTransport() {
  static CLinkTransport transport;
  return &transport;
}

CProbeLink::CProbeLink(CStreamData* model, CProbeTransport* transport)
    : model(model), transport(transport ? transport : LinkProbeTransport()) {
  Reset();
}

void CProbeLink::Reset() {
  // With no table published, Channel returns null, and so Start will run again.
  channels_.store(nullptr);
  for (int i = 0; i < 4; ++i) {
    // 255 means no sensor in these arrays, here and in the frames' handling below.
    reportedType[i] = portType[i] = 255;
    committedType[i] = usedType[i] = 255;
    portEnabled[i] = 1;
    perPortCounter[i] = 0;
  }
  lastPort = 0;
  pendingCommand = 0;
  state = 0;
  retries = 0;
  triggerFound = scopeMode = 0;
  lastPollTime = lastSendTime = lastReceiveTime = 0;
}

// The acquire load pairs with the release store in CreateChannels, so a thread that sees the table
// also sees what was written before it was published.
CSampleBuffer* CProbeLink::Channel(uint32_t i) const {
  CSampleBuffer* table = channels_.load(std::memory_order_acquire);
  return table && i < CHANNEL_MAX ? &table[i] : nullptr;
}

CSampleBuffer* CProbeLink::CreateChannels() {
  if (!channels_.load()) channels_.store(table_, std::memory_order_release);
  return table_;
}

void CProbeLink::Start(bool reconfigure) {
  Guard guard(lock_);
  // An existing channel table means the link has been started already, and the call does nothing.
  if (Channel(0)) return;
  CStreamData& m = *model;
  m.reductionMode = REDUCE_MEAN;
  m.exportFilter = 4;
  m.bandDisplay = 1;
  m.triggerMode = 0;
  m.periodNum = 128;
  m.periodDen = 567;
  m.interleave = 1;
  m.channelCount = 0;
  // A disabled port counts as empty even if a sensor was seen there. The types are set before
  // ResetCollection so that it can work from the current ports.
  for (int i = 0; i < 4; ++i) portType[i] = portEnabled[i] ? uint8_t(usedType[i]) : 255;
  m.ResetCollection(reconfigure);
  m.SetDefaultLength();
  StopStreaming(false);
  state = 1;
  retries = 0;
  m.timedRunSamples = 0;
  m.stopTime = 0;
}

void CProbeLink::Connect() {
  Guard guard(lock_);
  for (int i = 0; i < 4; ++i) portType[i] = portEnabled[i] ? uint8_t(usedType[i]) : 255;
  lastPort = 0;
  model->anySensor = 0;
  Start(true);
  if (transport->DevicePresent()) {
    SendShortCommand(PROBE_HELLO);
    SendShortCommand(PROBE_STOP);
    // Of the three commands only this one becomes pendingCommand, so it is the one ServiceTimeouts
    // repeats until a reply comes.
    SendCommandNow(PROBE_RESTART);
  }
}

void CProbeLink::OnDataAvailable() {
  if (transport->BytesAvailable() == 0) return;
  lastPollTime = GetTickMs();
  int32_t n = transport->Read(rx, PROBE_FRAME_BYTES);
  // A failed read counts as zero bytes, and the count is capped, so that the clearing below stays
  // inside the buffer.
  if (n < 0) n = 0;
  if (n > PROBE_FRAME_BYTES) n = PROBE_FRAME_BYTES;
  // Bytes of an earlier frame must never be read as part of this one.
  std::memset(rx + n, 0, size_t(PROBE_FRAME_BYTES - n));
  HandleResponse(rx, n);
  CStreamData& m = *model;
  m.linkAlive = 1;
  if (m.collecting && m.startTime) {
    CSampleBuffer* current = m.CurrentChannel();
    if (current && !current->wrapped) m.lastSampleTime = GetTickMs();
  }
}

bool CProbeLink::SendBytes(const uint8_t* frame, int32_t n) {
  // With no device attached a send counts as done, so callers do not see an error.
  if (!transport->DevicePresent()) return true;
  return transport->Write(frame, n) == n;
}

// Byte 2 holds the frame's length less one: the short commands carry 3 and are 4 bytes long, the
// restart carries 4 and is 5 long.
bool CProbeLink::SendFrame(const uint8_t* frame) { return SendBytes(frame, int32_t(frame[2]) + 1); }

bool CProbeLink::SendShortCommand(uint8_t code) {
  const uint8_t frame[4] = {PROBE_FRAME_0, PROBE_FRAME_1, 0x03, code};
  return SendFrame(frame);
}

void CProbeLink::QueueCommand(uint8_t code) {
  Guard guard(lock_);
  pendingCommand = code;
  retries = 0;
  const uint32_t now = GetTickMs();
  lastSendTime = now;
  // Nothing is sent here. Moving the receive time back by the resend interval makes
  // ServiceTimeouts see it as expired as soon as the clock has moved on, provided the state is
  // below 6.
  lastReceiveTime = lastReceiveTime - PROBE_RESEND_MS;
}

void CProbeLink::SendCommandNow(uint8_t code) {
  Guard guard(lock_);
  pendingCommand = code;
  retries = 0;
  SendPending();
}

void CProbeLink::SendPending() {
  Guard guard(lock_);
  const uint32_t now = GetTickMs();
  lastSendTime = lastReceiveTime = now;
  retries = uint8_t(retries + 1);
  // After too many sends without success the pending command is given up and the exchange begins
  // again with a restart from state 0.
  if (retries > PROBE_MAX_SENDS) {
    state = 0;
    pendingCommand = PROBE_RESTART;
    retries = 0;
  }
  const uint8_t code = pendingCommand;
  if (code == PROBE_STOP || code == PROBE_HELLO) {
    std::memset(tx, 0, sizeof tx);
    const uint8_t head[4] = {PROBE_FRAME_0, PROBE_FRAME_1, 0x03, code};
    std::memcpy(tx, head, 4);
    // Stop and hello go out twice within one zero-filled long frame.
    std::memcpy(tx + 4, head, 4);
    SendBytes(tx, PROBE_LONG_COMMAND_BYTES);
  } else if (code == PROBE_RESTART) {
    const uint8_t frame[5] = {PROBE_FRAME_0, PROBE_FRAME_1, 0x04, PROBE_RESTART, 0x04};
    SendFrame(frame);
  } else if (code == PROBE_CONFIGURE) {
    SendConfiguration();
  } else {
    SendShortCommand(code);
  }
}

void CProbeLink::StopStreaming(bool force) {
  Guard guard(lock_);
  // The probe is told to stop only if it is streaming. State 7 is set before the send, so data
  // frames still arriving are no longer parsed. Without force just the model's flags change.
  if (force && state == 6) {
    retries = 0;
    state = 7;
    SendCommandNow(PROBE_STOP);
  }
  model->stopped = 1;
  model->collecting = 0;
}

void CProbeLink::ApplyPortChanges(bool force) {
  Guard guard(lock_);
  CStreamData& m = *model;
  if (!m.linkAlive || ActivePortCount() == 0) return;
  // A different set of sensors needs the collection rebuilt; with the same sensors, emptying the
  // buffers is enough.
  if (force || PortsDiffer()) {
    m.ResetCollection(true);
    // An armed timed run has a length of its own, which the default would overwrite.
    if (!m.TimedRunArmed()) m.SetDefaultLength();
    for (uint32_t i = 0; i < m.channelCount; ++i)
      if (CSampleBuffer* c = Channel(i)) c->inverted = IsInvertedSensor(c->sensorType) ? 1 : 0;
  } else {
    m.ClearData();
  }
  if (state != 1) BeginConfiguration();
}

void CProbeLink::BeginConfiguration() {
  Guard guard(lock_);
  retries = 0;
  state = 4;
  QueueCommand(PROBE_CONFIGURE);
}

bool CProbeLink::PortsDiffer() const {
  for (uint32_t port = 0; port < 4; ++port) {
    CSampleBuffer* channel = ChannelForPort(port);
    // Either a channel without a sensor or a sensor without a channel is a difference; the types
    // are compared after that.
    if ((channel != nullptr) != PortHasSensor(port)) return true;
    if (channel && int32_t(channel->sensorType) != usedType[port]) return true;
  }
  return false;
}

// Asked by the soft-key labels as they paint, while the link's thread may be taking a status frame.
bool CProbeLink::PortHasSensor(uint32_t port) const {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return port < 4 && portEnabled[port] && usedType[port] < 255;
}

uint32_t CProbeLink::ActivePortCount() const {
  uint32_t n = 0;
  for (uint32_t port = 0; port < 4; ++port) n += PortHasSensor(port);
  return n;
}

uint32_t CProbeLink::ActivePortCountAtLeastOne() const {
  const uint32_t n = ActivePortCount();
  return n ? n : 1;
}

// Counts n down on active ports only: with sensors on ports 1 and 3, n = 1 returns 3. Returns -1
// if there are too few.
int32_t CProbeLink::NthActivePort(uint32_t n) const {
  for (uint32_t port = 0; port < 4; ++port)
    if (PortHasSensor(port) && n-- == 0) return int32_t(port);
  return -1;
}

CSampleBuffer* CProbeLink::ChannelForPort(uint32_t port) const {
  if (port >= 4) return nullptr;
  const uint8_t channel = model->portChannel[port];
  return channel == 255 ? nullptr : Channel(channel);
}

uint8_t CProbeLink::LookupSensorType(uint32_t reading) {
  // Takes the first row whose upper bound reaches the reading, so the table has to be in ascending
  // order. A reading above the last bound gives 255, no sensor.
  for (const ProbeIdRow& row : PROBE_ID_TABLE)
    if (row.upperBound >= reading) return row.type;
  return 255;
}

bool CProbeLink::IsInvertedSensor(uint32_t type) { return type == 16 || type == 17 || type == 18 || type == 29; }

void CProbeLink::SetRawRange(CSampleBuffer* channel) {
  const bool accelerometer = channel->sensorType == 7;
  channel->rawMin = channel->viewMin = accelerometer ? 1605 : 0;
  channel->rawMax = channel->viewMax = accelerometer ? 2497 : 4095;
}

void CProbeLink::HandleResponse(const uint8_t* frame, int32_t length) {
  lastReceiveTime = GetTickMs();
  const uint8_t code = frame[3];
  // The data path of a running stream takes no lock.
  if (code == PROBE_DATA) {
    // A data frame in state 5 shows that streaming has begun even if the start reply was missed.
    // The state is tested again under the lock because another thread may have changed it
    // meanwhile.
    if (state == 5) {
      Guard guard(lock_);
      if (state == 5) StreamingStarted();
    }
    if (state == 6) ParseData(frame, length);
    return;
  }
  Guard guard(lock_);
  CStreamData& m = *model;
  switch (code) {
    case PROBE_START_STREAMING: StreamingStarted(); break;
    case PROBE_STATUS:
    case PROBE_STATUS_TOO:
      // A status frame ends a run in progress; state 7 then holds until a new configuration is
      // begun.
      if (!m.stopped) m.RequestStop();
      ParseStatus(frame);
      state = 7;
      break;
    case PROBE_RESTART:
      state = 3;
      QueueCommand(PROBE_STATUS);
      break;
    case PROBE_KEEP_ALIVE: lastSendTime = lastReceiveTime = GetTickMs(); break;
    case PROBE_CONFIGURE:
      ParseStatus(frame);
      state = 5;
      QueueCommand(PROBE_START_STREAMING);
      break;
    default: break;
  }
}

void CProbeLink::StreamingStarted() {
  Guard guard(lock_);
  CStreamData& m = *model;
  state = 6;
  m.stopped = 0;
  m.collecting = 1;
  // Write positions left beyond the present capacity are pulled back to the last slot, or to 0
  // when there is no capacity.
  const uint32_t last = m.capacity ? m.capacity - 1 : 0;
  for (uint32_t i = 0; i < m.channelCount; ++i) {
    CSampleBuffer* c = Channel(i);
    if (c && c->writeIndex.load() > last) c->writeIndex.store(last, std::memory_order_release);
  }
  m.UpdateAnySensor();
}

void CProbeLink::ParseStatus(const uint8_t* frame) {
  Guard guard(lock_);
  CStreamData& m = *model;
  std::memcpy(lastStatus, frame, PROBE_STATUS_KEPT);
  int change = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t t = LookupSensorType(Reading12(frame + 5 + 2 * i));
    if (portEnabled[i] && t != reportedType[i]) {
      // The change code is built up port by port: 2 for a sensor on a port that had none, 3 for a
      // swap or for a removal after a 2, and 1 for a removal otherwise. Unplugging the only sensor
      // gives 1.
      if (reportedType[i] == 255)
        change = 2;
      else if (t < 255 || change == 2)
        change = 3;
      else
        change = 1;
      reportedType[i] = t;
    }
  }
  if (change == 0) return;
  for (int i = 0; i < 4; ++i) {
    if (reportedType[i] != committedType[i]) {
      committedType[i] = usedType[i] = reportedType[i];
      portType[i] = reportedType[i];
    }
    perPortCounter[i] = 0;
  }
  for (int i = 0; i < 4; ++i)
    if (PortHasSensor(uint32_t(i))) lastPort = uint8_t(i);
  // A removal just stops the run. The collection is rebuilt only while it is empty; stored samples
  // are kept and the run is stopped instead.
  if (change == 1) {
    if (!m.stopped) m.RequestStop();
  } else if (m.StoredCount() == 0) {
    m.ResetCollection(true);
    m.SetDefaultLength();
  } else if (!m.stopped) {
    m.RequestStop();
  }
  m.UpdateAnySensor();
}

void CProbeLink::ParseData(const uint8_t* frame, int32_t length) {
  if (state != 6) return;
  uint32_t perSet = 0;
  for (int port = 0; port < 4; ++port) perSet += portType[port] < 255;
  // No active port would mean dividing by zero below, and a frame of 4 bytes or fewer has a header
  // but no readings.
  if (perSet == 0 || length <= 4) return;
  // No more sets than the bytes read hold, whatever the configuration promised.
  uint32_t sets = samplesPerFrame;
  // A set has one two-byte reading for each active port: with two ports, a 44-byte frame holds (44
  // - 4) / 4 = 10 sets.
  const uint32_t held = uint32_t(length - 4) / (2 * perSet);
  if (sets > held) sets = held;
  const uint8_t* at = frame + 4;
  for (uint32_t s = 0; s < sets; ++s)
    for (uint32_t port = 0; port < 4; ++port) {
      // Empty ports take no room in the frame, so the read position advances for active ports
      // only.
      if (portType[port] >= 255) continue;
      model->AddSample(port, Reading12(at));
      at += 2;
    }
}

void CProbeLink::SendConfiguration() {
  Guard guard(lock_);
  CStreamData& m = *model;
  RefreshPortMap();
  // The last status frame serves as the template, so each active port's identification reading
  // goes back in its low 12 bits.
  std::memcpy(tx, lastStatus, 35);
  tx[2] = PROBE_CONFIG_BYTES - 1;
  tx[3] = PROBE_CONFIGURE;
  tx[4] = 1;
  std::memset(tx + 27, 0, 8);
  uint32_t n = 0, c = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t* setUp = tx + 5 + 2 * i;
    if (portEnabled[i] && usedType[i] < 255) {
      // The gain code takes the upper half of the byte, the part Reading12 masks off, and leaves
      // the reading as it was.
      setUp[0] = uint8_t((setUp[0] & 0x0F) | (GainCodeOf(uint32_t(usedType[i])) << 4));
      ++n;
      const uint32_t k = TimingClassOf(uint32_t(usedType[i]));
      // One timing serves all ports, so the highest class among the sensors decides.
      if (k > c) c = k;
      lastPort = uint8_t(i);
    } else {
      // An unused port is sent as 0x0FFF, the largest 12-bit reading.
      setUp[0] = 0x0F;
      setUp[1] = 0xFF;
    }
  }
  const ProbeTiming t = TimingFor(c, n);
  tx[21] = t.timerCode;
  // The timer values go out high byte first, whatever the byte order of the processor.
  tx[22] = uint8_t(t.timerHigh >> 8);
  tx[23] = uint8_t(t.timerHigh);
  tx[24] = uint8_t(t.timerLow >> 8);
  tx[25] = uint8_t(t.timerLow);
  tx[26] = t.setsMinusOne;
  m.SetTiming(t.periodNum, t.periodDen, t.interleave);
  // The frame carries the number of sets less one, so 9 there means ParseData expects 10.
  samplesPerFrame = uint8_t(tx[26] + 1);
  SendFrame(tx);
  // If the period differs from the one in use, ApplyPortChanges rebuilds the collection, given a
  // live link and an active port, and queues the configuration again unless the state is 1.
  if (t.periodNum != m.periodNumInUse || t.periodDen != m.periodDenInUse) ApplyPortChanges(true);
}

bool CProbeLink::RefreshPortMap() {
  Guard guard(lock_);
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    const uint8_t t = portEnabled[i] ? uint8_t(usedType[i]) : 255;
    // The comparison comes before the assignment, so the result tells whether the map used for
    // parsing data was out of date.
    changed |= t != portType[i];
    portType[i] = t;
    perPortCounter[i] = 0;
    if (t < 255) lastPort = uint8_t(i);
  }
  return changed;
}

void CProbeLink::ServiceTimeouts() {
  Guard guard(lock_);
  const uint32_t now = GetTickMs();
  // The unsigned subtraction stays right when the tick counter wraps. Below state 6 a reply is
  // awaited, so silence causes a resend; in states 6 and 7 the second branch just renews the time
  // stamps.
  if (state < 6 && now - lastReceiveTime > PROBE_RESEND_MS) {
    SendPending();
    lastSendTime = lastReceiveTime = now;
  } else if (now - lastSendTime > PROBE_IDLE_MS) {
    lastSendTime = lastReceiveTime = now;
  }
}
