// The factory record on the device "\\?\FACTORY": the exam block kept outside the flash folder, so
// that a reset of the calculator program does not end a running exam.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/crc16xmodem.h"

class CalcState;

constexpr size_t FACTORY_EXAM_BLOCK_BYTES = 176;
constexpr size_t FACTORY_RECORD_BYTES = 2 + FACTORY_EXAM_BLOCK_BYTES;  // CRC, then the block
static_assert(FACTORY_RECORD_BYTES == 178);

// The record: u16 little-endian CRC of the block at 0, the 176 bytes at 2.
void EncodeFactoryRecord(const uint8_t block[FACTORY_EXAM_BLOCK_BYTES], uint8_t out[FACTORY_RECORD_BYTES]);
// False, and block untouched, when the stored CRC is not that of the 176 bytes.
bool DecodeFactoryRecord(const uint8_t record[FACTORY_RECORD_BYTES], uint8_t block[FACTORY_EXAM_BLOCK_BYTES]);

// Writes the core's active exam block as the record. A device that cannot be opened leaves it
// unsaved, silently.
void SaveExamBlock(CalcState* core);
// Reads the record; a good CRC puts its block over the core's active exam block, anything else
// keeps the block as it is.
void LoadExamBlock(CalcState* core);
