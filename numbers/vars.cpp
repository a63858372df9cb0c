/*
 * Stores and recalls the calculator's variables: fixed slots in CalcState for reals, complex
 * numbers, lists and matrices, and a growable array for user-named values. The stores share one
 * pattern, in which the new value gains a reference before the old one is released, so a slot
 * holds one reference to what it contains. List and matrix slots are filled on first use, so
 * callers go through the slot getters rather than the arrays. Checks for reserved names go through
 * a service table that has to be installed first. Names of apps are searched in the app's own
 * tables, then through its name hook, then in its program.
 */
#include "numbers/vars.h"

#include <cstring>
#include <string_view>

#include "core/exammode.h"
#include "core/filestore.h"
#include "core/matrixfiles.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/startup/startupservices.h"
#include "language/cmds/commandentry.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"

namespace {

// Starts zeroed; IsReservedName tests the pointer before calling it, so until the table is
// installed no name counts as reserved.
VariableLanguageServices g_services = {};

// Units of a stored name: a reader never goes past the 32-unit field, terminator or not.
size_t StoredNameUnits(const char16_t* field) {
  size_t n = 0;
  while (n < USER_VARIABLE_NAME_UNITS && field[n]) ++n;
  return n;
}

// The units of name that a record keeps: at most 31, so the field always ends with a zero unit.
size_t KeptNameUnits(const char16_t* name) {
  size_t n = 0;
  while (n < USER_VARIABLE_NAME_UNITS - 1 && name[n]) ++n;
  return n;
}

// Cuts name to 31 units just as a store does, so a 40-unit name still finds the record it created.
// Two names that agree in their first 31 units are therefore the same variable.
bool StoredNameEquals(const char16_t* field, const char16_t* name) {
  size_t n = KeptNameUnits(name);
  return StoredNameUnits(field) == n && std::memcmp(field, name, n * sizeof(char16_t)) == 0;
}

// A heap value held by nobody but its slot, of the type the slot keeps: the only case in which the
// number may be written into the object itself.
bool OwnedBySlotOnly(const CalcValue* v, uint8_t type) {
  // An empty slot, a constant outside the heap and a value with a count of 2 all fail the test;
  // writing into a shared object would change what its other holders see.
  return v && ValueIsHeap(v) && v->refCount == 1 && ValueTypeOf(v) == type;
}

// The reference is added first because v may already be the slot's value with a count of 1;
// releasing first could free it before it is stored again.
void PutInSlot(CalcValue** slot, CalcValue* v) {
  ValueAddRef(v);
  if (*slot) ValueRelease(*slot);
  *slot = v;
}

CalcValue* NewZeroMatrix() { return NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 1, 1, false); }

}  // namespace

// The table is copied, so the caller's struct may go away after the call. Null puts back the empty
// table.
void SetVariableLanguageServices(const VariableLanguageServices* services) {
  g_services = services ? *services : VariableLanguageServices{};
}

const VariableLanguageServices& CurrentVariableLanguageServices() { return g_services; }

// ---- Letter and complex variables ----

CalcValue* RecallLetterValue(const CalcState* core, int32_t index) {
  // The result is borrowed: no reference is added, so a caller that needs it beyond the next store
  // has to add its own. Null also comes back for a slot that is still empty.
  if (!core || index < 0 || index >= LETTER_VARIABLE_COUNT) return nullptr;
  return core->valueTable[VALUE_SLOT_REAL_FIRST + index];
}

CalcValue* RecallComplexValue(const CalcState* core, int32_t index) {
  if (!core || index < 0 || index >= DIGIT_VARIABLE_COUNT) return nullptr;
  return core->valueTable[VALUE_SLOT_COMPLEX_FIRST + index];
}

