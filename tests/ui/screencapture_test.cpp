// Captures of the frame buffer sent as link replies, read back by the decoder in tests/tools that
// was written from the bit stream's token rules.
#include <atomic>
#include <cstdio>
#include <random>
#include <sstream>
#include <thread>

#include "core/eventloop/corelinks.h"
#include "core/persistentblock.h"
#include "link_test_support.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "ui/services/screencapture.h"

namespace {

constexpr int32_t W = 320, H = 240;

class Capture : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    StopCaptureThreadForTest();  // a new sequence for each test
  }
  void TearDown() override {
    StopCaptureThreadForTest();
    LinkTest::TearDown();
  }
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

// What the zlib-only reader in tests/tools saw in a PNG capture reply.
struct PngReply {
  std::string error;
  int32_t type = -1, width = 0, height = 0, colour = -1, depth = 0;
  uint32_t rectangle = 0;
  std::vector<std::string> palette;
  std::vector<uint32_t> samples;
};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The "palette" and "samples"/"indices" lines of the tools' output.
void ReadLists(const std::string& out, std::vector<std::string>* palette, std::vector<uint32_t>* values) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "palette") palette->assign(w.begin() + 1, w.end());
    if (w[0] == "samples" || w[0] == "indices")
      for (size_t i = 1; i < w.size(); ++i) values->push_back(uint32_t(std::stoul(w[i])));
  }
}

std::string Tool(const std::string& arguments) {
  return PythonOutput("'" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/tools/capture_png.py' " + arguments);
}

PngReply ReadPng(const std::vector<uint8_t>& message, const std::string& name) {
  PngReply r;
  std::string out = Tool("read '" + SaveMessage(message, name) + "'");
  std::vector<std::string> head = Words(out.substr(0, out.find('\n')));
  if (head.size() != 12 || head[0] != "type") {
    r.error = out;
    return r;
  }
  r.type = std::stoi(head[1]), r.rectangle = uint32_t(std::stoul(head[3]));
  r.width = std::stoi(head[5]), r.height = std::stoi(head[7]);
  r.colour = std::stoi(head[9]), r.depth = std::stoi(head[11]);
  ReadLists(out, &r.palette, &r.samples);
  return r;
}

uint32_t RectangleWord(const std::vector<uint8_t>& m) {
  return uint32_t(m[9]) | uint32_t(m[10]) << 8 | uint32_t(m[11]) << 16 | uint32_t(m[12]) << 24;
}

// The pixels of the frame's area (x, y, w, h).
std::vector<uint16_t> AreaOf(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint16_t> out;
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i) out.push_back(gDesktop->Pixels()[j * W + i]);
  return out;
}

// Captures of types 4 to 11 with the remote-input flag set, so that they are coded at once.
class PngCapture : public Capture {
 protected:
  void SetUp() override {
    Capture::SetUp();
    UseCore();
    core->persistent.flags |= FLAGS_NO_BUSY_INDICATOR;
    Paint(Frame(), Picture::Random, 5);
  }
  std::vector<uint16_t> Area(int32_t x, int32_t y, int32_t w, int32_t h) { return AreaOf(x, y, w, h); }
  // A capture's reply, read back.
  PngReply Take(int32_t type, const std::string& name) {
    size_t before = Sent().size();
    EXPECT_EQ(CaptureScreen(type), 1);
    if (Sent().size() != before + 1) return PngReply{"no reply"};
    return ReadPng(Sent().back(), name);
  }
};

// The 16-bit samples are the pixels' memory bytes: low byte first, so the PNG's big-endian sample
// is the pixel with its bytes swapped.
std::vector<uint32_t> MemorySamples(const std::vector<uint16_t>& pixels) {
  std::vector<uint32_t> out;
  for (uint16_t p : pixels) out.push_back(uint32_t(p & 0xFF) << 8 | p >> 8);
  return out;
}

// The reply holds the frame's area (x, y, w, h) as 16-bit greyscale.
void ExpectArea(const PngReply& r, int32_t x, int32_t y, int32_t w, int32_t h) {
  EXPECT_EQ(r.rectangle, uint32_t(x) + uint32_t(y) * 65536u);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
  EXPECT_EQ(r.depth, 16);
  EXPECT_TRUE(r.samples == MemorySamples(AreaOf(x, y, w, h)));
}

