// The home variables: A to Z and θ (real), Z0 to Z9 (complex), L0 to L9 and M0 to M9 (loaded from
// their files when first used), the user variables created by name, and the rules of which names a
// user may give a variable. The values live in the core object; each slot holds one reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

// Indices: letters 0-25 are A to Z, 26 is θ; the complex, list and matrix variables by their digit.
constexpr int32_t LETTER_VARIABLE_COUNT = 27;
constexpr int32_t DIGIT_VARIABLE_COUNT = 10;
constexpr int32_t VARIABLE_NAME_MAX_UNITS = 29;  // variable and program names

// One user variable: the name (at most 31 units, zero-padded; a reader stops at the field's end)
// and one reference on the value. Stored records are 68 bytes: the 64-byte name, then the value.
struct UserVariable {
  char16_t name[USER_VARIABLE_NAME_UNITS];
  CalcValue* value;
};
static_assert(offsetof(UserVariable, value) == 64, "the name field is 64 bytes");

// ---- Letter and complex variables ----
// The value in slot index (null for an index outside the family).
CalcValue* RecallLetterValue(const CalcState* core, int32_t index);
CalcValue* RecallComplexValue(const CalcState* core, int32_t index);
// A real is stored as it is; anything else must convert to a real (integers, complex values with a
// zero imaginary part), else the constant "Bad argument type" and nothing changes. A slot value held
// only by the slot takes the new number in place. The result is the slot's value.
CalcValue* StoreLetterValue(CalcState* core, int32_t index, CalcValue* v);
// A complex is stored as it is; reals and integers become complex values; anything else "Bad
// argument type". A slot value held only by the slot takes the new number in place.
CalcValue* StoreComplexValue(CalcState* core, int32_t index, CalcValue* v);

// The record of a real variable (object type 10, index 0-26: 16 bytes) or of a complex variable
// (object type 9, index 0-9: 32 bytes) as it is stored, for sending: value header, kind, exponent
// and digits of each part, little-endian. The bytes written; 0 for another type, index or value.
constexpr uint32_t OBJECT_TYPE_COMPLEX_VARIABLE = 9;
constexpr uint32_t OBJECT_TYPE_REAL_VARIABLE = 10;
uint32_t StoredVariableRecord(const CalcState* core, uint32_t objectType, int32_t index, uint8_t out[32]);

// ---- Home lists and matrices ----
// The slot of Li (i 0-9; null outside). A slot without a heap value yet is loaded from "Li": the
// file's value image through the value stream; a missing file, an unreadable image or a value that
// is not a list gives a new empty list. The slot then holds the value once.
CalcValue** GetHomeListSlot(CalcState* core, int32_t i);
// Bytes list Ln (n 0-9) takes: its value's stored size while it is marked changed, else the size of
// its file "Ln" (0 outside the table or without a file).
uint32_t ListStorageSize(int32_t n);
// The slot of Mi. A slot without a heap value yet is loaded from "Mi"; a missing, short or forged
// file (head not matching the file's size) gives a new 1 × 1 zero matrix.
CalcValue** GetHomeMatrixSlot(CalcState* core, int32_t i);
// i −1: M0 to M9, otherwise Mi only (other indices nothing): each becomes a new 1 × 1 zero matrix.
// A slot keeps its value when the new matrix cannot be had.
void ResetMatrixVariables(CalcState* core, int32_t i);

// ---- User variables ----
// Replaces the value of the variable of that name, or appends a variable (name cut to 31 units);
// v gains a reference. 1 when stored; 0 when the table cannot grow (nothing changes then).
int32_t StoreUserVariable(CalcState* core, const char16_t* name, CalcValue* v);
// For 0 ≤ i < count: releases the value, moves the later entries down, shrinks the table.
void DeleteUserVariable(CalcState* core, int32_t i);
// The index of the variable of that name (names compared as they are stored: 31 units at most), or −1.
int32_t FindUserVariable(const CalcState* core, const char16_t* name);

// Bytes the home lists and matrices and the user variables keep in user memory (68 per record and
// the stored size of each value; constants count nothing).
uint64_t HomeVariableBytes(const CalcState* core);
// Makes the variables of the core object one of the user-memory sources; a second call does nothing.
void AddVariableMemorySource();

// ---- Names ----
// The built-in command-table entry of that name (each entry's case rule), or null.
const CommandEntry* IsReservedName(const char16_t* name);
// Whether the text may name a variable or a program: not reserved; leading unit A-z (U+0041 to
// U+007A) or above U+007F; no unit below U+0020 or among \ : / * ? > < |; no trailing space; at most
// 29 units; its last unit passes the file-name check.
bool IsValidVariableName(const char16_t* name);

