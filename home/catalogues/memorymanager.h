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
// The kinds in entry order are the soft-key actions' (MemoryKind).
enum MemoryManagerList : int32_t { MEMORY_USER_LIST = 0, MEMORY_CAS_LIST, MEMORY_LIST_LIST, MEMORY_MATRIX_LIST };

// The view's open hook: the four lists rebuilt, the chooser titled "Memory Manager" and its keys
// ("Clone", "Send", "View") installed without pushing; the soft-key actions are given the screen
// (its selection, its lists, "Edit"). 0 without a desktop.
int32_t OpenMemoryManager(const AppViewEntry* row = nullptr);
// The leave hook: the lists released and the chooser closed.
void MemoryManagerViewLeave(const AppViewEntry* next);
// After data was deleted: the lists rebuilt and the entries shown again, the selection kept
// within them.
void MemoryManagerRefresh();
CChoose2* MemoryManagerChooser();
// One of the four lists of the open screen (null while closed).
VariableList* MemoryManagerList(int32_t which);
// Entries shown: 9, less one for each of the user and CAS variable lists that is empty.
int32_t MemoryManagerEntryCount();
// The kind an entry names: from 7 on one higher while there are no user variables.
int32_t MemoryManagerKindOfEntry(int32_t entry);

// What a later screen gives the Memory Manager: painting an entry's row (the kind's name and its
// storage). Unset, the plain row (label and size of the memory rows) is drawn.
struct MemoryManagerHooks {
  void (*paintKind)(CChoose2* chooser, int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t paintFlags, int32_t entry) = nullptr;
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
