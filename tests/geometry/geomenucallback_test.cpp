// The Geometry app's menu callback: the "Vars" groups of a mixed figure, the eight catalogue
// groups of geometry commands, and the small messages, with a held menu freed by its message.
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "apps/geometry/geomenucallback.h"
#include "apps/geometry/geonames.h"
#include "core/calcstate.h"
#include "geometry_fixture.h"
#include "language/cmds/commandentry.h"
#include "ui/menus/appmenus.h"

namespace geotest {
namespace {

using namespace geometry;

// Sends one callback its message numbers and checks what comes back: a count or status as the
// return value, and a pointer through the out argument. Menus arrive as arrays of groups, which
// the fixture flattens into strings so that captions, names and their order are compared together.
// A built menu stays held in the app's state between messages, so the order of build, read and
// free matters in these tests. The app menu functions are also driven, reaching the same callback
// through the app's record.
class GeoMenuCallbackTest : public GeoTest {
 protected:
  // Each row as caption: names.
  std::vector<std::string> Rows(const void* out, int32_t n) {
    std::vector<std::string> rows;
    const auto* groups = static_cast<const AppVarGroup*>(out);
    // The count bounds the read, so n must not exceed what the build returned; a refused build's
    // -1 gives no rows.
    for (int32_t i = 0; i < n; ++i) {
      std::string row = std::to_string(groups[i].captionTextId) + ":";
      // Names are copied into the string, so the rows stay usable after the menu is freed.
      for (uint32_t k = 0; k < groups[i].entryCount; ++k) row += " " + Narrow(groups[i].entries[k].name);
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(GeoMenuCallbackTest, TheVarsMenuGroupsTheFiguresByWhatTheyAre) {
  const void* out = nullptr;
  EXPECT_EQ(GeoMenuCallback(app_, GEO_MENU_VARS, &out, 0, nullptr), -1) << "nothing for an empty figure";
  Add(u"point(1,2)", "GA");
  Add(u"point(3,1)", "GB");
  Add(u"segment(GA,GB)", "GC");
  Add(u"line(GA,GB)", "GD");
  Add(u"triangle(GA,GB,point(0,0))", "GE");
  Add(u"circle(GA,1)", "GG");
  Add(u"plotfunc(x^2,x)", "GH");
  Add(u"element(0..1)", "GI");
  const int32_t n = GeoMenuCallback(app_, GEO_MENU_VARS, &out, 0, nullptr);
  ASSERT_EQ(n, 7);  // five groups and the app's two
  std::vector<std::string> rows = Rows(out, n);
  // Drops the app's own two groups, so the comparison below covers only those made from the
  // figure.
  rows.resize(5);
  // A figure is listed under 1872 and, when it fits one, under a narrower group too: GE is in 1872
  // and 1875, while GI, made by element(0..1), is in 1872 alone.
  EXPECT_EQ(rows, (std::vector<std::string>{"1872: GA GB GC GD GE GG GH GI", "1873: GA GB", "1874: GC GD",
                                            "1875: GE", "1876: GG GH"}));
  const auto* groups = static_cast<const AppVarGroup*>(out);
  EXPECT_EQ(groups[5].captionTextId, 757u);
  const CommandEntry& e = groups[0].entries[0];
  EXPECT_EQ(e.run, GeoFigureValue);
  // Only the low four bits are compared; a figure's name carries 8 there, a catalogue command 4.
  EXPECT_EQ(e.kindFlags & 0xF, 0x8u);
  EXPECT_EQ(e.owner, app_);
  // Held: a second build changes nothing, even for a new figure, until it is freed.
  Add(u"point(5,5)", "GJ");
  const void* again = nullptr;
  EXPECT_EQ(GeoMenuCallback(app_, GEO_MENU_VARS_COUNT, &again, 0, nullptr), 7);
  EXPECT_EQ(GeoMenuCallback(app_, GEO_MENU_VARS, &again, 0, nullptr), 7);
  // The count cannot show a rebuild, since the point GJ would join groups that already exist and
  // leave 7; the unchanged address can.
  EXPECT_EQ(again, out);
  // After this message out, again, groups and e refer to a freed menu, so nothing is read through
  // them until the next build refills out.
  EXPECT_EQ(GeoMenuCallback(app_, GEO_MENU_FREE_VARS, nullptr, 0, nullptr), 1);
  EXPECT_EQ(s_->catalogMenu, nullptr);
  ASSERT_EQ(GeoMenuCallback(app_, GEO_MENU_VARS, &out, 0, nullptr), 7);
  EXPECT_EQ(Rows(out, 2)[1], "1873: GA GB GJ");
  GeoMenuCallback(app_, GEO_MENU_FREE_VARS, nullptr, 0, nullptr);
}

// The firmware's app menus ask the app's record for its groups: the Geometry app answers with
// the figure's names and the catalogue's eight groups, each kind built anew after the other.
TEST_F(GeoMenuCallbackTest, TheAppMenusReadTheFiguresAndTheCatalogueThroughTheRecord) {
  ASSERT_EQ(app_->header.record->catalogueHook, &GeoMenuCallback);
  Add(u"point(1,2)", "GA");
  Add(u"segment(GA,point(0,0))", "GB");
  const AppVarGroup* groups = nullptr;
  const int32_t vars = AppMenuGroups(app_, false, &groups);
  // A point and a segment give at least 1872, 1873 and 1874; the app's own groups may add to
  // these.
  ASSERT_GE(vars, 3);
  EXPECT_EQ(Rows(groups, 1)[0], "1872: GA GB");
  ASSERT_EQ(AppMenuGroups(app_, true, &groups), 8) << "the catalogue, not the names held before";
  EXPECT_EQ(groups[0].captionTextId, 255u);
  Add(u"point(4,4)", "GC");
  // GC is a second point and opens no new group, so the count must equal the first one.
  ASSERT_EQ(AppMenuGroups(app_, false, &groups), vars);
  EXPECT_EQ(Rows(groups, 1)[0], "1872: GA GB GC") << "the names built again";
  ASSERT_NE(AppVarsChooser(), nullptr);  // the app level of a menu opened anew frees what is held
  EXPECT_EQ(s_->catalogMenu, nullptr);
}

TEST_F(GeoMenuCallbackTest, TheCatalogueMenuHoldsTheEightGeometryGroups) {
  const void* out = nullptr;
  ASSERT_EQ(GeoMenuCallback(app_, GEO_MENU_CATALOGUE, &out, 0, nullptr), 8);
  // Groups come in the menu's order, not by caption number (258 before 257), and names within a
  // group by character code, so DrawSlp precedes altitude.
  const std::vector<std::string> expected = {
      "255: barycenter center division_point element inter isobarycenter midpoint orthocenter point point2d trace",
      "256: DrawSlp LineTan altitude bisector exbisector half_line line median_line parallel perpen_bisector "
      "perpendicular segment tangent",
      "258: equilateral_triangle hexagon isosceles_triangle isopolygon parallelogram polygon quadrilateral rectangle "
      "rhombus right_triangle square triangle",
      "257: circle circumcircle conic ellipse excircle hyperbola incircle locus parabola",
      "259: homothety inversion projection reflection rotation similarity translation",
      "261: abscissa affix angle arcLen area coordinates distance distance2 equation extract_measure ordinate parameq "
      "perimeter radius slope",
      "262: angleat angleatraw areaat areaatraw distanceat distanceatraw perimeterat perimeteratraw slopeat slopeatraw",
      "260: is_collinear is_concyclic is_conjugate is_coplanar is_element is_equilateral is_isosceles is_orthogonal "
      "is_parallel is_parallelogram is_perpendicular is_rectangle is_square",
  };
  EXPECT_EQ(Rows(out, 8), expected);
  const CommandEntry& e = static_cast<const AppVarGroup*>(out)[0].entries[0];
  EXPECT_EQ(e.kindFlags & 0xF, 0x4u);
  EXPECT_EQ(e.minArgs, 1);
  EXPECT_EQ(e.maxArgs, 1);
  EXPECT_EQ(GeoMenuCallback(app_, GEO_MENU_FREE_CATALOGUE, nullptr, 0, nullptr), 1);
}

TEST_F(GeoMenuCallbackTest, TheSmallMessages) {
  const void* out = nullptr;
  ASSERT_EQ(GeoMenuCallback(app_, GEO_MENU_NAME_OF_DEFINITION, &out, 0, u"GC:=circle(GA,GB)"), 1);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(out)), u"GC");
  // With no ":=" in the text there is no name to cut out, and the whole text comes back.
  GeoMenuCallback(app_, GEO_MENU_NAME_OF_DEFINITION, &out, 0, u"circle(GA,GB)");
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(out)), u"circle(GA,GB)");
  // A long text is cut to the buffer, terminated.
  const std::u16string longText(10000, u'a');
  GeoMenuCallback(app_, GEO_MENU_NAME_OF_DEFINITION, &out, 0, longText.c_str());
  // One unit of the buffer is kept for the terminator, so 10000 letters come back as the buffer
  // size less one.
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(out)), std::u16string(CORE_TEXT_BUFFER_UNITS - 1, u'a'));
  const void* flag = nullptr;
  EXPECT_EQ(GeoMenuCallback(app_, GEO_MENU_FLAG, &flag, 0, nullptr), 1);
  // This message writes its answer into the pointer variable itself, not behind it, so the
  // variable's first byte is read and flag is never dereferenced.
  EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&flag), 1);
  const uint8_t cas = core_->persistent.casFlag;
  core_->persistent.casFlag = 1;
  GeoMenuCallback(app_, GEO_MENU_VARIABLE_NAME, &out, 0, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(out)), u"x");
  core_->persistent.casFlag = 0;
  const AppViewEntry* view = core_->viewAction;
  // The capital X is checked with the CAS flag at 0 and no current view action, so both are set
  // here and put back afterwards, as they belong to the shared core state.
  core_->viewAction = nullptr;
  GeoMenuCallback(app_, GEO_MENU_VARIABLE_NAME, &out, 0, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(out)), u"X");
  core_->viewAction = view;
  core_->persistent.casFlag = cas;
  // Message numbers that the callback does not answer return -1, the same value as a names menu
  // with no figures.
  for (int32_t m : {4, 8, 11, 12}) EXPECT_EQ(GeoMenuCallback(app_, m, &out, 0, nullptr), -1) << m;
}

}  // namespace
}  // namespace geotest
