#include "core/linkobjects/receiveobject.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/linkcommands.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "core/programs/storedtext.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "core/testmodeconfiguration.h"
#include "language/cas/casbridge.h"
#include "language/program/program.h"
#include "language/stream/valuestream.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"
#include "platform/mirel/mirel.h"

namespace {

// What the core answers itself: finding an instance in its app list, and appending one read from
// a stored app (the reading is the app framework's, through the start-up services).
void DeleteAppFromList(CalcState* core, CAppInstance* instance) { CalcState::DeleteApp(core, instance); }

LinkObjectServices WithCoreDefaults(LinkObjectServices services) {
  if (!services.findAppInstance) services.findAppInstance = FindAppInstance;
  if (!services.deleteApp) services.deleteApp = DeleteAppFromList;
  if (!services.appendAppFromFile) services.appendAppFromFile = AppendAppFromFile;
  if (!services.removeAppKeepingFiles) services.removeAppKeepingFiles = RemoveAppKeepingFiles;
  return services;
}

// Constant-initialised: the link installs its entries from a static initialiser of its own.
LinkObjectServices g_services = {nullptr, nullptr, FindAppInstance, DeleteAppFromList, AppendAppFromFile,
                                 RemoveAppKeepingFiles};

constexpr char16_t THETA = u'\u03B8';
constexpr uint32_t LINK_NAME_MAX_UNITS = 31;
constexpr char16_t kExamConfigsName[] = u"testmodes";
constexpr const char16_t* kSystemFiles[] = {u"calc.settings", u"settings", u"cas.settings"};  // backup order

bool Equals(const char16_t* a, const char16_t* b) { return WideLength(a) == WideLength(b) && !std::memcmp(a, b, 2 * WideLength(a)); }

bool UnitRefused(char16_t u) {
  if (u < 0x20 || u == 0x7F) return true;
  switch (u) {
    case u'"': case u'\\': case u'/': case u':': case u'*': case u'?': case u'<': case u'>': case u'|':
      return true;
    default:
      return false;
  }
}

// A heap copy of the message's name, terminated.
char16_t* CopyName(const FileMessageView& v) { return TextFromBytes(v.name, v.nameBytes); }

// The received value, or null when the bytes hold none that can be read.
CalcValue* ValueFromPayload(const FileMessageView& v) {
  uint32_t remaining = v.payloadBytes;
  const uint8_t* position = v.payload;
  CalcValue* value = ReadValueFromStream(&remaining, &position);
  if (value && !ValueIsHeap(value)) value = nullptr;  // the constant errors of a failed read
  return value;
}

// Runs action in the view of that system view code: when the current view is codeA or codeB (−2:
// whatever it is), that view is entered first. With no such view present the action runs at once.
// A call deferred until the switch is allowed counts as handled.
int32_t RunInSystemView(CalcState* core, ViewAction action, uintptr_t first, const char16_t* name, uintptr_t third,
                        int32_t codeA, int32_t codeB, int32_t viewCode) {
  const void* record = Startup().specialViewRecord ? Startup().specialViewRecord(viewCode) : nullptr;
  if (!record) codeA = codeB = -1;
  uint32_t deferred = core->deferredCount;
  int32_t result = CalcState::RunInView(core, action, first, name, third, codeA, codeB, record);
  return core->deferredCount != deferred ? 1 : result;
}

// ---- Store and delete actions, run in their catalog's view (first, name, third) ----

int32_t StoreListAction(uintptr_t slot, const char16_t*, uintptr_t value) {
  return LinkStoreValue(gCalcState, &gCalcState->lists[slot], reinterpret_cast<CalcValue*>(value));
}
int32_t StoreMatrixAction(uintptr_t slot, const char16_t*, uintptr_t value) {
  return LinkStoreValue(gCalcState, &gCalcState->matrices[slot], reinterpret_cast<CalcValue*>(value));
}
// first is a heap text, the action's to free.
int32_t ReceiveNoteAction(uintptr_t text, const char16_t* name, uintptr_t) {
  auto* note = reinterpret_cast<char16_t*>(text);
  int32_t r = StoreReceivedNote(gCalcState, name, note);
  MemFree(note);
  return r;
}
int32_t ReceiveProgramAction(uintptr_t text, const char16_t* name, uintptr_t) {
  auto* source = reinterpret_cast<char16_t*>(text);
  int32_t r = StoreReceivedProgram(gCalcState, name, source);
  MemFree(source);
  return r;
}
// first is a heap copy of the app data, third its length.
int32_t ReceiveAppAction(uintptr_t data, const char16_t* name, uintptr_t bytes) {
  auto* copy = reinterpret_cast<uint8_t*>(data);
  int32_t r = StoreReceivedApp(gCalcState, name, copy, uint32_t(bytes));
  MemFree(copy);
  return r;
}
int32_t DeleteAppAction(uintptr_t, const char16_t* name, uintptr_t) {
  if (g_services.findAppInstance && g_services.deleteApp)
    if (CAppInstance* instance = g_services.findAppInstance(gCalcState, name)) g_services.deleteApp(gCalcState, instance);
  return 1;
}
int32_t DeleteListAction(uintptr_t slot, const char16_t*, uintptr_t) { return LinkDeleteList(gCalcState, int32_t(slot)); }
int32_t DeleteMatrixAction(uintptr_t slot, const char16_t*, uintptr_t) {
  ResetMatrixVariables(gCalcState, int32_t(slot));
  CalcState::MarkMatrixChanged(gCalcState, int32_t(slot));
  return 1;
}
int32_t DeleteNoteAction(uintptr_t, const char16_t* name, uintptr_t) { return LinkDeleteNote(gCalcState, name); }
int32_t DeleteProgramAction(uintptr_t, const char16_t* name, uintptr_t) { return LinkDeleteProgramNamed(gCalcState, name); }

// The app of that name is the current one: its view is left for the app library first.
int32_t AppViewCode(CalcState* core, const char16_t* name) {
  return core->currentApp && CAppInstance::MatchesName(core->currentApp, name) ? -2 : -1;
}

int32_t StoreSystemFile(CalcState* core, uint32_t type, const char16_t* name, const FileMessageView& v) {
  WriteRecordFile(type, name, v.payload, int32_t(v.payloadBytes), nullptr, nullptr);
  if (type == FILE_EXAM_CONFIGS) {
    LoadExamConfigurations();
  } else if (Equals(name, u"calc.settings") && v.payloadBytes >= PERSISTENT_BLOCK_BYTES) {
    // Only a whole block is applied; ApplyReceivedSettings checks its version.
    uint8_t block[PERSISTENT_BLOCK_BYTES];
    if (ReadFileHeader(FILE_SYSTEM, name, block, PERSISTENT_BLOCK_BYTES, nullptr, nullptr) == 0)
      ApplyReceivedSettings(core, block);
  }
  return 1;
}

}  // namespace

