// The vendor command protocol: 264-byte command packets sent to the device in one SCSI
// pass-through request and 264-byte replies fetched with a second one, on an open drive handle.
#pragma once

#include <array>
#include <cstdint>

#include "tools/pcflasher/platform/win32.h"

inline constexpr DWORD DEVICE_PACKET_SIZE = 264;
inline constexpr uint32_t DEVICE_PACKET_DATA_SIZE = 256;

inline constexpr uint32_t CMD_IDENTIFY = 0xBECD;
inline constexpr uint32_t CMD_DRIVE_INDEX = 0xBEC5;
inline constexpr uint32_t CMD_BOOT_CODE_PACKET = 0xBEC6;
inline constexpr uint32_t CMD_BOOT_CODE_COMMIT = 0xBEC7;
inline constexpr uint32_t CMD_SHOW_PROGRESS = 0xBEDC;
inline constexpr uint32_t CMD_UPDATE_FINISHED = 0xBEC1;
inline constexpr uint32_t CMD_SCAN_DISK = 0xBEC2;

// An accepted command is answered with this bit OR the command code.
inline constexpr uint32_t REPLY_ACCEPTED = 0x80000000;

inline constexpr uint8_t CDB_SEND_PACKET = 0x88;
inline constexpr uint8_t CDB_FETCH_REPLY = 0x89;
inline constexpr UCHAR CDB_LENGTH = 10;
inline constexpr ULONG OUT_PHASE_TIMEOUT_S = 4;
inline constexpr ULONG IN_PHASE_TIMEOUT_S = 2;
inline constexpr DWORD PHASE_PAUSE_MS = 20;

// The identify handshake of the simulated device of the tests: no real device's pair is known, so
// only that device identifies.
inline constexpr uint32_t SIMULATED_DEVICE_IDENTIFY_CHALLENGE = 0x5EC0A11E;
inline constexpr uint32_t SIMULATED_DEVICE_IDENTIFY_ANSWER = 0xA5C3E10F;

// The packet offset field has 16 bits: boot code ends at this byte.
inline constexpr uint32_t BOOT_CODE_LIMIT = 65536;

// QueryDriveIndex results.
inline constexpr int DRIVE_INDEX_MATCH = 0;
inline constexpr int DRIVE_INDEX_UNKNOWN = 11;
inline constexpr int DRIVE_INDEX_OTHER = 12;

struct DeviceCommandPacket {
  uint32_t command = 0;
  uint32_t parameter = 0;
  std::array<uint8_t, DEVICE_PACKET_DATA_SIZE> data{};
};

struct DeviceReply {
  uint32_t status = 0;
  uint32_t value = 0;
  std::array<uint8_t, DEVICE_PACKET_DATA_SIZE> unused{};
};

using DevicePacketBytes = std::array<uint8_t, DEVICE_PACKET_SIZE>;
DevicePacketBytes EncodeDeviceCommandPacket(const DeviceCommandPacket& packet);
DeviceCommandPacket DecodeDeviceCommandPacket(const DevicePacketBytes& bytes);
DevicePacketBytes EncodeDeviceReply(const DeviceReply& reply);
DeviceReply DecodeDeviceReply(const DevicePacketBytes& bytes);

// One command with a reply: the OUT phase, 20 ms, the IN phase into `reply` (zeroed first). True
// when both phases went through; an invalid handle fails at once.
bool TransactDeviceCommand(HANDLE drive, const void* packet, DWORD outLength, void* reply, DWORD inLength);
// The OUT phase alone, then 20 ms whatever its outcome.
bool SendDeviceCommandNoReply(HANDLE drive, const void* packet, DWORD length);
// Sends `command` with `parameter` (data zero) and hands back the reply's words.
bool ExchangeCommand(HANDLE drive, uint32_t command, uint32_t parameter, uint32_t* status, uint32_t* value);

bool IdentifyDevice(HANDLE drive);
// DRIVE_INDEX_MATCH, DRIVE_INDEX_OTHER or DRIVE_INDEX_UNKNOWN.
int QueryDriveIndex(HANDLE drive, uint32_t index);
// One piece of boot code at byte `offset` of the whole, as whole 256-byte packets. False without
// sending when the piece is under 256 bytes or reaches past BOOT_CODE_LIMIT.
bool SendBootCodePackets(HANDLE drive, const uint8_t* data, uint32_t length, uint32_t offset);
bool CommitBootCode(HANDLE drive, uint64_t length);
bool ShowDeviceProgress(HANDLE drive, uint32_t percent);

// What became of a command that was tried several times: a device that rejects it is still there;
// one that gave no reply to any attempt is gone.
enum class DeviceAnswer { Accepted, Rejected, NoReply };
DeviceAnswer ShowProgressOnDevice(HANDLE drive, uint32_t percent);

// Opens "\\.\PHYSICALDRIVE<number>" as the protocol does (read and write, shared, write-through,
// no buffering, random access); INVALID_HANDLE_VALUE when it can't. A writer passes FILE_SHARE_READ
// alone for a handle of its own, which a mounted block device refuses; a reader passes
// FILE_FLAG_RANDOM_ACCESS alone for a buffered handle.
inline constexpr DWORD PROTOCOL_DRIVE_SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE;
inline constexpr DWORD PROTOCOL_DRIVE_FLAGS = FILE_FLAG_WRITE_THROUGH | FILE_FLAG_NO_BUFFERING | FILE_FLAG_RANDOM_ACCESS;
HANDLE OpenPhysicalDrive(int number, DWORD shareMode = PROTOCOL_DRIVE_SHARING, DWORD flags = PROTOCOL_DRIVE_FLAGS);
bool OpenDriveAndSend(int drive, uint32_t command, uint32_t parameter);
bool SendFinish(int drive);
bool SendDiskScan(int drive, uint32_t disk);
