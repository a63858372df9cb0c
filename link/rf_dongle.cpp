/*
 * Runs the wireless adapter as a state machine that scans channels, joins a network by name,
 * carries messages over a reliable channel and leaves again. Dispatch deals with detaching, stale
 * timers and send requests itself and passes the rest to the handler of the current state. One
 * timer serves the whole driver, and its parameter tells which wait has ended. The channel object
 * is created when a join is confirmed and dropped on leaving or detaching. Results go to the owner
 * as messages, while steps the driver sets itself go through the port.
 */
#include "link/rf_dongle.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/power/power.h"
#include "link/communication.h"
#include "link/linkmanager.h"
#include "link/message_queue.h"
#include "link/serial_buffer.h"
#include "link/usb_ids.h"
#include "link/usb_subsystem.h"
#include "platform/mirel/mirel.h"

namespace {

using Handler = CUsbDriver::StateHandler;
template <typename F>
Handler H(F f) {
  return static_cast<Handler>(f);
}

// In the table's order.
const Handler STATE_HANDLERS[RF_STATE_COUNT] = {
    H(&CWirelessAdapterDriver::Idle),        H(&CWirelessAdapterDriver::Attached),
    H(&CWirelessAdapterDriver::Scanning),    H(&CWirelessAdapterDriver::JoinWait),
    H(&CWirelessAdapterDriver::JoinBackOff), H(&CWirelessAdapterDriver::JoinSent),
    H(&CWirelessAdapterDriver::Receiving),   H(&CWirelessAdapterDriver::Resync),
    H(&CWirelessAdapterDriver::Sending),     H(&CWirelessAdapterDriver::Leaving),
    H(&CWirelessAdapterDriver::Connected),
};

// The port thread's generator and the device text, made once per power-on.
RfRandom g_random;
std::string g_deviceText;

}  // namespace

const DriverClassTable RF_DONGLE_DRIVER_TABLE = {
    STATE_HANDLERS[static_cast<uint32_t>(RfState::IDLE)],
    STATE_HANDLERS[static_cast<uint32_t>(RfState::CONNECTED)],
    {DEVICE_TYPE_WIRELESS, USB_VENDOR_MAKER, USB_PRODUCT_WIRELESS_ADAPTER},
};

CWirelessAdapterDriver::CWirelessAdapterDriver() { SetState(RfState::IDLE); }

CWirelessAdapterDriver::~CWirelessAdapterDriver() { timer.Stop(); }

CUsbDriver* CWirelessAdapterDriver::Create(CActor*, CUsbPort* port) {
  auto* driver = new CWirelessAdapterDriver;
  driver->portActor = port;
  return driver;
}

void CWirelessAdapterDriver::Dispatch(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_DETACH: Detach(); return;
    case MSG_LINK_TIMER:
      if (!timer.IsCurrent(param)) return;  // from an earlier arming
      break;
    case MSG_LINK_SEND: {
      auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
      if (!buffer) return;
      if (channel && RfStateJoined(rfState_)) {
        QueueSend(buffer);
      } else {
        buffer->NoteSendEnded(false);  // no network to carry it
      }
      buffer->Release();
      return;
    }
    case MSG_LINK_RECEIVED:
      // Frames are read where they are and never kept.
      if (const StateHandler handler = state; param && handler) (this->*handler)(id, param);
      ReleaseMessageReference(id, param);
      return;
    default: break;
  }
  CUsbDriver::Dispatch(id, param);
}

// Sets both views of the state together: Dispatch picks the handler from state but decides about
// sends from rfState_, so changing one alone would make them disagree.
void CWirelessAdapterDriver::SetState(RfState next) {
  rfState_ = next;
  state = STATE_HANDLERS[static_cast<uint32_t>(next)];
}

uint32_t CWirelessAdapterDriver::WriteFrame(const uint8_t* frame, uint32_t length) { return WritePacket(frame, length); }

void CWirelessAdapterDriver::SendFrame(const std::vector<uint8_t>& frame) {
  if (!frame.empty()) WriteFrame(frame.data(), static_cast<uint32_t>(frame.size()));
}

void CWirelessAdapterDriver::Send(std::initializer_list<uint8_t> bytes) { SendFrame(RfCommand(outPacketSize, bytes)); }

// Replaces whatever wait was running, since there is one timer. The parameter must be in place
// before the start, because handlers compare it to tell which wait ran out.
void CWirelessAdapterDriver::Arm(uint32_t param, uint32_t ms) {
  timer.Stop();
  timer.SetParam(param);
  timer.StartOnce(ms);
}

