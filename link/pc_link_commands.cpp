/*
 * Runs the commands that a computer sends over the link, one for each call of
 * ProcessPcLinkCommand, and only once all bytes of a command have arrived. Key codes go to the
 * message queue, short commands are carried out on the spot, and the others pass through
 * TakeMessage, which rebuilds header and payload in one buffer, to RunMessage and its handlers.
 * Clock, file, exam and settings work goes through the replaceable g_services table. InstallPcLink
 * connects all this to the core's hooks.
 */
#include "link/pc_link_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/examclock/factoryrecord.h"
#include "core/exammode.h"
#include "core/filestore.h"
#include "core/langtext.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/receiveobject.h"
#include "core/memory.h"
#include "core/persistance.h"
#include "core/power/power.h"
#include "core/programs/appinstance.h"
#include "core/programs/storedtext.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "core/testmode.h"
#include "link/communication.h"
#include "link/xfer.h"
#include "numbers/timecalc.h"
#include "ui/display/desktop.h"
#include "ui/services/remoteinput.h"
#include "ui/services/screencapture.h"
#include "ui/services/screentransfer.h"

namespace {

// The commands with a header and payload are run by RunMessage; ProcessPcLinkCommand handles the
// last three itself from the command byte alone.
constexpr uint8_t CMD_SET_CLOCK = 0xE7;
constexpr uint8_t CMD_SYSTEM_ACTION = 0xE8;
constexpr uint8_t CMD_EXAM = 0xEA;
constexpr uint8_t CMD_DELETE = 0xEB;
constexpr uint8_t CMD_ACTION_LIST = 0xEC;
constexpr uint8_t CMD_TEXT = 0xEE;
constexpr uint8_t CMD_CHAT = 0xF2;
constexpr uint8_t CMD_POLL = 0xF3;
constexpr uint8_t CMD_NAME = 0xF4;
constexpr uint8_t CMD_OBJECT = 0xF7;
constexpr uint8_t CMD_REQUEST = 0xF8;
constexpr uint8_t CMD_SEND_ALL = 0xF9;
constexpr uint8_t CMD_IDENTIFY = 0xFA;
constexpr uint8_t CMD_PING = 0xFF;
constexpr uint32_t OBJECT_HEAD_BYTES = 4;  // type, name length, check word
// Leaves one unit of the name field for the terminating zero.
constexpr uint32_t CALCULATOR_NAME_MAX = CALCULATOR_NAME_UNITS - 1;
constexpr int32_t VIEW_CODE_HOME_SETTINGS = 1;

// Constant-initialised, so that an installer running from a static initialiser keeps its entries.
constexpr PcLinkCommandServices CORE_SERVICES{SetSystemDate,       SetClockTime,          GetCurrentTime,
                                              ArchiveDeviceRequest, DeleteAllFiles,        SaveExamBlock,
                                              StartExamMode,       CalcState::ResetPowerState, WriteSystemSettings,
                                              CalcState::SaveCalcSettings, nullptr, nullptr, nullptr};
// The last three entries start as null, and the chat and poll handlers answer 0 until
// InstallClassroomLinkEntries fills them.
PcLinkCommandServices g_services = CORE_SERVICES;

void SetDesktopUnchangedFlag(int32_t on) {
  if (gDesktop) gDesktop->SetFlags(DESKTOP_UNCHANGED, on);
}

bool IoLocked() { return IsDisabledByExamMode(EXAM_FEATURE_IO) != 0; }

const void* ViewRecord(int32_t code) {
  return Startup().specialViewRecord ? Startup().specialViewRecord(code) : nullptr;
}

// Reads the lowest byte first and one at a time, so p needs no alignment: the bytes 2C 01 followed
// by six zeros give 300.
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The object layout of a message payload, every length within the payload.
struct ObjectHead {
  // The name and data pointers lead into the message itself, so a head is usable only while that
  // buffer lives.
  uint8_t type;
  uint32_t nameBytes;
  const uint8_t* name;
  const uint8_t* data;
  uint32_t dataBytes;
};
// The message must hold its header plus length bytes. With length 20 and a name of 6 bytes, 20 - 4
// - 6 leaves 10 bytes of data.
bool ReadObjectHead(const uint8_t* message, uint32_t length, ObjectHead* head) {
  if (length < OBJECT_HEAD_BYTES) return false;
  const uint8_t* payload = message + LINK_HEADER_BYTES;
  const uint32_t n = payload[1];
  // Tested before the subtraction below, which would otherwise wrap to a huge data size.
  if (n > FILE_MESSAGE_NAME_MAX_BYTES || OBJECT_HEAD_BYTES + n > length) return false;
  head->type = payload[0];
  head->nameBytes = n;
  head->name = payload + OBJECT_HEAD_BYTES;
  head->data = head->name + n;
  head->dataBytes = length - OBJECT_HEAD_BYTES - n;
  return true;
}

// Reads the check word without testing the length, so callers first make sure that the payload
// holds an object head.
bool CheckWordRight(const uint8_t* message) {
  const uint16_t stored = uint16_t(message[FILE_MESSAGE_CHECK_WORD] | message[FILE_MESSAGE_CHECK_WORD + 1] << 8);
  return ComputeCheckWord(message) == stored;
}

// The name of the object layout as a terminated heap text (whole UTF-16 units); null for none.
char16_t* HeadName(const ObjectHead& head) {
  // An odd last byte is dropped, so 7 bytes give 3 units. The caller frees the text with MemFree.
  return head.nameBytes >= 2 ? TextFromBytes(head.name, head.nameBytes & ~1u) : nullptr;
}

// year − 2000, month, day, hour, minute, second: refused unless a real date and time.
bool SetDateAndTime(const uint8_t* b) {
  // Everything is tested before anything is set, so a bad time cannot leave a new date behind. The
  // bytes 24, 2, 29, 12, 30, 0 set 29 February 2024, 12:30:00.
  const int32_t year = 2000 + b[0], month = b[1], day = b[2];
  if (!IsValidDate(day, month, year, nullptr) || b[3] > 23 || b[4] > 59 || b[5] > 59) return false;
  g_services.setSystemDate(uint16_t(year), uint16_t(month), uint16_t(day));
  g_services.setClockTime(b[3], b[4], b[5]);
  return true;
}

// The same test as in SetDateAndTime without the setting, for a caller that must know the answer
// before it changes other state.
bool DateAndTimeValid(const uint8_t* b) {
  return IsValidDate(b[2], b[1], 2000 + b[0], nullptr) && b[3] <= 23 && b[4] <= 59 && b[5] <= 59;
}

int32_t SetClock(const uint8_t* message, uint32_t length) {
  // The length is tested before the check word is read. The date is expected right after the
  // object head, with no name between them.
  if (IoLocked() || length < OBJECT_HEAD_BYTES + PC_LINK_DATE_BYTES || !CheckWordRight(message)) return 0;
  return SetDateAndTime(message + LINK_HEADER_BYTES + OBJECT_HEAD_BYTES) ? 1 : 0;
}

int32_t SystemAction(CalcState* core, const uint8_t* message, uint32_t length) {
  ObjectHead head;
  // The order matters: the head is read before its data size is used, and the check word comes
  // last. The first data byte then picks the action, and an unknown one answers 0.
  if (IoLocked() || !ReadObjectHead(message, length, &head) || head.dataBytes < 1 || !CheckWordRight(message)) return 0;
  switch (head.data[0]) {
    case 0: g_services.archiveDeviceRequest(ARCHIVE_REQUEST_RESET); return 1;
    case 1: g_services.deleteAllFiles(0, core->persistent); return 1;
    case 2: g_services.deleteAllFiles(1, core->persistent); return 1;
    case 3: g_services.archiveDeviceRequest(ARCHIVE_REQUEST_103); return 1;
    default: return 0;
  }
}

// Nothing is changed until both the length and the date have passed, so a refused message leaves
// the old exam block in place.
int32_t ExamConfiguration(CalcState* core, const uint8_t* message, uint32_t length) {
  if (length < EXAM_LINK_PAYLOAD_BYTES) return 0;
  const uint8_t* block = message + LINK_HEADER_BYTES;
  const uint8_t* date = block + EXAM_BLOCK_BYTES;
  if (!DateAndTimeValid(date)) return 0;
  std::memcpy(core->examBlock, block, EXAM_BLOCK_BYTES);
  // The clock is set before the end time is worked out, because that sum uses the current time.
  SetDateAndTime(date);
  uint8_t* end = core->examBlock + EXAM_BLOCK_END_TIME;
  // The end time arrives relative to now and is made absolute: 7200 at clock value 1000000 becomes
  // 1007200.
  Put64(end, Get64(end) + g_services.currentTime());
  // Saved after the sum, so the stored block holds the absolute end.
  g_services.saveExamBlock(core);
  if (core->examBlock[EXAM_BLOCK_IN_FORCE]) {
    g_services.startExamMode(core);
  } else {
    g_services.resetPowerState(core);
  }
  // The focused view takes the change: it is entered again.
  CalcState::RunInView(core, nullptr, 0, nullptr, 0, -2, -2, core->viewAction);
  return 1;
}

int32_t DeleteObject(CalcState* core, const uint8_t* message, uint32_t length) {
  ObjectHead head;
  if (IoLocked() || !ReadObjectHead(message, length, &head) || !CheckWordRight(message)) return 0;
  char16_t* name = HeadName(head);
  // An object without a name is refused.
  if (!name) return 0;
  const int32_t result = DeleteObjectByName(core, name, head.type);
  MemFree(name);
  return result;
}

// While the exam refuses remote input the text is dropped, yet the answer is 1, as it is when no
// window has the focus.
int32_t TypeText(const uint8_t* payload, uint32_t length) {
  if (RemoteRefusedByExam()) return 1;
  // One zero unit more than the text needs, so it is always terminated: 5 bytes give 2 units and
  // the zero.
  std::vector<char16_t> text(length / 2 + 1, 0);
  for (uint32_t i = 0; i < length / 2; ++i) text[i] = char16_t(payload[2 * i] | payload[2 * i + 1] << 8);
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (focus) {
    WindowEvent event = MakeTextEvent(text.data());
    focus->OnText(&event);
  }
  return 1;
}

int32_t ChatMessage(CalcState* core, const uint8_t* payload, uint32_t length) {
  if (!g_services.addChatMessage) return 0;
  // Zero-filled beyond the payload's whole units (a half unit at an odd end is dropped), so that
  // the text ends even when the peer left out its end.
  const size_t whole = size_t(length) & ~size_t(1);
  // Room for one terminating unit: a length of 5 gives 4 text bytes in a block of 6.
  const size_t bytes = whole + 2;
  auto* text = static_cast<char16_t*>(MemAlloc(bytes));
  if (!text) return 0;
  std::memset(text, 0, bytes);
  std::memcpy(text, payload, whole);
  // The text is not freed here after the call; it is left to the service.
  g_services.addChatMessage(core, text, 0);
  return 1;
}

// RunInView calls this with the record passed as a number. The calculator state comes from the
// global, as the parameters do not carry it.
int32_t InstallPollAction(uintptr_t record, const char16_t*, uintptr_t) {
  return g_services.setCurrentPoll(gCalcState, reinterpret_cast<void*>(record));
}

int32_t ClassPoll(CalcState* core, const uint8_t* message, uint32_t length) {
  ObjectHead head;
  // Both services are needed: one makes the record, and InstallPollAction calls the other without
  // testing it.
  if (!g_services.parsePollRecord || !g_services.setCurrentPoll) return 0;
  if (!ReadObjectHead(message, length, &head) || head.dataBytes < 1 || !CheckWordRight(message)) return 0;
  if (head.data[0] & 1) return 0;
  void* record = g_services.parsePollRecord(head.data, head.dataBytes);
  if (!record) return 0;
  int32_t result = CalcState::RunInView(core, InstallPollAction, reinterpret_cast<uintptr_t>(record), nullptr, 0,
                                        VIEW_CODE_POLL, -1, ViewRecord(VIEW_CODE_POLL));
  // The size is tested before the flags byte is read. When the refresh flag is set, the answer is
  // that of the second run.
  if (head.dataBytes > POLL_FLAGS_BYTE && (head.data[POLL_FLAGS_BYTE] & POLL_FLAG_REFRESH))
    result = CalcState::RunInView(core, nullptr, 0, nullptr, 0, -2, -1, core->viewAction);
  return result;
}

int32_t SetCalculatorName(CalcState* core, const uint8_t* message, uint32_t length) {
  ObjectHead head;
  if (IoLocked() || !ReadObjectHead(message, length, &head)) return 0;
  char16_t* name = core->persistent.name;
  // A longer name is cut to fit, and the loop below zeroes the rest, so no units of the old name
  // remain and the text always ends.
  const uint32_t units = std::min<uint32_t>(head.nameBytes / 2, CALCULATOR_NAME_MAX);
  for (uint32_t i = 0; i < units; ++i) name[i] = char16_t(head.name[2 * i] | head.name[2 * i + 1] << 8);
  for (uint32_t i = units; i < CALCULATOR_NAME_UNITS; ++i) name[i] = 0;
  g_services.writeSystemSettings(core->persistent);
  CalcState::RunInView(core, nullptr, 0, nullptr, 0, VIEW_CODE_HOME_SETTINGS, -1, ViewRecord(VIEW_CODE_HOME_SETTINGS));
  g_services.saveCalcSettings(core);
  return 1;
}

int32_t ObjectRequest(const uint8_t* message, uint32_t length) {
  ObjectHead head;
  if (IoLocked() || !ReadObjectHead(message, length, &head)) return 0;
  // The text must live until SendObject has returned, so it is freed on the common way out,
  // refused or sent.
  char16_t* name = HeadName(head);
  if (!name) return 0;
  // The core's rule for received names: no paths, no other files than its own.
  const int32_t result =
      LinkObjectNameAllowed(head.type, name) ? SendObject(name, head.type, PC_LINK_DEFAULT_TIMEOUT_MS, 1, 0) : 0;
  MemFree(name);
  return result;
}

// ProcessPcLinkCommand has already marked the desktop as unchanged. Most commands here clear that
// mark before they run; the action list and the object request leave it set.
int32_t RunMessage(CalcState* core, uint8_t command, const uint8_t* message, uint32_t length) {
  const uint8_t* payload = message + LINK_HEADER_BYTES;
  switch (command) {
    case CMD_SET_CLOCK: SetDesktopUnchangedFlag(0); return SetClock(message, length);
    case CMD_SYSTEM_ACTION: SetDesktopUnchangedFlag(0); return SystemAction(core, message, length);
    case CMD_EXAM: SetDesktopUnchangedFlag(0); return ExamConfiguration(core, message, length);
    case CMD_DELETE: SetDesktopUnchangedFlag(0); return DeleteObject(core, message, length);
    case CMD_ACTION_LIST: return RemoteKeyBuffer(payload, length);
    case CMD_TEXT: SetDesktopUnchangedFlag(0); return TypeText(payload, length);
    case CMD_CHAT: SetDesktopUnchangedFlag(0); return ChatMessage(core, payload, length);
    case CMD_POLL: SetDesktopUnchangedFlag(0); return ClassPoll(core, message, length);
    case CMD_NAME: SetDesktopUnchangedFlag(0); return SetCalculatorName(core, message, length);
    case CMD_OBJECT:
      SetDesktopUnchangedFlag(0);
      // ReceiveObject gets the size with the header included, widened before the addition so that
      // it cannot wrap.
      return IoLocked() ? 0 : ReceiveObject(core, message, size_t(length) + LINK_HEADER_BYTES);
    case CMD_REQUEST: return ObjectRequest(message, length);
    default: return 0;
  }
}

// The rest of a message whose command byte was read; whole is the bytes it takes in the queue.
int32_t TakeMessage(CalcState* core, uint8_t command, uint32_t whole) {
  const PcLinkIo& io = CurrentPcLinkIo();
  uint8_t header[LINK_HEADER_BYTES] = {command};
  const uint32_t headerBytes = std::min<uint32_t>(whole, LINK_HEADER_BYTES);
  // The command byte was read by the caller, so one byte less is asked for. The caller also made
  // sure that whole is not zero.
  const int32_t got = io.read(header + 1, int32_t(headerBytes - 1));
  const bool complete = got == int32_t(headerBytes - 1) && headerBytes == LINK_HEADER_BYTES;
  // The second byte is judged only if it was really read; a wrong one means an incompatible peer,
  // and the user is told.
  if (got >= 1 && header[1] != LINK_HEADER_ONE) {
    if (Startup().showTextMessageBox)
      Startup().showTextMessageBox(GetLangString(LangTextId(0, TEXT_LINK_INCOMPATIBLE)));
    return 0;
  }
  // A length that would not fit was taken as its header alone.
  if (!complete || whole < LINK_HEADER_BYTES || uint64_t(LinkMessageLength(header)) + LINK_HEADER_BYTES != whole)
    return 0;
  const uint32_t length = whole - LINK_HEADER_BYTES;
  // Small messages use the stack and larger ones the heap; the release at the end tells them apart
  // by the pointer.
  uint8_t fixed[PC_LINK_FIXED_BUFFER];
  uint8_t* message = whole <= PC_LINK_FIXED_BUFFER ? fixed : static_cast<uint8_t*>(MemAlloc(whole));
  if (!message) {
    DiscardPcLink(length);  // skipped whole: none of it runs as the next command
    return 0;
  }
  // The header goes in front again because the handlers and the check word expect the message from
  // its first byte.
  std::memcpy(message, header, LINK_HEADER_BYTES);
  int32_t result = 0;
  // An empty payload runs whatever the read answers, since there is nothing to wait for.
  if (io.read(message + LINK_HEADER_BYTES, int32_t(length)) == int32_t(length) || length == 0)
    result = RunMessage(core, command, message, length);
  if (message != fixed) MemFree(message);
  return result;
}

// A short command's argument: false when it did not come with it.
bool Argument(uint32_t whole, uint8_t* argument) {
  // With no second byte nothing is read, so the first byte of the next command is not taken as the
  // argument.
  return whole >= 2 && CurrentPcLinkIo().read(argument, 1) == 1;
}

}  // namespace

