// The program naming form's title and close callbacks: one form names a new program, a copy of a
// catalogue entry or its new name. The low two bits of the form's user-data word are the mode, the
// rest the catalogue entry it acts on.
#pragma once

#include <cstdint>

class Cdialog;
struct FormTitleRequest;
struct ProgramCatalogEntry;

constexpr uintptr_t PROGRAM_FORM_SAVE_AS = 0;
constexpr uintptr_t PROGRAM_FORM_RENAME = 1;
constexpr uintptr_t PROGRAM_FORM_CREATE = 2;
constexpr uintptr_t PROGRAM_FORM_MODE_MASK = 3;

const char16_t* ProgramFormTitle(Cdialog* form, uint32_t titleTextId, FormTitleRequest* request);
// 0 keeps the form open (a refused name); 1 lets it go: the program was made, copied or renamed.
int32_t ProgramFormClose(Cdialog* form, int32_t accepted);

// Where "Save" and "Rename" of the program catalogue open the naming form (mode 0 or 1): the
// form's opener installs itself here; without one the keys flash the error icon.
using ProgramNameFormOpener = void (*)(int32_t mode);
void SetProgramNameFormOpener(ProgramNameFormOpener opener);
ProgramNameFormOpener GetProgramNameFormOpener();
// "Save" and "Rename" open the built-in forms' program name form over the catalogue's naming page.
void InstallProgramNameForm();
