/*
 * Converts reals between the working BcdReal form and two 64-bit encodings of twelve significant
 * digits. PackedReal keeps its digits as BCD nibbles, so that conversion is masking and shifting,
 * while CasFloat squeezes its six leading digits into three 7-bit binary pairs through a lookup
 * table. CasFloat arithmetic, rounding and parsing run on BcdReal and are encoded again at the
 * end. Both encoders have room for only twelve digits, so rounding has to come before the digits
 * are packed.
 */
#include "numbers/packed.h"

#include "numbers/conversions.h"
#include "numbers/numbertext.h"

namespace {

// Binary 0 ... 99 to its BCD byte and back; a pair above 99 (never written by the engine) reads
// as 99.
struct PairTables {
  uint8_t toBcd[100];
  uint8_t fromBcd[256];
};

constexpr PairTables MakePairTables() {
  PairTables t{};
  // Bytes that are not two decimal digits, such as 0x1A, keep this 0.
  for (int i = 0; i < 256; ++i) t.fromBcd[i] = 0;
  for (int i = 0; i < 100; ++i) {
    // For example 42 becomes 0x42, and the next line maps 0x42 back to 42.
    t.toBcd[i] = static_cast<uint8_t>(((i / 10) << 4) | (i % 10));
    t.fromBcd[t.toBcd[i]] = static_cast<uint8_t>(i);
  }
  return t;
}

constexpr PairTables kPairs = MakePairTables();

// The 7-bit fields can hold up to 127 but the table has 100 entries, so the clamp keeps the index
// in range.
uint64_t PairToBcd(uint32_t binary) { return kPairs.toBcd[binary > 99 ? 99 : binary]; }

// The mask lets callers pass a shifted mantissa with higher digits still attached.
uint32_t BcdToPair(uint64_t bcdByte) { return kPairs.fromBcd[bcdByte & 0xFF]; }

constexpr uint64_t kPackedDigitsMask = 0x0FFFFFFFFFFFF000ull;  // d14 ... d3

}  // namespace

void PackedToBcd(uint32_t low, uint32_t high, BcdReal* out) {
  uint32_t nibble = high >> 28;
  int8_t kind;
  if (nibble == PACKED_NIBBLE_POSITIVE)
    kind = BCD_KIND_POSITIVE;
  else if (nibble == PACKED_NIBBLE_NEGATIVE)
    kind = BCD_KIND_NEGATIVE;
  else
    kind = static_cast<int8_t>(static_cast<int>(nibble) - 4);
  out->kind = kind;
  out->typeByte = 0x10;
  out->mantissa = (static_cast<uint64_t>(high & 0x0FFFFFFFu) << 32) | (low & 0xFFFFF000u);
  int32_t e = static_cast<int32_t>(low & 0xFFFu);
  // Sign-extends the 12-bit exponent: 0xFFE is 4094, less 4096 gives -2.
  if (e & 0x800) e -= 0x1000;
  out->exponent = e;
}

void PackedToBcd(PackedReal packed, BcdReal* out) { PackedToBcd(packed.Low(), packed.High(), out); }

uint64_t BcdToPacked(const BcdReal* x) {
  BcdReal copy = *x;
  // Rounds a copy, since x is const; the mask below would otherwise simply cut the digits under
  // d3.
  BcdRound12(0, &copy, 0);
  uint64_t nibble;
  if (copy.kind == BCD_KIND_POSITIVE)
    nibble = PACKED_NIBBLE_POSITIVE;
  else if (copy.kind == BCD_KIND_NEGATIVE)
    nibble = PACKED_NIBBLE_NEGATIVE;
  else
    nibble = static_cast<uint64_t>((copy.kind + 4) & 0xF);
  return (nibble << 60) | (copy.mantissa & kPackedDigitsMask) |
         (static_cast<uint64_t>(static_cast<uint32_t>(copy.exponent)) & 0xFFFu);
}

BcdReal LoadPackedReal(PackedReal packed) {
  BcdReal r{};
  PackedToBcd(packed, &r);
  return r;
}

void PackedRealToBytes(PackedReal packed, uint8_t bytes[8]) {
  // Least significant byte first, whatever the byte order of the host.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(packed.word >> (8 * i));
}

PackedReal PackedRealFromBytes(const uint8_t bytes[8]) {
  uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = (w << 8) | bytes[i];
  return PackedReal{w};
}