const LinkObjectServices& GetLinkObjectServices() { return g_services; }

void SetLinkObjectServices(const LinkObjectServices* services) {
  g_services = WithCoreDefaults(services ? *services : LinkObjectServices{});
}

bool LinkObjectNameAllowed(uint32_t type, const char16_t* name) {
  if (!name || !*name) return false;
  size_t units = WideLength(name);
  if (units > LINK_NAME_MAX_UNITS) return false;
  for (size_t i = 0; i < units; ++i) {
    if (UnitRefused(name[i])) return false;
    if (name[i] == u'.' && name[i + 1] == u'.') return false;
  }
  switch (type) {
    case FILE_SYSTEM:
      for (const char16_t* allowed : kSystemFiles)
        if (Equals(name, allowed)) return true;
      return false;
    case FILE_EXAM_CONFIGS: return Equals(name, kExamConfigsName);
    case FILE_LIST:
    case FILE_MATRIX:
    case FILE_COMPLEX_VARIABLE:
    case FILE_REAL_VARIABLE: return LinkObjectSlot(type, name) >= 0;
    default: return true;
  }
}

int32_t LinkObjectSlot(uint32_t type, const char16_t* name) {
  if (!name) return -1;
  char16_t letter = type == FILE_LIST ? u'L' : type == FILE_MATRIX ? u'M' : type == FILE_COMPLEX_VARIABLE ? u'Z' : 0;
  if (letter) {
    if (name[0] == letter && name[1] >= u'0' && name[1] <= u'9' && name[2] == 0) return name[1] - u'0';
    return -1;
  }
  if (type == FILE_REAL_VARIABLE && name[0] && name[1] == 0) {
    if (name[0] >= u'A' && name[0] <= u'Z') return name[0] - u'A';
    if (name[0] == THETA) return int32_t(REAL_VARIABLE_COUNT) - 1;
  }
  return -1;
}

