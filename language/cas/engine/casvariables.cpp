// The variable lists of the memory and variables menus (home, user, program and CAS variables),
// and the CAS program list.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "numbers/vars.h"

namespace casbridge {

namespace {

// The length excludes the terminator, which is added here, so the source need not end in a zero.
// The caller owns the copy and releases it with MemFree.
char16_t* CopyName(const char16_t* name, size_t units) {
  auto* copy = static_cast<char16_t*>(MemAlloc((units + 1) * sizeof(char16_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, name, units * sizeof(char16_t));
  copy[units] = 0;
  return copy;
}

// One more entry, growing the array by 16 entries at a time.
VariableListEntry* NewEntry(VariableList* list) {
  if (list->count == list->capacity) {
    uint32_t capacity = list->capacity + VARIABLE_LIST_GROWTH;
    // The result is held apart until it is known to be good: after a failed growth list->entries
    // still points to the old array, which FreeVariableList can release.
    auto* grown = static_cast<VariableListEntry*>(MemRealloc(list->entries, capacity * sizeof(VariableListEntry)));
    if (!grown) return nullptr;
    list->entries = grown;
    list->capacity = capacity;
  }
  return &list->entries[list->count];
}

// Takes over value only on success. The count rises last, so a failed name copy leaves the list
// with its old entries and at most some spare capacity.
bool AddEntry(VariableList* list, const char16_t* name, size_t units, int32_t kind, void* value, uint32_t size) {
  VariableListEntry* e = NewEntry(list);
  if (!e) return false;
  char16_t* copy = CopyName(name, units);
  if (!copy) return false;
  *e = VariableListEntry{copy, kind, 0, value, size, -1};
  ++list->count;
  list->totalSize += size;
  return true;
}

// The entry gets its own heap copy of the value, tagged VARIABLE_KIND_CAS; that kind tells
// FreeVariableList and VariableListRemove to delete it. If the entry can't be added, the copy is
// deleted here.
bool AddCasEntry(VariableList* list, const char* name, const giac::gen& value) {
  auto* held = new (std::nothrow) giac::gen(value);
  if (!held) return false;
  std::u16string wide = WideText(name);
  if (!AddEntry(list, wide.data(), wide.size(), VARIABLE_KIND_CAS, held, GenArchiveSize(value))) {
    delete held;
    return false;
  }
  return true;
}

// The calculator value type a CAS value is filtered as.
int32_t CasKind(const giac::gen& g) {
  switch (g.type) {
    case giac::_INT_:
    case giac::_DOUBLE_:
    case giac::_ZINT:
    case giac::_REAL:
    case giac::_FRAC:
    case giac::_FLOAT_:
      return VALUE_REAL;
    case giac::_CPLX:
      return VALUE_COMPLEX;
    case giac::_STRNG:
      return VALUE_STRING;
    case giac::_VECT:
      return g.subtype == giac::_LIST__VECT ? VALUE_LIST : VALUE_MATRIX;
    default:
      return VALUE_CAS;
  }
}

// Without invert a kind passes when it is listed, with invert when it is not. An empty list
// therefore passes nothing, or everything when inverted.
struct Filter {
  int32_t count;
  const int32_t* kinds;
  bool invert;
  bool Passes(int32_t kind) const {
    bool listed = false;
    for (int32_t i = 0; i < count && !listed; ++i) listed = kinds[i] == kind;
    return listed != invert;
  }
};

bool TypeIs(const CalcValue* v, int32_t kind) { return v && static_cast<int32_t>(ValueTypeOf(v)) == kind; }

// A home family: the letters A to Z and θ, or the digit family of the prefix in the order 1…9, 0.
bool AddHomeFamily(VariableList* list, CalcState* core, int32_t kind) {
  if (kind == VALUE_REAL) {
    for (int32_t i = 0; i < LETTER_VARIABLE_COUNT; ++i) {
      char16_t name[2] = {i < 26 ? static_cast<char16_t>(u'A' + i) : u'θ', 0};
      if (!AddVariableListEntry(list, name, kind, &core->valueTable[VALUE_SLOT_REAL_FIRST + i])) return false;
    }
    return true;
  }
  char16_t prefix = kind == VALUE_COMPLEX ? u'Z' : kind == VALUE_LIST ? u'L' : kind == VALUE_MATRIX ? u'M' : 0;
  // A kind without a home family is no failure: true lets the caller go on to Ans, the user
  // variables and the programs.
  if (!prefix) return true;
  for (int32_t n = 1; n <= DIGIT_VARIABLE_COUNT; ++n) {
    // The remainder puts digit 0 last: with ten digits, n = 1 gives Z1 and n = 10 gives Z0. The
    // slot is looked up by the digit, not by n.
    int32_t digit = n % DIGIT_VARIABLE_COUNT;
    char16_t name[3] = {prefix, static_cast<char16_t>(u'0' + digit), 0};
    CalcValue** slot = kind == VALUE_COMPLEX ? &core->valueTable[VALUE_SLOT_COMPLEX_FIRST + digit]
                       : kind == VALUE_LIST  ? GetHomeListSlot(core, digit)
                                             : GetHomeMatrixSlot(core, digit);
    if (slot && !AddVariableListEntry(list, name, kind, slot)) return false;
  }
  return true;
}

// The variables of a program (a user program's or an app's) of that value type, named as the
// language qualifies them.
bool AddProgramVariables(VariableList* list, ProgramRecord* program, const char16_t* qualifier, int32_t kind) {
  uint32_t variables = NameTableVariableCount(program);
  for (uint32_t i = 0; i < variables; ++i) {
    CalcValue** slot = ProgramVariableSlot(program, i);
    const char16_t* variable = NameTableName(program, i);
    if (!slot || !variable || !TypeIs(*slot, kind)) continue;
    // The name is qualifier, decimal mark, variable, using the mark in force when the list is
    // built; with a null qualifier it starts with the mark.
    std::u16string name = qualifier ? qualifier : u"";
    name += DecimalMarkChar();
    name += variable;
    if (!AddVariableListEntry(list, name.c_str(), VARIABLE_KIND_OTHER, slot)) return false;
  }
  return true;
}

// Ans, the user variables and (unless skipped) the variables of the user programs and of every
// app's program of that value type.
bool AddOthers(VariableList* list, CalcState* core, int32_t kind, bool skipPrograms) {
  if (TypeIs(core->ans, kind) && !AddVariableListEntry(list, u"Ans", VARIABLE_KIND_OTHER, &core->ans)) return false;
  for (int32_t k = 0; core->userVariables && k < core->userVariableCount; ++k) {
    UserVariable& u = core->userVariables[k];
    if (!TypeIs(u.value, kind)) continue;
    size_t units = 0;
    while (units < USER_VARIABLE_NAME_UNITS && u.name[units]) ++units;
    std::u16string name(u.name, units);
    if (!AddVariableListEntry(list, name.c_str(), VARIABLE_KIND_OTHER, &u.value)) return false;
  }
  if (skipPrograms) return true;
  for (int32_t p = 0; core->programs && p < core->programCount; ++p) {
    ProgramRecord* program = core->programs[p];
    // App programs are left to the loop below, which qualifies their variables with the app's
    // name.
    if (program && !ProgramIsAppProgram(program) && !AddProgramVariables(list, program, ProgramGetName(program), kind))
      return false;
  }
  for (int32_t a = 0; core->appInstances && a < core->persistent.appEntryCount; ++a) {
    CAppInstance* app = core->appInstances[a];
    if (!app) continue;
    // The mark in front of a built-in app's name is dropped, so it does not show in the qualified
    // name.
    const char16_t* name = app->name[0] == APP_BUILT_IN_MARK ? app->name + 1 : app->name;
    if (!AddProgramVariables(list, &app->program, name, kind)) return false;
  }
  return true;
}

bool AddCasVariables(VariableList* list, const Filter& filter) {
  giac::context* ctx = Context();
  if (!ctx || !ctx->tabptr) return true;
  try {
    // Copying a value or building its name can throw; the catch turns that into false. Entries
    // added before then stay in the list for the caller to free.
    for (const auto& [name, value] : *ctx->tabptr)
      if (filter.Passes(CasKind(value)) && !AddCasEntry(list, name, value)) return false;
  } catch (...) {
    return false;
  }
  return true;
}

// The value types the filter is walked in: the asked ones in their order, or with invert every
// value type not asked for.
constexpr int32_t VALUE_TYPE_LIMIT = VALUE_CAS + 1;

}  // namespace

}  // namespace casbridge

using namespace casbridge;

// Stores the address of the slot, not the value, so the slot must outlive the entry. The size is 0
// for an empty slot or a value not held on the heap.
bool AddVariableListEntry(VariableList* list, const char16_t* name, int32_t kind, CalcValue** slot) {
  if (!list || !name || !slot) return false;
  const CalcValue* v = *slot;
  uint32_t size = v && ValueIsHeap(v) ? ValueStorageSize(v) : 0;
  return AddEntry(list, name, WideLengthSafe(name), kind, slot, size);
}

// Only CAS entries own their value. The others point at calculator slots, which are left alone.
void FreeVariableList(VariableList* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->count; ++i) {
    VariableListEntry& e = list->entries[i];
    MemFree(e.name);
    if (e.kind == VARIABLE_KIND_CAS) delete static_cast<giac::gen*>(e.value);
  }
  MemFree(list->entries);
  MemFree(list);
}

// Returns null off the CAS thread, for bad arguments or when an entry can't be added; a search
// that matches nothing gives an empty list instead. The caller releases the result with
// FreeVariableList.
VariableList* CasHomeVariable(int32_t kindCount, const int32_t* kinds, bool includeCas, bool skipPrograms, bool invert,
                              bool withHome) {
  CalcState* core = gCalcState;
  if (!core || !OnCasThread() || kindCount < 0 || (kindCount > 0 && !kinds)) return nullptr;
  auto* list = static_cast<VariableList*>(MemAlloc(sizeof(VariableList)));
  if (!list) return nullptr;
  *list = VariableList{0, 0, 0, nullptr};
  Filter filter{kindCount, kinds, invert};
  auto addKind = [&](int32_t kind) {
    return (!withHome || AddHomeFamily(list, core, kind)) && AddOthers(list, core, kind, skipPrograms);
  };
  bool ok = true;
  if (invert) {
    // With kinds holding only VALUE_REAL, the inverted walk visits each type from 0 up to
    // VALUE_CAS except VALUE_REAL.
    for (int32_t kind = 0; ok && kind < VALUE_TYPE_LIMIT; ++kind)
      if (filter.Passes(kind)) ok = addKind(kind);
  } else {
    // The entries follow the order asked for, and a kind listed twice adds its variables twice.
    for (int32_t i = 0; ok && i < kindCount; ++i) ok = addKind(kinds[i]);
  }
  // The CAS table is walked once, after all kinds, with the filter tested on each value, so CAS
  // variables come last and are not grouped by kind.
  if (ok && includeCas) ok = AddCasVariables(list, filter);
  if (!ok) {
    FreeVariableList(list);
    return nullptr;
  }
  return list;
}

namespace {

// The count rises only once the copy is stored, so after a failure FreeCasProgramList never meets
// an unset pointer.
bool AppendName(CasNameGroup* group, const std::u16string& name) {
  auto* grown = static_cast<char16_t**>(MemRealloc(group->names, (group->count + 1) * sizeof(char16_t*)));
  if (!grown) return false;
  group->names = grown;
  char16_t* copy = CopyName(name.data(), name.size());
  if (!copy) return false;
  group->names[group->count++] = copy;
  return true;
}

}  // namespace

// Overwrites both groups without freeing them, so they must not still hold names from an earlier
// call. With no CAS thread or table they stay empty and the result is true; false means the names
// gathered so far were released.
bool CasProgramList(CasNameGroup groups[2]) {
  groups[0] = CasNameGroup{u"Program", 0, nullptr};
  groups[1] = CasNameGroup{u"All", 0, nullptr};
  if (!OnCasThread()) return true;
  giac::context* ctx = Context();
  if (!ctx || !ctx->tabptr) return true;
  // Names first: an evaluation may change the table being walked.
  std::vector<std::string> names;
  try {
    for (const auto& entry : *ctx->tabptr) names.emplace_back(entry.first);
  } catch (...) {
    return false;
  }
  for (const std::string& name : names) {
    giac::gen value;
    bool program = false;
    try {
      // A name whose evaluation fails or throws is just not taken for a program; it still goes
      // into the second group.
      if (ProtectedEval(giac::gen(giac::identificateur(name)), &value) == 0)
        program = value.is_symb_of_sommet(giac::at_program);
    } catch (...) {
      program = false;
    }
    std::u16string wide = WideText(name.c_str());
    // A program's name goes into both groups as two separate copies, so each group can free its
    // own.
    if ((program && !AppendName(&groups[0], wide)) || !AppendName(&groups[1], wide)) {
      FreeCasProgramList(groups);
      return false;
    }
  }
  return true;
}

// The titles are literals and are kept; count and pointer are cleared so that no freed name stays
// reachable.
void FreeCasProgramList(CasNameGroup groups[2]) {
  for (int g = 0; g < 2; ++g) {
    for (uint32_t i = 0; i < groups[g].count; ++i) MemFree(groups[g].names[i]);
    MemFree(groups[g].names);
    groups[g].count = 0;
    groups[g].names = nullptr;
  }
}

namespace {
// The context's variable table for a look-up of name; null off the CAS thread or for no name.
giac::sym_tab* VariableTableFor(const char16_t* name) {
  if (!name || !*name || !OnCasThread()) return nullptr;
  giac::context* ctx = Context();
  return ctx ? ctx->tabptr : nullptr;
}
}  // namespace

// Returns 1 only when an entry was erased; a missing name, the wrong thread or an exception gives
// 0. Lists built earlier keep their own copies of CAS values, so they still show the variable.
int32_t CasVariableRemove(const char16_t* name) {
  giac::sym_tab* table = VariableTableFor(name);
  if (!table) return 0;
  const std::string utf8 = Utf8Text(name);
  try {
    // The key is a pointer into utf8, which must therefore stay alive during the look-up.
    auto found = table->find(utf8.c_str());
    if (found == table->end()) return 0;
    table->erase(found);
    return 1;
  } catch (...) {
    return 0;
  }
}

int32_t CasVariableExists(const char16_t* name) {
  giac::sym_tab* table = VariableTableFor(name);
  if (!table) return 0;
  const std::string utf8 = Utf8Text(name);
  try {
    return table->find(utf8.c_str()) != table->end() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void VariableListRemove(VariableList* list, uint32_t n) {
  if (!list || n >= list->count) return;
  VariableListEntry& e = list->entries[n];
  // The clamp stops the unsigned total from wrapping below zero.
  list->totalSize -= std::min(list->totalSize, e.size);
  MemFree(e.name);
  if (e.kind == VARIABLE_KIND_CAS) delete static_cast<giac::gen*>(e.value);
  // The move comes last because e refers to position n, which then holds the next entry. With 5
  // entries and n = 1, the 3 behind it shift down and keep their order; capacity is unchanged.
  std::memmove(&list->entries[n], &list->entries[n + 1], (list->count - n - 1) * sizeof(VariableListEntry));
  --list->count;
}
