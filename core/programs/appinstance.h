// What the core keeps of an app instance: its name, flags, the constant record of its app, its
// program and its note. The app framework builds the instances and their state blocks; the core
// stores their notes and programs, matches their names and sizes their files.
#pragma once

#include <cstdint>

#include "language/program/programrecord.h"

constexpr char16_t APP_BUILT_IN_MARK = u'&';  // first unit of a built-in instance's name: "&Function"
constexpr uint32_t APP_INSTANCE_NAME_UNITS = 32;  // at most 31 units and a zero unit
constexpr uint32_t APP_FLAG_STATE_CHANGED = 0x01;  // the ".kvapp" file is rewritten on flush
constexpr uint32_t APP_FLAG_STATE_WRITTEN = 0x02;
constexpr uint32_t APP_FLAG_NOTE_CHANGED = 0x04;
constexpr int32_t APP_STORAGE_SIZE_UNKNOWN = -1;

// The fields of an app's constant record that the core reads.
struct AppRecord {
  uint32_t nameTextId;       // language text of the app's name (index; the language byte is added)
  uint32_t examFeature;      // the exam feature that disables the app
  uint32_t baseStorageSize;  // bytes its files take when it holds nothing of the user's
};

// The app note, made on demand: size in bytes, the UTF-16 text (terminated), a flag byte.
struct AppNoteHolder {
  uint32_t size;
  char16_t* text;
  uint8_t flags;
};

struct CAppInstance {
  // Also the base name of its three files, the mark included; a copy under a user name has none.
  char16_t name[APP_INSTANCE_NAME_UNITS];
  uint32_t flags;  // APP_FLAG_*
  const AppRecord* record;
  ProgramRecord program;  // the app's functions and exported variables
  AppNoteHolder* note;    // null until the note is needed
  int32_t cachedStorageSize;

  // 1 when the name is the mark followed by the English name of its app, exactly.
  static int32_t HasBuiltInName(const CAppInstance* instance);
  // A built-in name matches the app's name in any of the seven languages; any other instance
  // matches its own name (AppNameEquals in both cases).
  static int32_t MatchesName(const CAppInstance* instance, const char16_t* name);
  // Its ".kvapp" and ".kvappnote" files and its program, less the app's base size and 60; never
  // below 0. Cached until the instance changes.
  static uint32_t StorageSize(CAppInstance* instance);
  // A changed state written to its ".kvapp" file (by the app framework; while that is not
  // present the state stays marked changed), then the note and the program when they changed.
  static void Flush(CAppInstance* instance);
  // Flush, the program unloaded, the state block given back to its app, the note holder freed.
  static void Release(CAppInstance* instance);
  // Release, then the program record destroyed.
  static void Destroy(CAppInstance* instance);
  // Copies the app under newName (cut to 31 units): a new instance read from the old name's files
  // is appended and takes the sort key of the entry at index, which gets the new last index; this
  // instance takes the new name, its program recompiled from its source (option bit 1: emptied),
  // its note kept (option bit 0: dropped), and is flushed under it. 0, and nothing changed, when
  // an instance already matches the name, the name cannot name a variable, index is outside the
  // app list, or the app framework cannot make the copy.
  static int32_t SaveAs(CAppInstance* instance, const char16_t* newName, int32_t index, uint32_t options);
};

constexpr uint32_t APP_SAVE_AS_NO_NOTE = 0x01;
constexpr uint32_t APP_SAVE_AS_NO_PROGRAM = 0x02;

class CalcState;

// The last instance of the app list matching the name, unless exam mode disables its app (or,
// for an instance that lost its built-in name, the user apps); null otherwise.
CAppInstance* FindAppInstance(CalcState* core, const char16_t* name);
// Appends the instance with that sort key, both arrays grown by one entry. 0 when the heap is full.
int32_t AppendAppInstance(CalcState* core, CAppInstance* instance, uint32_t key);
// A new instance read from the stored app of that name, appended with the new last index as its
// key; null when the app framework cannot make it or the list cannot grow.
CAppInstance* AppendAppFromFile(CalcState* core, const char16_t* name);

// Two app names, ignoring a leading "&" on either side, a space and an underscore counting as the
// same character.
int32_t AppNameEquals(const char16_t* a, const char16_t* b);

// The note file read into a new holder, terminated (the text has the bytes read + 2).
void AppNoteLoad(CAppInstance* instance);
uint32_t AppNoteSize(CAppInstance* instance);  // loads it when needed
// When the note changed: the flag cleared and the note file written (a lone zero unit without a
// holder).
void AppNoteSave(CAppInstance* instance);
// The holder and its text freed.
void AppNoteFree(CAppInstance* instance);
