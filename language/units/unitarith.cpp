/*
 * Does arithmetic and comparison on numbers that carry unit factors. An operation refuses °C and
 * °F, checks the factors or compares the dimensions of both sides, brings the numbers to one
 * scale, and passes them to the ordinary operators. The operator's result is then wrapped in
 * factors again by Rewrap, when the units stay as they were, or by WithFactors, when they changed.
 * UnitFactorsDimension is the base of every conversion: it turns a factor list into a dimension
 * vector and one decimal factor. Failures travel as error values, or as nonzero codes from the
 * functions that return int.
 */
#include "language/units/unitarith.h"

#include "language/operators/operators.h"
#include "language/operators/operatorsupport.h"
#include "language/scientific/scientific.h"
#include "numbers/complex.h"
#include "numbers/containers.h"

using operators::ReadReal;
using operators::RealResult;

namespace {

constexpr int32_t POWER_OF_TEN_LIMIT = 49999;

// The factor bytes are read as consecutive three-byte records of prefix, unit and exponent, which
// is why counts are factorBytes / 3 and lengths are 3 * count.
const UnitFactor* FactorsOf(const CalcValue* v) { return reinterpret_cast<const UnitFactor*>(UnitFactors(v)); }

// The range is symmetric, leaving out -128, so an accepted exponent can be negated and still fit
// its signed byte. The parameter is wide so that sums and products can be tested before they are
// narrowed.
bool InRange(int64_t e) { return e >= -127 && e <= 127; }

bool IsNumeric(const CalcValue* v) {
  uint8_t t = ValueTypeOf(v);
  return t == VALUE_REAL || t == VALUE_INTEGER || t == VALUE_COMPLEX;
}

bool IsRealNumber(const CalcValue* v) {
  uint8_t t = ValueTypeOf(v);
  return t == VALUE_REAL || t == VALUE_INTEGER;
}

// An index without a prefix record counts as 10^0. An unknown prefix therefore looks like none
// here, and callers that must tell them apart run ValidFactor first.
int32_t PrefixPower(int8_t prefix) {
  const UnitPrefix* p = UnitPrefixAt(prefix);
  return p ? p->power : 0;
}

// A factor names a unit that can be read or computed (kg is the one menu-only row with a factor)
// and no prefix or a known one.
bool ValidFactor(const UnitFactor& f) {
  const UnitRecord* u = UnitRecordAt(f.unit);
  if (!u || ((u->flags & UNIT_FLAG_MENU_ONLY) && !(u->flags & UNIT_FLAG_SIMPLIFY))) return false;
  return f.prefix == -1 || UnitPrefixAt(f.prefix) != nullptr;
}

bool ValidFactors(const CalcValue* v) {
  const UnitFactor* f = FactorsOf(v);
  for (int32_t i = 0; i < UnitFactorCount(v); ++i)
    if (!ValidFactor(f[i])) return false;
  return true;
}

BcdReal PowerOfTen(int64_t p) {
  // The clamp comes before the cast to int32_t, so a large power is cut to the limit instead of
  // wrapping round.
  if (p > POWER_OF_TEN_LIMIT) p = POWER_OF_TEN_LIMIT;
  if (p < -POWER_OF_TEN_LIMIT) p = -POWER_OF_TEN_LIMIT;
  return MakeBcdReal(BCD_KIND_POSITIVE, static_cast<int32_t>(p), BCD_ONE_MANTISSA);
}

// x^e for |e| ≤ 128, to 15 digits.
BcdReal IntegerPowerOf(const BcdReal& x, int32_t e) {
  BcdReal result = kBcdOne;
  BcdReal square = x;
  // Square and multiply over the bits of |e|. For e = 5 (binary 101) the result takes x, then
  // skips x², then takes x⁴, giving x⁵; e = 0 leaves 1.
  for (uint32_t n = static_cast<uint32_t>(e < 0 ? -e : e); n; n >>= 1) {
    if (n & 1) BcdMul(&result, &square, &result);
    // Skipped on the last bit, where the square would not be used again and could needlessly leave
    // the number range.
    if (n > 1) BcdMul(&square, &square, &square);
  }
  if (e < 0) BcdDiv(&kBcdOne, &result, &result);
  return result;
}

// The value with units around r: template's factors (and its text when keepText), or r's error.
CalcValue* Rewrap(const CalcValue* tmpl, CalcValue* r, bool keepText) {
  // Callers pass an operator's result unchecked; an error goes through as it is and never gets
  // units around it.
  if (ValueIsError(r)) return r;
  const UnitValue* u = AsUnits(tmpl);
  return NewUnitValue(keepText ? u->text : nullptr, keepText ? tmpl->count : 0, UnitFactors(tmpl), u->factorBytes, r);
}

// Used when the factors differ from those of both operands, so no unit text is passed on: the old
// text would describe other units.
CalcValue* WithFactors(const UnitFactor* f, int32_t count, CalcValue* r) {
  if (ValueIsError(r)) return r;
  return NewUnitValue(nullptr, 0, reinterpret_cast<const int8_t*>(f), 3 * count, r);
}

// Destroys a temporary unless it became the result.
void DropTemporary(CalcValue* temporary, const CalcValue* result, const CalcValue* keep) {
  // The pointer comparisons matter when an operator hands back its operand, or when no scaling was
  // needed and the "temporary" is really the number inside the caller's operand, given as keep.
  if (temporary && temporary != result && temporary != keep) ValueDestroyIfUnused(temporary);
}

bool EitherRelative(const CalcValue* a, const CalcValue* b) {
  return IsRelativeTemperature(a) || IsRelativeTemperature(b);
}

CalcValue* Fail(int code) { return MakeError(static_cast<uint8_t>(code)); }

}  // namespace

