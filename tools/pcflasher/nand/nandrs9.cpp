#include "tools/pcflasher/nand/nandrs9.h"

void SigmatelRsCode(const NandRs9Coder& coder, const uint8_t* bytes, size_t size, uint8_t* code) {
  // Least significant bit first: bytes fill an accumulator from the top, symbols leave from the bottom.
  uint16_t symbols[(512 * 8 + 8) / 9];
  int count = 0;
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < size; ++i) {
    acc |= static_cast<uint32_t>(bytes[i]) << bits;
    bits += 8;
    if (bits >= 9) {
      symbols[count++] = static_cast<uint16_t>(acc & 0x1FF);
      acc >>= 9;
      bits -= 9;
    }
  }
  if (bits > 0) symbols[count++] = static_cast<uint16_t>(acc);  // the last symbol's high bits are 0

  uint16_t parity[NAND_RS_MAX_ROOTS];
  NandRsParity(coder, symbols, count, parity);

  int out = 0;
  acc = 0;
  bits = 0;
  for (int j = coder.nroots - 1; j >= 0; --j) {
    acc |= static_cast<uint32_t>(parity[j]) << bits;
    for (bits += 9; bits >= 8; bits -= 8, acc >>= 8) code[out++] = static_cast<uint8_t>(acc);
  }
  if (bits > 0) code[out] = static_cast<uint8_t>(acc);
}
