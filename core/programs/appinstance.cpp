#include "core/programs/appinstance.h"

#include <cstring>

#include "core/filestore.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "core/programs/storedtext.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"

namespace {

constexpr uint32_t APP_STORAGE_OVERHEAD = 60;

char16_t Fold(char16_t unit) { return unit == u' ' ? u'_' : unit; }

const char16_t* SkipAmpersand(const char16_t* text) { return *text == u'&' ? text + 1 : text; }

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
  if (!instance || instance->tag != APP_INSTANCE_TAG || !instance->record) return 0;
  const char16_t* english = AppNameText(instance, LANG_ENGLISH);
  return english && WideLength(english) == WideLength(instance->name) &&
         std::memcmp(english, instance->name, WideLength(english) * sizeof(char16_t)) == 0;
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