int32_t ReceiveObject(CalcState* core, const uint8_t* message, size_t received) {
  // 1. Silently refused while an exam locks I/O.
  if (IsDisabledByExamMode(EXAM_FEATURE_IO)) return 1;
  FileMessageView v;
  if (!ParseFileMessage(message, received, &v)) return 0;
  // 2.
  uint16_t stored = uint16_t(message[FILE_MESSAGE_CHECK_WORD] | message[FILE_MESSAGE_CHECK_WORD + 1] << 8);
  if (ComputeCheckWord(message) != stored) return 0;
  char16_t* name = CopyName(v);
  if (!name) return 0;
  int32_t result = 0;
  if (LinkObjectNameAllowed(v.type, name)) {
    int32_t slot = LinkObjectSlot(v.type, name);
    switch (v.type) {
      case FILE_SYSTEM:
      case FILE_EXAM_CONFIGS:  // 3.
        result = StoreSystemFile(core, v.type, name, v);
        break;
      case FILE_APP: {  // 4.
        auto* copy = static_cast<uint8_t*>(MemAlloc(v.payloadBytes ? v.payloadBytes : 1));
        if (!copy) break;
        if (v.payloadBytes) std::memcpy(copy, v.payload, v.payloadBytes);
        result = RunInSystemView(core, ReceiveAppAction, reinterpret_cast<uintptr_t>(copy), name, v.payloadBytes,
                                 AppViewCode(core, name), -1, VIEW_CODE_APP_LIBRARY);
        break;
      }
      case FILE_LIST:  // 5.
      case FILE_MATRIX: {
        CalcValue* value = ValueFromPayload(v);
        if (!value) break;
        bool list = v.type == FILE_LIST;
        int32_t code = list ? VIEW_CODE_LIST_CATALOG : VIEW_CODE_MATRIX_CATALOG;
        result = RunInSystemView(core, list ? StoreListAction : StoreMatrixAction, uintptr_t(slot), name,
                                 reinterpret_cast<uintptr_t>(value), code, -1, code);
        break;
      }
      case FILE_NOTE:  // 6.
      case FILE_PROGRAM: {
        char16_t* text = TextFromBytes(v.payload, v.payloadBytes);
        if (!text) break;
        bool note = v.type == FILE_NOTE;
        result = note ? RunInSystemView(core, ReceiveNoteAction, reinterpret_cast<uintptr_t>(text), name, 0,
                                        VIEW_CODE_NOTES_CHOOSER, VIEW_CODE_NOTE_EDITOR, VIEW_CODE_NOTES_CHOOSER)
                      : RunInSystemView(core, ReceiveProgramAction, reinterpret_cast<uintptr_t>(text), name, 0,
                                        VIEW_CODE_PROGRAM_CATALOG, VIEW_CODE_PROGRAM_EDITOR, VIEW_CODE_PROGRAM_CATALOG);
        break;
      }
      case FILE_COMPLEX_VARIABLE:  // 7.
        result = LinkStoreValue(core, &core->valueTable[VALUE_SLOT_COMPLEX_FIRST + slot], ValueFromPayload(v));
        break;
      case FILE_REAL_VARIABLE:
        result = LinkStoreValue(core, &core->valueTable[VALUE_SLOT_REAL_FIRST + slot], ValueFromPayload(v));
        break;
      default:
        result = 0;
    }
  }
  MemFree(name);
  return result;
}

