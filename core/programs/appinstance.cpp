#include "core/programs/appinstance.h"

#include <cstring>
#include <new>

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/filestore.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/programs/programstore.h"
#include "core/programs/storedtext.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/program/program.h"

namespace {

constexpr uint32_t APP_STORAGE_OVERHEAD = 60;
constexpr uint32_t APP_HEADER_WORDS = APP_FILE_HEADER_BYTES / 4;

char16_t Fold(char16_t unit) { return unit == u' ' ? u'_' : unit; }

const char16_t* SkipAmpersand(const char16_t* text) { return *text == APP_BUILT_IN_MARK ? text + 1 : text; }

const char16_t* AppNameText(const CAppInstance* instance, uint32_t language) {
  const AppRecord* record = instance->header.record;
  return record ? GetLangString(LangTextId(language, record->nameTextId)) : nullptr;
}

const PersistentBlock& HomeSettings() { return gCalcState ? gCalcState->persistent : DefaultPersistentBlock(); }

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void FreeNote(CAppInstance* instance) {
  if (AppNote* note = instance->header.note) {
    MemFree(note->text);
    MemFree(note);
    instance->header.note = nullptr;
  }
}

// The release hook first, so that the app can let go of what the block refers to.
void FreeState(CAppInstance* instance) {
  if (!instance->header.state) return;
  const AppRecord* record = instance->header.record;
  if (record && record->releaseHook) record->releaseHook(instance);
  MemFree(instance->header.state);
  instance->header.state = nullptr;
}

int ProduceAppRecord(uint32_t* length, void** data, uint32_t index, void* context) {
  *length = 0;
  *data = nullptr;
  return WriteAppFileRecord(length, data, int32_t(index), static_cast<AppHeader*>(context));
}

// 0 when written.
int32_t WriteAppFile(CAppInstance* instance) {
  uint8_t head[APP_FILE_HEADER_BYTES];
  EncodeAppFileHeader(&instance->header, head);
  return WriteRecordFile(FILE_APP, instance->name, head, int32_t(sizeof head), &instance->header, ProduceAppRecord);
}

// 0 when written. A note that is not loaded, or is empty, is stored as one zero unit.
int32_t WriteNoteFile(CAppInstance* instance) {
  static const char16_t kNone[1] = {0};
  const AppNote* note = instance->header.note;
  size_t bytes = 0;
  if (note && note->text) {
    // Never past the text's terminator, whatever the length says; a note editor's saved formula
    // after that terminator goes with it when the length covers it.
    const size_t units = note->length / 2, plain = WideLength(note->text);
    bytes = plain * 2;
    if (units > plain + 1) {
      size_t second = 0;
      while (plain + 1 + second < units && note->text[plain + 1 + second]) ++second;
      if (second) bytes = (plain + 1 + second) * 2;
    }
    if (note->length < bytes) bytes = note->length;
  }
  if (bytes == 0) return WriteRecordFile(FILE_APP_NOTE, instance->name, kNone, int32_t(sizeof kNone), nullptr, nullptr);
  return WriteRecordFile(FILE_APP_NOTE, instance->name, note->text, int32_t(bytes), nullptr, nullptr);
}

// The header block is decoded before the first record, whose binding needs the app index.
struct AppFileReader {
  AppHeader* header;
  uint8_t head[APP_FILE_HEADER_BYTES];
  bool decoded;
};

int ConsumeAppRecord(uint32_t byteCount, void* buffer, uint32_t index, void* context) {
  auto* reader = static_cast<AppFileReader*>(context);
  if (!reader->decoded) {
    DecodeAppFileHeader(reader->head, reader->header);
    reader->decoded = true;
  }
  return ReadAppFileRecord(byteCount, buffer, int32_t(index), reader->header);
}

// Words 0 to 5 and the records of the app file. -1 when the file holds no whole header.
int32_t ReadAppFile(CAppInstance* instance) {
  AppFileReader reader{&instance->header, {}, false};
  void* slot = reader.head;
  int32_t got = ReadRecordFile(FILE_APP, instance->name, &slot, int32_t(APP_FILE_HEADER_BYTES), &reader, ConsumeAppRecord);
  if (got != int32_t(APP_FILE_HEADER_BYTES)) {
    // A short file may still have handed records over; a block taken from it is not trusted.
    FreeState(instance);
    return -1;
  }
  if (!reader.decoded) DecodeAppFileHeader(reader.head, &instance->header);
  return 0;
}

// The stored header words 0 to 5; 0 when the file holds none.
int32_t ReadStoredHeader(const char16_t* name, AppHeader* out) {
  uint8_t head[APP_FILE_HEADER_BYTES];
  if (ReadFileHeader(FILE_APP, name, head, APP_FILE_HEADER_BYTES, nullptr, nullptr) != 0) return 0;
  DecodeAppFileHeader(head, out);
  return 1;
}

void BindRecord(AppHeader* header) {
  if (header->appIndex < uint32_t(BUILT_IN_APP_COUNT)) header->record = BuiltInAppRecord(header->appIndex);
}

// The built-in header of that app over the header copy, with its default block, and written out
// as the app file; the state is unloaded again afterwards. The note is left as it is.
void WriteDefaultAppFile(CAppInstance* instance, const AppHeader* builtIn) {
  FreeState(instance);
  AppNote* note = instance->header.note;
  instance->header = *builtIn;
  instance->header.note = note;
  if (WriteAppFile(instance) == 0) instance->flags &= ~APP_FLAG_STATE_CHANGED;
  instance->header.state = nullptr;
}

// The app's defaults built in memory when no file can give them (the flash refuses to write):
// each record its WriteRecord hook makes of the default block goes through ReadAppFileRecord.
void LoadDefaultsInMemory(CAppInstance* instance) {
  AppHeader* header = &instance->header;
  const AppHeader* builtIn = BuiltInAppHeader(header->appIndex);
  if (!builtIn) builtIn = BuiltInAppHeader(0);
  if (!builtIn || header->state) return;
  AppNote* note = header->note;
  *header = *builtIn;
  header->state = nullptr;
  header->note = note;
  AppHeader source = *builtIn;
  for (int32_t n = 0;; ++n) {
    uint32_t length = 0;
    void* data = nullptr;
    int32_t r = WriteAppFileRecord(&length, &data, n, &source);
    if (r == APP_RECORD_END || r == APP_RECORD_FAILED) break;
    void* copy = nullptr;
    if (length && data) {
      copy = MemAlloc(length);
      if (copy) std::memcpy(copy, data, length);
    }
    if (r == APP_RECORD_WRITE_AND_FREE) MemFree(data);
    if (length && data && !copy) break;
    if (!ReadAppFileRecord(copy ? length : 0, copy, n, header)) break;
  }
}

}  // namespace

