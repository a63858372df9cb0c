/*
 * Turns an identification reading into a probe type, and a probe type into the gain code and
 * timing class used to configure the interface. The timing class and the port count then go to
 * TimingFor, which returns the timer fields together with the sample period they produce. It is
 * all constant data and pure functions, so nothing is kept between calls.
 */
#include "apps/stats/dederizuzovo/probetables.h"

// The bounds must stay ascending, though the types do not. A reading of 150 lies above 133 and up
// to 165, so it names type 34; the last bound, 65535, takes whatever remains.
const ProbeIdRow PROBE_ID_TABLE[PROBE_ID_ROWS] = {
    {0, 255},    {133, 0},    {165, 34},   {195, 1},    {263, 2},    {311, 3},    {380, 4},
    {437, 5},    {503, 6},    {556, 7},    {606, 8},    {700, 9},    {761, 10},   {826, 11},
    {872, 12},   {939, 13},   {1062, 14},  {1150, 15},  {1209, 16},  {1266, 17},  {1270, 65},
    {1313, 66},  {1412, 20},  {1471, 21},  {1537, 22},  {1606, 23},  {1669, 24},  {1791, 26},
    {1797, 25},  {1854, 27},  {1885, 28},  {1987, 29},  {2146, 18},  {2364, 35},  {2438, 36},
    {2501, 37},  {2530, 38},  {2618, 39},  {2685, 40},  {2752, 41},  {2813, 42},  {2873, 43},
    {2876, 44},  {2943, 45},  {3057, 46},  {3122, 47},  {3162, 48},  {3259, 49},  {3307, 50},
    {3352, 51},  {3435, 52},  {3513, 53},  {3564, 54},  {3610, 55},  {3663, 56},  {3734, 57},
    {3817, 58},  {3820, 31},  {3822, 30},  {3823, 32},  {3826, 33},  {65535, 255},
};

// By probe type.
const uint8_t GAIN_CODE[PROBE_CONFIG_TYPES] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0-9
    1, 1, 1, 1, 1, 1, 1, 1, 1, 7,  // 10-19
    1, 1, 4, 1, 1, 1, 1, 1, 1, 1,  // 20-29
    3, 1, 3, 1, 2, 1, 1, 1, 1, 1,  // 30-39
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 40-49
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 50-59
    3, 1, 1, 1, 1, 1, 3, 0,  // 60-67
};
const uint8_t TIMING_CLASS[PROBE_CONFIG_TYPES] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0-9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10-19
    0, 0, 4, 0, 0, 0, 1, 0, 0, 0,  // 20-29
    5, 5, 5, 0, 1, 0, 0, 0, 0, 0,  // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40-49
    0, 0, 0, 0, 0, 0, 0, 5, 5, 0,  // 50-59
    5, 0, 0, 0, 0, 0, 5, 0,  // 60-67
};

uint8_t GainCodeOf(uint32_t type) { return type < PROBE_CONFIG_TYPES ? GAIN_CODE[type] : 0; }
uint8_t TimingClassOf(uint32_t type) { return type < PROBE_CONFIG_TYPES ? TIMING_CLASS[type] : 0; }

// From class 1 up the period grows (10, 20, 40, 100, 1000 ms), so the largest class belongs to the
// slowest probe.
ProbeTiming TimingFor(uint32_t timingClass, uint32_t ports) {
  // Class 0 reads the n analog ports in turn, one reading every 128/567 ms.
  static const uint8_t ANALOG_SETS_MINUS_ONE[5] = {0, 28, 13, 8, 6};
  switch (timingClass) {
    case 0: {
      // The cap keeps n inside the five-entry table. Four ports give 7 sets of 4 readings, each
      // port read every 4 * 128/567 = 0.9 ms.
      const uint32_t n = ports > 4 ? 4 : ports;
      return {0, 0, static_cast<uint16_t>(5418 * n), ANALOG_SETS_MINUS_ONE[n], 128, 567, static_cast<uint8_t>(n)};
    }
    case 1: return {3, 0, 30208, 0, 10, 1, 1};
    case 2: return {4, 0, 30208, 0, 20, 1, 1};
    case 3: return {5, 0, 30208, 0, 40, 1, 1};
    case 4: return {5, 1, 37504, 0, 100, 1, 1};
    default: return {5, 22, 32767, 0, 1000, 1, 1};
  }
}