int32_t ApplyReceivedSettings(CalcState* core, const uint8_t image[PERSISTENT_BLOCK_BYTES]) {
  PersistentBlock in;
  DecodePersistentBlock(image, &in);
  PersistentBlock& b = core->persistent;
  if (in.version != b.version) return 0;
  b.numberFormatWord = in.numberFormatWord;
  b.homeAngle = in.homeAngle;
  b.homeFormat = in.homeFormat;
  b.homeDigits = in.homeDigits;
  b.homeComplex = in.homeComplex;
  b.language = in.language;
  b.themeAccent = uint8_t((b.themeAccent & ~1u) | (in.themeAccent & 1u));
  b.flags = in.flags;
  b.fontSize = in.fontSize;
  b.bits = in.bits;
  b.base = in.base;
  b.homeSettingsBits = in.homeSettingsBits;
  CalcState::PublishSettings(core);
  CopySettingsToCas(core);
  return 1;
}

int32_t StoreReceivedProgram(CalcState* core, const char16_t* name, const char16_t* source) {
  int32_t old = CalcState::FindProgramIndex(core, name);
  if (old >= 0) CalcState::DeletePrograms(core, old, 0);
  auto* program = static_cast<ProgramRecord*>(MemAlloc(sizeof(ProgramRecord)));
  if (!program) return 0;
  ProgramInitFromFile(program, name, 0);
  CalcState::AddProgram(core, program);
  if (CalcState::FindProgramIndex(core, name) < 0) return 0;  // the list could not take it
  if (char16_t* text = WideDup(source ? source : u"")) CompileProgram(program, text, 0, 0, 0);
  return 1;
}

int32_t StoreReceivedApp(CalcState* core, const char16_t* name, const uint8_t* data, uint32_t bytes) {
  if (!g_services.findAppInstance || !g_services.appendAppFromFile || !g_services.removeAppKeepingFiles) return 0;
  // Three length-prefixed parts, each checked against what is left.
  const uint8_t* part[3];
  uint32_t length[3];
  uint64_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (bytes - at < 4) return 0;
    length[i] = ReadU32Be(data + at);
    at += 4;
    if (length[i] > bytes - at) return 0;
    part[i] = data + at;
    at += length[i];
  }
  // An app part without its whole header holds no app.
  if (length[0] < APP_FILE_HEADER_BYTES) return 0;
  // A built-in app is kept and takes the files under its own name, which may carry the mark the
  // sender left out; it must stay the app it is, or the list would lose it.
  CAppInstance* old = g_services.findAppInstance(core, name);
  CAppInstance* kept = old && CAppInstance::HasBuiltInName(old) ? old : nullptr;
  if (kept) {
    AppHeader received{};
    DecodeAppFileHeader(part[0], &received);
    const uint32_t own = kept->header.record ? kept->header.record->appIndex : kept->header.appIndex;
    if (received.appIndex != own) return 0;
  }
  // The files first, each by the store's safe save: a write that fails leaves the old app and its
  // files as they were.
  // A copy of the name: the old instance, whose name it may be, goes before the new one is made.
  char16_t fileName[APP_INSTANCE_NAME_UNITS];
  WideCopyN(fileName, kept ? kept->name : old ? old->name : name, APP_INSTANCE_NAME_UNITS);
  void* before = nullptr;
  const int32_t beforeBytes = ReadRecordFile(FILE_APP, fileName, &before, 0, nullptr, nullptr);
  int32_t written = WriteRecordFile(FILE_APP, fileName, part[0], int32_t(length[0]), nullptr, nullptr);
  if (written == 0 && length[1]) written = WriteRecordFile(FILE_APP_NOTE, fileName, part[1], int32_t(length[1]), nullptr, nullptr);
  if (written != 0) {
    // The note could not follow the app file: the app file as it was.
    if (beforeBytes >= 0) {
      WriteRecordFile(FILE_APP, fileName, before, beforeBytes, nullptr, nullptr);
    } else {
      FileDelete(FILE_APP, fileName);
    }
    MemFree(before);
    return 0;
  }
  MemFree(before);
  if (!length[1]) FileDelete(FILE_APP_NOTE, fileName);
  // Only now the old app goes: the built-in one drops what it had loaded, a copy leaves the list.
  CAppInstance* instance = kept;
  if (kept) {
    CAppInstance::Reload(kept);
  } else {
    if (old) g_services.removeAppKeepingFiles(core, old);
    instance = g_services.appendAppFromFile(core, fileName);
  }
  if (instance && length[2]) {
    if (char16_t* source = TextFromBytes(part[2], length[2])) CompileProgram(&instance->program, source, 0, 0, 0);
  }
  return 1;
}

