// The display bring-up as the OS and the controller see it, the busy sign on hand-stepped thread
// timers, and the pixel sources that screen captures read.
#include <fstream>
#include <iterator>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/eventloop.h"
#include "core/memory.h"
#include "core/timers/timerlist.h"
#include "platform/hw/display.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"
#include "ui/display/desktop.h"
#include "ui/display/display.h"
#include "ui/display/pixelsource.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/imageset.h"
#include "ui_test_support.h"

namespace {

namespace mh = mirel::host;

// Runs the display code against the simulated host and looks at what reaches memory. Bring-up is
// checked through the host's trace log, the register write log and the frame buffer; the busy sign
// through the pixels it leaves while the clock is stepped by hand. The fixture keeps a copy of the
// core links and puts it back after the display is released, because a case may install others.
// The pixel source cases need no display: they read arrays held by the case until a source returns
// -1.
class Display : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    mh::Reset();
    links_ = Links();
  }
  void TearDown() override {
    ReleaseDisplay();
    InstallCoreLinks(links_);
    UiTest::TearDown();
  }
  CoreLinks links_;
};

TEST_F(Display, BringUpTakesTheOsFrameBufferAndProgramsTheControllerInOrder) {
  const std::string log = testsupport::TempCaseFile("display-trace");
  mh::SetLogFile(log);
  mh::SetTrace(true);
  uint16_t* frame = mh::FrameBuffer();
  // A non-zero fill, so that the all-zero check further down proves that bring-up cleared the
  // buffer.
  for (int i = 0; i < 320 * 240; ++i) frame[i] = 0x5555;
  ASSERT_EQ(InitDisplay(), 1);
  mh::SetTrace(false);
  mh::SetLogFile("");
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(log.c_str());
  // Both searches give the offset of the first match, so comparing the two offsets compares the
  // order of the calls.
  size_t leave = text.find("[os 0x10029]"), start = text.find("[os 0x1007e] display start 1");
  ASSERT_NE(leave, std::string::npos) << text;
  ASSERT_NE(start, std::string::npos) << text;
  EXPECT_LT(leave, start);
  EXPECT_TRUE(mh::DisplayStarted());

  ASSERT_NE(gDesktop, nullptr);
  // The desktop must draw straight into the OS buffer, so the pointers are compared, not the
  // contents.
  EXPECT_EQ(gDesktop->Pixels(), frame);
  EXPECT_EQ(gDesktop->Width(), 320);
  EXPECT_EQ(gDesktop->Height(), 240);
  // The stride counts bytes: 320 pixels of 2 bytes make 640.
  EXPECT_EQ(gDesktop->Stride(), 640);
  for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(frame[i], 0) << i;

  auto start_ = reinterpret_cast<uintptr_t>(frame);
  // Offset and value pairs in the order they must be written. The last value is the first address
  // past the frame: 320 × 240 × 2 = 153600 bytes after its start.
  const hw::DisplayRegisterWrite want[] = {{0x34, 0},       {0x9c, 0},          {0x38, 0x0009f8ef},
                                           {0x3c, 0x00ffffff}, {0x6c, start_},  {0x14, 0},
                                           {0x18, 0x00010019}, {0x84, start_ + 153600}};
  std::vector<hw::DisplayRegisterWrite> got = hw::DisplayWriteLog();
  // Asserted before the loop, which would otherwise index past the end of the expected writes.
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].offset, want[i].offset) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
  }
}

TEST_F(Display, TheBusySignTurnsOnTheThreadTimersAndWritesItsFrames) {
  ASSERT_EQ(InitDisplay(), 1);
  InstallSignalLinks();
  uint16_t* frame = mh::FrameBuffer();
  ThreadTimerInit();
  StartBusyIndicator();
  ASSERT_NE(BusyIndicatorHandle(), -1);
  EXPECT_EQ(gBusyFrame.load(), 0);
  constexpr uint16_t MARK = 0x1234;
  // Refills columns 300 to 319 over the full height; a pixel that still holds MARK afterwards was
  // not written by the sign.
  auto mark = [&] {
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 300; x < 320; ++x) frame[y * 320 + x] = MARK;
  };
  mark();
  // Nothing before the first 500 ms; then a frame every 250 ms, 0 to 6 and 0 again.
  for (int i = 0; i < 49; ++i) mh::AdvanceClock(10), ThreadTimerCycle();
  // 49 steps of 10 ms make 490 ms, one step short of the first frame.
  EXPECT_EQ(frame[1 * 320 + 312], MARK);
  for (int32_t expected : {0, 1, 2, 3, 4, 5, 6, 0}) {
    mark();
    // Steps until one of two probe pixels changes, for 250 ms at most. The first frame needs a
    // single step (490 to 500 ms), the later ones up to 25.
    for (int i = 0; i < 25; ++i) {
      mh::AdvanceClock(10);
      ThreadTimerCycle();
      if (frame[1 * 320 + 312] != MARK || frame[16 * 320 + 318] != MARK) break;
    }
    const TBitmap& image = IMAGE_BUSY_FRAMES[expected];
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = 300; x < 320; ++x) {
        int32_t col = x - BUSY_SIGN_LEFT, row = y - BUSY_SIGN_TOP;
        bool inside = col >= 0 && col < image.width && row >= 0 && row < image.height;
        uint16_t p = inside ? ReadPixel(&image, col, row) : COLOUR_NONE;
        // Bit 15 marks a transparent pixel, where the screen must keep MARK; this also covers the
        // area outside the image, which is given COLOUR_NONE.
        ASSERT_EQ(frame[y * 320 + x], (p & 0x8000) ? MARK : p) << "frame " << expected << " at " << x << "," << y;
      }
    // The counter already names the next frame: after frame 6 it is back at 0.
    EXPECT_EQ(gBusyFrame.load(), (expected + 1) % 7);
  }
  StopBusyIndicator();
  EXPECT_EQ(BusyIndicatorTick(), 250u);

  auto core = std::make_unique<CalcState>();
  core->persistent.flags |= FLAGS_NO_BUSY_INDICATOR;
  gCalcState = core.get();
  StartBusyIndicator();
  EXPECT_EQ(BusyIndicatorHandle(), -1);
  // The global points at an object owned by this case, so it is cleared before that object is
  // destroyed.
  gCalcState = nullptr;
}

