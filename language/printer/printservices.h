// What the printer reads from the rest of the system: the settings in force and the writers of
// the value kinds other subsystems own (unit factors, CAS expressions). Those subsystems install
// their writers; a writer that is absent makes the print of such a value fail, except the unit
// factors, which the unit table writes.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

struct CTextSink;

// Angle modes.
constexpr int32_t ANGLE_RADIANS = 0;
constexpr int32_t ANGLE_DEGREES = 1;
constexpr int32_t ANGLE_GRADIANS = 2;
constexpr int32_t ANGLE_DMS = 3;

// Integer display base codes (type flags of an integer); 0 follows the Base setting.
constexpr uint8_t BASE_CODE_BINARY = 1;
constexpr uint8_t BASE_CODE_OCTAL = 2;
constexpr uint8_t BASE_CODE_DECIMAL = 3;
constexpr uint8_t BASE_CODE_HEX = 4;

struct PrintSettings {
  uint32_t formatMode;  // 0 Standard, 1 Fixed, 2 Scientific, 3 Engineering
  uint32_t digits;      // digits of the non-Standard formats
  int32_t angleMode;    // ANGLE_*
  bool complexPairs;    // complex numbers as (re,im)
  int32_t bits;         // integer width, negative for signed
  uint8_t baseCode;     // BASE_CODE_* of the Base setting
};

struct PrintServices {
  // The current app's settings over the Home ones (the app framework installs it); null: Home.
  void (*appSettings)(PrintSettings* settings);
  // Writes the unit factors of a value with units that has no unit text (3 bytes each). Absent:
  // the unit table's names.
  bool (*writeUnitFactors)(const int8_t* factors, uint32_t byteCount, CTextSink* sink);
  // Writes the CAS library's text of a CAS expression.
  bool (*writeCasText)(const CalcValue* value, CTextSink* sink);
  // Modulus and angle (in angleMode, rounded) of z, for complex numbers shown in polar form;
  // absent: they are shown as a+b·i.
  bool (*rectangularToPolar)(const BcdComplex* z, int32_t angleMode, BcdReal* modulus, BcdReal* angle);
};

// Installs the services (copied); null removes them all.
void SetPrintServices(const PrintServices* services);
const PrintServices& CurrentPrintServices();

// The settings in force: Home (the core object's, else the defaults), then the current app's.
PrintSettings CurrentPrintSettings();
