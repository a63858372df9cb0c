// The wireless network form on a recording link manager: the selected network's place in the
// choice, the entry count and texts, the join and disconnect requests, the soft keys with and
// without an exam, the access code key, the network listener, and a picture of the form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory.h"
#include "core/exammode.h"
#include "core/testmodeconfiguration.h"
#include "ui/forms/examformevents.h"
#include "ui/forms/formentries.h"
#include "ui/forms/wirelessform.h"
#include "ui/menubar/softkeys.h"
#include "forms_test_support.h"

namespace {

// Holds what the access functions from FakeAccess serve and record: a test fills networks and
// selected, then reads posts, listener and the counters. SetUp assigns a fresh one, so nothing
// recorded carries over to the next test.
struct FakeLink {
  bool present = true;
  std::vector<NetworkChoice> networks;
  std::u16string selected;
  struct Post {
    uint32_t id;
    // Tells a post without a record from one whose record is blank, since record holds a default
    // NetworkChoice in the first case.
    bool withRecord;
    NetworkChoice record;
  };
  std::vector<Post> posts;
  CNetworkListener* listener = nullptr;
  int32_t listenerSets = 0, listenerClears = 0;
};
FakeLink g_link;

// The functions capture nothing and look into g_link at the time of the call, so a test can change
// networks, selected or present with the form open and need not install them again.
WirelessLinkAccess FakeAccess() {
  WirelessLinkAccess a;
  a.currentLink = []() -> const void* { return g_link.present ? &g_link : nullptr; };
  a.networkList = [](const void*, std::vector<NetworkChoice>* out) { *out = g_link.networks; };
  a.selectedNetwork = [](const void*, std::u16string* out) { *out = g_link.selected; };
  a.post = [](const void*, uint32_t id, const NetworkChoice* r) {
    // The record is copied during the call, so the test can still check it after the caller's own
    // object is gone.
    g_link.posts.push_back({id, r != nullptr, r ? *r : NetworkChoice{}});
  };
  a.setNetworkListener = [](const void*, CNetworkListener* l) { g_link.listener = l, ++g_link.listenerSets; };
  a.clearNetworkListener = [](const void*) { g_link.listener = nullptr, ++g_link.listenerClears; };
  a.statusText = [] { return u"Connecting..."; };
  a.versionText = [] { return u"2.31"; };
  return a;
}

int32_t g_key2Runs = 0;
void Key2(const SoftKey*, int32_t) { ++g_key2Runs; }
const SoftKey OWN_KEY2{nullptr, 0, {u'k', u'2'}, Key2, nullptr};
// These keys have no action; the tests tell them apart by address alone.
const SoftKey KEY1{nullptr, 0, {u'a'}, nullptr, nullptr};
const SoftKey KEY5{nullptr, 0, {u'e'}, nullptr, nullptr};
const SoftKey KEY6{nullptr, 0, {u'f'}, nullptr, nullptr};
const SoftKey EXAM_NAMED{nullptr, 0, {u'n'}, nullptr, nullptr};
const SoftKey EXAM_UNNAMED{nullptr, 0, {u'u'}, nullptr, nullptr};

class WirelessForm : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_link = FakeLink{};
    InstallWirelessLinkAccess(FakeAccess());
    // The second place is given no key here, yet slot 1 shows WirelessCodeKey() once
    // WirelessSoftKeys has run.
    SetWirelessFormKeys({&KEY1, nullptr, &KEY5, &KEY6, &EXAM_NAMED, &EXAM_UNNAMED});
  }
  void TearDown() override {
    // The pointer and the count are cleared along with the memory, so FormTest::TearDown finds no
    // freed configurations in the core.
    MemFree(core->examConfigs);  // what a test appended
    core->examConfigs = nullptr;
    core->examConfigCount = 0;
    // Hiding takes the listener off through clearNetworkListener, so it has to come while the
    // access functions are installed and the form still exists.
    HideWirelessSettingsPage();
    delete form;
    InstallWirelessLinkAccess({});
    SetWirelessFormKeys({});
    FormTest::TearDown();
  }
  // Channels count up from 11 in list order, so Room 1 gets 11 and Room 2 gets 12. The link state
  // is filled before CreateForm because the new form takes its first choice value from it. A form
  // from an earlier call is deleted, so a test may open several in turn.
  void Open(std::vector<std::u16string> names, std::u16string selected) {
    g_link.networks.clear();
    uint32_t channel = 11;
    for (auto& n : names) g_link.networks.push_back({channel++, n});
    g_link.selected = std::move(selected);
    delete form;
    form = CreateForm(WirelessSettingsPage(), 0);
  }
  Cdialog* form = nullptr;
};

