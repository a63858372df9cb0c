/*
 * Computes BCH remainders with a shift register that takes a whole byte per step. The step tables
 * of both generators are built at compile time; a 512-byte sector runs through one of them and the
 * final register is stored high byte first.
 */
#include "tools/pcflasher/nand/nandbch.h"

#include <array>

namespace {

using u128 = unsigned __int128;

constexpr uint64_t kG53 = 0x3CF650C4FC8BFDull;
constexpr u128 kG104 = (u128{0x115F914E07Bull} << 64) | 0x0C138741C5C4FB23ull;

// The shift register steps a byte at a time: step[t] = t(x)·x^n mod g(x).
template <typename Reg, int N>
struct BchStepTable {
  static constexpr Reg kMask = (Reg{1} << N) - 1;
  std::array<Reg, 256> step{};

  constexpr explicit BchStepTable(Reg generator) {
    // The x^n term is left out because the mask already drops the bit it would cancel.
    const Reg low = generator & kMask;
    for (unsigned t = 0; t < 256; ++t) {
      Reg r = 0;
      for (int bit = 7; bit >= 0; --bit) {
        const bool feedback = (((r >> (N - 1)) & 1) != 0) != (((t >> bit) & 1) != 0);
        r = (r << 1) & kMask;
        if (feedback) r ^= low;
      }
      step[t] = r;
    }
  }

  constexpr Reg Remainder(const uint8_t* sector) const {
    Reg r = 0;
    // The byte about to leave the register is XORed with the data byte before the lookup, which
    // supplies the factor x^n without feeding extra zero bits.
    for (int i = 0; i < 512; ++i) r = ((r << 8) & kMask) ^ step[static_cast<uint8_t>((r >> (N - 8)) ^ sector[i])];
    return r;
  }
};

constexpr BchStepTable<uint64_t, 53> kBch53(kG53);
constexpr BchStepTable<u128, 104> kBch104(kG104);

template <typename Reg>
void StoreBigEndian(Reg value, uint8_t* out, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

}  // namespace

void Bch53Code(const uint8_t* sector, uint8_t code[7]) { StoreBigEndian(kBch53.Remainder(sector) << 3, code, 7); }

void Bch104Code(const uint8_t* sector, uint8_t code[13]) { StoreBigEndian(kBch104.Remainder(sector), code, 13); }
