// A hostile computer: the computer-link command processor fed any bytes through a link queue of
// its own. Each command takes exactly its own bytes (a message its 6 + L), no byte of a message's
// payload runs as a key, every answer is a whole message, and after any garbage and a silence a
// ping is answered within a bounded number of calls.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/memory.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "numbers/values.h"
#include "link/communication.h"
#include "link/pc_link_commands.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::deque<uint8_t> g_queue;
std::vector<std::vector<uint8_t>> g_sent;
uint32_t g_keys = 0;

int32_t Available() { return int32_t(g_queue.size()); }
int32_t Peek(void* buffer, int32_t n) {
  Check(n >= 0);
  const int32_t k = std::min<int32_t>(n, int32_t(g_queue.size()));
  std::copy(g_queue.begin(), g_queue.begin() + k, static_cast<uint8_t*>(buffer));
  return k;
}
int32_t Read(void* buffer, int32_t n) {
  const int32_t k = Peek(buffer, n);
  g_queue.erase(g_queue.begin(), g_queue.begin() + k);
  return k;
}
int32_t Send(const void* data, int32_t n, uint32_t) {
  Check(n > 0);
  const auto* b = static_cast<const uint8_t*>(data);
  g_sent.emplace_back(b, b + n);
  return 1;
}
void Flush() {}
const PcLinkIo IO{Available, Peek, Read, Send, Flush};

int32_t CountKeys(QueueMessage* m) {
  if (m->event.type == EVENT_KEY) ++g_keys;
  return 1;
}

// Nothing the peer says may erase the flash, start an exam or touch the settings files here.
PcLinkCommandServices Harmless() {
  PcLinkCommandServices s = CurrentPcLinkCommandServices();
  s.archiveDeviceRequest = [](uint32_t) {};
  s.deleteAllFiles = [](int, const PersistentBlock&) {};
  s.saveExamBlock = [](CalcState*) {};
  s.startExamMode = [](CalcState*) {};
  s.resetPowerState = [](CalcState*) {};
  s.writeSystemSettings = [](const PersistentBlock&) -> int { return 0; };
  s.saveCalcSettings = [](CalcState*) -> int32_t { return 0; };
  s.addChatMessage = [](CalcState*, char16_t* text, int32_t) { MemFree(text); };
  s.parsePollRecord = [](const uint8_t*, uint32_t) -> void* { return MemAlloc(4); };
  s.setCurrentPoll = [](CalcState*, void* record) -> int32_t {
    MemFree(record);
    return 1;
  };
  return s;
}

// The bytes the first queued command is, from the protocol tables: 0 while it has not all come.
uint64_t ExpectedLength(const std::deque<uint8_t>& q) {
  if (q.empty()) return 0;
  const uint8_t c = q[0];
  if (c < 0xDD || c == 0xEF || c == 0xF9 || c == 0xFA || c == 0xFB || c == 0xFF) return 1;
  if (c == 0xED || c == 0xF0 || c == 0xFC) return q.size() >= 2 ? 2 : 1;
  if (q.size() >= 2 && q[1] != 0x01) return std::min<size_t>(6, q.size());
  if (q.size() < 6) return 0;
  const uint64_t whole = 6 + (uint64_t(q[2]) << 24 | uint64_t(q[3]) << 16 | uint64_t(q[4]) << 8 | q[5]);
  if (whole > UINT32_MAX) return 6;
  return whole <= q.size() ? whole : 0;
}

// Every answer is the ping's byte or a whole message.
void CheckAnswers() {
  for (const auto& m : g_sent) {
    if (m.size() == 1) {
      Check(m[0] == 'Y');
      continue;
    }
    Check(m.size() >= 6 && m[1] == 0x01);
    const uint64_t length = uint64_t(m[2]) << 24 | uint64_t(m[3]) << 16 | uint64_t(m[4]) << 8 | m[5];
    Check(length + 6 == m.size());
  }
  g_sent.clear();
}

struct World {
  MessageQueue queue;
  std::unique_ptr<CalcState> core;
  World() {
    const std::string flash = (std::filesystem::temp_directory_path() / "devicefw-pclink-fuzz").string();
    std::filesystem::remove_all(flash);
    mirel::host::SetFlashFolder(flash);
    mirel::host::FreezeClock(true);
    MessageQueue::Init(&queue);
    queue.hook = CountKeys;
    gMessageQueue = &queue;
    core = std::make_unique<CalcState>();
    gCalcState = core.get();
    gDesktop = new CDesktop(32, 24);  // small, so that captures stay quick
    InstallCoreLinks(CoreLinks{});
    InstallPcLink();
    SetPcLinkIo(&IO);
    static const PcLinkCommandServices services = Harmless();
    SetPcLinkCommandServices(&services);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size > 4096) return 0;
  CalcState* core = world.core.get();
  std::fill(std::begin(core->examBlock), std::end(core->examBlock), 0);
  g_queue.clear();
  g_sent.clear();
  ResetPcLinkStallWatch();
  // The first byte chooses how the rest arrives: in one piece or in chunks of up to 64 bytes.
  const size_t chunk = size ? (data[0] % 2 ? size : size_t(data[0] % 64) + 1) : 1;
  size_t at = size ? 1 : 0;
  size_t calls = 0;
  while (at < size || PcLinkCommandWaiting()) {
    if (at < size) {
      const size_t n = std::min(chunk, size - at);
      g_queue.insert(g_queue.end(), data + at, data + at + n);
      at += n;
      mirel::host::AdvanceClock(1);
    }
    while (PcLinkCommandWaiting()) {
      Check(++calls <= size + 1);  // each command takes at least its first byte
      const uint64_t expected = ExpectedLength(g_queue);
      Check(expected > 0);
      const uint8_t command = g_queue[0];
      const size_t before = g_queue.size();
      g_keys = 0;
      ProcessPcLinkCommand(core);
      Check(before - g_queue.size() == expected);
      // Only a key command, an action list and the computer's pick post keys.
      if (command >= 0xDD && command != 0xEC && command != 0xF0) Check(g_keys == 0);
      CheckAnswers();
      MessageQueue::Flush(&world.queue);
      core->examBlock[0] = 0;  // an exam the peer started must not lock the rest of the run
    }
  }
  // Whatever is left half-arrived, a ping after a silence is answered at once.
  mirel::host::AdvanceClock(PC_LINK_STALL_MS);
  g_queue.push_back(0xFF);
  bool answered = false;
  for (int i = 0; i < 2 && !answered; ++i) {
    if (PcLinkCommandWaiting() && g_queue.front() == 0xFF) {
      ProcessPcLinkCommand(core);
      answered = !g_sent.empty() && g_sent.back() == std::vector<uint8_t>{'Y'};
    } else if (PcLinkCommandWaiting()) {
      ProcessPcLinkCommand(core);
    }
  }
  Check(answered);
  CheckAnswers();
  MessageQueue::Flush(&world.queue);
  // Each input starts from an empty calculator.
  ReleaseProgramList(core);
  ReleaseNoteList(core);
  for (auto*& v : core->valueTable) ValueSlotRelease(&v), v = nullptr;
  for (auto*& v : core->lists) ValueSlotRelease(&v), v = nullptr;
  for (auto*& v : core->matrices) ValueSlotRelease(&v), v = nullptr;
  return 0;
}
