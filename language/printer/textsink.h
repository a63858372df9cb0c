// The printer's growable UTF-16 output and the settings that shape its number texts.
#pragma once

#include <cstdint>

constexpr uint16_t SINK_MULTI_LINE = 0x1;  // set by statement hooks printing one statement a line
constexpr uint16_t SINK_ONE_LINE = 0x2;    // chosen by the caller
constexpr uint32_t SINK_GROWTH_UNITS = 1024;

// Number flags of the printer itself (cleared before the flags reach BcdToText).
constexpr uint32_t PRINT_POLAR_DEGREES = 0x1000;  // polar angles in degrees, not the angle mode
constexpr uint32_t PRINT_CAS_BARE = 0x4000;       // CAS expressions without "CAS(…)"
constexpr uint32_t PRINT_OPERAND = 0x2000;        // one-shot: a fraction is wrapped in parentheses
constexpr uint32_t PRINT_DEFAULT_FLAGS = 0x100;   // plus the format mode
constexpr uint32_t PRINT_DEFAULT_DIGITS = 0x000C1010;

struct CTextSink {
  char16_t* start = nullptr;     // null before the earliest write
  char16_t* position = nullptr;  // next free unit; the text stays zero-terminated
  uint32_t freeUnits = 0;        // units that may still be written, the terminator's included
  uint8_t growable = 0;
  uint16_t indentation = 0;      // spaces after each line break in multi-line form
  uint16_t formFlags = 0;
  int32_t numberFormat1 = 0;     // decimal mark low, exponent mark U+1D07 high
  uint32_t numberFormat2 = PRINT_DEFAULT_DIGITS;
  uint32_t numberFlags = PRINT_DEFAULT_FLAGS;
  uint32_t oneShotFlags = 0;     // added to the number flags of the next value only
};

// A growable sink with no buffer yet and the number fields from the settings.
void InitGrowableSink(CTextSink* sink);
// A fixed sink over buffer (units units, terminator included); it refuses what does not fit.
void InitFixedSink(CTextSink* sink, char16_t* buffer, uint32_t units);
// Frees the buffer of a growable sink.
void FreeSinkBuffer(CTextSink* sink);

// At least n free units, growing a growable sink by steps of 1024; false when refused.
bool SinkReserve(CTextSink* sink, uint32_t n);
uint32_t SinkLength(const CTextSink* sink);
// The last unit written, 0 for an empty sink.
char16_t SinkLastUnit(const CTextSink* sink);

// One unit (needs two free units, keeping room for the terminator).
bool AppendChar(CTextSink* sink, char16_t unit);
// A text; its leading space is dropped when the sink is empty or ends with a space or a control unit.
bool AppendText(CTextSink* sink, const char16_t* text);
// n units as they stand.
bool AppendUnits(CTextSink* sink, const char16_t* text, uint32_t n);
// Multi-line form: a line feed and the indentation; one-line form: one space.
bool NewLine(CTextSink* sink);

// Decimal mark, digits and format mode from the settings in force.
void LoadPrintSettings(CTextSink* sink);
