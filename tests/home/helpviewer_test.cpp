// The help viewer over a small topic store of the test's own, its strings packed by the encoder of
// tests/tools/packed_help_text.py: the readers, the three modes and their soft keys, the search,
// key help, the choosers, closing and the language change.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keyhelp.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "eqw/views/eqw5.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/help/helppopups.h"
#include "home/help/helpviewer.h"
#include "home_fixture.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/forms/dialog.h"
#include "ui/forms/popups.h"
#include "ui/menubar/menubar.h"
#include "ui/services/helpstore.h"
#include "ui/tree/treecontrol.h"
#include "ui/windows/windowgone.h"

namespace {

using namespace _help;
using Bytes = std::vector<uint8_t>;

const char16_t SUBSTITUTION[] = u"etaoinsrhlc";
const std::string TITLE_45(45, 'T');

// One topic: its 21 strings (titles 0-6, labels 7-13, bodies 14-20), lists and examples.
struct TopicSpec {
  std::map<int, std::string> strings;
  std::vector<uint16_t> children, related;
  std::u16string examples;
  bool hasExamples = false;
};

std::map<int32_t, TopicSpec> Topics() {
  std::map<int32_t, TopicSpec> t;
  t[0] = {{{0, "Contents"}}, {2, 3, 5, 8, 1257}, {}, u""};
  t[2] = {{{0, "SIN"}, {14, "The sine of an angle."}}, {}, {3, 5}, u"  sin(0);sin(1);sin(2)", true};
  t[3] = {{{0, "Plot"}, {7, "Plot label"}, {14, "Draws a zebra."}, {16, "Zeichnet."}}, {4, 6}, {}, u""};
  t[4] = {{{2, "Titel"}}, {}, {}, u""};                              // a title in German only
  t[5] = {{{0, TITLE_45}}, {}, {}, u""};
  t[6] = {{{0, " spaced"}, {1, "Second"}}, {}, {}, u""};             // the first usable title
  t[7] = {{{9, "Etikett"}, {2, "Titel7"}, {0, "Title7"}}, {}, {}, u""};  // a label in German
  t[8] = {{{0, "\xC3\x89" "cole"}}, {}, {}, u""};                      // "École"
  t[9] = {{{8, " x"}, {10, "Third label"}}, {}, {}, u""};              // labels 7-13, one spaced
  t[1257] = {{{0, "SIN placeholder"}}, {}, {}, u""};
  return t;
}

Bytes FromHex(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return b;
}

class HelpViewer : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    core->persistent.language = 1;
    BuildStore();
    InstallHelpViewer();
    desktop->SetFocus(list);
  }
  void TearDown() override {
    while (CChoose2* c = FocusedAs<CChoose2>()) CloseChoosers(c);
    while (Cdialog* f = FocusedAs<Cdialog>()) delete f;
    delete CHelp::Instance();
    UseKeyHelpTable(nullptr, 0);
    UseHelpStore(nullptr);
    HomeTest::TearDown();
  }
  void BuildStore() {
    const std::map<int32_t, TopicSpec> specs = Topics();
    std::string arguments = "encode etaoinsrhlc";
    std::vector<int32_t> order;
    for (const auto& [topic, spec] : specs) {
      order.push_back(topic);
      for (int i = 0; i < 21; ++i) {
        auto it = spec.strings.find(i);
        arguments += " '" + (it == spec.strings.end() ? std::string() : it->second) + "'";
      }
    }
    std::istringstream lines(RunToolScript("packed_help_text.py", arguments));
    std::vector<size_t> starts;
    size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n) {
      if (n % 21 == 0) starts.push_back(bytes_.size());
      Bytes b = FromHex(line);
      bytes_.insert(bytes_.end(), b.begin(), b.end());
    }
    ASSERT_EQ(n, 21 * specs.size());
    const size_t empty = bytes_.size();
    bytes_.insert(bytes_.end(), 21, 0);  // the block of every other topic
    topics_.assign(HELP_TOPIC_COUNT, HelpTopic{});
    for (HelpTopic& t : topics_) t.textBlock = bytes_.data() + empty;
    lists_.clear();
    for (size_t k = 0; k < order.size(); ++k) {
      const TopicSpec& spec = specs.at(order[k]);
      HelpTopic& t = topics_[size_t(order[k])];
      t.textBlock = bytes_.data() + starts[k];
      auto list = [this](const std::vector<uint16_t>& items) -> const uint16_t* {
        if (items.empty()) return nullptr;
        lists_.emplace_back();
        lists_.back().push_back(uint16_t(items.size()));
        lists_.back().insert(lists_.back().end(), items.begin(), items.end());
        return lists_.back().data();
      };
      t.children = list(spec.children);
      t.related = list(spec.related);
      if (spec.hasExamples) {
        examples_.push_back(spec.examples);
        t.examples = examples_.back().c_str();
      }
    }
    store_ = {topics_.data(), HELP_TOPIC_COUNT, bytes_.data(), bytes_.data() + bytes_.size(), SUBSTITUTION};
    UseHelpStore(&store_);
  }
  static std::u16string Title(int32_t topic) {
    char16_t out[HELP_TITLE_UNITS];
    TopicTitle(topic, out);
    return out;
  }
  static std::u16string Label(int32_t topic) {
    char16_t out[HELP_TITLE_UNITS];
    TopicLabel(topic, out);
    return out;
  }
  std::u16string KeyLabel(int32_t k) {
    const SoftKey* key = bar->KeySet().keys[k];
    const char16_t* label = key ? SoftKey::Label(key) : nullptr;
    return label ? label : u"";
  }
  Cwindow* Focus() { return desktop->GetFocus(0); }
  int32_t KeyToFocus(uint8_t code) { return PressKey(code); }

  Bytes bytes_;
  std::vector<HelpTopic> topics_;
  std::list<std::vector<uint16_t>> lists_;
  std::list<std::u16string> examples_;
  HelpStore store_;
};