TEST_F(WirelessForm, TheChoiceShowsTheSelectedNetworksPlace) {
  // The value is the network's place counted from 1, with 0 for none, and the count includes that
  // extra entry 0. Room 2 as the second of three names gives value 2 and count 4; a selected name
  // outside the list gives value 0.
  struct Case {
    std::vector<std::u16string> names;
    std::u16string selected;
    uint32_t value;
    int32_t count;
  } cases[] = {
      {{u"Room 1", u"Room 2", u"Lab"}, u"Room 2", 2, 4},
      {{u"Room 1", u"Room 2"}, u"Gone", 0, 3},
      {{u"Room 1"}, u"", 0, 2},
      {{}, u"Lab", 0, 2},  // the selected network shows as entry 1 while the list is empty
      {{}, u"", 0, 1},
  };
  for (const Case& c : cases) {
    Open(c.names, c.selected);
    EXPECT_EQ(form->state->currentKind, FORM_ITEM_CHOICE);
    EXPECT_EQ(form->state->choiceValues[0], c.value) << c.count;
    EXPECT_EQ(NetworkChoiceCount(), c.count);
  }
}

TEST_F(WirelessForm, EntryTextsNameTheNetworks) {
  Open({}, u"");
  EXPECT_EQ(std::u16string(NetworkItemText(0)), u"No network available");
  Open({u"Room 1", u"Lab"}, u"Far away");
  EXPECT_EQ(std::u16string(NetworkItemText(0)), u"No network selected");
  EXPECT_EQ(std::u16string(NetworkItemText(2)), u"Lab");
  // Two listed networks take entries 1 and 2, so index 3 lies past them and gives the name of the
  // selected network that is not in the list.
  EXPECT_EQ(std::u16string(NetworkItemText(3)), u"Far away");
  EXPECT_EQ(std::u16string(ChoiceEntryText(NetworkChoiceEntries(), 1)), u"Room 1");
}

TEST_F(WirelessForm, ChoosingPostsJoinAndDisconnectRequests) {
  Open({u"Room 1", u"Room 2"}, u"Room 1");
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  form->SetChoice(2);
  ASSERT_EQ(g_link.posts.size(), 1u);
  EXPECT_EQ(g_link.posts[0].id, MSG_WIRELESS_JOIN);
  EXPECT_TRUE(g_link.posts[0].withRecord);
  EXPECT_EQ(g_link.posts[0].record.name, u"Room 2");
  EXPECT_EQ(g_link.posts[0].record.channel, 12u);
  EXPECT_EQ(WirelessReconnectDelay(), 0);
  // The recorded join does not change g_link.selected, so Room 1 still counts as selected and
  // choosing it adds no second post.
  form->SetChoice(1);  // already the selected network
  EXPECT_EQ(g_link.posts.size(), 1u);
  // "None" disconnects, also when nothing is joined.
  for (const char16_t* selected : {u"Room 1", u""}) {
    // Clearing in each round makes the size check count that round's post alone. The second round
    // sets choice 0 again, so a repeated "None" must post too.
    g_link.posts.clear();
    g_link.selected = selected;
    form->SetChoice(0);
    ASSERT_EQ(g_link.posts.size(), 1u);
    EXPECT_EQ(g_link.posts[0].id, MSG_WIRELESS_DISCONNECT);
    EXPECT_FALSE(g_link.posts[0].withRecord);
    EXPECT_EQ(WirelessReconnectDelay(), WIRELESS_DISCONNECT_DELAY);
  }
  // Without a link object nothing is posted.
  g_link.posts.clear();
  g_link.present = false;
  // Both kinds of request are tried, the join first and then the disconnect.
  form->SetChoice(2);
  form->SetChoice(0);
  EXPECT_TRUE(g_link.posts.empty());
}

