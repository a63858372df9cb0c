// BcdReal records: the constant table, byte image, normalisation, rounding to 12 digits, kind and
// sign operations, integer tests and the 32-bit integer conversions.
#include "numbers/dcboperationsc.h"
#include "numbers/bcdcheck.h"

namespace {

constexpr BcdReal R(int8_t kind, int32_t exponent, uint64_t mantissa) {
  return MakeBcdReal(kind, exponent, mantissa);
}

// The zero constant's words; writing it also clears the header bytes.
constexpr BcdReal kZeroWords = {0, 0, BCD_KIND_POSITIVE, 0, 0};

// The high nibble becomes 1, while the low one, which BcdToDoubleChecked reads as the type code,
// survives.
inline void SetResultTypeFlags(BcdReal* x) { x->typeByte = static_cast<uint8_t>((x->typeByte & 0x0F) | 0x10); }

}  // namespace

// Entries are positional and must follow the member order of BcdConstantTable. constinit forces
// initialisation at compile time, so static objects elsewhere can use the table before main
// starts.
constinit const BcdConstantTable kBcdConstants = {
    {"NaN", "Inf", "+Inf", "-Inf"},
    u"NaN",
    u"Inf",
    u"+Inf",
    u"-Inf",
    R(BCD_KIND_POSITIVE, 0, 0),
    R(BCD_KIND_NEGATIVE, 0, BCD_ONE_MANTISSA),
    R(BCD_KIND_POSITIVE, 0, BCD_ONE_MANTISSA),
    R(BCD_KIND_POSITIVE, 0, 0x0200000000000000ull),
    R(BCD_KIND_POSITIVE, 1, 0x0600000000000000ull),
    R(BCD_KIND_POSITIVE, 3, 0x0360000000000000ull),
    R(BCD_KIND_PLUS_INFINITY, 49999, BCD_NINES_15),
    R(BCD_KIND_MINUS_INFINITY, 49999, BCD_NINES_15),
    R(BCD_KIND_POSITIVE, 49999, BCD_NINES_15),
    R(BCD_KIND_POSITIVE, -49999, BCD_ONE_MANTISSA),
    R(BCD_KIND_NEGATIVE, 49999, BCD_NINES_15),
    R(BCD_KIND_NEGATIVE, -49999, BCD_ONE_MANTISSA),
    R(BCD_KIND_UNDEFINED, 0, 0),
    R(BCD_KIND_POSITIVE, 499, BCD_NINES_12),
    R(BCD_KIND_POSITIVE, -499, BCD_ONE_MANTISSA),
    R(BCD_KIND_POSITIVE, -308, 0x0222507385850720ull),
    R(BCD_KIND_POSITIVE, -1, 0x0301029995664000ull),
    {{0x4000000000000000ull, 4000000000000000ull},
     {0x0400000000000000ull, 400000000000000ull},
     {0x0040000000000000ull, 40000000000000ull},
     {0x0004000000000000ull, 4000000000000ull},
     {0x0000400000000000ull, 400000000000ull},
     {0x0000040000000000ull, 40000000000ull},
     {0x0000004000000000ull, 4000000000ull},
     {0x0000000400000000ull, 400000000ull}},
    R(BCD_KIND_POSITIVE, -1, 0x0500000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0150000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0200000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0300000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0300000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0400000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0500000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0600000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0700000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0800000000000000ull),
    R(BCD_KIND_POSITIVE, 0, 0x0900000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0400000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0500000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0600000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0700000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0800000000000000ull),
    R(BCD_KIND_NEGATIVE, 0, 0x0900000000000000ull),
    R(BCD_KIND_NEGATIVE, 1, BCD_ONE_MANTISSA),
    R(BCD_KIND_POSITIVE, 1, BCD_ONE_MANTISSA),
    R(BCD_KIND_POSITIVE, 1, 0x0110000000000000ull),
    R(BCD_KIND_POSITIVE, 1, 0x0500000000000000ull),
    R(BCD_KIND_UNDEFINED, 1, 0),
    R(BCD_KIND_POSITIVE, 498, BCD_NINES_12),
    R(BCD_KIND_PLUS_INFINITY, 499, BCD_NINES_12),
    R(BCD_KIND_MINUS_INFINITY, 499, BCD_NINES_12),
    R(BCD_KIND_NEGATIVE, 499, BCD_NINES_12),
};

