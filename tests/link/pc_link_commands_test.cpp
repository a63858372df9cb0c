// The computer-link command processor on a link queue of its own, against messages built by the
// computer peer (tests/tools/pclink.py) from the protocol tables.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "fake_link_queue.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/exammode.h"
#include "core/testmode.h"
#include "core/filetype.h"
#include "core/langtext.h"
#include "core/filestore.h"
#include "core/programs/notes.h"
#include "core/linkobjects/linkcommands.h"
#include "core/linkobjects/filemessage.h"
#include "core/linkobjects/receiveobject.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "language/stream/valuestream.h"
#include "link/communication.h"
#include "link/pc_link_commands.h"
#include "link/xfer.h"
#include "ui/display/desktop.h"
#include "ui/services/memoryactions.h"
#include "ui/services/screentransfer.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "platform/mirel/mirel_host.h"
#include "tests/core/programstore_fixture.h"

namespace linktest {
namespace {

using Bytes = std::vector<uint8_t>;


// ---- Recording doubles of what the commands call ----
struct Calls {
  // Names of the doubled service calls in the order they came, so that a test can check sequence
  // as well as presence, as with "seal" before "start".
  std::vector<std::string> log;
  std::vector<std::u16string> chats;
  std::vector<Bytes> polls;
  std::vector<std::u16string> boxes;
  // Holds just the keys that reached the queue's hook. Keys still waiting in the queue are not
  // here; PostedKeys() joins the two.
  std::vector<uint32_t> dispatchedKeys;
  int linkIcons = 0;
};
// The doubles are lambdas without captures, stored as plain functions, so they have no object to
// write to and reach their record through this one static instance. SetUp replaces its contents,
// which keeps one test's calls out of the next.
Calls& C() {
  static Calls calls;
  return calls;
}
// Starts from the services currently set and overrides some of them, so a service without a double
// here keeps its current function. Each double logs its call in place of the real effect.
PcLinkCommandServices Recording() {
  PcLinkCommandServices s = CurrentPcLinkCommandServices();
  s.archiveDeviceRequest = [](uint32_t code) { C().log.push_back("archive " + std::to_string(code)); };
  s.deleteAllFiles = [](int flag, const PersistentBlock&) { C().log.push_back("delete " + std::to_string(flag)); };
  s.saveExamBlock = [](CalcState*) { C().log.push_back("seal"); };
  s.startExamMode = [](CalcState*) { C().log.push_back("start"); };
  s.resetPowerState = [](CalcState*) { C().log.push_back("reset"); };
  s.writeSystemSettings = [](const PersistentBlock&) -> int {
    C().log.push_back("write settings");
    return 0;
  };
  s.saveCalcSettings = [](CalcState*) -> int32_t {
    C().log.push_back("save calc.settings");
    return 0;
  };
  // A fixed time makes results that depend on "now" exact: an exam block with end time 100 must
  // end up holding 1000100.
  s.currentTime = []() -> uint64_t { return 1000000; };
  // The text belongs to this function once it is called: it is copied into the record first and
  // freed last. Swapping the two steps would read freed memory.
  s.addChatMessage = [](CalcState*, char16_t* text, int32_t sent) {
    C().chats.push_back(text);
    C().log.push_back("chat " + std::to_string(sent));
    MemFree(text);
  };
  // Returns a small heap block as the parsed record. It carries no data; it has to be a real
  // allocation because setCurrentPoll below frees what it is given.
  s.parsePollRecord = [](const uint8_t* data, uint32_t n) -> void* {
    C().polls.push_back(Bytes(data, data + n));
    return MemAlloc(4);
  };
  // Takes ownership of the record from parsePollRecord, so the pair leaves nothing allocated.
  // Returning 1 reports the poll as accepted.
  s.setCurrentPoll = [](CalcState*, void* record) -> int32_t {
    C().log.push_back("poll");
    MemFree(record);
    return 1;
  };
  return s;
}

// ---- Messages from the peer ----
fs::path ToolDir() {
  // Made on the first call and then reused for the whole run. The process id in the name keeps
  // test processes running side by side out of each other's directory.
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("devicefw-pclinkcmd-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}
// Takes two digits at a time, so "ff01" gives FF 01. A single digit left at the end is dropped,
// and a pair that does not start with a hex digit makes stoi throw.
Bytes Unhex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}
// One pclink.py build line per message.
std::vector<Bytes> Build(const std::vector<std::string>& lines) {
  // All lines go to the tool in a single run, and its output is read back one hex line per
  // message, in the same order. Callers rely on that order to match messages to requests.
  std::string in;
  for (const auto& l : lines) in += l + "\n";
  std::string out;
  EXPECT_EQ(0, RunPythonTool(ToolDir(), "pclink.py", "build", in, &out)) << out;
  std::vector<Bytes> messages;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);) messages.push_back(Unhex(line));
  // A count that differs means the tool skipped or added a line, and the messages would no longer
  // match their requests.
  EXPECT_EQ(messages.size(), lines.size());
  return messages;
}
// at(0) throws when the tool produced nothing, which fails the test there and not through a read
// outside the vector.
Bytes Build1(const std::string& line) { return Build({line}).at(0); }
// An empty name is written as "-" so that the field still takes its place in the space-separated
// line. DataHex does the same for empty data.
std::string NameHex(const std::u16string& name) { return name.empty() ? "-" : Hex(coretest::Utf16(name)); }
std::string DataHex(const Bytes& data) { return data.empty() ? "-" : Hex(data); }
// Numbers are written in decimal, so command 0xF7 becomes "object 247 ...". The tool adds the
// lengths and the check word, which keeps them independent of the code under test.
std::string Object(int command, uint32_t type, const std::u16string& name, const Bytes& data = {}) {
  return "object " + std::to_string(command) + " " + std::to_string(type) + " " + NameHex(name) + " " + DataHex(data);
}
std::string Message(int command, const Bytes& payload) { return "message " + std::to_string(command) + " " + DataHex(payload); }

// The size is asked for first because WriteValueToStream gets only a pointer and must find the
// whole room already there.
Bytes StreamOf(const CalcValue* v) {
  Bytes out(ValueStorageSize(v));
  WriteValueToStream(v, out.data());
  return out;
}

// Gives each test a fresh fake link, call record and message queue, and puts the global services
// back afterwards. Input enters through Queue(), a command is run by ProcessPcLinkCommand(), and
// results are read from L() for the link side and C() for the calculator side.
class PcLinkCommands : public coretest::ProgramStoreTest {
 protected:
  void SetUp() override {
    ProgramStoreTest::SetUp();
    L() = FakeLink{};
    C() = Calls{};
    // The links and exam services are saved before anything is installed, so TearDown restores
    // what was there before the test and not the test's own doubles.
    savedLinks_ = Links();
    savedExam_ = *MutableExamModeServices();
    SetPcLinkIo(&FAKE_IO);
    InstallPcLink();
    // Kept in a member, since the address is handed over on the next line and has to stay valid
    // until TearDown sets the services to null.
    services_ = Recording();
    SetPcLinkCommandServices(&services_);
    MessageQueue::Init(&queue_);
    // Keys dispatched at once (the action lists do) are seen here.
    queue_.hook = [](QueueMessage* m) -> int32_t {
      // Records the key code, the first word of the event. Other events pass through without being
      // recorded.
      if (m->event.type == EVENT_KEY) C().dispatchedKeys.push_back(m->event.words[0]);
      return 1;
    };
    gMessageQueue = &queue_;
    savedStartup_ = Startup();
    MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { C().boxes.push_back(text ? text : u""); };
    CoreLinks links = Links();
    // Counts the flashes of the link icon, by which the outcome tests recognise a successful
    // report. The rest of the links stay as InstallPcLink left them.
    links.flashLinkIcon = [] { C().linkIcons++; };
    InstallCoreLinks(links);
  }
  void TearDown() override {
    InstallCoreLinks(savedLinks_);
    *MutableExamModeServices() = savedExam_;
    *MutableStartupServices() = savedStartup_;
    gMessageQueue = nullptr;
    // The global pointer was cleared just before, so nothing can reach the queue through it once
    // it is destroyed.
    MessageQueue::Destroy(&queue_);
    SetPcLinkCommandServices(nullptr);
    SetPcLinkIo(nullptr);
    SetLinkObjectServices(nullptr);
    // Tests put values straight into these slots, so they are released here while the core still
    // exists. Each slot is nulled after its release, so that no later pass can release the value a
    // second time.
    for (auto*& v : core_->valueTable) ValueSlotRelease(&v), v = nullptr;
    for (auto*& v : core_->lists) ValueSlotRelease(&v), v = nullptr;
    for (auto*& v : core_->matrices) ValueSlotRelease(&v), v = nullptr;
    ProgramStoreTest::TearDown();
  }
  // Appends to what is already waiting, so several calls in a row act like the chunks in which a
  // message arrives.
  static void Queue(const Bytes& b) { L().queue.insert(L().queue.end(), b.begin(), b.end()); }
  // Runs one command only. Bytes queued behind the message stay in L().queue, which is how tests
  // check how much was consumed.
  int32_t Run(const Bytes& b) {
    Queue(b);
    return ProcessPcLinkCommand(core_.get());
  }
  // Empties both sources, so a second call returns only newer keys. Dispatched keys come first and
  // queued ones after them, so the order holds within each group but not between them.
  std::vector<uint32_t> PostedKeys() {
    std::vector<uint32_t> keys = C().dispatchedKeys;
    C().dispatchedKeys.clear();
    QueueMessage m;
    while (MessageQueue::Pop(gMessageQueue, &m))
      if (m.event.type == EVENT_KEY) keys.push_back(m.event.words[0]);
    return keys;
  }
  // Two conditions make the lock: the exam is in force and the I/O feature's bit is set in the
  // bitmap. A feature number n is bit n % 8 of byte n / 8, so 10 would be bit 2 of byte 1.
  void LockIo() {
    core_->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
    core_->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_IO / 8] |= 1 << (EXAM_FEATURE_IO % 8);
  }
  PcLinkCommandServices services_;
  MessageQueue queue_;
  StartupServices savedStartup_;
  CoreLinks savedLinks_;
  ExamModeServices savedExam_;
};

