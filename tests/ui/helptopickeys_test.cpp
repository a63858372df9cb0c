// The help viewer's keys for a topic follow its examples and related topics.
#include <array>

#include "ui/menubar/menubar.h"
#include "ui/services/helpstore.h"
#include "ui/services/helptopickeys.h"
#include "window_fixture.h"

namespace {

class HelpTopicKeys : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The 21 zero bytes are 21 empty strings, so all topics can share one block and differ only in
    // examples and related topics.
    for (HelpTopic& t : topics_) t.textBlock = empty_.data();
    topics_[1].examples = u"1+1;2*3";
    topics_[2].related = related_;
    store_ = {topics_.data(), int32_t(topics_.size()), empty_.data(), empty_.data() + empty_.size(), u"etaoinsrhlc"};
    UseHelpStore(&store_);
    // The bar needs the desktop that WindowTest sets up, and is deleted before WindowTest takes it
    // down.
    bar_ = new Cmenu(desktop);
  }
  void TearDown() override {
    delete bar_;
    UseHelpStore(nullptr);
    WindowTest::TearDown();
  }
  std::array<uint8_t, 21> empty_{};
  std::array<HelpTopic, 3> topics_{};
  const uint16_t related_[2] = {1, 0};
  HelpStore store_;
  Cmenu* bar_ = nullptr;
};

// Never expected to run; the test only compares its address with the action of the last key.
void Act(const SoftKey*, int32_t) {}

TEST_F(HelpTopicKeys, ExampleOrKeysAndOtherOrNothing) {
  // The third and fourth keys are checked by address, so these very objects must be placed in the
  // set.
  const SoftKey saved3{nullptr, 100}, saved4{nullptr, 101};
  const _help::TopicKeyActions actions{Act, Act, Act, Act, Act};
  struct Case {
    int32_t topic;
    uint32_t second, fifth;  // label text ids; 0 = the empty key
  } cases[] = {{0, HELP_KEY_KEYS_TEXT, 0}, {1, HELP_KEY_EXAMPLE_TEXT, 0}, {2, HELP_KEY_KEYS_TEXT, HELP_KEY_OTHER_TEXT}};
  for (const Case& c : cases) {
    _help::SetTopicSoftKeys(bar_, c.topic, &saved3, &saved4, actions);
    const SoftKeySet& set = bar_->KeySet();
    EXPECT_EQ(set.keys[0]->labelTextId, HELP_KEY_TREE_TEXT);
    EXPECT_EQ(set.keys[1]->labelTextId, c.second) << c.topic;
    EXPECT_EQ(set.keys[2], &saved3);
    EXPECT_EQ(set.keys[3], &saved4);
    // Zero stands for the shared empty key, which is compared by address and not by label.
    if (c.fifth)
      EXPECT_EQ(set.keys[4]->labelTextId, c.fifth) << c.topic;
    else
      EXPECT_EQ(set.keys[4], &EMPTY_SOFT_KEY) << c.topic;
    EXPECT_EQ(set.keys[5]->labelTextId, HELP_KEY_OK_TEXT);
    EXPECT_EQ(set.keys[5]->action, &Act);
  }
}

}  // namespace