bool DimensionIsZero(const UnitDimensionVector& v) {
  for (int8_t d : v.d)
    if (d) return false;
  return true;
}

bool SameDimension(const UnitDimensionVector& a, const UnitDimensionVector& b) {
  for (int i = 0; i < UNIT_DIMENSIONS; ++i)
    if (a.d[i] != b.d[i]) return false;
  return true;
}

int UnitFactorsDimension(const int8_t* factors, int32_t count, UnitDimensionVector* dimension, BcdReal* factor) {
  const UnitFactor* f = reinterpret_cast<const UnitFactor*>(factors);
  // Summed in int32_t, because one exponent times one dimension component can already exceed a
  // signed byte.
  int32_t sum[UNIT_DIMENSIONS] = {};
  BcdReal product = kBcdOne;
  bool overflow = false;
  for (int32_t i = 0; i < count; ++i) {
    if (!ValidFactor(f[i])) return ERROR_INVALID_INPUT;
    const UnitRecord* u = UnitRecordAt(f[i].unit);
    for (int k = 0; k < UNIT_DIMENSIONS; ++k) {
      sum[k] += u->dimension.d[k] * f[i].exponent;
      // Tested after each factor, so a running sum that leaves the range counts as overflow even
      // if later factors bring it back: 100 + 100 - 100 fails. The loop still runs on, so that an
      // invalid factor further along is reported in preference to the overflow.
      if (!InRange(sum[k])) overflow = true;
    }
    if (factor) {
      BcdReal base = u->factor;
      // The prefix is added to the decimal exponent before the power is taken, so it is raised
      // too: km² gives (10³)² = 10⁶. A zero factor has no magnitude to shift and is left alone.
      if (!BcdIsZero(&base)) base.exponent += PrefixPower(f[i].prefix);
      BcdReal power = IntegerPowerOf(base, f[i].exponent);
      BcdMul(&product, &power, &product);
    }
  }
  if (overflow) return ERROR_UNIT_OVERFLOW;
  // The outputs are written only here, after all checks, so a failure leaves them untouched.
  for (int k = 0; k < UNIT_DIMENSIONS; ++k) dimension->d[k] = static_cast<int8_t>(sum[k]);
  if (factor) *factor = product;
  return 0;
}

