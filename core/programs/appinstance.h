// An installed app: one instance per built-in app and per copy saved or received under a name of
// its own. The instance keeps the app's header copy (its mode words, its state block and note,
// loaded on first use, and its constant record), its program and the base name of its three
// files. Everything here is the core's: the hooks of the records are reached through their
// pointers and the built-in headers through the start-up services, so the core links no app.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"
#include "language/program/programrecord.h"

constexpr char16_t APP_BUILT_IN_MARK = u'&';  // first unit of a built-in instance's name: "&Function"
constexpr uint32_t APP_INSTANCE_NAME_UNITS = 32;  // at most 31 units and a zero unit
constexpr uint32_t APP_FLAG_STATE_CHANGED = 0x01;  // the ".kvapp" file is rewritten on flush
constexpr uint32_t APP_FLAG_STATE_WRITTEN = 0x02;  // taken with StateForWrite since the last TakeWrittenFlag
constexpr uint32_t APP_FLAG_NOTE_CHANGED = 0x04;   // the ".kvappnote" file is rewritten on flush
constexpr int32_t APP_STORAGE_SIZE_UNKNOWN = -1;
constexpr uint32_t APP_FILE_HEADER_BYTES = 24;  // header-copy words 0 to 5, little-endian

struct CAppInstance {
  // Also the base name of its three files, the mark included; a copy under a user name has none.
  char16_t name[APP_INSTANCE_NAME_UNITS] = {};
  uint32_t flags = 0;  // APP_FLAG_*
  int32_t storageSize = APP_STORAGE_SIZE_UNKNOWN;
  AppHeader header{};
  ProgramRecord program{};  // the app's functions and exported variables

  CAppInstance() = default;  // empty, for Init
  // The built-in instance of that header: the mark and the app's name, its defaults written to
  // fresh files (LoadHeader).
  explicit CAppInstance(const AppHeader* builtIn);

  // The instance of the stored app of that name: words 0 to 5 read from its ".kvapp" header, the
  // record of that index bound; an index above 17 (or no readable header) gives the Function app
  // with its defaults (LoadHeader(0)).
  static void Init(CAppInstance* instance, const char16_t* name);
  // The built-in header of that app copied over the header copy and written out as fresh files;
  // the state and note are then unloaded and the state marked written.
  static void LoadHeader(CAppInstance* instance, uint32_t appIndex);
  // The ".kvapp" file read: defaults first when its version differs from the firmware's; its
  // records through ReadAppFileRecord. A file without a usable record 0 leaves the defaults.
  static void LoadState(CAppInstance* instance);
  // The state block, loaded on first use. ForChange also marks it changed; ForWrite marks it
  // changed and written. Readers use any of the three, writers one of the last two.
  static void* State(CAppInstance* instance);
  static void* StateForChange(CAppInstance* instance);
  static void* StateForWrite(CAppInstance* instance);
  // The written flag as it was (0 or 1); cleared.
  static int32_t TakeWrittenFlag(CAppInstance* instance);
  // The default state block of the instance's app; null for an index of 18 or more.
  static const void* DefaultState(const CAppInstance* instance);
  // Number format in force (word 3 - 1, or Home's), its digits (word 4 when word 3 is set, or
  // Home's), and the angle mode in force (word 2 - 1, or Home's ANGLE_* mode).
  static int32_t ModeSetting(const CAppInstance* instance);
  static int32_t ModeSetting2(const CAppInstance* instance);
  static int32_t AngleSetting(const CAppInstance* instance);
  // Complex mode in force: word 5 - 1, or Home's (bit 0 of its complex word).
  static int32_t ComplexSetting(const CAppInstance* instance);

