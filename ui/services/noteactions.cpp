/*
 * Carries out the note catalogue's keys, name forms and delete questions on the core's note list.
 * An action begins with the catalogue's selection; copy and rename store it in currentNote before
 * the form opens, and the form's close callback reads it from there. The delete questions answer
 * later through callbacks. Changes to the list end in NotesChanged so that the catalogue can
 * follow, while creating or editing a note ends in OpenNoteAt, which fills viewData before it
 * switches the view.
 */
#include "ui/services/noteactions.h"

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "numbers/values.h"
#include "ui/catalogues/applibrary.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/catalogues/notecatalog.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/forms/popups.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/keyfaces.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

constexpr uint32_t TEXT_EDIT = 13, TEXT_MORE = 12, TEXT_SEND = 119;
constexpr uint32_t TEXT_SAME_NAME = 576, TEXT_INVALID = 671, TEXT_NO_MEMORY = 685;
constexpr uint32_t TEXT_ASK_DELETE = 1330, TEXT_ASK_CLEAR = 641;
constexpr uint8_t KEY_DELETE = 19, KEY_BACKSPACE = 70, KEY_CLEAR = 55;
// Six bits, as many as a key set has keys.
constexpr uint32_t KEYS_THROUGH_LIST = 0x3Fu << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT;

CalcState* Core() { return gCalcState; }
int32_t NoteCount() { return Core() ? Core()->noteCount : 0; }

// The store index of the note at the catalogue's selection, −1 for none.
int32_t SelectedNote() { return CurrentNoteIndex(); }

// Null while the startup service that looks up views is not set.
const AppViewEntry* ViewRecord(int32_t code) {
  const StartupServices& s = Startup();
  return s.specialViewRecord ? static_cast<const AppViewEntry*>(s.specialViewRecord(code)) : nullptr;
}

void Switch(const AppViewEntry* record) {
  if (Core()) CalcState::SwitchViewAction(Core(), record);
}

// Ignored and Refused both keep the form open; they differ in that Refused has shown a message.
enum class NameCheck { Ignored, Refused, Good };

// The form's name, cut to 31 units, checked as a note name: a leading space is ignored, a bad
// file name and a name in use are refused with their messages.
NameCheck CheckName(Cdialog* form, char16_t (&name)[NOTE_NAME_UNITS]) {
  WideCopyN(name, form->GetTextField(0), NOTE_NAME_LIMIT + 1);
  if (name[0] == u' ') return NameCheck::Ignored;
  // The refusal keeps the form open; what the user types next reaches the field.
  if (FileNameCharsBad(Core(), name)) {
    PassTypingKeysOn(ShowMessageBoxTitled(TEXT_INVALID, 0, &IMAGE_CROSS_ICON, nullptr, 0));
    return NameCheck::Refused;
  }
  // The lookup makes no exception for the note being renamed.
  if (CalcState::FindNote(Core(), name) >= 0) {
    PassTypingKeysOn(ShowMessageBoxTitled(TEXT_SAME_NAME, 0, &IMAGE_ERROR_ICON, nullptr, 0));
    return NameCheck::Refused;
  }
  return NameCheck::Good;
}

// The name forms and copies refuse a note the free memory cannot hold.
bool NameKeyAllowed(int32_t note) {
  // The exam lock answers with the icon alone, before the memory is looked at.
  if (IsDisabledByExamMode(EXAM_FEATURE_NEW_NOTES_PROGRAMS)) {
    FlashErrorIcon();
    return false;
  }
  // The note that the copy would duplicate is the selected one, whatever note was current before.
  if (FreeUserMemory() <= Core()->notes[note].size) {
    // Reached also when the free memory just equals the size: a note of size 500 needs at least
    // 501 free.
    ShowMessageBoxTitled(TEXT_NO_MEMORY, 0, &IMAGE_ERROR_ICON, nullptr, 0);
    return false;
  }
  return true;
}