std::u16string Text(uint32_t id) { return GetLangString(LangTextId(0, id)); }

// ---- Short commands ----

TEST_F(PcLinkCommands, ShortCommandsAnswerAndFlushAsTheTableSays) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t result;
    std::vector<std::string> log;
  } cases[] = {
      {"ping: one 'Y', then the idle report", {0xFF}, 1, {"send 59", "flush"}},
      {"0xF9 ends with the end marker and no idle report", {0xF9}, 1, {}},
      {"0xEF: no idle report", {0xEF}, 1, {}},
      {"0xFB: the focused text, no idle report", {0xFB}, 1, {"send fb0100000000"}},
      {"0xED without its byte", {0xED}, 0, {"flush"}},
      {"0xFC without its byte", {0xFC}, 0, {"flush"}},
      {"0xF0 with its byte", {0xF0, 7}, 1, {"flush"}},
      {"a key code", {0xDC}, 1, {"flush"}},
  };
  for (const Case& c : cases) {
    L().log.clear();
    // Set before each row so that the row shows whether the command cleared it. The check below
    // ties that clearing to the flush: still 1 when no flush ended the log, 0 when one did.
    CurrentScreenTransfer().active.store(1);
    EXPECT_EQ(c.result, Run(c.bytes)) << c.name;
    std::vector<std::string> log = L().log;
    const bool flushed = !log.empty() && log.back() == "flush";
    EXPECT_EQ(flushed ? 0 : 1, CurrentScreenTransfer().active.load()) << c.name << ": cleared with the flush";
    // What 0xF9 sends before its end marker is not compared here, so this row checks just the last
    // entry and skips the exact comparison of the log.
    if (c.bytes[0] == 0xF9) {
      ASSERT_FALSE(log.empty()) << c.name;
      EXPECT_EQ("send f90100000000", log.back()) << c.name;
      EXPECT_NE("flush", log.back()) << c.name;
      continue;
    }
    EXPECT_EQ(c.log, log) << c.name;
    EXPECT_TRUE(L().queue.empty()) << c.name;
  }
}

