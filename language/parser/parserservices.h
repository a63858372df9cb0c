// What the parser asks of the rest of the system: evaluation of the parts it evaluates at once,
// the names only others know, the unit expressions, polar conversion, the question that creates a
// variable and the CAS library's parser. The owners install them; each one absent has the
// fall-back its comment gives.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/bcdcomplex.h"
#include "numbers/values.h"

struct ParserServices {
  // Evaluates a value at once (matrix elements, RPN lists, polar moduli and angles); the caller
  // owns the result. Absent: numbers stand for themselves, NEG and "(" of numbers are folded, and
  // anything else gives error 24.
  CalcValue* (*evaluate)(CalcValue* value);
  // The name resolution of the interpreter (app variables and functions, user programs, CAS.
  // names): the argument limits, minimum in bits 0-7 and maximum in bits 8-15, or -1. Absent: -1.
  int32_t (*resolveName)(const CalcValue* name);
  // The current app's name resolver: the units of the app's token at text (0 for none) and its
  // entry (a run-time entry, which the parser frees). The app context is the parse's, null outside
  // program text. Absent: no app claims a token.
  uint32_t (*appName)(const void* appContext, const char16_t* text, const CommandEntry** entry);
  // The name hook of the app named by a qualifier (qualifierUnits units at qualifier): the units
  // of the app's token at text, which follows the qualifying mark (0 for none). Absent: none.
  uint32_t (*qualifiedAppName)(const char16_t* qualifier, uint32_t qualifierUnits, const char16_t* text);
  // Asks "Do you want to create a variable called %"; on yes creates it with 0 and answers true.
  // Absent: no.
  bool (*confirmCreateVariable)(const char16_t* name);
  // Reads the unit expression at text: its length in units (0: none) and its factors (3 signed
  // bytes each, at most capacity bytes). Absent: the unit table's reader.
  uint32_t (*scanUnits)(const char16_t* text, int8_t* factors, int32_t* byteCount, int32_t capacity);
  // The complex number of a modulus and an angle taken in angleMode. Absent: error 24.
  bool (*polarToRectangular)(const BcdReal* modulus, const BcdReal* angle, int32_t angleMode, BcdComplex* out);
  // True for a reserved name, which program text may not declare. Absent: the names of the
  // command table.
  bool (*isReservedName)(const char16_t* name);
  // True for the name of an app variable or app command, which program text may not take for a
  // variable or a parameter. Absent: none.
  bool (*isAppVariableName)(const char16_t* name);
  // The CAS library's parser on UTF-8 text: 0 when it parses; else the byte position it reached,
  // the byte length of its last token and its message.
  int (*casParse)(const char* text, int32_t* position, int32_t* lastTokenLength, const char** message);
  // The first assignment in a program tree whose target cannot be stored to, or null.
  const CalcValue* (*findUnstorableAssignment)(const CalcValue* program);
};

void SetParserServices(const ParserServices* services);
const ParserServices& CurrentParserServices();
