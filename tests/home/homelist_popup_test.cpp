// The "Get from Home" pop-up that the window system's CreateHomeList opens over a view.
#include <gtest/gtest.h>

#include "core/eventloop/corelinks.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "home/homepopup.h"
#include "home_fixture.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/menubar/menubar.h"

namespace {

using namespace HomeScreen;

class HomePopup : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    InstallHomeListPopup();
    for (const char16_t* e : {u"2+3", u"1/3", u"12345678901234567890"}) Enter(e);
    target = NewWindow(desktop, 0, 0, 320, 200);
    target->textHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
      if (phase == 1) received = EventText(*e);
      return int32_t(phase == 1);
    };
    desktop->SetFocus(target);
    popup = dynamic_cast<CHomeList*>(CreateHomeList(desktop, 0));
  }
  void TearDown() override {
    if (popup && FocusedAs<CHomeList>() == popup) delete popup;
    delete target;
    InstallFormServices({});
    HomeTest::TearDown();
  }
  Cwindow* target = nullptr;
  CHomeList* popup = nullptr;
  static inline std::u16string received;
};

TEST_F(HomePopup, OpensOverTheViewWithItsFrameAndTitle) {
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->popup, 1);
  EXPECT_EQ(popup->selection, 0);  // filled: the newest entry selected
  EXPECT_EQ(desktop->GetFocus(0), popup);
  EXPECT_EQ(popup->Select(-1, 0), 0);  // a pop-up never returns to the entry line
  popup->PaintTree();
  const std::vector<uint16_t> pixels = RootPixels(desktop);
  auto px = [&](int32_t x, int32_t y) { return pixels[size_t(y) * 320 + size_t(x)]; };
  const uint16_t text = DesktopThemeColour(COLOUR_TEXT);
  // The frame: a rectangle of 298 × 197 in colour 305, the shadow of 312 outside 311.
  EXPECT_EQ(px(10, 100), text);
  EXPECT_EQ(px(10 + 297, 100), text);
  EXPECT_EQ(px(10 + 298, 100), DesktopThemeColour(COLOUR_SHADOW_INNER));
  EXPECT_EQ(px(10 + 299, 100), DesktopThemeColour(COLOUR_SEPARATOR));
  EXPECT_EQ(px(150, 10 + 198), DesktopThemeColour(COLOUR_SEPARATOR));
  // Content inset by 1, 21 down, 4 narrower and 24 shorter.
  EXPECT_EQ(popup->ContentX(), 1);
  EXPECT_EQ(popup->ContentY(), 21);
  EXPECT_EQ(popup->ContentWidth(), 296);
  EXPECT_EQ(popup->ContentHeight(), 175);
  EXPECT_EQ(DumpPng(desktop, "h2-popup.png"), "");
}

TEST_F(HomePopup, EnterHandsTheSelectedEntryToTheViewAndCloses) {
  ASSERT_NE(popup, nullptr);
  received.clear();
  PressKey(KEY_UP);
  PressKey(KEY_DOWN);
  PressKey(KEY_DOWN);  // stays on entry 0 in a pop-up
  EXPECT_EQ(popup->selection, 0);
  for (int i = 0; i < 3; ++i) PressKey(KEY_UP);  // the input "1/3"
  PressKey(K_ENTER);
  EXPECT_EQ(Narrow(received), "1/3");
  EXPECT_EQ(desktop->GetFocus(0), target);
  popup = nullptr;
}

TEST_F(HomePopup, EscapeClosesWithoutAnEntry) {
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(MessageQueue::ModalTop(gMessageQueue), popup);  // it sees pointer events first
  received.clear();
  PressKey(KEY_ESCAPE);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(MessageQueue::ModalTop(gMessageQueue), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), target);
  popup = nullptr;
}

// A touch aimed at the pop-up or at the soft-key bar leaves it open; one aimed at any other window
// closes it and goes on to that window.
TEST_F(HomePopup, ATouchOutsideItAndTheBarClosesIt) {
  ASSERT_NE(popup, nullptr);
  static int touches;
  touches = 0;
  received.clear();
  target->pointerHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
    if (phase == 1 && e->type == EVENT_POINTER_DOWN) ++touches;
    return int32_t(phase == 1);
  };
  // The queue reaches the windows as the display installs it.
  const CoreLinks saved = Links();
  CoreLinks links = saved;
  links.onPointer = [](Cwindow* w, WindowEvent* e, int32_t grabbed) { return w->OnPointer(e, grabbed); };
  links.handleEvent = [](Cwindow* w, QueueMessage* m) { return w->HandleEvent(m); };
  InstallCoreLinks(links);
  auto touch = [&](Cwindow* at, int32_t x, int32_t y) {
    WindowEvent e;
    e.type = EVENT_POINTER_DOWN;
    e.words[0] = PackPoint(x, y);
    MessageQueue::PostEvent(gMessageQueue, at, e);
    MessageQueue::Dispatch(gMessageQueue, nullptr);
  };
  touch(popup, 100, 100);
  touch(bar, 10, 5);
  EXPECT_EQ(MessageQueue::ModalTop(gMessageQueue), popup);
  EXPECT_EQ(desktop->GetFocus(0), popup);
  EXPECT_EQ(touches, 0);
  touch(target, 5, 5);
  EXPECT_EQ(MessageQueue::ModalTop(gMessageQueue), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), target);
  EXPECT_EQ(touches, 1);  // the touch reached the window it was aimed at
  EXPECT_TRUE(received.empty());  // no entry was taken
  InstallCoreLinks(saved);
  popup = nullptr;
}

TEST_F(HomePopup, ItsSoftKeysSwitchHistoriesAndTakeTheEntry) {
  ASSERT_NE(popup, nullptr);
  const size_t sets = bar->SavedSetCount();
  const SoftKey* other = bar->KeySet().keys[0];
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(std::u16string(SoftKey::Label(other)), u"CAS");
  // Key 1 opens the CAS history's pop-up instead ("CAS•"), and back again.
  SoftKey::Run(other, 0);
  auto* cas = FocusedAs<CHomeList>();
  ASSERT_NE(cas, nullptr);
  EXPECT_EQ(cas->popupKind, 1);
  EXPECT_EQ(std::u16string(SoftKey::Label(bar->KeySet().keys[0])), u"CAS\u2022");
  EXPECT_EQ(bar->SavedSetCount(), sets);
  SoftKey::Run(bar->KeySet().keys[0], 0);
  popup = FocusedAs<CHomeList>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->popupKind, 0);
  // "OK" hands the selected entry to the window below and gives the soft keys back.
  received.clear();
  char16_t* newest = popup->EntryText(0);
  const std::u16string expected = newest;
  MemFree(newest);
  SoftKey::Run(bar->KeySet().keys[5], 5);
  EXPECT_EQ(received, expected);
  EXPECT_EQ(desktop->GetFocus(0), target);
  EXPECT_EQ(bar->SavedSetCount(), sets - 1);
  popup = nullptr;
}

}  // namespace