// A real is shared by reference; another value is converted, then written into the slot's own
// object or put into a new one. The result is the slot's value or an error constant, and an error
// leaves the variable as it was.
CalcValue* StoreLetterValue(CalcState* core, int32_t index, CalcValue* v) {
  if (!core || !v || index < 0 || index >= LETTER_VARIABLE_COUNT) return ErrorConstant(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue** slot = &core->valueTable[VALUE_SLOT_REAL_FIRST + index];
  if (ValueTypeOf(v) == VALUE_REAL) {
    PutInSlot(slot, v);
    return *slot;
  }
  BcdReal x;
  if (!ObjectToBcd(v, &x)) return ErrorConstant(ERROR_BAD_ARGUMENT_TYPE);
  if (OwnedBySlotOnly(*slot, VALUE_REAL)) {
    // The slot's pointer does not change, so no reference moves; the count is set to 1 for the
    // single reference the slot holds.
    RealValueFromBcd(*slot, &x);
    (*slot)->refCount = 1;
    return *slot;
  }
  CalcValue* fresh = BcdToObject(&x, 0, 0);
  if (ValueIsError(fresh)) return fresh;  // the variable keeps its value
  PutInSlot(slot, fresh);
  return *slot;
}

CalcValue* StoreComplexValue(CalcState* core, int32_t index, CalcValue* v) {
  if (!core || !v || index < 0 || index >= DIGIT_VARIABLE_COUNT) return ErrorConstant(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue** slot = &core->valueTable[VALUE_SLOT_COMPLEX_FIRST + index];
  if (ValueTypeOf(v) == VALUE_COMPLEX) {
    PutInSlot(slot, v);
    return *slot;
  }
  BcdComplex z;
  if (!ValueToBcdComplex(v, &z)) return ErrorConstant(ERROR_BAD_ARGUMENT_TYPE);
  if (OwnedBySlotOnly(*slot, VALUE_COMPLEX)) {
    CalcValue* target = *slot;
    // The copy also overwrites the object's head, because the count and type byte of the real part
    // lie at its start. Both are rebuilt right after: the flags of z.re stay, and the heap flag
    // and complex type are added, without which the slot would no longer hold a heap complex.
    std::memcpy(static_cast<void*>(target), &z, sizeof z);
    target->typeByte = uint8_t((z.re.typeByte & VALUE_FLAGS_MASK) | VALUE_HEAP_FLAG | VALUE_COMPLEX);
    target->refCount = 1;
    return target;
  }
  CalcValue* fresh = NewComplex(&z, 0);
  if (ValueIsError(fresh)) return fresh;
  PutInSlot(slot, fresh);
  return *slot;
}

namespace {

// refCount @0 (2), type byte @2, kind @3, exponent @4 (4), mantissa @8 (8).
void EncodeBcdRecord(const BcdReal& x, uint8_t out[16]) {
  out[0] = uint8_t(x.refCount);
  out[1] = uint8_t(x.refCount >> 8);
  out[2] = x.typeByte;
  out[3] = uint8_t(x.kind);
  // Lowest byte first, whatever the host's byte order: an exponent of 5 gives 05 00 00 00. The
  // cast to unsigned keeps the two's complement bits, so -1 gives FF FF FF FF.
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(uint32_t(x.exponent) >> (8 * i));
  for (int i = 0; i < 8; ++i) out[8 + i] = uint8_t(x.mantissa >> (8 * i));
}
// The record lengths 16 and 32 and the whole-object copy in StoreComplexValue rest on these sizes;
// a layout that changes them stops the build.
static_assert(sizeof(BcdReal) == 16 && sizeof(BcdComplex) == 32);

}  // namespace

// Returns the number of bytes written, with the imaginary part from byte 16 on. On 0, for a bad
// index, an empty slot or a value of another type, out is left untouched.
uint32_t StoredVariableRecord(const CalcState* core, uint32_t objectType, int32_t index, uint8_t out[32]) {
  if (objectType == OBJECT_TYPE_REAL_VARIABLE) {
    const CalcValue* v = RecallLetterValue(core, index);
    if (!v || ValueTypeOf(v) != VALUE_REAL) return 0;
    EncodeBcdRecord(*AsReal(v), out);
    return 16;
  }
  if (objectType == OBJECT_TYPE_COMPLEX_VARIABLE) {
    const CalcValue* v = RecallComplexValue(core, index);
    if (!v || ValueTypeOf(v) != VALUE_COMPLEX) return 0;
    EncodeBcdRecord(AsComplex(v)->re, out);
    EncodeBcdRecord(AsComplex(v)->im, out + 16);
    return 32;
  }
  return 0;
}

// ---- Home lists and matrices ----

CalcValue** GetHomeListSlot(CalcState* core, int32_t i) {
  // Null means only a missing core or a bad index. A slot with a heap value is returned as it is;
  // otherwise the list's file is read, and an empty list stands in when there is no image, no
  // reader or no usable list. After a memory failure the slot may still hold null or a constant,
  // so callers check *slot.
  if (!core || i < 0 || i >= HOME_LIST_COUNT) return nullptr;
  CalcValue** slot = &core->lists[i];
  if (*slot && ValueIsHeap(*slot)) return slot;
  Blob image = ReadListFileImage(uint32_t(i));
  CalcValue* v = nullptr;
  if (image.bytes && Startup().valueFromImage) v = Startup().valueFromImage(image.bytes, image.size);
  BlobFree(&image);
  // Only a list may sit in a list slot: the indexed reads and stores rely on it.
  if (v && (ValueIsError(v) || ValueTypeOf(v) != VALUE_LIST || !ValueIsHeap(v))) {
    ValueDestroyIfUnused(v);
    v = nullptr;
  }
  if (!v) {
    v = NewList(0);
    if (ValueIsError(v)) return slot;  // no memory: the constant stays until the next use
  }
  PutInSlot(slot, v);
  return slot;
}

uint32_t ListStorageSize(int32_t n) {
  const CalcState* core = gCalcState;
  if (!core || n < 0 || n >= HOME_LIST_COUNT) return 0;
  // A list whose bit is set in changedLists is measured in memory, for n = 3 the bit of value 8;
  // otherwise the file's size answers without loading the list.
  if ((core->changedLists & (1u << n)) && core->lists[n]) return ValueStorageSize(core->lists[n]);
  // Index 3 gives L3. There is room for one digit, so the scheme covers indexes 0 to 9.
  const char16_t name[3] = {u'L', char16_t(u'0' + n), 0};
  return FileSizeByName(FILE_LIST, name);
}

CalcValue** GetHomeMatrixSlot(CalcState* core, int32_t i) {
  if (!core || i < 0 || i >= HOME_MATRIX_COUNT) return nullptr;
  CalcValue** slot = &core->matrices[i];
  if (*slot && ValueIsHeap(*slot)) return slot;
  // The file comes from storage or the link: its head is checked against the file's size, and
  // anything that does not fit gives the 1 × 1 zero matrix.
  CalcValue* m = LoadMatrixFile(uint32_t(i));
  // The slot keeps what it had, so *slot can still be null for the caller.
  if (!m) return slot;
  PutInSlot(slot, m);
  return slot;
}

void ResetMatrixVariables(CalcState* core, int32_t i) {
  if (!core) return;
  int32_t first = i, last = i;
  // -1 stands for all the matrices; another index out of range changes nothing.
  if (i == -1) {
    first = 0;
    last = HOME_MATRIX_COUNT - 1;
  } else if (i < 0 || i >= HOME_MATRIX_COUNT) {
    return;
  }
  for (int32_t k = first; k <= last; ++k) {
    // Made anew in each pass, so no two variables share one matrix object.
    CalcValue* m = NewZeroMatrix();
    if (m) PutInSlot(&core->matrices[k], m);
  }
}

// ---- User variables ----

int32_t FindUserVariable(const CalcState* core, const char16_t* name) {
  // The index found is good only until the next delete, which moves later records down.
  if (!core || !name || !core->userVariables) return -1;
  for (int32_t k = 0; k < core->userVariableCount; ++k)
    if (StoredNameEquals(core->userVariables[k].name, name)) return k;
  return -1;
}

// Returns 1 when stored and 0 when nothing changed. An existing name keeps its record and only its
// value is replaced.
int32_t StoreUserVariable(CalcState* core, const char16_t* name, CalcValue* v) {
  if (!core || !name || !v) return 0;
  int32_t k = FindUserVariable(core, name);
  if (k < 0) {
    int32_t count = core->userVariableCount < 0 ? 0 : core->userVariableCount;
    auto* grown = static_cast<UserVariable*>(MemRealloc(core->userVariables, sizeof(UserVariable) * size_t(count + 1)));
    if (!grown) return 0;
    // Stored at once, since a successful reallocation may have moved the table and made the old
    // pointer invalid.
    core->userVariables = grown;
    UserVariable& e = grown[count];
    // Zeroing gives the name its terminator and a null value, so the release further down is
    // skipped for a new record.
    std::memset(&e, 0, sizeof e);
    std::memcpy(e.name, name, KeptNameUnits(name) * sizeof(char16_t));
    core->userVariableCount = count + 1;
    k = count;
  }
  UserVariable& e = core->userVariables[k];
  ValueAddRef(v);
  if (e.value) ValueRelease(e.value);
  e.value = v;
  return 1;
}

void DeleteUserVariable(CalcState* core, int32_t i) {
  if (!core || i < 0 || i >= core->userVariableCount) return;
  UserVariable* table = core->userVariables;
  // Saved before the move overwrites the record and released last, when table and count agree
  // again.
  CalcValue* old = table[i].value;
  int32_t count = core->userVariableCount - 1;
  // With 5 records and i = 1, count is 4 and 3 records move from places 2 to 4 down to 1 to 3.
  // Their order stays the same.
  std::memmove(table + i, table + i + 1, sizeof(UserVariable) * size_t(count - i));
  core->userVariableCount = count;
  if (count == 0) {
    MemFree(table);
    core->userVariables = nullptr;
  } else {
    // Shrinking cannot fail in a way that loses entries: on failure the larger block stays.
    auto* shrunk = static_cast<UserVariable*>(MemRealloc(table, sizeof(UserVariable) * size_t(count)));
    if (shrunk) core->userVariables = shrunk;
  }
  if (old) ValueRelease(old);
}

// Reads the arrays directly, so a list or matrix not yet loaded from its file adds nothing, nor do
// constants. A user variable costs its fixed record even when its value adds 0.
uint64_t HomeVariableBytes(const CalcState* core) {
  if (!core) return 0;
  uint64_t bytes = 0;
  auto stored = [](const CalcValue* v) -> uint64_t { return v && ValueIsHeap(v) ? ValueStorageSize(v) : 0; };
  for (const CalcValue* m : core->matrices) bytes += stored(m);
  for (const CalcValue* l : core->lists) bytes += stored(l);
  for (int32_t k = 0; core->userVariables && k < core->userVariableCount; ++k)
    bytes += USER_VARIABLE_RECORD_BYTES + stored(core->userVariables[k].value);
  return bytes;
}

namespace {
uint64_t CurrentVariableBytes() { return HomeVariableBytes(gCalcState); }
}  // namespace

void AddVariableMemorySource() {
  // Keeps repeated calls from registering the same source again.
  static bool added = false;
  if (added) return;
  added = true;
  AddUserMemorySource(CurrentVariableBytes);
}

// ---- Names ----

const CommandEntry* IsReservedName(const char16_t* name) {
  if (!name || !g_services.findReservedName) return nullptr;
  return g_services.findReservedName(name);
}

bool IsValidVariableName(const char16_t* name) {
  if (!name || IsReservedName(name)) return false;
  char16_t lead = name[0];
  // The range takes in A to Z, a to z and the six characters between them, such as the underscore;
  // digits cannot lead. An empty name fails here too, as its first unit is zero, so name[n - 1]
  // below is always within the name.
  if (!((lead >= 0x41 && lead <= 0x7A) || lead > 0x7F)) return false;
  size_t n = 0;
  for (; name[n]; ++n) {
    // Tested before the unit is looked at: a name of exactly the maximum length passes, and a
    // longer one is refused at its first extra unit.
    if (n >= size_t(VARIABLE_NAME_MAX_UNITS)) return false;
    char16_t c = name[n];
    if (c < 0x20) return false;
    switch (c) {
      case u'\\': case u':': case u'/': case u'*': case u'?': case u'>': case u'<': case u'|':
        return false;
      default:
        break;
    }
  }
  if (name[n - 1] == u' ') return false;
  return FileNameCharsBad(gCalcState, name + n - 1) == 0;
}

CommandEntry* NewDynamicEntry(const char16_t* name, CalcValue* (*run)(const CommandEntry*, CalcValue**, int32_t),
                              CalcValue* (*store)(const CommandEntry*, CalcValue*, CalcValue**, int32_t),
                              uint8_t minimum, uint8_t maximum, int32_t parameter, uint32_t extra) {
  auto* e = static_cast<CommandEntry*>(Alloc64());
  if (!e) return nullptr;
  // Only the pointer is kept, so the text has to live as long as the entry.
  e->name = name;
  e->run = run;
  e->store = store;
  e->minArgs = minimum;
  e->maxArgs = maximum;
  e->evaluateMask = 0xFFFF;
  e->parameter = parameter;
  e->helpTopic = extra;
  e->printHook = nullptr;
  e->kindFlags = CMD_RUNTIME;
  return e;
}

void RealValueAssign(BcdReal* dst, const BcdReal* src) {
  *dst = *src;
  // The plain copy brought over the source's count and type bits. The target gets a count of 1 and
  // keeps only the top three bits of the type byte, so 0x95 becomes 0x80.
  dst->refCount = 1;
  dst->typeByte &= 0xE0;
}

// ---- Names of apps ----

namespace {

bool EntryMatches(const CommandEntry* e, const char16_t* name, int32_t onlyFlagged) {
  if (onlyFlagged && !(e->kindFlags & APP_ENTRY_FLAGGED)) return false;
  return e->name && std::u16string_view(e->name) == name;
}

// Runs from the last entry, for three entries 2, 1, 0, so the later of two equal names wins. An
// empty group makes no pass.
const CommandEntry* FindInGroupBackward(const AppVarGroup* group, const char16_t* name, int32_t onlyFlagged) {
  if (!group || !group->entries) return nullptr;
  for (uint32_t i = group->entryCount; i-- > 0;)
    if (EntryMatches(&group->entries[i], name, onlyFlagged)) return &group->entries[i];
  return nullptr;
}

const CommandEntry* FindInGroupForward(const AppVarGroup* group, const char16_t* name) {
  if (!group || !group->entries) return nullptr;
  for (uint32_t i = 0; i < group->entryCount; ++i)
    if (EntryMatches(&group->entries[i], name, 0)) return &group->entries[i];
  return nullptr;
}

const AppRecord* RecordOf(const CAppInstance* app) { return app ? app->header.record : nullptr; }

}  // namespace

const CommandEntry* FindAppVariable(const CAppInstance* app, const char16_t* name, int32_t onlyFlagged) {
  const AppRecord* record = RecordOf(app);
  if (!record || !name) return nullptr;
  // Groups also go from last to first, so a later group hides an equal name in an earlier one; the
  // command group is searched only after them.
  for (uint32_t g = record->varGroupCount; record->varGroups && g-- > 0;)
    if (const CommandEntry* e = FindInGroupBackward(&record->varGroups[g], name, onlyFlagged)) return e;
  if (record->commandGroupCount) return FindInGroupBackward(record->commandGroup, name, onlyFlagged);
  return nullptr;
}

// Differs from FindAppVariable for duplicate names, where the first one wins here, and it does not
// filter by flag.
const CommandEntry* FindAppVariableForward(const CAppInstance* app, const char16_t* name) {
  const AppRecord* record = RecordOf(app);
  if (!record || !name) return nullptr;
  for (uint32_t g = 0; record->varGroups && g < record->varGroupCount; ++g)
    if (const CommandEntry* e = FindInGroupForward(&record->varGroups[g], name)) return e;
  if (record->commandGroupCount) return FindInGroupForward(record->commandGroup, name);
  return nullptr;
}

bool AppNamesLocked(const CAppInstance* app) {
  const AppRecord* record = RecordOf(app);
  // Two separate locks: the feature of the app's own record, then the one for user apps, which an
  // app with a built-in name escapes.
  if (record && IsDisabledByExamMode(record->examFeature)) return true;
  return IsDisabledByExamMode(EXAM_FEATURE_USER_APPS) && !CAppInstance::HasBuiltInName(app);
}

// The caller owns the copy. The table's entry stays unchanged, since the owner and the run-time
// flag are set in the copy alone.
CommandEntry* NewAppEntryCopy(const CommandEntry* constant, CAppInstance* app) {
  auto* e = static_cast<CommandEntry*>(Alloc64());
  if (!e) return nullptr;
  *e = *constant;
  e->kindFlags |= CMD_RUNTIME;
  e->owner = app;
  return e;
}

bool LookupAppName(CAppInstance* app, const char16_t* name, const CommandEntry** out, int32_t mode,
                   int32_t skipFunctions) {
  const AppRecord* record = RecordOf(app);
  if (!record || !name) return false;
  if (AppNamesLocked(app)) return false;
  // Mode 1 accepts only flagged entries of the app's tables and ends there; other modes go on to
  // the hook and the program.
  if (const CommandEntry* constant = FindAppVariable(app, name, mode == 1)) {
    CommandEntry* e = NewAppEntryCopy(constant, app);
    // Running out of memory ends the lookup, so a name the app defines is not answered by the
    // program instead.
    if (!e) return false;
    *out = e;
    return true;
  }
  if (mode == 1) return false;
  if (record->nameHook) {
    CommandEntry* made = nullptr;
    int32_t units = record->nameHook(name, &made, app);
    // The hook's answer counts only when it covers the whole name: for a name of 3 units, an
    // answer of 2 is refused and the entry it made is freed below.
    if (made && units > 0 && static_cast<size_t>(units) == std::u16string_view(name).size()) {
      made->kindFlags |= CMD_RUNTIME;
      *out = made;
      return true;
    }
    if (made) Free64(made);
  }
  // Comes last, so the app's own names and those from its hook hide equal names in the program.
  return LookupProgramName(&app->program, name, out, mode, skipFunctions);
}
