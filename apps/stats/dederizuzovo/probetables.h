// The sensor interface's tables: which probe an identification reading names, and how the
// probes present set the interface's gain and sampling.
#pragma once

#include <cstdint>

struct ProbeIdRow {
  uint16_t upperBound;  // readings up to this bound (and above the row before) name the type
  uint8_t type;
};
constexpr int PROBE_ID_ROWS = 62;
extern const ProbeIdRow PROBE_ID_TABLE[PROBE_ID_ROWS];

constexpr int PROBE_CONFIG_TYPES = 68;  // types 0 to 67
extern const uint8_t GAIN_CODE[PROBE_CONFIG_TYPES];
extern const uint8_t TIMING_CLASS[PROBE_CONFIG_TYPES];
uint8_t GainCodeOf(uint32_t type);     // 0 outside the table
uint8_t TimingClassOf(uint32_t type);  // 0 outside the table

// Bytes 21-26 of the configuration frame and the sample period it sets.
struct ProbeTiming {
  uint8_t timerCode;        // byte 21
  uint16_t timerHigh;       // bytes 22-23
  uint16_t timerLow;        // bytes 24-25
  uint8_t setsMinusOne;     // byte 26
  uint32_t periodNum, periodDen;  // ms between two readings of the interface
  uint8_t interleave;
};
// The timing of the largest timing class c among n configured ports (n counts in class 0 only).
ProbeTiming TimingFor(uint32_t timingClass, uint32_t ports);
