// Number texts for the screen: the special texts, and the widest text of a number that fits a pixel
// width in a given font, measured by the fonts.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/numbertext.h"
#include "numbers/textmeasure.h"
#include "ui/fonts/measuretext.h"

namespace {

constexpr uint32_t SEPARATORS = '.' | 0x1D07u << 16;

BcdReal Real(const char* text) {
  BcdReal x{};
  EXPECT_EQ(ParseBcdText(text, &x, nullptr, 1, '.', 0), 0) << text;
  return x;
}

BcdReal Special(int8_t kind) {
  BcdReal x{};
  x.kind = kind;
  return x;
}

int32_t Width(const std::u16string& t, int32_t size) {
  int32_t w = 0;
  MeasureText(nullptr, t.c_str(), &w, nullptr, size, INT32_MAX, INT32_MAX, 0, 0, 0);
  return w;
}

std::u16string Screen(const BcdReal& x, int32_t width, int32_t size, uint32_t flags = 0, uint32_t base = 0) {
  char16_t out[BCD_TEXT_UNITS];
  char16_t* end = FormatRealText(&x, out, uint32_t(width) | uint32_t(size) << 8, SEPARATORS, flags, base);
  std::u16string text(out);
  EXPECT_EQ(end, out + text.size());
  return text;
}

int Digits(const std::u16string& t) {
  int n = 0;
  for (char16_t c : t) n += c >= u'0' && c <= u'9';
  return n;
}

class ScreenNumberText : public ::testing::Test {
 protected:
  void SetUp() override { InstallFontServices(); }
};

TEST_F(ScreenNumberText, Specials) {
  const BcdReal undefined = Special(BCD_KIND_UNDEFINED);
  const int32_t small = Width(u"undefined", 3), large = Width(u"undefined", 7);
  ASSERT_GT(small, 0);
  ASSERT_LT(small, large);
  EXPECT_EQ(Screen(undefined, 255, 3), u"undefined");
  EXPECT_EQ(Screen(undefined, small, 3), u"undefined");
  EXPECT_EQ(Screen(undefined, small - 1, 3), u"undef");
  EXPECT_EQ(Screen(undefined, 0, 3), u"undef");
  // The font is bits 8-11: the same width is too narrow at size 7.
  EXPECT_EQ(Screen(undefined, small, 7), u"undef");
  EXPECT_EQ(Screen(undefined, large, 7), u"undefined");

  for (int32_t width : {0, 255}) {
    EXPECT_EQ(Screen(Special(BCD_KIND_MINUS_INFINITY), width, 3), std::u16string({0x2212, 0x221E}));
    EXPECT_EQ(Screen(Special(BCD_KIND_PLUS_INFINITY), width, 3), std::u16string({0x002B, 0x221E}));
  }
}

// The candidates the formatter chooses from: digit count d in the digits word's two low bytes.
std::vector<std::u16string> Candidates(const BcdReal& x, uint32_t flags, uint32_t base, std::vector<bool>* formats) {
  std::vector<std::u16string> texts;
  formats->clear();
  for (uint32_t d = 0; d <= 15; ++d) {
    char16_t out[BCD_TEXT_UNITS];
    bool ok = BcdToText(&x, out, SEPARATORS, base + d + (d << 8), flags & ~0x18u) != nullptr;
    texts.emplace_back(ok ? out : u"");
    formats->push_back(ok);
  }
  return texts;
}

TEST_F(ScreenNumberText, LongestTextThatFits) {
  struct Case {
    const char* value;
    uint32_t flags, base;
  };
  const Case cases[] = {
      {"0.333333333333", 0, 0},                    // Standard
      {"-123456.789012", 0, 0},                    // Standard, negative
      {"314159265358.9", 0, 0},                    // Standard, falls back to Scientific
      {"6.02214076E23", 0, 0},                     // Standard of a large value
      {"1.23456789012E-200", 0, 0},                // Standard of a tiny value
      {"-2.71828182846", NUMBER_FIXED, 6u << 16},  // Fixed 6
      {"98765.4321", NUMBER_SCIENTIFIC, 8u << 16},
      {"-0.000123456789", NUMBER_ENGINEERING, 9u << 16},
  };
  for (const Case& c : cases) {
    const BcdReal x = Real(c.value);
    std::vector<bool> formats;
    const std::vector<std::u16string> texts = Candidates(x, c.flags, c.base, &formats);
    int previousDigits = INT32_MAX;
    int widestDigits = -1, narrowestDigits = -1;
    for (int32_t size : {1, 3, 6}) {
      for (int32_t width : {255, 160, 120, 90, 70, 50, 35, 20}) {
        SCOPED_TRACE(testing::Message() << c.value << " size " << size << " width " << width);
        const std::u16string shown = Screen(x, width, size, c.flags, c.base);
        // The result is one of the candidates.
        int chosen = -1;
        for (int d = 15; d >= 0 && chosen < 0; --d)
          if (formats[d] && texts[d] == shown) chosen = d;
        bool anyFits = false;
        for (int d = 1; d <= 15; ++d) anyFits |= formats[d] && Width(texts[d], size) <= width;
        if (!anyFits) {  // nothing fits: the text of no digits, or nothing
          EXPECT_EQ(shown, texts[0]);
          continue;
        }
        ASSERT_GE(chosen, 1);
        EXPECT_LE(Width(shown, size), width);
        // The next longer candidate does not fit.
        for (int d = chosen + 1; d <= 15; ++d) {
          if (!formats[d] || texts[d] == shown) continue;
          EXPECT_GT(Width(texts[d], size), width) << "candidate " << d;
          break;
        }
        if (size == 3) {
          int digits = Digits(shown);
          EXPECT_LE(digits, previousDigits);  // narrower fields never show more digits
          previousDigits = digits;
          if (width == 255) widestDigits = digits;
          narrowestDigits = digits;
        }
      }
    }
    EXPECT_LT(narrowestDigits, widestDigits) << c.value;
  }
}

// The smallest budgets give no text at all for a number that needs an exponent; they must not hide
// the short texts of somewhat larger budgets.
TEST_F(ScreenNumberText, BudgetsWithoutTextDoNotEndTheSearch) {
  const BcdReal x = Real("314159265358.9");
  std::vector<bool> formats;
  const std::vector<std::u16string> texts = Candidates(x, 0, 0, &formats);
  int first = 0;
  while (first <= 15 && !formats[first]) ++first;
  ASSERT_GE(first, 2);  // at least d = 0 and 1 give no text
  ASSERT_LE(first, 15);
  for (int32_t size : {1, 3}) {
    const int32_t width = Width(texts[first], size);
    EXPECT_EQ(Screen(x, width, size), texts[first]) << size;
    EXPECT_EQ(Screen(x, width - 1, size), u"") << size;
  }
}

TEST_F(ScreenNumberText, OnlyThePixelsAreTheBudget) {
  // Counting the minus sign and the separators would cost digits; the screen text ignores them.
  const BcdReal x = Real("-1234.56789");
  for (int32_t width : {255, 80, 50})
    EXPECT_EQ(Screen(x, width, 3, NUMBER_COUNT_SEPARATORS | NUMBER_COUNT_MINUS), Screen(x, width, 3)) << width;
}

TEST_F(ScreenNumberText, WithoutMeasuringEveryTextFits) {
  const BcdReal x = Real("0.333333333333");
  std::vector<bool> formats;
  const std::vector<std::u16string> texts = Candidates(x, 0, 0, &formats);
  InstallTextMeasure(nullptr);
  EXPECT_EQ(MeasureNumberTextWidth(u"123", 3), 0);
  EXPECT_EQ(Screen(x, 1, 3), texts[15]);
  EXPECT_EQ(Screen(Special(BCD_KIND_UNDEFINED), 0, 3), u"undefined");
  InstallFontServices();
  EXPECT_NE(Screen(x, 1, 3), texts[15]);
  EXPECT_EQ(MeasureNumberTextWidth(u"123", 3), Width(u"123", 3));
}

}  // namespace
