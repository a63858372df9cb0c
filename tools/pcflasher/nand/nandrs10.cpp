/*
 * Encodes a sector as 512 ten-bit symbols with one of two Reed-Solomon coders built at compile
 * time, then packs the eight parity symbols into ten bytes. The two forms differ in their roots,
 * in how a byte becomes a symbol and in byte order.
 */
#include "tools/pcflasher/nand/nandrs10.h"

#include "tools/pcflasher/nand/nandrs.h"

namespace {

constexpr unsigned kFieldPoly = 0x409;
constexpr int kRoots = 8;

constexpr NandRsCoder<10> MakeCoder(int firstRoot) {
  NandRsCoder<10> c;
  // The result can be ignored: nroots is set last, so a failed build leaves it 0 and the
  // static_assert stops compilation.
  BuildNandRsCoder<10>(kFieldPoly, firstRoot, kRoots, c);
  return c;
}

constexpr NandRsCoder<10> kToshiba = MakeCoder(1);
constexpr NandRsCoder<10> kWinbond = MakeCoder(508);
static_assert(kToshiba.nroots == kRoots && kWinbond.nroots == kRoots, "x^10 + x^3 + 1 is primitive");

// The Winbond controller keeps each element u in a 10-bit cell as u XOR (u >> 7); the map is its own inverse.
constexpr uint16_t CellForm(uint16_t u) { return static_cast<uint16_t>(u ^ (u >> 7)); }

}  // namespace

void ToshibaRsCode(const uint8_t* sector, uint8_t code[10]) {
  uint16_t symbols[512], parity[kRoots];
  for (int i = 0; i < 512; ++i) symbols[i] = sector[i];
  NandRsParity(kToshiba, symbols, 512, parity);
  unsigned __int128 bits = 0;
  for (int j = kRoots - 1; j >= 0; --j) bits = (bits << 10) | parity[j];
  for (int i = 0; i < 10; ++i) code[i] = static_cast<uint8_t>(bits >> (8 * (9 - i)));
}

void WinbondRsCode(const uint8_t* sector, uint8_t code[10]) {
  uint16_t symbols[512], parity[kRoots];
  // Byte 0xFF becomes 0x3FC, and 0x3FC ^ (0x3FC >> 7) = 0x3FC ^ 7 = 0x3FB.
  for (int i = 0; i < 512; ++i) symbols[i] = CellForm(static_cast<uint16_t>(sector[i] << 2));
  NandRsParity(kWinbond, symbols, 512, parity);
  unsigned __int128 bits = 0;
  for (int j = kRoots - 1; j >= 0; --j) bits = (bits << 10) | CellForm(parity[j]);
  for (int i = 0; i < 10; ++i) code[i] = static_cast<uint8_t>(bits >> (8 * i));
}