int UnitDimensionAndFactor(const CalcValue* value, UnitDimensionVector* dimension, BcdReal* factor) {
  if (!HasUnits(value)) {
    *dimension = {};
    if (factor) *factor = kBcdOne;
    return 0;
  }
  return UnitFactorsDimension(UnitFactors(value), UnitFactorCount(value), dimension, factor);
}

int UnitConversionFactor(const CalcValue* a, const CalcValue* b, BcdReal* factor) {
  UnitDimensionVector da{}, db{};
  BcdReal fa{}, fb{};
  int sa = UnitDimensionAndFactor(a, &da, &fa);
  int sb = UnitDimensionAndFactor(b, &db, &fb);
  if (sa == ERROR_INVALID_INPUT || sb == ERROR_INVALID_INPUT) return ERROR_INVALID_INPUT;
  if (sa || sb) return ERROR_UNIT_OVERFLOW;
  if (!SameDimension(da, db)) return ERROR_INCONSISTENT_UNITS;
  // The quotient is what b's number must be multiplied by to be read in a's units: for a in m and
  // b in km it is 1000 / 1 = 1000. Going from a to b means dividing by it.
  BcdDiv(&fb, &fa, factor);
  return 0;
}

bool IsRelativeTemperature(const CalcValue* value) {
  static const int32_t celsius = UnitIndexOf(u"°C");
  static const int32_t fahrenheit = UnitIndexOf(u"°F");
  const UnitFactor* f = HasUnits(value) ? FactorsOf(value) : nullptr;
  // Neither the exponent nor the other factors matter: a value per °C counts as relative too.
  // Without units the count is 0, so the null f is not read.
  for (int32_t i = 0; i < UnitFactorCount(value); ++i)
    if (f[i].unit == static_cast<uint8_t>(celsius) || f[i].unit == static_cast<uint8_t>(fahrenheit)) return true;
  return false;
}

CalcValue* ScaleNumber(const CalcValue* number, const BcdReal* f, bool divide) {
  switch (ValueTypeOf(number)) {
    case VALUE_REAL:
    case VALUE_INTEGER: {
      BcdReal x = ReadReal(number), out{};
      int status = divide ? BcdDivRound(&x, f, &out) : BcdMulRound(&x, f, &out);
      return RealResult(status, &out, false);
    }
    case VALUE_COMPLEX: {
      BcdComplex z{}, out{};
      ValueToBcdComplex(number, &z);
      z.re.refCount = 0;
      z.re.typeByte = z.im.typeByte = 0;
      int status = divide ? ComplexDivReal(&z, f, &out) : ComplexMulReal(&z, f, &out);
      // Status values below 2 still come with a usable result; from 2 on the status is the error
      // code itself.
      if (status >= 2) return Fail(status);
      // Bits 5 and 6 of the source's type byte are moved to bits 1 and 2 of the argument, so this
      // property of the number survives the scaling.
      CalcValue* v = NewComplex(&out, ((number->typeByte >> 5) & 3u) << 1);
      return v ? v : Fail(ERROR_INSUFFICIENT_MEMORY);
    }
    default:
      return Fail(ERROR_BAD_ARGUMENT_TYPE);
  }
}

