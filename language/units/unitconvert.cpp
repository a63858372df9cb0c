/*
 * Expresses a value in other units: those of a given value, a short list found from its dimension,
 * or the base units. ConvertUnits sends anything in °C or °F to offset formulas and the rest
 * through a single factor. SimplifyUnits and FactorUnits first build a target list with
 * DecomposeDimension, then let ConvertToFactors run the same conversion against a temporary
 * target. CoherentUnits and UnitAngleToRadians multiply by the value's own factor directly. No
 * operand is modified, though a temperature already on the wanted scale is returned as the same
 * object.
 */
#include "language/units/unitconvert.h"

#include "language/compiledform.h"
#include "language/errors.h"
#include "language/operators/operatorsupport.h"
#include "language/units/unitarith.h"
#include "numbers/valueconversions.h"

using operators::ReadReal;
using operators::RealResult;

namespace {

const UnitFactor* FactorsOf(const CalcValue* v) { return reinterpret_cast<const UnitFactor*>(UnitFactors(v)); }

CalcValue* Fail(int code) { return MakeError(static_cast<uint8_t>(code)); }

// The sum of the absolute components, which is 0 only for the zero vector. It serves as the
// distance still to cover in DecomposeDimension.
int32_t Weight(const int32_t* v) {
  int32_t w = 0;
  for (int k = 0; k < UNIT_DIMENSIONS; ++k) w += v[k] < 0 ? -v[k] : v[k];
  return w;
}

// The four temperature units stand together from K on: K, Rankine, °C, °F.
enum Scale { KELVIN, RANKINE, CELSIUS, FAHRENHEIT };

// Works by distance from K in the unit table, so the four rows must stay adjacent and in the order
// of Scale. Any other unit gives -1.
int32_t TemperatureScale(const UnitFactor& f) {
  static const int32_t kelvin = UnitIndexOf(u"K");
  int32_t s = f.unit - kelvin;
  return s >= 0 && s <= FAHRENHEIT ? s : -1;
}

// Builds the constants from whole hundredths, 27315 becoming 273.15, so they are exact decimals.
BcdReal Decimal(int32_t hundredths) {
  BcdReal x = IntToBcdValue(hundredths);
  BcdDiv100(&x);
  return x;
}

// t on scale `from` read on scale `to`: (t + before) × times / over + after.
int TemperatureOnScale(const BcdReal& t, int32_t from, int32_t to, BcdReal* out) {
  const BcdReal kelvinOffset = Decimal(27315), rankineOffset = Decimal(49167);
  const BcdReal fahrenheitOffset = Decimal(45967), freezing = IntToBcdValue(32), ratio = Decimal(180);
  BcdReal x = t;
  int status = 0;
  // Both helpers change x in place and keep the highest status seen, so a later good step cannot
  // hide an earlier failure.
  auto add = [&](const BcdReal& a, bool subtract) {
    int s = subtract ? BcdSub(&x, &a, &x) : BcdAdd(&x, &a, &x, Subtract::No);
    if (s > status) status = s;
  };
  auto times = [&](bool divide) {
    int s = divide ? BcdDiv(&x, &ratio, &x) : BcdMul(&x, &ratio, &x);
    if (s > status) status = s;
  };
  // Source and target are packed into one number, four targets per source. 100 °C to °F runs 100 ×
  // 1.8 = 180, then + 32 = 212; the way back subtracts 32 first and then divides, so the order of
  // the steps matters.
  switch (from * 4 + to) {
    case KELVIN * 4 + CELSIUS: add(kelvinOffset, true); break;
    case KELVIN * 4 + FAHRENHEIT: times(false); add(fahrenheitOffset, true); break;
    case RANKINE * 4 + CELSIUS: add(rankineOffset, true); times(true); break;
    case RANKINE * 4 + FAHRENHEIT: add(fahrenheitOffset, true); break;
    case CELSIUS * 4 + KELVIN: add(kelvinOffset, false); break;
    case CELSIUS * 4 + RANKINE: times(false); add(rankineOffset, false); break;
    case CELSIUS * 4 + FAHRENHEIT: times(false); add(freezing, false); break;
    case FAHRENHEIT * 4 + KELVIN: add(fahrenheitOffset, false); times(true); break;
    case FAHRENHEIT * 4 + RANKINE: add(fahrenheitOffset, false); break;
    case FAHRENHEIT * 4 + CELSIUS: add(freezing, true); times(true); break;
    default: break;  // K and Rankine between themselves go by their factors
  }
  *out = x;
  return status;
}

// The scale offsets make sense only for a temperature standing alone. With another factor, a
// prefix or another exponent, as in a value per °C, there is no single zero point to shift.
bool PlainTemperatureFactor(const CalcValue* v) {
  if (UnitFactorCount(v) != 1) return false;
  const UnitFactor& f = FactorsOf(v)[0];
  return f.prefix == -1 && f.exponent == 1;
}

CalcValue* ConvertTemperature(const CalcValue* x, const CalcValue* u) {
  // This check also guarantees that index 0 exists in both factor lists, and it turns away a plain
  // number on either side.
  if (!PlainTemperatureFactor(x) || !PlainTemperatureFactor(u)) return Fail(ERROR_INCONSISTENT_UNITS);
  int32_t from = TemperatureScale(FactorsOf(x)[0]);
  int32_t to = TemperatureScale(FactorsOf(u)[0]);
  if (from < 0 || to < 0) return Fail(ERROR_INVALID_INPUT);
  // The caller gets x itself here, not a copy, and must not treat the result as a separate new
  // value.
  if (from == to) return const_cast<CalcValue*>(x);
  const CalcValue* number = AsUnits(x)->value;
  if (ValueTypeOf(number) != VALUE_REAL && ValueTypeOf(number) != VALUE_INTEGER) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  BcdReal out{};
  int status = TemperatureOnScale(ReadReal(number), from, to, &out);
  // The steps before ran without rounding to the result's precision; rounding happens once, here,
  // and only when they gave a usable number.
  if (status < 2) status = BcdRound12(status, &out, 0);
  CalcValue* r = RealResult(status, &out, false);
  if (ValueIsError(r)) return r;
  const UnitValue* target = AsUnits(u);
  return NewUnitValue(target->text, u->count, UnitFactors(u), target->factorBytes, r);
}

// x converted to the factors (with the unit text of the target when it has one).
CalcValue* ConvertToFactors(const CalcValue* x, const UnitFactor* factors, int32_t count) {
  // The target needs some number to be a value with units; ConvertUnits ignores it, so a shared 0
  // will do.
  CalcValue* target = NewUnitValue(nullptr, 0, reinterpret_cast<const int8_t*>(factors), 3 * count, SharedSmallInteger(0));
  if (ValueIsError(target)) return target;
  CalcValue* r = ConvertUnits(x, target);
  // The target is only scaffolding and is released on success and failure alike, unless it came
  // back as the result.
  if (r != target) ValueDestroyIfUnused(target);
  return r;
}

}  // namespace

