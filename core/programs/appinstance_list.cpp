// The app list of the core object: finding, appending, copying, deleting and the current app.
#include <cstring>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/filetype.h"
#include "core/keptviews.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/programstore.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/program/program.h"
#include "numbers/valuetree.h"
#include "numbers/vars.h"

namespace {

constexpr uint32_t NO_APP_KEY = 0xFFFFFFFF;

int32_t AppCount(const CalcState* core) { return core->appInstances ? core->persistent.appEntryCount : 0; }

int32_t ExamRefuses(const CAppInstance* instance) {
  const AppRecord* record = instance->header.record;
  if (record && IsDisabledByExamMode(record->examFeature)) return 1;
  return !CAppInstance::HasBuiltInName(instance) && IsDisabledByExamMode(EXAM_FEATURE_USER_APPS);
}

// The program's exported function of that name run and its result released; 0 when it has none.
int32_t RunProgramFunction(CAppInstance* instance, const char16_t* name) {
  if (!ProgramFindExport(&instance->program, name)) return 0;
  if (CalcValue* result = CallProgramFunctionByName(name, &instance->program, nullptr, 0, false))
    ValueDestroyIfUnused(result);
  return 1;
}

bool HasOpenableView(const AppRecord* record, int32_t view) {
  return record && record->views && view >= 0 && uint32_t(view) < record->viewCount && record->views[view].openHook;
}

void FreeAppArrays(CalcState* core) {
  MemFree(core->appInstances);
  core->appInstances = nullptr;
  MemFree(core->appKeys);
  core->appKeys = nullptr;
  core->persistent.appEntryCount = 0;
}

}  // namespace

CAppInstance* FindAppInstance(CalcState* core, const char16_t* name) {
  if (!core || !name) return nullptr;
  for (int32_t i = AppCount(core) - 1; i >= 0; --i) {
    CAppInstance* instance = core->appInstances[i];
    if (!instance || !CAppInstance::MatchesName(instance, name)) continue;
    return ExamRefuses(instance) ? nullptr : instance;
  }
  return nullptr;
}

int32_t AppInstanceIndex(const CalcState* core, const CAppInstance* instance) {
  if (!core || !instance) return -1;
  for (int32_t i = 0; i < AppCount(core); ++i)
    if (core->appInstances[i] == instance) return i;
  return -1;
}

int32_t AppendAppInstance(CalcState* core, CAppInstance* instance, uint32_t key) {
  int32_t count = AppCount(core);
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
  if (!core) return nullptr;
  CAppInstance* instance = NewAppInstanceFromFile(name);
  if (!instance) return nullptr;
  if (!AppendAppInstance(core, instance, uint32_t(AppCount(core)))) {
    DestroyAppInstance(instance);
    return nullptr;
  }
  return instance;
}

void RestoreAppList(CalcState* core, const CalcSettingsContent* content) {
  for (int32_t i = 0; i < AppCount(core); ++i) DestroyAppInstance(core->appInstances[i]);
  FreeAppArrays(core);
  core->currentApp = nullptr;
  uint32_t n = content->apps ? content->appCount : 0;
  if (n == 0) return;
  core->appInstances = static_cast<CAppInstance**>(MemAlloc(n * sizeof(CAppInstance*)));
  core->appKeys = static_cast<uint32_t*>(MemAlloc(n * sizeof(uint32_t)));
  if (!core->appInstances || !core->appKeys) {
    FreeAppArrays(core);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const CalcAppEntry& entry = content->apps[i];
    char16_t name[APP_INSTANCE_NAME_UNITS];
    WideCopyN(name, entry.name, APP_INSTANCE_NAME_UNITS);
    CAppInstance* instance = HasAppFile(name) ? NewAppInstanceFromFile(name) : nullptr;
    core->appInstances[i] = instance;
    core->appKeys[i] = instance ? entry.sortKey : NO_APP_KEY;
  }
  core->persistent.appEntryCount = int32_t(n);
}