TEST_F(HelpViewer, TitlesAndLabelsFallBack) {
  struct Case {
    int32_t topic, language;
    std::u16string title, label;
  } cases[] = {
      {2, 1, u"SIN", u"SIN"},                // the label falls back to the title string
      {3, 1, u"Plot", u"Plot label"},        // a label of its own
      {4, 1, u"Titel", u"Titel"},            // English empty: the first non-empty, German
      {4, 3, u"Titel", u"Titel"},
      {6, 3, u"Second", u"Second"},          // German empty; " spaced" starts with a space
      {7, 3, u"Titel7", u"Etikett"},         // string 3 + 6
      {7, 1, u"Title7", u"Title7"},          // no English label: the English title
      {9, 1, u"", u"Third label"},           // no title at all: labels 7-13 in order, " x" skipped
      {11, 1, u"", u""},                     // nothing anywhere
  };
  for (const Case& c : cases) {
    core->persistent.language = c.language;
    EXPECT_EQ(Title(c.topic), c.title) << c.topic << " in " << c.language;
    EXPECT_EQ(Label(c.topic), c.label) << c.topic << " in " << c.language;
  }
  core->persistent.language = 1;
  EXPECT_EQ(Title(5), std::u16string(39, u'T'));  // 39 characters and the terminator
}

TEST_F(HelpViewer, ExamplesAndRelatedLists) {
  EXPECT_EQ(ExampleCount(2), 3);
  EXPECT_EQ(std::u16string(Example(2, 0)), u"sin(0)");
  EXPECT_EQ(std::u16string(Example(2, 1)), u"sin(1)");
  EXPECT_EQ(std::u16string(Example(2, 2)), u"sin(2)");
  EXPECT_EQ(std::u16string(Example(2, 3)), u"");
  EXPECT_EQ(ExampleCount(3), 0);
  EXPECT_EQ(RelatedCount(2), 2);
  EXPECT_EQ(RelatedTopic(2, 1), 5);
  EXPECT_EQ(RelatedCount(3), 0);
  EXPECT_EQ(RelatedTopic(3, 0), -1);
}

