// Stand-in entry until the start-up sequence lands: shows a fixed test pattern in the OS frame
// buffer and takes OS messages until the OS ends the program.
#include "core/AppMain.h"

#include <cstdint>

#include "platform/mirel/mirel.h"

namespace {

uint16_t Rgb555(unsigned r, unsigned g, unsigned b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }

// Eight colour bars over the upper half, a red, green, blue and grey ramp below, a white frame.
void DrawTestPattern(uint16_t* pixels, int width, int height) {
  static const uint16_t bars[8] = {Rgb555(31, 31, 31), Rgb555(31, 31, 0), Rgb555(0, 31, 31), Rgb555(0, 31, 0),
                                   Rgb555(31, 0, 31), Rgb555(31, 0, 0), Rgb555(0, 0, 31), Rgb555(0, 0, 0)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint16_t c;
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
        c = Rgb555(31, 31, 31);
      } else if (y < height / 2) {
        c = bars[x * 8 / width];
      } else {
        unsigned level = static_cast<unsigned>(x * 32 / width);
        switch ((y - height / 2) * 4 / (height - height / 2)) {
          case 0: c = Rgb555(level, 0, 0); break;
          case 1: c = Rgb555(0, level, 0); break;
          case 2: c = Rgb555(0, 0, level); break;
          default: c = Rgb555(level, level, level); break;
        }
      }
      pixels[y * width + x] = c;
    }
  }
}

}  // namespace

int AppMain(int, char**) {
  mirel::OsStart(0, 0);
  mirel::DisplayStart(1);
  mirel::DisplayRecord display;
  if (mirel::DisplayRecordRead(&display) == 0 && display.frameBuffer)
    DrawTestPattern(display.frameBuffer, display.width, display.height);
  mirel::OsMessage message;
  while (mirel::MessageWait(&message) == 0) {
  }
  return 0;
}
