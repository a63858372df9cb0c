// The unhandled-key filter: its code table over recording doubles, and the text that the other
// keys type into the focused window.
#include "core/exammode.h"
#include "core/currentsettings.h"
#include "core/keyboard/keystate.h"
#include "core/keyboard/keytable.h"
#include "core/keyboard/typedtext.h"
#include "keyboard_filter_fixture.h"

namespace looptest {
namespace {

// Sends key codes through the unhandled-key filter and checks what it records: view switches,
// cancels, context menus and forms, refusals, and the texts reaching the focused window. Key
// answers 1 when the filter consumed the code, a refusal included, and 0 when the focused window
// got it as a key. The typing tests also go beneath the filter, from a KeyTableEntry to
// TypeKeyText, which turns a key message into a text message in place. The recorders accumulate,
// so loops over cases empty them first. DisableFeature sets bit n % 8 of bitmap byte n / 8:
// feature 10 would be bit 2 of byte 1.
void DisableFeature(CalcState* core, uint32_t n) {
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  core->examBlock[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8));
}

TEST_F(FilterTest, ViewKeysSwitchToTheirRowOfTheSystemTable) {
  struct Case {
    uint32_t code;
    int32_t viewCode;
  } cases[] = {{0, 3}, {51, 4}, {56, 1}, {61, 13}, {66, 2}, {83, 7}, {88, 5}, {93, 9}, {98, 11}};
  for (const Case& c : cases) {
    Recorded().switches.clear();
    EXPECT_EQ(1, Key(c.code)) << c.code;
    // This has to be an ASSERT, because the next checks read element 0 of the list.
    ASSERT_EQ(Recorded().switches.size(), 1u) << c.code;
    EXPECT_EQ(Recorded().switches[0], SystemRow(c.viewCode)) << c.code;
    // Looks into the row itself: comparing pointers alone would also pass if SystemRow and the
    // filter shared a wrong index.
    EXPECT_EQ(static_cast<const AppViewEntry*>(Recorded().switches[0])->viewIndex, c.viewCode);
  }
  // Neither of these is reset in the loop, so the two checks cover the whole table of keys.
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(Fake().refusals, 0);
}

TEST_F(FilterTest, AViewWithoutOpenHookFlashesTheRefusalIcon) {
  // Rows 9 and 13 are those that keys 93 and 61 open in the table above.
  gRowsWithoutHook = {9, 13};
  EXPECT_EQ(1, Key(93));
  EXPECT_EQ(1, Key(61));
  EXPECT_TRUE(Recorded().switches.empty());
  EXPECT_EQ(Fake().refusals, 2);
}

TEST_F(FilterTest, AppViewKeysOpenTheCurrentAppsViews) {
  struct Case {
    uint32_t code;
    int32_t view;
  } cases[] = {{1, 0}, {6, 1}, {11, 2}, {52, 3}, {57, 4}, {62, 5}};
  // The last three codes are the first three plus 51, the shifted plane: 52 = 1 + 51 opens view 3
  // where 1 opens view 0.
  for (const Case& c : cases) {
    Recorded().switches.clear();
    EXPECT_EQ(1, Key(c.code)) << c.code;
    ASSERT_EQ(Recorded().switches.size(), 1u) << c.code;
    EXPECT_EQ(Recorded().switches[0], &appViews[c.view]) << c.code;
  }
  // A view the app does not have: refused.
  appViews[2].openHook = nullptr;
  // The loop leaves the switch of code 62 recorded, which would spoil the emptiness check below.
  Recorded().switches.clear();
  EXPECT_EQ(1, Key(11));
  EXPECT_TRUE(Recorded().switches.empty());
  EXPECT_EQ(Fake().refusals, 1);
}

TEST_F(FilterTest, EscapeClearsAlphaAndCancelsTheFocus) {
  queue.hook = nullptr;  // under alpha lock the hook would make 106 of it
  // The three start set, so the zero sum below shows that each was cleared.
  core->alpha = core->alphaLock = core->lowerCase = 1;
  EXPECT_EQ(1, Key(4));
  EXPECT_EQ(core->alpha + core->alphaLock + core->lowerCase, 0);
  EXPECT_EQ(Recorded().cancels, 1);
}

TEST_F(FilterTest, HomeAndCasKeys) {
  core->persistent.casFlag = 1;
  EXPECT_EQ(1, Key(5));
  EXPECT_EQ(core->persistent.casFlag, 0);
  // Home is recorded as a switch to a null row, unlike the view keys, which pass a table row.
  EXPECT_EQ(Recorded().switches, std::vector<const void*>{nullptr});
  EXPECT_EQ(1, Key(10));
  EXPECT_EQ(core->persistent.casFlag, 1);
  EXPECT_EQ(Recorded().switches.size(), 2u);
  // With the CAS disabled the key is refused and the flag stays.
  core->persistent.casFlag = 0;
  DisableFeature(core, EXAM_FEATURE_CAS_GROUP);
  EXPECT_EQ(1, Key(10));
  EXPECT_EQ(core->persistent.casFlag, 0);
  EXPECT_EQ(Recorded().switches.size(), 2u);
  EXPECT_EQ(Fake().refusals, 1);
}

TEST_F(FilterTest, RemotePickStartsTheAppOfThatKey) {
  CAppInstance a{}, b{};
  CAppInstance* list[] = {&a, &b};
  // Runs parallel to list: key 4 stands at index 1 and so belongs to b. remotePick below holds
  // such a key, not an index.
  uint32_t keys[] = {7, 4};
  core->appInstances = list;
  core->appKeys = keys;
  core->persistent.appEntryCount = 2;
  core->remotePick = 4;
  EXPECT_EQ(1, Key(209));
  EXPECT_EQ(list[0], &b);  // brought to the front
  EXPECT_EQ(core->currentApp, &b);
  // The key has to move to the front together with its app, or entry 0 would pair b with key 7.
  EXPECT_EQ(keys[0], 4u);
  // The arrays live on this test's stack, so core must let go of them before the function returns.
  core->appInstances = nullptr;
  core->appKeys = nullptr;
  core->persistent.appEntryCount = 0;
}

TEST_F(FilterTest, ContextMenuAtTheDefaultPlaceOrWhereTheWindowAsks) {
  EXPECT_EQ(1, Key(13));
  Recorded().anchor = true;
  Recorded().anchorX = 40;
  Recorded().anchorY = 120;
  EXPECT_EQ(1, Key(13));
  // The first press had no anchor and got the default (5, 5); the second got the window's own
  // point.
  EXPECT_EQ(Recorded().contextMenus, (std::vector<std::pair<int32_t, int32_t>>{{5, 5}, {40, 120}}));
}

TEST_F(FilterTest, DefineKeyOpensTheForm) {
  EXPECT_EQ(1, Key(68));
  EXPECT_EQ(Recorded().defineForms, 1);
}

// ---- Typing ----

TEST_F(FilterTest, KeyTablePlaces) {
  // A key's four entries lie side by side, one per plane of 51 codes: code key + 51 * plane is
  // entry key * 4 + plane. So 203 = 50 + 3 * 51 is three entries after code 50.
  EXPECT_EQ(KeyTableEntry(203), KeyTableEntry(50) + 3);
  EXPECT_EQ(KeyTableEntry(51), KeyTableEntry(0) + 1);
  EXPECT_EQ(KeyTableEntry(102) - KeyTableEntry(0), 2);
  EXPECT_EQ(KeyTableEntry(7 + 153) - KeyTableEntry(0), 7 * 4 + 3);
  // With 51 keys in four planes the codes end at 203; outside that range the answer is null, so
  // callers must check it.
  EXPECT_EQ(KeyTableEntry(204), nullptr);
  EXPECT_EQ(KeyTableEntry(209), nullptr);
  EXPECT_EQ(KeyTableEntry(-1), nullptr);
}

TEST_F(FilterTest, DigitsOperatorsAndSpaceTypeTheirText) {
  // 150 and 201 are key 48 in its two alpha planes (48 + 102 and 48 + 153), where it still types
  // the mark. Keys 45 and 27 differ: a hyphen and the minus sign U+2212.
  struct Case {
    uint32_t code;
    const char16_t* text;
  } cases[] = {{42, u"1"}, {43, u"2"}, {44, u"3"}, {37, u"4"}, {38, u"5"}, {39, u"6"},       {32, u"7"},
               {33, u"8"}, {34, u"9"}, {47, u"0"}, {50, u"+"}, {45, u"-"}, {40, u"*"},       {35, u"/"},
               {27, u"\u2212"}, {49, u" "}, {48, u"."}, {150, u"."}, {201, u"."}, {29, u","},
               {20, u"^"}, {26, u"\u00B2"}, {26 + 51, u"\u221A"}, {28, u"("}, {28 + 51, u")"}};
  for (const Case& c : cases) {
    texts.clear();
    EXPECT_EQ(1, Key(c.code)) << c.code;
    EXPECT_EQ(texts, std::vector<std::u16string>{c.text}) << c.code;
  }
}

// The function row, and the other case of 3, −, 0, space and + for the inverse functions, type
// names of the command table with the cursor inside their parentheses.
TEST_F(FilterTest, FunctionRowTypesCommandsWithTheirParentheses) {
  struct Case {
    int32_t code;
    const char16_t* name;
  } cases[] = {{21, u"SIN"}, {22, u"COS"}, {23, u"TAN"}, {24, u"LN"}, {25, u"LOG"},
               {44 + 153, u"ASIN"}, {45 + 153, u"ACOS"}, {47 + 153, u"ATAN"}, {49 + 153, u"EXP"}, {50 + 153, u"ALOG"}};
  for (const Case& c : cases) {
    const KeyLegend* entry = KeyTableEntry(c.code);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->text), c.name) << c.code;
    EXPECT_EQ(entry->flags, KEY_FUNCTION) << c.code;
    QueueMessage m;
    ASSERT_EQ(1, TypeKeyText(&m, entry, c.code));
    EXPECT_EQ(std::u16string(EventText(m.event)), std::u16string(c.name) + u"()");
    // Word 2 is the cursor offset as a signed 16-bit value; -1 steps back over the closing
    // parenthesis.
    EXPECT_EQ(int16_t(m.event.words[2]), -1);
  }
  // The single-character texts of the row are not functions.
  for (int32_t code : {20, 26, 28, 26 + 51, 28 + 51}) EXPECT_EQ(KeyTableEntry(code)->flags, 0u) << code;
}