TEST_F(HelpViewer, OpenShowsTheTopicWithTheTextKeys) {
  const int32_t barPlace = Cwindow::ChildIndex(desktop, bar);
  const size_t savedSets = bar->SavedSetCount();
  const SoftKey* listKey = bar->KeySet().keys[0];
  CHelp* viewer = CHelp::Open(2);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(CHelp::Open(3), nullptr);  // one viewer at a time
  EXPECT_EQ(viewer->mode, HELP_MODE_TEXT);
  ASSERT_NE(viewer->textView, nullptr);
  EXPECT_EQ(Focus(), viewer->textView);
  EXPECT_TRUE(IsHelpViewerPart(Focus()));
  int32_t children = 0;
  for (Cbitmap* c = desktop->firstChild; c; c = c->nextSibling) ++children;
  EXPECT_EQ(Cwindow::ChildIndex(desktop, bar), children - 1);  // the bar on top
  EXPECT_EQ(std::u16string(viewer->title), u"SIN");
  EXPECT_EQ(std::u16string(viewer->textView->Title()), u"SIN");
  EXPECT_EQ(KeyLabel(0), u"Tree");
  EXPECT_EQ(KeyLabel(1), u"Example");
  EXPECT_EQ(KeyLabel(4), u"Other");
  EXPECT_EQ(KeyLabel(5), u"OK");
  CHelp::ShowTopic(viewer, 3);  // no examples, no related topics
  EXPECT_EQ(viewer->currentTopic, 3);
  EXPECT_EQ(std::u16string(viewer->textView->Title()), u"Plot");
  EXPECT_EQ(KeyLabel(1), u"Keys");
  EXPECT_EQ(bar->KeySet().keys[4], &EMPTY_SOFT_KEY);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "h5-help.png"), "");
  // "OK" closes it: the bar back in its place with the list's keys, the focus back to the list.
  bar->PressKey(5);
  EXPECT_EQ(CHelp::Instance(), nullptr);
  EXPECT_EQ(Cwindow::ChildIndex(desktop, bar), barPlace);
  EXPECT_EQ(Focus(), list);
  EXPECT_EQ(bar->SavedSetCount(), savedSets);
  EXPECT_EQ(bar->KeySet().keys[0], listKey);
}

TEST_F(HelpViewer, ATopicTheStoreHoldsNothingForShowsTheGeneralTopic) {
  // 56 is in no list of the store: it has neither title nor body, so no blank page opens.
  CHelp* viewer = CHelp::Open(56);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->currentTopic, 1257);
  EXPECT_EQ(std::u16string(viewer->textView->Title()), u"SIN placeholder");
  CHelp::ShowTopic(viewer, 4);  // a title alone is enough
  EXPECT_EQ(viewer->currentTopic, 4);
  bar->PressKey(5);
}

TEST_F(HelpViewer, TheTreeFromTopicZeroWithOkAndCancel) {
  CHelp* viewer = CHelp::Open(3);
  bar->PressKey(0);  // "Tree"
  EXPECT_EQ(viewer->mode, HELP_MODE_TREE);
  ASSERT_NE(viewer->tree, nullptr);
  EXPECT_EQ(Focus(), viewer->tree);
  TreeItem* root = viewer->tree->Root();
  EXPECT_EQ(root->id, 0);
  EXPECT_EQ(TreeItem::FindById(root, 1257), nullptr);
  ASSERT_NE(TreeItem::FindById(root, 4), nullptr);  // a child of 3
  EXPECT_EQ(viewer->tree->Selected()->id, 3);
  EXPECT_EQ(std::u16string(TreeItem::FindById(root, 3)->text), u"Plot label");
  EXPECT_EQ(KeyLabel(1), u"Keys");
  EXPECT_EQ(KeyLabel(2), u"Search");
  EXPECT_EQ(KeyLabel(3), u"");  // no search text yet
  EXPECT_EQ(KeyLabel(4), u"Cancel");
  // "Cancel" goes back to topic 3; "OK" shows the selected node's topic.
  viewer->tree->Select(TreeItem::FindById(root, 5));
  bar->PressKey(4);
  EXPECT_EQ(viewer->mode, HELP_MODE_TEXT);
  EXPECT_EQ(viewer->currentTopic, 3);
  bar->PressKey(0);
  viewer->tree->Select(TreeItem::FindById(root, 5));
  bar->PressKey(5);
  EXPECT_EQ(viewer->mode, HELP_MODE_TEXT);
  EXPECT_EQ(viewer->currentTopic, 5);
  EXPECT_EQ(Focus(), viewer->textView);
}

