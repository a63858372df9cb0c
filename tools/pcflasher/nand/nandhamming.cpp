/*
 * Gathers the line and column parities of a block in one pass and packs them into the byte layouts
 * of the different controllers. The pass keeps just three running XORs, from which
 * ComputeHammingParities derives the full set; the packers differ in bit order and in whether they
 * invert.
 */
#include "tools/pcflasher/nand/nandhamming.h"

namespace {

constexpr uint8_t kColumnMasks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};

int Parity(unsigned v) { return __builtin_parity(v); }

}  // namespace

HammingParities ComputeHammingParities(const uint8_t* block, size_t size) {
  // The odd line parities are the index bits of the XOR of the indexes of odd bytes; each even one
  // is its partner XOR the block's overall parity.
  unsigned oddIndexes = 0, overall = 0, columns = 0;
  for (size_t i = 0; i < size; ++i) {
    columns ^= block[i];
    const unsigned odd = static_cast<unsigned>(Parity(block[i]));
    // The mask is all ones for an odd byte and 0 for an even one. Odd bytes at indexes 5 and 6
    // leave 5 ^ 6 = 3.
    oddIndexes ^= static_cast<unsigned>(i) & (0u - odd);  // without a branch: random data would mispredict
    overall ^= odd;
  }
  HammingParities p;
  for (unsigned k = 0; (size_t{1} << k) < size; ++k) {
    // With that 3 and an even overall parity, k = 0 and k = 1 each set both of their bits, giving
    // lines = 0x0F.
    const unsigned set = (oddIndexes >> k) & 1;
    p.lines |= (set ^ overall) << (2 * k);
    p.lines |= set << (2 * k + 1);
  }
  for (int c = 0; c < 6; ++c) p.columns |= Parity(columns & kColumnMasks[c]) << c;
  return p;
}

void SmartMediaHammingCode(const uint8_t* half, uint8_t code[3]) {
  const HammingParities p = ComputeHammingParities(half, 256);
  // A block of 0xFF bytes has even parity throughout, so inversion turns its code into 0xFF bytes
  // as well.
  code[0] = static_cast<uint8_t>(~p.lines);
  code[1] = static_cast<uint8_t>(~(p.lines >> 8));
  code[2] = static_cast<uint8_t>(~(p.columns << 2));
}

void Samsung2BitHammingCode(const uint8_t* sector, uint8_t code[3]) {
  const HammingParities p = ComputeHammingParities(sector, 512);
  code[0] = static_cast<uint8_t>(~p.lines);
  code[1] = static_cast<uint8_t>(~(p.lines >> 8));
  code[2] = static_cast<uint8_t>(~(((p.lines >> 16) & 0x03) | (p.columns << 2)));
}

void Winbond22BitHammingCode(const uint8_t* half, uint8_t code[3]) {
  const HammingParities p = ComputeHammingParities(half, 256);
  const unsigned low = p.columns | ((p.lines & 0x3FF) << 6);
  code[0] = static_cast<uint8_t>(low);
  code[1] = static_cast<uint8_t>(low >> 8);
  code[2] = static_cast<uint8_t>((p.lines >> 10) & 0x3F);
}

void WinbondSlotHammingCode(const uint8_t* slot, uint8_t code[2]) {
  const HammingParities p = ComputeHammingParities(slot, 16);
  code[0] = static_cast<uint8_t>(~(p.columns << 2));
  code[1] = static_cast<uint8_t>(~p.lines);
}
