/*
 * Keeps the core's exam block on the factory device as a checksummed record. Saving encodes the
 * block into a local buffer and writes it between one open and close; loading reads such a buffer
 * back, and the decoder replaces the core's block only when the checksum agrees.
 */
#include "core/examclock/factoryrecord.h"

#include <cstring>

#include "core/calcstate.h"
#include "platform/hw/devices.h"
#include "platform/mirel/mirel.h"

static_assert(FACTORY_EXAM_BLOCK_BYTES == EXAM_BLOCK_BYTES);

namespace {

constexpr size_t RECORD_CRC = 0, RECORD_BLOCK = 2;
// The two checksum bytes and the 176 block bytes fill the 178-byte record with no gap.
static_assert(RECORD_BLOCK + FACTORY_EXAM_BLOCK_BYTES == FACTORY_RECORD_BYTES);

// Opens the device and its record; 0 when either fails (the device is closed again then).
mirel::Handle OpenFactory() {
  mirel::Handle h = mirel::DeviceOpen("\\\\?\\FACTORY");
  if (h == -1 || h <= 0) return 0;
  if (mirel::DeviceControl(h, hw::FACTORY_OPEN, nullptr, 0, nullptr, 0) == -1) {
    mirel::DeviceClose(h);
    return 0;
  }
  return h;
}

// Reverse of OpenFactory: the record is closed first, because that request still needs the open
// device handle.
void CloseFactory(mirel::Handle h) {
  mirel::DeviceControl(h, hw::FACTORY_CLOSE, nullptr, 0, nullptr, 0);
  mirel::DeviceClose(h);
}

}  // namespace

void EncodeFactoryRecord(const uint8_t block[FACTORY_EXAM_BLOCK_BYTES], uint8_t out[FACTORY_RECORD_BYTES]) {
  uint16_t crc = Crc16Xmodem(block, FACTORY_EXAM_BLOCK_BYTES);
  // Low byte first: a checksum of 0x1234 is stored as 0x34, 0x12.
  out[RECORD_CRC] = uint8_t(crc);
  out[RECORD_CRC + 1] = uint8_t(crc >> 8);
  std::memcpy(out + RECORD_BLOCK, block, FACTORY_EXAM_BLOCK_BYTES);
}

bool DecodeFactoryRecord(const uint8_t record[FACTORY_RECORD_BYTES], uint8_t block[FACTORY_EXAM_BLOCK_BYTES]) {
  uint16_t stored = uint16_t(record[RECORD_CRC] | record[RECORD_CRC + 1] << 8);
  // The check precedes the copy because LoadExamBlock passes the core's live block as the
  // destination.
  if (Crc16Xmodem(record + RECORD_BLOCK, FACTORY_EXAM_BLOCK_BYTES) != stored) return false;
  std::memcpy(block, record + RECORD_BLOCK, FACTORY_EXAM_BLOCK_BYTES);
  return true;
}

void SaveExamBlock(CalcState* core) {
  mirel::Handle h = OpenFactory();
  if (!h) return;
  uint8_t record[FACTORY_RECORD_BYTES];
  EncodeFactoryRecord(core->examBlock, record);
  mirel::DeviceControl(h, hw::FACTORY_WRITE, record, sizeof record, nullptr, 0);
  CloseFactory(h);
}

void LoadExamBlock(CalcState* core) {
  mirel::Handle h = OpenFactory();
  if (!h) return;
  uint8_t record[FACTORY_RECORD_BYTES];
  // The buffer starts uninitialised, so it is decoded only after the read has succeeded.
  if (mirel::DeviceControl(h, hw::FACTORY_READ, nullptr, 0, record, sizeof record) != -1)
    DecodeFactoryRecord(record, core->examBlock);
  CloseFactory(h);
}
