// What each probe type means to the collection: its name, the conversion of its raw readings into
// a physical value, its unit and the experiment length it starts with.
#pragma once

#include <cstdint>

struct BcdReal;

constexpr int SENSOR_TYPE_COUNT = 67;  // types 0 to 66; 255 is "no probe"
constexpr uint8_t SENSOR_NONE = 255;

struct SensorInfo {
  uint16_t nameTextId;    // language text
  uint8_t conversion;     // index of the linear table, or one of the four curves
  const char16_t* unit;   // empty for types without a unit
  uint32_t defaultLengthMs;
};
extern const SensorInfo SENSOR_TABLE[SENSOR_TYPE_COUNT];

// The entry of a type, null for 255 and other unknown types.
const SensorInfo* SensorInfoOf(uint32_t type);

// Linear conversions: value = (raw - c0) x c1 / c2 / c3.
struct LinearConversion {
  int32_t c0, c1, c2, c3;
};
constexpr int LINEAR_CONVERSION_COUNT = 64;  // indexes above 63 use entry 63
extern const LinearConversion LINEAR_CONVERSIONS[LINEAR_CONVERSION_COUNT];

// A curve conversion: breakpoints and slopes, one pair per segment.
struct CurveConversion {
  uint8_t index;
  uint8_t points;
  const int16_t* breakpoints;
  const int16_t* slopes;
};
// The curve of conversion index 16, 17, 18 or 29; null for the linear ones.
const CurveConversion* CurveOf(uint32_t conversion);
// The segment the Part's search picks for a reading: for ascending curves the last breakpoint not
// above the reading (0 below all), for the descending one the last breakpoint above it (0 for none).
int CurveSegment(const CurveConversion& curve, int32_t raw);

// The conversion of a raw reading in 12-digit decimal arithmetic, unrounded for display.
void ConvertRaw(uint32_t conversion, int32_t raw, BcdReal* out);
