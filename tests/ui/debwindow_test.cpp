// The debugger window on the synthetic box font: its place over the desktop, the focus, its soft
// keys, what each key ends the stop with, and the painting of the lines and the wrapped watch items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/choosers/chooser.h"
#include "ui/debugger/debwindow.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/measuretext.h"
#include "ui/menubar/menubar.h"
#include "window_fixture.h"

namespace {

class DebuggerWindow : public WindowTest {
 protected:
  static void SetUpTestSuite() {
    font_ = PicturePath("box8-debugger.bdf");
    MakeBoxFont(font_, "");
  }
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    SetFontFilePath(FACE_BITMAP, font_.c_str());
    RestartFontEngine();
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    view = NewWindow(desktop, 0, 0, 320, 219);
    popup = NewWindow(desktop, 100, 100, 20, 20);  // a pop-up above the view stays above the stop
    desktop->SetFocus(view);
    CEvalContext::Init(&context);
    stop = {};
    stop.context = &context;
    stop.functionName = u"FN";
    stop.statementText = u"A:=1";
    stop.nextText = u"B:=2";
  }
  void TearDown() override {
    CEvalContext::Destroy(&context);
    delete popup;
    delete view;
    delete bar;
    core->menuBar = nullptr;
    WindowTest::TearDown();
  }
  static WindowEvent Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return e;
  }
  static int32_t Width(const char16_t* text) {
    int32_t w = 0;
    MeasureText(nullptr, text, &w, nullptr, GetDefaultFontSize(), 1000, 127, 0, 0, 0);
    return w;
  }
  uint16_t Pixel(int32_t x, int32_t y) const { return PixelRow(desktop, y)[x]; }
  // Whether any pixel of the rectangle differs from the paper colour.
  bool Inked(int32_t x, int32_t y, int32_t w, int32_t h) const {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i)
        if (Pixel(i, j) != DesktopThemeColour(307)) return true;
    return false;
  }
  CEvalContext context;
  DebuggerStop stop;
  Cmenu* bar = nullptr;
  Cwindow* view = nullptr;
  Cwindow* popup = nullptr;
  static std::string font_;
};
std::string DebuggerWindow::font_;

TEST_F(DebuggerWindow, CoversTheDesktopAboveTheFocusedViewWithTheFocusAndFiveKeys) {
  std::vector<uint16_t> barBefore;
  bar->Paint();
  for (int32_t y = 219; y < 240; ++y) barBefore.insert(barBefore.end(), PixelRow(desktop, y), PixelRow(desktop, y) + 320);
  uint8_t exit = 0;
  auto* window = new CDebWindow(desktop, &stop, &exit);
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  EXPECT_EQ(window->width, 320);
  EXPECT_EQ(window->height, 219);
  EXPECT_EQ(Cwindow::ChildIndex(desktop, window), Cwindow::ChildIndex(desktop, view) + 1);
  EXPECT_GT(Cwindow::ChildIndex(desktop, popup), Cwindow::ChildIndex(desktop, window));
  EXPECT_EQ(desktop->GetFocus(0), window);
  const char16_t* labels[] = {u"Skip", u"Step", u"Vars", u"Stop", u"Cont"};
  for (int32_t k = 0; k < 5; ++k) {
    ASSERT_NE(bar->KeySet().keys[k], nullptr);
    EXPECT_EQ(std::u16string(SoftKey::Label(bar->KeySet().keys[k])), labels[k]);
  }
  EXPECT_EQ(bar->KeySet().keys[5], nullptr);
  delete window;
  EXPECT_EQ(desktop->GetFocus(0), view);
  bar->Paint();
  std::vector<uint16_t> barAfter;
  for (int32_t y = 219; y < 240; ++y) barAfter.insert(barAfter.end(), PixelRow(desktop, y), PixelRow(desktop, y) + 320);
  EXPECT_EQ(barAfter, barBefore);
}

