// The figure store's automatic names and its lookups.
#include "geometry_fixture.h"

#include "core/eventloop/corelinks.h"

namespace geotest {
namespace {

using namespace geometry;

// Checks how GeoNewName picks the next free name and how the store finds figures by identifier,
// index and wide name. GeoNewName reads the definitions, so a proposed name counts as taken once a
// definition that assigns it is appended, and AddPoints alternates the two steps. When the names
// run out, the refusal goes through the flashRefusalIcon link, which one test replaces with a
// counter.
int32_t g_refusals = 0;
void CountRefusal() { ++g_refusals; }

class GeoNames : public GeoTest {
 protected:
  // k points appended under the names the store proposes; the names handed out, in order.
  std::vector<std::string> AddPoints(int32_t k) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < k; ++i) {
      char name[GEO_NAME_UNITS];
      // A refusal ends the loop early and gives a shorter list, which is why callers compare its
      // size with k.
      if (!GeoNewName(s_, name)) break;
      names.push_back(name);
      // The abscissa is the last digit of i, to stay one character long: i = 12 gives point(2,1).
      // Points may coincide, since only their names matter here.
      Add(u"point(" + std::u16string(1, char16_t(u'0' + i % 10)) + u",1)", name);
    }
    return names;
  }
};

TEST_F(GeoNames, AutomaticNamesSkipGFAndGoOnWithThreeLetters) {
  struct Case {
    int32_t count;
    const char* last;
  };
  // The second letter has 25 choices with F left out, so the 25th name is GZ and the 26th starts
  // the three-letter names at GAA. The sixth is GG because GF is skipped.
  const Case cases[] = {{1, "GA"},  {2, "GB"},  {3, "GC"},  {4, "GD"},   {5, "GE"},
                        {6, "GG"},  {25, "GZ"}, {26, "GAA"}, {27, "GAB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GeoInitState(s_);
    const std::vector<std::string> names = AddPoints(c.count);
    ASSERT_EQ(int32_t(names.size()), c.count);
    EXPECT_EQ(names.back(), c.last);
    EXPECT_EQ(Names(), names) << "each definition assigns the name it was given";
  }
}

TEST_F(GeoNames, AFreedNameIsProposedFirst) {
  AddPoints(5);
  int32_t index = 2;  // GC, on which nothing depends
  EXPECT_EQ(GeoDeleteFigure(s_, &index), 1);
  char name[GEO_NAME_UNITS];
  // GA, GB, GD and GE remain, so the search must start again from GA to find the gap; going on
  // from the last name would give GG.
  ASSERT_TRUE(GeoNewName(s_, name));
  EXPECT_STREQ(name, "GC");
}

TEST_F(GeoNames, PastGZZNoNameIsGivenAndTheCreationFlashes) {
  // The 701 names taken by plain numbers, which evaluate at once.
  std::vector<CasRef> held;
  std::vector<const void*> items;
  char name[GEO_NAME_UNITS];
  // 25 two-letter names and 26 × 26 = 676 three-letter ones make 701, the last being GZZ.
  for (int32_t i = 0; i < 701; ++i) {
    ASSERT_TRUE(GeoNewName(s_, name)) << i;
    CasRef one(CasGeoInteger(i));
    CasRef id(CasGeoIdentifier(name));
    held.emplace_back(CasGeoMakeSto(one.get(), id.get()));
    // Appended without evaluation: the name test reads only the definitions.
    CasGeoListAppend(s_->definitions, held.back().get());
  }
  EXPECT_EQ(std::string(name), "GZZ");
  // The links are shared by the whole program, so the saved set goes back right after the call.
  // The check in between is an EXPECT, as a fatal one would return with the counter still
  // installed.
  const CoreLinks saved = Links();
  CoreLinks counting = saved;
  counting.flashRefusalIcon = CountRefusal;
  InstallCoreLinks(counting);
  g_refusals = 0;
  EXPECT_FALSE(GeoNewName(s_, name));
  InstallCoreLinks(saved);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(g_refusals, 1);
}

TEST_F(GeoNames, LookupsByIndexVisibilityAndWideName) {
  AddPoints(3);
  CasRef gb(CasGeoIdentifier("GB")), gq(CasGeoIdentifier("GQ"));
  EXPECT_EQ(GeoIndexOfName(s_, gb.get()), 1);
  EXPECT_EQ(GeoIndexOfName(s_, gq.get()), -1);
  CasRef zero(CasGeoInteger(0));
  CasVectorSet(s_->shown, 1, zero.get());
  EXPECT_EQ(GeoIsShown(s_, 0), 1);
  EXPECT_EQ(GeoIsShown(s_, 1), 0);
  EXPECT_EQ(GeoIsShown(s_, 7), 0) << "past the end";
  EXPECT_EQ(TextOwned(GeoValueByWideName(s_, u"GB")), ValueText("GB"));
  // Without this, the comparison above would also hold if both lookups found nothing.
  EXPECT_NE(ValueText("GB"), "(null)");
  // 32 units are looked up, 33 never.
  const std::u16string name32(32, u'G'), name33(33, u'G');
  CasRef long32(CasGeoIdentifier(std::string(32, 'G').c_str()));
  CasRef one(CasGeoInteger(1));
  CasRef d(CasGeoMakeSto(one.get(), long32.get()));
  CasGeoListAppend(s_->definitions, d.get());
  // The definition went straight into the list, without the evaluation that gives it a value, so
  // the store is marked as not evaluated before the lookup.
  s_->evaluated = 0;
  EXPECT_NE(TextOwned(GeoValueByWideName(s_, name32.c_str())), "(null)");
  EXPECT_EQ(GeoValueByWideName(s_, name33.c_str()), nullptr);
}

}  // namespace
}  // namespace geotest