TEST_F(PcLinkCommands, IdentifyAnswersTheCoresIdentityMessage) {
  const char16_t name[] = u"Ada's";
  std::copy(std::begin(name), std::end(name), core_->persistent.name);
  EXPECT_EQ(1, Run({0xFA}));
  ASSERT_EQ(2u, L().log.size());
  const Bytes& answer = L().sent.at(0);
  // 98 bytes are the 6-byte header plus 92 bytes of payload. The length field holds 92 as 00 00 00
  // 5C, high byte first.
  ASSERT_EQ(98u, answer.size());
  EXPECT_EQ((Bytes{0x01, 0x00, 0x00, 0x00, 0x5C}), Bytes(answer.begin() + 1, answer.begin() + 6));
  uint8_t core[IDENTITY_MESSAGE_BYTES];
  BuildIdentityMessage(core_.get(), core);
  EXPECT_EQ(Bytes(core, core + sizeof core), answer);
  // Five characters of two bytes each fill bytes 6 to 15, directly after the header.
  EXPECT_EQ(Hex(coretest::Utf16(u"Ada's")), Hex(Bytes(answer.begin() + 6, answer.begin() + 16)));
  EXPECT_EQ("flush", L().log.back());
}

TEST_F(PcLinkCommands, KeyCodesArePostedUpTo0xDCAnd0xDDStartsAMessage) {
  EXPECT_EQ(1, Run({0x00}));
  EXPECT_EQ(1, Run({0xDC}));
  // 0xDC is 220, the highest code that still counts as a key; the next one, 0xDD, begins a
  // message.
  EXPECT_EQ((std::vector<uint32_t>{0, 220}), PostedKeys());
  // 0xDD is a message command: its header is awaited, nothing runs, and no byte of it is a key.
  Queue({0xDD, 0x01, 0x00, 0x00});
  // Four bytes are not yet a whole 6-byte header, so the length is unknown and the bytes must stay
  // in the queue untouched.
  EXPECT_EQ(0, PcLinkCommandWaiting());
  EXPECT_EQ(0, ProcessPcLinkCommand(core_.get()));
  EXPECT_EQ(4u, L().queue.size());
  Queue({0x00, 0x01, 0x41});
  // The header is now complete with length 1, and its one payload byte 0x41 is there. The unknown
  // command must take that byte along, or it would run next as key 65.
  EXPECT_EQ(1, PcLinkCommandWaiting());
  EXPECT_EQ(0, ProcessPcLinkCommand(core_.get())) << "an unknown command";
  EXPECT_TRUE(L().queue.empty());
  EXPECT_TRUE(PostedKeys().empty());
}

// ---- Whole messages only ----

TEST_F(PcLinkCommands, AMessageRunsOnlyWhenAllOfItHasArrivedInWhateverChunks) {
  // 30000 characters make 60000 bytes. With 10 header bytes and 8 for "Long" the message has
  // 60018, so chunks of 20000 leave three partial states and a last piece of 18 bytes completes
  // it.
  std::u16string text(30000, u'n');
  const Bytes message = Build1(Object(0xF7, FILE_NOTE, u"Long", coretest::Utf16(text)));
  ASSERT_EQ(10u + 8 + 60000, message.size());
  for (size_t at = 0; at < message.size(); at += 20000) {
    const size_t end = std::min(message.size(), at + 20000);
    Queue(Bytes(message.begin() + at, message.begin() + end));
    if (end < message.size()) {
      EXPECT_EQ(0, PcLinkCommandWaiting()) << at;
      EXPECT_EQ(0, ProcessPcLinkCommand(core_.get())) << at;
      // The queue must have grown to exactly the bytes delivered so far: a partial message may be
      // looked at but not taken out.
      EXPECT_EQ(end, L().queue.size()) << "nothing of it consumed";
      EXPECT_EQ(0, core_->noteCount);
    }
  }
  EXPECT_EQ(1, PcLinkCommandWaiting());
  EXPECT_EQ(1, ProcessPcLinkCommand(core_.get()));
  EXPECT_TRUE(L().queue.empty());
  ASSERT_EQ(1, core_->noteCount);
  EXPECT_EQ(text, std::u16string(core_->notes[0].text));
  EXPECT_TRUE(PostedKeys().empty());
}

TEST_F(PcLinkCommands, WhenTheHeapRefusesTheBlockTheMessageIsSkippedWhole) {
  // The payload byte 0x10 would be a valid key code by itself, so any byte left behind by a failed
  // skip would show up in PostedKeys().
  const Bytes big = Build1(Message(0xEC, Bytes(300, 0x10)));
  Queue(big);
  // A ping directly behind the message marks its end. Skipping too little would leave payload in
  // front of it, and skipping too much would swallow it.
  Queue({0xFF});
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(0, ProcessPcLinkCommand(core_.get()));
  // The heap is given back before the checks and the ping that follow, so that the refusal covers
  // just the one command.
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ((std::deque<uint8_t>{0xFF}), L().queue);
  EXPECT_TRUE(PostedKeys().empty()) << "no payload byte ran as a key";
  L().log.clear();
  EXPECT_EQ(1, ProcessPcLinkCommand(core_.get()));
  EXPECT_EQ((std::vector<std::string>{"send 59", "flush"}), L().log);
}

TEST_F(PcLinkCommands, TheFixedBufferAndTheHeapBlockBothCarryTheWholePayload) {
  // The totals count the 6 header bytes. 255 leaves 249 payload bytes, which is 124 characters and
  // one odd byte; 256 leaves 250, exactly 125 characters. The odd byte must not turn into a
  // character.
  for (uint32_t total : {255u, 256u}) {
    C().chats.clear();
    std::u16string text((total - 6) / 2, u'c');
    Bytes payload = coretest::Utf16(text);
    if (payload.size() < total - 6) payload.push_back(u'x');  // an odd length: the last unit half there
    EXPECT_EQ(1, Run(Build1(Message(0xF2, payload)))) << total;
    ASSERT_EQ(1u, C().chats.size()) << total;
    EXPECT_EQ(text, C().chats[0]) << total << ": whole units only";
  }
}

