// The program catalogue: a full-screen list of the current app's program, the user programs and
// the CAS functions, with keys to edit, create, sort, delete, send, debug and run them.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/catalogues/programlist.h"

struct AppViewEntry;
class CChoose2;
struct ProgramRecord;
struct SoftKeySet;

void OpenProgramCatalog();
void CloseProgramCatalog();
int32_t ProgramCatalogViewOpen(const AppViewEntry* row);
void ProgramCatalogViewLeave(const AppViewEntry* next);
CChoose2* ProgramCatalogChooser();
// The open catalogue's list (null while closed) and its entries.
ProgramCatalogList* ProgramCatalogData();
const ProgramCatalogEntry* ProgramCatalogEntryAt(int32_t displayIndex);
const ProgramCatalogEntry* SelectedProgramEntry();
// The list refilled after programs changed, and the chooser reloaded.
void RebuildProgramCatalog();
const SoftKeySet* ProgramCatalogKeySet();

// Where the CAS functions come from (the CAS bridge unless a test installs its own).
using CasFunctionSource = std::vector<CasFunctionInfo> (*)();
void SetCasFunctionSource(CasFunctionSource source);
std::vector<CasFunctionInfo> CasFunctionsOfBridge();

// The names the "Choose Prog Function" chooser lists for a program: first its function of its own
// name (displayName for an app's program) or else "START", then its other functions in order.
std::vector<std::u16string> ProgramFunctionItems(ProgramRecord* program, const char16_t* displayName);

// What runs (debug 0) or debugs (debug 1) a function of a user program once it is chosen; null
// until the program runner is installed, and the key is then refused.
using ProgramFunctionRunner = void (*)(ProgramRecord* program, const char16_t* function, int32_t debug);
void SetProgramFunctionRunner(ProgramFunctionRunner runner);
