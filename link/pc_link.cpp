/*
 * Cuts link messages into fixed-size reports and joins received reports into messages. Carry gets
 * both kinds of work as posted messages: a buffer to send goes to SendReports, a received report
 * to ReceiveReport, which collects through TakeReport and posts the finished message to the owner.
 * AttachStep must run first, as it sets the packet size and builds the control report.
 * CPcLinkDriver adds the idle and connected states for a calculator attached to a computer.
 */
#include "link/pc_link.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "link/linknotify.h"
#include "link/message_queue.h"
#include "link/usb_ids.h"
#include "link/usb_subsystem.h"
#include "numbers/values.h"

uint32_t LinkMessageLength(const uint8_t* bytes, size_t n, uint32_t limit) {
  if (n < 1) return 0;
  uint32_t length = 0;
  switch (bytes[0]) {
    case 0xF9:
    case 0xFA:
    case 0xFF: length = 1; break;
    case 0xFC: length = 2; break;
    default: {
      if (n < LINK_MESSAGE_HEADER || bytes[1] != LINK_MESSAGE_VERSION) return 0;
      // The length is big-endian: 00 00 01 00 is 256, so the whole message has 262 bytes.
      uint32_t payload = uint32_t(bytes[2]) << 24 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 8 | bytes[5];
      if (payload > UINT32_MAX - LINK_MESSAGE_HEADER) return 0;
      length = LINK_MESSAGE_HEADER + payload;
    }
  }
  return length <= limit ? length : 0;
}

// A device-side calculator runs the computer driver, which numbers every report 0: the host side
// takes its messages too.
CReportDriver::CReportDriver(bool deviceSide) : acceptUnnumbered(!deviceSide), deviceSide_(deviceSide) {}

void CReportDriver::AttachStep(const AttachInfo* info) {
  InitFromAttach(info);
  CSerialBuffer* report = NewSerialBuffer(outPacketSize);
  if (report && outPacketSize >= 2) {
    report->cursor.WriteU8(REPORT_CONTROL);
    report->cursor.WriteU8(deviceSide_ ? REPORT_IDLE : REPORT_ACK);
  }
  // Stays null when the allocation failed; WriteControlReport tests for that.
  controlReport = report;
  DropMessage();
}

void CReportDriver::DropMessage() {
  message = nullptr;
  expectedSequence = 0;
  // Zero is what marks that no message is in progress.
  messageLength = 0;
  command = 0;
  version = 0;
  unnumbered = false;
  reportIndex_ = 0;
}

// The first report fixes the length and allocates the buffer; later ones fill it until no room is
// left. With 64-byte reports, 262 bytes take five: four of 63 and one of 10.
bool CReportDriver::TakeReport(const uint8_t* report, size_t n, CSerialBuffer** whole) {
  *whole = nullptr;
  if (n < 1) return false;
  const uint8_t sequence = report[0];
  if (messageLength != 0 && sequence != expectedSequence) {
    if (acceptUnnumbered && reportIndex_ == 1 && sequence == 0) {
      unnumbered = true;  // the peer numbers every report of its messages 0
      expectedSequence = 0;
    } else if (sequence == 0 && !unnumbered) {
      DropMessage();  // a new message begins: the half one is given up
    } else {
      // A report out of turn is dropped, but the message in progress stays and still waits for its
      // number.
      return false;
    }
  }
  if (messageLength == 0) {
    if (sequence != 0) return false;
    // The peer announces the length: it is refused when it cannot be stored.
    uint32_t length = LinkMessageLength(report + 1, n - 1, FreeUserMemory());
    if (length == 0) return false;
    CSerialBuffer* buffer = NewSerialBuffer(length);
    if (!buffer) return false;
    message = buffer;
    messageLength = length;
    command = report[1];
    // One- and two-byte commands have no version byte, so 0 stands for none.
    version = length > 2 ? report[2] : 0;
  }
  SerialCursor& cursor = message->cursor;
  // The padding after the last bytes of a message is left out.
  const size_t take = std::min(cursor.Size(), n - 1);
  cursor.Write(report + 1, take);
  ++reportIndex_;
  if (cursor.Size() > 0) {
    // After 254 comes 0, because 255 marks a control report.
    if (!unnumbered) expectedSequence = expectedSequence == REPORT_LAST_SEQUENCE ? 0 : uint8_t(expectedSequence + 1);
    return true;
  }
  cursor.Seek(0);
  CSerialBuffer* done = message.get();
  // The caller's reference is taken before DropMessage gives up the driver's own.
  done->AddRef();
  *whole = done;
  DropMessage();
  return true;
}

