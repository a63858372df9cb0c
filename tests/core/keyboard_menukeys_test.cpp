// The menu keys: which variant each reopens, the remembered pages, the refusals, and the View
// menu of key 9.
#include <array>
#include <cstring>

#include "core/exammode.h"
#include "core/keyboard/systemkeymenu.h"
#include "keyboard_filter_fixture.h"

namespace looptest {
namespace {

using State = std::array<uint8_t, 14>;

// Checks how a menu key picks the menu it opens and what is kept when that menu closes. The
// persistent menu state is 14 bytes holding the last variant of keys 14, 15 and 67 and a page for
// their menus; a key press reads it, MenuKeyClosed writes variant and page, and ClearMenuVariant
// resets the variant alone. Remembered and Remember copy the state as a whole, so a comparison
// also catches a write to a neighbouring byte. AddProgram points core at the fixture's own
// members, and TearDown detaches them before the base class tears down.
class MenuKeysTest : public FilterTest {
 protected:
  State Remembered() const {
    State s;
    std::memcpy(s.data(), core->persistent.menuState, s.size());
    return s;
  }
  void Remember(const State& s) { std::memcpy(core->persistent.menuState, s.data(), s.size()); }
  // A program whose name table exports one function, or one variable "X".
  void AddProgram(bool function) {
    // Starting from zeros matters: the loop below writes just the low byte of each 16-bit unit.
    table = {};
    table[function ? 4 : 0] = 1;
    const char16_t entry[] = u"1X";
    for (size_t i = 0; i < 3; ++i) table[12 + 2 * i] = uint8_t(entry[i]);  // "1X", then "" after it
    program = ProgramRecord{};
    program.nameTable = table.data();
    // A function's table ends after the first 12 bytes, so the entry is not part of it. A
    // variable's has 12 + 6 bytes for "1X" and its terminator, and 2 for the empty text: 20.
    program.nameTableSize = function ? 12 : 20;
    programs[0] = &program;
    core->programs = programs;
    core->programCount = 1;
  }
  void TearDown() override {
    core->programs = nullptr;
    core->programCount = 0;
    core->userVariableCount = 0;
    // A test may have put its own local buffers here, which are gone once it returns.
    core->textSlots[2] = nullptr;
    core->clipboard = nullptr;
    FilterTest::TearDown();
  }
  std::array<uint8_t, 24> table{};
  ProgramRecord program{};
  ProgramRecord* programs[1] = {};
};

TEST_F(MenuKeysTest, EachKeyReopensItsVariantWhereItExists) {
  char16_t recent[] = u"12";
  uint8_t clipboard[16] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, u'7', 0, 0, 0};  // a text "7"
  struct Case {
    const char* what;
    int32_t code;
    // Index into the menu state of the key's variant: 0 for key 15, 6 for key 14, 11 for key 67.
    // Keys without variants write a harmless 0 to byte 0.
    size_t variantByte;
    uint8_t variant;
    std::function<void()> setUp;
    int32_t want;
  } cases[] = {
      {"Toolbox first", 15, 0, 0, nullptr, MENU_KEY_MATH},
      {"CAS used last", 15, 0, 1, nullptr, MENU_KEY_CAS},
      {"App Functions used last", 15, 0, 2, nullptr, MENU_KEY_APP_FUNCTIONS},
      {"user functions, none exported", 15, 0, 3, nullptr, MENU_KEY_NONE},
      {"user functions", 15, 0, 3, [&] { AddProgram(true); }, MENU_KEY_USER_FUNCTIONS},
      {"user functions, only a variable", 15, 0, 3, [&] { AddProgram(false); }, MENU_KEY_NONE},
      {"Catalog used last", 15, 0, 4, nullptr, MENU_KEY_CATALOG},
      {"unknown variant", 15, 0, 9, nullptr, MENU_KEY_MATH},
      {"Vars first", 14, 6, 0, nullptr, MENU_KEY_HOME_VARS},
      {"App Vars used last", 14, 6, 1, nullptr, MENU_KEY_APP_VARS},
      {"user variables, none", 14, 6, 2, nullptr, MENU_KEY_HOME_VARS},
      {"user variables", 14, 6, 2, [&] { core->userVariableCount = 1; }, MENU_KEY_USER_VARS},
      {"program variable", 14, 6, 2, [&] { AddProgram(false); }, MENU_KEY_USER_VARS},
      {"CAS variables, none", 14, 6, 3, nullptr, MENU_KEY_HOME_VARS},
      {"Units first", 67, 11, 0, nullptr, MENU_KEY_TOOLS},
      {"units used last", 67, 11, 1, nullptr, MENU_KEY_UNITS},
      {"units disabled", 67, 11, 1,
       [&] {
         core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
         core->examBlock[EXAM_BLOCK_BITMAP] = 1u << EXAM_FEATURE_UNITS_GROUP;
       },
       MENU_KEY_TOOLS},
      {"Constants used last", 67, 11, 2, nullptr, MENU_KEY_CONSTANTS},
      {"paste, nothing", 64, 0, 0, nullptr, MENU_KEY_NONE},
      {"paste, a recent entry", 64, 0, 0, [&] { core->textSlots[2] = recent; }, MENU_KEY_PASTE},
      {"paste, the clipboard", 64, 0, 0, [&] { core->clipboard = clipboard; }, MENU_KEY_PASTE},
      {"templates", 65, 0, 0, nullptr, MENU_KEY_TEMPLATES},
      {"math template palette", 16, 0, 0, nullptr, MENU_KEY_MATH_TEMPLATE_PALETTE},
      {"special characters", 85, 0, 0, nullptr, MENU_KEY_SPECIAL_CHARACTERS},
      {"relations", 90, 0, 0, nullptr, MENU_KEY_RELATIONS},
  };
  for (const Case& c : cases) {
    // A fresh fixture for each case, so that no program, clipboard or refusal count carries over
    // to the next.
    TearDown();
    SetUp();
    core->persistent.menuState[c.variantByte] = c.variant;
    if (c.setUp) c.setUp();
    // Asks for the choice alone, which opens nothing; the key press after it then has to open that
    // same menu.
    EXPECT_EQ(ToolboxMenu(core, c.code), c.want) << c.what;
    // The key counts as consumed even when there is nothing to open.
    EXPECT_EQ(1, Key(uint32_t(c.code))) << c.what;
    if (c.want == MENU_KEY_NONE) {
      EXPECT_TRUE(Recorded().menus.empty()) << c.what;
      EXPECT_EQ(Fake().refusals, 1) << c.what;
    } else {
      ASSERT_EQ(Recorded().menus.size(), 1u) << c.what;
      EXPECT_EQ(Recorded().menus[0].first, c.want) << c.what;
      EXPECT_EQ(Fake().refusals, 0) << c.what;
    }
  }
}

TEST_F(MenuKeysTest, AMenuOpensAtItsPageAndRemembersItWhenItCloses) {
  // The bits around the page fields are set too, so that a lost neighbour shows. Byte 1 is 0xC7,
  // whose bits 1-5 hold page 3; byte 7 is 0xF5 with page 5, and byte 12 is 0xFE with page 2.
  const State start = {0x00, 0xC7, 0xE3, 0x11, 0x22, 0x33, 0x00, 0xF5, 0x44, 0x55, 0x66, 0x01, 0xFE, 0xA9};
  Remember(start);
  Key(15);  // Math, page in bits 1-5 of byte 1
  Key(14);  // Home Vars, page in the low four bits of byte 7
  Key(67);  // units, page in the low two bits of byte 12
  EXPECT_EQ(Recorded().menus, (std::vector<std::pair<int32_t, uint32_t>>{
                                  {MENU_KEY_MATH, 0x03}, {MENU_KEY_HOME_VARS, 0x5}, {MENU_KEY_UNITS, 0x2}}));
  EXPECT_EQ(Remembered(), start);  // opening changes nothing

  // The closes build on each other, so want is the state after this one and those before it.
  // Math's page 18 is stored as 18 << 1 = 0x24: byte 1 goes from 0xC7 to 0xE5, with bits 0, 6 and
  // 7 kept.
  struct Close {
    int32_t menu;
    uint32_t page;
    State want;
  } closes[] = {
      {MENU_KEY_MATH, 18, {0x00, 0xE5, 0xE3, 0x11, 0x22, 0x33, 0x00, 0xF5, 0x44, 0x55, 0x66, 0x01, 0xFE, 0xA9}},
      {MENU_KEY_CAS, 9, {0x01, 0xE5, 0xE9, 0x11, 0x22, 0x33, 0x00, 0xF5, 0x44, 0x55, 0x66, 0x01, 0xFE, 0xA9}},
      {MENU_KEY_CATALOG, 200, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x00, 0xF5, 0x44, 0x55, 0x66, 0x01, 0xFE, 0xA9}},
      {MENU_KEY_HOME_VARS, 0x13, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x00, 0xF3, 0x44, 0x55, 0x66, 0x01, 0xFE, 0xA9}},
      {MENU_KEY_CAS_VARS, 7, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x03, 0xF3, 0x44, 0x55, 0x07, 0x01, 0xFE, 0xA9}},
      {MENU_KEY_UNITS, 1, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x03, 0xF3, 0x44, 0x55, 0x07, 0x01, 0xFD, 0xA9}},
      {MENU_KEY_TOOLS, 3, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x03, 0xF3, 0x44, 0x55, 0x07, 0x00, 0xFD, 0x39}},
      {MENU_KEY_CONSTANTS, 6, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x03, 0xF3, 0x44, 0x55, 0x07, 0x02, 0xFD, 0x36}},
      {MENU_KEY_PASTE, 5, {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x03, 0xF3, 0x44, 0x55, 0x07, 0x02, 0xFD, 0x36}},
  };
  for (const Close& c : closes) {
    // A page too large for its field is cut: Home Vars gets 0x13 and keeps 3. Tools and Constants
    // share byte 13, Tools in the high half (0xA9 to 0x39) and Constants in the low half (0x39 to
    // 0x36). Closing the paste menu stores nothing.
    MenuKeyClosed(c.menu, c.page);
    EXPECT_EQ(Remembered(), c.want) << c.menu;
  }
  // The variants closed last reopen at their pages.
  Recorded().menus.clear();
  Key(15);
  Key(67);
  EXPECT_EQ(Recorded().menus, (std::vector<std::pair<int32_t, uint32_t>>{{MENU_KEY_CATALOG, 200}, {MENU_KEY_CONSTANTS, 6}}));
}

