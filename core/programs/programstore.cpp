/*
 * Keeps programs in memory as records, each backed by a file that holds a name table, the variable
 * values and the source. Setting up a record reads the name table alone; ProgramLoad later fetches
 * the rest and compiles it, for instance when ProgramFindExport needs the body. File access runs
 * through callbacks that reach their program by a context pointer. The changed and loaded flags
 * together decide whether ProgramSave writes. The number of variables is kept in the name table,
 * so values must be released before that table is cleared or freed. The CalcState methods own the
 * list and its records.
 */
#include "core/programs/programstore.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/filestore.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/storedtext.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"

namespace {

constexpr uint32_t SOURCE_RECORD_MIN_BYTES = 2;  // a single zero unit

uint16_t Get16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
uint32_t Get32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint32_t FileTypeOf(const ProgramRecord* p) { return p->owner ? FILE_APP_PROGRAM : FILE_PROGRAM; }
const char16_t* FileNameOf(const ProgramRecord* p) { return p->owner ? p->owner->name : p->name; }

uint32_t VariableCount(const ProgramRecord* p) {
  // Without a whole header there is no count to read, so such a program has no variables.
  return p->nameTable && p->nameTableSize >= NAME_TABLE_HEADER_BYTES ? Get32(p->nameTable) : 0;
}

uint32_t EntryCount(const uint8_t* table) {
  // The header starts with a 32-bit count, followed by four 16-bit counts; every counted entry has
  // the same two-text layout.
  return Get32(table) + Get16(table + 4) + Get16(table + 6) + Get16(table + 8) + Get16(table + 10);
}

// Offset of the end of the zero-terminated text at offset, or 0 when it runs past size.
uint32_t TextEnd(const uint8_t* table, uint32_t size, uint32_t offset) {
  // The result lies past the terminator: a one-letter text at offset 12 has its zero at 14 and
  // gives 16. An end is at least offset + 2, so 0 is free to mean failure.
  for (uint32_t at = offset; at + 1 < size; at += 2)
    if (Get16(table + at) == 0) return at + 2;
  return 0;
}

// A table read from a file is used only when its counts describe exactly the entries it holds.
bool NameTableWellFormed(const uint8_t* table, uint32_t size) {
  if (!table || size < NAME_TABLE_HEADER_BYTES || (size & 1)) return false;
  uint32_t offset = NAME_TABLE_HEADER_BYTES;
  // The sum is made in 64 bits, so huge counts from a damaged file cannot wrap round to a small
  // number that passes the next test.
  uint64_t entries = uint64_t(Get32(table)) + Get16(table + 4) + Get16(table + 6) + Get16(table + 8) +
                     Get16(table + 10);
  if (entries > (size - NAME_TABLE_HEADER_BYTES) / 4) return false;  // each entry is at least 4 bytes
  // An entry is two zero-terminated texts, hence twice as many texts as entries. Each text starts
  // where the last one ended.
  for (uint64_t i = 0; i < 2 * entries; ++i) {
    offset = TextEnd(table, size, offset);
    if (!offset) return false;
  }
  // Bytes left over after the last text mean that the counts and the content disagree, so the
  // table is refused.
  return offset == size;
}

// Header only, counts 0, in a block of the size a new program gets.
bool SetEmptyNameTable(ProgramRecord* p) {
  // The new block is allocated before the old table is freed, so a full heap leaves the record as
  // it was.
  auto* block = static_cast<uint8_t*>(MemAlloc(NAME_TABLE_EMPTY_BLOCK_BYTES));
  if (!block) return false;
  std::memset(block, 0, NAME_TABLE_EMPTY_BLOCK_BYTES);
  MemFree(p->nameTable);
  p->nameTable = block;
  // The size covers the header alone while the capacity is the whole block; readers go by the size
  // and must not take the spare bytes for entries.
  p->nameTableSize = NAME_TABLE_HEADER_BYTES;
  p->nameTableCapacity = NAME_TABLE_EMPTY_BLOCK_BYTES;
  return true;
}

// The callback owns buffer: it either becomes the program's name table or is freed here. A refused
// table leaves nameTable untouched, which ProgramReadHeader then sees as null.
int TakeNameTable(uint32_t byteCount, void* buffer, uint32_t index, void* context) {
  auto* p = static_cast<ProgramRecord*>(context);
  if (index == 0 && buffer && NameTableWellFormed(static_cast<uint8_t*>(buffer), byteCount)) {
    MemFree(p->nameTable);
    p->nameTable = static_cast<uint8_t*>(buffer);
    p->nameTableSize = byteCount;
    p->nameTableCapacity = byteCount;
  } else {
    MemFree(buffer);
  }
  return 0;  // record 0 only
}

struct LoadContext {
  ProgramRecord* program;
  uint32_t variables;
  char16_t* source;
};

// The empty string stands for a value that could not be read.
CalcValue* ReadRecordValue(const void* bytes, uint32_t size) {
  CalcValue* v = nullptr;
  if (bytes && size) {
    uint32_t remaining = size;
    auto* position = static_cast<const uint8_t*>(bytes);
    v = ReadValueFromStream(&remaining, &position);
    // An error that is not on the heap counts as a failed read, while an error value on the heap
    // is kept like other values.
    if (v && ValueIsError(v) && !ValueIsHeap(v)) v = nullptr;
  }
  if (!v) v = NewString(0);
  // Making the empty string can fail too; the caller then gets null and leaves the slot as it is.
  if (v && ValueIsError(v) && !ValueIsHeap(v)) v = nullptr;
  return v;
}

int LoadProgramPartRecord(uint32_t byteCount, void* buffer, uint32_t index, void* context) {
  auto* c = static_cast<LoadContext*>(context);
  ProgramRecord* p = c->program;
  // Record 0 is the name table, which was read earlier, so it falls through both branches and is
  // just freed. With 3 variables, records 1 to 3 fill slots 0 to 2 and record 4 is the source.
  if (index >= 1 && index <= c->variables) {
    CalcValue* v = ReadRecordValue(buffer, byteCount);
    if (v) ValueSlotSet(&p->variableValues[index - 1], v);
  } else if (index == c->variables + 1) {
    c->source = TextFromBytes(buffer, byteCount);  // it may lack its terminator
  }
  MemFree(buffer);
  // Nonzero for record 0 and the variables, 0 from the source record on, as nothing after it is
  // wanted.
  return index <= c->variables;
}

struct SaveContext {
  ProgramRecord* program;
  uint32_t variables;
};

const char16_t kNoSource[1] = {0};

// Hands out the records in the order LoadProgramPartRecord expects: name table, variables, source,
// then 0 for the end. Answer 1 goes with memory the program still owns or with no data, 2 with
// bytes serialised just for this record.
int ProduceProgramRecord(uint32_t* length, void** data, uint32_t index, void* context) {
  auto* c = static_cast<SaveContext*>(context);
  ProgramRecord* p = c->program;
  if (index == 0) {
    *length = p->nameTableSize;
    *data = p->nameTable;
    return 1;
  }
  if (index <= c->variables) {
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    CalcValue* v = p->variableValues ? p->variableValues[index - 1] : nullptr;
    if (v && ValueSerialize(v, &size, &bytes) == 2) {
      *length = size;
      *data = bytes;
      return 2;
    }
    *length = 0;  // an empty record keeps the later records in place
    *data = nullptr;
    return 1;
  }
  if (index == c->variables + 1) {
    // The source record is written even without a source, as a single zero unit. The terminator is
    // counted: a source of 3 units makes 8 bytes.
    const char16_t* text = p->source ? p->source : kNoSource;
    *length = uint32_t((WideLength(text) + 1) * sizeof(char16_t));
    *data = const_cast<char16_t*>(text);
    return 1;
  }
  return 0;
}

void ReleaseBody(ProgramRecord* p) {
  ValueSlotRelease(&p->body);
  p->body = nullptr;
}

// Frees nothing, so the record must not own any blocks when it comes here. The cached size becomes
// −1 because 0 would pass for a known size.
void ClearRecord(ProgramRecord* p) {
  std::memset(p, 0, sizeof *p);
  p->cachedSize = -1;
}

// Equal when both texts end together or the first units agree. Passing SIZE_MAX compares up to the
// terminator.
bool WideEquals(const char16_t* a, const char16_t* b, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

}  // namespace

void ProgramInitFromFile(ProgramRecord* program, const char16_t* name, int32_t existing) {
  ClearRecord(program);
  if (name) WideCopyN(program->name, name, PROGRAM_NAME_UNITS - 1);
  program->name[PROGRAM_NAME_UNITS - 1] = 0;
  // The cut copy is passed on, not the caller's name, so reading uses the same file name that
  // FileNameOf gives for later saves.
  ProgramReadHeader(program, program->name, !existing, FILE_PROGRAM);
}

void ProgramInitForApp(ProgramRecord* program, CAppInstance* instance) {
  ClearRecord(program);
  // The owner must be set before the header is read: a missing file is written at once, and
  // FileTypeOf and FileNameOf choose the file by the owner.
  program->owner = instance;
  ProgramReadHeader(program, instance ? instance->name : nullptr, 0, FILE_APP_PROGRAM);
}

void ProgramReadHeader(ProgramRecord* program, const char16_t* name, int32_t isNew, uint32_t type) {
  // Only a program that has no file yet gets one written here: an existing file is the user's.
  bool exists = !isNew && ReadRecordFile(type, name, nullptr, 0, program, TakeNameTable) >= 0;
  if (!exists) {
    // With no memory for a table the flags stay clear, so no file is written.
    if (!SetEmptyNameTable(program)) return;
    // Both flags are needed before the call, or ProgramSave would return without creating the
    // file.
    program->flags |= PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED;
    ProgramSave(program);
  } else if (!program->nameTable) {
    // Damaged (no whole name table, so also any file of 12 bytes or fewer): an empty interface in
    // memory, marked loaded so nothing more is read from the file, but unchanged, so the file
    // stays as it is until the user changes the program.
    SetEmptyNameTable(program);
    program->flags |= PROGRAM_FLAG_LOADED;
  }
}

void ProgramLoad(ProgramRecord* program) {
  if (program->flags & PROGRAM_FLAG_LOADED) return;
  // The mark is set before the work, so a nested call returns at once and a file that cannot be
  // read is not tried again until the program is unloaded.
  program->flags |= PROGRAM_FLAG_LOADED;
  LoadContext c{program, VariableCount(program), nullptr};
  ProgramReleaseVariables(program);
  if (c.variables) {
    program->variableValues = static_cast<CalcValue**>(MemAlloc(size_t(c.variables) * sizeof(CalcValue*)));
    if (!program->variableValues) {
      c.variables = 0;
    } else {
      // Null marks a slot that no record has filled; the loop after the read looks for it.
      for (uint32_t i = 0; i < c.variables; ++i) program->variableValues[i] = nullptr;
    }
  }
  ReadRecordFile(FileTypeOf(program), FileNameOf(program), nullptr, 0, &c, LoadProgramPartRecord);
  // Variables whose record is missing take the empty string too.
  for (uint32_t i = 0; i < c.variables; ++i)
    if (!program->variableValues[i]) {
      CalcValue* v = ReadRecordValue(nullptr, 0);
      if (v) ValueSlotSet(&program->variableValues[i], v);
    }
  // Text that is present goes to the compiler and is not freed here; an empty text is freed and
  // leaves the program with a null source.
  if (c.source && c.source[0]) {
    CompileProgram(program, c.source, 0, 1, 1);
  } else {
    MemFree(c.source);
    MemFree(program->source);
    program->source = nullptr;
  }
  // The cached figure may still be the file size taken while the program was unloaded.
  program->cachedSize = -1;
}

void ProgramSave(ProgramRecord* program) {
  constexpr uint32_t both = PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED;
  // A record that is not loaded lacks its values and source, and writing it would replace them in
  // the file with nothing. The flags are left as they are; ProgramUnload clears them.
  if ((program->flags & both) != both || !program->nameTable) return;
  uint32_t variables = VariableCount(program);
  if (!program->variableValues) variables = 0;
  SaveContext c{program, variables};
  WriteRecordFile(FileTypeOf(program), FileNameOf(program), nullptr, 0, &c, ProduceProgramRecord);
}

void ProgramReleaseVariables(ProgramRecord* program) {
  if (program->variableValues) {
    // The count comes from the current name table, so the array must have been made for that same
    // table.
    uint32_t n = VariableCount(program);
    for (uint32_t i = 0; i < n; ++i) ValueSlotRelease(&program->variableValues[i]);
    MemFree(program->variableValues);
  }
  program->variableValues = nullptr;
}

void ProgramUnload(ProgramRecord* program) {
  // Saving comes first because the values and source it writes are released below. The name table
  // stays, so names can still be looked up and the next load knows its variable count.
  ProgramSave(program);
  program->flags &= ~(PROGRAM_FLAG_CHANGED | PROGRAM_FLAG_LOADED);
  ReleaseBody(program);
  ProgramReleaseVariables(program);
  MemFree(program->source);
  program->source = nullptr;
}

void ProgramDeleteFile(ProgramRecord* program) {
  FileDelete(FileTypeOf(program), FileNameOf(program));
  // The values go before the header is zeroed, since a count of 0 would leave every one of them
  // unreleased.
  ReleaseBody(program);
  ProgramReleaseVariables(program);
  if (program->nameTable && program->nameTableCapacity >= NAME_TABLE_HEADER_BYTES)
    std::memset(program->nameTable, 0, NAME_TABLE_HEADER_BYTES);
  program->nameTableSize = 0;
  // Loaded keeps ProgramLoad from looking for the removed file, and unchanged keeps the save
  // inside ProgramDestroy from creating it again.
  program->flags = (program->flags | PROGRAM_FLAG_LOADED) & ~PROGRAM_FLAG_CHANGED;
  MemFree(program->source);
  program->source = nullptr;
  program->cachedSize = -1;
}

void ProgramDestroy(ProgramRecord* program) {
  // Unloading needs the name table both to save and to count the variables, so the table is freed
  // last.
  ProgramUnload(program);
  MemFree(program->nameTable);
  program->nameTable = nullptr;
  program->nameTableSize = program->nameTableCapacity = 0;
}

int32_t ProgramIsAppProgram(const ProgramRecord* program) { return program->owner != nullptr; }

uint32_t ProgramSourceSize(const ProgramRecord* program) { return uint32_t(2 * WideLengthSafe(program->source)); }

int32_t ProgramMatchesName(const ProgramRecord* program, const char16_t* text) {
  if (!text) return 0;
  if (program->owner) return CAppInstance::MatchesName(program->owner, text);
  // The stored name has its terminator within the limit, so a longer text that merely begins with
  // the name does not match.
  return WideEquals(program->name, text, PROGRAM_NAME_UNITS);
}

int32_t ProgramFindExportEntry(const ProgramRecord* program, const char16_t* name) {
  const uint8_t* table = program->nameTable;
  uint32_t size = program->nameTableSize;
  if (!name || !table || size < NAME_TABLE_HEADER_BYTES) return -1;
  uint32_t entries = EntryCount(table);
  uint32_t offset = NAME_TABLE_HEADER_BYTES;
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t end = TextEnd(table, size, offset);
    if (!end) return -1;
    // The leading text is the kind character, then the name.
    if (end - offset >= 4) {
      const uint8_t* at = table + offset + 2;
      size_t k = 0;
      // The loop cannot run past either text: a zero on one side ends it as a mismatch, a zero on
      // both as a match. Against a stored "AB", the name "A" fails at its second unit and "ABC" at
      // its third.
      for (;; ++k, at += 2) {
        char16_t unit = char16_t(Get16(at));
        if (unit != name[k]) break;
        if (!unit) return int32_t(i);
      }
    }
    // Skips the entry's second text to reach the next entry.
    offset = TextEnd(table, size, end);
    if (!offset) return -1;
  }
  return -1;
}