// Some messages carry a reference for the receiver; with no owner to take it, the reference is
// released here instead of leaking.
void CWirelessAdapterDriver::PostOwner(uint32_t id, uintptr_t param) {
  if (owner)
    owner->Post(id, param);
  else
    ReleaseMessageReference(id, param);
}

void CWirelessAdapterDriver::PostPort(uint32_t id, uintptr_t param) {
  if (portActor) portActor->Post(id, param);
}

const uint8_t* CWirelessAdapterDriver::FrameBytes(uintptr_t param, size_t* size) {
  auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
  *size = buffer->cursor.Size();
  return buffer->cursor.Data() + buffer->cursor.Position();
}

RfFrame CWirelessAdapterDriver::FrameOf(uintptr_t param) {
  size_t size = 0;
  const uint8_t* bytes = FrameBytes(param, &size);
  return DecodeRfFrame(bytes, size);
}

void CWirelessAdapterDriver::PostVersion(const RfFrame& frame) {
  auto* text = new CLinkText(frame.version);
  text->AddRef();
  PostOwner(MSG_NET_VERSION, reinterpret_cast<uintptr_t>(text));
}

void CWirelessAdapterDriver::StartScanning() {
  timer.Stop();
  // Starts one step before the end so that the first TuneNextChannel wraps round: SPAN − STEP +
  // STEP leaves remainder 0, and the scan begins at channel 0.
  channelNo = RF_CHANNEL_SPAN - RF_CHANNEL_STEP;
  PostPort(MSG_NET_NEXT_CHANNEL, 0);
  SetState(RfState::SCANNING);
}

void CWirelessAdapterDriver::TuneNextChannel() {
  channelNo = static_cast<uint8_t>((channelNo + RF_CHANNEL_STEP) % RF_CHANNEL_SPAN);
  Send({RF_TUNE, channelNo});
  Send({RF_SELECT, 0});
  Arm(RfScanTimerParam(channelNo), RF_SCAN_MS);
}

void CWirelessAdapterDriver::EnterConnected() {
  SetState(RfState::CONNECTED);
  Arm(RF_TIMER_IDLE_CHECK, RF_IDLE_CHECK_MS);
}

// Goes quiet for RF_PACKET_MS after a packet the channel did not accept or a poll in mid-message;
// Resync ignores frames until the timer brings back CONNECTED.
void CWirelessAdapterDriver::StartResync() {
  Arm(RF_TIMER_RESYNC, RF_PACKET_MS);
  Send({RF_SELECT, 0});
  SetState(RfState::RESYNC);
}

// The goodbye is not sent here: Leaving sends it in reply to the next poll, and the timer limits
// the wait if no poll comes.
void CWirelessAdapterDriver::StartLeaving() {
  Arm(RF_TIMER_LEAVE, RF_LEAVE_MS);
  SetState(RfState::LEAVING);
}

void CWirelessAdapterDriver::Leave() {
  timer.Stop();
  channel.reset();
  PostOwner(MSG_NET_LEFT, 0);
  SetState(RfState::ATTACHED);
}

bool CWirelessAdapterDriver::SilentTooLong() const {
  // A missing channel counts as silence, so callers go to Leave and do not reach the code that
  // uses the channel.
  return !channel || mirel::TickMs() - channel->LastActivity() >= RF_SILENCE_MS;
}

int32_t CWirelessAdapterDriver::Detach() {
  timer.Stop();
  if (RfStateJoined(rfState_)) PostOwner(MSG_NET_LEFT, 0);
  channel.reset();
  DetachStep(STATE_HANDLERS[static_cast<uint32_t>(RfState::IDLE)]);
  if (!port && portActor) portActor->Post(MSG_LINK_GONE, 0);
  // DetachStep is given only the handler, so rfState_ has to be set to match it.
  rfState_ = RfState::IDLE;
  return 1;
}

int32_t CWirelessAdapterDriver::Idle(uint32_t id, uintptr_t param) {
  if (id != MSG_LINK_ATTACH) return 0;
  auto* info = reinterpret_cast<AttachInfo*>(param);
  InitFromAttach(info);
  info->Release();
  channel.reset();
  timer.SetMessage(0, portActor);  // its owner for good: the timer thread reads it
  Send({RF_ASK_VERSION});
  SetState(RfState::ATTACHED);
  return 1;
}

