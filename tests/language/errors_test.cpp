// Error objects and their messages.
#include <set>

#include "core/langtext.h"
#include "language/errors.h"
#include "language_test_util.h"

using langtest::FixtureLines;
using langtest::FromUtf8;
using langtest::IsErrorCode;
using langtest::U16;

namespace {
// Checks how error codes become value objects and texts. MakeError hands out one shared object per
// code, except for the interrupt code 65, which gets a fresh heap object on each call, so a level
// written to one interrupt does not show up in the next. The texts are compared with a fixture
// list through several lookups, and BcdResultToValue is checked for giving either a number or one
// of the shared errors.
class ErrorsTest : public langtest::LanguageTest {};
}  // namespace

TEST_F(ErrorsTest, ConstantsAreSharedPerCode) {
  std::set<CalcValue*> seen;
  for (int code = 0; code <= 66; ++code) {
    if (code == ERROR_INTERRUPTED) continue;
    CalcValue* a = MakeError(static_cast<uint8_t>(code));
    CalcValue* b = MakeError(static_cast<uint8_t>(code));
    EXPECT_EQ(a, b) << code;
    EXPECT_TRUE(IsErrorCode(a, static_cast<uint8_t>(code)));
    EXPECT_FALSE(ValueIsHeap(a));
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(ErrorLevelOf(a), 0);
    EXPECT_TRUE(seen.insert(a).second) << "two codes share an object: " << code;
  }
}

TEST_F(ErrorsTest, ConstantsSurviveReferences) {
  CalcValue* e = MakeError(24);
  for (int i = 0; i < 100; ++i) ValueAddRef(e);
  // More releases than references on purpose: starting at 1, 100 adds and 250 releases would take
  // a counted object below zero. The shared error must ignore both and still read 1.
  for (int i = 0; i < 250; ++i) ValueRelease(e);
  ValueDestroyIfUnused(e);
  EXPECT_EQ(e->refCount, 1);
  EXPECT_TRUE(IsErrorCode(MakeError(24), 24));
}

TEST_F(ErrorsTest, InterruptObjectsAreNew) {
  CalcValue* a = MakeError(65);
  CalcValue* b = MakeError(65);
  EXPECT_NE(a, b);
  for (CalcValue* e : {a, b}) {
    EXPECT_TRUE(IsErrorCode(e, 65));
    EXPECT_TRUE(ValueIsHeap(e));
    EXPECT_EQ(e->refCount, 0);
    EXPECT_EQ(ErrorLevelOf(e), 0);
  }
  AsError(a)->level = -2;  // a BREAK 2
  EXPECT_EQ(ErrorLevelOf(b), 0);
  // Both objects start at count 0, so a is freed by an add and its release, while b goes without
  // ever having been referenced.
  ValueAddRef(a);
  ValueRelease(a);  // freed: the fixture checks the pool
  ValueDestroyIfUnused(b);
}

TEST_F(ErrorsTest, CodesBeyondTheTable) {
  EXPECT_EQ(MakeError(67), MakeError(24));
  EXPECT_EQ(MakeError(255), MakeError(24));
}

TEST_F(ErrorsTest, AllMessagesInEnglish) {
  auto lines = FixtureLines("error_messages.txt");
  ASSERT_EQ(lines.size(), 67u);
  for (const std::string& line : lines) {
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    int code = std::stoi(line.substr(0, tab));
    std::u16string expected = FromUtf8(line.substr(tab + 1));
    EXPECT_EQ(U16(ErrorMessage(static_cast<uint8_t>(code))), expected) << code;
    // The same text under two more ids: code 45, for example, is text 647 + 45 = 692 of the
    // language.
    EXPECT_EQ(U16(GetLangString(LANG_ERROR_MESSAGE_BASE + code)), expected) << code;
    EXPECT_EQ(U16(GetLangString(LangTextId(LANG_ENGLISH, 647 + code))), expected) << code;
    // Every message but the interrupt's carries the prefix in its text.
    EXPECT_EQ(expected.rfind(u"Error: ", 0) == 0, code != 65) << code;
  }
  EXPECT_EQ(U16(ErrorMessage(65)), u"Program interrupted");
  EXPECT_EQ(U16(ErrorMessage(66)), u"Error: Function disabled");
  // Unlike MakeError, which turns 67 into error 24, the message lookup gives null past code 66.
  EXPECT_EQ(ErrorMessage(67), nullptr);
}

TEST_F(ErrorsTest, MessagesFallBackToEnglish) {
  // A language without its own error texts shows the English ones.
  for (uint32_t language : {2u, 3u, 7u}) {
    SetCurrentLanguage(language);
    EXPECT_EQ(U16(ErrorMessage(4)), u"Error: X/0") << language;
    EXPECT_EQ(U16(GetLangString(LangTextId(language, 647 + 45))), u"Error: Bad argument count") << language;
  }
}

TEST_F(ErrorsTest, EngineResults) {
  BcdReal two = MakeBcdReal(BCD_KIND_POSITIVE, 0, BCD_ONE_MANTISSA * 2);
  // Statuses 0 and 1 both deliver the number.
  for (int status : {0, 1}) {
    CalcValue* v = BcdResultToValue(status, &two);
    ASSERT_EQ(ValueTypeOf(v), VALUE_REAL) << status;
    EXPECT_EQ(reinterpret_cast<BcdReal*>(v)->mantissa, BCD_ONE_MANTISSA * 2);
    ValueDestroyIfUnused(v);
  }
  EXPECT_EQ(BcdResultToValue(4, &two), MakeError(4));
  EXPECT_EQ(BcdResultToValue(17, &two), MakeError(17));
  EXPECT_EQ(BcdResultToValue(-3, &two), MakeError(24));
}