// Sends size - 1 message bytes per report after the number byte. An empty message writes nothing
// and ends as a success.
bool CReportDriver::SendReports(CSerialBuffer* buffer, bool numbered, bool pause) {
  const size_t total = buffer->cursor.Position();
  const uint8_t* data = buffer->cursor.Data();
  const uint32_t size = outPacketSize;
  // With one-byte reports the loop would never advance.
  if (total > 0 && size < 2) {
    buffer->NoteSendEnded(false);
    return false;
  }
  std::vector<uint8_t> report(size);
  uint8_t sequence = 0;
  for (size_t at = 0; at < total; at += size - 1) {
    const size_t chunk = std::min<size_t>(size - 1, total - at);
    report[0] = numbered ? sequence : 0;
    std::memcpy(report.data() + 1, data + at, chunk);
    // The same vector serves each report, so the tail is cleared of the previous chunk's bytes.
    std::memset(report.data() + 1 + chunk, 0, size - 1 - chunk);
    if (WritePacket(report.data(), size) != size) {
      buffer->NoteSendEnded(false);  // not retried: the message is lost for the peer
      return false;
    }
    buffer->NotePacketSent();
    if (pause) mirel::Sleep(1);
    sequence = sequence == REPORT_LAST_SEQUENCE ? 0 : uint8_t(sequence + 1);
  }
  buffer->NoteSendEnded(true);
  return true;
}

bool CReportDriver::WriteControlReport() {
  if (!controlReport || outPacketSize < 2) return false;
  return WritePacket(controlReport->cursor.Data(), outPacketSize) == outPacketSize;
}

// The parameter is a buffer only for the two link ids, so it is not touched for others. The
// reference that came with the message is released here whatever the outcome.
int32_t CReportDriver::Carry(uint32_t id, uintptr_t param) {
  auto* buffer = reinterpret_cast<CSerialBuffer*>(param);
  if (id == MSG_LINK_SEND)
    SendReports(buffer, !deviceSide_, deviceSide_);
  else if (id == MSG_LINK_RECEIVED)
    ReceiveReport(buffer);
  else
    return 0;
  buffer->Release();
  return 1;
}

void CReportDriver::ReceiveReport(CSerialBuffer* report) {
  CSerialBuffer* whole = nullptr;
  if (!TakeReport(report->cursor.Data() + report->cursor.Position(), report->cursor.Size(), &whole)) return;
  // Reached only for accepted reports, so a dropped one gets no acknowledgement.
  if (!deviceSide_) WriteControlReport();
  if (!whole) return;
  if (owner)
    owner->Post(MSG_LINK_RECEIVED, reinterpret_cast<uintptr_t>(whole));
  else
    whole->Release();
  // Comes after the post, so that the message is already queued when the main loop wakes.
  if (deviceSide_) NotifyLinkData(0);
}

const DriverClassTable PC_LINK_DRIVER_TABLE = {
    static_cast<CUsbDriver::StateHandler>(&CPcLinkDriver::Idle),
    static_cast<CUsbDriver::StateHandler>(&CPcLinkDriver::Connected),
    {DEVICE_TYPE_COMPUTER, 0x0000, 0x0000},
};

CPcLinkDriver::CPcLinkDriver() : CReportDriver(true) { state = PC_LINK_DRIVER_TABLE.idle; }

CUsbDriver* CPcLinkDriver::Create(CActor*, CUsbPort*) { return new CPcLinkDriver; }

// A detach is handled here too, since it can arrive before the driver is connected.
int32_t CPcLinkDriver::Idle(uint32_t id, uintptr_t param) {
  if (id == MSG_LINK_DETACH) {
    Detach();
    return 1;
  }
  return IdleConvention(id, param, PC_LINK_DRIVER_TABLE.connected);
}

int32_t CPcLinkDriver::Connected(uint32_t id, uintptr_t param) {
  switch (id) {
    case MSG_LINK_DETACH: Detach(); return 1;
    case MSG_LINK_FLUSH:
      WriteControlReport();
      mirel::Sleep(1);
      return 1;
    default: return Carry(id, param);
  }
}

// Returns to the idle state before the main loop is notified.
void CPcLinkDriver::Detach() {
  DetachStep(PC_LINK_DRIVER_TABLE.idle);
  NotifyLinkData(0);
}
