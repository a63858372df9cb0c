// The probe link's receive handler on any sequence of frames from the sensor interface (each input
// byte n % 66 gives the length of the next packet, 65 meaning a read cut to a third), from a
// connected link: the handler never reads past the bytes received, and the model's write
// positions stay inside their capacity.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "apps/stats/dederizuzovo/streamdata.h"

namespace {

class Frames : public CProbeTransport {
 public:
  std::deque<std::vector<uint8_t>> inbox;
  int32_t BytesAvailable() override { return inbox.empty() ? 0 : int32_t(inbox.front().size()); }
  int32_t Read(void* buffer, int32_t n) override {
    if (inbox.empty()) return 0;
    std::vector<uint8_t> f = std::move(inbox.front());
    inbox.pop_front();
    const int32_t k = std::min<int32_t>(n, int32_t(f.size()));
    std::memcpy(buffer, f.data(), size_t(k));
    return k;
  }
  int32_t Write(const void*, int32_t n) override { return n; }
  bool DevicePresent() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Frames frames;
  CStreamData model(&frames);
  model.ServiceTick();
  model.tickPhase = TICK_RUNNING;
  if (size > 0) model.link.state = uint8_t(data[0] & 7);
  size_t at = 1;
  int count = 0;
  while (at < size) {
    size_t n = data[at] % 66;
    const bool cut = n == 65;
    if (cut) n = 64;
    n = std::min(n, size - at - 1);
    std::vector<uint8_t> f(data + at + 1, data + at + 1 + n);
    at += 1 + n;
    if (cut) f.resize(f.size() / 3);
    frames.inbox.push_back(f);
    model.link.OnDataAvailable();
    if (++count % 8 == 0) {
      model.ServiceTick();
      if (model.link.state == 7 && model.anySensor) model.RequestStart();
    }
    for (uint32_t i = 0; i < CHANNEL_MAX; ++i) {
      CSampleBuffer* c = model.link.Channel(i);
      if (c && i < model.channelCount && c->writeIndex.load() > model.capacity) std::abort();
    }
  }
  return 0;
}
