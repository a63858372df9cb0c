// The language's chooser callbacks over the window system's real part of their services: the
// message-box accept, the chat keys and the navigation-key guard on real windows.
#include <string>
#include <vector>

#include "core/eventloop/messagequeue.h"
#include "language/menucallbacks/chooseractions.h"
#include "language/menucallbacks/chooserwindows.h"
#include "language/menucallbacks/menuproviders.h"
#include "ui/forms/popups.h"
#include "ui/forms/wirelessform.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/chooserwindows.h"
#include "window_fixture.h"

namespace {

// The callbacks installed below are captureless lambdas and a plain function, so they can record
// only into globals. These outlive the fixture, which is why SetUp resets them before each test.
int32_t g_guardFlashes = 0;
struct BoxAnswer {
  Cwindow* previous = nullptr;
  int32_t result = -1;
  void* extra = nullptr;
  int32_t calls = 0;
} g_box;
std::vector<std::string> g_chatCalls;

class ChooserWindows : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    // The bar is shared with core through a plain pointer, so TearDown has to clear core->menuBar
    // after deleting it, before the base class tears down.
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    view = NewWindow(desktop, 0, 0, 320, 219);
    // Focus starts on view, so a message box shown later should report view as its previous window
    // and hand focus back to it on closing.
    desktop->SetFocus(view);
    g_guardFlashes = 0;
    g_box = {};
    g_chatCalls.clear();
    gFlashIconShownHook = [](Cbitmap*) { ++g_guardFlashes; };
    ChatAccess chat;
    // The comparison runs when the key is handled, not when the lambda is installed, so the log
    // shows whether the window passed in is the chat window of that moment.
    chat.accept = [](Cwindow* w) { g_chatCalls.push_back(w == gChatWindow ? "accept chat" : "accept other"); };
    InstallChatAccess(chat);
  }
  // Boxes left open by a failed test are closed with result 0 until the focused window is no
  // longer a message box. This comes before view is deleted, while the window they return to still
  // exists.
  void TearDown() override {
    gFlashIconShownHook = nullptr;
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    InstallChatAccess({});
    InstallChooserWindowServices({});
    MessageQueue::Flush(&queue_);
    delete view;
    delete bar;
    core->menuBar = nullptr;
    WindowTest::TearDown();
  }
  Cmenu* bar = nullptr;
  Cwindow* view = nullptr;
};

int32_t BoxClosed(Cwindow* previous, int32_t result, void* extra) {
  // The braces are evaluated before the assignment, so g_box.calls is still the old count: the
  // first close turns 0 into 1.
  g_box = {previous, result, extra, g_box.calls + 1};
  return 0;
}

TEST_F(ChooserWindows, TheMessageBoxAcceptClosesTheFocusedBoxWithOne) {
  MessageBoxAccept(nullptr, 0);
  EXPECT_EQ(g_box.calls, 0) << "no box focused";
  CMessageBox* box = CMessageBox::ShowText(u"Sure?", nullptr, BoxClosed, 1);
  ASSERT_NE(box, nullptr);
  static int marker = 0;
  // The address stored here should come back as the callback's extra argument, checked below
  // against &marker.
  box->ownedBuffer = &marker;
  ASSERT_EQ(desktop->GetFocus(0), box);
  // Another window focused above the box: the key does nothing.
  Cwindow* other = NewWindow(desktop, 10, 10, 50, 50);
  desktop->SetFocus(other);
  MessageBoxAccept(nullptr, 0);
  EXPECT_EQ(g_box.calls, 0);
  delete other;
  desktop->SetFocus(box);
  MessageBoxAccept(nullptr, 0);
  EXPECT_EQ(g_box.calls, 1);
  EXPECT_EQ(g_box.previous, view);
  EXPECT_EQ(g_box.result, 1);
  EXPECT_EQ(g_box.extra, &marker);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr) << "closed";
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(ChooserWindows, TheChatOkKeyActsOnlyOnTheFocusedChatWindow) {
  ChatOkKey(nullptr, 0);
  EXPECT_TRUE(g_chatCalls.empty()) << "no chat window";
  Cwindow* chat = NewWindow(desktop, 0, 0, 320, 200);
  // Setting gChatWindow alone is not enough: view still has the focus, so the key must record
  // nothing until the chat is focused too.
  gChatWindow = chat;
  ChatOkKey(nullptr, 0);
  EXPECT_TRUE(g_chatCalls.empty()) << "the chat is not focused";
  desktop->SetFocus(chat);
  ChatOkKey(nullptr, 0);
  EXPECT_EQ(g_chatCalls, (std::vector<std::string>{"accept chat"}));
  // "Reply" without the entry line opens nothing and takes nothing.
  ChatReplyKey(nullptr, 0);
  EXPECT_EQ(g_chatCalls.size(), 1u);
  // The global and the focus are both moved off the chat before it is deleted, so neither is left
  // pointing at a destroyed window.
  gChatWindow = nullptr;
  desktop->SetFocus(view);
  delete chat;
}

TEST_F(ChooserWindows, TheNavigationKeyGuardSwallowsDialogNavigationKeys) {
  struct Case {
    uint8_t code;
    // Serves as both the expected return value and the expected number of flashes: code 10 gives 1
    // and one flash, code 30 gives 0 and none.
    int32_t swallowed;
  };
  const Case cases[] = {{0, 1}, {5, 1}, {9, 1}, {10, 1}, {30, 0}, {46, 0}, {37, 0}};
  for (const Case& c : cases) {
    g_guardFlashes = 0;
    MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 99);  // the flash ends at once on a queued key
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = c.code;
    EXPECT_EQ(NavigationKeyGuard(view, &e), c.swallowed) << int(c.code);
    EXPECT_EQ(g_guardFlashes, c.swallowed) << int(c.code);
    MessageQueue::Flush(&queue_);
  }
}

TEST_F(ChooserWindows, TheWirelessPopupListsTheLinkManagersNetworks) {
  // Static storage lets the captureless lambdas below reach these variables.
  static int link = 0;
  static std::vector<NetworkChoice> networks;
  networks = {{1, u"Room 12"}, {6, u"Lab"}};
  WirelessLinkAccess access;
  access.currentLink = [] { return static_cast<const void*>(&link); };
  access.networkList = [](const void*, std::vector<NetworkChoice>* out) { *out = networks; };
  InstallWirelessLinkAccess(access);
  InstallChooserWindows();
  TChooseItem* d = WirelessNetworkPopup(nullptr, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->getCount(nullptr, d), 2);
  EXPECT_EQ(std::u16string(d->entryText(nullptr, 0, 0)), u"Room 12");
  EXPECT_EQ(std::u16string(d->entryText(nullptr, 1, 1)), u"Lab");
  // With two networks the valid indexes are 0 and 1, so index 2 is the first past the end and
  // yields null.
  EXPECT_EQ(d->entryText(nullptr, 2, 2), nullptr);
  networks.pop_back();
  EXPECT_EQ(d->getCount(nullptr, d), 1) << "counted afresh";
  // The list still holds "Room 12" here, so a count of 0 can come only from the removed link
  // access.
  InstallWirelessLinkAccess({});
  EXPECT_EQ(d->getCount(nullptr, d), 0) << "no link manager";
  // This class's TearDown does not reset the list source, so the test clears it itself.
  InstallNetworkListSource({});
}

}  // namespace
