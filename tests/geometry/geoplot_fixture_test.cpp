// The app files the Plot view's headless scenarios start from, written when GEO_FIXTURE_DIR names a
// folder: a triangle, its circumcircle and a slider; and a figure of every kind drawn.
#include <cstdlib>
#include <filesystem>

#include "geometry_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoPlotFixture : public GeoTest {
 protected:
  void AddFigure() {
    Add(u"point(-6,-3)", "GA");
    Add(u"point(5,-4)", "GB");
    Add(u"point(1,6)", "GC");
    Add(u"triangle(GA,GB,GC)", "GD");
    Add(u"circumcircle(GA,GB,GC)", "GE");
    Add(u"element(-5..5,2)", "GG");
    GeoRecompute(s_);
  }
};

TEST_F(GeoPlotFixture, TheFigureIsATriangleItsCircumcircleAndASlider) {
  AddFigure();
  ASSERT_EQ(GeoCount(s_->values), 6);
  EXPECT_EQ(TextOwned(CasVectorElement(s_->values, 0)).rfind("pnt(", 0), 0u);
  const std::string circle = TextOwned(CasVectorElement(s_->values, 4));
  EXPECT_NE(circle.find("circle"), std::string::npos) << circle;
  CasRef slider(CasVectorElement(s_->values, 5));
  EXPECT_TRUE(CasGeoIsSlider(slider.get())) << Text(slider.get());
}

TEST_F(GeoPlotFixture, WritesTheFigureOfEveryKindWhenAsked) {
  const char* dir = std::getenv("GEO_FIXTURE_DIR");
  if (!dir) GTEST_SKIP() << "GEO_FIXTURE_DIR not set";
  Add(u"point(-10,6,display=point_point+blue)", "GA");
  Add(u"point(-8,6,display=rhombus_point+red)", "GB");
  Add(u"point(-6,6,display=square_point+green)", "GC");
  Add(u"point(-4,6,display=triangle_point+magenta)", "GD");
  Add(u"point(-2,6,display=star_point+cyan)", "GE");
  Add(u"point(0.5,6,display=point_dot+point_width_5)", "GG");
  Add(u"line(point(-12,-8),point(-9,-6))", "GH");
  Add(u"half_line(point(6,-8),point(8,-7),display=red)", "GI");
  Add(u"vector(point(-4,-8),point(0,-5),display=blue)", "GJ");
  Add(u"polygon(point(2,1),point(6,1),point(4,4),display=filled+green)", "GK");
  Add(u"arc(point(-8,0),point(-4,0),pi/2)", "GL");
  Add(u"circle(point(8,3),2,display=filled+yellow)", "GM");
  Add(u"legend([200,150],\"legend\",4)", "GN");
  Add(u"pixon(140,40,1)", "GO");
  GeoRecompute(s_);
  CAppInstance::StateForChange(app_);
  CAppInstance::Flush(app_);
  std::filesystem::copy_file(flash_ / "C" / "DATA" / "&Geometry.kvapp", std::filesystem::path(dir) / "y2-kinds.kvapp",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(GeoPlotFixture, WritesTheScenarioAppFileWhenAsked) {
  const char* dir = std::getenv("GEO_FIXTURE_DIR");
  if (!dir) GTEST_SKIP() << "GEO_FIXTURE_DIR not set";
  AddFigure();
  CAppInstance::StateForChange(app_);
  CAppInstance::Flush(app_);
  std::filesystem::copy_file(flash_ / "C" / "DATA" / "&Geometry.kvapp", std::filesystem::path(dir) / "y2-figure.kvapp",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace geotest
