/*
 * Packs one named calculator object into a file message and sends it over the computer link.
 * SendObject first decides whether an open editor must be left; if so, it hands the send to
 * CalcState::RunInView, whose action comes back through SendObjectLater with deferral switched
 * off. Otherwise the object's bytes are gathered from the calculator state or its stored files,
 * copied behind the message header, given a check word and sent. The remaining functions test for
 * a computer link and send the current app on request.
 */
#include "link/xfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/filestore.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/receiveobject.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "language/program/program.h"
#include "language/stream/valuestream.h"
#include "link/communication.h"
#include "link/connection.h"
#include "numbers/values.h"
#include "ui/gfx/icons.h"

namespace {

constexpr int32_t VIEW_CODE_HOME = 0;
constexpr int32_t VIEW_CODE_HOME_SETTINGS = 1;  // where the exam configurations are edited

// A heap block of the whole file (null for an empty one) and its size; false when it cannot be read.
struct FileBytes {
  // Owned by this struct and freed with it, so a FileBytes must not be copied: both copies would
  // free the same block.
  void* bytes = nullptr;
  uint32_t size = 0;
  ~FileBytes() { MemFree(bytes); }
};
// Only a negative count is a failure; zero is a readable, empty file.
bool ReadWholeFile(uint32_t type, const char16_t* name, FileBytes* out) {
  const int32_t n = ReadRecordFile(type, name, &out->bytes, 0, nullptr, nullptr);
  if (n < 0) return false;
  out->size = uint32_t(n);
  return true;
}

void PutU32Be(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Writes each unit low byte first, unlike the big-endian sizes of PutU32Be: U+0041 becomes 41 00.
// No terminator is added.
void PutText(uint8_t* p, const char16_t* text, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    p[2 * i] = uint8_t(text[i]);
    p[2 * i + 1] = uint8_t(text[i] >> 8);
  }
}

// The object's data, gathered before the message is built.
struct ObjectData {
  uint32_t type = 0;
  std::vector<uint8_t> bytes;  // all of it, for the types that are small or read from files
};

// A null value gives an empty stream, which a nonzero fixed then fills with zeros. Longer streams
// are cut: 40 bytes with fixed 16 keep the first 16. Fixed 0 leaves the length alone.
bool ValueBytes(const CalcValue* value, uint32_t fixed, std::vector<uint8_t>* out) {
  const uint32_t size = value ? ValueStorageSize(value) : 0;
  std::vector<uint8_t> stream(size);
  if (size) WriteValueToStream(value, stream.data());
  if (fixed) stream.resize(fixed, 0);  // the leading bytes of the stored value
  *out = std::move(stream);
  return true;
}

bool AppBytes(CalcState* core, const char16_t* name, std::vector<uint8_t>* out) {
  const auto find = GetLinkObjectServices().findAppInstance;
  CAppInstance* app = find ? find(core, name) : nullptr;
  if (!app) return false;
  // The stored files must be what the app holds now.
  CAppInstance::LoadState(app);
  // Set whatever the flags were before, because the files read below have to come from this Flush.
  app->flags |= APP_FLAG_STATE_CHANGED;
  CAppInstance::Flush(app);
  FileBytes file, note;
  if (!ReadWholeFile(FILE_APP, app->name, &file)) return false;
  // A missing note is no failure, unlike a missing app file: its part is sent with size 0.
  if (!ReadWholeFile(FILE_APP_NOTE, app->name, &note)) note.size = 0;
  const char16_t* source = ProgramGetSource(&app->program);
  const uint32_t sourceBytes = source ? uint32_t(2 * WideLength(source)) : 0;
  // Three parts, each a 4-byte size and its bytes. A 10-byte file, no note and 3 units of source
  // take 12 + 10 + 0 + 6 = 28 bytes, with the sizes at offsets 0, 14 and 18.
  out->assign(size_t(SEND_APP_DATA_SIZES) + file.size + note.size + sourceBytes, 0);
  uint8_t* p = out->data();
  PutU32Be(p, file.size);
  if (file.size) std::memcpy(p + 4, file.bytes, file.size);
  p += 4 + file.size;
  PutU32Be(p, note.size);
  if (note.size) std::memcpy(p + 4, note.bytes, note.size);
  p += 4 + note.size;
  PutU32Be(p, sourceBytes);
  if (sourceBytes) PutText(p + 4, source, sourceBytes / 2);
  return true;
}

// Step 1: the object and its data; false when there is none to send.
bool GatherObject(CalcState* core, const char16_t* name, uint32_t type, std::vector<uint8_t>* out) {
  // Computed for all types but used only by lists, matrices and variables, which must reject a
  // negative slot before indexing with it.
  const int32_t slot = LinkObjectSlot(type, name);
  switch (type) {
    case FILE_SYSTEM:
    case FILE_EXAM_CONFIGS: {
      FileBytes file;
      if (!ReadWholeFile(type, name, &file)) return false;
      const auto* bytes = static_cast<const uint8_t*>(file.bytes);
      out->assign(bytes, bytes + file.size);
      return true;
    }
    case FILE_APP: return AppBytes(core, name, out);
    case FILE_LIST:
    case FILE_MATRIX:
      if (slot < 0) return false;
      return ValueBytes(type == FILE_LIST ? core->lists[slot] : core->matrices[slot], 0, out);
    case FILE_NOTE: {
      const int32_t index = CalcState::FindNote(core, name);
      const char16_t* text = index >= 0 ? NoteLoadText(core, index) : nullptr;
      if (!text) return false;
      // The entry's size counts the whole record; never past the loaded text's terminator.
      const size_t bytes = std::min<size_t>(core->notes[index].size, 2 * WideLength(text));
      // An odd size leaves a zero byte at the end: 7 bytes of a longer text hold three units and
      // one zero.
      out->assign(bytes, 0);
      PutText(out->data(), text, bytes / 2);
      return true;
    }
    case FILE_PROGRAM: {
      const int32_t index = CalcState::FindProgramIndex(core, name);
      if (index < 0) return false;
      const char16_t* source = ProgramGetSource(core->programs[index]);
      // A program that exists without source is sent as an empty object; only an unknown name
      // fails.
      const size_t units = source ? WideLength(source) : 0;
      out->assign(2 * units, 0);
      if (units) PutText(out->data(), source, units);
      return true;
    }
    case FILE_COMPLEX_VARIABLE:
      if (slot < 0) return false;
      return ValueBytes(core->valueTable[VALUE_SLOT_COMPLEX_FIRST + slot], SEND_COMPLEX_BYTES, out);
    case FILE_REAL_VARIABLE:
      if (slot < 0) return false;
      return ValueBytes(core->valueTable[VALUE_SLOT_REAL_FIRST + slot], SEND_REAL_BYTES, out);
    default: return false;
  }
}

bool ExamInForce(const CalcState* core) { return core->examBlock[0] != 0 || PendingExamBlockInForce(); }

// Fits SendObjectLater to the action signature RunInView takes; the type travels as a uintptr_t
// and the last argument is ignored.
int32_t SendLaterAction(uintptr_t type, const char16_t* name, uintptr_t) { return SendObjectLater(uint32_t(type), name); }

const void* ViewRecord(int32_t code) {
  return Startup().specialViewRecord ? Startup().specialViewRecord(code) : nullptr;
}

bool CurrentViewIs(int32_t code) { return Links().isCurrentViewAction && Links().isCurrentViewAction(code); }

// Step 2: the view pair (and the view that is switched to) whose editor must be left first;
// false when the object has no editor to leave.
bool DeferralOf(CalcState* core, uint32_t type, const char16_t* name, int32_t* a, int32_t* b, int32_t* to) {
  *b = -1;
  switch (type) {
    case FILE_NOTE: *a = VIEW_CODE_NOTE_EDITOR, *to = VIEW_CODE_NOTES_CHOOSER; return true;
    case FILE_PROGRAM: *a = VIEW_CODE_PROGRAM_EDITOR, *to = VIEW_CODE_PROGRAM_CATALOG; return true;
    case FILE_EXAM_CONFIGS: *a = VIEW_CODE_HOME_SETTINGS, *to = VIEW_CODE_HOME; return true;
    case FILE_APP: {
      const bool current = core->currentApp && CAppInstance::MatchesName(core->currentApp, name);
      const bool appView = core->viewAction && core->viewAction->appIndex >= 0;
      // An app that is not the current one, or is current while none of these views is shown,
      // needs no deferral and is sent at once.
      if (!current || !(appView || CurrentViewIs(VIEW_CODE_PROGRAM_CATALOG) || CurrentViewIs(VIEW_CODE_PROGRAM_EDITOR)))
        return false;
      *a = *b = -2, *to = VIEW_CODE_APP_LIBRARY;
      return true;
    }
    default: return false;
  }
}

}  // namespace