TEST_F(MenuKeysTest, ClearingAVariantLeavesThePagesAndTheOtherKeys) {
  const State start = {0x04, 0xE5, 0xE9, 0x11, 0x22, 0xC8, 0x03, 0xF3, 0x44, 0x55, 0x07, 0x02, 0xFD, 0x36};
  struct Case {
    int32_t code;
    size_t variantByte;  // the byte cleared, or none
  } cases[] = {{15, 0}, {14, 6}, {67, 11}, {64, 14}, {13, 14}, {9, 14}};
  // Index 14 is one past the state's last byte and stands for none: keys 64, 13 and 9 have no
  // variant to clear.
  for (const Case& c : cases) {
    Remember(start);
    ClearMenuVariant(core, c.code);
    State want = start;
    if (c.variantByte < want.size()) want[c.variantByte] = 0;
    EXPECT_EQ(Remembered(), want) << c.code;
  }
  // The key then opens its first variant at that variant's remembered page.
  Remember(start);
  ClearMenuVariant(core, 15);
  ClearMenuVariant(core, 67);
  Key(15);
  Key(67);
  // Math's page comes from bits 1-5 of 0xE5, which is 0x12, and that of Tools from the high half
  // of 0x36, which is 3.
  EXPECT_EQ(Recorded().menus, (std::vector<std::pair<int32_t, uint32_t>>{{MENU_KEY_MATH, 0x12}, {MENU_KEY_TOOLS, 3}}));
}

