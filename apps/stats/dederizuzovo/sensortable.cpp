/*
 * Holds the display data of the probe types and converts raw readings into decimal physical
 * values. SensorInfoOf finds a row by probe type, while ConvertRaw works from a conversion index.
 * ConvertRaw first asks CurveOf for a piecewise curve; if there is one, CurveSegment picks the
 * segment and ConvertCurve interpolates in it, otherwise a four-number linear formula applies. The
 * arithmetic runs on BcdReal values through small helpers that change their first argument in
 * place. The tables are constant, so a result depends on the arguments alone.
 */
#include "apps/stats/dederizuzovo/sensortable.h"

#include "numbers/dcboperationsc.h"

namespace {

// Name texts, in the order the names first appear in the table.
enum : uint16_t {
  // The values run on without gaps from 979, so a name inserted in the middle renumbers all those
  // after it.
  N_VOLTAGE = 979, N_LIGHT, N_MICROPHONE, N_ACCELERATION, N_FORCE, N_CURRENT, N_PH, N_TEMPERATURE,
  N_DROP_COUNTER, N_PRESSURE, N_EKG, N_DISTANCE, N_HUMIDITY, N_EEG, N_OXYGEN, N_PULSE, N_CONDUCTIVITY,
  N_SPIROMETER, N_GM, N_RAIN, N_WIND_SPEED, N_WIND_DIRECTION, N_PULLEY, N_COLOR, N_MAGNETIC_LOW,
  N_HUMIDITY_2, N_MAGNETIC_HIGH, N_DO2, N_O2, N_ROTARY, N_MAGNETIC, N_SOUND, N_CO2, N_CHARGE,
  N_TURBIDITY, N_ISE, N_SOIL, N_USER, N_PHOTOGATE, N_HEAT, N_FLOW,
};
// Catches a name added or dropped, since 41 names from 979 must end at 1019. Two names swapped in
// the middle would still pass.
static_assert(N_FLOW == 1019);

// Segments beyond the first few rows are this project's own monotone continuation.
constexpr int16_t CURVE16_B[60] = {
    72, 128, 188, 244, 300, 356, 416, 472, 528, 588, 644, 700, 760, 816, 872, 932, 988, 1044, 1104,
    1160, 1216, 1276, 1332, 1388, 1448, 1504, 1560, 1620, 1676, 1732, 1792, 1850, 1908, 1970, 2028,
    2086, 2148, 2206, 2264, 2326, 2384, 2442, 2504, 2562, 2620, 2682, 2740, 2798, 2860, 2918, 2976,
    3038, 3096, 3154, 3216, 3274, 3332, 3394, 3452, 3510};
// Entry i is the slope of the segment that starts at breakpoint i. Width times slope comes to
// about 6000, which ConvertCurve divides by 600 for a step of 10: from 300 to 356 it is 56 * 107 /
// 600 = 9.99. A changed breakpoint therefore needs a new slope, or the curve jumps at the joint.
constexpr int16_t CURVE16_S[60] = {
    102, 103, 104, 104, 107, 100, 107, 107, 100, 107, 107, 100, 107, 107, 100, 107, 107, 100, 107,
    107, 100, 107, 107, 100, 107, 107, 100, 107, 107, 100, 103, 103, 97, 103, 103, 97, 103, 103,
    97, 103, 103, 97, 103, 103, 97, 103, 103, 97, 103, 103, 97, 103, 103, 97, 103, 103, 97, 103,
    103, 103};
constexpr int16_t CURVE17_B[76] = {
    0, 36, 76, 116, 153, 191, 228, 266, 303, 341, 378, 416, 453, 491, 528, 566, 603, 641, 678, 716,
    753, 791, 828, 866, 903, 941, 978, 1016, 1053, 1091, 1128, 1166, 1203, 1241, 1278, 1316, 1353,
    1391, 1428, 1466, 1503, 1541, 1578, 1616, 1653, 1691, 1728, 1766, 1803, 1841, 1878, 1916, 1953,
    1991, 2028, 2066, 2103, 2141, 2178, 2216, 2253, 2291, 2328, 2366, 2403, 2441, 2478, 2516, 2553,
    2591, 2628, 2666, 2703, 2741, 2778, 2816};
// Here width times slope is about 2000, for a divisor of 200: 37 * 54 = 1998 and 38 * 53 = 2014.
// The alternating slopes make up for breakpoints rounded to whole readings.
constexpr int16_t CURVE17_S[76] = {
    55, 55, 54, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54,
    53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54,
    53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54, 53, 54,
    53, 54, 53, 53};
constexpr int16_t CURVE18_B[136] = {
    0, 28, 52, 80, 105, 130, 156, 181, 206, 232, 257, 282, 308, 333, 358, 384, 409, 434, 460, 485,
    510, 536, 561, 586, 612, 637, 662, 688, 713, 738, 764, 789, 814, 840, 865, 890, 916, 941, 966,
    992, 1017, 1042, 1068, 1093, 1118, 1144, 1169, 1194, 1220, 1245, 1270, 1296, 1321, 1346, 1372,
    1397, 1422, 1448, 1473, 1498, 1524, 1549, 1574, 1600, 1625, 1650, 1676, 1701, 1726, 1752, 1777,
    1802, 1828, 1853, 1878, 1904, 1929, 1954, 1980, 2005, 2030, 2056, 2081, 2106, 2132, 2157, 2182,
    2208, 2233, 2258, 2284, 2309, 2334, 2360, 2385, 2410, 2436, 2461, 2486, 2512, 2537, 2562, 2588,
    2613, 2638, 2664, 2689, 2714, 2740, 2765, 2790, 2816, 2841, 2866, 2892, 2917, 2942, 2968, 2993,
    3018, 3044, 3069, 3094, 3120, 3145, 3170, 3196, 3221, 3246, 3272, 3297, 3322, 3348, 3373, 3398,
    3424};
// Same divisor as curve 17: segments 25 wide take 80 and those 26 wide take 77, giving 2000 and
// 2002.
constexpr int16_t CURVE18_S[136] = {
    80, 79, 78, 78, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77,
    80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77,
    80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77,
    80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77,
    80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77,
    80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 80, 80, 77, 77};
// Descending.
constexpr int16_t CURVE29_B[14] = {4092, 3580, 3312, 2976, 2584, 2172, 1778, 1420, 1110, 850, 650, 516, 56, 0};
// Scaled for a divisor of 28 and a step of 1000: 268 * 104 / 28 = 995. The two slopes of 500 have
// no effect on the result, because their segments start at or above the upper limit of 11000.
constexpr int16_t CURVE29_S[14] = {146, 104, 83, 71, 68, 71, 78, 90, 108, 140, 209, 61, 500, 500};

// The second number is the length of both arrays. CurveSegment loops up to it without any other
// check, so it must change together with them.
constexpr CurveConversion CURVES[4] = {
    {16, 60, CURVE16_B, CURVE16_S},
    {17, 76, CURVE17_B, CURVE17_S},
    {18, 136, CURVE18_B, CURVE18_S},
    {29, 14, CURVE29_B, CURVE29_S},
};

BcdReal Int(int32_t n) { return IntToBcdValue(n); }

// x is operand and destination at once. Each helper passes its result through BcdRound12 before
// the next step uses it, so reordering the steps of a conversion can change the last digits.
void Add(BcdReal* x, int32_t n) {
  BcdReal b = Int(n);
  BcdRound12(BcdAdd(x, &b, x, Subtract::No), x, 0);
}
void Mul(BcdReal* x, int32_t n) {
  BcdReal b = Int(n);
  BcdRound12(BcdMul(x, &b, x), x, 0);
}
void Div(BcdReal* x, int32_t n) {
  BcdReal b = Int(n);
  BcdRound12(BcdDiv(x, &b, x), x, 0);
}
void AtMost(BcdReal* x, int32_t n) {
  BcdReal b = Int(n);
  BcdMin(x, &b, x);
}
void AtLeast(BcdReal* x, int32_t n) {
  BcdReal b = Int(n);
  BcdMaxDefined(x, &b, x);
}

// The segment index does double duty: it selects breakpoint and slope, and it also gives the base
// value of the segment, so removing a breakpoint shifts every later segment's result. The product
// is formed in integers and only then becomes decimal.
void ConvertCurve(const CurveConversion& c, int32_t raw, BcdReal* out) {
  const int i = CurveSegment(c, raw);
  const int32_t b = c.breakpoints[i], s = c.slopes[i];
  switch (c.index) {
    // Raw 330 falls in segment 4 (breakpoint 300, slope 107): 30 * 107 / 600 = 5.35, plus 40 -
    // 200, gives -154.65. A raw below 72 stays in segment 0 and extrapolates below -200.
    case 16:
      *out = Int((raw - b) * s);
      Div(out, 600);
      Add(out, 10 * i - 200);
      return;
    case 17:
    case 18:
      *out = Int((raw - b) * s);
      // Raw 200 on curve 17 is in segment 5 (191, slope 54): 9 * 54 / 200 = 2.43, plus 50, gives
      // 52.43.
      Div(out, 200);
      Add(out, 10 * i);
      // Curve 17 reaches its cap at its last breakpoint, 2816; curve 18 reaches it at 3044, so its
      // remaining segments all give 1200.
      AtMost(out, c.index == 17 ? 750 : 1200);
      return;
    default:  // 29
      // The breakpoints fall, so b is the upper end of the segment and the value rises as raw
      // drops. Raw 2976 is in segment 2: (3312 - 2976) * 83 / 28 = 996, plus 1000, makes 1996, or
      // 19.96 after the last division.
      if (raw < c.breakpoints[1]) {
        *out = Int((b - raw) * s);
        Div(out, 28);
        Add(out, (i - 1) * 1000);
      } else {
        *out = Int((c.breakpoints[i + 1] - raw) * s);
        // Segment 0 is measured from its lower end, 3580, and so runs negative: raw 4000 gives
        // -420 * 146 / 28 + 1 = -2189, or -21.89.
        Div(out, 28);
        Add(out, 1);
      }
      // Both limits are in hundredths and must come before the division by 100; the final range is
      // -25 to 110.
      AtLeast(out, -2500);
      AtMost(out, 11000);
      Div(out, 100);
      return;
  }
}

}  // namespace