// Shared by copy and rename; mode travels with the form and comes back as its stateWord in
// NoteNameFormClose.
void OpenNameForm(const FormPage* page, uint32_t mode) {
  const int32_t note = SelectedNote();
  // The index must be tested first, since NameKeyAllowed reads the note's entry with it.
  if (note < 0 || !NameKeyAllowed(note)) return;
  // Fixes the target for NoteNameFormClose, which does not look at the selection again.
  Core()->currentNote = note;
  if (Cdialog* form = CreateForm(page, mode)) form->SetTextField(0, Core()->notes[note].name);
}

// The question carries no index, so the selection is read again when the answer arrives and may
// then be −1.
int32_t DeleteAnswered(Cwindow*, int32_t result, void*) {
  const int32_t note = SelectedNote();
  if (result == MESSAGE_OK && note >= 0) {
    CalcState::DeleteNotes(Core(), note, 0);
    NotesChanged();
  }
  return 1;
}

// Works without a selection, unlike DeleteAnswered, because it concerns the whole list.
int32_t ClearAnswered(Cwindow*, int32_t result, void*) {
  if (result == MESSAGE_OK && Core()) {
    CalcState::DeleteNotes(Core(), 0, 1);
    NotesChanged();
  }
  return 1;
}

void EditKey(const SoftKey*, int32_t) { EditNoteAction(); }
void MoreKey(const SoftKey*, int32_t) { OpenNoteMoreMenu(); }
void SendKey(const SoftKey*, int32_t) { SendNoteAction(); }

const SoftKey KEY_EDIT{nullptr, TEXT_EDIT, {}, EditKey, nullptr};
const SoftKey KEY_MORE{nullptr, TEXT_MORE, {}, MoreKey, DrawMenuKey};
const SoftKey KEY_SEND{SendKeyLabel, TEXT_SEND, {}, SendKey, nullptr};
const SoftKeySet NOTES_KEYS{{&KEY_EDIT, &NEW_NOTE_KEY, &KEY_MORE, &KEY_SEND, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY},
                            KEYS_THROUGH_LIST, nullptr};
// Without notes there is nothing to edit or send, so those places are blank; "New" and "More" keep
// their positions.
const SoftKeySet NOTES_KEYS_NONE{
    {&EMPTY_SOFT_KEY, &NEW_NOTE_KEY, &KEY_MORE, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY},
    KEYS_THROUGH_LIST, nullptr};

// The chooser that a focused form serves, else the focused chooser.
CChoose2* ChooserOfFocus() {
  if (!gDesktop) return nullptr;
  Cwindow* focus = gDesktop->GetFocus(1);
  // A null focus fails both casts and ends in the null answer.
  if (auto* c = dynamic_cast<CChoose2*>(focus)) return c;
  if (dynamic_cast<Cdialog*>(focus)) return dynamic_cast<CChoose2*>(focus->PreviousFocus());
  return nullptr;
}

}  // namespace

const SoftKeySet* NotesKeySet() { return NoteCount() > 0 ? &NOTES_KEYS : &NOTES_KEYS_NONE; }

void InstallNotesKeys() { SetSoftKeys(NotesKeySet()); }

int32_t NewNoteFormClose(Cdialog* form, int32_t accepted) {
  if (!accepted) return 1;
  CalcState* core = Core();
  char16_t name[NOTE_NAME_UNITS];
  if (!core || CheckName(form, name) != NameCheck::Good) return 0;
  if (!NewEmptyNote(core, name)) {
    ShowMessageBoxTitled(TEXT_NO_MEMORY, 0, &IMAGE_ERROR_ICON, nullptr, 0);
    return 0;
  }
  // The name is a local copy and outlives the form. After this the form must not be touched, and
  // the 0 below tells the caller that there is nothing left to close.
  delete form;
  core->viewData = CurrentViewData{};
  // Index 0 relies on NewEmptyNote having put the new note at the front of the list.
  OpenNoteAt(0);
  return 0;
}

int32_t NoteNameFormClose(Cdialog* form, int32_t accepted) {
  if (!accepted) return 1;
  CalcState* core = Core();
  char16_t name[NOTE_NAME_UNITS];
  if (!core || CheckName(form, name) != NameCheck::Good) return 0;
  const int32_t note = core->currentNote;
  // stateWord has to be read before the form is deleted below. A failed copy or rename leaves the
  // form open with the typed name.
  const int32_t done = form->stateWord == NOTE_FORM_COPY ? CopyNote(core, note, name) : RenameNote(core, note, name);
  if (!done) {
    ShowMessageBoxTitled(TEXT_NO_MEMORY, 0, &IMAGE_ERROR_ICON, nullptr, 0);
    return 0;
  }
  delete form;
  NotesChanged();
  return 0;
}

