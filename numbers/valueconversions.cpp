/*
 * Turns engine decimals, machine integers, packed numbers and doubles into value objects, and
 * reads numbers back out of such objects. The creating functions meet in BcdToObject, which hands
 * out an error constant, a shared small integer or a newly allocated real. The way back branches
 * on the value's type: integers are converted from their 64-bit payload, reals and complex values
 * from their decimal record. Shared results are the engine's own constants, so a caller that means
 * to modify the object must ask for a new one with forceNew.
 */
#include "numbers/valueconversions.h"

#include <cstring>

#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/errorobject.h"
#include "numbers/packed.h"

namespace {

CalcValue* Shared(const BcdReal& constant) {
  // Constants are only ever read: reference operations skip values without the heap flag.
  return const_cast<CalcValue*>(reinterpret_cast<const CalcValue*>(&constant));
}

// The real behind a real or a complex value with a zero imaginary part; null for anything else.
const BcdReal* RealPart(const CalcValue* v) {
  // The result points into v itself, so it is valid only as long as v is. Integers give null here,
  // which is why callers test for them first.
  switch (ValueTypeOf(v)) {
    case VALUE_REAL:
      return AsReal(v);
    case VALUE_COMPLEX:
      return BcdIsZero(&AsComplex(v)->im) ? &AsComplex(v)->re : nullptr;
    default:
      return nullptr;
  }
}

// The integer's value as a real: signed when the width is signed and the value negative.
void IntegerToBcd(const CalcValue* v, BcdReal* out) {
  if (IntegerIsNegative(v))
    Int64ToBcd(static_cast<int64_t>(AsInteger(v)->bits), out);
  else
    UInt64ToBcd(AsInteger(v)->bits, out);
}

// Index 10 + n. Built on first use, so that other start-up code may already ask for it.
CalcValue* const* SmallIntegerTable() {
  // The entry for n = -3 is index 7, and zero sits in the middle at index 10; the order of the
  // entries must keep to that rule.
  static CalcValue* const table[21] = {
      Shared(kBcdConstants.minusTen),   Shared(kBcdConstants.minusNine),  Shared(kBcdConstants.minusEight),
      Shared(kBcdConstants.minusSeven), Shared(kBcdConstants.minusSix),   Shared(kBcdConstants.minusFive),
      Shared(kBcdConstants.minusFour),  Shared(kBcdConstants.minusThree), Shared(kBcdConstants.minusTwo),
      Shared(kBcdConstants.minusOne),   Shared(kBcdConstants.zero),       Shared(kBcdConstants.one),
      Shared(kBcdConstants.two),        Shared(kBcdConstants.three),      Shared(kBcdConstants.four),
      Shared(kBcdConstants.five),       Shared(kBcdConstants.six),        Shared(kBcdConstants.seven),
      Shared(kBcdConstants.eight),      Shared(kBcdConstants.nine),       Shared(kBcdConstants.ten),
  };
  return table;
}

}  // namespace

CalcValue* SharedSmallInteger(int32_t n) { return n < -10 || n > 10 ? nullptr : SmallIntegerTable()[10 + n]; }

CalcValue* BcdToObject(const BcdReal* x, uint32_t flags, int forceNew) {
  if (BcdIsUndefined(x)) return ErrorConstant(ERROR_UNDEFINED_RESULT);
  // A value shown in degree-minute-second form is never the shared one.
  bool plain = x->typeByte < 0x20 && !(flags & TO_OBJECT_DMS);
  // A one-digit integer has exponent 0 and nothing below the leading digit, which sits in bits 56
  // to 59. For -7 the digit is 7 and the negative kind turns it into -7; 70 fails on its exponent
  // and 7.5 on its lower digits.
  if (!forceNew && plain && x->exponent == 0 && (x->mantissa & 0x00FFFFFFFFFFFFFFull) == 0 &&
      (x->kind == BCD_KIND_POSITIVE || x->kind == BCD_KIND_NEGATIVE)) {
    int digit = static_cast<int>(x->mantissa >> 56 & 0xF);
    return SharedSmallInteger(x->kind < 0 ? -digit : digit);
  }
  auto* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
  if (!v) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  RealValueFromBcd(v, x);
  if (flags & TO_OBJECT_DMS) v->typeByte |= REAL_FLAG_DMS;
  return v;
}

// Works on a copy so that the caller's number keeps its full digits. Rounding comes first, so
// 2.99999999999999 becomes 3 and can then be given as the shared constant.
CalcValue* BcdToObjectRounded(const BcdReal* x, int forceNew) {
  BcdReal copy = *x;
  BcdRound12(BCD_EXACT, &copy, 0);
  return BcdToObject(&copy, 0, forceNew);
}

