// The entry line's name limits of the plot views' choosers, and the character left of the cursor
// at the start of the line and after a pair of surrogates.
#include <gtest/gtest.h>

#include "tests/home/entryline_fixture.h"
#include "home/commandline.h"
#include "home/editlimits.h"

namespace hometest {
namespace {

TEST_F(EntryLineTest, NamesAreHeldToTheirLimits) {
  struct {
    int32_t (*limit)(CCommandLine*);
    std::u16string text, kept;
    int32_t result;
  } cases[] = {
      {LimitEditText10, u"ABCDEFGHIJK", u"ABCDEFGHIJ", 1},
      {LimitEditText10, u"ABCDEFGHIJ", u"ABCDEFGHIJ", 1},
      {LimitEditText10, u"ABCDEFGHI", u"ABCDEFGHI", 0},
      {LimitEditText32, std::u16string(33, u'Q'), std::u16string(32, u'Q'), 1},
      {LimitEditText32, std::u16string(32, u'Q'), std::u16string(32, u'Q'), 1},
      {LimitEditText32, std::u16string(31, u'Q'), std::u16string(31, u'Q'), 0},
      {LimitEditText10, u"", u"", 0},
  };
  for (const auto& c : cases) {
    line_->SetText(c.text.c_str());
    EXPECT_EQ(c.result, c.limit(line_)) << c.text.size();
    EXPECT_EQ(c.kept, Text()) << c.text.size();
  }
  EXPECT_EQ(0, LimitEditText10(nullptr));
}

TEST_F(EntryLineTest, CharacterBeforeTheCursorAtTheStartAndAfterASurrogatePair) {
  line_->UsePlainText(u"a\U0001D465");
  line_->SetPlainCursor(0);
  EXPECT_EQ(0, EntryLineCharBeforeCursor());
  line_->SetPlainCursor(3);
  EXPECT_EQ(char16_t(0xDC65), EntryLineCharBeforeCursor()) << "the unit left of the cursor";
  line_->SetPlainCursor(1);
  EXPECT_EQ(u'a', EntryLineCharBeforeCursor());
}

}  // namespace
}  // namespace hometest