TEST_F(PngCapture, GreyscaleAreasFollowTheChanges) {
  PngReply whole = Take(4, "u13-grey-whole.bin");
  ASSERT_EQ(whole.error, "");
  EXPECT_EQ(whole.type, 4);
  EXPECT_EQ(whole.rectangle, SCREEN_CAPTURE_WHOLE_PICTURE);
  EXPECT_EQ(whole.width, W);
  EXPECT_EQ(whole.height, H);
  EXPECT_EQ(whole.colour, 0);
  EXPECT_EQ(whole.depth, 16);
  EXPECT_TRUE(whole.samples == MemorySamples(Area(0, 0, W, H)));

  ExpectArea(Take(4, "u13-grey-same.bin"), 0, 0, 1, 1);  // nothing changed: word 0

  Frame()[20 * W + 10] ^= 0x0101;
  ExpectArea(Take(4, "u13-grey-one.bin"), 10, 20, 1, 1);

  // The first and last changes set the rows; a change in between widens the columns.
  Frame()[7 * W + 5] ^= 1;
  Frame()[8 * W + 2] ^= 1;
  Frame()[9 * W + 30] ^= 1;
  ExpectArea(Take(4, "u13-grey-box.bin"), 2, 7, 29, 3);
}

TEST_F(PngCapture, EveryHundredAndSixtiethComparableCaptureIsWhole) {
  std::vector<int32_t> whole;
  for (int32_t n = 1; n <= 161; ++n) {
    Frame()[n] ^= 1;
    CaptureScreen(4);
    if (RectangleWord(Sent().back()) == SCREEN_CAPTURE_WHOLE_PICTURE) whole.push_back(n);
  }
  EXPECT_EQ(whole, (std::vector<int32_t>{1, 161}));
}

TEST_F(PngCapture, TypeEightIsWholeAndLeavesTheCounter) {
  CaptureScreen(4);
  for (int32_t n = 2; n <= 159; ++n) CaptureScreen(4);  // the counter at 158
  Frame()[3] ^= 1;
  CaptureScreen(8);
  EXPECT_EQ(RectangleWord(Sent().back()), SCREEN_CAPTURE_WHOLE_PICTURE);
  EXPECT_EQ(Sent().back()[SCREEN_CAPTURE_TYPE], 8);
  CaptureScreen(4);  // 159: compared with the type-8 picture, so nothing changed
  EXPECT_EQ(RectangleWord(Sent().back()), 0u);
  CaptureScreen(4);  // 160
  EXPECT_EQ(RectangleWord(Sent().back()), SCREEN_CAPTURE_WHOLE_PICTURE);
}

TEST_F(PngCapture, ChangeOfSizeOrEncodingStartsANewSequence) {
  std::vector<uint32_t> words;
  for (int32_t type : {4, 4, 5, 5, 6, 6, 7, 4}) {
    CaptureScreen(type);
    words.push_back(RectangleWord(Sent().back()));
  }
  const uint32_t all = SCREEN_CAPTURE_WHOLE_PICTURE;
  EXPECT_EQ(words, (std::vector<uint32_t>{all, 0, all, 0, all, 0, all, all}));
  PngReply half = ReadPng(Sent()[4], "u13-half.bin");
  EXPECT_EQ(half.width, W / 2);
  EXPECT_EQ(half.height, H / 2);
  std::vector<uint16_t> expected;
  for (int32_t y = 0; y < H; y += 2)
    for (int32_t x = 0; x < W; x += 2) expected.push_back(Frame()[y * W + x]);
  EXPECT_TRUE(half.samples == MemorySamples(expected));
}

