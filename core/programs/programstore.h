// The program store: one record file per program (name table, one value per variable, the
// source), the program list of the core object, loading on demand and writing back what changed.
// Start-up reads only the name tables; values, body and source come with the earliest use.
#pragma once

#include <cstdint>

#include "language/program/programrecord.h"

class CalcState;
struct CAppInstance;

// ---- One record ----
// Clears every field (flags 0, cached size −1, no owner), copies the name (cut to 31 units), then
// ProgramReadHeader of the user program file. existing 0 makes a new program.
void ProgramInitFromFile(ProgramRecord* program, const char16_t* name, int32_t existing);
// The same for an app's program: owner set, no name of its own, the app-program file of the
// instance's name.
void ProgramInitForApp(ProgramRecord* program, CAppInstance* instance);
// Unless isNew, reads record 0 of the file into the name table. A new record, or a missing file,
// becomes an empty program written at once. An existing file is never written here: one without a
// whole name table (12 bytes or fewer, say) gives an empty program marked loaded and unchanged,
// and the file stays as it is; one whose name table is empty keeps its source, loaded lazily.
void ProgramReadHeader(ProgramRecord* program, const char16_t* name, int32_t isNew, uint32_t type);
// When not loaded: marks it loaded and reads the whole file; records 1 to N become the variable
// values (a record that is no value leaves the empty string), the source record is compiled.
void ProgramLoad(ProgramRecord* program);
// Writes the file when the record is both changed and loaded.
void ProgramSave(ProgramRecord* program);
// ProgramSave, then back to the unloaded state (body, values and source released).
void ProgramUnload(ProgramRecord* program);
// Removes the file and empties the record so that nothing is written back later.
void ProgramDeleteFile(ProgramRecord* program);
// Releases every variable value (the name table's variable count) and frees the array.
void ProgramReleaseVariables(ProgramRecord* program);
// ProgramUnload, then the name table freed. The record itself stays the caller's.
void ProgramDestroy(ProgramRecord* program);

int32_t ProgramIsAppProgram(const ProgramRecord* program);
uint32_t ProgramSourceSize(const ProgramRecord* program);  // 2 × the source's length in units
// An app's program matches its owner's names; a user program exactly its own name.
int32_t ProgramMatchesName(const ProgramRecord* program, const char16_t* text);
// The name-table entry index of that name (exported or private, any kind), or −1.
int32_t ProgramFindExportEntry(const ProgramRecord* program, const char16_t* name);
// The function definition (type 11) of that name in the compiled body, loading the program when
// the name is in its table and the body is not present; null when there is none.
CalcValue* ProgramFindExport(ProgramRecord* program, const char16_t* name);

// Bytes the program takes (cached; −1 in the record asks again): loaded, the compiled parts and
// the source; otherwise the size of its file.
uint32_t ProgramStorageSize(ProgramRecord* program);

// The visitor of the program file walk at start-up: a record from the file, appended; 0 so the
// walk goes on. user is the core object.
int AddProgramFromFile(const char16_t* baseName, void* user);

// Bytes all programs take, for the user-memory budget.
uint64_t ProgramsStorageBytes(const CalcState* core);
// Every record unloaded (changed ones written) and freed, the list emptied; the files stay.
void ReleaseProgramList(CalcState* core);
// Writes every program that is changed and loaded (the power-down save).
void SaveChangedPrograms(CalcState* core);