CalcValue* ProgramFindExport(ProgramRecord* program, const char16_t* name) {
  // Looking in the name table first means that an unknown name never causes a load.
  if (ProgramFindExportEntry(program, name) < 0) return nullptr;
  // For a program already loaded without a body this does nothing, and the result is null.
  if (!program->body) ProgramLoad(program);
  CalcValue* body = program->body;
  if (!body || ValueTypeOf(body) != VALUE_BLOCK) return nullptr;
  auto* block = reinterpret_cast<ListValue*>(body);
  for (uint32_t i = 0; i < block->itemCount; ++i) {
    CalcValue* item = block->items[i];
    if (!item || ValueTypeOf(item) != VALUE_FUNCTION) continue;
    // The item still belongs to the body and no reference is added here, so it must not be used
    // after the body is released without one.
    if (WideEquals(reinterpret_cast<FunctionValue*>(item)->names, name, SIZE_MAX)) return item;
  }
  return nullptr;
}

uint32_t ProgramStorageSize(ProgramRecord* program) {
  if (program->cachedSize >= 0) return uint32_t(program->cachedSize);
  uint64_t size;
  if (program->flags & PROGRAM_FLAG_LOADED) {
    // The name-table record and the source's length word, then each value record and the source:
    // a loaded program counts what its file will hold.
    size = uint64_t(program->nameTableSize) + 8;
    uint32_t n = program->variableValues ? VariableCount(program) : 0;
    // For a 40-byte name table, two values of 10 bytes and a source of 5 units the sum is 48 + 14
    // + 14 + 12 = 88.
    for (uint32_t i = 0; i < n; ++i) size += uint64_t(ValueStorageSize(program->variableValues[i])) + 4;
    size += 2 * uint64_t(WideLengthSafe(program->source)) + 2;
  } else {
    size = FileSizeByName(FileTypeOf(program), FileNameOf(program));
  }
  // The cache is signed and negative means unknown, so a larger size is capped to stay a valid
  // entry.
  if (size > INT32_MAX) size = INT32_MAX;
  program->cachedSize = int32_t(size);
  return uint32_t(size);
}