// The position of a row is its probe type, so rows may not be reordered or removed.
const SensorInfo SENSOR_TABLE[SENSOR_TYPE_COUNT] = {
    {N_VOLTAGE, 2, u"V", 10000},          {N_VOLTAGE, 1, u"V", 10000},
    {N_VOLTAGE, 3, u"V", 10000},          {N_VOLTAGE, 4, u"mV", 10000},
    {N_LIGHT, 5, u"klx", 5000},           {N_LIGHT, 6, u"lx", 5000},
    {N_MICROPHONE, 3, u"", 100},          {N_ACCELERATION, 7, u"g", 5000},
    {N_FORCE, 8, u"N", 5000},             {N_CURRENT, 9, u"mA", 10000},
    {N_CURRENT, 10, u"A", 10000},         {N_CURRENT, 11, u"mA", 10000},
    {N_PH, 12, u"pH", 30000},             {N_TEMPERATURE, 13, u"°C", 60000},
    {N_TEMPERATURE, 14, u"°C", 60000},    {N_TEMPERATURE, 15, u"°C", 60000},
    {N_TEMPERATURE, 16, u"°C", 60000},    {N_TEMPERATURE, 17, u"°C", 60000},
    {N_TEMPERATURE, 18, u"°C", 60000},    {N_DROP_COUNTER, 19, u"", 60000},
    {N_PRESSURE, 20, u"mbar", 10000},     {N_EKG, 1, u"V", 5000},
    {N_DISTANCE, 21, u"m", 45000},        {N_HUMIDITY, 22, u"%", 30000},
    {N_EEG, 1, u"V", 5000},               {N_OXYGEN, 23, u"%", 10000},
    {N_PULSE, 1, u"V", 10000},            {N_CONDUCTIVITY, 24, u"mS", 10000},
    {N_SPIROMETER, 25, u"L/m", 10000},    {N_TEMPERATURE, 26, u"°C", 60000},
    {N_GM, 27, u"Bq", 60000},             {N_RAIN, 28, u"mm", 60000},
    {N_WIND_SPEED, 29, u"Km/h", 60000},   {N_WIND_DIRECTION, 30, u"°", 30000},
    {N_PULLEY, 31, u"m/s", 10000},        {N_COLOR, 32, u"%", 30000},
    {N_FORCE, 33, u"N", 5000},            {N_MAGNETIC_LOW, 34, u"mT", 5000},
    {N_HUMIDITY_2, 22, u"%", 60000},      {N_PRESSURE, 35, u"kPa", 10000},
    {N_FORCE, 36, u"N", 5000},            {N_MAGNETIC_HIGH, 37, u"mT", 5000},
    {N_LIGHT, 38, u"lx", 5000},           {N_DO2, 39, u"mg/L", 10000},
    {N_O2, 40, u"%", 10000},              {N_FORCE, 41, u"N", 5000},
    {N_ROTARY, 42, u"°", 10000},          {N_PRESSURE, 43, u"kPa", 10000},
    {N_MAGNETIC, 44, u"V", 5000},         {N_SOUND, 45, u"dB", 5000},
    {N_CO2, 46, u"ppm", 10000},           {N_CHARGE, 47, u"uC", 60000},
    {N_LIGHT, 48, u"klx", 5000},          {N_LIGHT, 49, u"lx", 5000},
    {N_LIGHT, 50, u"lx", 5000},           {N_TURBIDITY, 51, u"NTU", 30000},
    {N_ISE, 1, u"V", 30000},              {N_SOIL, 52, u"cbar", 60000},
    {N_CHARGE, 53, u"uC", 10000},         {N_USER, 1, u"V", 10000},
    {N_USER, 1, u"V", 60000},             {N_USER, 1, u"V", 10000},
    {N_USER, 1, u"V", 10000},             {N_USER, 1, u"V", 10000},
    {N_PHOTOGATE, 0, u"", 10000},         {N_HEAT, 54, u"Wm", 10000},
    {N_FLOW, 55, u"m/s", 60000},
};

