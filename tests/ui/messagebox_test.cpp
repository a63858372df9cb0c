// Message boxes on the synthetic box font: geometry, texts, keys and soft keys, the callback, what
// the box gives back when it closes, and the syntax-error report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/eventloop/corelinks.h"
#include "core/langtext.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/keyprompt.h"
#include "ui/messagebox/messagebox.h"
#include "window_fixture.h"

namespace {

// Filled by Record. The result starts at -1, which no expected outcome uses (those are 0 and 1),
// so a callback that never ran cannot pass for a cancel.
struct Answer {
  Cwindow* previous = nullptr;
  int32_t result = -1;
  int32_t calls = 0;
};
Answer g_answer;
// Handed to the boxes as their callback. The first argument is the window the box took the focus
// from, which the tests compare with view.
int32_t Record(Cwindow* previous, int32_t result, void*) {
  g_answer.previous = previous;
  g_answer.result = result;
  ++g_answer.calls;
  return 0;
}

class MessageBoxes : public WindowTest {
 protected:
  // The font is written once for the suite. Its path is static, so it outlives the single fixtures
  // and SetUp can name it again for each test.
  static void SetUpTestSuite() {
    font_ = PicturePath("box8.bdf");
    MakeBoxFont(font_, "");
  }
  // The order matters: the base fixture provides the desktop and core, the font path is set before
  // the engine restarts so that the restart finds it, and view gets the focus last, as the window
  // a closing box must give it back to.
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    SetFontFilePath(FACE_BITMAP, font_.c_str());
    RestartFontEngine();
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    view = NewWindow(desktop, 0, 0, 320, 219);
    desktop->SetFocus(view);
    g_answer = {};
  }
  // Boxes a test left open are closed while view and the menu bar still exist, because closing
  // hands focus and soft keys back to them. The loop ends once the focused window is no message
  // box. The core's pointer is cleared so it does not keep naming the deleted bar.
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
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
  int32_t Line() const { return GetLineHeight(core->persistent.fontSize); }
  static int32_t Width(const char16_t* text) {
    int32_t w = 0;
    MeasureText(nullptr, text, &w, nullptr, gCalcState->persistent.fontSize, 1000, 127, 0, 0, 0);
    return w;
  }
  Cmenu* bar = nullptr;
  Cwindow* view = nullptr;
  static std::string font_;
};
std::string MessageBoxes::font_;

// The box is centred on the full 320 by 240 screen, not on the 219-pixel-high view. A text
// measuring 160 would give a box 170 wide at x = (320 - 160 - 10) / 2 = 75.
TEST_F(MessageBoxes, GeometryOfTextAndImage) {
  const char16_t* text = u"CCCCCCCCCCCCCCCCCCCC";
  const int32_t w = Width(text);
  CMessageBox* box = CMessageBox::ShowText(text, nullptr, nullptr, 0);
  EXPECT_EQ(box->width, w + 10);
  EXPECT_EQ(box->height, Line() + 7);
  EXPECT_EQ(box->x, (320 - w - 10) / 2);
  EXPECT_EQ(box->y, (240 - box->height) / 2);
  CMessageBox::Close(box, 1);

  // A picture no taller than a line is doubled, and takes its width and margin from the limit.
  TBitmap small = IMAGE_CROSS_ICON;
  // Only the copy's height changes, to the line height but at most 8, so the picture counts as no
  // taller than a line with whatever font is loaded. Its width stays the icon's.
  small.height = uint16_t(Line() > 8 ? 8 : Line());
  const char16_t* shortText = u"CCCCC";
  box = CMessageBox::ShowText(shortText, &small, nullptr, 0);
  EXPECT_EQ(box->ImageScale(), 2);
  // With a text 20 wide and a picture 16 wide this is 20 + 10 + 32 + 8 = 70.
  EXPECT_EQ(box->width, Width(shortText) + 10 + small.width * 2 + 8);
  CMessageBox::Close(box, 1);
  box = CMessageBox::ShowText(shortText, &IMAGE_CROSS_ICON, nullptr, 0);
  EXPECT_EQ(box->ImageScale(), 1);
  // The taller of text and picture decides: with a line height of 8 it is max(8, 42) + 7 = 49.
  EXPECT_EQ(box->height, std::max(Line(), 38 + 4) + 7);
  CMessageBox::Close(box, 1);
}