class PixelSources : public UiTest {};

// 320 × 240 pixels numbered from 0, bit 15 set on every odd one.
std::vector<uint16_t> NumberedPicture() {
  std::vector<uint16_t> p(320 * 240);
  // The number repeats after 32768 pixels: pixel 32769 is odd with low bits 1 and becomes 0x8001.
  for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t((i & 0x7FFF) | (i & 1 ? 0x8000 : 0));
  return p;
}

TEST_F(PixelSources, TheFullSourceReadsEveryPixelThenStops) {
  std::vector<uint16_t> pic = NumberedPicture();
  CPixelSource source(pic.data(), 320, 240);
  EXPECT_EQ(source.BitsPerPixel(), 16);
  // Bit 15 is stripped from what is returned (0x8001 reads as 1), so a pixel cannot be confused
  // with the end value -1.
  for (int i = 0; i < 76800; ++i) ASSERT_EQ(source.NextPixel(), i & 0x7FFF) << i;
  EXPECT_EQ(source.NextPixel(), -1);
  EXPECT_EQ(source.NextPixel(), -1);
  const uint16_t* whole = nullptr;
  // A result of 0 comes with the caller's own array, so there is nothing to free.
  EXPECT_EQ(source.WholePicture(&whole), 0);
  EXPECT_EQ(whole, pic.data());
}

TEST_F(PixelSources, TheHalfSourceReadsTheTopLeftOfEveryBlock) {
  std::vector<uint16_t> pic = NumberedPicture();
  CHalfPixelSource source(pic.data(), 320, 240);
  auto at = [&](int x, int y) { return int32_t(pic[size_t(y) * 320 + x] & 0x7FFF); };
  EXPECT_EQ(source.NextPixel(), at(0, 0));
  EXPECT_EQ(source.NextPixel(), at(2, 0));
  // Two reads are done; 158 more finish the first output row of 160, and the next read must skip
  // source row 1.
  for (int i = 2; i < 160; ++i) source.NextPixel();
  EXPECT_EQ(source.NextPixel(), at(0, 2));  // the 161st
  int32_t read = 161;
  while (source.NextPixel() != -1) ++read;
  EXPECT_EQ(read, 160 * 120);
  const uint16_t* half = nullptr;
  // A result of 1 means a newly allocated picture, which the caller has to release with MemFree.
  ASSERT_EQ(source.WholePicture(&half), 1);
  ASSERT_NE(half, nullptr);
  EXPECT_NE(half, pic.data());
  EXPECT_EQ(half[0], pic[0]);
  EXPECT_EQ(half[1], pic[2]);
  EXPECT_EQ(half[160 * 119 + 159], pic[238 * 320 + 318]);
  MemFree(const_cast<uint16_t*>(half));
}

TEST_F(PixelSources, TwoBitSourcesClassifyTheThemeColoursAndCopiesGoOn) {
  const uint16_t colours[] = {DesktopThemeColour(305), DesktopThemeColour(307), DesktopThemeColour(309), 0x1234,
                              uint16_t(DesktopThemeColour(307) | 0x8000), 0, 0, 0};
  CTwoBitPixelSource source(colours, 4, 2);
  EXPECT_EQ(source.BitsPerPixel(), 2);
  EXPECT_EQ(source.NextPixel(), 0);
  EXPECT_EQ(source.NextPixel(), 1);
  // Taken after two reads: the copy starts at the third pixel and then advances independently of
  // its original.
  std::unique_ptr<CPixelSource> copy(source.Copy());
  EXPECT_EQ(copy->BitsPerPixel(), 2);
  EXPECT_EQ(source.NextPixel(), 2);
  EXPECT_EQ(copy->NextPixel(), 2);
  EXPECT_EQ(source.NextPixel(), 3);
  EXPECT_EQ(source.NextPixel(), 1);  // bit 15 is not part of the colour
  // Five of the eight pixels are read; these are the last three.
  for (int i = 0; i < 3; ++i) source.NextPixel();
  EXPECT_EQ(source.NextPixel(), -1);
  CTwoBitHalfPixelSource half(colours, 4, 2);
  EXPECT_EQ(half.BitsPerPixel(), 2);
  // Halving 4 × 2 leaves two pixels, columns 0 and 2 of the top row, hence classes 0 and 2 and
  // then the end.
  EXPECT_EQ(half.NextPixel(), 0);
  std::unique_ptr<CPixelSource> halfCopy(half.Copy());
  EXPECT_EQ(half.NextPixel(), 2);
  EXPECT_EQ(halfCopy->NextPixel(), 2);
  EXPECT_EQ(half.NextPixel(), -1);
  const uint16_t* whole = nullptr;
  EXPECT_EQ(source.WholePicture(&whole), 0);
  EXPECT_EQ(whole, colours);
}

}  // namespace
