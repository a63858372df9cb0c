// The home view's state block read from any bytes: the entry line ends up empty or holding the
// block's text (up to its first zero unit), and a save afterwards gives a well-formed block again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/homeview.h"
#include "home/systemviews.h"
#include "ui/display/desktop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  {
    CCommandLine line(&desktop);
    core->entryLine = &line;
    std::vector<uint8_t> input(data, data + size);
    HomeScreen::HomeViewRestore(HomeViewRecord(), input.data(), uint32_t(input.size()));
    uint32_t length = 0;
    const void* buffer = nullptr;
    HomeScreen::HomeViewSave(HomeViewRecord(), &length, &buffer);
    const auto* b = static_cast<const uint8_t*>(buffer);
    if (length < uint32_t(HomeScreen::HOME_VIEW_STATE_HEAD) || !b) std::abort();
    const uint32_t bytes = uint32_t(b[16] | b[17] << 8 | b[18] << 16 | uint32_t(b[19]) << 24);
    if (bytes != length - HomeScreen::HOME_VIEW_STATE_HEAD || (bytes && (b[length - 1] || b[length - 2]))) std::abort();
    MemFree(const_cast<void*>(buffer));
    core->entryLine = nullptr;
  }
  for (char16_t*& t : core->textSlots) {
    MemFree(t);
    t = nullptr;
  }
  gDesktop = nullptr;
  gCalcState = nullptr;
  return 0;
}