// ---- Built-in headers ----

const AppHeader* BuiltInAppHeader(uint32_t appIndex) {
  const AppHeader* const* table = Startup().appHeaders;
  return table && appIndex < uint32_t(BUILT_IN_APP_COUNT) ? table[appIndex] : nullptr;
}

const AppRecord* BuiltInAppRecord(uint32_t appIndex) {
  const AppHeader* header = BuiltInAppHeader(appIndex);
  return header ? header->record : nullptr;
}

// ---- The app file ----

void EncodeAppFileHeader(const AppHeader* header, uint8_t out[APP_FILE_HEADER_BYTES]) {
  const uint32_t words[APP_HEADER_WORDS] = {header->appIndex,     header->version, header->angleMode,
                                            header->numberFormat, header->digits,  header->complexMode};
  for (uint32_t i = 0; i < APP_HEADER_WORDS; ++i) WriteU32Le(words[i], out + 4 * i);
}

void DecodeAppFileHeader(const uint8_t in[APP_FILE_HEADER_BYTES], AppHeader* header) {
  header->appIndex = Get32(in);
  header->version = Get32(in + 4);
  header->angleMode = Get32(in + 8);
  header->numberFormat = Get32(in + 12);
  header->digits = Get32(in + 16);
  header->complexMode = Get32(in + 20);
}

