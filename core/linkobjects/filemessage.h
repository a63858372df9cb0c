// The byte layouts of the computer link that the core builds and reads: the 6-byte header, the
// file message that carries one object, the identity message and the backup end marker.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t LINK_HEADER_BYTES = 6;  // command, the byte 1, u32 big-endian length of the rest
constexpr uint8_t LINK_HEADER_ONE = 1;
constexpr uint8_t LINK_COMMAND_FILE = 0xF7;
constexpr uint8_t LINK_COMMAND_BACKUP_END = 0xF9;
constexpr uint8_t LINK_COMMAND_IDENTITY = 0xFA;

constexpr size_t FILE_MESSAGE_TYPE = 6;
constexpr size_t FILE_MESSAGE_NAME_LENGTH = 7;  // bytes of the name
constexpr size_t FILE_MESSAGE_CHECK_WORD = 8;   // low byte first
constexpr size_t FILE_MESSAGE_NAME = 10;
constexpr uint32_t FILE_MESSAGE_NAME_MAX_BYTES = 254;  // whole UTF-16 units in one length byte

constexpr size_t IDENTITY_MESSAGE_BYTES = 98;
constexpr size_t IDENTITY_NAME = 6;        // 64 bytes, UTF-16, zero-terminated
constexpr size_t IDENTITY_VERSION = 70;    // 8 bytes
constexpr size_t IDENTITY_BUILD = 78;      // u32 little-endian
constexpr size_t IDENTITY_OS_TEXT = 82;    // 16 bytes, at most 15 characters, zero-padded
constexpr uint32_t IDENTITY_BUILD_NUMBER = 5106;
constexpr size_t IDENTITY_OS_TEXT_BYTES = 16;

// The big-endian length of the rest of the message (bytes 2 to 5).
uint32_t LinkMessageLength(const uint8_t* message);
void MakePcLinkHeader(uint8_t* message, uint8_t command, uint32_t length);

// CRC-16 (0x1021, start 0) over the first L bytes from the command byte, L the header length,
// with bytes 8 and 9 taken as 0; the message must hold max(L, 10) bytes. Alias SealFileMessage
// when stored: StoreCheckWord writes it at byte 8, low byte first.
uint16_t ComputeCheckWord(const uint8_t* message);
void StoreCheckWord(uint8_t* message);

// A new heap message (MemAlloc) with its header, type, name length, check word 0 and UTF-16 name
// (cut to 127 units); the payload of payloadLength bytes follows at FileMessagePayloadOffset and is
// the caller's to fill. *size gets the message's size. Null when the heap is full.
uint8_t* BuildFileMessage(const char16_t* name, uint8_t type, uint32_t payloadLength, size_t* size);

// What a received file message holds, every length checked against what arrived.
struct FileMessageView {
  uint8_t type;
  const uint8_t* name;  // nameBytes of UTF-16 (little-endian), no terminator
  uint32_t nameBytes;
  const uint8_t* payload;
  uint32_t payloadBytes;
};
// False when the message is shorter than its header says, the header length cannot hold the
// name, or the name length is 0, odd or above 254.
bool ParseFileMessage(const uint8_t* message, size_t received, FileMessageView* view);

// The 98-byte identity message: calculator name, version bytes, build number, OS text.
void BuildIdentityMessage(const char16_t* calculatorName, const char* osText, uint8_t out[IDENTITY_MESSAGE_BYTES]);
// The 6-byte backup end marker.
void BuildBackupEndMarker(uint8_t out[LINK_HEADER_BYTES]);
