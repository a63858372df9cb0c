// Calculator values written into a formula as the user would type them: numbers, strings, lists,
// matrices, operations with parentheses only where an operand binds too loosely, templates for
// fractions, roots, calculus and cases, program text and units.
#pragma once

#include <cstdint>

#include "eqw/formula/insertcontent.h"
#include "numbers/values.h"

class CFormula;

// Value flags the conversion reads.
inline constexpr uint8_t LIST_FLAG_MATRIX_FORM = 0x20;  // a list of rows shown as a matrix
inline constexpr uint8_t LIST_FLAG_VECTOR_FORM = 0x40;  // a list shown as one matrix row
inline constexpr uint8_t STRING_FLAG_UNQUOTED = 0x20;   // written without its quotes

// How tightly value binds as an operand: the command table's precedence number (smaller binds more
// tightly), or -1 for a value that never needs parentheses.
int32_t ValuePrecedence(const CalcValue* value, const PrinterWords& words);
// Writes value at the formula's caret; wholeLine is set when the value is the whole content of a
// template line. layout is handed down unchanged.
void AppendValueToFormula(CFormula* formula, const CalcValue* value, const PrinterWords& words, const void* layout,
                          bool wholeLine);