TEST_F(PngCapture, PaletteDepthFollowsTheColourCount) {
  // Colours that share their 4-bit bins count once: 0x0000 and 0x0421 are one colour.
  const uint16_t colours[] = {0x0000, 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x4210, 0x1234, 0x2345, 0x3456,
                              0x4567, 0x5678, 0x6789, 0x789A, 0x0ABC, 0x1BCD, 0x2CDE, 0x3DEF, 0x4EF0, 0x5F01};
  struct Case {
    int32_t colours;
    int32_t depth, entries;
  };
  for (Case c : {Case{1, 2, 1}, Case{2, 1, 2}, Case{3, 2, 3}, Case{4, 2, 4}, Case{5, 4, 5}, Case{19, 4, 16}}) {
    SCOPED_TRACE(c.colours);
    for (int32_t i = 0; i < W * H; ++i) Frame()[i] = colours[(i / 7) % c.colours];
    if (c.colours == 1) Frame()[5] = 0x0421;
    PngReply r = Take(9, "u13-palette.bin");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.colour, 3);
    EXPECT_EQ(r.depth, c.depth);
    EXPECT_EQ(int32_t(r.palette.size()), c.entries);
  }
}

// The palette of the capture against a transcription of the median cut in tests/tools, on an area
// of many colours; a lone colour of the low field comes out red.
TEST_F(PngCapture, PaletteMatchesTheMedianCut) {
  CaptureScreen(5);  // the whole picture
  std::mt19937 random(11);
  for (int32_t y = 30; y < 70; ++y)
    for (int32_t x = 50; x < 90; ++x) Frame()[y * W + x] = uint16_t(random() & 0x7FFF);
  PngReply r = Take(5, "u13-median.bin");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.rectangle, 50u + 30u * 65536u);
  std::vector<uint16_t> area = Area(50, 30, 40, 40);
  std::string raw = PicturePath("u13-median.raw");
  if (FILE* f = std::fopen(raw.c_str(), "wb")) {
    for (uint16_t p : area) std::fputc(p & 0xFF, f), std::fputc(p >> 8, f);
    std::fclose(f);
  }
  std::string out = Tool("quantize '" + raw + "' 40 40");
  std::vector<std::string> palette;
  std::vector<uint32_t> indices;
  ReadLists(out, &palette, &indices);
  EXPECT_EQ(out.substr(0, 8), "depth 4\n");
  EXPECT_EQ(r.palette, palette);
  EXPECT_TRUE(r.samples == indices);

  for (int32_t i = 0; i < W * H; ++i) Frame()[i] = 0x001F;
  PngReply red = Take(9, "u13-red.bin");
  EXPECT_EQ(red.palette, (std::vector<std::string>{"255,0,0,255"}));
}

// With the remote-input flag clear a large area goes to the capture thread, which sends it once;
// a capture asked for meanwhile answers 0 and sends nothing.
std::atomic<int32_t> g_gateOpen{1};
std::thread::id g_mainThread;

TEST_F(Capture, LargeAreasAreSentByTheCaptureThread) {
  UseCore();
  g_mainThread = std::this_thread::get_id();
  g_gateOpen = 0;
  CoreLinks links = Links();
  static int32_t (*record)(uint8_t, const uint8_t*, uint32_t) = links.sendPcLinkMessage;
  links.sendPcLinkMessage = [](uint8_t command, const uint8_t* payload, uint32_t length) -> int32_t {
    while (std::this_thread::get_id() != g_mainThread && !g_gateOpen.load()) std::this_thread::yield();
    return record(command, payload, length);
  };
  InstallCoreLinks(links);
  Paint(Frame(), Picture::Random, 8);
  EXPECT_EQ(CaptureScreen(4), 1);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(CaptureBusy(), 1);
  EXPECT_EQ(CaptureScreen(0), 0);
  EXPECT_EQ(CaptureScreen(4), 0);
  g_gateOpen = 1;
  while (CaptureBusy()) std::this_thread::yield();
  ASSERT_EQ(Sent().size(), 1u);
  PngReply r = ReadPng(Sent()[0], "u13-thread.bin");
  EXPECT_EQ(r.rectangle, SCREEN_CAPTURE_WHOLE_PICTURE);
  EXPECT_EQ(r.type, 4);
  EXPECT_TRUE(r.samples == MemorySamples(std::vector<uint16_t>(Frame(), Frame() + W * H)));
  // Small areas are coded at once even now that the thread exists.
  Frame()[0] ^= 1;
  EXPECT_EQ(CaptureScreen(4), 1);
  EXPECT_EQ(Sent().size(), 2u);
}

}  // namespace
