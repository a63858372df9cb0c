/*
 * Resets and deletes entries of a variable catalogue and keeps the list in step with the values
 * behind it. An entry is one of three sorts: a CAS variable, removed by name; a user variable,
 * removed from the core's array; or a built-in slot, which stays and gets an empty value. Clear
 * tells them apart by the entry's slot, and a focused chooser is reloaded after each change.
 */
#include "ui/catalogues/catalogentries.h"

#include <algorithm>
#include <vector>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "language/cas/casbridge.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/values.h"
#include "numbers/vars.h"
#include "ui/choosers/chooser.h"

namespace {

constexpr uint32_t TEXT_RESET = 117, TEXT_DELETE = 496;
constexpr int32_t KIND_COMPLEX = 3, KIND_MATRIX = 4, KIND_LIST = 6;

VariableListEntry* EntryAt(const VariableList* list, int32_t index) {
  return list && index >= 0 && uint32_t(index) < list->count ? &list->entries[index] : nullptr;
}

// A CAS entry's value is not a CalcValue slot, so it must not be cast. The null returned for it is
// how Clear recognises one.
CalcValue** SlotOf(const VariableListEntry& e) {
  return e.kind == VARIABLE_KIND_CAS ? nullptr : static_cast<CalcValue**>(e.value);
}

int32_t UserVariableIndex(CalcValue** slot) {
  CalcState* core = gCalcState;
  for (int32_t i = 0; core && slot && i < core->userVariableCount; ++i)
    if (&core->userVariables[i].value == slot) return i;
  return -1;
}

CalcValue* EmptyOfKind(int32_t kind) {
  switch (kind) {
    case KIND_LIST: return NewList(0);
    case KIND_MATRIX: return NewMatrixValue(2, 0, 0, 1, false);  // 1 × 1, cleared
    case KIND_COMPLEX: return EmptyValue();
    default: return NewStringFromTextN(u"", -1, false);
  }
}

// A home list or matrix that now holds a value its file does not.
void MarkChanged(CalcValue** slot) {
  CalcState* core = gCalcState;
  for (int32_t n = 0; core && n < HOME_MATRIX_COUNT; ++n) {
    if (slot == &core->matrices[n]) CalcState::MarkMatrixChanged(core, n);
    if (slot == &core->lists[n]) CalcState::MarkListChanged(core, n);
  }
}

void RemoveEntry(VariableList* list, int32_t index) {
  VariableListRemove(list, uint32_t(index));
  if (CChoose2* c = GetFocusedChooser()) c->Reload();
}

int32_t Clear(VariableList* list, int32_t index, int32_t kind) {
  VariableListEntry* e = EntryAt(list, index);
  if (!e) return 0;
  CalcValue** slot = SlotOf(*e);
  if (!slot) {
    CasVariableRemove(e->name);  // nothing when the name is not found
    RemoveEntry(list, index);
    return 1;
  }
  const int32_t user = UserVariableIndex(slot);
  if (user >= 0) {
    // Deleting moves (and may reallocate) the user variables: the other entries' slots are bound
    // again by their indexes.
    std::vector<int32_t> bound(list->count, -1);
    // The indexes are found by comparing addresses, so they must be taken while the old array
    // still stands. After deleting variable 2, an entry bound to 3 is pointed at 2 and one bound
    // to 0 at 0 again.
    for (uint32_t i = 0; i < list->count; ++i) bound[i] = UserVariableIndex(SlotOf(list->entries[i]));
    DeleteUserVariable(gCalcState, user);
    for (uint32_t i = 0; i < list->count; ++i)
      if (bound[i] > user) list->entries[i].value = &gCalcState->userVariables[bound[i] - 1].value;
      else if (bound[i] >= 0 && bound[i] < user) list->entries[i].value = &gCalcState->userVariables[bound[i]].value;
    RemoveEntry(list, index);
    return 1;
  }
  CalcValue* empty = EmptyOfKind(kind);
  // The replacement is made before the old value is released, so a failure here changes nothing.
  if (!empty) return 0;  // no memory: the value stays as it was
  ValueAddRef(empty);
  if (*slot) ValueRelease(*slot);
  *slot = empty;
  MarkChanged(slot);
  // The cap keeps the total from dropping below zero: a total of 100 and a size of 120 leave 0.
  list->totalSize -= std::min(list->totalSize, e->size);
  e->size = ValueIsHeap(empty) ? ValueStorageSize(empty) : 0;
  list->totalSize += e->size;
  if (CChoose2* c = GetFocusedChooser()) c->Reload();
  return 1;
}

}  // namespace

int32_t ResetCatalogEntry(VariableList* list, int32_t index) {
  const VariableListEntry* e = EntryAt(list, index);
  return e ? Clear(list, index, e->kind) : 0;
}

// The kind matters only for a built-in slot, which is left holding an empty list.
int32_t DeleteCatalogEntry(VariableList* list, int32_t index) { return Clear(list, index, KIND_LIST); }

void DeleteAllCatalogEntries(VariableList* list) {
  // Goes backwards because removed entries close the gap while built-in ones stay in the list. A
  // null list starts at -1 and does nothing.
  for (int32_t i = list ? int32_t(list->count) - 1 : -1; i >= 0; --i) DeleteCatalogEntry(list, i);
}

int32_t CatalogEntryIsUserVariable(const VariableList* list, int32_t index) {
  const VariableListEntry* e = EntryAt(list, index);
  return e && UserVariableIndex(SlotOf(*e)) >= 0 ? 1 : 0;
}

const char16_t* CatalogResetLabel(const VariableList* list, int32_t index) {
  const VariableListEntry* e = EntryAt(list, index);
  // CAS variables, user variables and a missing entry all fall to the delete label.
  const bool builtIn = e && SlotOf(*e) && UserVariableIndex(SlotOf(*e)) < 0;
  return GetLangString(builtIn ? TEXT_RESET : TEXT_DELETE);
}