const BcdReal& kBcdZero = kBcdConstants.zero;
const BcdReal& kBcdOne = kBcdConstants.one;
const BcdReal& kBcdMinusOne = kBcdConstants.minusOne;
const BcdReal& kBcdTwo = kBcdConstants.two;
const BcdReal& kBcdHalfConstant = kBcdConstants.half;
const BcdReal& kBcdTen = kBcdConstants.ten;
const BcdReal& kBcdPlusInfinity = kBcdConstants.plusInfinity;
const BcdReal& kBcdMinusInfinity = kBcdConstants.minusInfinity;
const BcdReal& kBcdUndefined = kBcdConstants.undefined;
const BcdReal& kBcdMaxReal = kBcdConstants.maxReal;

// ---------------------------------------------------------------------------------------------

void BcdRealToBytes(const BcdReal* x, uint8_t bytes[16]) {
  bytes[0] = static_cast<uint8_t>(x->refCount);
  bytes[1] = static_cast<uint8_t>(x->refCount >> 8);
  bytes[2] = x->typeByte;
  bytes[3] = static_cast<uint8_t>(x->kind);
  // Bytes run from low to high whatever the host's byte order: two of refCount, the type, the
  // kind, four of exponent and eight of mantissa. Going through unsigned, an exponent of -1 gives
  // four 0xFF bytes.
  const uint32_t e = static_cast<uint32_t>(x->exponent);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(e >> (8 * i));
  for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<uint8_t>(x->mantissa >> (8 * i));
}

BcdReal BcdRealFromBytes(const uint8_t bytes[16]) {
  // Reverses BcdRealToBytes and takes the bytes as they come; BcdIsWellFormed can test the result.
  BcdReal x{};
  x.refCount = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  x.typeByte = bytes[2];
  x.kind = static_cast<int8_t>(bytes[3]);
  uint32_t e = 0;
  for (int i = 0; i < 4; ++i) e |= static_cast<uint32_t>(bytes[4 + i]) << (8 * i);
  x.exponent = static_cast<int32_t>(e);
  uint64_t m = 0;
  for (int i = 0; i < 8; ++i) m |= static_cast<uint64_t>(bytes[8 + i]) << (8 * i);
  x.mantissa = m;
  return x;
}

// ---------------------------------------------------------------------------------------------

int BcdNormalize(int status, BcdReal* x) {
  SetResultTypeFlags(x);
  if ((x->mantissa & BCD_CARRY_NIBBLE) == 0) {
    // Zero must be caught here, or the shift loop below would never end.
    if (x->mantissa == 0) {
      x->exponent = 0;
      x->kind = BCD_KIND_POSITIVE;
      return status;
    }
    // Each shift by one digit is balanced by one exponent step: 0.0123 with exponent 5 becomes
    // 1.23 with exponent 3.
    while ((x->mantissa & 0x0F00000000000000ull) == 0) {
      x->mantissa <<= 4;
      --x->exponent;
    }
    if (x->exponent < BCD_WORKING_EXPONENT_MIN) *x = kZeroWords;
    return status;
  }
  // A carry leaves sixteen digits, so the lowest is shifted out without rounding. If it was not 0,
  // BCD_INEXACT records that, and BcdRound12 can then tell an exact half from one with digits
  // behind it.
  const uint64_t out = x->mantissa & 0xF;
  x->mantissa >>= 4;
  ++x->exponent;
  // Overflow changes only the kind; the exponent and digits stay as computed.
  if (x->exponent > BCD_WORKING_EXPONENT_MAX)
    x->kind = x->kind > 0 ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
  return out != 0 ? BCD_INEXACT : status;
}

