/*
 * Implements the commands that set or read an integer's width and base, convert between integers
 * and reals, and combine, complement or shift bits. Numeric operands pass through ReadWord as
 * 64-bit words, and the answer is rebuilt either as an integer or as a real, usually following the
 * first argument. Strings take a separate path through the language's logic operators. A negative
 * width marks a signed integer throughout, and the Bits setting supplies the width where neither
 * an argument nor an integer does. Failures come back as error values.
 */
#include "language/cmds/handlers_bit.h"

#include "core/calcstate.h"
#include "core/persistentblock.h"
#include "language/errors.h"
#include "language/operators/operators.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/valueconversions.h"

namespace {

bool IsInteger(const CalcValue* v) { return ValueTypeOf(v) == VALUE_INTEGER; }
bool IsString(const CalcValue* v) { return ValueTypeOf(v) == VALUE_STRING; }

// The Bits setting: the width of new integers (0 stands for 64).
int32_t BitsSetting() {
  // With no calculator state yet, the default settings block answers instead.
  const PersistentBlock& home = gCalcState ? gCalcState->persistent : DefaultPersistentBlock();
  return home.bits != 0 ? home.bits : 64;
}

// Negative widths are signed and zero is no width. BitsSetting maps zero to 64 before its value
// gets here.
bool ValidWidth(int32_t w) { return w != 0 && w >= -INTEGER_SIGNED_WIDTH_MAX && w <= 64; }

// Reads through a signed 64-bit integer, so −1 becomes a word of all ones. The output is written
// only on success.
bool ReadWord(const CalcValue* v, uint64_t* out) {
  int64_t n = 0;
  if (!ObjectToInt64(v, &n, true)) return false;
  *out = static_cast<uint64_t>(n);
  return true;
}

// An optional whole-number argument: absent gives the default.
bool ReadOptional(CalcValue** args, int32_t count, int32_t index, int32_t fallback, int32_t* out) {
  // An empty slot counts as absent too. The range is not checked here; callers test the result,
  // fallback included.
  if (index >= count || !args[index]) {
    *out = fallback;
    return true;
  }
  return ObjectToInt(args[index], out, true);
}

CalcValue* MakeInteger(uint64_t value, int32_t width, uint8_t base) {
  CalcValue* v = NewInteger(static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32), width, base);
  return v ? v : MakeError(ERROR_INSUFFICIENT_MEMORY);
}

// The word is taken as unsigned, so one with bit 63 set gives a large positive real.
CalcValue* UnsignedReal(uint64_t value) {
  BcdReal x{};
  UInt64ToBcd(value, &x);
  x.refCount = 0;
  x.typeByte = 0;
  return BcdToObject(&x, 0, 0);
}

// The combined word in x's width and base when x is an integer, else as an unsigned real.
CalcValue* ResultLike(const CalcValue* x, uint64_t value) {
  if (IsInteger(x)) return MakeInteger(value, IntegerWidth(x), IntegerBaseOf(x));
  return UnsignedReal(value);
}

