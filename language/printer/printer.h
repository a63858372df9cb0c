// The printer: any value, and compiled trees in particular, back to the calculator's text, in the
// form the parser reads back. Each operation is written by the print hook of its entry.
#pragma once

#include <cstdint>

#include "language/printer/textsink.h"
#include "numbers/values.h"

// Writes the value's form at the sink's write position; false when the sink refused the text (what
// was written stays, terminated).
bool PrintObject(const CalcValue* value, CTextSink* sink);
// A new zero-terminated text (free with MemFree) of the one-line form of value. Each number
// argument -1 takes the setting in force. Null only when no memory could be had at all.
char16_t* ObjectToText(const CalcValue* value, int32_t numberFormat1, int32_t numberFormat2, int32_t numberFlags);

// The binding strength of a call of an operator (√ … |, and the keyword table's :=): the absolute
// value of its parameter; -1 for any other value.
int32_t NodePrecedence(const CalcValue* value);
// Whether the value is a call of an infix operator (NTHROOT … |, the keyword table's :=).
bool IsInfixCall(const CalcValue* value);

// The operand form: in parentheses when value is a complex number, an infix call, a prefix call
// (NEG, √, NOT) or a negative number, printed with the one-shot operand flag.
bool PrintOperand(const CalcValue* value, CTextSink* sink);
// value, enclosed in parentheses when enclose is set; the one-shot operand flag when operandFlag.
bool PrintEnclosed(const CalcValue* value, CTextSink* sink, bool enclose, bool operandFlag);
// The argument separator of the sink's number format: "," or ";" with the decimal comma.
char16_t SinkArgumentSeparator(const CTextSink* sink);
char16_t SinkDecimalMark(const CTextSink* sink);