TEST_F(MenuKeysTest, AnEmptyMenuIsRefused) {
  // The recording double now answers that no menu opened, which the filter must turn into a
  // refusal.
  Recorded().menuAnswer = 0;
  EXPECT_EQ(1, Key(14));
  EXPECT_EQ(Fake().refusals, 1);
}

TEST_F(MenuKeysTest, TheSystemKeyMenuTakesTheEightMenuKeysOnly) {
  auto event = [](uint32_t code, uint32_t type = EVENT_KEY) {
    WindowEvent e;
    e.type = type;
    e.words[0] = code;
    return e;
  };
  for (uint32_t code : {14u, 15u, 16u, 64u, 65u, 67u, 85u, 90u}) {
    // Called directly, without the filter, so 1 says that the code is a menu key and not that a
    // menu opened.
    const WindowEvent e = event(code);
    EXPECT_EQ(OpenSystemKeyMenu(&e), 1) << code;
  }
  EXPECT_EQ(Recorded().menus.size(), 7u);  // paste has nothing to paste: refused, still answered
  EXPECT_EQ(Fake().refusals, 1);
  // These codes have other uses: 13 opens the context menu, 30 stays a navigation key and 66
  // switches to a view.
  for (uint32_t code : {13u, 30u, 66u}) {
    const WindowEvent e = event(code);
    EXPECT_EQ(OpenSystemKeyMenu(&e), 0) << code;
  }
  // Carries a menu key's number in word 0 but is a text event, so the type must be checked before
  // the code.
  const WindowEvent text = event(14, EVENT_TEXT);
  EXPECT_EQ(OpenSystemKeyMenu(&text), 0);
  EXPECT_EQ(OpenSystemKeyMenu(nullptr), 0);
  EXPECT_EQ(Recorded().menus.size(), 7u);
}

