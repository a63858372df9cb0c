// The language side of a user program: compiling its text into the record (body, name table,
// variable values), reading its name table, running its top level and calling its functions.
// The program store loads and saves the records (core/programs/programstore.h).
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "language/interpreter/evalcontext.h"
#include "language/program/programrecord.h"

constexpr uint32_t LANG_PROGRAM_SYNTAX_ERROR = 1339;  // "Syntax error in program line"

// Compiles text (a MemAlloc'd zero-terminated text the record takes over as its source; null for
// none) into the record: 1 when it compiled, 0 on a syntax error (the name table is then empty
// and, unless quiet, the line of the error is shown at the next turn of the event loop). With
// checkInterface an unchanged interface keeps the variables and their values and runs nothing.
int32_t CompileProgram(ProgramRecord* program, char16_t* text, int32_t keepOldSource, int32_t quiet,
                       int32_t checkInterface);
const char16_t* ProgramGetName(const ProgramRecord* program);
// The source, loading the program when it has none yet.
const char16_t* ProgramGetSource(ProgramRecord* program);
// The value slot of variable index, loading the program's values when absent; null beyond them.
CalcValue** ProgramVariableSlot(ProgramRecord* program, uint32_t index);
// Resets the name table to its header alone (size 12, counts 0), making a block when it has none.
// The variable values belong to the old table: release them first.
void ProgramResetNameTable(ProgramRecord* program);

// ---- The name table ----
uint32_t NameTableVariableCount(const ProgramRecord* program);
uint32_t NameTableExportedFunctionCount(const ProgramRecord* program);
uint32_t NameTableViewCount(const ProgramRecord* program);
uint32_t NameTableKeyCount(const ProgramRecord* program);
uint32_t NameTableEntryCount(const ProgramRecord* program);
// Text n + k of the table (two a entry, from 0), or null when negative or beyond the last.
const char16_t* ProgramGetLine(const ProgramRecord* program, int32_t n, int32_t k);
// The name of entry i: its leading text without the kind character; null beyond the last entry.
const char16_t* NameTableName(const ProgramRecord* program, uint32_t i);
// Whether entry i is exported (kind character "1").
bool NameTableEntryExported(const ProgramRecord* program, uint32_t i);
// View entry b (after the variables and the exported functions): its view name and the name of the
// function it runs; null past the view count.
const char16_t* ProgramViewName(const ProgramRecord* program, uint32_t b);
const char16_t* ProgramViewFunctionName(const ProgramRecord* program, uint32_t b);
// The function definition that view entry b runs, the compiled form loaded when needed; null past
// the view count or when the body holds no such function.
const CalcValue* ProgramViewExport(ProgramRecord* program, uint32_t b);

// ---- Running ----
// Runs the body's declarations in a fresh context whose bottom frame is the program's scope.
void EvaluateProgramTopLevel(ProgramRecord* program);
// The function definition of that name among the body's items and its item index; null when none.
const CalcValue* ProgramFindFunction(const ProgramRecord* program, const char16_t* name, uint32_t* index);
// The slot of the local that call reads when it is a plain name without arguments that a block of
// the context declares (what the name binds to first); null otherwise.
CalcValue** PlainLocalSlot(CEvalContext* context, const CalcValue* call);
// entry made the local's binding to slot, as the name would bind it, without a run-time entry.
void BindLocalEntry(CommandEntry* entry, CalcValue** slot);

// The parser's identifier callback inside a running program (userData is the CEvalContext): a
// local 0 to 2 arguments, a function of the nearest program scope exactly its parameter count, a
// declared variable there 0 to 2; −1 for any other name.
int32_t ProgramIdentifierClass(const char16_t* name, uint32_t length, void* context);
// The leading assignment of the tree whose target cannot be stored to, or null.
const CalcValue* FindUnstorableAssignment(const CalcValue* value);

// The run handler of a program function: the entry's owner is the program, its parameter the
// function's item index in the program's body.
CalcValue* CallUserFunction(const CommandEntry* entry, CalcValue** args, int32_t count);
// Turns the handler's own call frame (the top frame) into the block frame of function's body, the
// arguments becoming its local group; program null for a function held in a variable. Returns
// the continuation the handler returns, or error 24 on a wrong argument count.
CalcValue* RunFunctionInFrame(CEvalContext* context, const CalcValue* function, ProgramRecord* program,
                              CalcValue** args, int32_t count);

// 1 when the program's text does not compile: the message of the failure (the syntax error's line,
// or the limit) is then shown on the next turn. 0 for a program that compiles or has no text.
int32_t ReportProgramSyntaxError(ProgramRecord* program);
// The per-turn hook that shows the syntax error line (the argument); it always clears itself.
void ShowProgramSyntaxError(uintptr_t line);
// The per-turn hook for a program that exceeds a limit of the compiled form: the message of the
// error code (the argument) instead of a syntax error; it always clears itself.
void ShowProgramCompileError(uintptr_t code);