TEST_F(PcLinkCommands, AStalledPartialMessageIsDroppedWhenBytesComeAfterASilence) {
  // With the clock frozen, the silence lasts exactly PC_LINK_STALL_MS however slowly the test
  // runs.
  mirel::host::FreezeClock(true);
  Queue(Bytes{0xF7, 0x01, 0x00, 0x00, 0x10, 0x00, 0x05});  // 4096 bytes announced, 1 came
  EXPECT_EQ(0, PcLinkCommandWaiting());
  mirel::host::AdvanceClock(PC_LINK_STALL_MS);
  // Without the drop, this byte would count as the second of the 4096 announced and the link would
  // go on waiting. After the silence it has to be read as a ping.
  Queue({0xFF});
  EXPECT_EQ(1, PcLinkCommandWaiting());
  EXPECT_EQ(1, ProcessPcLinkCommand(core_.get()));
  EXPECT_EQ("send 59", L().log.at(0));
  mirel::host::FreezeClock(false);
}

// ---- Objects both ways ----

TEST_F(PcLinkCommands, ObjectsAreStoredAndSentBackByteForByte) {
  ASSERT_EQ(1, StoreReceivedProgram(core_.get(), u"Prog", u"EXPORT P()\nBEGIN\n RETURN 7;\nEND;"));
  ASSERT_EQ(1, StoreReceivedNote(core_.get(), u"Memo", u"a note"));
  // An empty list covers a value with no elements, while the matrix below covers one with several.
  ValueSlotSet(&core_->lists[1], NewList(0));
  ValueSlotSet(&core_->matrices[2], NewMatrixValue(2, 2, 3, 1, false));
  ValueSlotSet(&core_->valueTable[VALUE_SLOT_REAL_FIRST + 0], coretest::Real(42));
  // The letters A to Z take offsets 0 to 25 of the real variables, so offset 26 is theta, which
  // the table below asks for as U+03B8.
  ValueSlotSet(&core_->valueTable[VALUE_SLOT_REAL_FIRST + 26], coretest::Real(-3));
  const uint8_t settings[] = {1, 2, 3, 4, 5};
  WriteRecordFile(FILE_SYSTEM, u"settings", settings, sizeof settings, nullptr, nullptr);
  // A real variable travels as 16 bytes, so its stream is filled up with zeros to that size before
  // it is compared.
  auto pad = [](Bytes b, size_t n) {
    b.resize(n, 0);
    return b;
  };
  struct Case {
    uint32_t type;
    std::u16string name;
    Bytes data;
  } cases[] = {
      {FILE_LIST, u"L1", StreamOf(core_->lists[1])},
      {FILE_MATRIX, u"M2", StreamOf(core_->matrices[2])},
      {FILE_REAL_VARIABLE, u"A", pad(StreamOf(core_->valueTable[VALUE_SLOT_REAL_FIRST]), 16)},
      {FILE_REAL_VARIABLE, u"\u03B8", pad(StreamOf(core_->valueTable[VALUE_SLOT_REAL_FIRST + 26]), 16)},
      {FILE_PROGRAM, u"Prog", coretest::Utf16(u"EXPORT P()\nBEGIN\n RETURN 7;\nEND;")},
      {FILE_NOTE, u"Memo", coretest::Utf16(u"a note")},
      {FILE_SYSTEM, u"settings", Bytes(settings, settings + sizeof settings)},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.type) + " " + Hex(coretest::Utf16(c.name));
    L().sent.clear();
    EXPECT_EQ(1, Run(Build1(Object(0xF8, c.type, c.name)))) << what;
    ASSERT_EQ(1u, L().sent.size()) << what;
    // The expected message comes from the peer's own encoder, so a wrong length or check word in
    // the code under test cannot agree with itself.
    const Bytes expected = Build1(Object(0xF7, c.type, c.name, c.data));
    EXPECT_EQ(Hex(expected), Hex(L().sent[0])) << what << ": data and check word as the peer computes them";
    // Cleared, then the message that went comes back: the same bytes go out again.
    DeleteObjectByName(core_.get(), c.name.c_str(), c.type);
    // The object was deleted just before, so a correct second answer can come only from what this
    // message stored. That shows the sent form is also a valid received form.
    EXPECT_EQ(1, Run(L().sent[0])) << what;
    L().sent.clear();
    EXPECT_EQ(1, Run(Build1(Object(0xF8, c.type, c.name)))) << what;
    ASSERT_EQ(1u, L().sent.size()) << what;
    EXPECT_EQ(Hex(expected), Hex(L().sent[0])) << what << " after the round trip";
  }
}

TEST_F(PcLinkCommands, AProgramNameOf130CharactersGoesAsA254ByteField) {
  // 130 characters would need 260 bytes, more than the one-byte length field can state. The limit
  // of 127 characters gives 254.
  const std::u16string name(130, u'p');
  ProgramRecord* p = NewProgram(name.substr(0, 31).c_str());
  ASSERT_NE(nullptr, p);
  // The name field holds 127 characters whatever the length of the name asked for.
  L().sent.clear();
  core_->linkRequestPending = 0;
  uint8_t* message = BuildFileMessage(name.c_str(), FILE_PROGRAM, 0, nullptr);
  ASSERT_NE(nullptr, message);
  EXPECT_EQ(254, message[FILE_MESSAGE_NAME_LENGTH]);
  // The built message belongs to the caller and is freed here.
  MemFree(message);
  EXPECT_EQ(0, SendObject(name.c_str(), FILE_PROGRAM, 1000, 1, 1)) << "no program of 130 characters";
  EXPECT_EQ(1, SendObject(p->name, FILE_PROGRAM, 1000, 1, 1));
  ASSERT_EQ(1u, L().sent.size());
  // The length field counts bytes, not characters, so a stored name of 31 characters would give
  // 62.
  EXPECT_EQ(2 * WideLength(p->name), L().sent[0][FILE_MESSAGE_NAME_LENGTH]);
}