int32_t ReadAppFileRecord(uint32_t length, void* data, int32_t recordNumber, AppHeader* header) {
  if (recordNumber == 0) {
    if (header->appIndex >= uint32_t(BUILT_IN_APP_COUNT)) {
      MemFree(data);
      return 0;
    }
    header->state = data;
    BindRecord(header);
  }
  const AppRecord* record = header->record;
  if (!record || !record->readRecordHook) {
    if (recordNumber != 0) MemFree(data);  // no one would own it
    return 0;
  }
  int32_t more = record->readRecordHook(recordNumber, data, length, header);
  // A refused record 0 was given back by the hook: it must not stay the state block.
  if (!more && recordNumber == 0 && header->state == data) header->state = nullptr;
  return more;
}

int32_t WriteAppFileRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header) {
  const AppRecord* record = header->record;
  if (!record || !record->writeRecordHook) return APP_RECORD_END;
  return record->writeRecordHook(outLength, outData, recordNumber, header);
}

int32_t HasAppFile(const char16_t* name) { return name && FileSizeByName(FILE_APP, name) >= APP_FILE_MIN_BYTES; }

// ---- Construction ----

CAppInstance::CAppInstance(const AppHeader* builtIn) {
  // The English name whatever the language, so that the instance and its files keep one identity
  // (HasBuiltInName compares with English); the app library shows the localised name.
  name[0] = APP_BUILT_IN_MARK;
  header.record = builtIn ? builtIn->record : nullptr;
  if (const char16_t* english = AppNameText(this, LANG_ENGLISH)) WideCopyN(name + 1, english, APP_INSTANCE_NAME_UNITS - 1);
  ProgramInitForApp(&program, this);
  if (builtIn) LoadHeader(this, builtIn->appIndex);
}

void CAppInstance::Init(CAppInstance* instance, const char16_t* name) {
  instance->flags = 0;
  instance->storageSize = APP_STORAGE_SIZE_UNKNOWN;
  instance->header = AppHeader{};
  WideCopyN(instance->name, name, APP_INSTANCE_NAME_UNITS);
  ProgramInitForApp(&instance->program, instance);
  AppHeader stored{};
  if (!ReadStoredHeader(instance->name, &stored) || stored.appIndex >= uint32_t(BUILT_IN_APP_COUNT)) {
    LoadHeader(instance, 0);
    return;
  }
  instance->header = stored;
  instance->header.state = nullptr;
  instance->header.note = nullptr;
  instance->header.record = BuiltInAppRecord(stored.appIndex);
}

void CAppInstance::LoadHeader(CAppInstance* instance, uint32_t appIndex) {
  const AppHeader* builtIn = BuiltInAppHeader(appIndex);
  if (!builtIn) return;
  FreeState(instance);
  FreeNote(instance);
  instance->header = *builtIn;  // the state block is the default one while it is written out
  instance->flags |= APP_FLAG_STATE_CHANGED | APP_FLAG_NOTE_CHANGED;
  Flush(instance);
  // Nothing is ever written from an unloaded block; what the flash refused to take is not retried.
  instance->flags &= ~APP_FLAG_STATE_CHANGED;
  instance->header.state = nullptr;
  instance->flags |= APP_FLAG_STATE_WRITTEN;
  instance->header.note = nullptr;
}

