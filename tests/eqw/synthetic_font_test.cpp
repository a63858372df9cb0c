// The synthetic test font measures what its table says at every size index with a face of its own.
#include <gtest/gtest.h>

#include "tests/eqw/support/synthetic_font.h"
#include "ui/fonts/fontengine.h"

namespace {

TEST(SyntheticFont, EveryCharacterHasItsAdvanceAtEverySize) {
  const int32_t lineHeights[8] = {8, 10, 12, 16, 20, 22, 24, 26};
  for (int32_t size = 1; size < 8; ++size) {
    EXPECT_EQ(GetLineHeight(size), lineHeights[size]) << "size " << size;
    for (char16_t c : eqwtest::SyntheticCharacters()) {
      int32_t advance = -1, top = -1;
      GetGlyphWithFallback(c, size, 0, 0, 0, &advance, nullptr, &top);
      ASSERT_EQ(advance, eqwtest::SyntheticAdvance(c)) << "U+" << std::hex << int(c) << " size " << size;
      EXPECT_GT(top, 0);
    }
  }
  // Bold and monospaced text take the same boxes.
  int32_t advance = 0;
  GetGlyphWithFallback(u'x', 3, 1, 0, 0, &advance, nullptr, nullptr);
  EXPECT_EQ(advance, eqwtest::SyntheticAdvance(u'x'));
  GetGlyphWithFallback(u'x', 3, 0, 0, 1, &advance, nullptr, nullptr);
  EXPECT_EQ(advance, eqwtest::SyntheticAdvance(u'x'));
  EXPECT_EQ(RegularFaceHasGlyph(0x4E00), 0);
}

}  // namespace