int AddProgramFromFile(const char16_t* baseName, void* user) {
  auto* core = static_cast<CalcState*>(user);
  auto* program = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  // When memory runs out this file is skipped and the walk goes on.
  if (!program) return 0;
  ProgramInitFromFile(program, baseName, 1);
  CalcState::AddProgram(core, program);
  return 0;
}

uint64_t ProgramsStorageBytes(const CalcState* core) {
  uint64_t total = 0;
  for (int32_t i = 0; i < core->programCount; ++i) total += ProgramStorageSize(core->programs[i]);
  return total;
}

void ReleaseProgramList(CalcState* core) {
  for (int32_t i = 0; i < core->programCount; ++i) {
    // ProgramDestroy writes pending changes and frees what the record owns, so it must run before
    // the record itself is freed.
    ProgramDestroy(core->programs[i]);
    MemFree(core->programs[i]);
  }
  MemFree(core->programs);
  core->programs = nullptr;
  core->programCount = 0;
}

void SaveChangedPrograms(CalcState* core) {
  for (int32_t i = 0; i < core->programCount; ++i) ProgramSave(core->programs[i]);
}

// ---- The program list ----

void CalcState::AddProgram(CalcState* core, ProgramRecord* program) {
  // The list takes over the record whether or not this succeeds. On failure the record is freed
  // below and nothing is reported, so a caller must not rely on its pointer afterwards.
  auto* grown = static_cast<ProgramRecord**>(
      MemRealloc(core->programs, (size_t(core->programCount) + 1) * sizeof(ProgramRecord*)));
  if (!grown) {
    // The list cannot take it: the record goes, its file stays for the next start.
    ProgramDestroy(program);
    MemFree(program);
    return;
  }
  core->programs = grown;
  core->programs[core->programCount++] = program;
}