// selector 0 AND, 1 OR, 2 XOR, left to right over every argument.
CalcValue* Bitwise(CalcValue** args, int32_t count, int selector) {
  if (IsString(args[0])) {
    CalcValue* acc = args[0];
    for (int32_t i = 1; i < count; ++i) {
      if (!IsString(args[i])) {
        // The accumulator starts as the caller's own argument, which must not be released here;
        // only intermediate results are.
        if (acc != args[0]) ValueDestroyIfUnused(acc);
        return MakeError(ERROR_BAD_ARGUMENT_TYPE);
      }
      CalcValue* next = OperatorLogic(acc, args[i], selector);
      // Released only after the next result has been computed from it, and before the error test,
      // so the failure path does not leak it.
      if (acc != args[0]) ValueDestroyIfUnused(acc);
      if (ValueIsError(next)) return next;
      acc = next;
    }
    // With a single string this is the argument itself, not a copy.
    return acc;
  }
  uint64_t acc = 0;
  if (!ReadWord(args[0], &acc)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  for (int32_t i = 1; i < count; ++i) {
    uint64_t w = 0;
    if (!ReadWord(args[i], &w)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    acc = selector == 0 ? acc & w : selector == 1 ? acc | w : acc ^ w;
  }
  // The first argument alone decides the result's type, width and base. For example 6 XOR 3 XOR 1
  // goes 6, 5, 4.
  return ResultLike(args[0], acc);
}

// A 64-bit shift; positive counts go left. A count of 64 or more moves every bit out.
uint64_t Shift(uint64_t value, int64_t left, bool arithmetic) {
  // C++ leaves a shift by 64 or more undefined, so large counts are answered without shifting.
  if (left >= 0) return left >= 64 ? 0 : value << left;
  // INT64_MIN has no positive counterpart, so it is replaced by 64, which already empties the
  // word.
  uint64_t right = left == INT64_MIN ? 64 : static_cast<uint64_t>(-left);
  if (arithmetic) {
    int64_t s = static_cast<int64_t>(value);
    // Copies of the sign bit fill from the left: −8 shifted right by 1 is −4, and by 64 or more it
    // is −1.
    return static_cast<uint64_t>(right >= 64 ? (s < 0 ? -1 : 0) : s >> right);
  }
  return right >= 64 ? 0 : value >> right;
}

// The count defaults to 1, and a negative count reverses the direction: a left shift by −1 is a
// right shift by 1.
CalcValue* ShiftCommand(CalcValue** args, int32_t count, bool towardLeft) {
  uint64_t value = 0, n = 1;
  if (!ReadWord(args[0], &value)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  if (count >= 2 && args[1] && !ReadWord(args[1], &n)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  int64_t count64 = static_cast<int64_t>(n);
  int64_t left;
  // The right-shift case negates the count; INT64_MIN cannot be negated, so INT64_MAX stands in
  // and still moves every bit out.
  if (towardLeft) left = count64;
  else left = count64 == INT64_MIN ? INT64_MAX : -count64;
  // Only integers of signed width keep their sign; reals and unsigned integers are filled with
  // zeros.
  bool arithmetic = IsInteger(args[0]) && IntegerWidth(args[0]) < 0;
  return ResultLike(args[0], Shift(value, left, arithmetic));
}

}  // namespace

CalcValue* RunSetBits(const CommandEntry*, CalcValue** args, int32_t count) {
  uint64_t value = 0;
  int32_t width = 0;
  if (!ReadWord(args[0], &value)) return MakeError(ERROR_INVALID_INPUT);
  if (!ReadOptional(args, count, 1, BitsSetting(), &width) || !ValidWidth(width)) return MakeError(ERROR_INVALID_INPUT);
  // An integer keeps its base when its width changes; a real gets base 0.
  return MakeInteger(value, width, IsInteger(args[0]) ? IntegerBaseOf(args[0]) : 0);
}

// The answer is negative for a signed integer.
CalcValue* RunGetBits(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsInteger(args[0])) return MakeError(ERROR_INVALID_INPUT);
  return IntToObject(IntegerWidth(args[0]), 0);
}

CalcValue* RunSetBase(const CommandEntry*, CalcValue** args, int32_t count) {
  uint64_t value = 0;
  int32_t base = 0;
  if (!ReadWord(args[0], &value)) return MakeError(ERROR_INVALID_INPUT);
  if (!ReadOptional(args, count, 1, 0, &base) || base < 0 || base > 4) return MakeError(ERROR_INVALID_INPUT);
  // Changing the base keeps an integer's own width, sign included.
  int32_t width = IsInteger(args[0]) ? IntegerWidth(args[0]) : BitsSetting();
  return MakeInteger(value, width, static_cast<uint8_t>(base));
}

CalcValue* RunGetBase(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsInteger(args[0])) return MakeError(ERROR_INVALID_INPUT);
  return MakeInteger(IntegerBaseOf(args[0]), BitsSetting(), 0);
}

// The integer magnitude as a 12-digit real, a tie rounded away from zero from the exact value
// (the engine's half-even rounding is for arithmetic results).
CalcValue* HalfUpReal(uint64_t magnitude, bool negative) {
  constexpr uint64_t TWELVE_DIGITS = 1000000000000ull;
  int32_t scale = 0;
  uint64_t divisor = 1;
  // The largest 64-bit value has 20 digits, so the scale reaches at most 8 and the divisor cannot
  // overflow.
  while (magnitude / divisor >= TWELVE_DIGITS) {
    divisor *= 10;
    ++scale;
  }
  uint64_t kept = magnitude / divisor, rest = magnitude % divisor;
  // For 1234567890125 the divisor is 10, kept is 123456789012 and rest is 5, so kept becomes
  // 123456789013; half-even would leave it at 012.
  if (divisor > 1 && rest >= divisor - rest) ++kept;  // rest ≥ divisor / 2, without overflow
  BcdReal x{};
  UInt64ToBcd(kept, &x);  // at most 10^12: exact
  x.refCount = 0;
  x.typeByte = 0;
  // Zero keeps its exponent and takes no sign.
  if (kept != 0) {
    x.exponent += scale;
    if (negative) x.kind = BCD_KIND_NEGATIVE;
  }
  return BcdToObject(&x, 0, 0);
}

CalcValue* RunBToR(const CommandEntry*, CalcValue** args, int32_t) {
  uint64_t value = 0;
  if (!ReadWord(args[0], &value)) return MakeError(ERROR_INVALID_INPUT);
  // An unsigned integer with bit 63 set stays positive, while a word read from a real is always
  // taken as signed.
  bool isSigned = !IsInteger(args[0]) || (IntegerWidth(args[0]) < 0 && static_cast<int64_t>(value) < 0);
  bool negative = isSigned && static_cast<int64_t>(value) < 0;
  // Unsigned negation gives the right magnitude even for INT64_MIN, namely 2^63.
  return HalfUpReal(negative ? 0 - value : value, negative);
}

// The optional arguments are the width, then the base; without them the Bits setting and base 0
// apply.
CalcValue* RunRToB(const CommandEntry*, CalcValue** args, int32_t count) {
  uint64_t value = 0;
  int32_t width = 0, base = 0;
  if (!ReadWord(args[0], &value)) return MakeError(ERROR_INVALID_INPUT);
  if (!ReadOptional(args, count, 1, BitsSetting(), &width) || !ValidWidth(width)) return MakeError(ERROR_INVALID_INPUT);
  if (!ReadOptional(args, count, 2, 0, &base) || base < 0 || base > 4) return MakeError(ERROR_INVALID_INPUT);
  return MakeInteger(value, width, static_cast<uint8_t>(base));
}

CalcValue* RunBitAnd(const CommandEntry*, CalcValue** args, int32_t count) { return Bitwise(args, count, 0); }
CalcValue* RunBitOr(const CommandEntry*, CalcValue** args, int32_t count) { return Bitwise(args, count, 1); }
CalcValue* RunBitXor(const CommandEntry*, CalcValue** args, int32_t count) { return Bitwise(args, count, 2); }

CalcValue* RunBitNot(const CommandEntry*, CalcValue** args, int32_t) {
  if (IsString(args[0])) return OperatorNot(args[0]);
  uint64_t value = 0;
  if (!ReadWord(args[0], &value)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // All 64 bits are inverted before the word is rebuilt in the argument's width and base.
  if (IsInteger(args[0])) return ResultLike(args[0], ~value);
  // A real keeps 39 bits, so that the complement stays a 12-digit number.
  return UnsignedReal(~value & ((uint64_t{1} << 39) - 1));
}

CalcValue* RunBitSr(const CommandEntry*, CalcValue** args, int32_t count) { return ShiftCommand(args, count, false); }
CalcValue* RunBitSl(const CommandEntry*, CalcValue** args, int32_t count) { return ShiftCommand(args, count, true); }
