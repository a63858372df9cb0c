// The host's text messages as the input pump reads them: any count word and any units, several
// messages pumped before the queue is dispatched. Each becomes one text event whose text is the
// message's units up to the clamped count (or an earlier zero), ends in a zero, and is still intact
// when its event is dispatched after the others were pumped.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/inputpump.h"
#include "platform/mirel/mirel.h"

namespace {

int g_focus;
std::vector<std::u16string> g_delivered;

void Check(bool ok) {
  if (!ok) std::abort();
}

void Install() {
  CoreLinks links;
  links.getFocus = []() { return reinterpret_cast<Cwindow*>(&g_focus); };
  links.handleEvent = [](Cwindow* target, QueueMessage* m) -> int32_t {
    Check(target == reinterpret_cast<Cwindow*>(&g_focus));
    Check(m->event.type == EVENT_TEXT && m->event.words[1] == 0);
    const char16_t* text = EventText(m->event);
    size_t n = 0;
    while (n <= mirel::OSMSG_TEXT_UNITS && text[n]) ++n;
    Check(n <= mirel::OSMSG_TEXT_UNITS);
    g_delivered.emplace_back(text, n);
    return 1;
  };
  InstallCoreLinks(links);
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MessageQueue* queue = [] {
    Install();
    gCalcState = new CalcState;
    auto* q = new MessageQueue;
    MessageQueue::Init(q);
    gMessageQueue = q;
    return q;
  }();
  // Messages of a count word and up to a message's worth of units, as many as the input holds.
  constexpr size_t UNIT_BYTES = mirel::OSMSG_TEXT_UNITS * sizeof(char16_t);
  std::vector<std::u16string> expected;
  size_t at = 0;
  while (at + 4 <= size && expected.size() < size_t(QUEUE_SLOTS)) {
    mirel::OsMessage m;
    m.kind = mirel::OSMSG_HOST_TEXT;
    m.param = Le32(data + at);
    at += 4;
    size_t take = std::min(UNIT_BYTES, size - at);
    std::memset(m.records, 0, sizeof m.records);
    std::memcpy(m.records, data + at, take);
    at += take;
    const auto* units = reinterpret_cast<const char16_t*>(m.records);
    size_t n = 0;
    while (n < std::min<size_t>(m.param, mirel::OSMSG_TEXT_UNITS) && units[n]) ++n;
    const size_t waiting = size_t(MessageQueue::WaitingCount(queue));
    PumpOsMessage(m);
    if (size_t(MessageQueue::WaitingCount(queue)) == waiting) break;  // the queue is full
    expected.emplace_back(units, n);
  }
  g_delivered.clear();
  MessageQueue::Dispatch(queue, nullptr);
  Check(g_delivered == expected);
  return 0;
}