TEST_F(DebuggerWindow, SoftKeysEndTheStopExceptVarsAndOtherKeysFlash) {
  uint8_t exit = 0;
  auto* window = new CDebWindow(desktop, &stop, &exit);
  struct Case {
    int32_t keyIndex;
    uint8_t exit;
  } cases[] = {{0, DEBUGGER_KEY_SKIP}, {1, DEBUGGER_KEY_STEP}, {3, DEBUGGER_KEY_STOP}, {4, DEBUGGER_KEY_CONT}};
  for (const Case& c : cases) {
    exit = 0;
    bar->PressKey(c.keyIndex);
    EXPECT_EQ(exit, c.exit) << c.keyIndex;
  }
  // Vars lists the locals over the stop and leaves the stop standing.
  exit = 0;
  bar->PressKey(2);
  EXPECT_EQ(exit, 0);
  auto* chooser = dynamic_cast<CChoose2*>(desktop->GetFocus(0));
  ASSERT_NE(chooser, nullptr);
  CloseChoosers(chooser);
  desktop->SetFocus(window);
  // Keys 8 and 12 and a digit are keys like any other: nothing handles them, the error icon flashes.
  int32_t flashes = Doubles().errorFlashes;
  for (uint8_t code : {uint8_t(8), uint8_t(12), uint8_t(30)}) {
    WindowEvent e = Key(code);
    EXPECT_EQ(window->OnKey(&e), 1);
  }
  EXPECT_EQ(Doubles().errorFlashes, flashes + 3);
  EXPECT_EQ(exit, 0);
  delete window;
}

TEST_F(DebuggerWindow, PaintsThreeLinesASeparatorAndWrappedItems) {
  const char16_t* names[] = {u"ALPHA", u"B", u"C", u"LONGNAME", u"E", u"F"};
  const char16_t* values[] = {u"{1,2,3}", u"3", u"12345678", u"99", u"0", u"7"};
  stop.watchedCount = 6;
  for (int32_t i = 0; i < 6; ++i) {
    stop.watchedNames[i] = names[i];
    stop.valueTexts[i] = values[i];
  }
  uint8_t exit = 0;
  auto* window = new CDebWindow(desktop, &stop, &exit);
  window->Paint();
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  // Lines 1-3 at x 2, the separator below them across the width in colour 305.
  EXPECT_TRUE(Inked(2, 0, Width(u"FN"), line));
  EXPECT_TRUE(Inked(2, line, Width(u"A:=1"), line));
  EXPECT_TRUE(Inked(2, 2 * line, Width(u"B:=2"), line));
  EXPECT_FALSE(Inked(2 + Width(u"A:=1") + 1, line, 40, line));
  for (int32_t x : {0, 160, 319}) EXPECT_EQ(Pixel(x, 3 * line), DesktopThemeColour(305)) << x;
  // Items left to right, 10 pixels apart, wrapped when one does not fit the rest of the line.
  int32_t x = 2, y = 3 * line + 2;
  std::vector<std::pair<int32_t, int32_t>> places;
  for (int32_t i = 0; i < 6; ++i) {
    int32_t w = Width(names[i]) + Width(u": ") + Width(values[i]);
    if (x > 2 && x + w > 320) {
      x = 2;
      y += line;
    }
    places.push_back({x, y});
    EXPECT_TRUE(Inked(x, y, Width(names[i]), line)) << i;
    x += w + 10;
  }
  EXPECT_GT(places.back().second, places.front().second) << "the items wrap";
  EXPECT_FALSE(Inked(0, places.back().second + line, 320, 219 - places.back().second - line));
  EXPECT_EQ(DumpPng(desktop, "l13-debugger.png"), "");
  delete window;
}

TEST_F(DebuggerWindow, ItemsStopAtTheWindowsHeight) {
  static const char16_t* name = u"NAME";
  static const char16_t* value = u"1234567890123456789012345678901234567890";
  stop.watchedCount = 16;
  for (int32_t i = 0; i < 16; ++i) {
    stop.watchedNames[i] = name;
    stop.valueTexts[i] = value;
  }
  uint8_t exit = 0;
  auto* window = new CDebWindow(desktop, &stop, &exit);
  window->Resize(320, 6 * GetLineHeight(GetDefaultFontSize()));
  window->Paint();
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  // Two rows of items fit below the separator; the third would pass the window's bottom.
  EXPECT_TRUE(Inked(2, 3 * line + 2, 10, line));
  EXPECT_TRUE(Inked(2, 4 * line + 2, 10, line));
  EXPECT_FALSE(Inked(0, 5 * line + 2, 320, line - 2));
  delete window;
}

}  // namespace