int BcdRound12(int status, BcdReal* x, int keepTypeFlags) {
  if (!keepTypeFlags) SetResultTypeFlags(x);
  if (!BcdIsFinite(x)) return status;
  if (x->mantissa & BCD_CARRY_NIBBLE) {
    x->mantissa = BcdShiftRightDigits(x->mantissa, 1);
    ++x->exponent;
    // All sixteen nines round up into the carry nibble once more.
    if (x->mantissa & BCD_CARRY_NIBBLE) {
      x->mantissa = BCD_ONE_MANTISSA;
      ++x->exponent;
    }
  }
  const uint64_t guard = x->mantissa & BCD_GUARD_MASK;
  const bool lastOdd = (x->mantissa >> 12) & 1;  // d3's low bit
  // The guard is the three digits d2 to d0, and BCD digits compare correctly as hex. Above 500
  // rounds up. Exactly 500 is a tie and goes to the even d3, unless status says digits were
  // already lost, which is taken as lying over the half: d3 = 2 stays 2 when exact and becomes 3
  // when inexact.
  if (guard > 0x500 || (guard == 0x500 && (status == BCD_INEXACT || lastOdd))) {
    x->mantissa = BcdAddDigits64(x->mantissa, 0x1000);
    status = BCD_INEXACT;
    // Twelve nines plus one unit carry out of the top digit, so the result is 1 with the next
    // exponent.
    if (x->mantissa & BCD_CARRY_NIBBLE) {
      x->mantissa = BCD_ONE_MANTISSA;
      ++x->exponent;
    }
  }
  x->mantissa &= ~BCD_GUARD_MASK;
  // The range test follows the rounding because a carry can lift the exponent from 499 to 500.
  // Overflow saturates at the largest 12-digit number with its sign, not at infinity; underflow
  // gives zero.
  if (x->exponent >= 500) {
    x->exponent = BCD_USER_EXPONENT_MAX;
    x->mantissa = BCD_NINES_12;
  } else if (x->exponent <= -500) {
    *x = kZeroWords;
  }
  return status;
}

int BcdRoundCopy(BcdReal* dst, const BcdReal* src) {
  // Rounding a local copy leaves src untouched and lets dst be the same record.
  BcdReal copy = *src;
  const int status = BcdRound12(BCD_EXACT, &copy, 0);
  *dst = copy;
  return status;
}

int BcdRoundArray(int status, BcdReal* array, int n) {
  int result = status;
  // Each element starts from the caller's status, not its neighbour's, and the last one's result
  // is returned; with n = 0 status comes back as given.
  for (int i = 0; i < n; ++i) result = BcdRound12(status, &array[i], 0);
  return result;
}

void BcdCopy(BcdReal* dst, const BcdReal* src) { *dst = *src; }

// ---------------------------------------------------------------------------------------------


bool PackedWellFormed(uint64_t word) {
  const uint32_t kindNibble = static_cast<uint32_t>(word >> 60);
  // The top nibble may be 0, 2 to 7 or 9. The mask covers the twelve digits below it, so the
  // lowest three nibbles may hold anything.
  const bool knownKind = kindNibble == 0 || kindNibble == 9 || (kindNibble >= 2 && kindNibble <= 7);
  return knownKind && BcdDigitsDecimal(word & 0x0FFFFFFFFFFFF000ull);
}

bool BcdIsWellFormed(const BcdReal* x) {
  // Leading zeros are accepted: this tests ranges and digits, not whether the mantissa is
  // normalised.
  return x->kind >= BCD_KIND_MINUS_INFINITY && x->kind <= BCD_KIND_RESERVED &&
         x->exponent >= BCD_WORKING_EXPONENT_MIN && x->exponent <= BCD_WORKING_EXPONENT_MAX &&
         (x->mantissa & BCD_CARRY_NIBBLE) == 0 && BcdDigitsDecimal(x->mantissa);
}

void BcdNegate(BcdReal* x) {
  // The reserved kind counts as positive, so it is mapped first and then flipped. Zero is left
  // alone, which avoids a negative zero.
  if (x->kind == BCD_KIND_RESERVED) x->kind = BCD_KIND_POSITIVE;
  if (!BcdIsZero(x)) x->kind = static_cast<int8_t>(-x->kind);
}

void BcdNegateInPlace(BcdReal* x) {
  if (!BcdIsZero(x)) x->kind = static_cast<int8_t>(-x->kind);
}

void BcdAbs(BcdReal* x) {
  if (x->kind == BCD_KIND_RESERVED)
    x->kind = BCD_KIND_POSITIVE;
  else if (x->kind < 0)
    x->kind = static_cast<int8_t>(-x->kind);
}

