#include "core/programs/appinstance.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "core/programs/storedtext.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/program/program.h"
#include "numbers/vars.h"

namespace {

constexpr uint32_t APP_STORAGE_OVERHEAD = 60;

char16_t Fold(char16_t unit) { return unit == u' ' ? u'_' : unit; }

const char16_t* SkipAmpersand(const char16_t* text) { return *text == APP_BUILT_IN_MARK ? text + 1 : text; }

const char16_t* AppNameText(const CAppInstance* instance, uint32_t language) {
  return GetLangString(LangTextId(language, instance->record->nameTextId));
}

}  // namespace

int32_t AppNameEquals(const char16_t* a, const char16_t* b) {
  if (!a || !b) return 0;
  a = SkipAmpersand(a);
  b = SkipAmpersand(b);
  for (;; ++a, ++b) {
    if (Fold(*a) != Fold(*b)) return 0;
    if (!*a) return 1;
  }
}

int32_t CAppInstance::HasBuiltInName(const CAppInstance* instance) {
  if (!instance || !instance->record || instance->name[0] != APP_BUILT_IN_MARK) return 0;
  const char16_t* english = AppNameText(instance, LANG_ENGLISH);
  const char16_t* rest = instance->name + 1;
  return english && WideLength(english) == WideLength(rest) &&
         std::memcmp(english, rest, WideLength(english) * sizeof(char16_t)) == 0;
}

int32_t CAppInstance::MatchesName(const CAppInstance* instance, const char16_t* name) {
  if (!instance || !name) return 0;
  if (HasBuiltInName(instance)) {
    for (uint32_t language = 1; language <= LANG_COUNT; ++language)
      if (AppNameEquals(AppNameText(instance, language), name)) return 1;
    return 0;
  }
  return AppNameEquals(instance->name, name);
}

uint32_t CAppInstance::StorageSize(CAppInstance* instance) {
  if (instance->cachedStorageSize >= 0) return uint32_t(instance->cachedStorageSize);
  int64_t size = int64_t(FileSizeByName(FILE_APP, instance->name)) + FileSizeByName(FILE_APP_NOTE, instance->name) +
                 ProgramStorageSize(&instance->program);
  if (instance->record) size -= instance->record->baseStorageSize;
  size -= APP_STORAGE_OVERHEAD;
  if (size < 0) size = 0;
  if (size > INT32_MAX) size = INT32_MAX;
  instance->cachedStorageSize = int32_t(size);
  return uint32_t(size);
}

void AppNoteLoad(CAppInstance* instance) {
  AppNoteFree(instance);
  auto* holder = static_cast<AppNoteHolder*>(MemAlloc(sizeof(AppNoteHolder)));
  if (!holder) return;
  uint32_t size = 0;
  char16_t* text = ReadTextFile(FILE_APP_NOTE, instance->name, &size);  // the bytes read and a terminator
  if (!text) {
    MemFree(holder);
    return;
  }
  holder->size = size;
  holder->text = text;
  holder->flags = 0;
  instance->note = holder;
}

uint32_t AppNoteSize(CAppInstance* instance) {
  if (!instance->note) AppNoteLoad(instance);
  return instance->note ? instance->note->size : 0;
}

void AppNoteSave(CAppInstance* instance) {
  if (!(instance->flags & APP_FLAG_NOTE_CHANGED)) return;
  instance->flags &= ~APP_FLAG_NOTE_CHANGED;
  static const char16_t kNone[1] = {0};
  const AppNoteHolder* holder = instance->note;
  if (holder && holder->text) {
    // Never past the text's terminator, whatever the size says.
    size_t bytes = WideLength(holder->text) * 2;
    if (holder->size < bytes) bytes = holder->size;
    WriteRecordFile(FILE_APP_NOTE, instance->name, holder->text, int32_t(bytes), nullptr, nullptr);
  } else {
    WriteRecordFile(FILE_APP_NOTE, instance->name, kNone, int32_t(sizeof kNone), nullptr, nullptr);
  }
}

void AppNoteFree(CAppInstance* instance) {
  if (!instance->note) return;
  MemFree(instance->note->text);
  MemFree(instance->note);
  instance->note = nullptr;
}

void CAppInstance::Flush(CAppInstance* instance) {
  if ((instance->flags & APP_FLAG_STATE_CHANGED) && Startup().writeAppStateFile) {
    instance->flags &= ~APP_FLAG_STATE_CHANGED;
    Startup().writeAppStateFile(instance);
  }
  AppNoteSave(instance);
  ProgramSave(&instance->program);
  instance->cachedStorageSize = APP_STORAGE_SIZE_UNKNOWN;  // its files may have changed
}

