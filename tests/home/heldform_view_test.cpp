// The held form is the system view of code 9: the view-switch key asks for it, and it opens the
// core's held document as a form or, with none, the default view.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/keyboard/unhandledkeys.h"
#include "core/linkobjects/linkcommands.h"
#include "core/memory.h"
#include "home/systemviews.h"
#include "tests/support/helddocument.h"
#include "ui/forms/dialog.h"
#include "ui/forms/heldform.h"
#include "home_fixture.h"

namespace {

constexpr uint8_t KEY_VIEW_SWITCH = 93;

class HeldFormView : public HomeTest {
 protected:
  void TearDown() override {
    HeldFormLeave(nullptr);
    MemFree(core->heldDocument);
    core->heldDocument = nullptr;
    HomeTest::TearDown();
  }
  const AppViewEntry* Row() const { return static_cast<const AppViewEntry*>(SpecialViewRecord(HELD_FORM_VIEW)); }
};

TEST_F(HeldFormView, TheViewSwitchKeyOpensTheHeldFormOrTheDefaultView) {
  InstallSystemViews();
  const AppViewEntry* row = Row();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->openHook, nullptr);
  QueueMessage key;
  key.event = Key(KEY_VIEW_SWITCH);
  uint8_t handled = 0;
  Doubles().viewSwitches.clear();
  UnhandledKeyFilter(&key, &handled);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Doubles().viewSwitches, (std::vector<const void*>{row}));

  // No document: the default view, no form.
  Doubles().viewSwitches.clear();
  EXPECT_EQ(row->openHook(row), 0);
  EXPECT_EQ(Doubles().viewSwitches, (std::vector<const void*>{nullptr}));
  EXPECT_EQ(HeldFormWindow(), nullptr);

  // A document: the form opens on its saved page and the view's leave closes it.
  std::vector<uint8_t> bytes = helddoc::Bytes(helddoc::TwoPages(), 1);
  auto* block = static_cast<uint8_t*>(MemAlloc(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  LinkHeldDocumentReceived(core.get(), block, uint32_t(bytes.size()));
  Doubles().viewSwitches.clear();
  EXPECT_EQ(row->openHook(row), 1);
  EXPECT_TRUE(Doubles().viewSwitches.empty());
  ASSERT_NE(HeldFormWindow(), nullptr);
  EXPECT_EQ(HeldFormWindow()->PageNumber(), 2);  // the saved page 1 is the second
  row->leaveHook(nullptr);
  EXPECT_EQ(HeldFormWindow(), nullptr);
}

}  // namespace