int32_t SendObject(const char16_t* name, uint32_t type, uint32_t timeoutMs, int32_t, int32_t noDefer) {
  CalcState* core = gCalcState;
  if (!core || !name || !*name) return 0;
  // Tested before the deferral, so a refused send does not make the user leave the editor. The
  // deferred call passes here again and catches an exam that began meanwhile.
  if (type == FILE_EXAM_CONFIGS && ExamInForce(core)) return 0;
  // 2.
  int32_t a, b, to;
  // Comes before the gathering, since data packed now would miss what the editor stores on
  // leaving. The deferred call sets noDefer, which keeps it from deferring again. a, b and to are
  // all set only when DeferralOf returns true.
  if (!noDefer && DeferralOf(core, type, name, &a, &b, &to)) {
    const void* record = ViewRecord(to);
    if (!record) a = b = -1;  // no view to leave for: sent at once
    return CalcState::RunInView(core, SendLaterAction, type, name, 0, a, b, record);
  }
  // 1.
  std::vector<uint8_t> data;
  if (!GatherObject(core, name, type, &data)) return 0;
  // 3.
  size_t size = 0;
  uint8_t* message = BuildFileMessage(name, uint8_t(type), uint32_t(data.size()), &size);
  if (!message) return 0;
  // The data starts right behind the name: a length byte of 8 puts it 8 bytes past
  // FILE_MESSAGE_NAME. It must be in place before the check word is stored.
  if (!data.empty()) std::memcpy(message + FILE_MESSAGE_NAME + message[FILE_MESSAGE_NAME_LENGTH], data.data(), data.size());
  // 4.
  StoreCheckWord(message);
  // The link takes a signed length, so a larger message is not sent and counts as 0 bytes.
  const int32_t sent = size <= size_t(INT32_MAX) ? SendPcLinkData(message, int32_t(size), timeoutMs) : 0;
  MemFree(message);
  // A partial send is a failure: 500 of 600 bytes returns 0.
  return size > 0 && sent == int32_t(size) ? 1 : 0;
}