TEST_F(WirelessForm, SoftKeysWithAndWithoutAnExam) {
  Open({u"Room 1"}, u"");
  // It must be in place before WirelessSoftKeys puts the code key in slot 1, because that is the
  // key GenerateCodeKey later falls back to.
  bar->SetKey(1, &OWN_KEY2);  // the form's key 2 before the wireless keys
  WirelessSoftKeys();
  EXPECT_EQ(bar->KeySet().keys[0], &KEY1);
  EXPECT_EQ(bar->KeySet().keys[1], WirelessCodeKey());
  EXPECT_EQ(bar->KeySet().keys[4], &KEY5);
  EXPECT_EQ(bar->KeySet().keys[5], &KEY6);
  // The code key writes four digits into the code field, and elsewhere runs the saved key 2.
  form->SelectItem(FORM_ITEM_EDIT, 0);
  // The field must hold exactly four characters after every press, so a new code replaces the
  // former one and is not added to it.
  for (int32_t i = 0; i < 20; ++i) {
    GenerateCodeKey();
    const std::u16string code = form->GetTextField(0);
    ASSERT_EQ(code.size(), 4u);
    for (char16_t d : code) EXPECT_TRUE(d >= u'0' && d <= u'9');
  }
  form->SelectItem(FORM_ITEM_CHOICE, 0);
  g_key2Runs = 0;
  GenerateCodeKey();
  EXPECT_EQ(g_key2Runs, 1);
  // During an exam keys 1, 2 and 5 are empty and key 6 tells the configuration's name.
  ExamConfig named{}, unnamed{};
  InitExamConfig(&named, u"Physics");
  InitExamConfig(&unnamed, u"");
  ASSERT_NE(AppendExamConfig(core.get(), named), nullptr);
  ASSERT_NE(AppendExamConfig(core.get(), unnamed), nullptr);
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  // The index follows the order of the appends: 0 is the named configuration and 1 the unnamed
  // one.
  for (int32_t index : {0, 1}) {
    ExamSelectConfig(index);
    WirelessSoftKeys();
    EXPECT_EQ(bar->KeySet().keys[0], nullptr);
    EXPECT_EQ(bar->KeySet().keys[1], nullptr);
    EXPECT_EQ(bar->KeySet().keys[4], nullptr);
    EXPECT_EQ(bar->KeySet().keys[5], index == 0 ? &EXAM_NAMED : &EXAM_UNNAMED);
  }
  // The exam state ends and the selection returns to 0 before TearDown frees the configurations.
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
  ExamSelectConfig(0);
}

TEST_F(WirelessForm, TheShownPageListensToTheLinkManager) {
  Open({u"Room 1"}, u"");
  ShowWirelessSettingsPage(form);
  ASSERT_NE(g_link.listener, nullptr);
  // The new network becomes the second in the list and the selected one. The form stays open, so
  // the value 2 below can come only from the listener call.
  g_link.networks.push_back({3, u"Room 9"});
  g_link.selected = u"Room 9";
  g_link.listener->OnNetworksChanged();
  EXPECT_EQ(form->state->choiceValues[0], 2u);
  HideWirelessSettingsPage();
  EXPECT_EQ(g_link.listener, nullptr);
  // This is checked before TearDown hides the page a second time.
  EXPECT_EQ(g_link.listenerClears, 1);
}

TEST_F(WirelessForm, PictureOfTheFormWithThreeNetworks) {
  // The view is hidden, the tree marked and the unchanged flag cleared before PaintTree, so the
  // picture comes from a fresh paint without that view.
  view->SetFlags(WINDOW_HIDDEN, 1);
  Open({u"Room 1", u"Room 2", u"Lab"}, u"Room 2");
  MarkWindowTreeForRedraw(desktop);
  desktop->SetFlags(DESKTOP_UNCHANGED, 0);
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u16-wireless.png"), "");
}

}  // namespace