TEST_F(HelpViewer, TheOnKeyAndNavigationKeysClose) {
  CHelp::Open(2);
  EXPECT_EQ(KeyToFocus(KEY_ON), 1);
  EXPECT_EQ(CHelp::Instance(), nullptr);
  EXPECT_EQ(Focus(), list);
  CHelp::Open(2);
  MessageQueue::Flush(gMessageQueue);
  EXPECT_EQ(KeyToFocus(5), 1);  // a dialog navigation key: closed, then the key again
  EXPECT_EQ(CHelp::Instance(), nullptr);
  QueueMessage m;
  ASSERT_NE(MessageQueue::Pop(gMessageQueue, &m), nullptr);
  EXPECT_EQ(m.event.type, EVENT_KEY);
  EXPECT_EQ(EventKeyCode(m.event), 5);
  EXPECT_EQ(m.target, nullptr);  // for the window focused when it is delivered: the list
  EXPECT_EQ(Focus(), list);
}

// Closing the viewer closes what was opened over it, and never a window of the views beneath that
// the focus has fallen to (a pop-up under the viewer closed meanwhile, as a tap can do).
TEST_F(HelpViewer, ClosingTakesOnlyWhatWasOpenedOverTheViewer) {
  ASSERT_NE(CHelp::Open(2), nullptr);
  Cwindow* over = NewWindow(desktop, 0, 0, 100, 50);
  over->previousFocus = Focus();  // a part of the viewer
  desktop->SetFocus(over);
  const WindowLink<Cwindow> overLink = over;
  EXPECT_EQ(ClosePopupChain(), 1);
  EXPECT_EQ(overLink.get(), nullptr);
  EXPECT_EQ(CHelp::Instance(), nullptr);

  ASSERT_NE(CHelp::Open(2), nullptr);
  Cwindow* beneath = NewWindow(desktop, 0, 0, 100, 50);
  beneath->previousFocus = list;
  desktop->SetFocus(beneath);
  const WindowLink<Cwindow> beneathLink = beneath;
  const WindowLink<Cwindow> listLink = list;
  EXPECT_EQ(ClosePopupChain(), 1);
  EXPECT_EQ(CHelp::Instance(), nullptr);
  EXPECT_EQ(beneathLink.get(), beneath);
  EXPECT_EQ(listLink.get(), list);
  delete beneath;
  EXPECT_EQ(beneathLink.get(), nullptr);
}

TEST_F(HelpViewer, SearchTitlesThenContentWithAZFolding) {
  CHelp* viewer = CHelp::Open(0);
  bar->PressKey(0);
  const int32_t flashes = Doubles().errorFlashes;
  EXPECT_EQ(viewer->Search(u"sin", 0), 1);  // from the node of 0: "SIN" is topic 2
  EXPECT_EQ(viewer->currentTopic, 2);
  EXPECT_EQ(viewer->tree->Selected()->id, 2);
  EXPECT_EQ(KeyLabel(3), u"Next");
  EXPECT_EQ(viewer->Search(u"\u00e9cole", 0), 0);  // "é" is not folded to "É"
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  viewer->tree->Select(TreeItem::FindById(viewer->tree->Root(), 0));
  EXPECT_EQ(viewer->Search(u"ZEBRA", 0), 0);  // only a body holds it
  EXPECT_EQ(viewer->Search(u"ZEBRA", 1), 1);
  EXPECT_EQ(viewer->currentTopic, 3);
  // "Next" goes on from the selected node: the placeholder 1257 is searched too (not in the
  // tree, so the selection stays on the last match).
  viewer->Search(u"SIN", 0);
  EXPECT_EQ(viewer->currentTopic, 1257);
  viewer->currentTopic = 1256;
  delete viewer->tree;
  viewer->tree = nullptr;
  EXPECT_EQ(viewer->Search(u"q", 1), 0);  // from 1256: nothing after it holds "q"
  EXPECT_EQ(Doubles().errorFlashes, flashes + 3);
  // Twenty characters stay whole; more are cut to twenty.
  viewer->Search(u"abcdefghijklmnopqrst", 0);
  EXPECT_EQ(std::u16string(viewer->searchText), u"abcdefghijklmnopqrst");
  viewer->Search(u"abcdefghijklmnopqrstuvw", 0);
  EXPECT_EQ(std::u16string(viewer->searchText), u"abcdefghijklmnopqrst");
  viewer->Search(u"", 0);
  EXPECT_EQ(viewer->SearchNext(), 0);  // no search text: the flash
  EXPECT_EQ(KeyLabel(3), u"");
}

