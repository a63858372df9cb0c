// Closing every pop-up before a view switch, the full-screen windows that borrow the entry line,
// and the small services of the lending protocol.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcstate.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/livepreview.h"
#include "ui/forms/popups.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"
#include "forms_test_support.h"

namespace {

// Drives CalcState::CloseAllPopups, the home list, the chat window and the live preview chooser on
// the fixture's desktop, and judges most steps by which window has the focus afterwards. SetUp
// clears the record of box callbacks, links in a terminal window and sets the loop depth at which
// closing is allowed. The doubles put into the service tables capture nothing, so what they see
// goes into file-level globals that a test must reset before it relies on them.
struct BoxCall {
  Cwindow* first;
  int32_t result;
};
std::vector<BoxCall> g_calls;
int32_t RecordBox(Cwindow* first, int32_t result, void*) {
  g_calls.push_back({first, result});
  return 0;
}

const char16_t* Row(CChoose2*, int32_t, int32_t) { return u"row"; }
TextRows g_rows(Row, 2);
const TChooseItem& LIST = g_rows.list;

int32_t Ignore(CChoose2*, int32_t, intptr_t) { return 1; }

Cwindow* g_terminal = nullptr;

class Popups : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_calls.clear();
    terminal = NewWindow(desktop, 0, 0, 320, 219);
    terminal->SetFlags(WINDOW_HIDDEN, 1);
    g_terminal = terminal;
    UiLinks ui = GetUiLinks();
    ui.terminalWindow = [] { return g_terminal; };
    InstallUiLinks(ui);
    // CloseAllPopups does its work at depth 1; at depth 2 it returns 0 and touches nothing, as the
    // nested-loop test shows.
    core->loopDepth = 1;
  }
  void TearDown() override {
    // The window is deleted before the base teardown, since the desktop is its parent, and the
    // pointer is cleared so that the link's lambda cannot hand out a deleted window.
    delete terminal;
    g_terminal = nullptr;
    FormTest::TearDown();
  }
  CChoose2* OpenChooser() {
    DropDownPlacement at;
    at.x = 20;
    at.y = 40;
    at.minimumWidth = 80;
    return CChoose2DropDown::Create(desktop, &LIST, Ignore, at);
  }
  Cwindow* terminal = nullptr;
};

// The box is opened over the chooser, so closing has to go down two levels: the box first, with
// its callback told 0, then the chooser, which leaves the view focused.
TEST_F(Popups, ClosesBoxThenChooserAndHidesTheTerminal) {
  CChoose2* chooser = OpenChooser();
  ASSERT_EQ(desktop->GetFocus(0), chooser);
  CMessageBox* box = ShowMessageBox(TEXT_INVALID_INPUT, nullptr, RecordBox, 1);
  ASSERT_EQ(desktop->GetFocus(0), box);
  terminal->Unhide();  // shown again after the box hid it
  uint8_t flag = 9;
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(terminal->IsVisible());
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].first, box);  // the box itself, not the window under it
  EXPECT_EQ(g_calls[0].result, 0);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

// A refusal shows in three places: the result is 0, the caller's flag keeps its 7, and the box
// keeps the focus without its callback having run.
TEST_F(Popups, InsideANestedLoopNothingChanges) {
  CMessageBox* box = ShowMessageBox(TEXT_INVALID_INPUT, nullptr, RecordBox, 0);
  core->loopDepth = 2;
  uint8_t flag = 7;
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), &flag), 0);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(desktop->GetFocus(0), box);
  EXPECT_TRUE(g_calls.empty());
}

int32_t g_keepCalls = 0;
// Returning 0 keeps the form open. The counter shows that the form was asked once: a loop that
// went on asking would never end, as the answer does not change.
int32_t KeepForm(Cdialog*, int32_t) {
  ++g_keepCalls;
  return 0;
}

TEST_F(Popups, AFormThatKeepsItselfEndsTheLoopWithZero) {
  FormEditField fields[1];
  fields[0].x = 100;
  fields[0].y = 40;
  fields[0].width = 60;
  FormPage page;
  page.flags = FORM_PAGE_POPUP;
  page.editFieldCount = 1;
  page.editFields = fields;
  page.initialItemKind = FORM_ITEM_EDIT;
  page.close = KeepForm;
  g_keepCalls = 0;
  Cdialog* form = CreateForm(&page, 0);
  uint8_t flag = 0;
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), &flag), 0);
  EXPECT_EQ(g_keepCalls, 1);
  EXPECT_EQ(desktop->GetFocus(0), form);
  // The form sees this change because it reads the page through the pointer given to CreateForm,
  // so page and fields must outlive the form. With no handler the second pass can close it.
  page.close = nullptr;
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), nullptr), 1);
  EXPECT_EQ(GetFocusedDialog(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

TEST_F(Popups, BoxesLeftUnderTheFocusGoWithoutTheirCallbacks) {
  ShowMessageBox(TEXT_INVALID_INPUT, nullptr, RecordBox, 0);
  desktop->SetFocus(view);  // the box stays on the desktop without the focus
  const uint32_t children = desktop->childCount;
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), nullptr), 1);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(desktop->childCount, children - 1);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