void SaveNoteAction() { OpenNameForm(&SAVE_NOTE_FORM, NOTE_FORM_COPY); }

void RenameNoteAction() { OpenNameForm(&RENAME_NOTE_FORM, NOTE_FORM_RENAME); }

// With noteSort set, rows are mapped to store indices and the store keeps its order. Without it
// the row is the store index, and the edited note moves to the front: picking row 3 moves note 3
// to index 0 and opens index 0.
void EditNoteAction() {
  CChoose2* c = NoteCatalogChooser();
  if (!c || NoteCount() == 0) return;
  if (Core()->persistent.noteSort) {
    OpenNoteAt(NoteAtDisplayIndex(c->Selection()));
    return;
  }
  MoveNoteToFront(c->Selection());
  OpenNoteAt(0);
}

void AskDeleteNote() {
  if (NoteCount() > 0 && SelectedNote() >= 0)
    ShowMessageBoxTitled(TEXT_ASK_DELETE, 0, &IMAGE_QUESTION_ICON, DeleteAnswered, 1);
}

void AskClearNotes() {
  if (NoteCount() > 0) ShowMessageBoxTitled(TEXT_ASK_CLEAR, 0, &IMAGE_QUESTION_ICON, ClearAnswered, 1);
}

void SendNoteAction() {
  const int32_t note = SelectedNote();
  const auto send = GetLinkObjectServices().sendObject;
  // The order of the tests matters: the index is known to be valid before the entry's name is
  // read. A missing service, a refusal and a failed transfer all end in the same icon.
  if (note < 0 || !SendingAllowed() || !send ||
      !send(Core()->notes[note].name, FILE_NOTE, LIBRARY_SEND_TIMEOUT_MS, 0, 0))
    FlashErrorIcon();
}

// A delete or clear key counts as taken even when there are no notes and no question appears.
int32_t NoteCatalogKey(const WindowEvent& event) {
  const uint8_t key = EventKeyCode(event);
  if (key == KEY_DELETE || key == KEY_BACKSPACE) {
    AskDeleteNote();
    return 1;
  }
  if (key == KEY_CLEAR) {
    AskClearNotes();
    return 1;
  }
  return 0;
}

void CloseNoteScreen() {
  if (!gDesktop) return;
  if (Cdialog* form = GetFocusedDialog()) {
    Cwindow* behind = form->PreviousFocus();
    // The desktop itself can be the window behind a form and must not be destroyed with it.
    if (behind && behind != static_cast<Cwindow*>(gDesktop)) delete behind;
    return;
  }
  // Deleting null does nothing, so no focused chooser is needed here.
  delete GetFocusedChooser();
}

int32_t NoteObjectRecord(const uint32_t* request, uint32_t* size, uint8_t** record, ObjectRecordProducer fallback) {
  // Help is closed before the focus is read, since the lookup below depends on which window has
  // it.
  CloseHelp();
  CChoose2* c = ChooserOfFocus();
  // A focused chooser other than the note catalogue's gives −1 and so leads to the fallback.
  const int32_t note = c && c == NoteCatalogChooser() ? NoteAtDisplayIndex(c->Selection()) : -1;
  if (note < 0) return fallback ? fallback(request, size, record) : 0;
  *record = BuildNoteObjectRecord(Core()->notes[note].name, size);
  return *record ? 1 : 0;
}

void OpenNoteAt(int32_t index) {
  CalcState* core = Core();
  if (!core || index < 0 || index >= core->noteCount) return;
  NoteEntry* e = &core->notes[index];
  // Must come before viewData is built, because the text pointer and size are copied from the
  // entry there.
  NoteText(core, index);
  core->viewData = CurrentViewData{e->size, e->text, e->dirty, e, 0, index};
  Switch(ViewRecord(VIEW_CODE_NOTE_EDITOR));
}
