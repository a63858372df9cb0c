// Hamming codes of the NAND controllers. Over a block of bytes, LP(2k+1) is the parity of every bit of
// the bytes whose index has bit k set and LP(2k) of those whose index has it clear; CP0 to CP5 are the
// column parities of bits 0,2,4,6 / 1,3,5,7 / 0,1,4,5 / 2,3,6,7 / 0,1,2,3 / 4,5,6,7 over the block.
#pragma once

#include <cstddef>
#include <cstdint>

struct HammingParities {
  uint32_t lines = 0;   // bit i holds LPi (two per index bit)
  uint8_t columns = 0;  // bit i holds CPi
};

// The parities of a block whose size is a power of two.
HammingParities ComputeHammingParities(const uint8_t* block, size_t size);

// Toshiba 2-bit, per 256-byte half, every bit inverted: LP0-LP7, LP8-LP15, then bits 0-1 set and CP0-CP5.
void SmartMediaHammingCode(const uint8_t* half, uint8_t code[3]);
// Samsung 2-bit, over 512 bytes, every bit inverted: LP0-LP7, LP8-LP15, then LP16, LP17 and CP0-CP5.
void Samsung2BitHammingCode(const uint8_t* sector, uint8_t code[3]);
// Winbond 2-bit, per 256-byte half, not inverted: CP0-CP5 and LP0-LP9 as a little-endian 16-bit value,
// then LP10-LP15 in bits 0-5 of the third byte.
void Winbond22BitHammingCode(const uint8_t* half, uint8_t code[3]);
// Winbond 4-bit slot code over 16 bytes, every bit inverted: bits 0-1 set and CP0-CP5, then LP0-LP7.
void WinbondSlotHammingCode(const uint8_t* slot, uint8_t code[2]);
