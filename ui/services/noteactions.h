// What the keys of the note catalogue do: create, open, copy, rename, delete and send notes, and
// the note editor over a note of the core's list.
#pragma once

#include <cstdint>

class CChoose2;
class Cdialog;
struct SoftKeySet;
struct WindowEvent;

constexpr uint32_t NOTE_FORM_RENAME = 0;  // the name form's user data: what its OK does
constexpr uint32_t NOTE_FORM_COPY = 1;
constexpr uint32_t NOTE_NAME_LIMIT = 31;

// The catalogue's keys: "Edit", "New", "More", "Send"; keys 0 and 3 empty while there are no notes.
const SoftKeySet* NotesKeySet();
// Installs that set on the bar without pushing.
void InstallNotesKeys();

// The name forms' close callbacks: the new note, and a copy or a new name for the current note.
// 0 while the form stays open or has closed itself; cancel answers 1.
int32_t NewNoteFormClose(Cdialog* form, int32_t accepted);
int32_t NoteNameFormClose(Cdialog* form, int32_t accepted);

// The catalogue's actions on its selected note.
void SaveNoteAction();
void RenameNoteAction();
void EditNoteAction();
void AskDeleteNote();
void AskClearNotes();
void SendNoteAction();
// The catalogue's keys 19 and 70 ("Delete") and 55 ("Clear"): 1 when taken.
int32_t NoteCatalogKey(const WindowEvent& event);
// The window behind the focused form destroyed, or the focused chooser when no form has the focus.
void CloseNoteScreen();

// The object the link sends for the note at the selection of the focused chooser (or the chooser
// under the focused form): its record (MemAlloc) and size; otherwise what fallback produces.
using ObjectRecordProducer = int32_t (*)(const uint32_t* request, uint32_t* size, uint8_t** record);
int32_t NoteObjectRecord(const uint32_t* request, uint32_t* size, uint8_t** record, ObjectRecordProducer fallback);

// The note editor over note index of the core's list, as the catalogue's "Edit" opens it: its
// text read, the current-view data set and the note editor view made current.
void OpenNoteAt(int32_t index);