const PcLinkCommandServices& CurrentPcLinkCommandServices() { return g_services; }

// The table is copied, so the caller's may go away. Null restores the core's own entries and so
// also removes the three classroom entries.
void SetPcLinkCommandServices(const PcLinkCommandServices* services) {
  g_services = services ? *services : CORE_SERVICES;
}

// Only these three entries change; a null turns its feature off.
void InstallClassroomLinkEntries(void (*addChatMessage)(CalcState*, char16_t*, int32_t),
                                 void* (*parsePollRecord)(const uint8_t*, uint32_t),
                                 int32_t (*setCurrentPoll)(CalcState*, void*)) {
  g_services.addChatMessage = addChatMessage;
  g_services.parsePollRecord = parsePollRecord;
  g_services.setCurrentPoll = setCurrentPoll;
}

// Answers 0 when nothing whole is waiting or the command failed. One call takes one command from
// the queue.
int32_t ProcessPcLinkCommand(CalcState* core) {
  if (!core) return 0;
  // Held to the end of the command, so that the size found below and the bytes read later belong
  // together. Being recursive, it can be taken again by the same thread in a called function.
  std::lock_guard<std::recursive_mutex> hold(PcLinkQueueLock());
  const PcLinkIo& io = CurrentPcLinkIo();
  // 1. Only a command that has all arrived.
  const uint32_t whole = WholePcLinkCommand();
  if (!whole) return 0;
  // 2.
  SetDesktopUnchangedFlag(1);
  CancelPowerOffTimer(core);
  // 3.
  uint8_t command = 0;
  // Nothing more is known of the command if this read fails, so only the transfer byte is cleared.
  if (io.read(&command, 1) != 1) {
    ClearScreenTransferByte();
    return 0;
  }
  // 4.
  int32_t result = 0;
  bool flush = true;
  uint8_t argument = 0;
  // Low values are key codes and are posted as key events. A key refused by the exam answers 1, as
  // if handled; without a queue the answer is 0.
  if (command <= PC_LINK_LAST_KEY) {
    result = RemoteRefusedByExam() ? 1
             : gMessageQueue       ? (MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, command) ? 1 : 0)
                                   : 0;
  } else {
    switch (command) {
      case REMOTE_RESET_SETTINGS:
        SetDesktopUnchangedFlag(0);
        result = Argument(whole, &argument) ? RemoteResetSettings(argument) : 0;
        break;
      case REMOTE_RESET_APP:
        SetDesktopUnchangedFlag(0);
        if (!RemoteRefusedByExam() && core->currentApp) CAppInstance::Reset(core->currentApp);
        result = 1;
        // Keeps the screen transfer byte and skips the flush at the end; sending all objects and
        // the focused text do the same.
        flush = false;
        break;
      case REMOTE_PICK:
        SetDesktopUnchangedFlag(0);
        result = Argument(whole, &argument) ? RemotePick(argument) : 0;
        break;
      case CMD_SEND_ALL:
        result = IoLocked() ? 0 : SendAllObjects(core);
        flush = false;
        break;
      case CMD_IDENTIFY: {
        uint8_t identity[IDENTITY_MESSAGE_BYTES];
        BuildIdentityMessage(core, identity);
        result = SendPcLinkMessage(identity);
        break;
      }
      case REMOTE_FOCUS_TEXT:
        result = SendFocusText();
        flush = false;
        break;
      case REMOTE_CAPTURE:
        SetDesktopUnchangedFlag(1);
        if (Argument(whole, &argument)) {
          CaptureScreen(argument);
          result = 1;
        }
        break;
      case CMD_PING: {
        // The answer is a single bare byte without a message header, and the result is 1 whether
        // or not it could be sent.
        const uint8_t answer = PC_LINK_PING_ANSWER;
        SendPcLinkData(&answer, 1);
        result = 1;
        break;
      }
      default: result = TakeMessage(core, command, whole); break;
    }
  }
  NotePcLinkQueueSeen();
  if (flush) {
    ClearScreenTransferByte();
    io.flush();
  }
  return result;
}

