// Errors shown to the user: the message of the code goes to the message box.
#include <string>
#include <vector>

#include "core/startup/startupservices.h"
#include "language/errors.h"
#include "language_test_util.h"

namespace langtest {
namespace {

std::vector<std::u16string> gShown;

class ShowErrorTest : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    gShown.clear();
    MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { gShown.push_back(text); };
  }
  void TearDown() override {
    ResetStartupServices();
    LanguageTest::TearDown();
  }
};

TEST_F(ShowErrorTest, TheCodesMessageIsShown) {
  ShowError(24);
  ShowError(65);
  ShowError(200);  // no message: nothing shown
  ASSERT_EQ(gShown.size(), 2u);
  EXPECT_EQ(gShown[0], u"Error: Invalid input");
  EXPECT_EQ(gShown[1], u"Program interrupted");
}

TEST_F(ShowErrorTest, NothingWithoutAMessageBox) {
  ResetStartupServices();
  ShowError(24);
  EXPECT_TRUE(gShown.empty());
}

}  // namespace
}  // namespace langtest