TEST_F(FilterTest, LettersAreTheAlphaPlanesOfTheirOsKeys) {
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    int32_t key = KeyFromOsCode(letter);
    // -1 means no key, and adding a plane to it would send some unrelated code.
    ASSERT_GE(key, 0);
    texts.clear();
    Key(uint32_t(key + KEY_ALPHA_PLANE));
    Key(uint32_t(key + KEY_ALPHA_OTHER));
    EXPECT_EQ(texts, (std::vector<std::u16string>{std::u16string(1, letter), std::u16string(1, char16_t(letter + 32))}))
        << char(letter);
  }
}

TEST_F(FilterTest, CommaFormatChangesTheMarkAndTheSeparator) {
  SetCurrentNumberFormatWord(1);
  for (uint32_t code : {48u, 150u, 201u, 29u}) Key(code);
  SetCurrentNumberFormatWord(0);
  // The separator becomes a semicolon because the comma now serves as the decimal mark.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u",", u",", u",", u";"}));
}

TEST_F(FilterTest, EveryTypedCodeArrivesAsTheTablesText) {
  for (uint32_t code = 0; code <= 203; ++code) {
    const KeyLegend* entry = KeyTableEntry(int32_t(code));
    const char16_t* label = KeyLabelText(entry, int32_t(code));
    // Codes without a label type nothing, so there is no text to compare.
    if (!label) continue;
    texts.clear();
    Key(code);
    std::u16string typed = std::u16string(label) + (entry->flags & KEY_FUNCTION ? u"()" : u"");
    EXPECT_EQ(texts, std::vector<std::u16string>{typed}) << code;
  }
}

