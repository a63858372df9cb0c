/*
 * Carries out what the naming form was opened for once a name is accepted: creating a program,
 * copying a catalogue entry or renaming one. The form's state word packs the mode with the entry's
 * address, and the close callback unpacks both, checks the typed name and dispatches on the mode.
 * Creating and copying end by queueing the editor view, while renaming refills the catalogue. User
 * programs are rewritten through their source and saved, whereas CAS functions are handled by
 * evaluating an assignment.
 */
#include "ui/catalogues/programnameform.h"

#include <cstring>
#include <string>

#include "core/calcstate.h"
#include "core/filestore.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/programrename.h"
#include "core/programs/programstore.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/program/program.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/programcatalog.h"
#include "ui/catalogues/programlist.h"
#include "ui/forms/dialog.h"
#include "ui/forms/examformevents.h"
#include "ui/gfx/imageset.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t TEXT_SAVE_AS = 1336, TEXT_RENAME_AS = 1435, TEXT_NEW_PROGRAM = 579;
constexpr uint32_t TEXT_BAD_NAME = ERROR_MESSAGE_BASE + 24;  // "Error: Invalid input"
constexpr uint32_t TEXT_NAME_TAKEN = 1332;

ProgramNameFormOpener g_opener = nullptr;

// Slides the records before index i up one slot and puts record i in slot 0; for i = 3, slots 0 to
// 2 move to 1 to 3. The record is taken out first because the move overwrites its slot. An index
// of 0 or outside the list changes nothing.
void MoveToFront(CalcState* core, int32_t i) {
  if (i <= 0 || i >= core->programCount) return;
  ProgramRecord* p = core->programs[i];
  std::memmove(core->programs + 1, core->programs, size_t(i) * sizeof(ProgramRecord*));
  core->programs[0] = p;
}

// A new user program of that name appended to the list (its file written at once); null when the
// heap or the list refuses it.
ProgramRecord* NewProgram(CalcState* core, const char16_t* name) {
  auto* program = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  if (!program) return nullptr;
  ProgramInitFromFile(program, name, 0);
  CalcState::AddProgram(core, program);
  return CalcState::FindProgram(core, name);
}

// The editor view on a user program or CAS function, at the next turn: the form is still open.
void EditLater(CalcState* core, int32_t kind, const char16_t* name) {
  // Kind and name are left in the core for the editor to pick up, so they are set before the view
  // is queued. With no view record, nothing is queued.
  core->editorProgramKind = kind;
  WideCopyN(core->editorProgramName, name, PROGRAM_ENTRY_NAME_UNITS);
  DeferredEntry entry;
  entry.viewRecord = Startup().specialViewRecord ? Startup().specialViewRecord(VIEW_CODE_PROGRAM_EDITOR) : nullptr;
  if (entry.viewRecord) CalcState::AppendDeferred(core, entry);
}

void CopyCasFunction(const char16_t* from, const char16_t* to) {
  // Copying f to g evaluates the text "g:=f"; only the new variable is wanted, so the returned
  // value is released.
  const std::u16string assignment = std::u16string(to) + u":=" + from;
  if (CalcValue* result = CasEvaluateText(assignment.c_str(), true)) ValueDestroyIfUnused(result);
}

void Rename(CalcState* core, const ProgramCatalogEntry* entry, const char16_t* name) {
  if (entry->kind == PROGRAM_ENTRY_CAS) {
    // The assignment reads the old variable, so the copy has to come before the removal.
    CopyCasFunction(entry->name, name);
    CasVariableRemove(entry->name);
    return;
  }
  ProgramRecord* program = entry->kind == PROGRAM_ENTRY_USER ? CalcState::FindProgram(core, entry->name) : nullptr;
  if (!program) return;
  ProgramLoad(program);
  // Both texts are copied out because the record's name is overwritten below, while the old name
  // is still needed for deleting the file and for replacing it in the source.
  const std::u16string old = program->name;
  const std::u16string source = program->source ? program->source : u"";
  FileDelete(FILE_PROGRAM, old.c_str());
  WideCopyN(program->name, name, PROGRAM_NAME_UNITS);
  RenameInProgramSource(program, source.c_str(), old.c_str(), name);
  program->flags |= PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED;
  ProgramSave(program);
}

