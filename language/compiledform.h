// Constructors of the compiled form: call nodes, statement blocks, name values, values with units
// and function definitions. Each returns a new value (count 0) or, where it cannot, an error
// object in its place; the caller passes that on as its own result.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"

// Deepest tree of the compiled form: what the parser builds and the value stream reads back. The
// printer, the value stream and the release of a tree follow it on the machine stack.
constexpr uint32_t COMPILED_MAX_TREE_DEPTH = 16384;
constexpr uint32_t NAME_VALUE_MAX_UNITS = 65;  // qualifier, qualifying character and name together
constexpr uint8_t CALL_FLAG_RPN = 0x40;        // arguments stand for RPN stack levels; on LOCAL/EXPORT: exported
constexpr uint8_t CALL_FLAG_DOWNTO = 0x80;     // on a FOR node: the loop counts down
constexpr uint8_t FUNCTION_FLAG_KEY = 0x20;
// In a name value's reserved byte: the current app claimed the name when it was parsed, so a name
// the app no longer answers for is invalid input when it runs. Not written to value streams.
constexpr uint8_t NAME_FLAG_APP_TOKEN = 0x01;
constexpr uint8_t FUNCTION_FLAG_EXPORTED = 0x40;

// A call of entry with count arguments, each gaining one reference (null slots stay null).
// count -(n + 1) makes the store form: n arguments and one spare slot for the value to store.
// With an entry, an argument count outside its limits gives error 45 and references nothing.
CalcValue* MakeCallNode(const CommandEntry* entry, CalcValue* const* args, int32_t count);
// MakeCallNode with a and b; b is ignored when null, both when a is null.
CalcValue* MakeCallNode2(const CommandEntry* entry, CalcValue* a, CalcValue* b);
// A call bound late by name (the name gains a reference); the limits are checked when it is bound.
CalcValue* NewCallValue(CalcValue* name, CalcValue* const* args, int32_t count);

// A statement block, and a list, of count items (each gains a reference); above 999 items error 38.
CalcValue* NewBlockFromItems(CalcValue* const* items, int32_t count);
CalcValue* NewListFromItems(CalcValue* const* items, int32_t count);
// The list {a, b}.
CalcValue* MakePair(CalcValue* a, CalcValue* b);

// A name value split at the first current decimal mark: "Function.F1" gives qualifier "Function"
// and name "F1". length -1: text is zero-terminated. At most 65 units of the text are used.
CalcValue* NewNameValue(const char16_t* text, int32_t length);
const char16_t* NameValueQualifier(const CalcValue* name);
const char16_t* NameValueName(const CalcValue* name);
// A plain name: a name value without a qualifier.
bool IsPlainName(const CalcValue* v);

// value with the unit factors (3 signed bytes each: prefix, unit, exponent) whose exponent is not 0;
// when none remains, value itself. A value that has units already gives error 24 (and is
// destroyed when nothing holds it); more than 255 factor bytes give error 24.
CalcValue* NewUnitValue(const char16_t* unitText, int32_t textLength, const int8_t* factors, int32_t byteCount,
                        CalcValue* value);

// items: the function's name value, parameterCount parameter name values, then the body; the body
// gains a reference. A name that is not a plain name gives error 22.
CalcValue* NewFunctionDefinition(CalcValue* const* items, int32_t parameterCount, const char16_t* viewText);
// Name k of a function definition: 0 the function, 1 … parameter count the parameters, then the
// view text when flag 0x80 is set; null beyond.
const char16_t* FunctionDefinitionName(const CalcValue* function, uint32_t k);

inline CallNodeValue* AsCall(CalcValue* v) { return reinterpret_cast<CallNodeValue*>(v); }
inline const CallNodeValue* AsCall(const CalcValue* v) { return reinterpret_cast<const CallNodeValue*>(v); }
inline const NameValue* AsName(const CalcValue* v) { return reinterpret_cast<const NameValue*>(v); }
inline const UnitValue* AsUnits(const CalcValue* v) { return reinterpret_cast<const UnitValue*>(v); }
inline const FunctionValue* AsFunction(const CalcValue* v) { return reinterpret_cast<const FunctionValue*>(v); }
// The factor bytes that follow a unit value's text.
inline const int8_t* UnitFactors(const CalcValue* v) {
  return reinterpret_cast<const int8_t*>(AsUnits(v)->text + v->count + 1);
}