TEST_F(FilterTest, NavigationKeysStayKeys) {
  for (uint32_t code : {30u, 19u, 2u, 7u, 8u, 12u}) EXPECT_EQ(0, Key(code)) << code;
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(focus.KeyCodes(), (std::vector<uint32_t>{30, 19, 2, 7, 8, 12}));
  EXPECT_EQ(Fake().refusals, 0);
}

TEST_F(FilterTest, FunctionKeysAndLeadingSpaces) {
  const KeyLegend function{u"SIN", nullptr, KEY_FUNCTION};
  const KeyLegend spaced{u"MOD", nullptr, KEY_SPACE_BEFORE};
  const KeyLegend long32{u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij", nullptr, KEY_SPACE_BEFORE};
  QueueMessage m;
  ASSERT_EQ(1, TypeKeyText(&m, &function, 1));
  EXPECT_EQ(m.event.type, EVENT_TEXT);
  EXPECT_EQ(std::u16string(EventText(m.event)), u"SIN()");
  EXPECT_EQ(m.event.words[1], TEXT_INSERT_BRACKETS);
  EXPECT_EQ(int16_t(m.event.words[2]), -1);
  // The space goes in with entry mode 1 or with the CAS flag set; modes 0 and 2 without the CAS
  // leave it out.
  struct Case {
    uint32_t entryMode;
    uint8_t cas;
    const char16_t* want;
  } cases[] = {{0, 0, u"MOD"}, {1, 0, u" MOD"}, {2, 0, u"MOD"}, {0, 1, u" MOD"}};
  for (const Case& c : cases) {
    // Replaces just the entry-mode field and keeps the other flag bits.
    core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | c.entryMode << FLAGS_ENTRY_SHIFT;
    core->persistent.casFlag = c.cas;
    ASSERT_EQ(1, TypeKeyText(&m, &spaced, 1));
    EXPECT_EQ(std::u16string(EventText(m.event)), c.want) << c.entryMode << " " << int(c.cas);
    EXPECT_EQ(m.event.words[1], 0u);
  }
  ASSERT_EQ(1, TypeKeyText(&m, &long32, 1));
  // The last case left the CAS flag set, so a space precedes the 36 letters. The text is cut to
  // leave one unit for the terminator.
  EXPECT_EQ(std::u16string(EventText(m.event)).size(), TYPED_TEXT_UNITS - 1);
  const KeyLegend nothing{nullptr, nullptr, 0};
  // Resets the message to a key event, to show that an entry without text leaves it untouched.
  m.event = WindowEvent{};
  m.event.type = EVENT_KEY;
  EXPECT_EQ(0, TypeKeyText(&m, &nothing, 1));
  EXPECT_EQ(m.event.type, EVENT_KEY);
}

}  // namespace
}  // namespace looptest