namespace {

// Builds the message, sends it and frees it here. With length 0 the payload is not touched, so it
// may then be null.
int32_t SendWholeMessage(uint8_t command, const uint8_t* payload, uint32_t length) {
  uint8_t* message = NewLinkMessage(command, length);
  if (!message) return 0;
  if (length) std::memcpy(message + LINK_HEADER_BYTES, payload, length);
  const int32_t sent = SendPcLinkMessage(message);
  MemFree(message);
  return sent;
}

// Fits the core's hook, which has no parameters, and answers 0 while there is no calculator state.
int32_t ExecuteCommand() { return gCalcState ? ProcessPcLinkCommand(gCalcState) : 0; }

}  // namespace

// The links and object services are read, changed and written back, so entries set by others
// remain. The core's hook takes a command with its payload, while the object service takes a
// finished message, hence two different senders.
void InstallPcLink() {
  CoreLinks links = Links();
  links.linkDataAvailable = PcLinkCommandWaiting;
  links.linkExecuteCommand = ExecuteCommand;
  links.sendPcLinkMessage = SendWholeMessage;
  InstallCoreLinks(links);
  LinkObjectServices objects = GetLinkObjectServices();
  objects.sendObject = SendObject;
  objects.sendPcLinkMessage = SendPcLinkMessage;
  SetLinkObjectServices(&objects);
  MutableExamModeServices()->checkLinkAdapter = LinkAdapterPresent;
}
