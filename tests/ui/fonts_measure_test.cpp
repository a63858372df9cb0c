// Measuring texts: the walk over glyph advances with its width and unit limits, the top output, the
// setting-sized width and the width of a template's pieces.
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"

namespace {

// Advance and top of one character as the face that draws it reports them: the styled face, else
// the regular face, else the regular face's glyph 0.
struct Metrics {
  int32_t advance = 0, top = 0;
};
Metrics Of(char16_t c, int32_t size, int32_t bold, int32_t italic, int32_t mono) {
  Metrics m;
  if (GetGlyphMetrics(GetFontSpec(size, bold, mono), c, italic, &m.advance, nullptr, &m.top)) return m;
  if (GetGlyphMetrics(GetFontSpec(size, 0, 0), c, italic, &m.advance, nullptr, &m.top)) return m;
  const Glyph* g = LookupGlyph(GetFontSpec(size, 0, 0), c, italic);
  EXPECT_NE(g, nullptr);
  if (g) m = {g->xadvance, g->top};
  return m;
}

TEST(MeasureText, StopsBeforeTheCharacterThatOverflows) {
  const int32_t w = Of(u'W', 3, 0, 0, 0).advance;
  ASSERT_GT(w, 0);
  struct Row {
    int32_t maxWidth, maxUnits, taken, width;
  };
  const Row rows[] = {
      {3 * w - 1, 100, 2, 2 * w},  // the third character would overflow
      {3 * w, 100, 3, 3 * w},      // exactly filling the width still fits
      {INT32_MAX, 100, 4, 4 * w},  // the end of the text
      {INT32_MAX, 1, 1, w},        // the unit limit
      {INT32_MAX, 0, 0, 0},
      {w - 1, 100, 0, 0},
  };
  for (const Row& r : rows) {
    int32_t width = -1, top = -1;
    EXPECT_EQ(MeasureText(nullptr, u"WWWW", &width, &top, 3, r.maxWidth, r.maxUnits, 0, 0, 0), r.taken)
        << r.maxWidth << " " << r.maxUnits;
    EXPECT_EQ(width, r.width);
    EXPECT_EQ(top, r.taken ? Of(u'W', 3, 0, 0, 0).top : 0);
    int32_t fitWidth = -1;
    EXPECT_EQ(FitTextToWidth(nullptr, u"WWWW", &fitWidth, 3, 0, 0, 0, r.maxWidth, r.maxUnits), r.taken);
    EXPECT_EQ(fitWidth, r.width);
  }
  int32_t width = 7, top = 7;
  EXPECT_EQ(MeasureText(nullptr, nullptr, &width, &top, 3, 100, 100, 0, 0, 0), 0);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(MeasureText(nullptr, u"WW", nullptr, nullptr, 3, INT32_MAX, 100, 0, 0, 0), 2);
}

TEST(MeasureText, WidthAndTopAreTheGlyphsOwn) {
  // Latin, a descender, punctuation, Greek and a CJK character that only the regular face has.
  const std::u16string text = u"Ag,\u03B8\u4E2Dx";
  for (int32_t size : {0, 3, 7}) {
    for (int style = 0; style < 4; ++style) {
      int32_t bold = style == 1, italic = style == 2, mono = style == 3;
      int32_t sum = 0, highest = 0;
      for (char16_t c : text) {
        Metrics m = Of(c, size, bold, italic, mono);
        sum += m.advance;
        if (m.top > highest) highest = m.top;
      }
      int32_t width = -1, top = -1;
      EXPECT_EQ(MeasureText(nullptr, text.c_str(), &width, &top, size, INT32_MAX, 100, bold, italic, mono),
                int32_t(text.size()));
      EXPECT_EQ(width, sum) << size << " " << style;
      EXPECT_EQ(top, highest) << size << " " << style;
      if (style == 0 && size == 3) {
        EXPECT_EQ(MeasureTextWidth(nullptr, text.c_str(), 0), sum);  // the built-in setting is size 3
      }
    }
  }
  // Styles measure differently: bold is wider than regular for this text.
  int32_t regular = 0, bold = 0;
  MeasureText(nullptr, u"Wide text", &regular, nullptr, 5, INT32_MAX, 100, 0, 0, 0);
  MeasureText(nullptr, u"Wide text", &bold, nullptr, 5, INT32_MAX, 100, 1, 0, 0);
  EXPECT_NE(regular, bold);
}

TEST(MeasureText, SettingWidthIsLimitedToSizeThree) {
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  auto widthAt = [](int32_t size, int32_t bold) {
    int32_t w = 0;
    MeasureText(nullptr, u"Settings 12", &w, nullptr, size, INT32_MAX, 100, bold, 0, 0);
    return w;
  };
  for (int32_t setting : {0, 2, 3, 4, 6}) {
    core->persistent.fontSize = setting;
    EXPECT_EQ(GetDefaultFontSize(), setting);
    int32_t used = setting < 3 ? setting : 3;
    EXPECT_EQ(MeasureTextWidth(nullptr, u"Settings 12", 0), widthAt(used, 0)) << setting;
    EXPECT_EQ(MeasureTextWidth(nullptr, u"Settings 12", 1), widthAt(used, 1)) << setting;
  }
  EXPECT_NE(widthAt(3, 0), widthAt(6, 0));
  EXPECT_EQ(MeasureTextWidth(nullptr, nullptr, 0), 0);
  gCalcState = nullptr;
}

TEST(MeasureText, TemplatePiecesWithoutTheSeparator) {
  auto width = [](const char16_t* t, int32_t size) {
    int32_t w = 0;
    MeasureText(nullptr, t, &w, nullptr, size, INT32_MAX, 100, 0, 0, 0);
    return w;
  };
  constexpr char16_t PLACE = u'\u25C7';
  for (int32_t size : {0, 3}) {
    EXPECT_EQ(SplitTextWidth({u"Plot \u25C7 Setup", PLACE}, size), width(u"Plot  Setup", size));
    EXPECT_EQ(SplitTextWidth({u"\u25C7\u25C7ab\u25C7", PLACE}, size), width(u"ab", size));
    EXPECT_EQ(SplitTextWidth({u"No place", PLACE}, size), width(u"No place", size));
    EXPECT_LT(SplitTextWidth({u"a\u25C7b", PLACE}, size), width(u"a\u25C7b", size));
    EXPECT_EQ(SplitTextWidth({u"", PLACE}, size), 0);
    EXPECT_EQ(SplitTextWidth({nullptr, PLACE}, size), 0);
  }
}

}  // namespace