namespace {

void DeleteOneProgram(ProgramRecord* program) {
  ProgramDeleteFile(program);
  ProgramDestroy(program);
  MemFree(program);
}

}  // namespace

void CalcState::DeletePrograms(CalcState* core, int32_t index, int32_t all) {
  if (!all && index < 0) return;
  // An index at or past the count means the whole list: with 3 programs, index 3 deletes all of
  // them, just as a nonzero all does.
  if (all || index >= core->programCount) {
    for (int32_t i = 0; i < core->programCount; ++i) DeleteOneProgram(core->programs[i]);
    MemFree(core->programs);
    core->programs = nullptr;
    core->programCount = 0;
    return;
  }
  DeleteOneProgram(core->programs[index]);
  // Closes the gap and keeps the order: deleting index 1 from A, B, C, D leaves A, C, D.
  for (int32_t i = index + 1; i < core->programCount; ++i) core->programs[i - 1] = core->programs[i];
  --core->programCount;
  if (core->programCount == 0) {
    // An empty list is a null pointer, which also avoids a reallocation to 0 bytes.
    MemFree(core->programs);
    core->programs = nullptr;
    return;
  }
  // A failed shrink keeps the larger block.
  if (auto* shrunk = static_cast<ProgramRecord**>(
          MemRealloc(core->programs, size_t(core->programCount) * sizeof(ProgramRecord*))))
    core->programs = shrunk;
}

