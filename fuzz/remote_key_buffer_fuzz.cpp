// The payload of a remote key buffer from the computer: any bytes. Every command is read within the
// payload, typed texts reach the focused window whole, and every reply is a whole link message
// whose length matches what was sent.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/calcstate.h"
#include "core/crc16xmodem.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "ui/display/desktop.h"
#include "ui/services/remoteinput.h"
#include "ui/services/screencapture.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

class TextSink : public Cwindow {
 public:
  using Cwindow::Cwindow;
  int32_t OnText(WindowEvent* event) override {
    const char16_t* text = EventText(*event);
    size_t n = 0;
    while (text[n]) ++n;
    Check(n <= 255);
    return 1;
  }
};

int32_t Consume(QueueMessage*, uint8_t* handled) {
  *handled = 1;
  return 0;
}

int32_t CheckReply(uint8_t command, const uint8_t* payload, uint32_t length) {
  if (command == LINK_COMMAND_CAPTURE) {
    Check(length >= SCREEN_CAPTURE_HEADER_BYTES - 6);
    uint16_t check = uint16_t(payload[0] << 8 | payload[1]);
    Check(check == Crc16Xmodem(payload + 2, length - 2));
  } else {
    Check(command == LINK_COMMAND_FOCUS_TEXT && length % 2 == 0);
  }
  return 1;
}

struct World {
  MessageQueue queue;
  std::unique_ptr<CalcState> core;
  World() {
    MessageQueue::Init(&queue);
    gMessageQueue = &queue;
    core = std::make_unique<CalcState>();
    gCalcState = core.get();
    core->dispatchFilter = Consume;
    gDesktop = new CDesktop(32, 24);  // small, so that captures stay quick
    auto* sink = new TextSink(gDesktop, 0, 0, 16, 8);
    sink->Raise();
    gDesktop->SetFocus(sink);
    CoreLinks links;
    links.sendPcLinkMessage = CheckReply;
    InstallCoreLinks(links);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size > 256) return 0;
  // An exact-size copy, so that a read past the payload is caught.
  std::unique_ptr<uint8_t[]> payload(new uint8_t[size ? size : 1]);
  for (size_t i = 0; i < size; ++i) payload[i] = data[i];
  Check(RemoteKeyBuffer(payload.get(), size) == 1);
  MessageQueue::Flush(&world.queue);
  return 0;
}
