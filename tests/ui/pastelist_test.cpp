// The paste chooser's window: the clipboard and the recent entries listed over the focused window;
// a pick closes it and types the chosen text into the window that had the focus.
#include <gtest/gtest.h>

#include <initializer_list>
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
#include "ui/gfx/imageset.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/menus/clipboardmenu.h"
#include "ui/messagebox/messagebox.h"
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
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    g_view = view = NewWindow(desktop, 0, 0, 320, 219);
    desktop->SetFocus(view);
  }
  void TearDown() override {
    if (CChoose2* c = GetFocusedChooser()) CloseChoosers(c);
    delete view;
    delete bar;
    g_view = nullptr;
    for (char16_t*& t : core->textSlots) MemFree(t), t = nullptr;
    MemFree(core->clipboard);
    core->clipboard = nullptr;
    InstallEntryLinks(EntryLinks{});
    WindowTest::TearDown();
  }
  // The clipboard (null: empty) and the recent entries from slot 1, and the chooser opened over them.
  CChoose2* OpenWith(const char16_t* clipboard, std::initializer_list<const char16_t*> recent) {
    if (clipboard) ClipboardSetText(core.get(), clipboard, 0, 1);
    int slot = 1;
    for (const char16_t* t : recent) core->textSlots[slot++] = WideDup(t);
    return PasteChooser(core.get()) == 1 ? GetFocusedChooser() : nullptr;
  }
  Cwindow* view = nullptr;
  Cmenu* bar = nullptr;
};

TEST_F(PasteList, ListsTheClipboardAndRecentEntriesAndTypesThePick) {
  CChoose2* c = OpenWith(u"3.14159", {u"2+3", u"sin(0.5)", u"L1*2"});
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

// The soft key k's label and its press; the question it asks answered.
std::u16string KeyLabel(Cmenu* bar, int32_t k) {
  const SoftKey* key = bar->KeySet().keys[k];
  return key ? std::u16string(SoftKey::Label(key)) : u"";
}
void Press(Cmenu* bar, int32_t k) { SoftKey::Run(bar->KeySet().keys[k], k); }
std::u16string Answer(int32_t answer) {
  CMessageBox* box = FocusedAs<CMessageBox>();
  if (!box) return u"";
  std::u16string text = box->Text();
  EXPECT_EQ(box->Image(), &IMAGE_QUESTION_ICON);
  CMessageBox::Close(box, answer);
  return text;
}
std::vector<std::u16string> Listed() {
  int32_t n = 0;
  const char16_t* const* texts = PasteChooserTexts(&n);
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < n; ++i) out.emplace_back(texts[i]);
  return out;
}

TEST_F(PasteList, DeleteAndClearAskThenRemoveTextsAndTheListFollows) {
  CChoose2* c = OpenWith(u"3.14159", {u"2+3", u"", u"L1*2", u"9"});
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(KeyLabel(bar, 0), u"Delete");
  EXPECT_EQ(KeyLabel(bar, 1), u"Clear");
  EXPECT_EQ(KeyLabel(bar, 5), u"OK");  // the list's own key stays
  EXPECT_NE(bar->KeySet().stateMask & (1u << SOFT_KEYS_THROUGH_CHOOSERS_SHIFT), 0u);

  // "Cancel" keeps the text; "OK" removes the selected recent entry and the later ones move up.
  c->SetSelection(1);
  Press(bar, 0);
  EXPECT_EQ(Answer(0), u"Are you sure you want to delete this item?");
  EXPECT_EQ(Listed().size(), 4u);
  Press(bar, 0);
  Answer(MESSAGE_OK);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"3.14159", u"L1*2", u"9"}));
  EXPECT_EQ(std::u16string(core->textSlots[1]), u"");
  EXPECT_EQ(std::u16string(core->textSlots[2]), u"L1*2");
  EXPECT_EQ(std::u16string(core->textSlots[3]), u"9");
  EXPECT_EQ(core->textSlots[4], nullptr);
  ASSERT_EQ(GetFocusedChooser(), c);
  EXPECT_EQ(c->Count(), 3);

  // Row 0 is the clipboard itself.
  c->SetSelection(0);
  Press(bar, 0);
  Answer(MESSAGE_OK);
  EXPECT_EQ(core->clipboard, nullptr);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"L1*2", u"9"}));

  // "Clear" asks its own question; OK leaves nothing, and the list closes.
  Press(bar, 1);
  EXPECT_EQ(Answer(0), u"Are you sure you want to delete all items?");
  EXPECT_EQ(Listed().size(), 2u);
  Press(bar, 1);
  Answer(MESSAGE_OK);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  int32_t n = -1;
  EXPECT_EQ(PasteChooserTexts(&n), nullptr);
  for (int i = 1; i < CORE_TEXT_SLOTS; ++i) EXPECT_EQ(core->textSlots[i], nullptr) << i;
  EXPECT_EQ(KeyLabel(bar, 0), u"");  // the bar's keys are back
}

TEST_F(PasteList, DeletingTheLastTextClosesTheList) {
  ASSERT_NE(OpenWith(nullptr, {u"7"}), nullptr);
  Press(bar, 0);
  Answer(MESSAGE_OK);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(core->textSlots[1], nullptr);
  EXPECT_TRUE(g_typed.empty());
}

}  // namespace
