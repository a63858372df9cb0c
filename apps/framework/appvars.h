// The generic handlers of app variables: each reaches its app instance through the run-time copy
// of its entry (the owner field) and finds its value in the instance's state block (or, for the
// Modes, its header copy) by the entry's parameter. Stores check their value first and change
// nothing when it is refused (18 "Out of bounds", 24 "Invalid input", 47 "Bad argument type").
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"

struct CAppInstance;

// Kind flags and menu category of the app variables and commands; the Modes entries carry only
// CMD_EXACT_CASE and category 0.
constexpr uint32_t APP_VAR_KIND_FLAGS = 0x45;
constexpr uint32_t APP_MODES_KIND_FLAGS = 0x40;
constexpr uint8_t APP_VAR_CATEGORY = 0x4A;

// A plain app variable: no arguments, the app's feature in the second command number, so that
// exam mode refuses it with its app.
constexpr CommandEntry AppVarEntry(const char16_t* name, RunHandler run, StoreHandler store, int32_t parameter,
                                   uint16_t feature) {
  CommandEntry e{};
  e.name = name;
  e.run = run;
  e.store = store;
  e.evaluateMask = 0xFFFF;
  e.parameter = parameter;
  e.kindFlags = APP_VAR_KIND_FLAGS;
  e.category = APP_VAR_CATEGORY;
  e.syntaxClass = SYNTAX_FUNCTION;
  e.secondCommandNumber = feature;
  return e;
}

// The instance an entry of an app is bound to (null for an unbound constant entry).
CAppInstance* AppOfEntry(const CommandEntry* entry);

// Real variables; parameter = word index of the BcdReal.
CalcValue* RecallAppVar(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAppVar(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
// The six validated stores: value > 0; value > 1; a finite integer > 0; a finite integer >= 0;
// value >= 0 (plus infinity included); 0 < value < 1.
CalcValue* StoreAppVarPositive(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAppVarAboveOne(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAppVarPositiveInteger(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAppVarCount(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAppVarNonNegative(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* StoreAppVarFraction(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// Flag variables; parameter byte 0 = word index, byte 1 = bit number. They read 1 while the bit
// differs from the app's default state; storing 0 restores the default bit, anything else sets
// the opposite.
constexpr int32_t AppFlagParameter(uint32_t word, uint32_t bit) { return static_cast<int32_t>(word | bit << 8); }
CalcValue* RecallAppFlag(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAppFlag(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// Cursor (bits 4-5 of the plot flags) and Method (bits 6-7): integers 0 to 2.
CalcValue* RecallPlotCursor(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StorePlotCursor(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RecallPlotMethod(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StorePlotMethod(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// NumType; parameter byte 0 = word index, byte 1 = the largest value (0: any integer).
constexpr int32_t NumTypeParameter(uint32_t word, uint32_t maximum) {
  return static_cast<int32_t>(word | maximum << 8);
}
CalcValue* RecallNumType(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreNumType(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// NumIndep; parameter = byte offset b of the app's numeric settings (its NumStart): the count of
// the list at b + 92, its array of PackedReal at b + 96. A store takes a list of reals only.
constexpr uint32_t NUM_INDEP_COUNT_OFFSET = 92;
constexpr uint32_t NUM_INDEP_ARRAY_OFFSET = 96;
CalcValue* RecallNumIndep(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreNumIndep(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
// The relation app's NumIndep, the same place: a list of points [x, y], two reals each.
CalcValue* RecallNumPoints(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreNumPoints(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// AAngle, AFormat, ADigits, AComplex; parameter 0 to 3 = header-copy words 2 to 5.
CalcValue* RecallAppMode(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAppMode(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// The parser's services for app names: the current app's name hook before every primary, and a
// named app's hook for the token after a qualifier.
void InstallAppVariables();