int32_t CWirelessAdapterDriver::Attached(uint32_t id, uintptr_t param) {
  if (id == MSG_NET_SCAN) {
    StartScanning();
    return 1;
  }
  if (id == MSG_LINK_RECEIVED) {
    RfFrame frame = FrameOf(param);
    if (frame.kind == RfFrameKind::VERSION) PostVersion(frame);
    return 1;
  }
  return 0;
}

// A channel's turn ends in one of two ways: the timer runs out and the owner gets
// MSG_NET_CHANNEL_SCANNED, or a beacon stops the timer and the owner gets MSG_NET_SEEN with the
// network's record. Either way the next channel follows, round and round until MSG_NET_JOIN.
int32_t CWirelessAdapterDriver::Scanning(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_TIMER:
      if (CMessageTimer::TimerParam(param) == RfScanTimerParam(channelNo)) {
        PostOwner(MSG_NET_CHANNEL_SCANNED, channelNo);
        TuneNextChannel();
      }
      return 1;
    case MSG_NET_NEXT_CHANNEL: TuneNextChannel(); return 1;
    case MSG_NET_JOIN: Join(param); return 1;
    case MSG_LINK_RECEIVED: {
      RfFrame frame = FrameOf(param);
      if (frame.kind == RfFrameKind::TUNED) {
        channelNo = frame.channel;
      } else if (frame.kind == RfFrameKind::VERSION) {
        PostVersion(frame);
      } else if (frame.kind == RfFrameKind::BEACON) {
        timer.Stop();
        auto* record = new NetworkRecord(channelNo, frame.beacon.name, frame.beacon.kind);
        record->AddRef();
        PostOwner(MSG_NET_SEEN, reinterpret_cast<uintptr_t>(record));
        PostPort(MSG_NET_NEXT_CHANNEL, 0);
      }
      return 1;
    }
    default: return 0;
  }
}

// Takes over the reference to the chosen record, so the needed fields are copied before it is
// released. The vendor and product ids go into device here; the network id and text follow in
// JoinBackOff, and JoinSent compares the whole of device with the echoed announcement.
void CWirelessAdapterDriver::Join(uintptr_t param) {
  auto* record = reinterpret_cast<NetworkRecord*>(param);
  g_random.Seed(mirel::TickMs());
  channelNo = record->channel;
  networkName = record->name;
  record->Release();
  device.vendorId = USB_VENDOR_MAKER;
  device.productId = USB_PRODUCT_CALCULATOR;
  Send({RF_TUNE, channelNo});
  Send({RF_SELECT, 0});
  Arm(RF_TIMER_JOIN, RF_JOIN_WAIT_MS);
  if (gCalcState) CancelPowerOffTimer(gCalcState);
  SetState(RfState::JOIN_WAIT);
}

int32_t CWirelessAdapterDriver::JoinWait(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_RECEIVED) {
    RfFrame frame = FrameOf(param);
    if (frame.kind != RfFrameKind::BEACON) return 1;
    networkId = frame.beacon.networkId;
    if (frame.beacon.name == networkName) {
      // The product is taken in 64 bits before the division so that it does not overflow. A draw
      // of 0 waits 1 ms and a draw of half the modulus about half the span, so calculators joining
      // together tend to announce at different times.
      Arm(RF_TIMER_BACK_OFF, 1 + static_cast<uint32_t>(uint64_t(g_random.Next()) * RF_BACK_OFF_SPAN_MS / RfRandom::MODULUS));
      SetState(RfState::JOIN_BACK_OFF);
    }
    return 1;
  }
  if (id == MSG_LINK_TIMER && CMessageTimer::TimerParam(param) == RF_TIMER_JOIN) {
    PostOwner(MSG_NET_LEFT, 0);
    StartScanning();
    return 1;
  }
  return 0;
}

int32_t CWirelessAdapterDriver::JoinBackOff(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_TIMER && CMessageTimer::TimerParam(param) == RF_TIMER_BACK_OFF) {
    if (g_deviceText.empty()) g_deviceText = MakeDeviceText(&g_random);
    device.networkId = networkId;
    device.text = g_deviceText;
    SendFrame(RfRecordCommand(outPacketSize, RF_ANNOUNCE, 0x00, device));
    Send({RF_SELECT, networkId});
    Arm(RF_TIMER_JOIN, RF_JOIN_SENT_MS);
    SetState(RfState::JOIN_SENT);
    return 1;
  }
  if (id == MSG_LINK_RECEIVED) {
    if (FrameOf(param).kind == RfFrameKind::ANNOUNCEMENT) {
      Arm(RF_TIMER_JOIN, RF_JOIN_WAIT_MS);  // another calculator announces now
      SetState(RfState::JOIN_WAIT);
    }
    return 1;
  }
  return 0;
}

