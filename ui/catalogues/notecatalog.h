// The note catalogue: a full-screen list of the core's notes, most recent first or by name.
#pragma once

#include <cstdint>
#include <vector>

struct AppViewEntry;
class CChoose2;
struct SoftKeySet;

void OpenNoteCatalog();
void CloseNoteCatalog();
int32_t NoteCatalogViewOpen(const AppViewEntry* row);
void NoteCatalogViewLeave(const AppViewEntry* next);
CChoose2* NoteCatalogChooser();

// The display order again: 0 … count − 1, sorted by name under the note sort flag.
void RebuildNoteOrder();
const std::vector<int32_t>& NoteOrder();
// The note index shown at a display position (−1 outside), and the selected note's index.
int32_t NoteAtDisplayIndex(int32_t displayIndex);
int32_t CurrentNoteIndex();
// The notes rotated so that the one shown there becomes the most recent, then the order rebuilt;
// in chronological order the selection moves on to the next note.
void MoveNoteToFront(int32_t displayIndex);
// After a deletion: the order rebuilt, the list reloaded and, with no note left, only key 1.
void NotesChanged();
// The catalogue's keys: while there are notes the full set, after the last one went only "New".
const SoftKeySet* NoteCatalogKeySet();
// The "More" menu above soft key 2.
void OpenNoteMoreMenu();
