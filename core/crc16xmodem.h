// CRC-16 with polynomial 0x1021, start value 0, no reflection, no final xor: the check word of the
// factory record and of the computer-link messages.
#pragma once

#include <cstddef>
#include <cstdint>

uint16_t Crc16Xmodem(const void* bytes, size_t size);