// A run-time entry (kind flag 0x08, evaluate mask 0xFFFF) from the 64-byte pool; extra goes to the
// help-topic field. Null when no block can be had. The caller frees it with Free64.
CommandEntry* NewDynamicEntry(const char16_t* name, CalcValue* (*run)(const CommandEntry*, CalcValue**, int32_t),
                              CalcValue* (*store)(const CommandEntry*, CalcValue*, CalcValue**, int32_t),
                              uint8_t minimum, uint8_t maximum, int32_t parameter, uint32_t extra);

// ---- Names of running programs ----
struct CEvalContext;
struct ProgramRecord;
// The value slot of the local of that name: the block frames of the context from the innermost,
// each block's groups from the last, each group's names in order (exact comparison); frames of
// calls, units and list mappings are passed over, and a program's scope ends the walk after its
// own locals. Null when there is none.
CalcValue** FindLocalSlot(CEvalContext* context, const char16_t* name);
// The locals in that same order: their number, and the slot and name of the index-th (null past them).
int32_t LocalCount(CEvalContext* context);
CalcValue** LocalSlotAt(CEvalContext* context, int32_t index, const char16_t** name);
// A local bound to a run-time entry (0 to 16 arguments) that reads and assigns its slot.
bool ResolveLocal(CEvalContext* context, const CalcValue* name, const CommandEntry** out);
// A function or a variable of the program by name (nothing while exam mode locks programs). Mode 2
// (from outside the program) finds only exported ones. The entry belongs to the caller.
bool LookupProgramName(ProgramRecord* program, const char16_t* name, const CommandEntry** out, int32_t mode,
                       int32_t skipFunctions);
constexpr uint32_t EXAM_FEATURE_PROGRAMS = 9;

// ---- Names of apps ----
struct CAppInstance;
// Kind flag of the app variables and commands that name lookup from other apps may find; the
// Modes entries (AAngle, AFormat, ADigits, AComplex) lack it.
constexpr uint32_t APP_ENTRY_FLAGGED = 0x04;
// The constant entry of that name (exact comparison) among the app's variable groups, from the
// last group to the first and each group from its last entry, then its command group the same
// way; onlyFlagged skips entries without APP_ENTRY_FLAGGED. Null when none.
const CommandEntry* FindAppVariable(const CAppInstance* app, const char16_t* name, int32_t onlyFlagged);
// The same in the forward direction (groups, then entries, then the command group, first to
// last), as the CAS looks app variables up.
const CommandEntry* FindAppVariableForward(const CAppInstance* app, const char16_t* name);
// True while exam mode locks the app's names: its own feature, or, for an instance without its
// built-in name, the user apps.
bool AppNamesLocked(const CAppInstance* app);
// A run-time copy of a constant app entry (64-byte pool block, kind flag 0x08) bound to the app
// through its owner field; null when no block can be had. Freed with Free64.
CommandEntry* NewAppEntryCopy(const CommandEntry* constant, CAppInstance* app);
// A name of the app: refused while exam mode locks the app (or, for an instance without its
// built-in name, the user apps); then its variables and commands (mode 1: only the flagged ones,
// and the search ends there); then the app's name hook, which counts only when it claims the
// whole name; then the app's program (LookupProgramName with the same mode). The entry belongs
// to the caller.
bool LookupAppName(CAppInstance* app, const char16_t* name, const CommandEntry** out, int32_t mode,
                   int32_t skipFunctions);

// Copies src into dst, then count 1 and the low five bits of the type byte cleared (its top three
// bits kept): a trial number written into a real that one holder owns.
void RealValueAssign(BcdReal* dst, const BcdReal* src);

// ---- What the language supplies ----
// The command table, the value comparison and the run handler of the letter variables belong to
// the language; it installs them when its command table is linked in. Absent members: no name is
// reserved, values equal only themselves, no entry is a letter variable.
struct VariableLanguageServices {
  const CommandEntry* (*findReservedName)(const char16_t* name);
  int32_t (*compareValues)(const CalcValue* a, const CalcValue* b);  // 0 when equal
  CalcValue* (*letterVariableRun)(const CommandEntry* entry, CalcValue** args, int32_t count);
};
void SetVariableLanguageServices(const VariableLanguageServices* services);
const VariableLanguageServices& CurrentVariableLanguageServices();