bool StoreAppList(const CalcState* core, CalcSettingsContent* content) {
  for (int32_t i = 0; i < AppCount(core); ++i) {
    const CAppInstance* instance = core->appInstances[i];
    if (!instance) continue;
    uint32_t key = core->appKeys ? core->appKeys[i] : uint32_t(i);
    if (!CalcSettingsAddApp(content, instance->name, key)) return false;
  }
  return true;
}

// ---- Copying ----

int32_t CAppInstance::SaveAs(CAppInstance* instance, const char16_t* newName, int32_t index, uint32_t options) {
  CalcState* core = gCalcState;
  if (!core || !instance || !newName) return 0;
  // 1-2. At most 31 units; a name that any app answers to, or that cannot name a variable, is
  // refused (so the mark "&" cannot start it).
  char16_t name[APP_INSTANCE_NAME_UNITS];
  WideCopyN(name, newName, APP_INSTANCE_NAME_UNITS);
  for (int32_t i = 0; i < AppCount(core); ++i)
    if (core->appInstances[i] && MatchesName(core->appInstances[i], name)) return 0;
  if (!IsValidVariableName(name)) return 0;
  if (!core->appKeys || index < 0 || index >= AppCount(core)) return 0;

  // 3.
  Flush(instance);
  StateForWrite(instance);
  // 6 first, so that a list that cannot grow changes nothing: the app as it was, read back from
  // its files, in a new instance that takes the copied app's key.
  CAppInstance* original = NewAppInstanceFromFile(instance->name);
  if (!original) return 0;
  uint32_t key = core->appKeys[index];
  if (!AppendAppInstance(core, original, key)) {
    DestroyAppInstance(original);
    return 0;
  }
  core->appKeys[index] = uint32_t(AppCount(core) - 1);
  // 4.
  if (options & APP_SAVE_AS_NO_NOTE) {
    if (AppNote* note = instance->header.note) {
      MemFree(note->text);
      MemFree(note);
      instance->header.note = nullptr;
    }
    instance->flags &= ~APP_FLAG_NOTE_CHANGED;
  } else {
    Note(instance);
    instance->flags |= APP_FLAG_NOTE_CHANGED;
  }
  // 5. Loaded from the old name's file, so that the source is the app's.
  ProgramLoad(&instance->program);
  char16_t* source = (options & APP_SAVE_AS_NO_PROGRAM) ? nullptr : WideDup(instance->program.source);
  // 7.
  std::memcpy(instance->name, name, sizeof name);
  // 8. No program: nothing to write, so the copy gets no program file.
  CompileProgram(&instance->program, source, 0, 1, 0);
  if (options & APP_SAVE_AS_NO_PROGRAM) instance->program.flags &= ~PROGRAM_FLAG_CHANGED;
  Flush(instance);
  return 1;
}

int32_t CAppInstance::SaveAsInList(CAppInstance* instance, const char16_t* newName, uint32_t options) {
  int32_t index = AppInstanceIndex(gCalcState, instance);
  return index < 0 ? 0 : SaveAs(instance, newName, index, options);
}

// ---- The current app ----

void CalcState::SetCurrentApp(CalcState* core, CAppInstance* instance, int32_t start) {
  if (!core) return;
  // 1.
  if (CAppInstance* old = core->currentApp)
    if (old->header.record && old->header.record->leaveHook) old->header.record->leaveHook(old);
  // 2. As DeleteApp and RebuildAppList pick: the first of the list.
  if (!instance && AppCount(core) > 0) instance = core->appInstances[0];
  // 3. The views of the app left open afresh; the system's screens keep what they were left with.
  DropKeptViewRecords(core, false);
  core->currentApp = instance;
  CopySettingsToCas(core);
  // 4.
  if (!start || !instance) return;
  // 5.
  const AppRecord* record = instance->header.record;
  // An app whose view 0 is not there (not built, or a view the app has not) is started all the
  // same: no refusal, the current view stays.
  if ((!record || !record->startHook || record->startHook(instance)) && HasOpenableView(record, APP_VIEW_SYMBOLIC))
    RunAppAction(core, APP_VIEW_SYMBOLIC, nullptr);
  // The old app's row left on the way kept a record that belongs to no view of this app.
  DropKeptViewRecords(core, false);
  // 6 and 7.
  RunProgramFunction(instance, u"START");
}