// The left operand sets the units: 1_m + 2_km has f = 1000, the right number becomes 2000, and the
// result is 2001_m.
CalcValue* UnitAddSub(const CalcValue* a, const CalcValue* b, bool subtract) {
  if (EitherRelative(a, b)) return Fail(ERROR_INVALID_INPUT);
  BcdReal f{};
  if (int s = UnitConversionFactor(a, b, &f)) return Fail(s);
  CalcValue* x = AsUnits(a)->value;
  CalcValue* y = AsUnits(b)->value;
  if (!IsNumeric(x) || !IsNumeric(y)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* scaled = ScaleNumber(y, &f, false);
  if (ValueIsError(scaled)) return scaled;
  CalcValue* r = subtract ? OperatorMinus(x, scaled) : OperatorPlus(x, scaled);
  DropTemporary(scaled, r, nullptr);
  // The temporary is released before wrapping, since r no longer needs it unless it is r itself.
  // The units are exactly a's, so a's text still fits.
  return Rewrap(a, r, true);
}

CalcValue* UnitTimesNumber(const CalcValue* units, const CalcValue* number, bool divide, bool unitsLeft) {
  if (IsRelativeTemperature(units)) return Fail(ERROR_INVALID_INPUT);
  CalcValue* x = AsUnits(units)->value;
  auto* n = const_cast<CalcValue*>(number);
  if (!IsNumeric(x) || !IsNumeric(n)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  // The order of the operands is kept for products. A division is always units by number, so
  // unitsLeft plays no part in it.
  CalcValue* r = divide ? OperatorDivide(x, n) : unitsLeft ? OperatorTimes(x, n) : OperatorTimes(n, x);
  return Rewrap(units, r, true);
}

CalcValue* UnitTimesUnit(const CalcValue* a, const CalcValue* b, bool divide) {
  if (EitherRelative(a, b)) return Fail(ERROR_INVALID_INPUT);
  // Checked before merging because the shift below uses PrefixPower, which would take an unknown
  // prefix for 10^0.
  if (!ValidFactors(a) || !ValidFactors(b)) return Fail(ERROR_INVALID_INPUT);
  UnitFactor merged[UNIT_MAX_FACTORS];
  int32_t count = UnitFactorCount(a);
  for (int32_t i = 0; i < count; ++i) merged[i] = FactorsOf(a)[i];
  int64_t shift = 0;
  const UnitFactor* g = FactorsOf(b);
  for (int32_t i = 0; i < UnitFactorCount(b); ++i) {
    int32_t e = divide ? -g[i].exponent : g[i].exponent;
    int32_t j = 0;
    while (j < count && merged[j].unit != g[i].unit) ++j;
    // For 2_km × 3_m the factor km is kept, the shift is (0 - 3) × 1 = -3 and the exponent becomes
    // 2: 0.002 × 3 gives 0.006_km². A sum of 0 stays in the list as a factor with exponent 0.
    if (j < count) {
      // The same unit keeps the left prefix; the difference goes into the number.
      shift += static_cast<int64_t>(PrefixPower(g[i].prefix) - PrefixPower(merged[j].prefix)) * e;
      int32_t sum = merged[j].exponent + e;
      if (!InRange(sum)) return Fail(ERROR_UNIT_OVERFLOW);
      merged[j].exponent = static_cast<int8_t>(sum);
      continue;
    }
    // Negating -128 for a division gives 128, which would not fit the signed byte.
    if (!InRange(e)) return Fail(ERROR_UNIT_OVERFLOW);
    if (count >= UNIT_MAX_FACTORS) return Fail(ERROR_INSUFFICIENT_MEMORY);
    merged[count++] = {g[i].prefix, g[i].unit, static_cast<int8_t>(e)};
  }
  CalcValue* x = AsUnits(a)->value;
  CalcValue* y = AsUnits(b)->value;
  if (!IsNumeric(x) || !IsNumeric(y)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* scaled = x;
  if (shift) {
    BcdReal ten = PowerOfTen(shift);
    scaled = ScaleNumber(x, &ten, false);
    if (ValueIsError(scaled)) return scaled;
  }
  CalcValue* r = divide ? OperatorDivide(scaled, y) : OperatorTimes(scaled, y);
  // Without a shift scaled is x, which belongs to a; passing x as keep prevents its release.
  DropTemporary(scaled, r, x);
  return WithFactors(merged, count, r);
}

CalcValue* UnitInverse(const CalcValue* a) {
  if (IsRelativeTemperature(a)) return Fail(ERROR_INVALID_INPUT);
  CalcValue* x = AsUnits(a)->value;
  if (!IsNumeric(x)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  UnitFactor f[UNIT_MAX_FACTORS];
  int32_t count = UnitFactorCount(a);
  for (int32_t i = 0; i < count; ++i) {
    f[i] = FactorsOf(a)[i];
    // Fails just for -128. The exponents are finished before OperatorInverse runs, so an early
    // return has no result to release.
    if (!InRange(-f[i].exponent)) return Fail(ERROR_UNIT_OVERFLOW);
    f[i].exponent = static_cast<int8_t>(-f[i].exponent);
  }
  return WithFactors(f, count, OperatorInverse(x));
}

namespace {

enum class PowerKind { Square, Root, General };

// n is read for General alone; the other kinds pass null. Exponents are worked out before the
// number, so a refused power creates no result value.
CalcValue* PowerOf(const CalcValue* a, PowerKind kind, const CalcValue* n) {
  if (IsRelativeTemperature(a)) return Fail(ERROR_INVALID_INPUT);
  CalcValue* x = AsUnits(a)->value;
  if (!IsNumeric(x)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  if (kind == PowerKind::General && !IsRealNumber(n)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal nr = kind == PowerKind::General ? ReadReal(n) : kBcdZero;
  UnitFactor f[UNIT_MAX_FACTORS];
  int32_t count = UnitFactorCount(a);
  for (int32_t i = 0; i < count; ++i) {
    f[i] = FactorsOf(a)[i];
    int32_t e = f[i].exponent;
    int64_t result;
    if (kind == PowerKind::Square) {
      result = 2 * e;
    } else if (kind == PowerKind::Root) {
      // The remainder of a negative odd exponent is -1, also nonzero, so s⁻³ is refused just like
      // s³.
      if (e % 2) return Fail(ERROR_INVALID_INPUT);
      result = e / 2;
    } else {
      // Only a power that leaves whole exponents keeps the dimension right.
      BcdReal be = IntToBcdValue(e), product{};
      BcdMul(&be, &nr, &product);
      // m² to the power 0.5 gives 2 × 0.5 = 1 and passes; m to the power 0.5 would need exponent
      // 0.5 and is refused.
      if (!BcdIsInteger(&product)) return Fail(ERROR_INVALID_INPUT);
      result = BcdToInt(&product);
    }
    if (!InRange(result)) return Fail(ERROR_UNIT_OVERFLOW);
    f[i].exponent = static_cast<int8_t>(result);
  }
  CalcValue* r;
  switch (kind) {
    case PowerKind::Square:
      r = OperatorSquare(x);
      break;
    case PowerKind::Root:
      r = scientific::Unary(scientific::Fn::Sqrt, x);
      break;
    default:
      r = OperatorPower(x, const_cast<CalcValue*>(n));
      break;
  }
  return WithFactors(f, count, r);
}

}  // namespace

CalcValue* UnitSquare(const CalcValue* a) { return PowerOf(a, PowerKind::Square, nullptr); }
CalcValue* UnitSquareRoot(const CalcValue* a) { return PowerOf(a, PowerKind::Root, nullptr); }
CalcValue* UnitPower(const CalcValue* a, const CalcValue* n) { return PowerOf(a, PowerKind::General, n); }

int32_t UnitCompare(const CalcValue* a, const CalcValue* b) {
  // Error codes are positive and the outcomes are 0, -1 and -2, so callers can tell them apart by
  // sign. Complex numbers are refused below because they have no order.
  if (EitherRelative(a, b)) return ERROR_INVALID_INPUT;
  const CalcValue* x = AsUnits(a)->value;
  const CalcValue* y = AsUnits(b)->value;
  if (!IsRealNumber(x) || !IsRealNumber(y)) return ERROR_BAD_ARGUMENT_TYPE;
  BcdReal f{};
  if (int s = UnitConversionFactor(a, b, &f)) return s;
  BcdReal left = ReadReal(x), right = ReadReal(y), scaled{};
  int status = BcdMulRound(&right, &f, &scaled);
  if (status >= 2) return status;
  // Equality is tested on the rounded product, so digits lost in rounding f·b do not count as a
  // difference.
  if (BcdSameValue(&left, &scaled)) return -1;
  return BcdLess(&left, &scaled) ? -2 : 0;
}