CalcValue* IntToObject(int32_t n, int forceNew) {
  BcdReal x = {};
  IntToBcd(n, &x);
  return BcdToObject(&x, 0, forceNew);
}

CalcValue* PackedToObject(uint32_t low, uint32_t high) {
  BcdReal x = {};
  PackedToBcd(low, high, &x);
  return BcdToObject(&x, 0, 0);
}

CalcValue* DoubleToObject(uint64_t bits) {
  BcdReal x = {};
  DoubleToBcd(bits, &x);
  return BcdToObject(&x, 0, 0);
}

bool ObjectToBcd(const CalcValue* v, BcdReal* out) {
  if (ValueTypeOf(v) == VALUE_INTEGER) {
    if (out) IntegerToBcd(v, out);
    return true;
  }
  const BcdReal* re = RealPart(v);
  if (!re) return false;
  // The whole record is copied, header included, so type flags such as the degree-minute-second
  // mark travel with the number.
  if (out) std::memcpy(out, re, sizeof *out);
  return true;
}

bool ValueToBcdComplex(const CalcValue* v, BcdComplex* out) {
  switch (ValueTypeOf(v)) {
    case VALUE_REAL:
      if (out) {
        std::memcpy(&out->re, v, sizeof out->re);
        PackedToBcd(0, 0, &out->im);
        out->im.refCount = 0;
      }
      return true;
    case VALUE_INTEGER:
      if (out) {
        out->re = BcdReal{};
        IntegerToBcd(v, &out->re);
        PackedToBcd(0, 0, &out->im);
        out->im.refCount = 0;
      }
      return true;
    case VALUE_COMPLEX:
      if (out) std::memcpy(out, v, sizeof *out);
      return true;
    default:
      return false;
  }
}

bool ObjectToInt(const CalcValue* v, int32_t* out, bool acceptFraction) {
  if (ValueTypeOf(v) == VALUE_INTEGER) {
    uint64_t bits = AsInteger(v)->bits;
    if (out) *out = static_cast<int32_t>(static_cast<uint32_t>(bits));
    if (!out) return true;
    // Negating in unsigned arithmetic also works for the lowest 64-bit value. A signed -5 gives
    // magnitude 5 and passes; -2147483648 gives 2147483648 and is refused.
    uint64_t magnitude = IntegerIsNegative(v) ? 0 - bits : bits;
    return magnitude < 2147483647u;
  }
  const BcdReal* re = RealPart(v);
  // Undefined and the infinities have no integer, fraction or not.
  if (!re || !BcdIsFinite(re)) return false;
  if (!acceptFraction && !BcdIsInteger(re)) return false;
  int32_t n = BcdToInt(re);
  // The two extreme results count as out of range, so a real equal to 2147483647 is refused as
  // well. In that case *out stays untouched.
  if (n == INT32_MAX || n == INT32_MIN) return false;
  if (out) *out = n;
  return true;
}

bool ObjectToInt64(const CalcValue* v, int64_t* out, bool acceptFraction) {
  if (ValueTypeOf(v) == VALUE_INTEGER) {
    if (out) *out = static_cast<int64_t>(AsInteger(v)->bits);
    return true;
  }
  const BcdReal* re = RealPart(v);
  if (!re || !BcdIsFinite(re)) return false;
  if (!acceptFraction && !BcdIsInteger(re)) return false;
  int64_t n = BcdToInt64(re);
  // The same rule at 64 bits: either extreme means that the number did not fit, and *out is left
  // alone.
  if (n == INT64_MAX || n == INT64_MIN) return false;
  if (out) *out = n;
  return true;
}

// Entries are two bytes apart and only the first byte is compared. With invert 0 a match gives 1
// and a miss 0; with invert 1 the answers swap. An empty table gives invert.
int TypeInSet(uint8_t type, uint32_t n, int invert, const uint8_t* table) {
  for (uint32_t i = 0; i < n; ++i)
    if (table[2 * i] == type) return invert ^ 1;
  return invert;
}

bool IsNumberOrCall(const CalcValue* v) {
  uint8_t t = ValueTypeOf(v);
  return t == VALUE_REAL || t == VALUE_INTEGER || t == VALUE_CALL;
}

// A negative width marks a signed integer. The test reads bit 63 of the payload, so a narrower
// signed value must be stored with its sign extended to 64 bits.
bool IntegerIsNegative(const CalcValue* v) {
  return ValueTypeOf(v) == VALUE_INTEGER && IntegerWidth(v) < 0 && static_cast<int64_t>(AsInteger(v)->bits) < 0;
}

bool HasCount(const CalcValue* v) { return static_cast<int8_t>(v->count) > 0; }

bool BcdComplexIsFinite(const BcdComplex* z) { return BcdIsFinite(&z->re) && BcdIsFinite(&z->im); }