// Normally sees the echo of its own announcement first, which it confirms, and then the network's
// decision. Confirming does not restart the timer, so both must arrive within RF_JOIN_SENT_MS.
// Another device's announcement sends it back to JOIN_WAIT to try again.
int32_t CWirelessAdapterDriver::JoinSent(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_TIMER && CMessageTimer::TimerParam(param) == RF_TIMER_JOIN) {
    PostOwner(MSG_NET_LEFT, 0);
    StartScanning();
    return 1;
  }
  if (id != MSG_LINK_RECEIVED) return 0;
  RfFrame frame = FrameOf(param);
  switch (frame.kind) {
    case RfFrameKind::ANNOUNCEMENT:
      if (frame.device == device) {
        SendFrame(RfRecordCommand(outPacketSize, RF_CONFIRM, networkId, device));
      } else {
        Send({RF_TUNE, channelNo});
        Send({RF_SELECT, 0});
        Arm(RF_TIMER_JOIN, RF_JOIN_WAIT_MS);
        SetState(RfState::JOIN_WAIT);
      }
      break;
    case RfFrameKind::JOIN_CONFIRMED: {
      timer.Stop();
      if (inPacketSize < CHANNEL_MIN_PACKET_SIZE || outPacketSize < CHANNEL_MIN_PACKET_SIZE) {
        // Packets this small carry no message: the join fails.
        PostOwner(MSG_NET_LEFT, 0);
        StartScanning();
        break;
      }
      channel = std::make_unique<CReliableChannel>(networkId, inPacketSize, outPacketSize);
      auto* record = new NetworkRecord(channelNo, networkName, 0);
      record->AddRef();
      PostOwner(MSG_NET_JOINED, reinterpret_cast<uintptr_t>(record));
      EnterConnected();
      break;
    }
    case RfFrameKind::JOIN_REFUSED:
      timer.Stop();
      StartScanning();
      break;
    default: break;
  }
  return 1;
}

void CWirelessAdapterDriver::QueueSend(CSerialBuffer* buffer) {
  const size_t total = buffer->cursor.Position();
  if (total <= RF_SEND_CHUNK) {
    channel->Enqueue(buffer);
    return;
  }
  // Cut in order; every chunk reports to the sender's record, the last one ends it.
  const uint8_t* data = buffer->cursor.Data();
  // A total of two chunks plus 10 bytes queues three pieces, the last of 10 bytes, with continued
  // true, true, false. Exactly two chunks give two pieces, since at + n then equals total.
  for (size_t at = 0; at < total; at += RF_SEND_CHUNK) {
    const size_t n = std::min<size_t>(RF_SEND_CHUNK, total - at);
    CSerialBuffer* chunk = NewSerialBuffer(n);
    if (!chunk) {
      buffer->NoteSendEnded(false);
      return;
    }
    chunk->AddRef();
    chunk->cursor.Write(data + at, n);
    chunk->sendRecord = buffer->sendRecord;
    chunk->continued = at + n < total;
    channel->Enqueue(chunk);
    chunk->Release();
  }
  buffer->sendRecord = nullptr;  // the chunks carry it now
}

// Shared by Connected and Receiving for each data packet. The result picks the next state: wait
// for more with a fresh RF_PACKET_MS, deliver the finished message to the owner, or resynchronise
// on anything else. The channel must exist.
void CWirelessAdapterDriver::TakeData(const RfFrame& frame) {
  NotePcLinkArriving();
  switch (channel->Receive(frame.sequence, frame.payload, frame.payloadSize)) {
    case RECEIVE_GO_ON:
      Arm(RF_TIMER_RECEIVE, RF_PACKET_MS);
      SetState(RfState::RECEIVING);
      break;
    case RECEIVE_COMPLETE:
      channel->DeliverTo(owner);
      EnterConnected();
      break;
    default: StartResync(); break;
  }
}

