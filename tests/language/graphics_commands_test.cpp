// The drawing commands' argument rules and colours through the language, over a recording double of
// the window system's drawing table: which primitive each line reaches, and with what.
#include <cstdio>
#include <string>
#include <vector>

#include "home_values_fixture.h"
#include "language/cmds/graphicsargs.h"
#include "language/cmds/graphicslinks.h"
#include "line_cases.h"
#include "numbers/containers.h"
#include "numbers/trigcalc.h"

namespace langtest {
namespace {

// A graphic of the double: its size and pixels (the screen starts white).
struct FakeGraphic {
  // Both are 0 until Resize. The pixels are stored row by row, so (x, y) is at y * width + x.
  int32_t width = 0, height = 0;
  std::vector<uint16_t> pixels;
  // Old contents are lost: each pixel gets the given colour. Sizes must be zero or more, since a
  // negative one would become a huge count in the cast to size_t.
  void Resize(int32_t w, int32_t h, uint16_t colour = 0) {
    width = w, height = h;
    pixels.assign(size_t(w) * size_t(h), colour);
  }
  // The right and bottom edges are outside: on the 320 by 240 screen (319, 239) is inside and
  // (320, 0) is not.
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// What the double has seen during one test. The links capture nothing, so they reach this object
// through g_rec.
struct Recorder {
  FakeGraphic graphics[10];  // G0 the screen, G1-G9
  std::vector<std::string> calls;
  uint32_t desktopFlags = 0;
  int32_t keyRepeatStops = 0, clockStops = 0;
  int32_t childrenDetached = 0;  // detached and not yet put back
};
// Set from the fixture's SetUp to its TearDown; the links dereference it without a check, so they
// must not run outside that span.
Recorder* g_rec = nullptr;

// The Cbitmap pointers given to the commands really point to FakeGraphic objects. They can be
// handed back to the links, but nothing may read them as real bitmaps.
FakeGraphic* Of(Cbitmap* b) { return reinterpret_cast<FakeGraphic*>(b); }
Cbitmap* AsBitmap(FakeGraphic* g) { return reinterpret_cast<Cbitmap*>(g); }
// The distance from the start of the array is the digit after G, which holds only for pointers
// into graphics.
int32_t IndexOf(Cbitmap* b) { return int32_t(Of(b) - g_rec->graphics); }

template <class... A>
void Record(const char* format, A... a) {
  // snprintf cuts a longer record to 199 characters and the terminator, so an expected text beyond
  // that could not match.
  char line[200];
  std::snprintf(line, sizeof line, format, a...);
  g_rec->calls.emplace_back(line);
}

// Takes an optional leading graphic. If the first argument is not a call, the screen is meant and
// nothing is consumed. A call naming a graphic is consumed by moving args and count on by one, so
// PIXON_P(G1,10,20) leaves 10 and 20 for the point. A call naming none, such as QUOTE(SIN(X)),
// gives null and the line ends in error 24.
Cbitmap* ResolveDouble(CalcValue*** args, int32_t* count) {
  if (*count <= 0 || ValueTypeOf((*args)[0]) != VALUE_CALL) return AsBitmap(&g_rec->graphics[0]);
  const int32_t digit = GraphicArgumentDigit((*args)[0]);
  if (digit < 0) return nullptr;
  ++*args, --*count;
  return AsBitmap(&g_rec->graphics[digit]);
}

// Two numbers or a two-item list, read as pixels in both forms (the plot mapping is the window
// system's and tested there).
int32_t ReadPointDouble(int32_t* x, int32_t* y, CalcValue*** args, int32_t* count, int32_t) {
  // A result of 1 does not mean a point was read: with nothing to read, the coordinates, args and
  // count stay as they were, which leaves the caller's defaults in place. The result is 0 when a
  // coordinate does not convert to an integer.
  if (*count <= 0) return 1;
  CalcValue** a = *args;
  const bool list = ValueTypeOf(a[0]) == VALUE_LIST;
  // A single remaining argument is a point only as a list of exactly two items. For PIXON_P(10)
  // the 10 is left unconsumed and the line is refused.
  if (*count == 1 && !(list && AsList(a[0])->itemCount == 2)) return 1;
  // With further arguments behind it a list may be longer; items past the second are ignored.
  if (list && AsList(a[0])->itemCount < 2) return 1;
  const CalcValue* vx = list ? AsList(a[0])->items[0] : a[0];
  const CalcValue* vy = list ? AsList(a[0])->items[1] : a[1];
  // If x fails, y is not tried. In both failures args and count have not moved yet.
  if (!ObjectToInt(vx, x, true) || !ObjectToInt(vy, y, true)) return 0;
  *args += list ? 1 : 2;
  *count -= list ? 1 : 2;
  return 1;
}

// Builds the table the commands draw through. The drawing links record a line of text, and the
// links that answer questions stay silent. So do resize and the child links, which means a DIMGROB
// shows up in the calls through its drawRect alone.
GraphicsLinks RecordingLinks() {
  GraphicsLinks l;
  l.resolveGrob = ResolveDouble;
  l.readPoint = ReadPointDouble;
  l.setPixel = [](Cbitmap* b, int32_t x, int32_t y, uint16_t c) {
    Record("setPixel G%d %d %d %04x", IndexOf(b), x, y, c);
    FakeGraphic* g = Of(b);
    // The call is recorded even when no pixel changes: 0x8000 is not stored as a colour, and a
    // point outside the graphic is dropped.
    if (c != 0x8000 && g->Inside(x, y)) g->pixels[size_t(y) * g->width + x] = c;
  };
  l.getPixel = [](Cbitmap* b, int32_t x, int32_t y) -> uint16_t {
    FakeGraphic* g = Of(b);
    // 0x8000 is the answer for a point outside the graphic; GETPIX_P(400,10) shows it as
    // #FFFF0000h.
    return g->Inside(x, y) ? g->pixels[size_t(y) * g->width + x] : 0x8000;
  };
  // Recorded without touching the pixels, so an inversion is visible in the calls but not in
  // ScreenHash.
  l.invertRect = [](Cbitmap* b, int32_t x, int32_t y, int32_t w, int32_t h) {
    Record("invertRect G%d %d %d %d %d", IndexOf(b), x, y, w, h);
  };
  l.drawLine = [](Cbitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t c) {
    Record("drawLine G%d %d %d %d %d %04x", IndexOf(b), x1, y1, x2, y2, c);
  };
  l.drawRect = [](Cbitmap* b, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t border, uint16_t fill) {
    Record("drawRect G%d %d %d %d %d %04x %04x", IndexOf(b), x, y, w, h, border, fill);
    FakeGraphic* g = Of(b);
    // Stores the fill over the whole area and clips it pixel by pixel; the border colour is
    // recorded but not drawn. The size tests read these pixels back.
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i)
        if (g->Inside(i, j)) g->pixels[size_t(j) * g->width + i] = fill;
  };
  l.drawArc = [](Cbitmap* b, int32_t cx, int32_t cy, int32_t mirror, int32_t r, uint16_t c, int32_t s, int32_t e,
                 int32_t fill) { Record("drawArc G%d %d %d m%d r%d %04x %d-%d f%d", IndexOf(b), cx, cy, mirror, r, c, s, e, fill); };
  l.blitScaled = [](Cbitmap* b, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Cbitmap* src, int32_t sx, int32_t sy,
                    int32_t sw, int32_t sh, uint16_t t, int32_t mode) {
    Record("blit G%d %d %d %d %d G%d %d %d %d %d %04x %d", IndexOf(b), dx, dy, dw, dh, IndexOf(src), sx, sy, sw, sh, t,
           mode);
  };
  l.resize = [](Cbitmap* b, int32_t w, int32_t h) {
    // The product is taken in 64 bits, because 100000 * 100000 does not fit in 32. Returning 0
    // ahead of Resize leaves the graphic's size and pixels as they were.
    if (int64_t(w) * h > 1 << 20) return 0;  // the double's storage limit
    Of(b)->Resize(w, h);
    return 1;
  };
  l.packTextStyle = [](int32_t size, int32_t width, int32_t ellipsis, uint16_t colour, int32_t background,
                       uint16_t backgroundColour, int32_t noMargin, int32_t clip, int32_t centre, int32_t right,
                       uint32_t limit, int32_t anchor, int32_t underline, int32_t strike, int32_t bold, int32_t italic,
                       int32_t mono) {
    Record("style s%d w%d e%d %04x b%d %04x m%d c%d %d%d l%u %d%d%d%d%d%d", size, width, ellipsis, colour, background,
           backgroundColour, noMargin, clip, centre, right, limit, anchor, underline, strike, bold, italic, mono);
    // A fixed value whose halves differ, so the drawText record proves where each goes: the low
    // half a77 must arrive as attributes and the high half c0105 as colours.
    return uint64_t(0xC0105) << 32 | 0xA77;
  };
  l.drawText = [](Cbitmap* b, const char16_t* text, int32_t x, int32_t y, uint32_t attributes, uint32_t colours) {
    Record("drawText G%d \"%s\" %d %d %x %x", IndexOf(b), ToUtf8(text).c_str(), x, y, attributes, colours);
    return x + 10;
  };
  l.width = [](const Cbitmap* b) { return reinterpret_cast<const FakeGraphic*>(b)->width; };
  l.height = [](const Cbitmap* b) { return reinterpret_cast<const FakeGraphic*>(b)->height; };
  l.detachChildren = [](Cbitmap*) {
    // Counted up here and down in attachChildren, so a command that returns without putting the
    // children back leaves the counter above 0.
    ++g_rec->childrenDetached;
    return GraphicChildren{};
  };
  l.attachChildren = [](Cbitmap*, GraphicChildren) { --g_rec->childrenDetached; };
  l.screen = [] { return AsBitmap(&g_rec->graphics[0]); };
  l.reservedBandHeight = [] { return 21; };
  l.stopKeyRepeat = [] { ++g_rec->keyRepeatStops; };
  l.stopPeriodicTimer = [] { ++g_rec->clockStops; };
  l.setDesktopFlags = [](uint32_t mask, int32_t on) {
    g_rec->desktopFlags = on ? g_rec->desktopFlags | mask : g_rec->desktopFlags & ~mask;
  };
  return l;
}

class GraphicsCommands : public HomeValuesTest {
 protected:
  void SetUp() override {
    HomeValuesTest::SetUp();
    // The recorder and its screen are ready before the links that use them are installed.
    g_rec = &rec_;
    rec_.graphics[0].Resize(320, 240, 0x7FFF);
    InstallGraphicsLinks(RecordingLinks());
  }
  void TearDown() override {
    // The links go first, so none of them is still installed when g_rec becomes null.
    InstallGraphicsLinks({});
    g_rec = nullptr;
    HomeValuesTest::TearDown();
  }
  std::string Line(const char16_t* line, uint32_t flags = 0) { return ToUtf8(RunLanguageLine(line, flags)); }
  // FNV-1a over the screen's pixels.
  uint32_t ScreenHash() const {
    uint32_t h = 2166136261u;
    for (uint16_t p : rec_.graphics[0].pixels) h = (h ^ p) * 16777619u;
    return h;
  }
  // Reading also empties the list, so a comparison covers just the lines run since the previous
  // call.
  std::string Calls() {
    std::string all;
    for (const std::string& c : rec_.calls) all += (all.empty() ? "" : "; ") + c;
    rec_.calls.clear();
    return all;
  }
  Recorder rec_;
};

// Which primitive each line reaches with what; a refused line reaches none and draws nothing.
TEST_F(GraphicsCommands, ArgumentRulesAsTheyReachThePrimitives) {
  // 1234 in a record therefore means the line gave no colour. A given one is cut to five bits a
  // channel: in #FF0000h red 255 becomes 31, and 31 shifted left by 10 is 7c00.
  core_->drawingColour = 0x1234;
  // INVERT_P counts both corners in: from 10,20 to 50,40 the width is 50 - 10 + 1 = 41 and the
  // height 21. Swapped corners are passed on unsorted, giving 10 - 50 + 1 = -39 and -19. Without
  // arguments the corners are 0,0 and 320,240, hence 321 by 241.
  struct {
    const char16_t* line;
    const char* result;
    const char* calls;
  } cases[] = {
      {u"PIXON_P(10,20)", "1", "setPixel G0 10 20 1234"},
      {u"PIXON_P({10,20},#FF0000h)", "1", "setPixel G0 10 20 7c00"},
      {u"PIXON_P(10)", "error 24", ""},
      {u"PIXON_P()", "error 24", ""},
      {u"PIXON_P(10,20,#FF0000h,5)", "error 24", ""},
      {u"PIXON_P(10,20,\"red\")", "error 24", ""},
      {u"PIXON_P(G1,10,20)", "1", "setPixel G1 10 20 1234"},
      {u"PIXON_P(QUOTE(SIN(X)),10,20)", "error 24", ""},
      {u"PIXOFF_P(3,4)", "1", "setPixel G0 3 4 7fff"},
      {u"PIXOFF_P(3,4,#FF0000h)", "error 24", ""},
      {u"TEXTOUT_P(\"A\",0,0,8)", "error 24", ""},
      {u"TEXTOUT_P(\"A\",0,0,-1)", "error 24", ""},
      {u"TEXTOUT_P(\"A\",5)", "error 24", ""},
      {u"TEXTOUT_P(\"AB\",G2,3,4,2,#FF0000h,100,#0000FFh)", "1",
       "style s2 w100 e0 7c00 b1 001f m0 c1 00 l127 000000; drawText G2 \"AB\" 3 4 a77 c0105"},
      {u"DIMGROB_P(G0,4,2)", "error 24", ""},
      {u"DIMGROB_P(4,2)", "error 24", ""},
      {u"DIMGROB_P(G1,-4,2)", "error 24", ""},
      {u"DIMGROB_P(G1,4,2,#FF0000h,1)", "error 24", ""},
      {u"RGB(256,0,0)", "error 24", ""},
      {u"RGB(-1,0,0)", "error 24", ""},
      {u"ARC_P(100,100)", "error 24", ""},
      {u"ARC_P(100,100,30)", "1", "drawArc G0 100 100 m1 r30 1234 0-4095 f-1"},
      {u"ARC_P(100,100,30,#FF0000h)", "1", "drawArc G0 100 100 m1 r30 7c00 0-4096 f-1"},
      {u"ARC_P(100,100,30,90,180)", "1", "drawArc G0 100 100 m1 r30 1234 1024-2048 f-1"},
      {u"ARC_P(100,100,30,90,180,#FF0000h)", "1", "drawArc G0 100 100 m1 r30 7c00 1024-2048 f-1"},
      {u"ARC_P(100,100,30,90,180,#FF0000h,5)", "error 24", ""},
      {u"LINE_P(1,2,3,4)", "1", "drawLine G0 1 2 3 4 1234"},
      {u"LINE_P(1,2,3)", "error 24", ""},
      {u"INVERT_P(10,20,50,40)", "1", "invertRect G0 10 20 41 21"},
      {u"INVERT_P(50,40,10,20)", "1", "invertRect G0 50 40 -39 -19"},
      {u"INVERT_P()", "1", "invertRect G0 0 0 321 241"},
      {u"BLIT_P(G0,10,10,G3,0,0,5,5)", "1", "blit G0 10 10 5 5 G3 0 0 5 5 8000 1"},
      {u"BLIT_P(G0,0,0,8,4,G3)", "1", "blit G0 0 0 8 4 G3 0 0 0 0 8000 1"},
      {u"BLIT_P(G0,1,2,G3,0,0,5,5,#FF0000h)", "1", "blit G0 1 2 5 5 G3 0 0 5 5 7c00 1"},
      {u"BLIT_P(G0,1,2,QUOTE(SIN(X)))", "error 24", ""},
      {u"GROBW_P(G1,5)", "error 24", ""},
      {u"GROBW_P(G0)", "320", ""},
      {u"GROBH_P()", "240", ""},
      {u"FREEZE", "1", ""},
  };
  // Arc angles are read in this unit and sent on in 4096ths of a turn: 90 degrees become 90 * 4096
  // / 360 = 1024 and 180 become 2048.
  core_->persistent.homeAngle = ANGLE_DEGREES;
  for (const auto& c : cases) {
    // Taken anew for each line, since accepted lines change the screen.
    const uint32_t before = ScreenHash();
    EXPECT_EQ(Line(c.line), c.result) << ToUtf8(c.line);
    EXPECT_EQ(Calls(), c.calls) << ToUtf8(c.line);
    if (std::string(c.result).rfind("error", 0) == 0) {
      EXPECT_EQ(ScreenHash(), before) << ToUtf8(c.line);
    }
    EXPECT_EQ(rec_.childrenDetached, 0) << ToUtf8(c.line);
  }
}

// Colours to the screen's form and back, RGB's integers and ValueToColour's table.
TEST_F(GraphicsCommands, ColoursConvertBothWays) {
  // The lines build on each other's pixels. Five bits a channel survive, so 255 is stored as 31
  // and read back as F8. RGB puts its fourth argument in the top byte: RGB(1,2,3,4) is 04, 01, 02,
  // 03.
  ExpectLines({
      {u"PIXON_P(0,0,#FF0000h)", u"1"},
      {u"GETPIX_P(0,0)", u"#F80000h"},
      {u"PIXON_P(1,0,#80000000h)", u"1"},
      {u"GETPIX_P(1,0)", u"#F8F8F8h"},
      {u"GETPIX_P(400,10)", u"#FFFF0000h"},
      {u"PIXOFF_P(0,0)", u"1"},
      {u"GETPIX_P(0,0)", u"#F8F8F8h"},
      {u"RGB(255,0,0)", u"#FF0000h"},
      {u"RGB(0,0,0,128)", u"#80000000h"},
      {u"RGB(1,2,3,4)", u"#4010203h"},
      {u"RGB(1,2)", u"parse error 22"},
  });
  // Checks the stored colour itself, which the language shows only in its widened form F8F8F8.
  EXPECT_EQ(rec_.graphics[0].pixels[0], 0x7FFF);
  // The value's width and base: GETPIX and RGB give 32-bit hexadecimal integers.
  CalcValue* tree = Call(Op(u"RGB"), {Real(1), Real(2), Real(3)});
  ValueAddRef(tree);
  CalcValue* got = EvalTree(tree);
  ASSERT_EQ(ValueTypeOf(got), VALUE_INTEGER);
  EXPECT_EQ(IntegerWidth(got), 32);
  EXPECT_EQ(IntegerBaseOf(got), 4);
  Drop(got);
  Drop(tree);

}

// Builds a positive number from decimal digits written as hex digits, with the ones digit in
// second place: 0x0110... with exponent 0 is 1.1, and 0x0500... with exponent -1 is 0.5. Negative
// cases use IntToObject instead.
CalcValue* RealOf(int32_t exponent, uint64_t mantissa) {
  const BcdReal x = MakeBcdReal(BCD_KIND_POSITIVE, exponent, mantissa);
  return BcdToObject(&x, 0, 1);
}

TEST_F(GraphicsCommands, ValueToColourReadsIntegersAndListsOfThreeFractions) {
  // Fractions are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.1 gives 25.5 and so 26,
  // 0.2 gives 51. Status 18 answers a value out of range, such as 1.1 or one past #FFFFFFh; 24
  // answers a wrong type or a list of the wrong length.
  struct {
    const char* name;
    CalcValue* value;
    uint8_t status;
    uint8_t rgb[3];
  } cases[] = {
      {"#FFFFFFh", NewInteger(0xFFFFFF, 0, 32, 4), 0, {255, 255, 255}},
      {"#123456h", NewInteger(0x123456, 0, 32, 4), 0, {0x12, 0x34, 0x56}},
      {"#1000000h", NewInteger(0x1000000, 0, 32, 4), 18, {}},
      {"-1", IntToObject(-1, 1), 18, {}},
      {"{1, 0.5, 0}", List({Real(1), RealOf(-1, 0x0500000000000000ull), Real(0)}), 0, {255, 128, 0}},
      {"{0.1, 0.2, 1}", List({RealOf(-1, 0x0100000000000000ull), RealOf(-1, 0x0200000000000000ull), Real(1)}), 0,
       {26, 51, 255}},
      {"{1.1, 0, 0}", List({RealOf(0, 0x0110000000000000ull), Real(0), Real(0)}), 18, {}},
      {"{-1, 0, 0}", List({IntToObject(-1, 1), Real(0), Real(0)}), 18, {}},
      {"{\"a\", 0, 0}", List({NewStringFromTextN(u"a", -1, false), Real(0), Real(0)}), 24, {}},
      {"{1, 0}", List({Real(1), Real(0)}), 24, {}},
      {"\"a\"", NewStringFromTextN(u"a", -1, false), 24, {}},
      {"0.5", RealOf(-1, 0x0500000000000000ull), 24, {}},
  };
  for (auto& c : cases) {
    ValueAddRef(c.value);
    // No expected colour contains a 7, so a channel left unwritten fails the comparison.
    uint8_t rgb[3] = {7, 7, 7};
    // EXPECT keeps the loop going after a mismatch, so the release at its end is still reached.
    EXPECT_EQ(ValueToColour(rgb, c.value), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_TRUE(rgb[0] == c.rgb[0] && rgb[1] == c.rgb[1] && rgb[2] == c.rgb[2])
          << c.name << ": " << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);
    }
    ValueRelease(c.value);
  }
}

// Inside a plot's evaluation the drawing commands answer at once and draw nothing, while DIMGROB and
// SUBGROB still size and copy; FREEZE outside it suppresses the repaint and stops both timers.
TEST_F(GraphicsCommands, NothingIsDrawnInAViewEvaluation) {
  const uint32_t before = ScreenHash();
  // PIXON_P(1) shows that the answer comes before the argument check: it has no y and would
  // otherwise be refused. GETPIX_P answers 0 although the pixel is white.
  struct {
    const char16_t* line;
    const char* result;
  } cases[] = {
      {u"PIXON_P(1,1)", "1"},      {u"LINE_P(0,0,5,5)", "1"},       {u"RECT_P()", "1"},
      {u"ARC_P(9,9,3)", "1"},      {u"BLIT_P(G0,0,0,G1)", "1"},     {u"TEXTOUT_P(\"x\",0,0)", "1"},
      {u"FREEZE", "1"},            {u"GETPIX_P(0,0)", "0"},         {u"INVERT_P()", "1"},
      {u"PIXON_P(1)", "1"},        {u"DIMGROB_P(G1,3,2)", "1"},     {u"SUBGROB_P(G0,0,0,4,5,G2)", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.line, EVAL_FLAG_NO_INTERACTION), c.result) << ToUtf8(c.line);
  EXPECT_EQ(ScreenHash(), before);
  EXPECT_EQ(rec_.desktopFlags, 0u);
  EXPECT_EQ(rec_.keyRepeatStops + rec_.clockStops, 0);
  // Width and height are packed into one number, 3 by 2 reading 32, which is unambiguous while the
  // height stays below 10.
  EXPECT_EQ(rec_.graphics[1].width * 10 + rec_.graphics[1].height, 32);
  EXPECT_EQ(rec_.graphics[2].width * 10 + rec_.graphics[2].height, 45);
  // SUBGROB_P leaves its second corner out, so 0,0 to 4,5 is copied as 4 by 5, without the extra
  // one INVERT_P adds.
  EXPECT_EQ(Calls(), "drawRect G1 0 0 3 2 7fff 7fff; blit G2 0 0 4 5 G0 0 0 4 5 8000 1");

  EXPECT_EQ(Line(u"FREEZE"), "1");
  EXPECT_EQ(rec_.desktopFlags, 0x2000u);
  EXPECT_EQ(rec_.keyRepeatStops, 1);
  EXPECT_EQ(rec_.clockStops, 1);
}

// Sizes that cannot be: a negative one is refused before anything changes, one the storage cannot
// hold answers "Insufficient memory" and the graphic keeps its size and pixels.
TEST_F(GraphicsCommands, GraphicSizesThatCannotBeChangeNothing) {
  core_->persistent.bits = 64;  // integers of four 16-bit colours
  ASSERT_EQ(Line(u"DIMGROB_P(G1,4,2,#FF0000h)"), "1");
  // A copy, so later changes to the graphic cannot alter the expected pixels.
  const std::vector<uint16_t> pixels = rec_.graphics[1].pixels;
  // SUBGROB_P needs a second corner beyond the first on both axes, and a target that is given and
  // is not G0. The 100000 by 100000 graphic passes the argument check and fails only in the resize
  // link, hence the different error.
  struct {
    const char16_t* line;
    const char* result;
  } cases[] = {
      {u"DIMGROB_P(G1,100000,100000)", "error 38"},
      {u"DIMGROB_P(G1,-1,5)", "error 24"},
      {u"SUBGROB_P(G0,20,10,10,30,G1)", "error 24"},
      {u"SUBGROB_P(G0,10,30,20,10,G1)", "error 24"},
      {u"SUBGROB_P(G0,10,10,20,30,G0)", "error 24"},
      {u"SUBGROB_P(G0,10,10,20,30)", "error 24"},
      {u"SUBGROB_P(G0,10,10,20,30,G1,5)", "error 24"},
  };
  // Discards the record of the DIMGROB_P above, so the final check covers the refused lines alone.
  Calls();
  for (const auto& c : cases) {
    EXPECT_EQ(Line(c.line), c.result) << ToUtf8(c.line);
    EXPECT_EQ(rec_.graphics[1].width * 10 + rec_.graphics[1].height, 42) << ToUtf8(c.line);
    EXPECT_EQ(rec_.graphics[1].pixels, pixels) << ToUtf8(c.line);
  }
  EXPECT_EQ(Calls(), "");
  // A pixel list with an item that is not an integer: the graphic stays resized and partly set.
  EXPECT_EQ(Line(u"DIMGROB_P(G1,4,2,{#1111222233334444h,0.5})"), "error 24");
  EXPECT_EQ(rec_.graphics[1].width * 10 + rec_.graphics[1].height, 42);
  // Pixel 3 holds the top 16 bits, so an integer is spread out from its low end. The 0.5 stops the
  // filling before pixel 4, the start of the second row, which keeps its background colour.
  EXPECT_EQ(rec_.graphics[1].pixels[3], 0x1111);
  EXPECT_EQ(rec_.graphics[1].pixels[4], ThemeColourById(core_->persistent, 307));
}

}  // namespace
}  // namespace langtest