// A copy under the new name, opened in the editor.
void SaveAs(CalcState* core, const ProgramCatalogEntry* entry, const char16_t* name) {
  if (entry->kind == PROGRAM_ENTRY_CAS) {
    CopyCasFunction(entry->name, name);
    EditLater(core, PROGRAM_ENTRY_CAS, name);
    return;
  }
  // Unlike renaming, copying also accepts the current app's program, which is reached through the
  // app and not looked up by name.
  ProgramRecord* from = entry->kind == PROGRAM_ENTRY_USER ? CalcState::FindProgram(core, entry->name)
                        : core->currentApp                 ? &core->currentApp->program
                                                           : nullptr;
  if (!from) return;
  const char16_t* source = ProgramGetSource(from);
  const std::u16string text = source ? source : u"";
  // The name to replace in the source is the one the catalogue shows; for an app's program that is
  // the app's display name, cut to the entry's length.
  const std::u16string old = entry->name;
  ProgramRecord* copy = NewProgram(core, name);
  if (!copy) return;
  RenameInProgramSource(copy, text.c_str(), old.c_str(), name);
  copy->flags |= PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED;
  ProgramSave(copy);
  EditLater(core, PROGRAM_ENTRY_USER, name);
}

}  // namespace

const char16_t* ProgramFormTitle(Cdialog* form, uint32_t, FormTitleRequest*) {
  // A missing form is given the mask value 3, which is no mode, and so ends in the default case
  // with no title.
  switch (form ? form->stateWord & PROGRAM_FORM_MODE_MASK : PROGRAM_FORM_MODE_MASK) {
    case PROGRAM_FORM_SAVE_AS: return GetLangString(TEXT_SAVE_AS);
    case PROGRAM_FORM_RENAME: return GetLangString(TEXT_RENAME_AS);
    case PROGRAM_FORM_CREATE: return GetLangString(TEXT_NEW_PROGRAM);
    default: return nullptr;
  }
}

int32_t ProgramFormClose(Cdialog* form, int32_t accepted) {
  CalcState* core = gCalcState;
  if (!accepted || !core || !form) return 1;
  const uintptr_t mode = form->stateWord & PROGRAM_FORM_MODE_MASK;
  // Clearing the low two bits restores the address, which works only if entries lie on 4-byte
  // boundaries. The struct itself needs just 2, but its 68-byte size is a multiple of 4, so an
  // aligned vector buffer keeps each element aligned.
  const auto* entry = reinterpret_cast<const ProgramCatalogEntry*>(form->stateWord & ~PROGRAM_FORM_MODE_MASK);
  const char16_t* typed = form->GetTextField(0);
  const std::u16string name = typed ? typed : u"";
  // The refusal keeps the form open; what the user types next reaches the field.
  if (!IsValidVariableName(name.c_str())) {
    PassTypingKeysOn(ShowMessageBox(TEXT_BAD_NAME, &IMAGE_ERROR_ICON, nullptr, 0));
    return 0;
  }
  // Confirming a user program's unchanged name in a rename also lands here, since the lookup finds
  // that program itself.
  if (CalcState::FindProgram(core, name.c_str())) {
    PassTypingKeysOn(ShowMessageBox(TEXT_NAME_TAKEN, &IMAGE_ERROR_ICON, nullptr, 0));
    return 0;
  }
  switch (mode) {
    case PROGRAM_FORM_CREATE:
      if (NewProgram(core, name.c_str())) {
        MoveToFront(core, CalcState::FindProgramIndex(core, name.c_str()));
        EditLater(core, PROGRAM_ENTRY_USER, name.c_str());
      }
      break;
    case PROGRAM_FORM_RENAME:
      if (entry) Rename(core, entry, name.c_str());
      // Refilling replaces the entries that the form's pointer refers to, so it must follow the
      // rename.
      RebuildProgramCatalog();
      break;
    case PROGRAM_FORM_SAVE_AS:
      if (entry) SaveAs(core, entry, name.c_str());
      break;
    default:
      break;
  }
  return 1;
}

void SetProgramNameFormOpener(ProgramNameFormOpener opener) { g_opener = opener; }
ProgramNameFormOpener GetProgramNameFormOpener() { return g_opener; }

void InstallProgramNameForm() {
  SetProgramNameFormPage(&NEW_PROGRAM_FORM);
  SetProgramNameFormOpener(OpenProgramNameForm);
}