TEST_F(PcLinkCommands, RequestsForFilesOtherThanTheAllowedOnesReadNothing) {
  const uint8_t secret[] = {9, 9};
  WriteRecordFile(FILE_SYSTEM, u"settings2", secret, sizeof secret, nullptr, nullptr);
  // "settings2" begins with an allowed name, so it tells a whole-name match from a prefix match.
  // The others carry a path or a drive in front. Each is tried under both file types, because the
  // file really exists only under one.
  for (const std::u16string name : {u"..\\x", u"settings2", u"C:calc.settings", u"../testmodes"}) {
    for (uint32_t type : {uint32_t(FILE_SYSTEM), uint32_t(FILE_EXAM_CONFIGS)}) {
      L().sent.clear();
      EXPECT_EQ(0, Run(Build1(Object(0xF8, type, name)))) << type;
      EXPECT_TRUE(L().sent.empty()) << type;
    }
  }
}

TEST_F(PcLinkCommands, NoExamConfigurationLeavesWhileAnExamIsInForce) {
  const uint8_t configs[] = {7};
  WriteRecordFile(FILE_EXAM_CONFIGS, u"testmodes", configs, 1, nullptr, nullptr);
  core_->examBlock[EXAM_BLOCK_IN_FORCE] = 1;  // in force, I/O not locked
  L().sent.clear();
  EXPECT_EQ(0, Run(Build1(Object(0xF8, FILE_EXAM_CONFIGS, u"testmodes"))));
  // 0xF9 sends objects without being asked by name, so it is a second way out for the
  // configuration. It still runs here, and the messages it sent are searched for that type.
  EXPECT_EQ(1, Run({0xF9}));
  ASSERT_FALSE(L().sent.empty());
  EXPECT_EQ("f90100000000", Hex(L().sent.back()));
  for (const Bytes& m : L().sent)
    if (m.size() > FILE_MESSAGE_TYPE) EXPECT_NE(FILE_EXAM_CONFIGS, m[FILE_MESSAGE_TYPE]) << Hex(m);
  core_->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  L().sent.clear();
  // The same request succeeds once the exam is over, so the refusal above came from the exam and
  // not from a missing file.
  EXPECT_EQ(1, Run(Build1(Object(0xF8, FILE_EXAM_CONFIGS, u"testmodes"))));
  EXPECT_EQ(Hex(Build1(Object(0xF7, FILE_EXAM_CONFIGS, u"testmodes", {7}))), Hex(L().sent.at(0)));
}

// ---- Message commands ----

TEST_F(PcLinkCommands, MessageCommandsCheckWhatTheyReadBeforeTheyAct) {
  // The date travels as six single bytes with the year counted from 2000, so 2025 is sent as 25.
  auto date = [](int y, int mo, int d, int h, int mi, int s) {
    return Bytes{uint8_t(y - 2000), uint8_t(mo), uint8_t(d), uint8_t(h), uint8_t(mi), uint8_t(s)};
  };
  auto withWrongCheckWord = [](Bytes m) {
    // XOR with a nonzero value always changes the byte, so the check word is wrong whatever it was
    // before.
    m[8] ^= 0x5A;
    return m;
  };
  Bytes block(176, 0);
  block[8] = 100;  // end time 100 s
  Bytes exam = block;
  // The first byte is what separates the two uses of 0xEA: 1 starts an exam, 0 ends it. Block and
  // date together make 182 bytes, and the row that sends the block alone is 6 short.
  exam[0] = 1;
  auto cat = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    Bytes message;
    int32_t result;
    std::vector<std::string> calls;
  } cases[] = {
      {"0xE7 sets the clock", Build1(Object(0xE7, 0, u"", date(2025, 2, 28, 13, 45, 10))), 1, {}},
      {"0xE7 with a wrong check word", withWrongCheckWord(Build1(Object(0xE7, 0, u"", date(2026, 3, 1, 1, 1, 1)))), 0, {}},
      {"0xE7 month 13", Build1(Object(0xE7, 0, u"", date(2026, 13, 1, 1, 1, 1))), 0, {}},
      {"0xE7 30 February", Build1(Object(0xE7, 0, u"", date(2026, 2, 30, 1, 1, 1))), 0, {}},
      {"0xE7 hour 24", Build1(Object(0xE7, 0, u"", date(2026, 3, 1, 24, 0, 0))), 0, {}},
      {"0xE7 too short", Build1(Object(0xE7, 0, u"", {26, 3, 1})), 0, {}},
      {"0xE8 action 0", Build1(Object(0xE8, 0, u"", {0})), 1, {"archive 258"}},
      {"0xE8 action 1", Build1(Object(0xE8, 0, u"", {1})), 1, {"delete 0"}},
      {"0xE8 action 2", Build1(Object(0xE8, 0, u"", {2})), 1, {"delete 1"}},
      {"0xE8 action 3", Build1(Object(0xE8, 0, u"", {3})), 1, {"archive 259"}},
      {"0xE8 action 4", Build1(Object(0xE8, 0, u"", {4})), 0, {}},
      {"0xE8 with a wrong check word", withWrongCheckWord(Build1(Object(0xE8, 0, u"", {1}))), 0, {}},
      {"0xEA starts an exam", Build1(Message(0xEA, cat(exam, date(2025, 2, 28, 13, 45, 10)))), 1, {"seal", "start"}},
      {"0xEA with first byte 0 ends it", Build1(Message(0xEA, cat(block, date(2025, 2, 28, 13, 45, 10)))), 1,
       {"seal", "reset"}},
      {"0xEA too short", Build1(Message(0xEA, exam)), 0, {}},
      {"0xEA with 31 April", Build1(Message(0xEA, cat(exam, date(2025, 4, 31, 1, 0, 0)))), 0, {}},
      {"0xF4 names the calculator", Build1(Object(0xF4, 0, std::u16string(40, u'N'))), 1,
       {"write settings", "save calc.settings"}},
      {"0xF2 reaches the chat log", Build1(Message(0xF2, coretest::Utf16(u"hi"))), 1, {"chat 0"}},
      {"0xF3 reaches the poll", Build1(Object(0xF3, 0, u"", {2, 0, 0, 0})), 1, {"poll"}},
      {"0xF3 answered already", Build1(Object(0xF3, 0, u"", {1, 0, 0, 0})), 0, {}},
      {"0xF3 with a wrong check word", withWrongCheckWord(Build1(Object(0xF3, 0, u"", {2, 0}))), 0, {}},
      {"version 2", Bytes{0xF7, 0x02, 0, 0, 0, 0}, 0, {}},
      {"an unknown command", Build1(Message(0xE0, {})), 0, {}},
  };
  mirel::host::FreezeClock(true);
  for (const Case& c : cases) {
    C().log.clear();
    C().boxes.clear();
    // Every row starts in 2024 and the accepted dates are in 2025, so the year shows whether this
    // row set the clock, whatever earlier rows did.
    mirel::host::SetClockLocal(2024, 1, 2, 3, 4, 5);
    L().log.clear();
    EXPECT_EQ(c.result, Run(c.message)) << c.name;
    EXPECT_EQ(c.calls, C().log) << c.name;
    // Refused messages must be consumed whole as well; leftover bytes would run as commands in the
    // next row.
    EXPECT_TRUE(L().queue.empty()) << c.name;
    EXPECT_EQ("flush", L().log.back()) << c.name;
    mirel::ClockRecord clock;
    mirel::ClockRead(&clock);
    // Success alone is not enough to expect a new time: of the accepted commands, only 0xE7 and
    // 0xEA carry a date.
    const bool set = c.result == 1 && (c.message[0] == 0xE7 || c.message[0] == 0xEA);
    EXPECT_EQ(set ? 2025 : 2024, clock.year) << c.name;
    if (set) {
      EXPECT_EQ((std::vector<int>{2, 28, 13, 45, 10}),
                (std::vector<int>{clock.month, clock.day, clock.hour, clock.minute, clock.second}))
          << c.name;
    }
    const bool version = std::string(c.name) == "version 2";
    // A version mismatch is the only refusal in the table that shows a message box; the others
    // report failure by their result alone.
    EXPECT_EQ(version ? 1u : 0u, C().boxes.size()) << c.name;
    if (version && !C().boxes.empty()) EXPECT_EQ(Text(TEXT_LINK_INCOMPATIBLE), C().boxes[0]);
  }
  mirel::host::FreezeClock(false);
  // The row sent 40 characters and 31 are kept, with the terminator after them.
  EXPECT_EQ(std::u16string(31, u'N'), std::u16string(core_->persistent.name));
  EXPECT_EQ(100u + 1000000u, ExamBlockEndTime(core_->examBlock)) << "now added to the end time";
}