CasFloat BcdToCasFloat(const BcdReal* x) {
  switch (x->kind) {
    case BCD_KIND_PLUS_INFINITY: return CasFloat{CAS_FLOAT_TAG, CAS_FLOAT_PLUS_INFINITY};
    case BCD_KIND_MINUS_INFINITY: return CasFloat{CAS_FLOAT_TAG, CAS_FLOAT_MINUS_INFINITY};
    case BCD_KIND_UNDEFINED: return CasFloat{CAS_FLOAT_TAG, CAS_FLOAT_UNDEFINED};
    default: break;
  }
  // Tests d8 and above only, so a nonzero mantissa must have its leading digits in place or it
  // turns into zero.
  if (!BcdIsFinite(x) || (x->mantissa >> 32) == 0) return CasFloat{CAS_FLOAT_TAG, CAS_FLOAT_ZERO};
  // The exponent field holds ten bits: clamp to the user range first so that a working-range
  // value cannot wrap into a small one.
  uint64_t m = x->mantissa;
  int32_t e = x->exponent;
  if (e > BCD_USER_EXPONENT_MAX) {
    e = BCD_USER_EXPONENT_MAX;
    m = BCD_NINES_12;
  } else if (e < BCD_USER_EXPONENT_MIN) {
    // Too small becomes zero, whereas too large keeps its sign and takes twelve nines.
    return CasFloat{CAS_FLOAT_TAG, CAS_FLOAT_ZERO};
  }
  // Low word: tag in bits 0-7, d7 to d3 in bits 8-27, d8 in bits 28-31.
  uint32_t low = CAS_FLOAT_TAG | (static_cast<uint32_t>((m >> 12) & 0xFFFFF) << 8) |
                 (static_cast<uint32_t>((m >> 32) & 0xF) << 28);
  // Bit 31 is set for positive values. The exponent is stored plus 512, so 3 is held as 515,
  // followed by the pairs d14 d13, d12 d11 and d10 d9.
  uint32_t high = (x->kind == BCD_KIND_POSITIVE ? 0x80000000u : 0u) |
                  ((static_cast<uint32_t>(e + 512) & 0x3FFu) << 21) | (BcdToPair(m >> 52) << 14) |
                  (BcdToPair(m >> 44) << 7) | BcdToPair(m >> 36);
  return CasFloat{low, high};
}

void CasFloatToBcd(uint32_t low, uint32_t high, BcdReal* out) {
  // Specials are recognised by the high word alone and must be caught before their bits are
  // decoded as exponent and digits.
  switch (high) {
    case CAS_FLOAT_PLUS_INFINITY: *out = kBcdPlusInfinity; return;
    case CAS_FLOAT_MINUS_INFINITY: *out = kBcdMinusInfinity; return;
    case CAS_FLOAT_UNDEFINED: *out = kBcdUndefined; return;
    case CAS_FLOAT_ZERO: *out = kBcdZero; return;
    default: break;
  }
  out->exponent = static_cast<int32_t>((high >> 21) & 0x3FFu) - 512;
  out->mantissa = (PairToBcd((high >> 14) & 0x7F) << 52) | (PairToBcd((high >> 7) & 0x7F) << 44) |
                  (PairToBcd(high & 0x7F) << 36) | (static_cast<uint64_t>(low >> 28) << 32) |
                  (static_cast<uint64_t>((low >> 8) & 0xFFFFF) << 12);
  out->kind = (high & 0x80000000u) ? BCD_KIND_POSITIVE : BCD_KIND_NEGATIVE;
  out->typeByte = static_cast<uint8_t>((out->typeByte & 0x0F) | 0x10);
}

void CasFloatToBcd(CasFloat f, BcdReal* out) { CasFloatToBcd(f.low, f.high, out); }

void IntToCasFloat(CasFloat* out, int32_t n) {
  BcdReal x{};
  IntToBcd(n, &x);
  *out = BcdToCasFloat(&x);
}

CasFloat CasFloatAdd(CasFloat a, CasFloat b) {
  BcdReal x{}, y{};
  CasFloatToBcd(a, &x);
  CasFloatToBcd(b, &y);
  // The sum overwrites x, and its status is handed on to the rounding step.
  int status = BcdAdd(&x, &y, &x, Subtract::No);
  BcdRound12(status, &x, 0);
  return BcdToCasFloat(&x);
}

CasFloat CasFloatRoundDigits(CasFloat x, int n, int mode) {
  BcdReal v{}, r{};
  CasFloatToBcd(x, &v);
  RoundToDigits(&v, n, &r, mode);
  return BcdToCasFloat(&r);
}

CasFloat ParseCasNumber(const char* text, const char** endOut, int requireEnd, char decimalSeparator,
                        char groupSeparator) {
  BcdReal x{};
  ParseBcdText(text, &x, endOut, requireEnd, decimalSeparator, groupSeparator);
  // The parser keeps up to 15 digits, so the surplus is rounded off here rather than cut by the
  // encoder.
  BcdRound12(0, &x, 1);
  return BcdToCasFloat(&x);
}
