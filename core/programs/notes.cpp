/*
 * Keeps the core object's notes as one growing array of entries, each tied by name to a file.
 * Start-up walks the files into entries without text and applies the saved order; a text is read
 * when something asks for it. New and changed notes are only marked dirty for SaveChangedNotes to
 * write, while deleting and renaming remove a file at once. An entry owns its heap text, and
 * growing, shrinking or inserting can move the array, so entry pointers and indexes do not outlive
 * such calls.
 */
#include "core/programs/notes.h"

#include <algorithm>
#include <cstring>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/filestore.h"
#include "core/memory.h"
#include "core/programs/storedtext.h"
#include "core/stringutil.h"

namespace {

bool CurrentViewIs(int32_t code) { return Links().isCurrentViewAction && Links().isCurrentViewAction(code); }

// Stops at the first difference or shared terminator, so b may be shorter than 32 units. A name of
// 32 or more units never equals a stored one of at most 31.
bool NameEquals(const char16_t* a, const char16_t* b) {
  for (uint32_t i = 0; i < NOTE_NAME_UNITS; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

// Entries for count + 1 notes, in whole steps. Sizing from the count on every add keeps the list
// safe after a delete has shrunk it to the exact count.
bool GrowFor(CalcState* core, int32_t count) {
  // Rounds count + 1 up to a multiple of 16: counts 0 and 15 give 16 entries, 16 gives 32.
  size_t entries = (size_t(count) + NOTE_LIST_STEP) / NOTE_LIST_STEP * NOTE_LIST_STEP;
  auto* grown = static_cast<NoteEntry*>(MemRealloc(core->notes, entries * sizeof(NoteEntry)));
  if (!grown) return false;
  core->notes = grown;
  return true;
}

// Frees the array alone; the texts must be freed before, while the entries can still be read.
void FreeNoteList(CalcState* core) {
  MemFree(core->notes);
  core->notes = nullptr;
  core->noteCount = 0;
}

void ShrinkToCount(CalcState* core) {
  if (core->noteCount == 0) {
    FreeNoteList(core);
    return;
  }
  // A failed shrink leaves the larger block in use.
  if (auto* shrunk = static_cast<NoteEntry*>(MemRealloc(core->notes, size_t(core->noteCount) * sizeof(NoteEntry))))
    core->notes = shrunk;
}

// The stored bytes of a text: its units up to the terminator.
uint32_t TextBytes(const char16_t* text) { return uint32_t(WideLengthSafe(text) * sizeof(char16_t)); }

}  // namespace

// Takes over text only on success; after null the caller still owns it.
NoteEntry* AppendNote(CalcState* core, const char16_t* name, uint32_t size, char16_t* text, uint8_t dirty) {
  if (!GrowFor(core, core->noteCount)) return nullptr;
  NoteEntry* e = &core->notes[core->noteCount++];
  std::memset(e, 0, sizeof *e);
  // 31 units and the terminator: the name a file of 31 units has.
  WideCopyN(e->name, name, NOTE_NAME_UNITS);
  e->size = size;
  e->text = text;
  e->dirty = dirty;
  return e;
}

int AddNoteFromFile(const char16_t* baseName, void* user) {
  AppendNote(static_cast<CalcState*>(user), baseName, FileSizeByName(FILE_NOTE, baseName), nullptr, 0);
  return 0;
}

// The smaller unit value comes first, so "B" (66) sorts before "a" (97), and "AB" before "ABC"
// because its terminator is 0.
int32_t NoteCompare(const NoteEntry* a, const NoteEntry* b) {
  for (uint32_t i = 0; i < NOTE_NAME_UNITS; ++i) {
    if (a->name[i] != b->name[i]) return a->name[i] < b->name[i] ? -1 : 1;
    if (!a->name[i]) return 0;
  }
  return 0;
}

int32_t CalcState::FindNote(const CalcState* core, const char16_t* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < core->noteCount; ++i)
    if (NameEquals(core->notes[i].name, name)) return i;
  return -1;
}

const char16_t* NoteLoadText(CalcState* core, int32_t index) {
  if (index < 0 || index >= core->noteCount) return nullptr;
  NoteEntry* e = &core->notes[index];
  if (e->text) return e->text;
  // The file holds no terminator: the text gets one after its last whole unit.
  uint32_t size = 0;
  char16_t* text = ReadTextFile(FILE_NOTE, e->name, &size);
  // A failed read leaves the entry unchanged, so the next call tries again.
  if (!text) return nullptr;
  e->size = size;
  e->text = text;
  return text;
}

void CalcState::DeleteNotes(CalcState* core, int32_t index, int32_t all) {
  if (all) {
    for (int32_t i = 0; i < core->noteCount; ++i) {
      FileDelete(FILE_NOTE, core->notes[i].name);
      MemFree(core->notes[i].text);
    }
    FreeNoteList(core);
    return;
  }
  if (index < 0 || index >= core->noteCount) return;
  // The name and text are used before the move overwrites them. With 5 notes, deleting index 1
  // moves 3 entries down; deleting the last moves none.
  FileDelete(FILE_NOTE, core->notes[index].name);
  MemFree(core->notes[index].text);
  std::memmove(&core->notes[index], &core->notes[index + 1], size_t(core->noteCount - index - 1) * sizeof(NoteEntry));
  --core->noteCount;
  ShrinkToCount(core);
}

int32_t DeleteNoteByName(CalcState* core, const char16_t* name) {
  int32_t index = CalcState::FindNote(core, name);
  if (index < 0) return 0;
  const CoreLinks& links = Links();
  if (CurrentViewIs(VIEW_CODE_NOTE_EDITOR) && links.noteEditorShowsNote && links.noteEditorShowsNote(name) &&
      links.switchViewAction)
    links.switchViewAction(nullptr);  // the default record: home
  CalcState::DeleteNotes(core, index, 0);
  if (CurrentViewIs(VIEW_CODE_NOTES_CHOOSER) && links.refreshNoteChooser) links.refreshNoteChooser();
  return 1;
}

int32_t StoreReceivedNote(CalcState* core, const char16_t* name, const char16_t* text) {
  // Copying before anything is freed leaves the existing note intact on a full heap, and lets text
  // be that note's own text.
  char16_t* copy = WideDup(text ? text : u"");
  if (!copy) return 0;
  uint32_t size = TextBytes(copy);
  int32_t index = CalcState::FindNote(core, name);
  if (index >= 0) {
    NoteEntry* e = &core->notes[index];
    MemFree(e->text);
    e->text = copy;
    e->size = size;
    e->dirty = 1;
    return 1;
  }
  if (!AppendNote(core, name, size, copy, 1)) {
    MemFree(copy);
    return 0;
  }
  return 1;
}

void SaveChangedNotes(CalcState* core) {
  for (int32_t i = 0; i < core->noteCount; ++i) {
    NoteEntry* e = &core->notes[i];
    if (!e->dirty) continue;
    e->dirty = 0;
    // Never past the terminator, whatever the size field says.
    uint32_t bytes = TextBytes(e->text);
    if (e->size < bytes) bytes = e->size;
    static const char16_t kEmpty[1] = {0};
    WriteRecordFile(FILE_NOTE, e->name, e->text ? e->text : kEmpty, int32_t(bytes), nullptr, nullptr);
  }
}

// Changes not yet saved are lost, so SaveChangedNotes has to run first to keep them.
void ReleaseNoteList(CalcState* core) {
  for (int32_t i = 0; i < core->noteCount; ++i) MemFree(core->notes[i].text);
  FreeNoteList(core);
}

uint64_t NotesStorageBytes(const CalcState* core) {
  uint64_t total = 0;
  for (int32_t i = 0; i < core->noteCount; ++i) total += core->notes[i].size;
  return total;
}

// The files are listed first; then each name in noteOrder, a run of terminated names closed by an
// empty one, is swapped into the next front place. Files A, B, C with order C, A become C, B, A
// and then C, A, B. A name without an entry is skipped, and notes the order leaves out end up
// behind the placed ones.
void CalcState::OrderNotes(CalcState* core) {
  ForEachFileOfType(FILE_NOTE, AddNoteFromFile, core);
  int32_t placed = 0;
  for (const char16_t* name = core->noteOrder; name && *name; name += WideLength(name) + 1) {
    for (int32_t i = placed; i < core->noteCount; ++i) {
      if (!NameEquals(core->notes[i].name, name)) continue;
      NoteEntry t = core->notes[placed];
      core->notes[placed++] = core->notes[i];
      core->notes[i] = t;
      break;
    }
  }
  MemFree(core->noteOrder);
  core->noteOrder = nullptr;
}

// Appending first means a failed growth leaves the order untouched: A, B, C becomes A, B, C, N and
// then N, A, B, C. An index held from before must go up by one.
NoteEntry* InsertNoteAtFront(CalcState* core, const char16_t* name, uint32_t size, char16_t* text, uint8_t dirty) {
  if (!AppendNote(core, name, size, text, dirty)) return nullptr;
  // The texts move with their entries: the whole records are rotated.
  NoteEntry added = core->notes[core->noteCount - 1];
  std::memmove(&core->notes[1], &core->notes[0], size_t(core->noteCount - 1) * sizeof(NoteEntry));
  core->notes[0] = added;
  return &core->notes[0];
}

NoteEntry* NewEmptyNote(CalcState* core, const char16_t* name) {
  char16_t* text = WideDup(u"");
  if (!text) return nullptr;
  NoteEntry* e = InsertNoteAtFront(core, name, 0, text, 1);
  if (!e) MemFree(text);
  return e;
}

char16_t* NoteTextCopy(CalcState* core, int32_t index, uint32_t* size) {
  if (index < 0 || index >= core->noteCount) return nullptr;
  const char16_t* source = NoteText(core, index);
  *size = source ? core->notes[index].size : 0;
  if (!source) return WideDup(u"");
  // The whole record: the saved formula may follow the plain text's terminator.
  const uint32_t units = std::max<uint32_t>(uint32_t(WideLength(source)) + 1, core->notes[index].size / 2 + 1);
  // With 3 units of text and size 12, units is max(4, 7) = 7: six units are copied and the seventh
  // is the terminator.
  auto* copy = static_cast<char16_t*>(MemAlloc(units * sizeof(char16_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, source, (units - 1) * sizeof(char16_t));
  copy[units - 1] = 0;
  return copy;
}

int32_t CopyNote(CalcState* core, int32_t index, const char16_t* name) {
  uint32_t size = 0;
  // The copy is complete before the insert, which shifts index and may move the array.
  char16_t* copy = NoteTextCopy(core, index, &size);
  if (!copy) return 0;
  if (!InsertNoteAtFront(core, name, size, copy, 1)) {
    MemFree(copy);
    return 0;
  }
  return 1;
}

int32_t RenameNote(CalcState* core, int32_t index, const char16_t* name) {
  if (index < 0 || index >= core->noteCount || !name) return 0;
  NoteEntry* e = &core->notes[index];
  // The text must be in memory before the file of the old name goes.
  if (!NoteText(core, index) && !(e->text = WideDup(u""))) return 0;
  FileDelete(FILE_NOTE, e->name);
  WideCopyN(e->name, name, NOTE_NAME_UNITS);
  // The old file is already gone, so until the next save the text exists in memory only.
  e->dirty = 1;
  return 1;
}

uint8_t* BuildNoteObjectRecord(const char16_t* name, uint32_t* size) {
  const size_t units = WideLengthSafe(name) + 1;
  const uint32_t bytes = uint32_t(NOTE_OBJECT_HEAD + 2 * units);
  auto* record = static_cast<uint8_t*>(MemAlloc(bytes));
  if (!record) return nullptr;
  // Shifting writes both words low byte first on any machine: -1 is FF FF FF FF and 11 is 0B 00 00
  // 00. A name of 2 units makes 8 + 2 × 3 = 14 bytes.
  const int32_t words[2] = {-1, NOTE_OBJECT_KIND};
  for (int w = 0; w < 2; ++w)
    for (int b = 0; b < 4; ++b) record[4 * w + b] = uint8_t(uint32_t(words[w]) >> (8 * b));
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = i + 1 < units ? name[i] : 0;
    record[NOTE_OBJECT_HEAD + 2 * i] = uint8_t(c);
    record[NOTE_OBJECT_HEAD + 2 * i + 1] = uint8_t(c >> 8);
  }
  if (size) *size = bytes;
  return record;
}
