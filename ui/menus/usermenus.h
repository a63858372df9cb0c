// The "Program Functions" and "Program Variables" menus over the user variables: a value whose
// type nibble is 0xB is a user function, any other a user variable. Keys 19 and 70 delete the
// selected one.
#pragma once

#include <cstdint>

#include "ui/choosers/chooser.h"

class CalcState;
struct ProgramRecord;

constexpr uint8_t VALUE_TYPE_USER_FUNCTION = 0xB;

// The number of user functions (functions 1) or user variables (functions 0), and the index in the
// core's user variables of the n-th of them (−1 past the last).
int32_t UserEntryCount(const CalcState* core, bool functions);
int32_t UserEntryIndex(const CalcState* core, bool functions, int32_t n);

// The exports of a program that the menus list: its exported functions (functions 1; "START" only
// while StartIsListed) or its exported variables, their number and the name of the n-th.
int32_t ProgramExportCount(const ProgramRecord* program, bool functions);
const char16_t* ProgramExportName(const ProgramRecord* program, bool functions, int32_t n);
// "START" is listed when the program has a function named after the current app.
bool StartIsListed(const ProgramRecord* program);

// The menus above the soft key: one submenu per program that exports functions (variables), then
// the user functions (variables). With nothing left to list, a delete key closes the menu and posts
// the key code of soft key 0 to the focused window.
CChoose2* OpenProgramFunctionsMenu(int32_t softKey);
CChoose2* OpenProgramVariablesMenu(int32_t softKey);
