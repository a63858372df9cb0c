// The full-screen text editors as views: an app's note, a note of the core's list and a program,
// each opened, left and asked for its state through its view row's hooks; the size guard of the
// note editors and the link's request to show a note.
#pragma once

#include <cstdint>

#include "eqw/formula/formatstate.h"

struct AppViewEntry;
class CEqw5;
class Cwindow;
struct EditQueryRecord;

constexpr int32_t NOTE_SIZE_LIMIT = 10000;  // characters; a note this long takes no more changes
constexpr uint32_t TEXT_NOTE_FULL = 1396;
constexpr int32_t NOTE_KEYS_BLANKED_BY_EXAM[] = {0, 1, 4, 5};
// The query kinds the editor views report.
constexpr int16_t EDIT_QUERY_WHOLE_TEXT = -1;
constexpr int16_t QUERY_KIND_APP_NOTE = 4, QUERY_KIND_NOTE = 12, QUERY_KIND_PROGRAM = 10;

// Notes are rich documents that wrap at the window's width; a reset leaves an empty one.
FormatState NoteFormatState();
void EmptyNote(CEqw5* editor);
// The note editor's keys (pushed or not), keys 0, 1, 4 and 5 empty under exam feature 10.
void InstallNoteEditorKeys(int32_t push);

// The editor the views act on: the focused editor, or the one under a focused chooser or box.
CEqw5* EditorOfFocus();
// 1 (the change refused, message 1396 shown) when the editor holds 10,000 characters or more.
int32_t NoteSizeGuard(CEqw5* editor);

// The app note view (the current app's note).
int32_t OpenAppNoteView(const AppViewEntry* row);
void LeaveAppNoteView(const AppViewEntry* next);
void QueryAppNoteView(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer);
// The note view: the note pending in the core's current-view data.
int32_t OpenNoteView(const AppViewEntry* row);
void LeaveNoteView(const AppViewEntry* next);
void QueryNoteView(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer);
// The open note's typed text into the note list (or the app's note) without closing the editor,
// so that a save that follows (power-down) writes it; nothing when no note editor is open.
void KeepOpenNoteText();
// The program view's query (the program editor itself is the home screen's view).
void QueryProgramView(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer);

// The link's request to show a note: the editor over the note the record's title names (read-only
// and keys 0, 1, 4, 5 empty under exam feature 10); without such a note the note catalogue opens.
CEqw5* OpenNoteByName(const EditQueryRecord* query);
// The core's links to the note editor: whether it shows that note, and the catalogue refreshed.
void InstallNoteEditorLinks();

// The list-level key of the editors (the focused editor, or the one the focused chooser serves):
// the level at the caret goes 0 → 1 → 2 → 3 → 0, and to 0 from a format without a list level.
void CycleListLevel();
// The level the key would set next, −1 without an editor.
int32_t NextListLevel();
// The key's label: the bullet of that level; no label without an editor.
const char16_t* ListLevelKeyLabel(const struct SoftKey* key);