CAppInstance* CalcState::MoveAppToFront(CalcState* core, int32_t index) {
  if (!core || index < 0 || index >= AppCount(core)) return nullptr;
  CAppInstance* instance = core->appInstances[index];
  uint32_t key = core->appKeys ? core->appKeys[index] : uint32_t(index);
  // Most recently used first: the entries before it move up by one.
  std::memmove(core->appInstances + 1, core->appInstances, size_t(index) * sizeof(CAppInstance*));
  core->appInstances[0] = instance;
  if (core->appKeys) {
    std::memmove(core->appKeys + 1, core->appKeys, size_t(index) * sizeof(uint32_t));
    core->appKeys[0] = key;
  }
  return instance;
}

void CalcState::StartAppAt(CalcState* core, int32_t index) {
  if (CAppInstance* instance = MoveAppToFront(core, index)) SetCurrentApp(core, instance, 1);
}

int32_t CalcState::RunAppAction(CalcState* core, int32_t view, const char16_t* functionName) {
  CAppInstance* app = core ? core->currentApp : nullptr;
  // 1.
  if (!app || ExamRefuses(app)) {
    FlashRefusal();
    return 0;
  }
  // 2. The app's program replaces a view by exporting a function of its name.
  if (functionName && RunProgramFunction(app, functionName)) return 1;
  // 3.
  const AppRecord* record = app->header.record;
  if (record && view >= 0 && uint32_t(view) < record->viewCount && record->views && record->views[view].openHook &&
      Links().switchViewAction) {
    Links().switchViewAction(&record->views[view]);
    return 1;
  }
  // 4.
  FlashRefusal();
  return 0;
}

// ---- Deleting ----

namespace {

// Steps 2, 4 and 5 of deleting, with the files deleted in between when asked.
int32_t RemoveApp(CalcState* core, CAppInstance* instance, bool deleteFiles) {
  int32_t at = AppInstanceIndex(core, instance);
  if (at < 0) return 0;
  // 2.
  if (core->currentApp == instance) {
    int32_t count = AppCount(core);
    CAppInstance* next = core->appInstances[0] != instance ? core->appInstances[0] : count > 1 ? core->appInstances[1] : nullptr;
    CalcState::SetCurrentApp(core, next, 0);
    // With no other instance the list's first is this one: nothing stays current.
    if (core->currentApp == instance) core->currentApp = nullptr;
  }
  // 3. The program's record forgets its file too, so that nothing writes it back.
  if (deleteFiles) {
    FileDelete(FILE_APP, instance->name);
    FileDelete(FILE_APP_NOTE, instance->name);
  }
  ProgramDeleteFile(&instance->program);
  // 4.
  int32_t count = AppCount(core);
  size_t after = size_t(uint32_t(count - at - 1));  // at is a list position, so at least 0
  if (core->appKeys) {
    uint32_t key = core->appKeys[at];
    for (int32_t i = 0; i < count; ++i)
      if (core->appKeys[i] >= key && core->appKeys[i] != NO_APP_KEY) --core->appKeys[i];
    std::memmove(core->appKeys + at, core->appKeys + at + 1, after * sizeof(uint32_t));
  }
  std::memmove(core->appInstances + at, core->appInstances + at + 1, after * sizeof(CAppInstance*));
  core->persistent.appEntryCount = count - 1;
  if (count - 1 == 0) FreeAppArrays(core);
  // 5. Nothing of it is written again.
  instance->flags = 0;
  DestroyAppInstance(instance);
  return 1;
}

}  // namespace

int32_t CalcState::DeleteApp(CalcState* core, CAppInstance* instance) {
  if (!core || !instance) return 0;
  // 1.
  if (CAppInstance::HasBuiltInName(instance)) return CAppInstance::Reset(instance);
  return RemoveApp(core, instance, true);
}

int32_t RemoveAppKeepingFiles(CalcState* core, CAppInstance* instance) {
  if (!core || !instance) return 0;
  return RemoveApp(core, instance, false);
}
