// The forms of the number and text leaves, and the operand rules the print hooks share.
#pragma once

#include <cstdint>

#include "language/printer/textsink.h"
#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

// Complex type flags: entered in polar form, and its angle entered in degree-minute-second form.
constexpr uint8_t COMPLEX_FLAG_POLAR = 0x20;
constexpr uint8_t COMPLEX_FLAG_DMS_ANGLE = 0x40;

bool WriteRealText(const BcdReal* x, CTextSink* sink);
bool WriteIntegerText(const CalcValue* integer, CTextSink* sink);
bool WriteStringText(const CalcValue* string, CTextSink* sink);
// typeByte carries the polar marks.
bool WriteComplexText(const BcdComplex* z, uint8_t typeByte, CTextSink* sink);

// Where an operand stands; each place encloses what would otherwise read back differently.
enum class OperandContext {
  Negation,  // after NEG's "-"
  Prefix,    // after √ or NOT
  Postfix,   // before !, ² or the inverse mark
  Units,     // before "_" and the unit text
};
bool PrintOperandFor(const CalcValue* value, CTextSink* sink, OperandContext context);

// How a value reads back when printed bare as an operand of an infix operator: its binding strength
// (-1 for none), whether it is a one-argument form (NEG-like), whether its text ends in a minus
// sign that the parser keeps open as a pending NEG, and whether it ends in a unit expression, which
// would read an operator that follows as part of the units.
struct OperandShape {
  int32_t strength;
  bool oneArgument;
  bool trailingNegation;
  bool trailingUnits;
};
OperandShape ShapeOf(const CalcValue* value, const CTextSink* sink);
