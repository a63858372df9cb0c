// The note store: one raw UTF-16 file per note (no header, no records) and the note list of the
// core object, whose texts are read at their earliest use and written back when changed.
#pragma once

#include <cstdint>

class CalcState;

constexpr uint32_t NOTE_NAME_UNITS = 32;   // at most 31 units and a zero unit
constexpr int32_t NOTE_LIST_STEP = 16;     // the list grows by this many entries

struct NoteEntry {
  char16_t name[NOTE_NAME_UNITS];
  uint32_t size;   // bytes of its file, or of its text once loaded
  char16_t* text;  // null until loaded; always terminated
  uint8_t dirty;   // 1 when the text changed since it was saved
};

// The visitor of the note file walk at start-up: an entry with the name and the file's size, no
// text; 0 so the walk goes on. user is the core object.
int AddNoteFromFile(const char16_t* baseName, void* user);
// Appends an entry; null when the list cannot grow.
NoteEntry* AppendNote(CalcState* core, const char16_t* name, uint32_t size, char16_t* text, uint8_t dirty);
// The order of the note list: by name, unit by unit.
int32_t NoteCompare(const NoteEntry* a, const NoteEntry* b);
// The text of note index, read from its file when not loaded (terminated); null for no such note.
const char16_t* NoteLoadText(CalcState* core, int32_t index);
// The note of that exact name deleted: the note editor showing it is left for the home view first,
// and the notes chooser, when current, lists the notes again. 1 when it existed.
int32_t DeleteNoteByName(CalcState* core, const char16_t* name);
// Takes a received note text (a heap copy is made): replaces the text of the note of that name or
// adds the note; it is written at the next save. 1 when stored.
int32_t StoreReceivedNote(CalcState* core, const char16_t* name, const char16_t* text);
// Writes every note whose dirty byte is set, clearing the byte first (the power-down save).
void SaveChangedNotes(CalcState* core);
// Every text freed and the list emptied; the files stay.
void ReleaseNoteList(CalcState* core);
// Bytes the notes take, for the user-memory budget.
uint64_t NotesStorageBytes(const CalcState* core);

