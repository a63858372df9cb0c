// The constant description of the built-in apps: the header every instance copies, the record of
// hooks, views and variable groups, and the rows of a views table. Plain data: the core reads the
// records through the instances (core/programs/appinstance.h) without linking the framework.
#pragma once

#include <cstdint>

#include "core/startup/startup.h"  // BUILT_IN_APP_COUNT

struct AppRecord;
struct AppViewEntry;
struct AppVarGroup;
struct CAppInstance;
struct CommandEntry;

// The app note: its length in bytes and its UTF-16 text, terminated, owned.
struct AppNote {
  uint32_t length;
  char16_t* text;
  uint8_t dirty;  // set by the note editor when it stored a changed text
};

// Nine words. In a built-in header `state` is the app's default state block (read-only except for
// the two apps that keep a writable one) and `note` is reserved (null); in an instance's copy they
// are the loaded state block and note (null = not loaded). Words 2, 3 and 5 are 0 to follow Home,
// else the Home mode + 1; `digits` counts only while `numberFormat` is not 0.
struct AppHeader {
  uint32_t appIndex;      // 0 to 17
  uint32_t version;       // layout version of the state block and of the ".kvapp" file
  uint32_t angleMode;     // 0 = Home's, n = Home angle mode n - 1 (0 radians, 1 degrees)
  uint32_t numberFormat;  // 0 = Home's, n = Home number format n - 1
  uint32_t digits;
  uint32_t complexMode;  // 0 = Home's, n = Home complex mode n - 1
  void* state;
  AppNote* note;
  const AppRecord* record;
};