int32_t CalcState::FindProgramIndex(const CalcState* core, const char16_t* text) {
  for (int32_t i = 0; i < core->programCount; ++i)
    if (ProgramMatchesName(core->programs[i], text)) return i;
  return -1;
}

ProgramRecord* CalcState::FindProgram(const CalcState* core, const char16_t* name) {
  int32_t index = core ? FindProgramIndex(core, name) : -1;
  return index < 0 ? nullptr : core->programs[index];
}

void CalcState::OrderPrograms(CalcState* core) {
  // The programs must be in the list before they can be ordered; the walk appends them in the
  // order it meets the files.
  ForEachFileOfType(FILE_PROGRAM, AddProgramFromFile, core);
  int32_t placed = 0;
  // programOrder is a run of zero-terminated names closed by an empty one. Each name found is
  // swapped into the next front place: A, B, C, D with the order C, A becomes C, B, A, D and then
  // C, A, B, D. Names without a program are passed over, and unnamed programs end up behind the
  // placed ones, perhaps reordered by the swaps.
  for (const char16_t* name = core->programOrder; name && *name; name += WideLength(name) + 1) {
    for (int32_t i = placed; i < core->programCount; ++i) {
      if (!WideEquals(core->programs[i]->name, name, PROGRAM_NAME_UNITS)) continue;
      ProgramRecord* t = core->programs[placed];
      core->programs[placed++] = core->programs[i];
      core->programs[i] = t;
      break;
    }
  }
  // The saved order is used up here, so a second call would only append programs again.
  MemFree(core->programOrder);
  core->programOrder = nullptr;
}
