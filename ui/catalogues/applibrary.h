// The application library: the full-screen grid of app icons from which apps are started, saved,
// reset, deleted, sent and, in the fixed order, rearranged by dragging.
#pragma once

#include <cstdint>

struct AppViewEntry;
class CalcState;
class CChoose2;
struct CAppInstance;

constexpr uint32_t APP_SORT_FIXED = 0;
constexpr uint32_t APP_SORT_CHRONOLOGICAL = 1;
constexpr uint32_t APP_SORT_ALPHABETICAL = 2;
// The library display setting that leaves "Alphabetically" out of the sort menu.
constexpr uint8_t LIBRARY_DISPLAY_NO_NAME_SORT = 2;
constexpr int32_t LIBRARY_SEND_TIMEOUT_MS = 5000;

// One cell of the display order: the app's position in the core's list and its sort key.
struct AppOrderPair {
  int32_t slot;
  uint32_t key;
};

// The screen over the desktop (the error icon and nothing else without a visible app); closing it
// frees the display order.
void OpenAppLibrary();
void CloseAppLibrary();
// The library's view row hooks (system view 3).
int32_t AppLibraryViewOpen(const AppViewEntry* row);
void AppLibraryViewLeave(const AppViewEntry* next);
// The open library's chooser, null when closed.
CChoose2* AppLibraryChooser();

// The visible apps in the order of the current sort mode; the count of pairs.
int32_t RebuildAppOrder();
int32_t AppOrderCount();
const AppOrderPair* AppOrder();
// The display index of an instance (0 when it is not shown) and the instance shown at an index.
int32_t AppDisplayIndex(const CAppInstance* instance);
CAppInstance* AppAtDisplayIndex(int32_t displayIndex);
// The selected app moved to the front of the most-recently-used order and made current; start 1
// also starts its default view.
void StartSelectedApp(int32_t start);

// The sort menu: the entry the mark shows for a mode, and the mode an entry picks, under the
// library display setting.
int32_t SortMenuMarkedEntry(uint32_t mode, uint8_t display);
uint32_t SortModeOfEntry(int32_t entry, uint8_t display);
// Picks entry e of the sort menu: the mode set, the order rebuilt, the same app selected.
void PickSortEntry(int32_t entry);

struct SoftKeySet;
// The soft keys installed while the library is open.
const SoftKeySet* AppLibraryKeySet();

// The cell being dragged, −1 while none.
int32_t AppLibraryDragIndex();