// The curves' indexes (16-18, 29) have no linear entry; they stay 0, 0, 0, 0 like entry 63.
const LinearConversion LINEAR_CONVERSIONS[LINEAR_CONVERSION_COUNT] = {
    {2048, 98, 80, 100}, {0, 83, 68, 1000},   {2048, 83, 68, 1000}, {2048, 39, 16, 100},  // 0-3
    {0, 27, 8, 100},     {0, 33, 204, 100},   {2048, 83, 68, 1000}, {2048, 49, 156, 100}, // 4-7
    {796, 24, 20, 100},  {2048, 83, 68, 10},  {2048, 83, 68, 1000}, {0, 39, 80, 100},     // 8-11
    {2048, 82, 160, 100}, {624, 16, 4, 100},  {0, 61, 28, 100},     {656, 97, 64, 100},   // 12-15
    {0, 0, 0, 0},        {0, 0, 0, 0},        {0, 0, 0, 0},         {0, 1, 1, 1},         // 16-19
    {0, 50, 184, 1},     {0, 83, 68, 1000},   {0, 228, 625, 100},   {0, 33, 84, 10},      // 20-23
    {0, 83, 68, 1000},   {0, 49, 80, 10},     {0, 83, 17, 1000},    {152, 50, 92, 100},   // 24-27
    {2048, 17, 56, 1},   {0, 0, 0, 0},        {0, 1, 1, 1},         {0, 2, 1, 10},        // 28-31
    {0, 225, 100, 1},    {0, 71, 80, 10},     {0, 997, 1120, 100},  {0, 50, 164, 10},     // 32-35
    {2048, 50, 84, 100}, {2048, 49, 100, 100}, {0, 63, 52, 10},     {208, 50, 28, 10},    // 36-39
    {2048, 71, 24, 100}, {2048, 25, 256, 1000}, {0, 50, 68, 10},    {0, 25, 80, 100},     // 40-43
    {0, 100, 132, 100},  {2048, 49, 12, 100}, {2048, 25, 40, 10},   {124, 1, 4, 100},     // 44-47
    {2048, 99, 100, 1},  {0, 83, 68, 100},    {0, 166, 68, 10},     {2048, 104, 852, 1000}, // 48-51
    {0, 10, 273, 1},     {0, 400, 273, 1},    {0, 40, 273, 1},      {819, 188, 308, 10},  // 52-55
    {2048, 89, 588, 1000}, {1966, 166, 164, 10}, {2050, 2, 164, 1000}, {2048, 61, 40, 10}, // 56-59
    {0, 29, 36, 1000},   {0, 83, 68, 1000},   {0, 83, 68, 1000},    {0, 0, 0, 0},         // 60-63
};