  // 1 when the name is the mark followed by the English name of its app, exactly.
  static int32_t HasBuiltInName(const CAppInstance* instance);
  // AppNameMatches: a built-in name matches the app's name in any of the seven languages; any
  // other instance matches its own name (AppNameEquals in both cases).
  static int32_t MatchesName(const CAppInstance* instance, const char16_t* name);
  // Its ".kvapp" and ".kvappnote" files and its program, less the app's reset size and 60; never
  // below 0. Cached until the instance changes.
  static uint32_t StorageSize(CAppInstance* instance);
  // A changed state written to its ".kvapp" file, a changed note to its note file, then the
  // program when it asks for it.
  static void Flush(CAppInstance* instance);
  // The note, loaded on first use (a missing file gives an empty note); null only when the heap
  // is full. NoteLength: its length in bytes.
  static AppNote* Note(CAppInstance* instance);
  static uint32_t NoteLength(CAppInstance* instance);
  // Flush, the program unloaded, the state block given to the release hook and freed, the note
  // freed.
  static void Unload(CAppInstance* instance);
  // Unload, then the program record destroyed. The storage stays the caller's to free.
  static void Destroy(CAppInstance* instance);
  // A built-in app back to its defaults (note, state and program dropped, fresh files) → -1; 0 and
  // nothing done for an instance without its built-in name.
  static int32_t Reset(CAppInstance* instance);
  // The loaded state block and note dropped unwritten and the program emptied: the next State and
  // Note read the app's files as they now are (a received app written over them).
  static void Reload(CAppInstance* instance);
  // Copies the app under newName (cut to 31 units): this object becomes the copy, and a new
  // instance read from the old name's files is appended in its place. 0, and
  // nothing changed, when an instance already matches the name, the name cannot name a variable
  // or index is outside the app list.
  static int32_t SaveAs(CAppInstance* instance, const char16_t* newName, int32_t index, uint32_t options);
  // SaveAs at the instance's own list position; 0 when it is not in the list.
  static int32_t SaveAsInList(CAppInstance* instance, const char16_t* newName, uint32_t options);
  // The four reals at the head of the state block (X min, X max, Y min, Y max), bytes as they
  // are, for the apps with a plot window (kinds 0-3 and 5-7); other kinds leave the outputs alone.
  static void GetPlotRange(CAppInstance* instance, BcdReal* xMin, BcdReal* xMax, BcdReal* yMin, BcdReal* yMax);
};

constexpr uint32_t APP_SAVE_AS_NO_NOTE = 0x01;
constexpr uint32_t APP_SAVE_AS_NO_PROGRAM = 0x02;

class CalcState;

// The instance's stored note read into a new terminated text and made its note {size, text,
// dirty 0}; null when the heap is full.
AppNote* LoadAppRecordText(CAppInstance* instance);

// The built-in header of that app index (through the start-up services); null for 18 and more or
// while no app is built in.
const AppHeader* BuiltInAppHeader(uint32_t appIndex);
// The record of that app index, null likewise.
const AppRecord* BuiltInAppRecord(uint32_t appIndex);

// The app file's records: record 0 of an app below index 18 becomes the state block and binds
// the record; each record then goes to the app's ReadRecord hook → nonzero to go on (0 without a
// hook, and for an index of 18 or more).
int32_t ReadAppFileRecord(uint32_t length, void* data, int32_t recordNumber, AppHeader* header);
// What apps call to hand a state record to an app: the record reader above.
inline int32_t SendAppMessage(uint32_t size, void* data, int32_t message, AppHeader* header) {
  return ReadAppFileRecord(size, data, message, header);
}
// The app's WriteRecord hook → APP_RECORD_*; APP_RECORD_END without one.
int32_t WriteAppFileRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
// The 24-byte header block of words 0 to 5, little-endian, and back.
void EncodeAppFileHeader(const AppHeader* header, uint8_t out[APP_FILE_HEADER_BYTES]);
void DecodeAppFileHeader(const uint8_t in[APP_FILE_HEADER_BYTES], AppHeader* header);
// 1 when the app file of that name exists and holds more than 11 bytes.
int32_t HasAppFile(const char16_t* name);

struct CalcSettingsContent;

// The app records of "calc.settings" into the core's list, in their order: a name whose app file
// is present becomes an instance (CAppInstance::Init) with its stored key, any other a null entry
// with key -1 that RebuildAppList drops. Any list held before is destroyed.
void RestoreAppList(CalcState* core, const CalcSettingsContent* content);
// The core's list into the content, one app record per instance in list order.
bool StoreAppList(const CalcState* core, CalcSettingsContent* content);

// The last instance of the app list matching the name, unless exam mode disables its app (or,
// for an instance that lost its built-in name, the user apps); null otherwise.
CAppInstance* FindAppInstance(CalcState* core, const char16_t* name);
// The list position of the instance, or -1.
int32_t AppInstanceIndex(const CalcState* core, const CAppInstance* instance);
// Appends the instance with that sort key, both arrays grown by one entry. 0 when the heap is full.
int32_t AppendAppInstance(CalcState* core, CAppInstance* instance, uint32_t key);
// The instance taken out of the app list and destroyed as CalcState::DeleteApp does, but its app
// and note files left where they are (its program file goes). 0 when it is not in the list.
int32_t RemoveAppKeepingFiles(CalcState* core, CAppInstance* instance);
// A new instance (CAppInstance::Init) of the stored app of that name, appended with the new last
// index as its key; null when the heap is full.
CAppInstance* AppendAppFromFile(CalcState* core, const char16_t* name);
// A new heap instance (MemAlloc) initialised from the stored app of that name; null when the heap
// is full. DestroyAppInstance: Destroy and the storage freed.
CAppInstance* NewAppInstanceFromFile(const char16_t* name);
void DestroyAppInstance(CAppInstance* instance);

// Two app names, ignoring a leading "&" on either side, a space and an underscore counting as the
// same character.
int32_t AppNameEquals(const char16_t* a, const char16_t* b);