TEST_F(PcLinkCommands, DeleteTypeTextAndActionLists) {
  ASSERT_EQ(1, StoreReceivedNote(core_.get(), u"Gone", u"x"));
  Bytes wrong = Build1(Object(0xEB, FILE_NOTE, u"Gone"));
  // Changes the second byte of the check word, where the helper in the test above changes the
  // first, so both bytes are seen to count.
  wrong[9] ^= 1;
  EXPECT_EQ(0, Run(wrong));
  EXPECT_EQ(1, core_->noteCount);
  EXPECT_EQ(1, Run(Build1(Object(0xEB, FILE_NOTE, u"Gone"))));
  EXPECT_EQ(0, core_->noteCount);
  // The action list's keys, exactly its payload.
  EXPECT_EQ(1, Run(Build1(Message(0xEC, {5, 6, 7}))));
  EXPECT_EQ((std::vector<uint32_t>{5, 6, 7}), PostedKeys());
}

// A window that keeps the texts typed into it.
class TextSink : public Cwindow {
 public:
  using Cwindow::Cwindow;
  // Returning 1 marks the text as handled. Each event adds one entry, so an empty text is still
  // visible as an entry of its own.
  int32_t OnText(WindowEvent* event) override {
    texts.push_back(EventText(*event));
    return 1;
  }
  std::vector<std::u16string> texts;
};

TEST_F(PcLinkCommands, TypedTextGoesToTheFocusedWindowInWholeUnits) {
  gDesktop = new CDesktop(32, 24);
  auto* sink = new TextSink(gDesktop, 0, 0, 16, 8);
  sink->Raise();
  // Typed text goes to the window that has the focus, so without this step the sink would receive
  // nothing.
  gDesktop->SetFocus(sink);
  EXPECT_EQ(1, Run(Build1(Message(0xEE, {0x41, 0x00, 0x42, 0x00, 0x43}))));  // an odd L: "AB" and half a unit
  // No payload still makes one text event, with an empty string, and the expected list has a
  // second entry for it.
  EXPECT_EQ(1, Run(Build1(Message(0xEE, {}))));
  EXPECT_EQ((std::vector<std::u16string>{u"AB", u""}), sink->texts);
  // The window goes before the desktop it was created on, and the global is cleared so that later
  // tests do not find a deleted desktop.
  delete sink;
  delete gDesktop;
  gDesktop = nullptr;
}

// ---- Exam mode ----