CalcValue* ConvertUnits(const CalcValue* x, const CalcValue* u) {
  // Must come before the factor path, which knows no offsets. K to Rankine has neither °C nor °F,
  // so it takes the factor path.
  if (IsRelativeTemperature(x) || IsRelativeTemperature(u)) return ConvertTemperature(x, u);
  if (!HasUnits(x)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  if (HasUnits(u)) {
    BcdReal f{};
    if (int s = UnitConversionFactor(x, u, &f)) return Fail(s);
    // The factor is that of u over that of x, hence the division: 1500_m to km has 1000 / 1, and
    // 1500 / 1000 = 1.5.
    CalcValue* r = ScaleNumber(AsUnits(x)->value, &f, true);
    if (ValueIsError(r)) return r;
    const UnitValue* target = AsUnits(u);
    return NewUnitValue(target->text, u->count, UnitFactors(u), target->factorBytes, r);
  }
  // Units that cancel leave a plain number: their factor (1_(m/km) is 0.001) stays in it.
  UnitDimensionVector d{};
  BcdReal f{};
  if (int s = UnitDimensionAndFactor(x, &d, &f)) return Fail(s);
  if (!DimensionIsZero(d)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  return ScaleNumber(AsUnits(x)->value, &f, false);
}

// A greedy search: each round takes the unit and direction that bring the residual closest to
// zero. With only m and s to choose from, length 1 and time -2 (weight 3) loses m first, then
// gains s twice, giving m·s⁻². On failure factors and *count may already hold some of the new
// entries.
int DecomposeDimension(const UnitDimensionVector& vector, UnitFactor* factors, int32_t* count, int32_t capacity) {
  int32_t residual[UNIT_DIMENSIONS];
  for (int k = 0; k < UNIT_DIMENSIONS; ++k) residual[k] = vector.d[k];
  const int32_t first = *count;
  const UnitRecord* table = UnitTable();
  while (Weight(residual) != 0) {
    int32_t best = Weight(residual);
    int32_t chosen = -1;
    int32_t direction = 0;
    int32_t next[UNIT_DIMENSIONS] = {};
    for (int32_t i = 0; i < UNIT_COUNT && best != 0; ++i) {
      if (!(table[i].flags & UNIT_FLAG_SIMPLIFY)) continue;
      for (int32_t sign = -1; sign <= 1 && best != 0; sign += 2) {
        int32_t candidate[UNIT_DIMENSIONS];
        for (int k = 0; k < UNIT_DIMENSIONS; ++k) candidate[k] = residual[k] + sign * table[i].dimension.d[k];
        int32_t w = Weight(candidate);
        // Only a strict improvement is taken, so of equal candidates the earlier table row wins,
        // and the order of the table affects the result. It also makes the weight fall every
        // round, so the outer loop ends.
        if (w >= best) continue;
        best = w;
        chosen = i;
        direction = sign;
        for (int k = 0; k < UNIT_DIMENSIONS; ++k) next[k] = candidate[k];
      }
    }
    if (chosen < 0) return ERROR_INVALID_INPUT;  // no unit of the table reduces it
    // Taking a unit away leaves it with exponent 1 in the result; adding one, with -1.
    int8_t step = direction < 0 ? 1 : -1;
    // The search starts at first, so only factors added by this call are merged; a unit the caller
    // already listed can appear a second time.
    int32_t j = first;
    while (j < *count && factors[j].unit != static_cast<uint8_t>(chosen)) ++j;
    if (j < *count) {
      int32_t e = factors[j].exponent + step;
      if (e < -127 || e > 127) return ERROR_UNIT_OVERFLOW;
      factors[j].exponent = static_cast<int8_t>(e);
    } else {
      if (*count >= capacity) return ERROR_INVALID_INPUT;
      factors[(*count)++] = {-1, static_cast<uint8_t>(chosen), step};
    }
    for (int k = 0; k < UNIT_DIMENSIONS; ++k) residual[k] = next[k];
  }
  return 0;
}

CalcValue* SimplifyUnits(const CalcValue* x) {
  if (!HasUnits(x)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  if (IsRelativeTemperature(x)) return Fail(ERROR_INVALID_INPUT);
  UnitDimensionVector d{};
  // Only the dimension is needed to pick the targets; ConvertToFactors works out the scale later.
  if (int s = UnitDimensionAndFactor(x, &d, nullptr)) return Fail(s);
  UnitFactor targets[UNIT_MAX_FACTORS];
  int32_t count = 0;
  if (int s = DecomposeDimension(d, targets, &count, UNIT_MAX_FACTORS)) return Fail(s);
  return ConvertToFactors(x, targets, count);
}

CalcValue* FactorUnits(const CalcValue* x, const CalcValue* u) {
  if (!HasUnits(x) || !HasUnits(u)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  if (IsRelativeTemperature(x) || IsRelativeTemperature(u)) return Fail(ERROR_INVALID_INPUT);
  UnitDimensionVector dx{}, du{}, residual{};
  if (int s = UnitDimensionAndFactor(x, &dx, nullptr)) return Fail(s);
  if (int s = UnitDimensionAndFactor(u, &du, nullptr)) return Fail(s);
  for (int k = 0; k < UNIT_DIMENSIONS; ++k) {
    // Taken in int32_t because the difference of two components can reach 254, beyond a signed
    // byte.
    int32_t r = dx.d[k] - du.d[k];
    if (r < -127 || r > 127) return Fail(ERROR_UNIT_OVERFLOW);
    residual.d[k] = static_cast<int8_t>(r);
  }
  UnitFactor targets[UNIT_MAX_FACTORS];
  int32_t count = UnitFactorCount(u);
  // The factors of u go in first with their prefixes and exponents, and the search appends what is
  // missing. For x in J and u in N the residual is length 1, so a unit of length completes the
  // product.
  for (int32_t i = 0; i < count; ++i) targets[i] = FactorsOf(u)[i];
  if (int s = DecomposeDimension(residual, targets, &count, UNIT_MAX_FACTORS)) return Fail(s);
  return ConvertToFactors(x, targets, count);
}

CalcValue* CoherentUnits(const CalcValue* x) {
  if (!HasUnits(x)) return Fail(ERROR_BAD_ARGUMENT_TYPE);
  if (IsRelativeTemperature(x)) return Fail(ERROR_INVALID_INPUT);
  UnitDimensionVector d{};
  BcdReal f{};
  // Every failure becomes error 24 here, an overflow of the dimension included.
  if (UnitDimensionAndFactor(x, &d, &f)) return Fail(ERROR_INVALID_INPUT);
  // Indexed by dimension number, so the order of these units must follow the DIM_ constants.
  static const int32_t kBase[] = {UnitIndexOf(u"m"), UnitIndexOf(u"s"),  UnitIndexOf(u"kg"),  UnitIndexOf(u"K"),
                                  UnitIndexOf(u"A"), UnitIndexOf(u"cd"), UnitIndexOf(u"rad"), UnitIndexOf(u"mol")};
  UnitFactor factors[DIM_AMOUNT + 1];
  int32_t count = 0;
  for (int k = DIM_LENGTH; k <= DIM_AMOUNT; ++k)
    if (d.d[k]) factors[count++] = {-1, static_cast<uint8_t>(kBase[k]), d.d[k]};
  // The value's factor moves into the number because the base units carry no prefix: 2_km becomes
  // 2000_m.
  CalcValue* r = ScaleNumber(AsUnits(x)->value, &f, false);
  if (ValueIsError(r)) return r;
  return NewUnitValue(nullptr, 0, reinterpret_cast<const int8_t*>(factors), 3 * count, r);
}

bool UnitAngleToRadians(const CalcValue* value, BcdReal* radians) {
  if (!HasUnits(value)) return false;
  const CalcValue* number = AsUnits(value)->value;
  if (ValueTypeOf(number) != VALUE_REAL && ValueTypeOf(number) != VALUE_INTEGER) return false;
  UnitDimensionVector d{};
  BcdReal f{};
  if (UnitDimensionAndFactor(value, &d, &f)) return false;
  UnitDimensionVector angle{};
  angle.d[DIM_ANGLE] = 1;
  // The dimension must be angle to the first power and nothing else, so an angle per time or a
  // squared angle is refused.
  if (!SameDimension(d, angle)) return false;
  BcdReal x = ReadReal(number);
  // Full precision: the circular functions round once, at their end.
  return BcdMul(&x, &f, radians) < 2;
}