TEST_F(MenuKeysTest, AWindowThatRefusesTypedTextGetsNoMenu) {
  // With this flag the menu keys pass to the window as plain keys, which is no refusal, so the
  // count stays 0.
  focus.flags |= WINDOW_NO_TYPED_TEXT;
  for (uint32_t code : {14u, 15u, 16u, 64u, 65u, 67u, 85u, 90u}) EXPECT_EQ(0, Key(code)) << code;
  EXPECT_TRUE(Recorded().menus.empty());
  EXPECT_EQ(Fake().refusals, 0);
  EXPECT_EQ(focus.KeyCodes(), (std::vector<uint32_t>{14, 15, 16, 64, 65, 67, 85, 90}));
}

TEST_F(MenuKeysTest, ViewMenuOpensTheViewsChooserOfAnAppWithFurtherViews) {
  EXPECT_EQ(1, Key(9));  // six views only
  EXPECT_TRUE(Recorded().viewsChoosers.empty());
  EXPECT_EQ(Fake().refusals, 1);
  // Gives the app a captioned view beyond the first six; the count has to include index 7, hence
  // 8.
  appViews[7].captionTextId = 719;
  record.viewCount = 8;
  EXPECT_EQ(1, Key(9));
  EXPECT_EQ(Recorded().viewsChoosers, std::vector<CAppInstance*>{&app});
  EXPECT_EQ(1, OpenAppViewMenu(core));
  core->currentApp = nullptr;
  EXPECT_EQ(0, OpenAppViewMenu(core));
  // The first refusal was the press with six views, the second the call without a current app,
  // which also answers 0.
  EXPECT_EQ(Fake().refusals, 2);
}

}  // namespace
}  // namespace looptest