TEST_F(PcLinkCommands, WhileAnExamLocksIoTheCommandsAreRefusedRunOrIgnored) {
  LockIo();
  // All 176 block bytes are zero, so its first byte asks for the end of the exam. The date follows
  // from byte 176, with the time left at midnight.
  Bytes ended(176 + 6, 0);
  ended[176] = 25, ended[177] = 2, ended[178] = 28;  // 2025-02-28 00:00:00
  struct Case {
    const char* name;
    Bytes message;
    int32_t result;
    // Tells a command that ran and answered from one that was silently ignored, as both return 1.
    // A refused command returns 0 and sends nothing. The row that ends the exam has to stay last,
    // since the rows before it need the lock.
    bool answers;  // something went back
    std::vector<std::string> calls;
  } cases[] = {
      {"0xE7 refused", Build1(Object(0xE7, 0, u"", {25, 2, 28, 13, 45, 10})), 0, false},
      {"0xE8 refused", Build1(Object(0xE8, 0, u"", {1})), 0, false},
      {"0xEB refused", Build1(Object(0xEB, FILE_NOTE, u"N")), 0, false},
      {"0xF4 refused", Build1(Object(0xF4, 0, u"Name")), 0, false},
      {"0xF7 refused", Build1(Object(0xF7, FILE_NOTE, u"N", coretest::Utf16(u"t"))), 0, false},
      {"0xF8 refused", Build1(Object(0xF8, FILE_REAL_VARIABLE, u"A")), 0, false},
      {"0xF9 refused", {0xF9}, 0, false},
      {"0xFA runs", {0xFA}, 1, true},
      {"0xFF runs", {0xFF}, 1, true},
      {"0xF2 runs", Build1(Message(0xF2, coretest::Utf16(u"hi"))), 1, false, {"chat 0"}},
      {"0xF3 runs", Build1(Object(0xF3, 0, u"", {2, 0, 0, 0})), 1, false, {"poll"}},
      {"a key does nothing", {0x10}, 1, false},
      {"0xEC does nothing", Build1(Message(0xEC, {5, 6})), 1, false},
      {"0xEE does nothing", Build1(Message(0xEE, coretest::Utf16(u"ab"))), 1, false},
      {"0xFB does nothing", {0xFB}, 1, false},
      {"0xEA with first byte 0 ends the exam", Build1(Message(0xEA, ended)), 1, false, {"seal", "reset"}},
  };
  for (const Case& c : cases) {
    L().sent.clear();
    C().log.clear();
    EXPECT_EQ(c.result, Run(c.message)) << c.name;
    EXPECT_EQ(c.answers, !L().sent.empty()) << c.name;
    EXPECT_EQ(c.calls, C().log) << c.name;
  }
  EXPECT_EQ(0, core_->examBlock[EXAM_BLOCK_IN_FORCE]) << "the last row ended the exam";
  EXPECT_EQ(0, core_->noteCount);
  // Checked once for the whole table: neither the key 0x10 nor the action list's 5 and 6 may have
  // been posted in any row.
  EXPECT_TRUE(PostedKeys().empty());
  EXPECT_EQ(1u, C().chats.size());
}

// ---- Outcome and report ----

TEST_F(PcLinkCommands, TheSendReportFlagShowsTheOutcomeOnceAndIsCleared) {
  ValueSlotSet(&core_->valueTable[VALUE_SLOT_REAL_FIRST], coretest::Real(1));
  // The flag asks for one report. The first send must use it up, so the second send, with nothing
  // else changed, stays quiet.
  core_->linkRequestPending = 1;
  EXPECT_EQ(1, SendObject(u"A", FILE_REAL_VARIABLE, 5000, 1, 0));
  EXPECT_EQ(1, C().linkIcons);
  EXPECT_TRUE(C().boxes.empty());
  EXPECT_EQ(0, core_->linkRequestPending);
  EXPECT_EQ(1, SendObject(u"A", FILE_REAL_VARIABLE, 5000, 1, 0));
  EXPECT_EQ(1, C().linkIcons) << "no flag, no report";
  // The peer went away in the middle.
  L().sendWorks = false;
  core_->linkRequestPending = 1;
  EXPECT_EQ(0, SendObject(u"A", FILE_REAL_VARIABLE, 5000, 1, 0));
  // A failed send reports through the box instead of the icon, and it clears the flag too, so the
  // failure is shown once.
  EXPECT_EQ((std::vector<std::u16string>{Text(TEXT_USB_ERROR)}), C().boxes);
  EXPECT_EQ(0, core_->linkRequestPending);
  EXPECT_EQ(1, C().linkIcons);
}

// The Memory Manager's sends through the link's SendObject: one report per kind, and "Clone" with no
// programs, notes or apps sends the twenty lists and matrices.
TEST_F(PcLinkCommands, SendAllOfTypeReportsOnlyTheFirstTransferOfItsKind) {
  EXPECT_EQ(1, SendAllOfType(FILE_LIST));
  // Ten lists went out but the icon flashed once, which shows that the flag was spent on the first
  // transfer and not set again for the others.
  EXPECT_EQ(10u, L().sent.size());
  EXPECT_EQ(1, C().linkIcons);
  EXPECT_EQ(0, core_->linkRequestPending);
  // A kind whose first transfer fails reports the failure once.
  L().sendWorks = false;
  EXPECT_EQ(0, SendAllOfType(FILE_MATRIX));
  // The boxes were empty until here, so exactly one entry means the failure was not repeated for
  // each of the ten matrices.
  EXPECT_EQ((std::vector<std::u16string>{Text(TEXT_USB_ERROR)}), C().boxes);
  EXPECT_EQ(1, C().linkIcons);
}

TEST_F(PcLinkCommands, CloneWithNoProgramsNotesOrAppsSendsTheTwentyListsAndMatrices) {
  // No link is up in this test, so the real check would fail as in the next test and nothing would
  // be sent.
  MutableExamModeServices()->checkLinkAdapter = [] { return int32_t(1); };
  MemoryCloneAction(nullptr, 0);
  std::vector<std::string> sent;
  // Reduces each message to its type and the four name bytes after the 10-byte header, enough for
  // a two-character name such as "L0".
  for (const Bytes& m : L().sent) sent.push_back(std::to_string(m[FILE_MESSAGE_TYPE]) + " " + Hex(Bytes(m.begin() + 10, m.begin() + 14)));
  std::vector<std::string> expected;
  for (const char16_t letter : {u'L', u'M'})
    for (char16_t d = u'0'; d <= u'9'; ++d)
      expected.push_back(std::to_string(letter == u'L' ? FILE_LIST : FILE_MATRIX) + " " + Hex(coretest::Utf16({letter, d})));
  EXPECT_EQ(expected, sent);
  EXPECT_EQ(2, C().linkIcons) << "one report for the lists, one for the matrices";
}

