// The paste chooser's window: the clipboard and the recent entries listed over the focused window;
// a pick closes it and types the chosen text into the window that had the focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/entry/clipboard.h"
#include "core/entry/entrylinks.h"
#include "core/entry/pastechooser.h"
#include "core/eventloop/corelinks.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "ui/choosers/choosers.h"
#include "ui/choosers/pastelist.h"
#include "ui/display/desktop.h"
#include "window_fixture.h"
#include "ui_test_support.h"

namespace {

std::vector<std::u16string> g_typed;
Cwindow* g_view = nullptr;

class PasteList : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_typed.clear();
    CoreLinks links = Links();
    links.getFocus = [] { return gDesktop ? gDesktop->GetFocus(0) : nullptr; };
    links.handleEvent = [](Cwindow* w, QueueMessage* m) -> int32_t {
      if (w == g_view && m->event.type == EVENT_TEXT) g_typed.emplace_back(EventText(m->event));
      return w ? w->HandleEvent(m) : 0;
    };
    InstallCoreLinks(links);
    InstallEntryLinks(EntryLinks{});
    InstallPasteListLinks();
    g_view = view = NewWindow(desktop, 0, 0, 320, 219);
    desktop->SetFocus(view);
  }
  void TearDown() override {
    if (CChoose2* c = GetFocusedChooser()) CloseChoosers(c);
    delete view;
    g_view = nullptr;
    for (char16_t*& t : core->textSlots) MemFree(t), t = nullptr;
    MemFree(core->clipboard);
    core->clipboard = nullptr;
    InstallEntryLinks(EntryLinks{});
    WindowTest::TearDown();
  }
  Cwindow* view = nullptr;
};

TEST_F(PasteList, ListsTheClipboardAndRecentEntriesAndTypesThePick) {
  ClipboardSetText(core.get(), u"3.14159", 0, 1);
  core->textSlots[1] = WideDup(u"2+3");
  core->textSlots[2] = WideDup(u"sin(0.5)");
  core->textSlots[3] = WideDup(u"L1*2");
  ASSERT_EQ(PasteChooser(core.get()), 1);
  CChoose2* c = GetFocusedChooser();
  ASSERT_NE(c, nullptr);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "s1-paste.png"), "");
  c->SetSelection(2);
  WindowEvent enter;
  enter.type = EVENT_KEY;
  enter.words[0] = 30;
  c->OnKey(&enter);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(g_typed, std::vector<std::u16string>{u"sin(0.5)"});
  int32_t n = -1;
  EXPECT_EQ(PasteChooserTexts(&n), nullptr);  // its texts went with it
}

TEST_F(PasteList, ClosingWithoutAPickFreesItsTexts) {
  core->textSlots[1] = WideDup(u"7");
  ASSERT_EQ(PasteChooser(core.get()), 1);
  CloseFocusedChoosers();
  int32_t n = -1;
  EXPECT_EQ(PasteChooserTexts(&n), nullptr);
  EXPECT_TRUE(g_typed.empty());
}

}  // namespace
