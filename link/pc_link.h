// The computer link's report drivers: messages cut into sequence-numbered reports of the endpoint's
// packet size and reassembled from them. The calculator is the USB device of a computer (type 1)
// or the USB host of another calculator (type 4, link/qel_calculator.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/refcount.h"
#include "link/serial_buffer.h"
#include "link/usb_device.h"

constexpr uint8_t REPORT_CONTROL = 0xFF;  // byte 0 of a control report; never a sequence number
constexpr uint8_t REPORT_ACK = 0xFF;      // FF FF: the acknowledgement report
constexpr uint8_t REPORT_IDLE = 0x00;     // FF 00: the idle report
constexpr uint8_t REPORT_LAST_SEQUENCE = 254;
constexpr uint8_t LINK_MESSAGE_VERSION = 0x01;
constexpr uint32_t LINK_MESSAGE_HEADER = 6;  // command, version, 32-bit big-endian length

// The length of the message whose first bytes (from the command byte) are given: 1 for 0xF9, 0xFA
// and 0xFF, 2 for 0xFC, else 6 + L after the version byte 0x01. 0 when the bytes are too few, the
// version is another or 6 + L overflows or exceeds limit (a length from the peer is not trusted).
uint32_t LinkMessageLength(const uint8_t* bytes, size_t n, uint32_t limit);

// What the two report drivers share: the message in progress and the sending of reports.
class CReportDriver : public CUsbDriver {
 public:
  // Takes one received report. Answers true when it was part of a message (false: dropped); a
  // message made whole is rewound and handed out in *whole with one reference.
  bool TakeReport(const uint8_t* report, size_t n, CSerialBuffer** whole);
  // Writes the bytes from the buffer's start to its cursor as reports; byte 0 numbered 0, 1, …,
  // 254, 0 … or always 0; a pause of 1 ms after each report when asked. Stops at the first write
  // that fails. The buffer's send record learns the outcome.
  bool SendReports(CSerialBuffer* buffer, bool numbered, bool pause);
  // Writes the control report as one packet.
  bool WriteControlReport();
  // The connected state's part that both share: a buffer to send and a received report, each
  // released after. Answers 0 for the other messages.
  int32_t Carry(uint32_t id, uintptr_t param);

  uint8_t expectedSequence = 0;  // unsigned: the numbers run to 254
  uint8_t command = 0;
  uint8_t version = 0;
  uint32_t messageLength = 0;  // 0: no message in progress
  RefHolder<CSerialBuffer> message;
  // The idle report (type 1) or the acknowledgement report (type 4), of outPacketSize bytes.
  RefHolder<CSerialBuffer> controlReport;
  // Type 4: a device-side calculator numbers every report 0; taken once its second report shows it.
  bool acceptUnnumbered = false;
  bool unnumbered = false;

 protected:
  // deviceSide: the calculator is the USB device of a computer (type 1): reports numbered 0, a pause
  // after each, the idle report, and the main loop woken for a message. Else the USB host of a
  // calculator (type 4): numbered reports, each received one acknowledged.
  explicit CReportDriver(bool deviceSide);
  void AttachStep(const AttachInfo* info) override;
  void DropMessage();

 private:
  void ReceiveReport(CSerialBuffer* report);
  bool deviceSide_;
  uint32_t reportIndex_ = 0;  // reports taken of the message in progress
};

class CPcLinkDriver : public CReportDriver {
 public:
  CPcLinkDriver();
  static CUsbDriver* Create(CActor* owner, CUsbPort* port);
  int32_t Idle(uint32_t id, uintptr_t param);
  int32_t Connected(uint32_t id, uintptr_t param);

 private:
  void Detach();
};

extern const DriverClassTable PC_LINK_DRIVER_TABLE;
