/*
 * Holds the constant table of units and prefixes and the lookups into it. The compiler fills the
 * table: F turns decimal text into a BCD number and D builds an exponent vector, so nothing is
 * computed at start-up. A unit is then known by its row number, which the scanner stores in a
 * factor and the text writer turns back into a name through UnitRecordAt. Prefixes work the same
 * way through UnitPrefixAt. The data is read only and shared by its callers.
 */
#include "language/units/unittable.h"

namespace {

// A factor written as decimal text, kept digit for digit (up to 15 significant digits).
constexpr BcdReal F(const char* text) {
  // Packed decimal, four bits to a digit: the leading digit goes to bits 56 to 59 and the
  // fifteenth to bits 0 to 3.
  uint64_t mantissa = 0;
  int digits = 0;
  // Starts at -1 because the first place after the point is worth 10^-1; each zero there before
  // the first significant digit lowers it, so "0.05" reaches -2.
  int exponent = -1;  // of the leading significant digit
  bool seenPoint = false;
  bool seenDigit = false;
  int position = 0;  // digits before the point so far
  const char* p = text;
  for (; *p && *p != 'E'; ++p) {
    if (*p == '.') {
      seenPoint = true;
      continue;
    }
    int d = *p - '0';
    if (!seenPoint) ++position;
    if (!seenDigit && d == 0) {
      if (seenPoint) --exponent;
      continue;
    }
    if (!seenDigit) {
      seenDigit = true;
      exponent = seenPoint ? exponent : position - 1;
    }
    // From the sixteenth digit on the shift would be negative, so further digits are dropped
    // without rounding.
    if (digits < 15) mantissa |= static_cast<uint64_t>(d) << (56 - 4 * digits);
    ++digits;
  }
  // Zero has no leading digit, so it gets exponent 0 and an empty mantissa; UNREAD is made this
  // way.
  if (!seenDigit) return MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
  if (*p == 'E') {
    ++p;
    bool negative = *p == '-';
    if (negative) ++p;
    int e = 0;
    for (; *p; ++p) e = e * 10 + (*p - '0');
    // The power after the E moves the leading digit's exponent: "2.54E-2" has 0 from the digits
    // and ends at -2.
    exponent += negative ? -e : e;
  }
  return MakeBcdReal(BCD_KIND_POSITIVE, exponent, mantissa);
}

// The parameters follow the order of UnitDimension, time before mass, so a newton (kg*m/s²) is
// D(1, -2, 1). Trailing dimensions default to 0.
constexpr UnitDimensionVector D(int l, int t = 0, int m = 0, int th = 0, int i = 0, int j = 0, int a = 0, int n = 0) {
  return {{static_cast<int8_t>(l), static_cast<int8_t>(t), static_cast<int8_t>(m), static_cast<int8_t>(th),
           static_cast<int8_t>(i), static_cast<int8_t>(j), static_cast<int8_t>(a), static_cast<int8_t>(n)}};
}

constexpr uint8_t MENU = UNIT_FLAG_MENU_ONLY;
constexpr uint8_t SIMP = UNIT_FLAG_SIMPLIFY;

// The metre is the coherent length, so the factor of a readable row in this group is its size in
// metres: "in" is 2.54E-2.
constexpr UnitDimensionVector L1 = D(1);
constexpr UnitDimensionVector L2 = D(2);
// Volumes are measured in cubic metres, which puts the litre at 1E-3.
constexpr UnitDimensionVector L3 = D(3);
constexpr UnitDimensionVector T1 = D(0, 1);
// Hz, Bq and Ci share this vector, so the dimension alone cannot tell a frequency from an
// activity.
constexpr UnitDimensionVector PER_T = D(0, -1);
constexpr UnitDimensionVector SPEED = D(1, -1);
// The coherent mass is the kilogram, not the gram, hence 1E-3 for g. Text "kg" is read as prefix k
// on g, 10^3 times 1E-3, which matches the factor 1 in the menu-only kg row; that row has a real
// factor and the simplify flag as well.
constexpr UnitDimensionVector MASS = D(0, 0, 1);
constexpr UnitDimensionVector ACCEL = D(1, -2);
constexpr UnitDimensionVector FORCE = D(1, -2, 1);
constexpr UnitDimensionVector ENERGY = D(2, -2, 1);
constexpr UnitDimensionVector POWER = D(2, -3, 1);
constexpr UnitDimensionVector PRESSURE = D(-1, -2, 1);
// The four temperature rows share this vector. Their factor is only the size of one degree, 5/9 of
// a kelvin for °F and Rankine; a record has no field for a shifted zero point.
constexpr UnitDimensionVector TEMP = D(0, 0, 0, 1);
constexpr UnitDimensionVector CHARGE = D(0, 1, 0, 0, 1);
// The ohm's vector with each sign reversed; mho and S both use it with factor 1.
constexpr UnitDimensionVector CONDUCTANCE = D(-2, 3, -1, 0, 2);
// Angle is a dimension of its own here, so rad and a plain number have different vectors.
constexpr UnitDimensionVector ANGLE = D(0, 0, 0, 0, 0, 0, 1);
constexpr UnitDimensionVector DOSE = D(2, -2);
// Kinematic viscosity, area per time. The poise measures dynamic viscosity, and its row spells out
// a different vector, D(-1, -1, 1).
constexpr UnitDimensionVector VISCOSITY = D(2, -1);
constexpr UnitDimensionVector NONE = D(0);

// A placeholder for menu-only rows: the scanner passes them over and resolves their text through
// other rows, so this zero is never the size of a unit read from text.
constexpr BcdReal UNREAD = F("0");

// Row numbers are data: a factor stores one in its unit byte, so inserting, removing or moving a
// row changes the meaning of factors encoded earlier. Letter case counts in the names, since T and
// t are different units. The array size is fixed, so a surplus row does not compile, but a missing
// one goes unnoticed and moves the end record down into the range that the searches cover.
constexpr UnitRecord kUnits[UNIT_COUNT + 1] = {
    // 0: length
    {u"m", SIMP, 0, L1, F("1"), u"meter"},
    {u"cm", MENU, 0, L1, UNREAD, u"centimeter"},
    {u"mm", MENU, 0, L1, UNREAD, u"millimeter"},
    {u"km", MENU, 0, L1, UNREAD, u"kilometer"},
    {u"au", 0, 0, L1, F("1.495978707E11"), u"astronomical unit"},
    {u"lyr", 0, 0, L1, F("9.46052840488E15"), u"light-year"},
    {u"pc", 0, 0, L1, F("3.08567818585E16"), u"parsec"},
    {u"Å", 0, 0, L1, F("1E-10"), u"Ångström"},
    {u"fermi", 0, 0, L1, F("1E-15"), u"femtometre"},
    {u"yd", 0, 0, L1, F("9.144E-1"), u"yard"},
    {u"ft", 0, 0, L1, F("3.048E-1"), u"foot"},
    {u"in", 0, 0, L1, F("2.54E-2"), u"inch"},
    {u"mile", 0, 0, L1, F("1.609344E3"), u"mile"},
    {u"fath", 0, 0, L1, F("1.82880365761"), u"fathom"},
    {u"ftUS", 0, 0, L1, F("3.0480060961E-1"), u"US survey foot"},
    {u"miUS", 0, 0, L1, F("1.60934721869E3"), u"US mile"},
    {u"rod", 0, 0, L1, F("5.02921005842"), u"rod"},
    {u"chain", 0, 0, L1, F("2.01168402337E1"), u"chain"},
    {u"nmi", 0, 0, L1, F("1.852E3"), u"nautical mile"},
    {u"mil", 0, 0, L1, F("2.54E-5"), u"mil"},
    // 1: area
    {u"(m²)", MENU, 1, L2, UNREAD, nullptr},
    {u"(km²)", MENU, 1, L2, UNREAD, nullptr},
    {u"(cm²)", MENU, 1, L2, UNREAD, nullptr},
    {u"(yd²)", MENU, 1, L2, UNREAD, nullptr},
    {u"(ft²)", MENU, 1, L2, UNREAD, nullptr},
    {u"(in²)", MENU, 1, L2, UNREAD, nullptr},
    {u"(mile²)", MENU, 1, L2, UNREAD, nullptr},
    {u"ha", 0, 1, L2, F("1E4"), u"hectare"},
    {u"a", 0, 1, L2, F("1E2"), u"are"},
    {u"acre", 0, 1, L2, F("4.04687260987E3"), u"acre"},
    {u"b", 0, 1, L2, F("1E-28"), u"barn"},
    {u"(miUS²)", MENU, 1, L2, UNREAD, nullptr},
    // 2: volume
    {u"(m^3)", MENU, 2, L3, UNREAD, nullptr},
    {u"(cm^3)", MENU, 2, L3, UNREAD, nullptr},
    {u"l", 0, 2, L3, F("1E-3"), u"liter"},
    {u"ml", MENU, 2, L3, UNREAD, nullptr},
    {u"(yd^3)", MENU, 2, L3, UNREAD, nullptr},
    {u"(ft^3)", MENU, 2, L3, UNREAD, nullptr},
    {u"(in^3)", MENU, 2, L3, UNREAD, nullptr},
    {u"ozfl", 0, 2, L3, F("2.95735295625E-5"), u"fluid ounce"},
    {u"ozUK", 0, 2, L3, F("2.8413075E-5"), u"fluid ounce"},
    {u"qt", 0, 2, L3, F("9.46352946E-4"), u"quart"},
    {u"liqpt", 0, 2, L3, F("4.73176473E-4"), u"liquid pint"},
    {u"ptUK", 0, 2, L3, F("5.682615E-4"), u"UK liquid pint"},
    {u"galUS", 0, 2, L3, F("3.785411784E-3"), u"US gallon"},
    {u"galUK", 0, 2, L3, F("4.54609E-3"), u"UK gallon"},
    {u"tbsp", 0, 2, L3, F("1.47867647813E-5"), u"table spoon"},
    {u"tsp", 0, 2, L3, F("4.92892159377E-6"), u"teaspoon"},
    {u"bu", 0, 2, L3, F("3.6368736E-2"), u"bushel"},
    {u"pk", 0, 2, L3, F("8.8097675E-3"), u"peck"},
    {u"bbl", 0, 2, L3, F("1.58987294928E-1"), u"barrel"},
    {u"st", 0, 2, L3, F("1"), u"stère"},
    {u"buUS", 0, 2, L3, F("3.523907E-2"), u"US bushel"},
    {u"cu", 0, 2, L3, F("2.365882365E-4"), u"cup"},
    {u"fbm", 0, 2, L3, F("2.359737216E-3"), u"foot board"},
    // 3: time
    {u"s", SIMP, 3, T1, F("1"), u"second"},
    {u"min", 0, 3, T1, F("6E1"), u"minute"},
    {u"h", 0, 3, T1, F("3.6E3"), u"hour"},
    {u"d", 0, 3, T1, F("8.64E4"), u"day"},
    {u"yr", 0, 3, T1, F("3.15569259747E7"), u"year"},
    {u"Hz", 0, 3, PER_T, F("1"), u"hertz"},
    // 4: speed
    {u"(m/s)", MENU, 4, SPEED, UNREAD, nullptr},
    {u"(cm/s)", MENU, 4, SPEED, UNREAD, nullptr},
    {u"(ft/s)", MENU, 4, SPEED, UNREAD, nullptr},
    {u"kph", 0, 4, SPEED, F("2.77777777778E-1"), u"kilometer per hour"},
    {u"(km/h)", MENU, 4, SPEED, UNREAD, nullptr},
    {u"mph", 0, 4, SPEED, F("4.4704E-1"), u"mile per hour"},
    {u"(mile/h)", MENU, 4, SPEED, UNREAD, nullptr},
    {u"knot", 0, 4, SPEED, F("5.14444444444E-1"), u"nautical mile per hour"},
    {u"(rad/s)", MENU, 4, PER_T, UNREAD, nullptr},
    {u"(tr/min)", MENU, 4, PER_T, UNREAD, nullptr},
    {u"(tr/s)", MENU, 4, PER_T, UNREAD, nullptr},
    // 5: mass
    {u"kg", MENU | SIMP, 5, MASS, F("1"), u"kilogram"},
    {u"g", 0, 5, MASS, F("1E-3"), u"gram"},
    {u"slug", 0, 5, MASS, F("1.45939029372E1"), u"slug"},
    {u"lb", 0, 5, MASS, F("4.5359237E-1"), u"pound"},
    {u"oz", 0, 5, MASS, F("2.8349523125E-2"), u"ounce"},
    {u"tonUK", 0, 5, MASS, F("1.0160469088E3"), u"UK ton or long ton"},
    {u"tonUS", 0, 5, MASS, F("9.0718474E2"), u"US ton or short ton"},
    {u"ozt", 0, 5, MASS, F("3.11034768E-2"), u"troy ounce"},
    {u"grain", 0, 5, MASS, F("6.479891E-5"), u"grain"},
    {u"lbt", 0, 5, MASS, F("3.732417216E-1"), u"troy pound"},
    {u"u", 0, 5, MASS, F("1.660538921E-27"), u"u"},
    {u"t", 0, 5, MASS, F("1E3"), u"tonne"},
    {u"ct", 0, 5, MASS, F("2E-4"), u"carat"},
    // 6: acceleration
    {u"(m/s²)", MENU, 6, ACCEL, UNREAD, nullptr},
    {u"(ft/s²)", MENU, 6, ACCEL, UNREAD, nullptr},
    {u"grav", 0, 6, ACCEL, F("9.80665"), u"standard gravity"},
    {u"Gal", 0, 6, ACCEL, F("1E-2"), u"galileo"},
    {u"(rad/s²)", MENU, 6, ACCEL, UNREAD, nullptr},
    // 7: force
    {u"(kg*m/s²)", MENU, 7, FORCE, UNREAD, nullptr},
    {u"N", SIMP, 7, FORCE, F("1"), u"newton"},
    {u"dyn", 0, 7, FORCE, F("1E-5"), u"dyne"},
    {u"lbf", 0, 7, FORCE, F("4.44822161526"), u"pound force"},
    {u"kip", 0, 7, FORCE, F("4.44822161526E3"), u"kilopound force"},
    {u"gf", 0, 7, FORCE, F("9.80665E-3"), u"gramme force"},
    {u"pdl", 0, 7, FORCE, F("1.38254954376E-1"), u"poundal"},
    // 8: energy
    {u"(kg*m²/s²)", MENU, 8, ENERGY, UNREAD, nullptr},
    {u"J", SIMP, 8, ENERGY, F("1"), u"joule"},
    {u"Wh", 0, 8, ENERGY, F("3.6E3"), u"watt-hour"},
    {u"KWh", MENU, 8, ENERGY, UNREAD, nullptr},
    {u"(ft*lbf)", MENU, 8, ENERGY, UNREAD, nullptr},
    {u"kcal", MENU, 8, ENERGY, UNREAD, nullptr},
    {u"cal", 0, 8, ENERGY, F("4.1868"), u"calorie"},
    {u"eV", 0, 8, ENERGY, F("1.60217733E-19"), u"electronvolt"},
    {u"MeV", MENU, 8, ENERGY, UNREAD, nullptr},
    {u"Btu", 0, 8, ENERGY, F("1.05505585262E3"), u"British thermal unit"},
    {u"erg", 0, 8, ENERGY, F("1E-7"), u"erg"},
    {u"thermEC", 0, 8, ENERGY, F("1.05506E8"), u"therm"},
    {u"thermUS", 0, 8, ENERGY, F("1.054804E8"), u"therm"},
    {u"thermUK", 0, 8, ENERGY, F("1.05505585257348E8"), u"therm"},
    {u"toe", 0, 8, ENERGY, F("4.1868E10"), u"tonne of oil equivalent"},
    {u"tec", 0, 8, ENERGY, F("2.784E10"), u"tonne of coal equivalent"},
    {u"lep", 0, 8, ENERGY, F("3.578832E7"), u"litre of oil equivalent"},
    {u"bblep", 0, 8, ENERGY, F("5.68988818682E9"), u"bblep"},
    {u"boe", 0, 8, ENERGY, F("6.1178632E9"), u"barrel of oil equivalent"},
    {u"cf", 0, 8, ENERGY, F("1.08E6"), u"cf"},
    // 9: power
    {u"(kg*m²/s^3)", MENU, 9, POWER, UNREAD, nullptr},
    {u"W", SIMP, 9, POWER, F("1"), u"watt"},
    {u"MW", MENU, 9, POWER, UNREAD, nullptr},
    {u"hp", 0, 9, POWER, F("7.45699871582E2"), u"horsepower"},
    {u"(ft*lbf/s)", MENU, 9, POWER, UNREAD, nullptr},
    // 10: pressure
    {u"(kg/(m*s²))", MENU, 10, PRESSURE, UNREAD, nullptr},
    {u"Pa", SIMP, 10, PRESSURE, F("1"), u"pascal"},
    {u"bar", 0, 10, PRESSURE, F("1E5"), u"bar"},
    {u"atm", 0, 10, PRESSURE, F("1.01325E5"), u"standard atmosphere"},
    {u"psi", 0, 10, PRESSURE, F("6.89475729317E3"), u"pound per inch²"},
    {u"torr", 0, 10, PRESSURE, F("1.33322368421E2"), u"torr"},
    {u"mmHg", 0, 10, PRESSURE, F("1.33322368421E2"), u"milimeter of mercury"},
    {u"inHg", 0, 10, PRESSURE, F("3.38638815789E3"), u"inch of mercury"},
    {u"inH2O", 0, 10, PRESSURE, F("2.4884E2"), u"inch of water"},
    // 11: temperature; these four stand together in this order
    {u"K", SIMP, 11, TEMP, F("1"), u"kelvin"},
    {u"Rankine", 0, 11, TEMP, F("5.55555555556E-1"), u"Rankine"},
    {u"°C", 0, 11, TEMP, F("1"), u"°Celsius"},
    {u"°F", 0, 11, TEMP, F("5.55555555556E-1"), u"°Farenheit"},
    // 12: electricity
    {u"A", SIMP, 12, D(0, 0, 0, 0, 1), F("1"), u"Ampère"},
    {u"V", SIMP, 12, D(2, -3, 1, 0, -1), F("1"), u"volt"},
    {u"C", SIMP, 12, CHARGE, F("1"), u"coulomb"},
    {u"Ohm", SIMP, 12, D(2, -3, 1, 0, -2), F("1"), u"ohm"},
    {u"F", SIMP, 12, D(-2, 4, -1, 0, 2), F("1"), u"farad"},
    {u"Fdy", SIMP, 12, CHARGE, F("9.6487E4"), u"Fdy"},
    {u"Wb", 0, 12, D(2, -2, 1, 0, -1), F("1"), u"weber"},
    {u"H", SIMP, 12, D(2, -2, 1, 0, -2), F("1"), u"henry"},
    {u"mho", SIMP, 12, CONDUCTANCE, F("1"), u"mho"},
    {u"S", SIMP, 12, CONDUCTANCE, F("1"), u"siemens"},
    {u"T", SIMP, 12, D(0, -2, 1, 0, -1), F("1"), u"tesla"},
    {u"(A*h)", MENU, 12, CHARGE, UNREAD, nullptr},
    // 13: light
    {u"cd", SIMP, 13, D(0, 0, 0, 0, 0, 1), F("1"), u"candela"},
    {u"flam", 0, 13, D(-2, 0, 0, 0, 0, 1), F("3.42625909964"), u"luminance"},
    // 14: angle
    {u"rad", SIMP, 14, ANGLE, F("1"), u"radian"},
    {u"deg", 0, 14, ANGLE, F("1.74532925199432E-2"), u"degree"},
    {u"grad", 0, 14, ANGLE, F("1.5707963267949E-2"), u"gradian"},
    {u"gon", 0, 14, ANGLE, F("1.5707963267949E-2"), u"gon"},
    {u"arcmin", 0, 14, ANGLE, F("2.90888208666E-4"), u"arc minute"},
    {u"arcs", 0, 14, ANGLE, F("4.8481368111E-6"), u"arc second"},
    {u"tr", 0, 14, ANGLE, F("6.28318530717958"), u"turn"},
    // 15: viscosity
    {u"(m²/s)", MENU, 15, VISCOSITY, UNREAD, nullptr},
    {u"P", SIMP, 15, D(-1, -1, 1), F("1E-1"), u"poise"},
    {u"St", SIMP, 15, VISCOSITY, F("1E-4"), u"stokes"},
    // 16: radiation
    {u"Bq", 0, 16, PER_T, F("1"), u"bequerel"},
    {u"Ci", 0, 16, PER_T, F("3.7E10"), u"curie"},
    {u"Gy", SIMP, 16, DOSE, F("1"), u"gray"},
    {u"rd", 0, 16, DOSE, F("1E-2"), u"Rad"},
    {u"rem", 0, 16, DOSE, F("1E-2"), u"rem"},
    {u"Sv", 0, 16, DOSE, F("1"), u"sievert"},
    {u"R", SIMP, 16, D(0, 1, -1, 0, 1), F("2.58E-4"), u"rutherford"},
    // 17: amount of substance, a dimension of its own (moles never convert to hertz), and the
    // only unit of it, so simplification keeps it
    {u"mol", SIMP, 17, D(0, 0, 0, 0, 0, 0, 0, 1), F("1"), u"mole"},
    // the end record
    {u"", 0, 0, NONE, UNREAD, nullptr},
};

// The position is the prefix number stored in a factor: k is 7 and stands for 10^3, c is 11 and
// stands for 10^-2. Each symbol is a single unit, so deca is D, distinct from d for 10^-1. The
// micro sign is U+00B5, the same code that the scanner accepts in names.
constexpr UnitPrefix kPrefixes[UNIT_PREFIX_COUNT] = {
    {u'Y', 24}, {u'Z', 21}, {u'E', 18}, {u'P', 15}, {u'T', 12}, {u'G', 9},  {u'M', 6},
    {u'k', 3},  {u'h', 2},  {u'D', 1},  {u'd', -1}, {u'c', -2}, {u'm', -3}, {u'\u00B5', -6},
    {u'n', -9}, {u'p', -12}, {u'f', -15}, {u'a', -18}, {u'z', -21}, {u'y', -24},
};

// Stops at the first difference or at the end of a, so neither text is read past its terminator.
bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  // Equal only when both stand at their terminator: for "m" and "min" this compares 0 with i.
  return *a == *b;
}

}  // namespace

const UnitRecord* UnitTable() { return kUnits; }

// The end record at 167 is out of range too; WriteFactors prints a null answer as "?".
const UnitRecord* UnitRecordAt(int32_t index) { return index >= 0 && index < UNIT_COUNT ? &kUnits[index] : nullptr; }

const UnitPrefix* UnitPrefixAt(int32_t index) {
  // The -1 that means no prefix gives null as well, so WriteFactors tests for it first to tell it
  // from a bad number.
  return index >= 0 && index < UNIT_PREFIX_COUNT ? &kPrefixes[index] : nullptr;
}

int32_t UnitIndexOf(const char16_t* name) {
  // Menu-only rows count here, unlike in ReadableUnit: "cm" answers 1, its own row, not prefix c
  // on m.
  for (int32_t i = 0; i < UNIT_COUNT; ++i)
    if (SameText(kUnits[i].name, name)) return i;
  return -1;
}