int32_t SendObjectLater(uint32_t type, const char16_t* name) {
  return SendObject(name, type, PC_LINK_DEFAULT_TIMEOUT_MS, 1, 1);
}

int32_t LinkAdapterPresent() {
  CLinkManager* link = GetCurrentLink();
  return link && link->GetLinkType() == LINK_TYPE_COMPUTER ? 1 : 0;
}

int32_t CheckLinkAdapter() {
  if (LinkAdapterPresent()) return 1;
  // Without the message box hook the answer is still 0, just silent.
  if (Startup().showTextMessageBox) Startup().showTextMessageBox(GetLangString(LangTextId(0, TEXT_USB_ERROR)));
  return 0;
}

int32_t DefaultSendProducer() {
  CalcState* core = gCalcState;
  const bool appView = core && core->currentApp && core->viewAction && core->viewAction->appIndex >= 0;
  // Testing appView first keeps the USB message away when there is no app to send. With an app but
  // no link, that message is the only report, as the error icon below is for the case without an
  // app view.
  if (appView && CheckLinkAdapter()) {
    core->linkRequestPending = 1;
    // Deferral stays allowed here, because the app being sent is the one whose view is open.
    return SendObject(core->currentApp->name, FILE_APP, SEND_CURRENT_APP_TIMEOUT_MS, 1, 0);
  }
  if (!appView) FlashErrorIcon();
  return 0;
}
