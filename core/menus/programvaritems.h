// The items of a program's submenu in the Vars menu: three fixed rows, then the variables the
// program exports, in the order of its name table.
#pragma once

#include <cstdint>

struct ProgramRecord;

constexpr int32_t PROGRAM_VAR_FIXED_ROWS = 3;
// The fixed rows' interface texts: "Home Vars", then 237 and 312.
constexpr uint32_t PROGRAM_VAR_FIXED_TEXT_IDS[PROGRAM_VAR_FIXED_ROWS] = {203, 237, 312};

// The n-th exported variable of the name table (from 0), or null past the last.
const char16_t* ProgramExportedVariableName(const ProgramRecord* program, int32_t n);
// The fixed rows and one per exported variable; 0 without a program.
int32_t ProgramVarItemCount(const ProgramRecord* program);
// The text identifier of item index when it is a fixed row, else 0.
uint32_t ProgramVarFixedTextId(int32_t index);
// The exported variable that item index shows; null for a fixed row or past the end.
const char16_t* ProgramVarItemName(const ProgramRecord* program, int32_t index);
// What item index shows: a fixed row's text as the interface table gives it, or the variable's name.
const char16_t* ProgramVarItemText(const ProgramRecord* program, int32_t index);
