#include "core/langtext.h"

#include <memory>
#include <set>

#include "core/currentsettings.h"
#include "test_util.h"

using coretest::U16;

namespace {

class LangText : public coretest::CoreTest {
 protected:
  void TearDown() override {
    SetCurrentLanguage(LANG_ENGLISH);
    coretest::CoreTest::TearDown();
  }
};

// Small tables of our own: English 5 "five", 9 ""; French 5 "", 6 "six-fr"; German 7 "seven-de",
// 9 ""; Dutch 7 "seven-nl", 8 "eight-nl"; no tables for the other languages.
struct TestTables {
  LangTable english{}, french{}, german{}, dutch{};
  LangTableSet set{};
  TestTables() {
    english[5] = u"five";
    english[9] = u"";
    english[LANG_LAST_INDEX] = u"last";
    french[5] = u"";
    french[6] = u"six-fr";
    german[7] = u"seven-de";
    german[9] = u"";
    dutch[7] = u"seven-nl";
    dutch[8] = u"eight-nl";
    set[LANG_ENGLISH - 1] = &english;
    set[LANG_FRENCH - 1] = &french;
    set[LANG_GERMAN - 1] = &german;
    set[LANG_DUTCH - 1] = &dutch;
  }
};

struct LookupCase {
  uint32_t id;
  uint32_t current;
  const char16_t* expected;  // null: no text
};

TEST_F(LangText, LookupRule) {
  auto t = std::make_unique<TestTables>();
  const LookupCase cases[] = {
      {5, LANG_ENGLISH, u"five"},
      {5, LANG_FRENCH, u"five"},                       // empty in French: English fills it
      {6, LANG_FRENCH, u"six-fr"},
      {6, LANG_ENGLISH, u"six-fr"},                    // missing in English: first language that has it
      {7, LANG_FRENCH, u"seven-de"},                   // German before Dutch in table order
      {7, LANG_DUTCH, u"seven-nl"},
      {8, LANG_CHINESE, u"eight-nl"},                  // a language without a table falls back too
      {9, LANG_GERMAN, nullptr},                       // empty everywhere
      {0, LANG_ENGLISH, nullptr},
      {LangTextId(LANG_FRENCH, 6), LANG_ENGLISH, u"six-fr"},
      {LangTextId(LANG_DUTCH, 7), LANG_FRENCH, u"seven-nl"},  // the language byte overrides the current one
      {LangTextId(LANG_GERMAN, 7), LANG_DUTCH, u"seven-de"},
      {LangTextId(200, 7), LANG_DUTCH, u"seven-de"},  // an unknown language: table order from English
      {7, 0, u"seven-de"},
      {LANG_LAST_INDEX, LANG_FRENCH, u"last"},
      {LANG_LAST_INDEX + 1, LANG_ENGLISH, nullptr},
      {LangTextId(LANG_ENGLISH, LANG_LAST_INDEX + 1), LANG_ENGLISH, nullptr},
      {0xFFFFFF, LANG_ENGLISH, nullptr},
  };
  for (const auto& c : cases) {
    const char16_t* got = LookupLangText(t->set, c.id, c.current);
    EXPECT_EQ(U16(got), U16(c.expected)) << "id " << std::hex << c.id << " current " << c.current;
  }
}

TEST_F(LangText, SystemTableFallsBackToEnglishAndEndsAtTheLastIndex) {
  SetCurrentLanguage(LANG_FRENCH);
  EXPECT_EQ(U16(GetLangString(671)), u"Error: Invalid input");
  EXPECT_EQ(U16(GetLangString(LANG_ERROR_MESSAGE_BASE + 22)), u"Error: Syntax Error");
  EXPECT_EQ(U16(GetLangString(LangTextId(LANG_PORTUGUESE, 1750))), u"Default Exam");
  EXPECT_EQ(U16(GetLangString(LANG_LAST_INDEX)), u"LASTSTRING");
  EXPECT_EQ(GetLangString(LANG_LAST_INDEX + 1), nullptr);
  EXPECT_EQ(GetLangString(0), nullptr);  // id 0 is the empty text
  SetCurrentLanguage(LANG_ENGLISH);
  EXPECT_EQ(U16(GetLangString(1361)), u"USB error. Please disconnect and replug cable.");
}

TEST_F(LangText, EveryRangeGivesEachIdentifierOncePerLanguage) {
  std::set<std::pair<uint32_t, uint32_t>> seen;
  size_t entries = 0;
  for (const LangTextRange* range : LangTextRanges()) {
    ASSERT_NE(range, nullptr);
    EXPECT_GE(range->language, 1u);
    EXPECT_LE(range->language, LANG_COUNT);
    for (const LangTextEntry& e : range->entries) {
      ++entries;
      EXPECT_LE(e.index, LANG_LAST_INDEX);
      EXPECT_NE(e.text, nullptr) << e.index;
      EXPECT_TRUE(seen.insert({range->language, e.index}).second) << "given twice: " << e.index;
    }
  }
  EXPECT_GT(entries, 0u);
}

}  // namespace