void CAppInstance::Release(CAppInstance* instance) {
  Flush(instance);
  ProgramUnload(&instance->program);
  if (Startup().releaseAppState) Startup().releaseAppState(instance);
  AppNoteFree(instance);
}

void CAppInstance::Destroy(CAppInstance* instance) {
  Release(instance);
  ProgramDestroy(&instance->program);
}

CAppInstance* FindAppInstance(CalcState* core, const char16_t* name) {
  if (!core || !core->appInstances || !name) return nullptr;
  for (int32_t i = core->persistent.appEntryCount - 1; i >= 0; --i) {
    CAppInstance* instance = core->appInstances[i];
    if (!instance || !CAppInstance::MatchesName(instance, name)) continue;
    if (instance->record && IsDisabledByExamMode(instance->record->examFeature)) return nullptr;
    if (!CAppInstance::HasBuiltInName(instance) && IsDisabledByExamMode(EXAM_FEATURE_USER_APPS)) return nullptr;
    return instance;
  }
  return nullptr;
}

int32_t AppendAppInstance(CalcState* core, CAppInstance* instance, uint32_t key) {
  int32_t count = core->persistent.appEntryCount;
  if (count < 0) return 0;
  size_t entries = size_t(count) + 1;
  auto* instances = static_cast<CAppInstance**>(MemRealloc(core->appInstances, entries * sizeof(CAppInstance*)));
  if (!instances) return 0;
  core->appInstances = instances;
  bool hadKeys = core->appKeys != nullptr;
  auto* keys = static_cast<uint32_t*>(MemRealloc(core->appKeys, entries * sizeof(uint32_t)));
  if (!keys) return 0;  // the instance array is merely one entry larger than needed
  core->appKeys = keys;
  // Instances listed without keys keep their positions as keys.
  for (int32_t i = 0; !hadKeys && i < count; ++i) keys[i] = uint32_t(i);
  instances[count] = instance;
  keys[count] = key;
  core->persistent.appEntryCount = count + 1;
  return 1;
}

CAppInstance* AppendAppFromFile(CalcState* core, const char16_t* name) {
  if (!core || !Startup().newAppInstanceFromFile) return nullptr;
  CAppInstance* instance = Startup().newAppInstanceFromFile(name);
  if (!instance) return nullptr;
  if (!AppendAppInstance(core, instance, uint32_t(core->persistent.appEntryCount))) {
    CAppInstance::Destroy(instance);
    MemFree(instance);
    return nullptr;
  }
  return instance;
}

int32_t CAppInstance::SaveAs(CAppInstance* instance, const char16_t* newName, int32_t index, uint32_t options) {
  CalcState* core = gCalcState;
  if (!core || !instance || !newName) return 0;
  char16_t name[APP_INSTANCE_NAME_UNITS];
  WideCopyN(name, newName, APP_INSTANCE_NAME_UNITS);  // at most 31 units
  for (int32_t i = 0; core->appInstances && i < core->persistent.appEntryCount; ++i)
    if (core->appInstances[i] && MatchesName(core->appInstances[i], name)) return 0;
  if (!IsValidVariableName(name)) return 0;
  if (!core->appInstances || !core->appKeys || index < 0 || index >= core->persistent.appEntryCount) return 0;
  // The copy is read back from the files by the app framework; without it there is none to make.
  const StartupServices& s = Startup();
  if (!s.newAppInstanceFromFile || !s.appStateForWrite) return 0;

  Flush(instance);
  CAppInstance* copy = s.newAppInstanceFromFile(instance->name);
  if (!copy) return 0;
  uint32_t key = core->appKeys[index];
  if (!AppendAppInstance(core, copy, key)) {
    Destroy(copy);
    MemFree(copy);
    return 0;
  }
  core->appKeys[index] = uint32_t(core->persistent.appEntryCount - 1);
  // Marked changed, so that the flush below writes the state under the new name.
  s.appStateForWrite(instance);
  if (options & APP_SAVE_AS_NO_NOTE) {
    AppNoteFree(instance);
  } else {
    if (!instance->note) AppNoteLoad(instance);
    instance->flags |= APP_FLAG_NOTE_CHANGED;
  }
  // Loaded from the old name's file, so that the recompiled program is written under the new one.
  ProgramLoad(&instance->program);
  char16_t* source = (options & APP_SAVE_AS_NO_PROGRAM) ? nullptr : WideDup(instance->program.source);

  std::memcpy(instance->name, name, sizeof name);
  CompileProgram(&instance->program, source, 0, 1, 0);
  Flush(instance);
  return 1;
}