int32_t DeleteObjectByName(CalcState* core, const char16_t* name, uint32_t type) {
  int32_t slot = LinkObjectSlot(type, name);
  switch (type) {
    case FILE_APP:
      RunInSystemView(core, DeleteAppAction, 0, name, 0, AppViewCode(core, name), -1, VIEW_CODE_APP_LIBRARY);
      break;
    case FILE_LIST:
      if (slot >= 0)
        RunInSystemView(core, DeleteListAction, uintptr_t(slot), name, 0, VIEW_CODE_LIST_CATALOG, -1,
                        VIEW_CODE_LIST_CATALOG);
      break;
    case FILE_MATRIX:
      if (slot >= 0)
        RunInSystemView(core, DeleteMatrixAction, uintptr_t(slot), name, 0, VIEW_CODE_MATRIX_CATALOG, -1,
                        VIEW_CODE_MATRIX_CATALOG);
      break;
    case FILE_NOTE:
      RunInSystemView(core, DeleteNoteAction, 0, name, 0, VIEW_CODE_NOTES_CHOOSER, VIEW_CODE_NOTE_EDITOR,
                      VIEW_CODE_NOTES_CHOOSER);
      break;
    case FILE_PROGRAM:
      RunInSystemView(core, DeleteProgramAction, 0, name, 0, VIEW_CODE_PROGRAM_CATALOG, VIEW_CODE_PROGRAM_EDITOR,
                      VIEW_CODE_PROGRAM_CATALOG);
      break;
    case FILE_COMPLEX_VARIABLE:
    case FILE_REAL_VARIABLE:
      if (slot >= 0) {
        if (type == FILE_REAL_VARIABLE) StoreLetterValue(core, slot, EmptyValue());
        else StoreComplexValue(core, slot, EmptyValue());
      }
      break;
    default: break;
  }
  return 1;
}

int32_t SendAllObjects(CalcState* core) {
  auto send = [](const char16_t* name, uint32_t type) {
    if (g_services.sendObject) g_services.sendObject(name, type, LINK_SEND_TIMEOUT_MS, 0, 0);
  };
  for (const char16_t* name : kSystemFiles) send(name, FILE_SYSTEM);
  char16_t name[3] = {};
  for (char16_t c = u'A'; c <= u'Z'; ++c) {
    name[0] = c;
    name[1] = 0;
    send(name, FILE_REAL_VARIABLE);
  }
  name[0] = THETA;
  send(name, FILE_REAL_VARIABLE);
  const struct { char16_t letter; uint32_t type; } digits[] = {
      {u'Z', FILE_COMPLEX_VARIABLE}, {u'L', FILE_LIST}, {u'M', FILE_MATRIX}};
  for (const auto& d : digits) {
    for (char16_t k = u'0'; k <= u'9'; ++k) {
      name[0] = d.letter;
      name[1] = k;
      name[2] = 0;
      send(name, d.type);
    }
  }
  for (int32_t i = 0; i < core->programCount; ++i) send(core->programs[i]->name, FILE_PROGRAM);
  for (int32_t i = 0; i < core->noteCount; ++i) send(core->notes[i].name, FILE_NOTE);
  send(kExamConfigsName, FILE_EXAM_CONFIGS);
  for (int32_t i = 0; core->appInstances && i < core->persistent.appEntryCount; ++i)
    if (core->appInstances[i]) send(core->appInstances[i]->name, FILE_APP);
  uint8_t end[LINK_HEADER_BYTES];
  BuildBackupEndMarker(end);
  if (g_services.sendPcLinkMessage) g_services.sendPcLinkMessage(end);
  return 1;
}

void BuildIdentityMessage(const CalcState* core, uint8_t out[IDENTITY_MESSAGE_BYTES]) {
  mirel::SystemRecord record;
  const char* osText = mirel::SystemRecordRead(&record) == 0 ? record.osText : "";
  char text[IDENTITY_OS_TEXT_BYTES] = {};
  std::memcpy(text, osText, IDENTITY_OS_TEXT_BYTES - 1);
  BuildIdentityMessage(core->persistent.name, text, out);
}
