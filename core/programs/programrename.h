// Renaming a program inside its own text: the name's whole-word uses outside strings and comments.
#pragma once

#include <string>

struct ProgramRecord;

// source with every use of oldName that stands between two word boundaries replaced by newName;
// text inside "…" and after // up to the line's end is kept. A boundary is any unit that is not an
// ASCII letter or a unit above 127 (digits and "_" are boundaries).
std::u16string RenamedProgramSource(const char16_t* source, const char16_t* oldName, const char16_t* newName);
// The renamed source compiled into program (which takes it as its source): CompileProgram's answer.
int32_t RenameInProgramSource(ProgramRecord* program, const char16_t* source, const char16_t* oldName,
                              const char16_t* newName);
