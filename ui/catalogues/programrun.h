// Running and debugging a program's function from the program catalogue: a function with
// arguments asks for them in the "Program Parameters" form; the result shows in a message box
// unless the program's output is on the terminal.
#pragma once

#include <cstdint>

struct FormPage;
struct ProgramRecord;

constexpr int32_t PROGRAM_PARAMETER_FIELDS = 10;

// The catalogue's function runner: runs (debug 0) or debugs (debug 1) the function.
void RunProgramFunction(ProgramRecord* program, const char16_t* function, int32_t debug);
// The form of the arguments: ten numeric fields in two columns, labelled with the names.
extern const FormPage PROGRAM_PARAMETERS_FORM;
// What the form's fields hold when it opens for a function of count arguments: the first count.
uint32_t ProgramParameterFieldCount(int32_t count);
