// The two 8-byte forms of a real: PackedReal, the stored real of matrices, data columns and app
// records, and CasFloat, the CAS library's float as this engine encodes it.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// PackedReal: one 64-bit word; stored little-endian (low 32-bit word at the lower address).
//   bits 60-63 kind nibble: 0 positive finite (and zero), 9 negative finite; any other n is kind
//              n - 4 (6 plus infinity, 2 minus infinity, 4 undefined, 7 the reserved kind 3)
//   bits 12-59 BCD digits d14 ... d3          bits 0-11 exponent, signed 12-bit
struct PackedReal {
  uint64_t word;
  uint32_t Low() const { return static_cast<uint32_t>(word); }
  uint32_t High() const { return static_cast<uint32_t>(word >> 32); }
};
static_assert(sizeof(PackedReal) == 8);

inline constexpr uint32_t PACKED_NIBBLE_POSITIVE = 0;
inline constexpr uint32_t PACKED_NIBBLE_NEGATIVE = 9;
inline constexpr uint32_t PACKED_NIBBLE_UNDEFINED = 4;
// An empty cell or table entry: kind nibble 4 (words 0, 0x40000000). All-zero bytes are +0.
inline constexpr PackedReal kPackedEmpty{0x4000000000000000ull};

// Kind, digits and exponent of a packed word into out; type byte exactly 0x10, guard digits zero,
// reference-count bytes left as they were.
void PackedToBcd(uint32_t low, uint32_t high, BcdReal* out);
void PackedToBcd(PackedReal packed, BcdReal* out);
// Rounds a copy of x to 12 digits and packs it. Special values keep their digits and the low
// 12 bits of their exponent; readers use only the nibble for them.
uint64_t BcdToPacked(const BcdReal* x);
// PackedToBcd into a fresh record (reference count 0).
BcdReal LoadPackedReal(PackedReal packed);

// Byte image of a stored packed real (8 bytes, little-endian).
void PackedRealToBytes(PackedReal packed, uint8_t bytes[8]);
PackedReal PackedRealFromBytes(const uint8_t bytes[8]);

// CasFloat: two 32-bit words, low word first.
//   low  bits 0-7 type tag 21, bits 8-27 digits d7 ... d3, bits 28-31 digit d8
//   high bit 31 set for kind 1; bits 21-30 exponent + 512 (mod 1024); bits 14-20, 7-13, 0-6 the
//        digit pairs d14 d13, d12 d11, d10 d9 as binary numbers 0 ... 99
struct CasFloat {
  uint32_t low;
  uint32_t high;
};
static_assert(sizeof(CasFloat) == 8);

inline constexpr uint32_t CAS_FLOAT_TAG = 21;
inline constexpr uint32_t CAS_FLOAT_PLUS_INFINITY = 0xFFE00000u;  // high words of the specials
inline constexpr uint32_t CAS_FLOAT_MINUS_INFINITY = 0x7FE00000u;
inline constexpr uint32_t CAS_FLOAT_UNDEFINED = 0x00000000u;      // any high word 0 reads as undefined
inline constexpr uint32_t CAS_FLOAT_ZERO = 0x80000000u;

// x as a CasFloat: digits d14 ... d3 (guard digits dropped, not rounded); an exponent above 499
// becomes 9.99999999999E499 of x's sign, one below -499 becomes zero. Sign bit only for kind 1.
CasFloat BcdToCasFloat(const BcdReal* x);
// The four special high words give the constants; otherwise kind 1 or -1 from bit 31, type
// byte's high nibble 0x1 (low nibble and reference count kept).
void CasFloatToBcd(uint32_t low, uint32_t high, BcdReal* out);
void CasFloatToBcd(CasFloat f, BcdReal* out);
void IntToCasFloat(CasFloat* out, int32_t n);
// a + b through the engine, rounded to 12 digits.
CasFloat CasFloatAdd(CasFloat a, CasFloat b);
// RoundToDigits(x, n, mode) of the value (mode bit 0 significant digits, bit 1 truncate).
CasFloat CasFloatRoundDigits(CasFloat x, int n, int mode);
// ParseBcdText into a zeroed record, BcdRound12 keeping the type byte, then BcdToCasFloat.
CasFloat ParseCasNumber(const char* text, const char** endOut, int requireEnd, char decimalSeparator,
                        char groupSeparator);
