// The app file the Plot view's headless scenario starts from: a triangle, its circumcircle and a
// slider, written when GEO_FIXTURE_DIR names a folder; and what that figure evaluates to.
#include <cstdlib>
#include <filesystem>

#include "geometry_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

// Builds one small figure through AddFigure, checks the kinds of value it evaluates to and, on
// request, saves it as an app file for use elsewhere. The writing tests are skipped unless the
// environment variable names a folder. They add the figure, flush the app to the test's flash
// folder and copy the resulting file out, in that order.
class GeoPlotFixture : public GeoTest {
 protected:
  void AddFigure() {
    Add(u"point(-6,-3)", "GA");
    Add(u"point(5,-4)", "GB");
    Add(u"point(1,6)", "GC");
    Add(u"triangle(GA,GB,GC)", "GD");
    Add(u"circumcircle(GA,GB,GC)", "GE");
    // A slider from -5 to 5 that starts at 2. As the sixth definition it has its value at index 5.
    Add(u"element(-5..5,2)", "GG");
    GeoRecompute(s_);
  }
};

TEST_F(GeoPlotFixture, TheFigureIsATriangleItsCircumcircleAndASlider) {
  AddFigure();
  ASSERT_EQ(GeoCount(s_->values), 6);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(TextOwned(CasVectorElement(s_->values, 0)).rfind("pnt(", 0), 0u);
  const std::string circle = TextOwned(CasVectorElement(s_->values, 4));
  EXPECT_NE(circle.find("circle"), std::string::npos) << circle;
  CasRef slider(CasVectorElement(s_->values, 5));
  EXPECT_TRUE(CasGeoIsSlider(slider.get())) << Text(slider.get());
}

TEST_F(GeoPlotFixture, WritesTheScenarioAppFileWhenAsked) {
  const char* dir = std::getenv("GEO_FIXTURE_DIR");
  if (!dir) GTEST_SKIP() << "GEO_FIXTURE_DIR not set";
  AddFigure();
  CAppInstance::StateForChange(app_);
  // The copy below reads the file in the flash folder, not the state in memory, so the flush has
  // to come first.
  CAppInstance::Flush(app_);
  std::filesystem::copy_file(flash_ / "C" / "DATA" / "&Geometry.kvapp", std::filesystem::path(dir) / "y2-figure.kvapp",
                             std::filesystem::copy_options::overwrite_existing);
}

// A figure of every kind the drawing knows, for the scenario that loads it in the firmware.
TEST_F(GeoPlotFixture, WritesTheAppFileOfEveryKindWhenAsked) {
  const char* dir = std::getenv("GEO_FIXTURE_DIR");
  if (!dir) GTEST_SKIP() << "GEO_FIXTURE_DIR not set";
  AddFigure();
  Add(u"segment(GA,GB)", "GH");
  Add(u"line(point(-8,8),point(-6,7))", "GI");
  Add(u"half_line(GC,point(3,9))", "GJ");
  Add(u"vector(GA,GC)", "GK");
  Add(u"arc(GB,GC,1)", "GL");
  Add(u"square(point(2,2),point(4,2))", "GM");
  Add(u"plotfunc(sin(x),x)", "GN");
  Add(u"ellipse(point(-10,-6),point(-6,-6),point(-8,-5))", "GO");
  Add(u"point(8,-7,display=point_point+red)", "GP");
  Add(u"legend(point(-12,-8),\"legend\")", "GQ");
  GeoRecompute(s_);
  for (int32_t i = 0, n = GeoCount(s_->values); i < n; ++i) {
    CasRef v(CasVectorElement(s_->values, i));
    int32_t zero = 1;
    // A plain integer 0 counts as a definition that gave no object. Values that are not integers
    // pass, since the call then returns false.
    EXPECT_FALSE(CasGeoIntegerOf(v.get(), &zero) && zero == 0) << i << " " << Text(v.get());
  }
  CAppInstance::StateForChange(app_);
  CAppInstance::Flush(app_);
  std::filesystem::copy_file(flash_ / "C" / "DATA" / "&Geometry.kvapp", std::filesystem::path(dir) / "y2-every-kind.kvapp",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace geotest