void CAppInstance::LoadState(CAppInstance* instance) {
  if (instance->header.state) return;
  // Mode words changed before the block was first needed (the Symbolic Setup page) are not yet
  // in the file: reading the file must not take them back.
  const bool pending = (instance->flags & APP_FLAG_STATE_CHANGED) != 0;
  const AppHeader modes = instance->header;
  struct KeepModes {
    CAppInstance* instance;
    const AppHeader& modes;
    bool pending;
    ~KeepModes() {
      if (!pending) return;
      AppHeader& h = instance->header;
      h.angleMode = modes.angleMode;
      h.numberFormat = modes.numberFormat;
      h.digits = modes.digits;
      h.complexMode = modes.complexMode;
    }
  } keep{instance, modes, pending};
  AppHeader stored{};
  if (ReadStoredHeader(instance->name, &stored)) {
    const AppHeader* builtIn = BuiltInAppHeader(stored.appIndex);
    if (!builtIn) LoadHeader(instance, instance->header.appIndex < uint32_t(BUILT_IN_APP_COUNT) ? instance->header.appIndex : 0);
    else if (stored.version != builtIn->version) LoadHeader(instance, stored.appIndex);
  }
  if (ReadAppFile(instance) == 0) BindRecord(&instance->header);
  if (instance->header.state) return;
  // No file, or one whose record 0 its app refused: the defaults, from a fresh file when the flash
  // takes one, else built in memory. The note stays.
  uint32_t appIndex = instance->header.appIndex < uint32_t(BUILT_IN_APP_COUNT) ? instance->header.appIndex : 0;
  if (const AppHeader* builtIn = BuiltInAppHeader(appIndex)) {
    WriteDefaultAppFile(instance, builtIn);
    if (ReadAppFile(instance) == 0) BindRecord(&instance->header);
  }
  if (!instance->header.state) LoadDefaultsInMemory(instance);
}

// ---- State ----

void* CAppInstance::State(CAppInstance* instance) {
  if (!instance->header.state) LoadState(instance);
  return instance->header.state;
}

void* CAppInstance::StateForChange(CAppInstance* instance) {
  void* state = State(instance);
  instance->flags |= APP_FLAG_STATE_CHANGED;
  return state;
}

void* CAppInstance::StateForWrite(CAppInstance* instance) {
  void* state = State(instance);
  instance->flags |= APP_FLAG_STATE_CHANGED | APP_FLAG_STATE_WRITTEN;
  return state;
}

int32_t CAppInstance::TakeWrittenFlag(CAppInstance* instance) {
  int32_t was = (instance->flags & APP_FLAG_STATE_WRITTEN) ? 1 : 0;
  instance->flags &= ~APP_FLAG_STATE_WRITTEN;
  return was;
}

const void* CAppInstance::DefaultState(const CAppInstance* instance) {
  const AppHeader* builtIn = BuiltInAppHeader(instance->header.appIndex);
  return builtIn ? builtIn->state : nullptr;
}

int32_t CAppInstance::ModeSetting(const CAppInstance* instance) {
  uint32_t word = instance->header.numberFormat;
  return word ? int32_t(word - 1) : HomeSettings().homeFormat;
}

int32_t CAppInstance::ModeSetting2(const CAppInstance* instance) {
  return instance->header.numberFormat ? int32_t(instance->header.digits) : HomeSettings().homeDigits;
}

int32_t CAppInstance::AngleSetting(const CAppInstance* instance) {
  uint32_t word = instance->header.angleMode;
  return word ? int32_t(word - 1) : HomeSettings().homeAngle;
}

int32_t CAppInstance::ComplexSetting(const CAppInstance* instance) {
  uint32_t word = instance->header.complexMode;
  return word ? int32_t(word - 1) : (HomeSettings().homeComplex & 1);
}

// ---- Names ----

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
  if (!instance || !instance->header.record || instance->name[0] != APP_BUILT_IN_MARK) return 0;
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

// ---- Files, note, lifecycle ----

uint32_t CAppInstance::StorageSize(CAppInstance* instance) {
  if (instance->flags & APP_FLAG_STATE_CHANGED) {
    Flush(instance);
    instance->storageSize = APP_STORAGE_SIZE_UNKNOWN;
  }
  if (instance->storageSize >= 0) return uint32_t(instance->storageSize);
  int64_t size = int64_t(FileSizeByName(FILE_APP, instance->name)) + FileSizeByName(FILE_APP_NOTE, instance->name) +
                 ProgramStorageSize(&instance->program);
  if (instance->header.record) size -= instance->header.record->defaultStorageSize;
  size -= APP_STORAGE_OVERHEAD;
  if (size < 0) size = 0;
  if (size > INT32_MAX) size = INT32_MAX;
  instance->storageSize = int32_t(size);
  return uint32_t(size);
}

