// The pieces of the Memory Manager that sit with the soft-key actions: the kind an entry names,
// its "View", "Send" and "Clone" keys, the answer to its "delete all" question, the release of its
// lists and the screens of the user and the CAS variables.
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
// The two variable screens are the Memory Manager's own view records, not rows of the system view
// table (whose view numbers end at 14): their numbers come after it.
constexpr int32_t VIEW_CODE_USER_VARIABLES = 15, VIEW_CODE_CAS_VARIABLES = 16;
constexpr uint32_t MEMORY_SEND_TIMEOUT_MS = 5000;
constexpr int32_t MEMORY_LIST_COUNT = 4;  // user variables, CAS variables, lists, matrices
constexpr int32_t MEMORY_LIST_USER = 0, MEMORY_LIST_CAS = 1;

// What the Memory Manager screen tells these pieces: its selected entry, whether it lists the
// user variables, a fresh list of the user (MEMORY_LIST_USER) or the CAS variables
// (MEMORY_LIST_CAS) for a variable screen, which owns it, and "Edit" of an entry of such a list.
struct MemoryManagerScreen {
  int32_t (*selected)() = nullptr;
  int32_t (*hasUserVariables)() = nullptr;
  VariableList* (*buildList)(int32_t which) = nullptr;
  int32_t (*editEntry)(const VariableList* list, int32_t index) = nullptr;
};
void SetMemoryManagerScreen(const MemoryManagerScreen& screen);

// The kind entry index names: while the user-variable entry is left out, indices from 7 on name
// the kind one higher.
int32_t MemoryKindOfEntry(int32_t index, int32_t hasUserVariables);
// The view of each kind (the two histories share the home view's record).
const AppViewEntry* MemoryKindView(int32_t kind);
// "View": the selected kind's view made current; the histories first set the home's CAS byte.
void MemoryViewAction(const SoftKey* key, int32_t keyIndex);
// "Send" only while the selected entry is apps to lists (0 to 4) and the link can send.
const char16_t* MemorySendLabel(const SoftKey* key);
// "Send": every object of the selected kind (apps, programs, notes, matrices, lists) goes to the
// link; "Clone": every list, matrix, program, note and app, in that order. Nothing without a
// usable link.
void MemorySendAction(const SoftKey* key, int32_t keyIndex);
void MemoryCloneAction(const SoftKey* key, int32_t keyIndex);
// Every object of one link object type (FILE_APP, 3 lists L0-L9, 4 matrices M0-M9, FILE_PROGRAM,
// FILE_NOTE) handed to the link's send: the report flag is set once, so that only the first
// transfer is reported. The last send's answer; 0 when nothing was sent.
int32_t SendAllOfType(uint32_t type);
// The screen's "delete all" question answered: confirmed, every item of the selected kind goes.
int32_t MemoryDeleteAllAnswered(class Cwindow* previousFocus, int32_t result, void* extra);
// Each list's value fields cleared and its block freed; the slots become null.
void ReleaseMemoryLists(VariableList* lists[MEMORY_LIST_COUNT]);

// The user-variable (kind 7) and CAS-variable (kind 8) screens: a fresh list of them in a
// full-screen chooser titled "Memory Manager" with the "Edit" key; a pick is "Edit".
int32_t OpenUserVariableScreen(const AppViewEntry* row);
int32_t OpenCasVariableScreen(const AppViewEntry* row);
void LeaveVariableScreen(const AppViewEntry* next);
CChoose2* VariableScreenChooser();
// Their key callback: 19, 55 and 70 reset or delete the selected entry; with none left the Memory
// Manager opens again. 1 when taken.
int32_t VariableScreenKey(const WindowEvent& event);
