/*
 * Builds and reads the byte messages of the computer link. Every builder starts from
 * MakePcLinkHeader, whose length counts the bytes after the six-byte header. For a file message
 * the order is BuildFileMessage, the caller's payload, then StoreCheckWord, because the check word
 * can cover payload bytes too. ParseFileMessage goes the other way and returns pointers into the
 * received bytes, so the view lasts only as long as they do.
 */
#include "core/linkobjects/filemessage.h"

#include <cstring>

#include "core/crc16xmodem.h"
#include "core/memory.h"
#include "core/stringutil.h"

namespace {

constexpr uint8_t kVersionBytes[8] = {0x00, 0x00, 0x00, 0x00, 0x13, 0x20, 0x13, 0x78};
// 127 units are 254 bytes, the largest even count that the one-byte name length can hold.
constexpr size_t SENT_NAME_MAX_UNITS = 127;

}  // namespace

uint32_t LinkMessageLength(const uint8_t* message) { return ReadU32Be(message + 2); }

void MakePcLinkHeader(uint8_t* message, uint8_t command, uint32_t length) {
  message[0] = command;
  message[1] = LINK_HEADER_ONE;
  message[2] = uint8_t(length >> 24);
  message[3] = uint8_t(length >> 16);
  message[4] = uint8_t(length >> 8);
  message[5] = uint8_t(length);
}

uint16_t ComputeCheckWord(const uint8_t* message) {
  // The span is L bytes from byte 0, while the message has L + 6. With a 4-byte name and a 10-byte
  // payload, L is 18: bytes 0 to 17 are summed and 18 to 23 are not.
  uint32_t span = LinkMessageLength(message);
  // The span with the check word taken as 0: the leading bytes, two zeros, then the rest.
  uint8_t head[FILE_MESSAGE_NAME];
  size_t headBytes = span < sizeof head ? span : sizeof head;
  std::memcpy(head, message, headBytes);
  if (headBytes > FILE_MESSAGE_CHECK_WORD) head[FILE_MESSAGE_CHECK_WORD] = 0;
  if (headBytes > FILE_MESSAGE_CHECK_WORD + 1) head[FILE_MESSAGE_CHECK_WORD + 1] = 0;
  if (span <= sizeof head) return Crc16Xmodem(head, headBytes);
  // The received message stays untouched: the span is checked in a copy.
  auto* whole = static_cast<uint8_t*>(MemAlloc(span));
  if (!whole) return 0;
  std::memcpy(whole, head, sizeof head);
  std::memcpy(whole + sizeof head, message + sizeof head, span - sizeof head);
  uint16_t crc = Crc16Xmodem(whole, span);
  MemFree(whole);
  return crc;
}

void StoreCheckWord(uint8_t* message) {
  uint16_t crc = ComputeCheckWord(message);
  // Low byte first, unlike the big-endian header length: 0x1234 is stored as 34 12.
  message[FILE_MESSAGE_CHECK_WORD] = uint8_t(crc);
  message[FILE_MESSAGE_CHECK_WORD + 1] = uint8_t(crc >> 8);
}

uint8_t* BuildFileMessage(const char16_t* name, uint8_t type, uint32_t payloadLength, size_t* size) {
  size_t units = name ? WideLength(name) : 0;
  if (units > SENT_NAME_MAX_UNITS) units = SENT_NAME_MAX_UNITS;
  size_t nameBytes = 2 * units;
  size_t total = FILE_MESSAGE_NAME + nameBytes + payloadLength;
  if (total - LINK_HEADER_BYTES > UINT32_MAX) return nullptr;
  auto* m = static_cast<uint8_t*>(MemAlloc(total));
  if (!m) return nullptr;
  std::memset(m, 0, total);
  MakePcLinkHeader(m, LINK_COMMAND_FILE, uint32_t(total - LINK_HEADER_BYTES));
  m[FILE_MESSAGE_TYPE] = type;
  m[FILE_MESSAGE_NAME_LENGTH] = uint8_t(nameBytes);
  for (size_t i = 0; i < units; ++i) {
    m[FILE_MESSAGE_NAME + 2 * i] = uint8_t(name[i]);
    m[FILE_MESSAGE_NAME + 2 * i + 1] = uint8_t(name[i] >> 8);
  }
  if (size) *size = total;
  return m;
}

bool ParseFileMessage(const uint8_t* message, size_t received, FileMessageView* view) {
  if (!message || received < FILE_MESSAGE_NAME) return false;
  uint64_t length = LinkMessageLength(message);
  // The 64-bit sum cannot wrap, even for a length near 2^32; extra bytes after the message are
  // accepted.
  if (LINK_HEADER_BYTES + length > received) return false;
  uint32_t n = message[FILE_MESSAGE_NAME_LENGTH];
  if (n == 0 || (n & 1) || n > FILE_MESSAGE_NAME_MAX_BYTES) return false;
  // The 4 counts type, name length and check word, bytes 6 to 9. With length 18 and a 4-byte name
  // the payload is 10 bytes.
  if (length < uint64_t(n) + 4) return false;
  view->type = message[FILE_MESSAGE_TYPE];
  view->name = message + FILE_MESSAGE_NAME;
  view->nameBytes = n;
  view->payload = message + FILE_MESSAGE_NAME + n;
  view->payloadBytes = uint32_t(length - n - 4);
  return true;
}

void BuildIdentityMessage(const char16_t* calculatorName, const char* osText, uint8_t out[IDENTITY_MESSAGE_BYTES]) {
  std::memset(out, 0, IDENTITY_MESSAGE_BYTES);
  MakePcLinkHeader(out, LINK_COMMAND_IDENTITY, IDENTITY_MESSAGE_BYTES - LINK_HEADER_BYTES);
  // At most 31 units, so the field keeps its terminator.
  for (size_t i = 0; calculatorName && i < 31 && calculatorName[i]; ++i) {
    out[IDENTITY_NAME + 2 * i] = uint8_t(calculatorName[i]);
    out[IDENTITY_NAME + 2 * i + 1] = uint8_t(calculatorName[i] >> 8);
  }
  std::memcpy(out + IDENTITY_VERSION, kVersionBytes, sizeof kVersionBytes);
  WriteU32Le(IDENTITY_BUILD_NUMBER, out + IDENTITY_BUILD);
  // Stopping at 15 bytes keeps the last of the 16 at the zero set above.
  for (size_t i = 0; osText && i < IDENTITY_OS_TEXT_BYTES - 1 && osText[i]; ++i)
    out[IDENTITY_OS_TEXT + i] = uint8_t(osText[i]);
}

// With length 0 the header is the whole message.
void BuildBackupEndMarker(uint8_t out[LINK_HEADER_BYTES]) { MakePcLinkHeader(out, LINK_COMMAND_BACKUP_END, 0); }