int32_t CWirelessAdapterDriver::Connected(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_TIMER:
      if (CMessageTimer::TimerParam(param) != RF_TIMER_IDLE_CHECK) return 1;
      if (SilentTooLong())
        Leave();
      else
        Arm(RF_TIMER_IDLE_CHECK, RF_IDLE_CHECK_MS);
      return 1;
    case MSG_NET_DISCONNECT: StartLeaving(); return 1;
    case MSG_LINK_RECEIVED: {
      RfFrame frame = FrameOf(param);
      if (frame.kind == RfFrameKind::DATA) {
        TakeData(frame);
      } else if (frame.kind == RfFrameKind::LEAVE) {
        Leave();
      } else if (frame.kind == RfFrameKind::POLL) {
        channel->MarkActivity();
        // A poll that reports 0 packets while NextExpected is above 0 is answered with this side's
        // counts, and OnPeerStatus is then not called. Otherwise OnPeerStatus decides between that
        // answer and a turn to send.
        if ((frame.packets == 0 && channel->NextExpected() > 0) || channel->OnPeerStatus(frame.messages, frame.packets)) {
          SendFrame(RfStatusCommand(outPacketSize, networkId, channel->MessagesReceived(), channel->NextExpected()));
        } else {
          Arm(RF_TIMER_SEND, RF_PACKET_MS);
          // SENDING and its timer are set before SendPending, because a true result means going
          // back to CONNECTED at once, and EnterConnected must have the last word.
          SetState(RfState::SENDING);
          if (channel->SendPending(this)) EnterConnected();
        }
      }
      return 1;
    }
    default: return 0;
  }
}

// Holds while a message is partly received. If the next packet is late, the part is given up with
// ResetReceive, and the network is left only when SilentTooLong agrees. A poll in mid-message
// leads to a resync.
int32_t CWirelessAdapterDriver::Receiving(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_TIMER:
      if (CMessageTimer::TimerParam(param) != RF_TIMER_RECEIVE) return 1;
      if (SilentTooLong()) {
        Leave();
      } else {
        channel->ResetReceive();
        EnterConnected();
      }
      return 1;
    case MSG_NET_DISCONNECT: StartLeaving(); return 1;
    case MSG_LINK_RECEIVED: {
      RfFrame frame = FrameOf(param);
      if (frame.kind == RfFrameKind::DATA) {
        timer.Stop();
        TakeData(frame);
      } else if (frame.kind == RfFrameKind::POLL) {
        timer.Stop();
        StartResync();
      }
      return 1;
    }
    default: return 0;
  }
}

int32_t CWirelessAdapterDriver::Sending(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_TIMER) {
    if (CMessageTimer::TimerParam(param) != RF_TIMER_SEND) return 1;
    if (SilentTooLong()) {
      Leave();
    } else {
      channel->ResetSend();
      EnterConnected();
    }
    return 1;
  }
  if (id != MSG_LINK_RECEIVED) return 0;
  size_t size = 0;
  const uint8_t* bytes = FrameBytes(param, &size);
  uint8_t ack = 0;
  // A frame that is no acknowledgement returns before the Arm below, so stray frames cannot extend
  // the wait.
  if (!DecodeAck(bytes, size, &ack)) return 1;
  if (ack & ACK_NEGATIVE) {
    if (SilentTooLong()) {
      Leave();
      return 1;
    }
    // Measured before OnNack so that the call cannot affect it. After a quiet spell the send is
    // reset and left for a later poll; otherwise sending goes on with a fresh timer.
    const bool quiet = mirel::TickMs() - channel->LastActivity() > RF_PACKET_MS;
    channel->OnNack(ack & 0x0F);
    if (quiet) {
      channel->ResetSend();
      EnterConnected();
      return 1;
    }
  } else {
    channel->OnAck(ack & 0x0F);
  }
  Arm(RF_TIMER_SEND, RF_PACKET_MS);
  if (channel->SendPending(this)) EnterConnected();
  return 1;
}

int32_t CWirelessAdapterDriver::Resync(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_TIMER) {
    if (CMessageTimer::TimerParam(param) == RF_TIMER_RESYNC) EnterConnected();
    return 1;
  }
  return id == MSG_LINK_RECEIVED ? 1 : 0;  // frames meanwhile are dropped
}

// Three things end this state: a poll, answered with RF_LEAVE first; a LEAVE frame from the
// network; or the timer. Each goes through Leave, so the owner gets MSG_NET_LEFT whichever comes
// first.
int32_t CWirelessAdapterDriver::Leaving(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_TIMER) {
    if (CMessageTimer::TimerParam(param) == RF_TIMER_LEAVE) Leave();
    return 1;
  }
  if (id != MSG_LINK_RECEIVED) return 0;
  RfFrame frame = FrameOf(param);
  if (frame.kind == RfFrameKind::POLL) {
    Send({RF_LEAVE, networkId});
    Leave();
  } else if (frame.kind == RfFrameKind::LEAVE) {
    Leave();
  }
  return 1;
}
