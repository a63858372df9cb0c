// App functions (F1(u), R3(u) ...) seen from the language: the app keeps each definition, the
// language differentiates it and expands calls of it. The app's own derivative rule, and the text
// hook the app framework installs, hand the definition and the app's independent variable here,
// so that the language links no app.
#pragma once

#include "language/cmds/commandentry.h"
#include "language/parser/parser.h"
#include "numbers/values.h"

// Error code of an app function without definition.
constexpr uint8_t ERROR_NO_DEFINITION = 63;

// call: the app function's call node; definition: the definition slot's text and compiled value
// (null, or neither present, when the app holds no definition); independent: the app's independent
// variable as a call node. Exactly one argument (else "Invalid input"); no definition gives "No
// definition in Symbolic view"; a text that does not compile gives "Invalid input". Otherwise the
// compiled definition with the independent variable replaced by the argument, differentiated by
// Derive(…, variable, keep). The compiled value stays held by the slot.
CalcValue* DeriveAppFunction(const CallNodeValue* call, const CalcValue* variable, int keep,
                             ParsedTextCacheRecord* definition, const CalcValue* independent);

// The definition behind an app function's entry: its value (parsed from the slot's text on first
// use, held by the slot) and the app's independent variable. False when the entry is no app
// function or its slot holds no usable definition.
using AppFunctionTextHook = bool (*)(const CommandEntry* entry, CalcValue** definition, const CalcValue** independent);
void SetAppFunctionTextHook(AppFunctionTextHook hook);

// tree with every call of an app function that has arguments replaced by the function's
// definition, its independent variable replaced by the call's first argument; definitions that
// call app functions are expanded in turn, down to depth levels. variable (may be null) is never
// expanded. tree itself when nothing changed, else a new value (count 0), or an error.
CalcValue* ExpandAppFunctions(CalcValue* tree, const CalcValue* variable, int32_t depth);
constexpr int32_t APP_FUNCTION_EXPANSION_DEPTH = 40;