// A type beyond the table yields null, so the result needs a test before use.
const SensorInfo* SensorInfoOf(uint32_t type) { return type < SENSOR_TYPE_COUNT ? &SENSOR_TABLE[type] : nullptr; }

// Null means that the index has no curve, which sends ConvertRaw to the linear table.
const CurveConversion* CurveOf(uint32_t conversion) {
  for (const CurveConversion& c : CURVES)
    if (c.index == conversion) return &c;
  return nullptr;
}

// Both loops run to the end and keep the last match, which is the right segment only while the
// breakpoints stay sorted. Without a match the answer is segment 0.
int CurveSegment(const CurveConversion& c, int32_t raw) {
  int found = 0;
  if (c.index == 29) {
    // The comparison is strict, so raw 0 stops at segment 12 and not at the final breakpoint 0.
    // Raw 4092 and above match nothing and use segment 0, whose formula reads breakpoint i + 1.
    for (int i = 0; i < c.points; ++i)
      if (c.breakpoints[i] > raw) found = i;
    return found;
  }
  for (int i = 0; i < c.points; ++i)
    if (c.breakpoints[i] <= raw) found = i;
  return found;
}

void ConvertRaw(uint32_t conversion, int32_t raw, BcdReal* out) {
  // Curves must be tried first, because the linear entries at their indexes hold only zeros.
  if (const CurveConversion* curve = CurveOf(conversion)) {
    ConvertCurve(*curve, raw, out);
    return;
  }
  // Computes (raw - c0) * c1 / c2 / c3. With entry 1, raw 2048 becomes 2048 * 83 / 68 / 1000 =
  // 2.49976. Indexes past the table share entry 63.
  const LinearConversion& c = LINEAR_CONVERSIONS[conversion < LINEAR_CONVERSION_COUNT ? conversion : 63];
  *out = Int(raw - c.c0);
  Mul(out, c.c1);
  Div(out, c.c2);
  Div(out, c.c3);
}
