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


// The text of a note as the catalogue's actions read it (read from its file on first use).
inline const char16_t* NoteText(CalcState* core, int32_t index) { return NoteLoadText(core, index); }
// A note of that name (cut to 31 units) put at entry 0, the others moved down with their loaded
// texts; the text is taken over. Null when the list cannot grow (nothing changes then).
NoteEntry* InsertNoteAtFront(CalcState* core, const char16_t* name, uint32_t size, char16_t* text, uint8_t dirty);
// A new empty note at entry 0, written at the next save. Null when the list cannot grow.
NoteEntry* NewEmptyNote(CalcState* core, const char16_t* name);
// A heap copy of note index's whole record (its text loaded first) and its size; an empty text for
// a note whose file cannot be read; null for no such note or a full heap.
char16_t* NoteTextCopy(CalcState* core, int32_t index, uint32_t* size);
// A copy of note index under name, at entry 0 (so index then names the entry after it). 1 when made.
int32_t CopyNote(CalcState* core, int32_t index, const char16_t* name);
// Note index renamed: its text loaded, the file of the old name removed and the text written under
// the new name at the next save. 1 when renamed.
int32_t RenameNote(CalcState* core, int32_t index, const char16_t* name);

// The object record the link sends for a note: the words −1 and 11, then the name and its
// terminator; 8 + 2 × (length + 1) bytes.
constexpr int32_t NOTE_OBJECT_KIND = 11;
constexpr uint32_t NOTE_OBJECT_HEAD = 8;
// A new record (MemAlloc, the caller frees) and its size; null when the heap is full.
uint8_t* BuildNoteObjectRecord(const char16_t* name, uint32_t* size);