void BcdTimes100(BcdReal* x) {
  // A normalised nonzero mantissa has its leading digit in the upper half, so an empty upper half
  // means zero, whose exponent must stay.
  if (!BcdIsFinite(x) || (x->mantissa >> 32) == 0) return;
  x->exponent += 2;
  if (x->exponent > BCD_WORKING_EXPONENT_MAX) {
    x->kind = x->kind > 0 ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
    x->exponent = BCD_WORKING_EXPONENT_MAX;
    x->mantissa = BCD_NINES_15;
  }
}

void BcdDiv100(BcdReal* x) {
  if (!BcdIsFinite(x) || (x->mantissa >> 32) == 0) return;
  x->exponent -= 2;
  if (x->exponent < BCD_WORKING_EXPONENT_MIN) *x = kZeroWords;
}

// ---------------------------------------------------------------------------------------------

bool BcdIsInteger(const BcdReal* x) {
  if (BcdIsUndefined(x)) return false;
  if (BcdIsInfinite(x)) return true;
  if (x->exponent > 14) return true;
  if (x->exponent < 0) return x->mantissa == 0;
  // Digits below the units position: the low 14 - exponent digits.
  const int fractionDigits = 14 - x->exponent;
  if (fractionDigits == 0) return true;
  // 12.5 has exponent 1 and so 13 fraction digits; the mask keeps the low 52 bits, where the 5 at
  // d12 shows a fraction.
  const uint64_t mask = (1ull << (4 * fractionDigits)) - 1;
  return (x->mantissa & mask) == 0;
}

int BcdParity(const BcdReal* x) {
  if (BcdIsUndefined(x) || BcdIsInfinite(x)) return 0;
  // Past exponent 14 the units digit is a zero beyond the stored digits, so the number is even.
  // Non-integers also give 1.
  if (x->exponent > 14 || !BcdIsInteger(x)) return 1;
  const uint64_t units = (x->mantissa >> (4 * (14 - x->exponent))) & 0xF;
  return (units & 1) ? -1 : 1;
}

// ---------------------------------------------------------------------------------------------

void IntToBcd(int32_t n, BcdReal* out) {
  if (n == 0) {
    *out = kBcdConstants.zero;
    return;
  }
  out->kind = n < 0 ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  // The magnitude as unsigned, so that -2147483648 converts exactly.
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  uint64_t mantissa = 0;
  int digits = 0;
  while (magnitude != 0) {
    mantissa = (mantissa >> 4) | (static_cast<uint64_t>(magnitude % 10) << 56);
    magnitude /= 10;
    ++digits;
  }
  out->mantissa = mantissa;
  out->exponent = digits - 1;
  SetResultTypeFlags(out);
}

void BcdFromInt(BcdReal* out, int32_t n) { IntToBcd(n, out); }

BcdReal IntToBcdValue(int32_t n) {
  // Starts from the zero constant because IntToBcd leaves refCount and the low type nibble of a
  // nonzero result as they were.
  BcdReal r = kBcdConstants.zero;
  IntToBcd(n, &r);
  return r;
}

int32_t BcdToInt(const BcdReal* x) {
  // Special values by kind, whatever their exponent and mantissa.
  if (x->kind == BCD_KIND_UNDEFINED) return 0;
  if (x->kind == BCD_KIND_PLUS_INFINITY) return INT32_MAX;
  if (x->kind == BCD_KIND_MINUS_INFINITY) return INT32_MIN;
  const bool positive = x->kind > 0;
  if (x->exponent < 0) return 0;
  // Magnitudes from 2147483648 up saturate; for -2147483648 that is also the exact answer. Below
  // that the digit loop yields at most 2147483647.
  if (x->exponent > 9 || (x->exponent == 9 && x->mantissa >= 0x0214748364800000ull))
    return positive ? INT32_MAX : INT32_MIN;
  int64_t value = 0;
  // Reads exponent + 1 digits from the top and drops the rest, so 1.999 gives 1 and -1.999 gives
  // -1.
  for (int i = 0; i <= x->exponent; ++i) value = value * 10 + static_cast<int64_t>((x->mantissa >> (56 - 4 * i)) & 0xF);
  return static_cast<int32_t>(positive ? value : -value);
}

int32_t BcdToIntSaturating(const BcdReal* x) {
  // Undefined gives the lowest integer here, where BcdToInt gives 0.
  if (x->kind == BCD_KIND_UNDEFINED) return INT32_MIN;
  return BcdToInt(x);
}
