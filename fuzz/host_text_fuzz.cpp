// The host's text messages as the input pump reads them: any count word and any units, several
// messages pumped before the queue is dispatched. The pieces of one text (each but the last with
// the "more" bit) become one text event whose text is their units up to each clamped count, at
// most the longest host text, cut at a zero; it ends in a zero and is still intact when its event
// is dispatched after the others were pumped.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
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
    while (n <= mirel::HOST_TEXT_MAX_UNITS && text[n]) ++n;
    Check(n <= mirel::HOST_TEXT_MAX_UNITS);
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
  // A count with the "more" bit goes on in the next message: the pieces make one text, at most
  // HOST_TEXT_MAX_UNITS units, up to its first zero.
  constexpr size_t UNIT_BYTES = mirel::OSMSG_TEXT_UNITS * sizeof(char16_t);
  std::vector<std::u16string> expected;
  std::u16string gathered;
  bool pending = false;
  auto pump = [&](const mirel::OsMessage& m) {
    const auto* units = reinterpret_cast<const char16_t*>(m.records);
    uint32_t count = m.param & ~mirel::OSMSG_TEXT_MORE;
    size_t n = std::min<size_t>(count, mirel::OSMSG_TEXT_UNITS);
    n = std::min(n, mirel::HOST_TEXT_MAX_UNITS - gathered.size());
    gathered.append(units, n);
    const bool last = !(m.param & mirel::OSMSG_TEXT_MORE) || gathered.size() == mirel::HOST_TEXT_MAX_UNITS;
    const size_t waiting = size_t(MessageQueue::WaitingCount(queue));
    PumpOsMessage(m);
    pending = !last;
    if (!last) {
      Check(size_t(MessageQueue::WaitingCount(queue)) == waiting);
      return true;
    }
    std::u16string text = gathered.substr(0, std::min(gathered.size(), gathered.find(u'\0')));
    gathered.clear();
    if (size_t(MessageQueue::WaitingCount(queue)) == waiting) return false;  // the queue is full
    expected.push_back(text);
    return true;
  };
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
    if (!pump(m)) break;
  }
  if (pending) {
    // The last piece, so that the next input starts afresh.
    mirel::OsMessage end;
    end.kind = mirel::OSMSG_HOST_TEXT;
    end.param = 0;
    pump(end);
  }
  g_delivered.clear();
  MessageQueue::Dispatch(queue, nullptr);
  Check(g_delivered == expected);
  return 0;
}