TEST_F(MessageBoxes, TextsJoinCutAndWrap) {
  // Declared before the table because a case keeps a pointer into this string.
  std::u16string longText(200, u'(');
  struct Case {
    const char16_t *text, *second;
    std::u16string shown;
    // Lines the box counts, not lines in the text: seven lines are kept in Text() but count as 5,
    // and a trailing newline adds none. With -1 the count is left unchecked, since it depends on
    // how the cut text wraps.
    int32_t lines;
  } cases[] = {
      {u"A", u"B", u"A B", 1},
      {nullptr, u"B", u"B", 1},
      {u"AB\n", nullptr, u"AB\n", 1},
      {u"1\n2\n3\n4\n5\n6\n7", nullptr, u"1\n2\n3\n4\n5\n6\n7", 5},
      {longText.c_str(), nullptr, longText.substr(0, 127), -1},
  };
  for (const Case& c : cases) {
    auto* box = new CMessageBox(desktop, c.text, c.second, nullptr, nullptr, 0, 1);
    EXPECT_EQ(std::u16string(box->Text()), c.shown);
    if (c.lines > 0) EXPECT_EQ(box->LineCount(), c.lines) << std::string(c.shown.begin(), c.shown.end());
    // Holds for the unchecked count too, as it uses the box's own: 5 lines of height 8 make 47.
    EXPECT_EQ(box->height, box->LineCount() * Line() + 7);
    CMessageBox::Close(box, 1);
  }
}

TEST_F(MessageBoxes, KeysAndSoftKeysCloseWithTheirResults) {
  struct Case {
    int32_t withCancel;
    // -6 stands for soft key 5 and -1 for soft key 0, which PressKey gets as -key - 1.
    int32_t key;  // key code, or −(soft key + 1)
    int32_t result;  // −1: the box stays
  } cases[] = {
      {0, 30, 1}, {0, 4, 1}, {0, 46, 1}, {0, 40, 1},  {1, 30, 1},  {1, 46, 0},
      {1, 4, 0},  {1, 40, -1}, {0, -6, 1}, {1, -6, 1}, {1, -1, 0}, {0, -1, -1},
  };
  for (const Case& c : cases) {
    g_answer = {};
    // Both counters are read anew for each case, because the checks below compare differences and
    // earlier cases may have raised them.
    int32_t flashes = Doubles().errorFlashes;
    size_t sets = bar->SavedSetCount();
    CMessageBox* box = CMessageBox::ShowText(u"Sure?", nullptr, Record, c.withCancel);
    // Soft key 0 is filled only when the box can be cancelled, which is why pressing it in the
    // last case does nothing.
    EXPECT_EQ(bar->KeySet().keys[0] != nullptr, c.withCancel != 0);
    if (c.key >= 0) {
      WindowEvent e = Key(uint8_t(c.key));
      // The key counts as handled even when the box refuses it, as with key 40 on a box with a
      // cancel key.
      EXPECT_EQ(box->OnKey(&e), 1);
    } else {
      bar->PressKey(-c.key - 1);
    }
    if (c.result < 0) {
      // A refused key flashes the error icon once; pressing an empty soft key does not. The box is
      // then closed by hand so that the next case starts with view focused again.
      EXPECT_EQ(FocusedAs<CMessageBox>(), box) << c.key;
      EXPECT_EQ(Doubles().errorFlashes, flashes + (c.key >= 0 ? 1 : 0)) << c.key;
      CMessageBox::Close(box, 1);
      continue;
    }
    EXPECT_EQ(g_answer.calls, 1) << c.withCancel << " " << c.key;
    EXPECT_EQ(g_answer.result, c.result) << c.withCancel << " " << c.key;
    EXPECT_EQ(g_answer.previous, view);
    // Focus and the number of saved soft key sets must both be back where they were before the box
    // opened, or repeated boxes would pile up sets.
    EXPECT_EQ(desktop->GetFocus(0), view);
    EXPECT_EQ(bar->SavedSetCount(), sets);
  }
}

// A refusal box of a name form: a typing key closes it and reaches the window that has the focus
// again, so the first letter typed after the refusal is not lost; other keys only close it.
TEST_F(MessageBoxes, ARefusalHandsTheTypingKeyThatClosesItToTheWindowBeneath) {
  // Static because the hook below is a lambda without captures and can reach only variables that
  // need none.
  static std::vector<uint8_t> seen;
  view->keyHook = [](Cwindow*, WindowEvent* event, int32_t) -> int32_t {
    seen.push_back(EventKeyCode(*event));
    return 1;
  };
  struct Case {
    uint8_t key;
    bool passed;
  } cases[] = {{21, true}, {17, true}, {30, false}, {4, false}, {46, false}};
  for (const Case& c : cases) {
    seen.clear();
    g_answer = {};
    CMessageBox* box = CMessageBox::ShowText(u"Error: Invalid input", nullptr, Record, 0);
    // Asked for on this one box after it is shown; the boxes of the other tests do not make this
    // call.
    PassTypingKeysOn(box);
    ASSERT_EQ(desktop->GetFocus(0), box);
    WindowEvent e = Key(c.key);
    EXPECT_EQ(box->OnKey(&e), 1);
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr) << int(c.key);
    EXPECT_EQ(desktop->GetFocus(0), view);
    EXPECT_EQ(g_answer.calls, 1);
    EXPECT_EQ(g_answer.result, MESSAGE_OK);
    // Comparing the whole list also catches a key that arrives twice, not just one that is lost.
    EXPECT_EQ(seen, c.passed ? std::vector<uint8_t>{c.key} : std::vector<uint8_t>{}) << int(c.key);
  }
  view->keyHook = nullptr;
}

