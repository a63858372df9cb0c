// Captures of the frame buffer sent as link replies, read back by the decoder in tests/tools that
// was written from the bit stream's token rules.
#include <cstdio>
#include <random>

#include "link_test_support.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/services/screencapture.h"

namespace {

constexpr int32_t W = 320, H = 240;

class Capture : public LinkTest {
 protected:
  uint16_t* Frame() { return desktop->Pixels(); }
  // The decoder's pixels of the last reply; "" in *error when it read the reply without fault.
  std::vector<uint16_t> Decode(const std::string& name, std::string* error, const std::string& png = "") {
    std::vector<uint16_t> pixels;
    if (Sent().empty()) {
      *error = "nothing sent";
      return pixels;
    }
    std::string reply = SaveMessage(Sent().back(), name + ".bin"), raw = PicturePath(name + ".raw");
    std::string out = PythonOutput("'" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/tools/capture_decoder.py' '" + reply +
                                   "' 320 240 '" + raw + "'" + (png.empty() ? "" : " '" + PicturePath(png) + "'"));
    *error = out.rfind("ok ", 0) == 0 ? "" : out;
    if (FILE* f = std::fopen(raw.c_str(), "rb")) {
      uint8_t two[2];
      while (std::fread(two, 1, 2, f) == 2) pixels.push_back(uint16_t(two[0] | two[1] << 8));
      std::fclose(f);
    }
    return pixels;
  }
  // What the type should carry for the current frame, from the table of capture types.
  std::vector<uint16_t> Expected(int32_t type) {
    bool half = type >= 2, twoBit = type == 1 || type == 3;
    std::vector<uint16_t> out;
    int32_t step = half ? 2 : 1;
    uint16_t fg = DesktopThemeColour(305) & 0x7FFF, bg = DesktopThemeColour(307) & 0x7FFF,
             sel = DesktopThemeColour(309) & 0x7FFF;
    for (int32_t y = 0; y + step - 1 < H; y += step)
      for (int32_t x = 0; x + step - 1 < W; x += step) {
        uint16_t p = Frame()[y * W + x] & 0x7FFF;
        if (twoBit) p = p == fg ? 0 : p == bg ? 1 : p == sel ? 2 : 3;
        out.push_back(p);
      }
    return out;
  }
};

enum class Picture { Random, OneColour, ThemeClasses };

void Paint(uint16_t* frame, Picture picture, uint32_t seed) {
  std::mt19937 random(seed);
  uint16_t classes[4] = {uint16_t(DesktopThemeColour(305)), uint16_t(DesktopThemeColour(307)),
                         uint16_t(DesktopThemeColour(309)), 0x1234};
  int32_t i = 0;
  while (i < W * H) {
    // Runs of 1 to 40 pixels, a third of them below 5, so that groups, runs and capped runs occur.
    int32_t run = random() % 3 == 0 ? 1 + int32_t(random() % 4) : 1 + int32_t(random() % 40);
    uint16_t colour = picture == Picture::ThemeClasses ? classes[random() % 4] : uint16_t(random() & 0xFFFF);
    if (picture == Picture::OneColour) colour = 0x2A5B, run = W * H;
    for (int32_t k = 0; k < run && i < W * H; ++k) frame[i++] = colour;
  }
}

TEST_F(Capture, BitStreamTypesDecodeToTheirPixels) {
  ASSERT_NE(DesktopThemeColour(305) & 0x7FFF, DesktopThemeColour(307) & 0x7FFF);
  ASSERT_NE(DesktopThemeColour(307) & 0x7FFF, DesktopThemeColour(309) & 0x7FFF);
  for (Picture picture : {Picture::Random, Picture::OneColour, Picture::ThemeClasses})
    for (int32_t type = 0; type < 4; ++type) {
      SCOPED_TRACE("picture " + std::to_string(int(picture)) + " type " + std::to_string(type));
      Paint(Frame(), picture, uint32_t(type) * 7 + uint32_t(picture));
      Sent().clear();
      EXPECT_EQ(CaptureScreen(type), 1);
      ASSERT_EQ(Sent().size(), 1u);
      std::string error;
      std::vector<uint16_t> pixels = Decode("u13-stream", &error);
      EXPECT_EQ(error, "");
      EXPECT_TRUE(pixels == Expected(type));
      EXPECT_EQ(Sent().back()[SCREEN_CAPTURE_TYPE], type);
    }
}

// One colour: 2400 runs of 32 pixels, 22 bits each (1 + 5 + 16): 6600 bytes after the 9.
TEST_F(Capture, OneColourIsRunsOfThirtyTwo) {
  for (int32_t i = 0; i < W * H; ++i) Frame()[i] = 0x0421;
  CaptureScreen(0);
  ASSERT_EQ(Sent().size(), 1u);
  const std::vector<uint8_t>& m = Sent().back();
  EXPECT_EQ(m.size(), 9u + 6600u);
  // bit 1, 31 in five bits, then 0x0421: 0b0000_0100_0010_0001 above them.
  EXPECT_EQ(m[9], 0x3F | (0x21 & 3) << 6);
  EXPECT_EQ(m[10], uint8_t(0x0421 >> 2));
  std::string error;
  EXPECT_EQ(Decode("u13-one-colour", &error).size(), size_t(W * H));
  EXPECT_EQ(error, "");
}

TEST_F(Capture, HeaderLengthAndCheckWord) {
  Paint(Frame(), Picture::Random, 99);
  CaptureScreen(2);
  ASSERT_EQ(Sent().size(), 1u);
  const std::vector<uint8_t>& m = Sent().back();
  EXPECT_EQ(m[0], 0xFC);
  EXPECT_EQ(m[1], 0x01);
  uint32_t length = uint32_t(m[2]) << 24 | uint32_t(m[3]) << 16 | uint32_t(m[4]) << 8 | m[5];
  EXPECT_EQ(length, m.size() - 6);
  std::string path = SaveMessage(m, "u13-check.bin");
  std::string out = PythonOutput("-c \"import binascii,sys; d=open(sys.argv[1],'rb').read(); "
                                 "print(binascii.crc_hqx(d[8:],0) == (d[6]<<8|d[7]))\" '" + path + "'");
  EXPECT_EQ(out, "True\n");
}

TEST_F(Capture, TypeTwelveAndAboveSendNothing) {
  for (int32_t type : {12, 13, 255}) EXPECT_EQ(CaptureScreen(type), 1);
  EXPECT_TRUE(Sent().empty());
}

// A screen drawn with the window system's primitives, captured as type 0 and turned back into a
// picture by the decoder: build/pictures/u13-capture.png.
TEST_F(Capture, DrawnScreenComesBackPixelForPixel) {
  FillRect(desktop, 0, 0, W, H, 0x7FFF);
  FillRect(desktop, 0, 0, W, 18, 0x001F);
  FillRect(desktop, 20, 40, 120, 80, 0x7C00);
  FillRect(desktop, 160, 60, 140, 140, 0x03E0);
  for (int32_t k = 0; k < 200; ++k) Frame()[(30 + k / 2) * W + 10 + k] = 0x1234;
  CaptureScreen(0);
  std::string error;
  std::vector<uint16_t> pixels = Decode("u13-capture", &error, "u13-capture.png");
  EXPECT_EQ(error, "");
  EXPECT_TRUE(pixels == Expected(0));
}

}  // namespace