// ---- Small services ----

int32_t g_texts = 0;
class TextWindow : public Cwindow {
 public:
  using Cwindow::Cwindow;
  int32_t OnText(WindowEvent* e) override {
    ++g_texts;
    text = EventText(*e);
    return 5;
  }
  std::u16string text;
};

// The window other is a child of the view and has index 0 there, but -1 under the desktop:
// ChildIndex looks at direct children and does not search deeper.
TEST_F(Popups, ChildIndexSendTextAndPreviewIndex) {
  Cwindow* other = NewWindow(view, 0, 0, 10, 10);
  EXPECT_EQ(Cwindow::ChildIndex(desktop, desktop->firstChild), 0);
  EXPECT_EQ(Cwindow::ChildIndex(desktop, other), -1);
  EXPECT_EQ(Cwindow::ChildIndex(view, other), 0);
  delete other;

  TextWindow w(desktop, 0, 0, 10, 10);
  ASSERT_TRUE(w.HasFlag(WINDOW_NO_TEXT));
  EXPECT_EQ(SendTextEvent(&w, u"abc"), 5);
  EXPECT_EQ(w.text, u"abc");

  // Read by index, the preview values are 4, 1, 5, 3, 6, 7, 2. A value outside that list, such as
  // 9 or 0, also gives index 0, so index 0 alone does not prove a match.
  struct Case {
    int32_t value, index;
  } cases[] = {{4, 0}, {1, 1}, {5, 2}, {3, 3}, {6, 4}, {7, 5}, {2, 6}, {9, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(PreviewValueIndex(c.value), c.index) << c.value;
}

// ---- The two full-screen windows ----

struct WindowCalls {
  // fills and mode start at -1 so that a call that passes 0 can be told from no call.
  int32_t fills = -1, layouts = 0, lends = 0, topic = 0;
  Cbitmap* parent = nullptr;
  int32_t mode = -1;
};
WindowCalls g_windowCalls;
int32_t HomeKeys(Cwindow*, WindowEvent*, int32_t) { return 0; }
const SoftKeySet CHAT_KEYS{};

// What the chat class's destructor does for the window part: the focus back, the one chat gone.
class ChatDouble : public Cwindow {
 public:
  using Cwindow::Cwindow;
  ~ChatDouble() override {
    if (gChatWindow == this) gChatWindow = nullptr;
    if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
  }
};

TEST_F(Popups, TheHomeListAndTheChatWindowThroughTheInstalledTable) {
  g_windowCalls = {};
  FormServices s = GetFormServices();
  s.newHomeList = [](Cbitmap* parent, int32_t mode) {
    g_windowCalls.parent = parent;
    g_windowCalls.mode = mode;
    return new Cwindow(parent, HOME_LIST_X, HOME_LIST_Y, HOME_LIST_WIDTH, HOME_LIST_HEIGHT);
  };
  s.homeListKeyHook = HomeKeys;
  s.fillHomeList = [](Cwindow*, int32_t how) { g_windowCalls.fills = how; };
  s.newChatWindow = [](Cbitmap* d, int32_t x, int32_t y, int32_t w, int32_t h) { return static_cast<Cwindow*>(new ChatDouble(d, x, y, w, h)); };
  s.chatKeySet = &CHAT_KEYS;
  s.layoutChatMessages = [](Cwindow*) { ++g_windowCalls.layouts; };
  s.lendEntryLine = [](Cwindow*, int32_t topic, WindowEventHook, WindowTitleHook) {
    ++g_windowCalls.lends;
    g_windowCalls.topic = topic;
  };
  InstallFormServices(s);

  Cwindow* list = CreateHomeList(desktop, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(g_windowCalls.mode, 2);
  EXPECT_EQ(desktop->GetFocus(0), list);
  EXPECT_EQ(list->previousFocus, view);
  EXPECT_EQ(list->keyHook, HomeKeys);
  EXPECT_EQ(g_windowCalls.fills, 1);
  delete list;
  // The home list double is a plain Cwindow, so the test hands the focus back itself; the chat
  // opened next must find the view focused to return to it on closing.
  desktop->SetFocus(view);

  const size_t sets = bar->SavedSetCount();
  Cwindow* chat = CreateChatWindow();
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(gChatWindow, chat);
  EXPECT_EQ(chat->height, bar->Top());
  EXPECT_EQ(chat->width, 320);
  EXPECT_FALSE(chat->HasFlag(WINDOW_NO_TEXT));
  EXPECT_EQ(g_windowCalls.lends, 1);
  EXPECT_EQ(g_windowCalls.topic, 1251);
  EXPECT_EQ(bar->SavedSetCount(), sets + 1);
  EXPECT_EQ(desktop->GetFocus(0), chat);
  EXPECT_EQ(CreateChatWindow(), chat);  // open: laid out again only
  EXPECT_EQ(g_windowCalls.layouts, 2);
  EXPECT_EQ(g_windowCalls.lends, 1);
  // Closing every pop-up closes the chat window too.
  EXPECT_EQ(CalcState::CloseAllPopups(core.get(), nullptr), 1);
  EXPECT_EQ(desktop->GetFocus(0), view);
  EXPECT_EQ(gChatWindow, nullptr);
  // The chat double's destructor leaves the bar alone, so the key set saved when the chat opened
  // is taken off here.
  bar->PopKeySet(1);
}

}  // namespace

namespace {

std::vector<int32_t> g_previews;
const char16_t* PreviewRow(CChoose2*, int32_t, int32_t) { return u"1.5"; }

TEST_F(Popups, TheLivePreviewFollowsEachMoveAndCancelRestores) {
  TextRows rows(PreviewRow, PREVIEW_VALUE_COUNT);
  g_previews.clear();
  LivePreview& preview = GetLivePreview();
  preview = LivePreview{};
  // The preview keeps a pointer to the local rows, which is why it is reset at the end of the
  // test, before they go.
  preview.list = &rows.list;
  preview.setPreview = [](int32_t value) { g_previews.push_back(value); };
  preview.index = 2;
  // Set beforehand so that the null check below shows the hook removing itself when it runs.
  core->perTurnHook = StartLivePreviewChooser;
  StartLivePreviewChooser(0);
  EXPECT_EQ(core->perTurnHook, nullptr);
  CChoose2* chooser = GetFocusedChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Selection(), 2);
  EXPECT_EQ(preview.savedIndex, 1);  // PreviewValueIndex(1)
  EXPECT_EQ(chooser->Notify(CHOOSE_DOWN, 0), 0);
  EXPECT_EQ(preview.index, 3);
  EXPECT_EQ(GetFocusedChooser(), nullptr);  // rebuilt on the next turn
  ASSERT_EQ(core->perTurnHook, StartLivePreviewChooser);
  core->perTurnHook(core->hookArgument);
  chooser = GetFocusedChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Selection(), 3);
  EXPECT_EQ(chooser->Cancel(chooser), 1);
  EXPECT_EQ(preview.index, 1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  // By the order PreviewValueIndex follows, index 2 stands for value 5, the move to index 3 gives
  // 3, and cancelling goes back to saved index 1, which is value 1.
  EXPECT_EQ(g_previews, (std::vector<int32_t>{5, 3, 1}));

  // Past the last entry the index is clamped and the chooser still closes for the rebuild.
  preview.index = PREVIEW_VALUE_COUNT - 1;
  StartLivePreviewChooser(0);
  chooser = GetFocusedChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Notify(CHOOSE_DOWN, 0), 0);
  EXPECT_EQ(preview.index, PREVIEW_VALUE_COUNT - 1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  ASSERT_EQ(core->perTurnHook, StartLivePreviewChooser);
  core->perTurnHook = nullptr;

  // A pick keeps the value at the selection and closes.
  StartLivePreviewChooser(0);
  chooser = GetFocusedChooser();
  ASSERT_NE(chooser, nullptr);
  chooser->SetSelection(4);
  EXPECT_EQ(chooser->Notify(CHOOSE_PICK, 0), 0);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(preview.index, 4);
  // Index 4 stands for value 6. Unlike a move, a pick leaves no hook behind, so no chooser comes
  // back.
  EXPECT_EQ(g_previews.back(), 6);
  EXPECT_EQ(core->perTurnHook, nullptr);
  preview = LivePreview{};
}

}  // namespace