TEST_F(MessageBoxes, ClosingGivesTheScreenBack) {
  // Desktop and menu bar are painted first so that the saved pixels are a complete picture to
  // compare with.
  desktop->PaintTree();
  bar->Paint();
  std::vector<uint16_t> before = RootPixels(desktop);
  CMessageBox* box = ShowMessageBoxTitled(TEXT_SYNTAX_ERROR_LINE, TEXT_OK_KEY, &IMAGE_CROSS_ICON, nullptr, 1);
  box->Paint();
  EXPECT_EQ(DumpPng(desktop, "u6-box.png"), "");
  // Proves that the box did draw; without this the final comparison would also pass for a box that
  // never appeared.
  EXPECT_NE(RootPixels(desktop), before);
  CMessageBox::Close(box, 1);
  EXPECT_EQ(RootPixels(desktop), before);
}

TEST_F(MessageBoxes, OverAPopupBackgroundTheBoxTakesTheOtherColour) {
  // Set before the box opens. The box must then come up in colour 308, so that it stands out from
  // a window that already has colour 307.
  view->backgroundColour = DesktopThemeColour(307);
  CMessageBox* box = CMessageBox::ShowText(u"x", nullptr, nullptr, 0);
  EXPECT_EQ(box->backgroundColour, DesktopThemeColour(308));
  CMessageBox::Close(box, 1);
}

TEST_F(MessageBoxes, SyntaxErrorReportShowsLinesUpTo2000) {
  ArmSyntaxErrorReport(2001);
  core->perTurnHook(core->hookArgument);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  EXPECT_NE(core->perTurnHook, nullptr);
  ArmSyntaxErrorReport(12);
  core->perTurnHook(core->hookArgument);
  auto* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), u"Syntax error in program line 12");
  EXPECT_EQ(core->perTurnHook, nullptr);
}

TEST_F(MessageBoxes, TheKeyPromptTypesTheKeysDefinitionTemplateIntoTheWindowBeneath) {
  // Starts from the links in place, so just the two replaced here differ. Both cope with a missing
  // window or desktop.
  CoreLinks links = Links();  // typed text reaches the focused window as the display routes it
  links.handleEvent = [](Cwindow* w, QueueMessage* m) { return w ? w->HandleEvent(m) : 0; };
  links.getFocus = [] { return gDesktop ? gDesktop->GetFocus(0) : nullptr; };
  InstallCoreLinks(links);
  static std::u16string typed;
  static int32_t adjust;
  view->textHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
    // The text is taken in phase 1 alone. The low 16 bits of the word are read as a signed number,
    // so 0xFFFB becomes -5.
    if (phase == 1) typed = EventText(*e), adjust = int16_t(e->words[2] & 0xFFFF);
    return 1;
  };
  struct Case {
    uint8_t key;
    const char16_t* text;  // null: no name, the error icon
  } cases[] = {{2, u"KEY K_Up()\nBEGIN\n\nEND;"}, {30, u"KEY K_Enter()\nBEGIN\n\nEND;"}};
  for (const Case& c : cases) {
    typed.clear();
    size_t sets = bar->SavedSetCount();
    CMessageBox* box = AskKeyForTemplate();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::u16string(box->Text()), std::u16string(GetLangString(1023)));
    // Even Enter (30) is an answer here and types its own template, where an ordinary box would
    // just close.
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(bar->KeySet().keys[k], nullptr) << "no OK key";
    WindowEvent e = Key(c.key);
    EXPECT_EQ(box->OnKey(&e), 1);
    EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
    EXPECT_EQ(desktop->GetFocus(0), view);
    EXPECT_EQ(bar->SavedSetCount(), sets);
    EXPECT_EQ(typed, c.text) << int(c.key);
    // Counted back from the end of the text: a newline and END; are five characters, so -5 lands
    // on the empty line after BEGIN.
    EXPECT_EQ(adjust, -5) << "the caret on the empty line";
  }
  // A key without a name closes the prompt and flashes the error icon.
  int32_t flashes = Doubles().errorFlashes;
  typed.clear();
  CMessageBox* box = AskKeyForTemplate();
  WindowEvent nameless = Key(255);
  box->OnKey(&nameless);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_TRUE(typed.empty());
}

}  // namespace