TEST_F(HelpViewer, TheSearchFormStoresTextAndBox) {
  CHelp* viewer = CHelp::Open(0);
  bar->PressKey(0);
  bar->PressKey(2);  // "Search"
  Cdialog* form = FocusedAs<Cdialog>();
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->page->title, nullptr);
  EXPECT_EQ(std::u16string(form->page->title(form, 0, nullptr)), u"Search");
  form->SetTextField(0, u"zebra");
  form->ForceCheck(0, 1);
  FormOk();
  EXPECT_EQ(FocusedAs<Cdialog>(), nullptr);
  EXPECT_EQ(std::u16string(viewer->searchText), u"zebra");
  EXPECT_EQ(viewer->searchContent, 1);
  EXPECT_EQ(viewer->currentTopic, 3);
  EXPECT_EQ(Focus(), viewer->tree);
}

// The search form's check box shows its whole label, colon included, at the box's left: the ink of
// the label's row runs from where the whole text starts to the gap before the box.
TEST_F(HelpViewer, TheSearchFormsCheckBoxShowsItsWholeLabel) {
  CHelp::Open(0);
  bar->PressKey(0);
  bar->PressKey(2);  // "Search"
  Cdialog* form = FocusedAs<Cdialog>();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->page->checkBoxCount, 1u);
  const FormCheckBox& box = form->page->checkBoxes[0];
  const std::u16string label = std::u16string(box.label.callback(form, 0)) + u":";
  EXPECT_EQ(label, u"Find in content:");
  int32_t width = 0;
  MeasureText(form, label.c_str(), &width, nullptr, FORM_SMALL_FONT, 1000, 1 << 20, 0, 0, 0);
  const int32_t end = box.x - 1 - 4, start = end - width;  // the label's gap before the box is 4
  ASSERT_GT(start, 0) << "the whole label fits left of the box";
  form->Paint();
  EXPECT_EQ(form->state->labelX[FORM_LABEL_X_CHECK_BOX], start);
  int32_t sx = 0, sy = 0;
  Cbitmap* screen = form->WindowToScreen(&sx, &sy);
  ASSERT_NE(screen, nullptr);
  const int32_t top = box.y + (GetLineHeight(FORM_FONT) - GetLineHeight(FORM_SMALL_FONT)) / 2;
  const uint16_t face = ReadPixel(screen, sx, sy + top);
  int32_t left = 1000, right = -1;
  for (int32_t y = top; y < top + GetLineHeight(FORM_SMALL_FONT); ++y)
    for (int32_t x = 0; x < box.x - 1; ++x)
      if (ReadPixel(screen, sx + x, sy + y) != face) left = std::min(left, x), right = std::max(right, x);
  EXPECT_LE(left - start, 2) << "starts at " << left;
  EXPECT_GE(left, start);
  EXPECT_GE(right, end - 3) << "ends at " << right;
  EXPECT_LT(right, end);
}