void CAppInstance::Flush(CAppInstance* instance) {
  if (instance->flags & APP_FLAG_STATE_CHANGED) {
    instance->flags &= ~APP_FLAG_STATE_CHANGED;
    // A write the flash refused stays pending, so that the state is not lost.
    if (instance->header.state && WriteAppFile(instance) != 0) instance->flags |= APP_FLAG_STATE_CHANGED;
  }
  // The note editor marks what it stored in the note itself.
  if (AppNote* note = instance->header.note; note && note->dirty) {
    note->dirty = 0;
    instance->flags |= APP_FLAG_NOTE_CHANGED;
  }
  if (instance->flags & APP_FLAG_NOTE_CHANGED) {
    instance->flags &= ~APP_FLAG_NOTE_CHANGED;
    if (WriteNoteFile(instance) != 0) instance->flags |= APP_FLAG_NOTE_CHANGED;
  }
  ProgramSave(&instance->program);
  instance->storageSize = APP_STORAGE_SIZE_UNKNOWN;  // its files may have changed
}

AppNote* LoadAppRecordText(CAppInstance* instance) {
  auto* note = static_cast<AppNote*>(MemAlloc(sizeof(AppNote)));
  if (!note) return nullptr;
  uint32_t size = 0;
  char16_t* text = ReadTextFile(FILE_APP_NOTE, instance->name, &size);  // the bytes read and a terminator
  if (!text) {
    MemFree(note);
    return nullptr;
  }
  note->length = size;
  note->text = text;
  note->dirty = 0;
  instance->header.note = note;
  return note;
}

AppNote* CAppInstance::Note(CAppInstance* instance) {
  if (instance->header.note) return instance->header.note;
  return LoadAppRecordText(instance);
}

uint32_t CAppInstance::NoteLength(CAppInstance* instance) {
  const AppNote* note = Note(instance);
  return note ? note->length : 0;
}

void CAppInstance::Unload(CAppInstance* instance) {
  Flush(instance);
  ProgramUnload(&instance->program);
  FreeState(instance);
  FreeNote(instance);
}

void CAppInstance::Destroy(CAppInstance* instance) {
  Unload(instance);
  ProgramDestroy(&instance->program);
}

int32_t CAppInstance::Reset(CAppInstance* instance) {
  if (!HasBuiltInName(instance)) return 0;
  FreeNote(instance);
  FreeState(instance);
  // An empty program that counts as loaded, so that the flush below writes it over the old file.
  CompileProgram(&instance->program, nullptr, 0, 1, 0);
  instance->program.flags |= PROGRAM_FLAG_LOADED;
  LoadHeader(instance, instance->header.record->appIndex);
  instance->storageSize = APP_STORAGE_SIZE_UNKNOWN;
  return -1;
}

void CAppInstance::Reload(CAppInstance* instance) {
  FreeNote(instance);
  FreeState(instance);
  instance->flags &= ~(APP_FLAG_STATE_CHANGED | APP_FLAG_NOTE_CHANGED);
  CompileProgram(&instance->program, nullptr, 0, 1, 0);
  instance->program.flags |= PROGRAM_FLAG_LOADED;
  instance->storageSize = APP_STORAGE_SIZE_UNKNOWN;
}

CAppInstance* NewAppInstanceFromFile(const char16_t* name) {
  void* storage = MemAlloc(sizeof(CAppInstance));
  if (!storage) return nullptr;
  auto* instance = new (storage) CAppInstance();
  CAppInstance::Init(instance, name);
  return instance;
}

void DestroyAppInstance(CAppInstance* instance) {
  if (!instance) return;
  CAppInstance::Destroy(instance);
  instance->~CAppInstance();
  MemFree(instance);
}
