// The Memory Manager screen (view 2): the full-screen chooser of the kinds of stored data over
// four fresh variable lists (the user variables, the CAS variables, the lists and the matrices),
// and the "Edit" of a variable in one of its variable lists.
#pragma once

#include <cstdint>

struct AppViewEntry;
class CChoose2;
struct SoftKey;
struct VariableList;

namespace HomeScreen {

constexpr int32_t MEMORY_MANAGER_VIEW = 2;
constexpr int32_t MEMORY_MANAGER_HELP_TOPIC = 1104;
constexpr uint32_t MEMORY_MANAGER_FLAGS = 0x20100000;
constexpr int32_t MEMORY_KIND_COUNT = 9;
// Kinds in entry order: 0 apps, 1 programs, 2 notes, 3 matrices, 4 lists, 5 home history, 6 CAS
// history, 7 user variables, 8 CAS variables.
constexpr int32_t MEMORY_KIND_USER_VARIABLES = 7, MEMORY_KIND_CAS_VARIABLES = 8;
enum MemoryManagerList : int32_t { MEMORY_USER_LIST = 0, MEMORY_CAS_LIST, MEMORY_LIST_LIST, MEMORY_MATRIX_LIST };

// The view's open hook: the four lists rebuilt, the chooser titled "Memory Manager" and its keys
// installed without pushing. 0 without a desktop.
int32_t OpenMemoryManager(const AppViewEntry* row = nullptr);
void MemoryManagerViewLeave(const AppViewEntry* next);
CChoose2* MemoryManagerChooser();
// One of the four lists of the open screen (null while closed).
VariableList* MemoryManagerList(int32_t which);
// Entries shown: 9, less one for each of the user and CAS variable lists that is empty.
int32_t MemoryManagerEntryCount();
// The kind an entry names: from 7 on one higher while there are no user variables.
int32_t MemoryManagerKindOfEntry(int32_t entry);

// What later screens give the Memory Manager: painting an entry's row (the kind's name and its
// storage) and the actions of "Clone", "Send" and "View". Unset members fall back on the plain
// row (label and size of the memory rows) and, for the keys, the error flash.
struct MemoryManagerHooks {
  void (*paintKind)(CChoose2* chooser, int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t paintFlags, int32_t entry) = nullptr;
  void (*clone)(int32_t kind) = nullptr;
  void (*send)(int32_t kind) = nullptr;
  void (*view)(int32_t kind) = nullptr;
};
void InstallMemoryManagerHooks(const MemoryManagerHooks& hooks);
const MemoryManagerHooks& GetMemoryManagerHooks();

// "Edit" or a pick on record index of a variable list: a user function opens in the Define form;
// a list or a matrix (a CAS vector of list kind counts as a list) is edited modally over a
// one-record list, after which the variable holds the edits; any other value is shown as its
// printed text under the variable's name. 0 for an index outside the list.
int32_t MemoryManagerEditRecord(const VariableList* list, int32_t index);

// A text shown in a message window under a title of its own (the standard message window takes
// a numbered title only); the window closes with Enter or Esc.
using TitledTextShower = void (*)(const char16_t* title, const char16_t* text);
void ShowTextWithTitle(const char16_t* title, const char16_t* text);
void SetTitledTextShower(TitledTextShower shower);

}  // namespace HomeScreen