TEST_F(HelpViewer, KeyHelpShowsTheTopicOfTheNextKey) {
  const KeyHelpRecord table[] = {{14, 3}};
  UseKeyHelpTable(table, 1);
  CHelp* viewer = CHelp::Open(5);
  bar->PressKey(1);  // "Keys"
  EXPECT_EQ(viewer->mode, HELP_MODE_KEY);
  EXPECT_EQ(viewer->previousMode, HELP_MODE_TEXT);
  EXPECT_FALSE(viewer->textView->IsVisible());
  EXPECT_EQ(Focus(), viewer);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "h5-keys.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xc72af71au) << "picture: " << PicturePath("h5-keys.png");
  // The prompt's ink starts at row 99: none above it between the title bar and the prompt.
  const std::vector<uint16_t> px = RootPixels(desktop);
  auto inkInRows = [&](int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t y = from; y < to; ++y)
      for (int32_t x = 0; x < 320; ++x) n += px[size_t(y) * 320 + size_t(x)] != GetThemeColor();
    return n;
  };
  EXPECT_EQ(inkInRows(TITLE_STRIP_HEIGHT, HELP_KEY_PROMPT_Y), 0);
  EXPECT_GT(inkInRows(HELP_KEY_PROMPT_Y, HELP_KEY_PROMPT_Y + 16), 100);
  EXPECT_EQ(KeyToFocus(KEY_ON), 0);
  EXPECT_EQ(KeyToFocus(KEY_ESCAPE), 0);
  EXPECT_EQ(viewer->mode, HELP_MODE_KEY);
  EXPECT_EQ(KeyToFocus(15), 1);  // no topic: back unchanged
  EXPECT_EQ(viewer->mode, HELP_MODE_TEXT);
  EXPECT_EQ(viewer->currentTopic, 5);
  bar->PressKey(1);
  EXPECT_EQ(KeyToFocus(14), 1);
  EXPECT_EQ(viewer->mode, HELP_MODE_TEXT);
  EXPECT_EQ(viewer->currentTopic, 3);
  EXPECT_EQ(std::u16string(viewer->textView->Title()), u"Plot");
  // From the tree, key help goes back to the tree.
  bar->PressKey(0);
  bar->PressKey(1);
  EXPECT_FALSE(viewer->tree->IsVisible());
  bar->PressKey(5);  // "OK": back without a key
  EXPECT_EQ(viewer->mode, HELP_MODE_TREE);
  EXPECT_EQ(Focus(), viewer->tree);
}

TEST_F(HelpViewer, OtherListsTheRelatedTitlesAndShowsTheChoice) {
  CHelp* viewer = CHelp::Open(2);
  bar->PressKey(4);  // "Other"
  CChoose2* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(std::u16string(chooser->EntryText(1)), std::u16string(33, u'T'));  // topic 5, cut to 33
  EXPECT_EQ(std::u16string(chooser->EntryText(0)), u"Plot");
  chooser->PickIndex(1);
  EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
  EXPECT_EQ(viewer->currentTopic, 5);
  EXPECT_EQ(Focus(), viewer->textView);
  // Closing with a chooser still open above the viewer closes the chooser first.
  CHelp::ShowTopic(viewer, 2);
  ASSERT_NE(OpenRelatedChooser(), nullptr);
  CHelp::Close();
  EXPECT_EQ(CHelp::Instance(), nullptr);
  EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
  EXPECT_EQ(Focus(), list);
}

TEST_F(HelpViewer, AnExampleGoesIntoTheEntryLine) {
  EntryLineSetText(u"");
  desktop->SetFocus(line);
  CHelp::Open(2);
  bar->PressKey(1);  // "Example"
  CChoose2* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(std::u16string(chooser->EntryText(2)), u"sin(2)");
  chooser->PickIndex(1);
  EXPECT_EQ(CHelp::Instance(), nullptr);
  EXPECT_EQ(LineText(), u"sin(1)");
  // With the desktop focused afterwards there is nowhere to put it.
  desktop->SetFocus(nullptr);
  CHelp::Open(2);
  const int32_t flashes = Doubles().errorFlashes;
  bar->PressKey(1);
  FocusedAs<CChoose2>()->PickIndex(0);
  EXPECT_EQ(CHelp::Instance(), nullptr);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
}

TEST_F(HelpViewer, ALanguageChangeShowsTheTopicAgain) {
  CHelp* viewer = CHelp::Open(3);
  bar->PressKey(0);
  bar->PressKey(4);  // back to the text with a built tree
  ASSERT_NE(viewer->tree, nullptr);
  core->persistent.language = 3;
  viewer->PaintTree();
  EXPECT_EQ(viewer->tree, nullptr);  // dropped, built again in the new language when asked for
  EXPECT_EQ(viewer->shownLanguage, 3);
  EXPECT_EQ(viewer->mode, HELP_MODE_TEXT);
  ASSERT_NE(viewer->textView, nullptr);
  EXPECT_EQ(Focus(), viewer->textView);
}

}  // namespace
