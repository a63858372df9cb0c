// The figure's values against the formulas of plane geometry (an oracle script), and the partial
// recomputation of a drag against the full one.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "geometry_fixture.h"
#include "tests/support/oracle.h"

namespace geotest {
namespace {

using namespace geometry;

// Checks the figure store's values in two ways. The first test builds seeded random figures,
// writes their coordinates and the CAS's measures to a case file, and lets an oracle script judge
// it through its exit code. The second moves one point many times and compares a recomputation
// limited to its dependents with a full one. Coordinates stay fractions, so the CAS and the script
// receive the same exact numbers.
struct Rational {
  int32_t p, q;
  std::u16string Cas() const {
    std::string s = std::to_string(p) + "/" + std::to_string(q);
    return std::u16string(s.begin(), s.end());
  }
  std::string Text() const { return std::to_string(p) + "/" + std::to_string(q); }
};

Rational Random(std::mt19937& rng) {
  // The denominator starts at 1, so it is never zero. Fractions are not reduced: 4/8 stays 4/8,
  // and comparisons must cross-multiply.
  std::uniform_int_distribution<int32_t> num(-40, 40), den(1, 9);
  // Braces fix the order of evaluation, numerator first, so a seed gives the same fractions on
  // each run; function arguments would leave the order open.
  return Rational{num(rng), den(rng)};
}

std::u16string Point(const Rational& x, const Rational& y) { return u"point(" + x.Cas() + u"," + y.Cas() + u")"; }

// The measure the CAS gives on the figure's objects, printed (UTF-8).
std::string Measure(const std::u16string& text) {
  CasRef v(GeoTest::Cas(text));
  char16_t* printed = CasValueText(v.get());
  // A UTF-16 unit takes at most 3 bytes in UTF-8, as a surrogate pair needs 4 for its two units.
  // The buffer is therefore large enough, and is cut to the encoded length below.
  std::string out(printed ? WideLength(printed) * 3 + 1 : 1, '\0');
  if (printed) out.resize(Utf8Encode(printed, printed + WideLength(printed), out.data(), out.size(), 1));
  MemFree(printed);
  return out;
}

class GeoValues : public GeoTest {};

// 50 figures; fewer when the environment asks (a quick look at one failure).
int FigureCount() {
  const char* n = std::getenv("GEO_FIGURES");
  return n ? std::atoi(n) : 50;
}

TEST_F(GeoValues, MeasuresOfSeededFiguresMatchThePlaneGeometryFormulas) {
  const uint32_t seed = 1101;
  std::mt19937 rng(seed);
  const std::string cases = testsupport::TempCaseFile("geo-measures");
  std::ofstream out(cases);
  // The name is what the script reads in the case file, the text what the CAS evaluates; the
  // letters refer to the figures added in the loop.
  const struct {
    const char* name;
    const char16_t* text;
  } measures[] = {
      {"distance", u"distance(GA,GB)"},          {"center_x", u"re(affix(center(GE)))"},
      {"center_y", u"im(affix(center(GE)))"},    {"radius", u"radius(GE)"},
      {"area", u"abs(area(triangle(GA,GB,GC)))"}, {"slope", u"slope(GH)"},
      {"inradius", u"radius(GI)"},               {"incenter_x", u"re(affix(center(GI)))"},
      {"mid_x", u"re(affix(GD))"},               {"mid_y", u"im(affix(GD))"},
      {"inter_x", u"re(affix(GJ))"},             {"inter_y", u"im(affix(GJ))"},
  };
  for (int figure = 0; figure < FigureCount(); ++figure) {
    // Pairs of x and y: GA is c[0], c[1], GB is c[2], c[3] and GC is c[4], c[5].
    Rational c[6];
    // Three points in general position: no two at one height, not on one line.
    do {
      // Heights are compared exactly by cross-multiplying, so 1/2 and 2/4 count as equal. GA and
      // GB at one height would make their perpendicular bisector GH vertical, without a finite
      // slope; three points on one line have no circumcircle. The last condition tests that with a
      // cross product in doubles.
      for (Rational& r : c) r = Random(rng);
    } while (c[1].p * c[3].q == c[3].p * c[1].q || c[1].p * c[5].q == c[5].p * c[1].q ||
             c[3].p * c[5].q == c[5].p * c[3].q ||
             (double(c[2].p) / c[2].q - double(c[0].p) / c[0].q) * (double(c[5].p) / c[5].q - double(c[1].p) / c[1].q) ==
                 (double(c[3].p) / c[3].q - double(c[1].p) / c[1].q) * (double(c[4].p) / c[4].q - double(c[0].p) / c[0].q));
    GeoInitState(s_);
    Add(Point(c[0], c[1]), "GA");
    Add(Point(c[2], c[3]), "GB");
    Add(Point(c[4], c[5]), "GC");
    Add(u"midpoint(GA,GB)", "GD");
    Add(u"circumcircle(GA,GB,GC)", "GE");
    Add(u"perpen_bisector(GA,GB)", "GH");
    Add(u"incircle(GA,GB,GC)", "GI");
    Add(u"single_inter(GH,line(GA,GC))", "GJ");
    // Every fifth figure is measured again after GA is redefined.
    for (int pass = 0; pass < (figure % 5 == 0 ? 2 : 1); ++pass) {
      out << "figure";
      for (const Rational& r : c) out << ' ' << r.Text();
      out << '\n';
      for (const auto& m : measures) out << "measure " << m.name << ' ' << Measure(m.text) << '\n';
      // GA redefined: every object after it follows at the recomputation.
      Rational x = Random(rng), y = Random(rng);
      if (y.p * c[3].q == c[3].p * y.q || y.p * c[5].q == c[5].p * y.q) y.p += 1;
      c[0] = x, c[1] = y;
      CasRef moved(Sto(Point(x, y), "GA"));
      // The definition is replaced in place, so GA keeps index 0 and the later definitions, which
      // name GA, pick up the new point. The second pass measures the result; after a single pass
      // the next GeoInitState discards it.
      CasVectorSet(s_->definitions, 0, moved.get());
      GeoRecompute(s_);
    }
  }
  // Closing flushes the stream; the script would otherwise read a file that may lack its last
  // lines.
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/geometry/oracles/figure_measures.py", cases);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(cases.c_str());
}

// The Plot view as the store sees it while a figure is dragged.
struct Dragging : GeoPlotLink {
  std::vector<int32_t> dependents;
  // Together with the list of dependents, this is what makes GeoRecompute take the partial path.
  bool Moving() const override { return true; }
  int32_t DependentCount() const override { return int32_t(dependents.size()); }
  int32_t Dependent(int32_t i) const override { return dependents[size_t(i)]; }
  void CancelConstruction() override {}
  void Refresh() override {}
};

TEST_F(GeoValues, ADraggedPointsDependentsAloneGiveTheFullRecomputationsValues) {
  const uint32_t seed = 1102;
  std::mt19937 rng(seed);
  Add(u"point(1,2)", "GA");
  Add(u"point(5,-1)", "GB");
  Add(u"point(-3,4)", "GC");
  Add(u"segment(GA,GB)", "GD");
  Add(u"circumcircle(GA,GB,GC)", "GE");
  Add(u"midpoint(GB,GC)", "GG");
  Add(u"perpen_bisector(GB,GC)", "GH");
  Dragging view;
  GeoDependents(s_, 0, nullptr, &view.dependents);
  ASSERT_EQ(view.dependents, (std::vector<int32_t>{0, 3, 4})) << "GG and GH do not name GA";
  for (int move = 0; move < 200; ++move) {
    SCOPED_TRACE(move);
    const Rational x = Random(rng), y = Random(rng);
    CasRef moved(Sto(Point(x, y), "GA"));
    CasVectorSet(s_->definitions, 0, moved.get());
    // The view is attached for the partial run only, so the second call recomputes everything from
    // the same definitions. A dependent missed by the first run would keep its old value and show
    // up as a difference in the text.
    s_->plotView = &view;
    GeoRecompute(s_);
    s_->plotView = nullptr;
    const std::string partial = Text(s_->values);
    GeoRecompute(s_);
    ASSERT_EQ(partial, Text(s_->values)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace geotest
