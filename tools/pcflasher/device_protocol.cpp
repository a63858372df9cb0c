/*
 * Sends commands to the device through SCSI pass-through requests on a Windows physical drive. A
 * command takes two phases: one sends a packet of two words and 256 data bytes, the other fetches
 * a reply of the same shape. TransactDeviceCommand joins the phases, ExchangeCommand adds the
 * packet coding, and Accepted adds the rule that a good reply carries the command number combined
 * with REPLY_ACCEPTED. Functions that take a handle leave it open for the caller, while
 * OpenDriveAndSend opens and closes its own and identifies the device before sending.
 */
#include "tools/pcflasher/device_protocol.h"

#include <cstdio>
#include <cstring>

#include "tools/pcflasher/platform/byte_order.h"

using namespace byteorder;

namespace {

// Packets and replies share one image: two words and 256 bytes.
using PacketData = std::array<uint8_t, DEVICE_PACKET_DATA_SIZE>;

DevicePacketBytes EncodePacketImage(uint32_t first, uint32_t second, const PacketData& data) {
  DevicePacketBytes b{};
  PutLe32(&b[0], first);
  PutLe32(&b[4], second);
  std::memcpy(&b[8], data.data(), DEVICE_PACKET_DATA_SIZE);
  return b;
}

void DecodePacketImage(const DevicePacketBytes& b, uint32_t* first, uint32_t* second, PacketData* data) {
  *first = GetLe32(&b[0]);
  *second = GetLe32(&b[4]);
  std::memcpy(data->data(), &b[8], DEVICE_PACKET_DATA_SIZE);
}

}  // namespace

DevicePacketBytes EncodeDeviceCommandPacket(const DeviceCommandPacket& p) {
  return EncodePacketImage(p.command, p.parameter, p.data);
}

DeviceCommandPacket DecodeDeviceCommandPacket(const DevicePacketBytes& b) {
  DeviceCommandPacket p;
  DecodePacketImage(b, &p.command, &p.parameter, &p.data);
  return p;
}

DevicePacketBytes EncodeDeviceReply(const DeviceReply& r) { return EncodePacketImage(r.status, r.value, r.unused); }

DeviceReply DecodeDeviceReply(const DevicePacketBytes& b) {
  DeviceReply r;
  DecodePacketImage(b, &r.status, &r.value, &r.unused);
  return r;
}

namespace {

// The request as both input and output buffer: the header, filler and a 32-byte sense area.
struct PassThroughRequest {
  SCSI_PASS_THROUGH_DIRECT header;
  // With a header of 44 bytes these four put the sense area at 48, the value given as
  // SenseInfoOffset. A change to the struct has to be carried over to the numbers in RunPhase.
  ULONG filler;
  UCHAR sense[32];
};

// CreateFileA reports failure as INVALID_HANDLE_VALUE and not as null, so both values are tested.
bool Valid(HANDLE drive) { return drive != nullptr && drive != INVALID_HANDLE_VALUE; }

// The direction settles the transfer flag, the timeout and the first command byte. The other
// command bytes stay 0 from the memset.
bool RunPhase(HANDLE drive, bool in, void* buffer, DWORD length) {
  PassThroughRequest request;
  std::memset(&request, 0, sizeof request);
  SCSI_PASS_THROUGH_DIRECT& h = request.header;
  h.Length = 44;
  h.PathId = 0;
  h.TargetId = 1;
  h.Lun = 0;
  h.CdbLength = CDB_LENGTH;
  h.SenseInfoLength = 24;
  h.DataIn = in ? SCSI_IOCTL_DATA_IN : SCSI_IOCTL_DATA_OUT;
  h.DataTransferLength = length;
  h.TimeOutValue = in ? IN_PHASE_TIMEOUT_S : OUT_PHASE_TIMEOUT_S;
  h.DataBuffer = buffer;
  h.SenseInfoOffset = 48;
  h.Cdb[0] = in ? CDB_FETCH_REPLY : CDB_SEND_PACKET;
  DWORD returned = 0;
  // The SCSI status and sense data are not looked at: the request going through is the phase.
  return DeviceIoControl(drive, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request, &request, sizeof request,
                         &returned, nullptr) != FALSE;
}

bool TransactPacket(HANDLE drive, const DeviceCommandPacket& packet, DeviceReply* reply) {
  DevicePacketBytes out = EncodeDeviceCommandPacket(packet);
  DevicePacketBytes in{};
  // On failure *reply is left alone, so callers may read it only after true.
  if (!TransactDeviceCommand(drive, out.data(), DEVICE_PACKET_SIZE, in.data(), DEVICE_PACKET_SIZE)) return false;
  *reply = DecodeDeviceReply(in);
  return true;
}

// *value is filled whenever a reply arrives, even one that rejects the command, so it counts only
// when this returns true.
bool Accepted(HANDLE drive, uint32_t command, uint32_t parameter, uint32_t* value) {
  uint32_t status = 0;
  return ExchangeCommand(drive, command, parameter, &status, value) && status == (REPLY_ACCEPTED | command);
}

}  // namespace

bool TransactDeviceCommand(HANDLE drive, const void* packet, DWORD outLength, void* reply, DWORD inLength) {
  if (!Valid(drive)) return false;
  // The cast is needed because DataBuffer is not const; in this direction the buffer is a source
  // of data.
  if (!RunPhase(drive, false, const_cast<void*>(packet), outLength)) return false;
  Sleep(PHASE_PAUSE_MS);
  // A phase that succeeds without bringing data must not leave an older reply to be read.
  std::memset(reply, 0, inLength);
  return RunPhase(drive, true, reply, inLength);
}

