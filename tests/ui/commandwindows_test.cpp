// The message box and the chooser that the language's MSGBOX and CHOOSE put up, driven by keys:
// the answer each key gives, told once; the chooser's title, items, first highlight and picks
// beyond a byte's count; and the screen point of a window's point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/eventloop/corelinks.h"
#include "language/cmds/commandwindows.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/commandwindows.h"
#include "window_fixture.h"

namespace {

// Opens message boxes and choosers through the installed command window services, answers them
// with key events and checks the result handed to a callback. A show call gets Record and an
// Outcome and returns while its window is still open; Key then sends a code to whichever window
// has the focus. The Outcome tells how often the callback ran and with what, -99 meaning no answer
// yet. The fixture keeps a plain view focused underneath, to which the focus must return.
struct Outcome {
  int32_t calls = 0;
  int32_t value = -99;
};

void Record(void* data, int32_t result) {
  auto* outcome = static_cast<Outcome*>(data);
  ++outcome->calls;
  outcome->value = result;
}

class CommandWindows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    // Starts from the links already in force, so that only getFocus is replaced.
    CoreLinks links = Links();
    links.getFocus = [] { return gDesktop ? gDesktop->GetFocus(0) : nullptr; };
    InstallCoreLinks(links);
    InstallCommandWindows();
    view = NewWindow(desktop, 0, 0, 320, 219);
    desktop->SetFocus(view);
  }
  void TearDown() override {
    // A failed assertion can end a test with its window still open, so that window is closed
    // before the view beneath it is deleted.
    if (CChoose2* c = GetFocusedChooser()) CloseChoosers(c);
    if (auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0))) CMessageBox::Close(box, 0);
    delete view;
    InstallCommandWindowServices(CommandWindowServices{});
    WindowTest::TearDown();
  }
  void Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    ASSERT_NE(desktop->GetFocus(0), nullptr);
    desktop->GetFocus(0)->OnKey(&e);
  }
  int32_t Chooser(const std::vector<std::u16string>& items, int32_t initial, Outcome* outcome) {
    // The pointers borrow from items, and this array is gone on return, though the chooser stays
    // open for the keys that follow.
    std::vector<const char16_t*> texts;
    for (const std::u16string& s : items) texts.push_back(s.c_str());
    return GetCommandWindowServices().showChooser(u"Pick", texts.data(), int32_t(texts.size()), initial, Record,
                                                  outcome);
  }
  Cwindow* view = nullptr;
};

TEST_F(CommandWindows, MessageBoxAnswersByKey) {
  struct {
    int32_t withCancel;
    uint8_t key;
    // Key 46 answers 1 like key 30 when there is no cancel choice, and 0 when there is one.
    int32_t answer;
  } cases[] = {{0, 30, 1}, {0, 46, 1}, {1, 30, 1}, {1, 46, 0}};
  for (const auto& c : cases) {
    Outcome outcome;
    ASSERT_EQ(GetCommandWindowServices().showMessageBox(u"5", c.withCancel, Record, &outcome), 1);
    auto* box = dynamic_cast<CMessageBox*>(desktop->GetFocus(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::u16string(box->Text()), u"5");
    EXPECT_EQ(outcome.calls, 0);
    Key(c.key);
    EXPECT_EQ(outcome.calls, 1) << int(c.key);
    EXPECT_EQ(outcome.value, c.answer) << int(c.key);
    EXPECT_EQ(desktop->GetFocus(0), view);
  }
}

TEST_F(CommandWindows, ChooserPicksWithDownAndEnterAndCancelsWithOn) {
  Outcome picked;
  ASSERT_EQ(Chooser({u"a", u"b", u"c"}, 0, &picked), 1);
  CChoose2* c = GetFocusedChooser();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Selection(), 0);
  EXPECT_EQ(c->state.count, 3);
  Key(12);
  Key(30);
  EXPECT_EQ(picked.calls, 1);
  EXPECT_EQ(picked.value, 1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);

  Outcome cancelled;
  ASSERT_EQ(Chooser({u"a", u"b", u"c"}, 2, &cancelled), 1);
  EXPECT_EQ(GetFocusedChooser()->Selection(), 2);
  Key(46);
  EXPECT_EQ(cancelled.calls, 1);
  EXPECT_EQ(cancelled.value, -1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(CommandWindows, ChooserKeepsPicksBeyondAByte) {
  std::vector<std::u16string> items;
  for (int i = 1; i <= 300; ++i) items.push_back(std::u16string(1, u'a') + char16_t(u'0' + i % 10));
  Outcome outcome;
  ASSERT_EQ(Chooser(items, 0, &outcome), 1);
  Key(63);  // shift Down: the last item
  // Cut to eight bits, index 299 would come back as 299 - 256 = 43.
  EXPECT_EQ(GetFocusedChooser()->Selection(), 299);
  Key(30);
  EXPECT_EQ(outcome.value, 299);
}

TEST_F(CommandWindows, EmptyChooserOnlyCancels) {
  Outcome outcome;
  ASSERT_EQ(Chooser({}, -1, &outcome), 1);
  // With no item to pick, Enter must neither report nor close; only the cancel below ends the
  // chooser, with -1.
  Key(30);
  EXPECT_EQ(outcome.calls, 0);
  ASSERT_NE(GetFocusedChooser(), nullptr);
  Key(46);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_EQ(outcome.value, -1);
}

TEST_F(CommandWindows, WindowPointsGoToTheScreen) {
  Cwindow* inner = NewWindow(view, 10, 20, 100, 100);
  int32_t x = 30, y = 40;
  // The point goes in relative to inner and is changed in place: 10 + 30 = 40 and 20 + 40 = 60, as
  // view sits at 0, 0.
  GetCommandWindowServices().windowToScreen(inner, &x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 60);
  delete inner;
}

}  // namespace