// ---- App hooks ----
// (instance) → nonzero to have view 0 opened.
using AppStartHook = int32_t (*)(CAppInstance* instance);
// Called on the current app before another instance becomes current.
using AppLeaveHook = void (*)(CAppInstance* instance);
// One record of the app file, in file order: the hook owns `data` (keeps it or frees it with
// MemFree) → nonzero to go on reading.
using AppReadRecordHook = int32_t (*)(int32_t recordNumber, void* data, uint32_t length, AppHeader* header);
// Record `recordNumber` of the app file → APP_RECORD_* (0 = no more records, negative = cannot).
using AppWriteRecordHook = int32_t (*)(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
constexpr int32_t APP_RECORD_END = 0;
constexpr int32_t APP_RECORD_WRITE = 1;
constexpr int32_t APP_RECORD_WRITE_AND_FREE = 2;  // the framework frees *outData (MemFree) after writing
// The record cannot be supplied (no memory, a value that cannot be serialised): the file is not
// written at all, the previous one is kept and the state stays to be written.
constexpr int32_t APP_RECORD_FAILED = -1;
// Releases what the state block refers to; the framework frees the block itself.
using AppReleaseHook = void (*)(CAppInstance* instance);
// (name, out entry or null, instance) → units of the name recognised; the out entry is a heap entry
// with kind flag 0x08, freed by the caller unless the whole name was recognised and it is kept.
using AppNameHook = int32_t (*)(const char16_t* name, CommandEntry** outEntry, CAppInstance* instance);
// (instance, query, out value, 0, in value) → count or result; -1 for a query the app does not know.
using AppCatalogueHook = int32_t (*)(CAppInstance* instance, int32_t query, const void** out, int32_t reserved,
                                     const void* in);
constexpr int32_t APP_CATALOGUE_VAR_GROUP_COUNT = 0;
constexpr int32_t APP_CATALOGUE_VAR_GROUPS = 1;
constexpr int32_t APP_CATALOGUE_FREE_VAR_GROUPS = 2;
constexpr int32_t APP_CATALOGUE_COMMAND_GROUP_COUNT = 5;
constexpr int32_t APP_CATALOGUE_COMMAND_GROUPS = 6;
constexpr int32_t APP_CATALOGUE_FREE_COMMAND_GROUPS = 7;

// Eighteen words.
struct AppRecord {
  uint32_t appIndex;
  uint32_t examFeature;  // IsDisabledByExamMode feature of the app
  uint32_t nameTextId;   // language text of the app's name (GetLangString with the language added)
  uint32_t helpTopic;
  AppStartHook startHook;
  AppLeaveHook leaveHook;
  AppReadRecordHook readRecordHook;
  AppWriteRecordHook writeRecordHook;
  uint32_t viewCount;
  const AppViewEntry* views;
  uint32_t varGroupCount;
  const AppVarGroup* varGroups;
  uint32_t commandGroupCount;  // 0 or 1
  const AppVarGroup* commandGroup;
  AppReleaseHook releaseHook;
  uint32_t defaultStorageSize;  // bytes of a freshly reset app, left out of its storage size
  AppNameHook nameHook;
  AppCatalogueHook catalogueHook;
};

// The default hooks an app record carries where its app adds nothing: the first argument handed
// back unchanged, 0, and the empty text.
using AppDefaultHook = intptr_t (*)(intptr_t first, intptr_t second);
inline intptr_t AppHookPassFirst(intptr_t first, intptr_t) { return first; }
inline intptr_t AppHookZero(intptr_t, intptr_t) { return 0; }
inline intptr_t AppHookEmptyText(intptr_t, intptr_t) { return reinterpret_cast<intptr_t>(u""); }

// ---- Views ----
// (row) → result; the view is opened.
using AppViewOpenHook = int32_t (*)(const AppViewEntry* row);
// (the row that replaces this one).
using AppViewLeaveHook = void (*)(const AppViewEntry* next);
// (row, out length, out buffer): the view's state record. The default hook hands out the row's own
// app and view index (8 bytes pointing into the row); the others a new heap buffer.
using AppViewSaveHook = void (*)(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer);
// (row, buffer, length).
using AppViewRestoreHook = void (*)(const AppViewEntry* row, const void* buffer, uint32_t length);
// (row) → nonzero when the key was taken; 0 in every app row.
using AppViewKeyHook = int32_t (*)(const AppViewEntry* row);

constexpr uint32_t VIEW_HELP_NONE = 1257;

// Ten words; one row of a views table. The system's own screens use the same rows with app index
// -1. The app and view index lie side by side, so that the default save hook can hand them out
// as the 8-byte record.
struct AppViewEntry {
  AppViewOpenHook openHook;  // null = the view does not exist for this app
  AppViewLeaveHook leaveHook;
  AppViewSaveHook saveHook;
  int32_t appIndex;  // -1 for rows of no app
  int32_t viewIndex;
  AppViewRestoreHook restoreHook;
  uint32_t captionTextId;  // 0 = not offered in the menu
  uint32_t helpTopic;      // VIEW_HELP_NONE = none
  AppViewKeyHook keyHook;  // 0 in every app row
  uint32_t examFeature;    // 0 in every app row
};

// The Function app's views table (the app fills the hooks of its own views at start-up).
constexpr uint32_t FUNCTION_VIEW_COUNT = 12;
extern AppViewEntry FUNCTION_VIEWS[FUNCTION_VIEW_COUNT];
// The Solve app's views, filled in the same way (apps/graphing/solveapp).
constexpr uint32_t SOLVE_VIEW_COUNT = 11;
extern AppViewEntry SOLVE_VIEWS[SOLVE_VIEW_COUNT];

// View indices common to all apps.
constexpr int32_t APP_VIEW_SYMBOLIC = 0;
constexpr int32_t APP_VIEW_PLOT = 1;
constexpr int32_t APP_VIEW_NUMERIC = 2;
constexpr int32_t APP_VIEW_SYMBOLIC_SETUP = 3;
constexpr int32_t APP_VIEW_PLOT_SETUP = 4;
constexpr int32_t APP_VIEW_NUM_SETUP = 5;

// Four words: a group of app variables or the app's commands, as rows of the command table.
struct AppVarGroup {
  uint32_t captionTextId;  // 760 Results, 758 Symbolic, 757 Plot, 759 Numeric, 1129 Modes; 122 commands
  uint32_t entryCount;
  const CommandEntry* entries;
  uint32_t menuGrid;  // 0 = plain list; else byte 0 columns, byte 1 rows, bytes 2 and 3 = 30 and 30
};

// The built-in headers in app-index order (apps/framework/appheaders.cpp), and their default sort
// keys. The core reaches the table through the start-up services.
extern const AppHeader* const BUILT_IN_APP_HEADERS[BUILT_IN_APP_COUNT];
extern const uint8_t APP_ORDER_KEYS[BUILT_IN_APP_COUNT];
