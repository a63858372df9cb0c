// The small computations the Plot view will share: the colour table, rounding to pixels, points
// made from picked coordinates, a plot command's display attributes, and a value's text.
#include <limits>

#include "apps/geometry/geocomputations.h"
#include "core/memory.h"
#include "geometry_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

// Checks the helpers that turn CAS values and cursor positions into colours, pixels, points,
// attributes and text. Colours and rounding need no CAS and use plain tests; the others build
// their input, and often the expected value, by evaluating CAS text through the fixture. Owned
// copies a returned text and then frees it, so a test can compare the result without keeping the
// buffer.
class GeoComputations : public GeoTest {
 protected:
  static std::string Owned(char16_t* text) {
    std::string s = text ? appvarstest::Narrow(text) : "<null>";
    MemFree(text);
    return s;
  }
};

TEST(GeoColours, TheSixCasColourIndexesAndNothingElse) {
  // Only indexes 1 to 6 have a colour of their own; 0 and 7 give 0, like the negative and the very
  // large index below.
  const uint16_t expected[8] = {0, 0x7C00, 0x0200, 0x7FE0, 0x001F, 0x741D, 0x03FF, 0};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(GeoColour(i), expected[i]) << i;
  EXPECT_EQ(GeoColour(-1), 0);
  EXPECT_EQ(GeoColour(0x7FFFFFFF), 0);
}

TEST(GeoRounding, TheIntegerPartOfXPlusAHalf) {
  // The sum is cut towards zero, not floored, which shows below zero: −2.7 + 0.5 = −2.2 gives −2
  // where a floor would give −3, and −1.5 gives −1.
  const struct {
    double x;
    int32_t rounded;
  } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {2.5, 3}, {-0.4, 0}, {-0.5, 0}, {-1.5, -1}, {-2.7, -2}, {159.5, 160}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfUp(c.x), c.rounded) << c.x;
  // Converting a double outside the range of int32_t is undefined in C++, so such values must be
  // clamped to the limits before the cast.
  EXPECT_EQ(RoundHalfUp(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundHalfUp(-1e300), std::numeric_limits<int32_t>::min());
}

TEST_F(GeoComputations, APickedPointKeepsItsDoublesOrIsMadeExact) {
  // The last argument chooses the form: true keeps the doubles as they are, false turns 0.5 and
  // −0.25 into the fractions 1/2 and −1/4.
  CasRef direct(MakePoint(0.5, -0.25, 1e-10, true));
  CasRef directOracle(Cas(u"0.5-0.25*i"));
  EXPECT_TRUE(CasGeoEqual(direct.get(), directOracle.get())) << Text(direct.get());
  CasRef exact(MakePoint(0.5, -0.25, 1e-10, false));
  CasRef exactOracle(Cas(u"1/2-1/4*i"));
  EXPECT_TRUE(CasGeoEqual(exact.get(), exactOracle.get())) << Text(exact.get());
  // Within the tolerance the library's own rational approximation is taken.
  CasRef third(MakePoint(0.333333333333, 2, 1e-6, false));
  CasRef thirdOracle(Cas(u"1/3+2*i"));
  EXPECT_TRUE(CasGeoEqual(third.get(), thirdOracle.get())) << Text(third.get());
  // A coordinate that is not a number yields no point at all, so callers have to expect null.
  EXPECT_EQ(MakePoint(std::numeric_limits<double>::quiet_NaN(), 0, 1e-10, true), nullptr);
}

TEST_F(GeoComputations, TheAttributesOfAPlotCommandsArguments) {
  // The attributes come from the second argument, or are 0 if there is none. A list gives its last
  // element, so [2,3,7] gives 7, and a call gives its own arguments. The quote keeps max(4,9) a
  // call; evaluated, it would arrive as 9.
  const struct {
    const char16_t* arguments;
    const char* attributes;
  } cases[] = {
      {u"[1]", "[0]"},
      {u"[]", "[0]"},
      {u"[1,5]", "[5]"},
      {u"[1,[2,3,7]]", "[7]"},
      {u"[1,quote(max(4,9))]", "[4,9]"},
      {u"[1,quote(sin(4))]", "[4]"},
  };
  for (const auto& c : cases) {
    CasRef arguments(Cas(c.arguments));
    CasRef attributes(PlotAttributesOf(arguments.get()));
    EXPECT_EQ(Text(attributes.get()), c.attributes) << appvarstest::Narrow(c.arguments);
  }
  EXPECT_EQ(PlotAttributesOf(nullptr), nullptr);
}

TEST_F(GeoComputations, AStringGivesItsTextAndAnythingElseItsPrintout) {
  CasRef string(Cas(u"\"GA:\""));
  // A string comes back without its quotation marks, which the printout used for other values
  // would include.
  EXPECT_EQ(Owned(GenText(string.get())), "GA:");
  CasRef half(Cas(u"1/2"));
  EXPECT_EQ(Owned(GenText(half.get())), Text(half.get()));
}

}  // namespace
}  // namespace geotest