TEST_F(PcLinkCommands, WithoutALinkTheAdapterCheckShowsTheUsbError) {
  // Both calls find no link, but only this one tells the user. The box count is checked again
  // after the quiet call to show that it added none.
  EXPECT_EQ(0, CheckLinkAdapter());
  EXPECT_EQ((std::vector<std::u16string>{Text(TEXT_USB_ERROR)}), C().boxes);
  EXPECT_EQ(0, LinkAdapterPresent());
  EXPECT_EQ(1u, C().boxes.size()) << "the quiet question shows nothing";
}

}  // namespace
}  // namespace linktest

namespace linktest {
namespace {

// ---- The deferral: an object whose editor is open goes once the editor has stored it ----
int g_view = 0;
// While true, the view switch below returns 0 and changes nothing, like an editor that cannot be
// left. It is a global because the link doubles cannot capture.
bool g_refuse = false;
// Only the addresses matter: record n stands for view code n. The contents are not read.
const int kRecords[16] = {};
// The distance from the start of the array is the code, so &kRecords[3] gives 3. The pointer must
// come from this array; null or a foreign record gives no valid result.
int CodeOf(const void* record) { return int(static_cast<const int*>(record) - kRecords); }

// Adds a small model of the current view to the base fixture. Leaving the note editor stores a
// text different from the one stored in SetUp, so the text that was sent shows whether the send
// happened before or after the editor was left.
class PcLinkDeferral : public PcLinkCommands {
 protected:
  void SetUp() override {
    PcLinkCommands::SetUp();
    g_view = VIEW_CODE_NOTE_EDITOR;
    g_refuse = false;
    MutableStartupServices()->specialViewRecord = [](int32_t code) -> const void* {
      return code >= 0 && code < 16 ? &kRecords[code] : nullptr;
    };
    // Copied after the base SetUp, so the icon counter it installed is kept. The base TearDown
    // restores the links saved before both changes.
    CoreLinks links = Links();
    links.isCurrentViewAction = [](int32_t code) -> int32_t { return code == g_view; };
    // Leaving the note editor stores its text, as the editor's leave hook does.
    links.switchViewAction = [](const void* record) -> int32_t {
      if (g_refuse) return 0;
      // The text is stored before the view changes, and only when the note editor is the view
      // being left.
      if (g_view == VIEW_CODE_NOTE_EDITOR) StoreReceivedNote(gCalcState, u"Memo", u"typed in the editor");
      g_view = CodeOf(record);
      return 1;
    };
    InstallCoreLinks(links);
    ASSERT_EQ(1, StoreReceivedNote(core_.get(), u"Memo", u"stored before"));
  }
  void TearDown() override {
    MemFree(core_->deferred);  // the array the deferral grew; the core leaves it to its owner
    core_->deferred = nullptr;
    core_->deferredCount = core_->deferredCapacity = 0;
    PcLinkCommands::TearDown();
  }
  std::u16string SentNoteText() {
    EXPECT_EQ(1u, L().sent.size());
    if (L().sent.empty()) return u"";
    const Bytes& m = L().sent[0];
    std::u16string text;
    // The text starts after the name, whose length is given in bytes. Units are put together low
    // byte first, so 61 00 becomes 'a', and an odd last byte is left out.
    for (size_t i = FILE_MESSAGE_NAME + m[FILE_MESSAGE_NAME_LENGTH]; i + 1 < m.size(); i += 2)
      text += char16_t(m[i] | m[i + 1] << 8);
    return text;
  }
};

TEST_F(PcLinkDeferral, TheNoteEditorIsLeftFirstSoThatTheStoredTextGoes) {
  // The send itself has to switch to the notes chooser before it reads the note; reading first
  // would send "stored before".
  EXPECT_EQ(1, SendObject(u"Memo", FILE_NOTE, 5000, 1, 0));
  EXPECT_EQ(VIEW_CODE_NOTES_CHOOSER, g_view);
  EXPECT_EQ(u"typed in the editor", SentNoteText());
}

TEST_F(PcLinkDeferral, AnEditorThatRefusesToBeLeftDefersTheSendUntilTheViewChanges) {
  g_refuse = true;
  EXPECT_EQ(0, SendObject(u"Memo", FILE_NOTE, 5000, 1, 0));
  EXPECT_TRUE(L().sent.empty());
  // The 0 returned above does not mean the request was lost: it waits as one entry in the core's
  // deferred array.
  ASSERT_EQ(1u, core_->deferredCount);
  g_refuse = false;
  // The entry is copied and the count set to zero before the callback runs, so the callback works
  // on a copy that stays valid even if the array is grown or reused meanwhile.
  DeferredEntry entry = core_->deferred[0];
  core_->deferredCount = 0;
  entry.callback(&entry);
  EXPECT_EQ(u"typed in the editor", SentNoteText());
  // Run by the deferred action, the send does not defer again.
  L().sent.clear();
  g_view = VIEW_CODE_NOTE_EDITOR;
  g_refuse = true;
  // The editor refuses again, yet the send goes out with the text as stored. Deferring here could
  // repeat for as long as the editor refuses to be left.
  EXPECT_EQ(1, SendObjectLater(FILE_NOTE, u"Memo"));
  EXPECT_EQ(1u, L().sent.size());
}

TEST_F(PcLinkDeferral, AProgramAwayFromItsEditorGoesAtOnce) {
  // With another view open there is no unsaved editor text to wait for, so the program is sent
  // without a view switch and without a deferred entry.
  g_view = VIEW_CODE_LIST_CATALOG;
  ASSERT_EQ(1, StoreReceivedProgram(core_.get(), u"P", u"EXPORT P()\nBEGIN\nEND;"));
  EXPECT_EQ(1, SendObject(u"P", FILE_PROGRAM, 5000, 1, 0));
  EXPECT_EQ(VIEW_CODE_LIST_CATALOG, g_view) << "no view switch";
  EXPECT_EQ(0u, core_->deferredCount);
}

}  // namespace
}  // namespace linktest