// True means that the packet went out, not that the device accepted it. The pause follows a failed
// send as well.
bool SendDeviceCommandNoReply(HANDLE drive, const void* packet, DWORD length) {
  if (!Valid(drive)) return false;
  bool sent = RunPhase(drive, false, const_cast<void*>(packet), length);
  Sleep(PHASE_PAUSE_MS);
  return sent;
}

bool ExchangeCommand(HANDLE drive, uint32_t command, uint32_t parameter, uint32_t* status, uint32_t* value) {
  DeviceCommandPacket packet;
  packet.command = command;
  packet.parameter = parameter;
  DeviceReply reply;
  if (!TransactPacket(drive, packet, &reply)) return false;
  *status = reply.status;
  *value = reply.value;
  return true;
}

bool IdentifyDevice(HANDLE drive) {
  uint32_t value = 0;
  // Acceptance alone is not enough: the drive must also answer the challenge with the expected
  // value.
  return Accepted(drive, CMD_IDENTIFY, SIMULATED_DEVICE_IDENTIFY_CHALLENGE, &value) &&
         value == SIMULATED_DEVICE_IDENTIFY_ANSWER;
}

int QueryDriveIndex(HANDLE drive, uint32_t index) {
  uint32_t value = 0;
  // A failed exchange or a rejection gives UNKNOWN, which callers can tell from a device that
  // answered with another index.
  if (!Accepted(drive, CMD_DRIVE_INDEX, index, &value)) return DRIVE_INDEX_UNKNOWN;
  return value == index ? DRIVE_INDEX_MATCH : DRIVE_INDEX_OTHER;
}

bool SendBootCodePackets(HANDLE drive, const uint8_t* data, uint32_t length, uint32_t offset) {
  // Counts whole packets, so 1,024 bytes make 4. Fewer than 256 bytes make none, and that is a
  // failure.
  uint32_t packets = length / DEVICE_PACKET_DATA_SIZE;
  if (packets == 0) return false;
  // Offsets from 65,536 up would wrap in the 16-bit field and land over the start of the boot code.
  if (uint64_t(offset) + length > BOOT_CODE_LIMIT) return false;
  for (uint32_t i = 0; i < packets; ++i) {
    DeviceCommandPacket packet;
    packet.command = CMD_BOOT_CODE_PACKET;
    // The upper 16 bits hold the offset and the lower ones the data size: offset 512 gives
    // 0x02000100.
    packet.parameter = offset << 16 | DEVICE_PACKET_DATA_SIZE;
    std::memcpy(packet.data.data(), data, DEVICE_PACKET_DATA_SIZE);
    DeviceReply reply;
    // The first packet that fails or is rejected ends the transfer, and those before it have
    // already reached the device.
    if (!TransactPacket(drive, packet, &reply) || reply.status != (REPLY_ACCEPTED | CMD_BOOT_CODE_PACKET)) return false;
    data += DEVICE_PACKET_DATA_SIZE;
    offset += DEVICE_PACKET_DATA_SIZE;
  }
  return true;
}

bool CommitBootCode(HANDLE drive, uint64_t length) {
  uint32_t sent = uint32_t(length), value = 0;
  // The device has to return the same length, so an accepted reply with another number still
  // fails.
  return Accepted(drive, CMD_BOOT_CODE_COMMIT, sent, &value) && value == sent;
}

bool ShowDeviceProgress(HANDLE drive, uint32_t percent) {
  return ShowProgressOnDevice(drive, percent) == DeviceAnswer::Accepted;
}

DeviceAnswer ShowProgressOnDevice(HANDLE drive, uint32_t percent) {
  bool answered = false;
  // Lost exchanges and rejections are both tried again, up to six times in all. A single reply
  // among them is enough for Rejected; NoReply means that all six exchanges failed.
  for (int attempt = 0; attempt < 6; ++attempt) {
    uint32_t status = 0, value = 0;
    if (!ExchangeCommand(drive, CMD_SHOW_PROGRESS, percent, &status, &value)) continue;
    if (status == (REPLY_ACCEPTED | CMD_SHOW_PROGRESS)) return DeviceAnswer::Accepted;
    answered = true;
  }
  return answered ? DeviceAnswer::Rejected : DeviceAnswer::NoReply;
}

// Number 2 opens \\.\PHYSICALDRIVE2. The caller closes the handle and has to test it against
// INVALID_HANDLE_VALUE.
HANDLE OpenPhysicalDrive(int number, DWORD shareMode, DWORD flags) {
  char path[32];
  std::snprintf(path, sizeof path, "\\\\.\\PHYSICALDRIVE%d", number);
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool OpenDriveAndSend(int drive, uint32_t command, uint32_t parameter) {
  // Number 0 is refused before anything is opened, so no command reaches PHYSICALDRIVE0 through
  // here.
  if (drive == 0) return false;
  HANDLE h = OpenPhysicalDrive(drive);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool sent = false;
  // A drive that fails to identify itself gets no command. The handle is closed on both paths.
  if (IdentifyDevice(h)) {
    DeviceCommandPacket packet;
    packet.command = command;
    packet.parameter = parameter;
    DevicePacketBytes out = EncodeDeviceCommandPacket(packet);
    sent = SendDeviceCommandNoReply(h, out.data(), DEVICE_PACKET_SIZE);
  }
  CloseHandle(h);
  return sent;
}

bool SendFinish(int drive) { return OpenDriveAndSend(drive, CMD_UPDATE_FINISHED, 0); }

// The low byte alone is sent, so disk 0x102 would scan disk 2.
bool SendDiskScan(int drive, uint32_t disk) { return OpenDriveAndSend(drive, CMD_SCAN_DISK, disk & 0xFF); }
