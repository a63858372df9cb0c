// The pieces of the Memory Manager that sit with the soft-key actions: the kind an entry names,
// its "View" and "Send" keys, the answer to its "delete all" question, the release of its lists
// and the screens of the user and the CAS variables.
#pragma once

#include <cstdint>

struct AppViewEntry;
struct SoftKey;
struct VariableList;
struct WindowEvent;
class CChoose2;

// Kinds in entry order.
enum MemoryKind : int32_t {
  MEMORY_APPS = 0,
  MEMORY_PROGRAMS,
  MEMORY_NOTES,
  MEMORY_MATRICES,
  MEMORY_LISTS,
  MEMORY_HOME_HISTORY,
  MEMORY_CAS_HISTORY,
  MEMORY_USER_VARIABLES,
  MEMORY_CAS_VARIABLES,
  MEMORY_KIND_COUNT
};
constexpr uint32_t TEXT_MEMORY_MANAGER = 605, TEXT_MEMORY_VIEW = 606, TEXT_MEMORY_CLONE = 1364;
constexpr uint32_t MEMORY_MANAGER_HELP = 1104;
constexpr int32_t VIEW_CODE_MEMORY_MANAGER = 2;
constexpr int32_t VIEW_CODE_USER_VARIABLES = 13, VIEW_CODE_CAS_VARIABLES = 14;
constexpr int32_t MEMORY_LIST_COUNT = 4;  // user variables, CAS variables, lists, matrices
constexpr int32_t MEMORY_LIST_USER = 0, MEMORY_LIST_CAS = 1;

// What the Memory Manager screen tells these pieces: its selected entry, whether it lists the
// user variables, and its four lists.
struct MemoryManagerScreen {
  int32_t (*selected)() = nullptr;
  int32_t (*hasUserVariables)() = nullptr;
  VariableList* (*list)(int32_t which) = nullptr;
};
void SetMemoryManagerScreen(const MemoryManagerScreen& screen);

// The kind entry index names: while the user-variable entry is left out, indices from 7 on name
// the kind one higher.
int32_t MemoryKindOfEntry(int32_t index, int32_t hasUserVariables);
// The view of each kind (the two histories share the home view's record).
const AppViewEntry* MemoryKindView(int32_t kind);
// "View": the selected kind's view made current; the histories first set the home's CAS byte.
void MemoryViewAction(const SoftKey* key, int32_t keyIndex);
// "Send" only while the selected entry is apps to lists (0 to 4).
const char16_t* MemorySendLabel(const SoftKey* key);
// The screen's "delete all" question answered: confirmed, every item of the selected kind goes.
int32_t MemoryDeleteAllAnswered(class Cwindow* previousFocus, int32_t result, void* extra);
// Each list's value fields cleared and its block freed; the slots become null.
void ReleaseMemoryLists(VariableList* lists[MEMORY_LIST_COUNT]);

// The user-variable (kind 7) and CAS-variable (kind 8) screens: the screen's list of them in a
// full-screen chooser titled "Memory Manager".
int32_t OpenUserVariableScreen(const AppViewEntry* row);
int32_t OpenCasVariableScreen(const AppViewEntry* row);
void LeaveVariableScreen(const AppViewEntry* next);
CChoose2* VariableScreenChooser();
// Their key callback: 19, 55 and 70 reset or delete the selected entry; with none left the Memory
// Manager opens again. 1 when taken.
int32_t VariableScreenKey(const WindowEvent& event);
