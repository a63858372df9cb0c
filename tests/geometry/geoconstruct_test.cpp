// The construction menus and the construction entry of the Plot view: every row of the table as
// its soft-key chooser lists it and as it starts its construction, and constructions picked with
// the cursor and Enter, measured from the figures' values.
#include <cmath>
#include <string>
#include <vector>

#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/geomenus.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/uishared/cascontextsettings.h"
#include "apps/geometry/geoentry.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "geoplot_view_fixture.h"

namespace geotest {
namespace {

using namespace geometry;

class GeoConstruct : public GeoPlotView {
 protected:
  // The cursor on the pixel of the world point, then the preview there.
  void At(double wx, double wy) {
    CursorAt(wx, wy);
    PickAtCursor(view_, 1, 1);
  }
  void Enter() { PickAtCursor(view_, 0, 1); }
  void Choose(const char16_t* text) {
    for (int32_t i = 0; GEO_CONSTRUCTION_TABLE[i].text; ++i)
      if (std::u16string(GeoRowText(GEO_CONSTRUCTION_TABLE[i])) == text) {
        GEO_CONSTRUCTION_TABLE[i].builder();
        return;
      }
    ADD_FAILURE() << "no row " << Narrow(text);
  }
  // The points of a figure's value as the drawing sees them.
  std::vector<double> Points(const char* name) {
    CasRef v(GeoValueByName(s_, name));
    std::vector<double> xy;
    CasGeoWalk(v.get(), 0, [](const CasGeoPiece& p, void* c) {
      auto* out = static_cast<std::vector<double>*>(c);
      out->insert(out->end(), p.xy.begin(), p.xy.end());
    }, &xy);
    return xy;
  }
  std::string Definition(int32_t i) { return TextOwned(CasVectorElement(s_->definitions, i)); }
  std::string Prompts() {
    std::string out;
    for (const std::u16string& p : view_->prompts) out += (out.empty() ? "" : ",") + Narrow(p);
    return out;
  }
};

TEST_F(GeoConstruct, EachSoftKeyListsItsSubmenuRowsInTableOrderThenItsItems) {
  int32_t rows = 0;
  while (GEO_CONSTRUCTION_TABLE[rows].text) ++rows;
  EXPECT_EQ(rows, 59);
  struct Case {
    uint32_t submenu;
    std::vector<std::u16string> texts;
  };
  const Case cases[] = {
      {1, {u"In", u"Out", u"Undo", u"Box\u2026", u"More"}},
      {2, {u"Autoscale", u"Integer", u"Decimal"}},
      {3, {u"Segment", u"Ray", u"Line", u"Vector", u"More"}},
      {7, {u"Triangle", u"Quadrilateral", u"Ngon", u"Special"}},
      {8, {u"Polygon5", u"Polygon6", u"Hexagon"}},
      {10, {u"Circle", u"Ellipse", u"Hyperbola", u"Parabola", u"Special", u"Plot"}},
      {15, {u"Point", u"Point On", u"Midpoint", u"Intersection", u"More"}},
      {16, {u"Trace", u"Stop Trace", u"Erase Trace", u"Center", u"Element 0..1", u"Intersections", u"Random"}},
      {17, {u"1", u"2", u"3", u"4"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> texts;
    for (int32_t e : GeoSubmenuEntries(c.submenu)) {
      const char16_t* t = e >= 0 ? GeoRowText(GEO_CONSTRUCTION_TABLE[e]) : GetLangString(GEO_ITEM_ROWS[-1 - e].text);
      texts.push_back(t ? t : u"(none)");
    }
    EXPECT_EQ(texts, c.texts) << "submenu " << c.submenu;
  }
  // Every row and every menu title has its text.
  for (int32_t i = 0; i < rows; ++i) EXPECT_NE(GeoRowText(GEO_CONSTRUCTION_TABLE[i]), nullptr) << i;
  for (const GeoSoftKeyMenu& m : GEO_SOFT_KEY_MENUS) EXPECT_NE(GetLangString(m.title), nullptr) << m.title;
}

TEST_F(GeoConstruct, ARowStartsItsConstructionWithItsCountPromptsAndPreview) {
  struct Case {
    const char16_t* row;
    int32_t count;
    const char* prompts;
    const char* preview;
    const char* command;
  };
  // Every construction row of the table.
  const Case cases[] = {
      {u"Segment", 2, "Point1,Point2", "segment", "segment"},
      {u"Ray", 2, "Point1,Point2", "half_line", "half_line"},
      {u"Line", 2, "Point1,Point2", "line", "line"},
      {u"Vector", 2, "Point1,Point2", "vector", "vector"},
      {u"\u2221 Bisector", 3, "Vertex,Point1,Point2", "segment", "bisector"},
      {u"\u22A5 Bisector", 2, "Point1,Point2", "segment", "perpen_bisector"},
      {u"\u2225", 2, "Point,Line", "segment", "parallel"},
      {u"\u22A5", 2, "Point,Line", "segment", "perpendicular"},
      {u"Tangent", 2, "Curve,Point", "tangent", "tangent"},
      {u"Median", 2, "Point,Segment", "segment", "median_line"},
      {u"Altitude", 3, "Vertex,Point1,Point2", "segment", "altitude"},
      {u"Triangle", 3, "Point1,Point2,Point3", "segment", "triangle"},
      {u"Quadrilateral", 4, "Point1,Point2,Point3,Point4", "segment", "quadrilateral"},
      {u"Equilateral \u25B3", 2, "Point1,Point2", "equilateral_triangle", "equilateral_triangle"},
      {u"Square", 2, "Point1,Point2", "segment", "square"},
      {u"Parallelogram", 3, "Point1,Point2,Point3", "open_polygon", "parallelogram"},
      {u"Polygon5", 5, "Point1,Point2,Point3,Point4,Point5", "open_polygon", "polygon"},
      {u"Polygon6", 6, "Point1,Point2,Point3,Point4,Point5,Point6", "open_polygon", "polygon"},
      {u"Hexagon", 2, "Point1,Point2", "segment", "hexagon"},
      {u"Circle", 2, "Center_or_Segment,Point", "circle", "circle"},
      {u"Ellipse", 3, "Focus1,Focus2,Point_on_ellipse", "segment", "ellipse"},
      {u"Hyperbola", 3, "Focus1,Focus2,Point_on_hyperbola", "segment", "hyperbola"},
      {u"Parabola", 2, "Focus,Point_or_line", "segment", "parabola"},
      {u"Circumcircle", 3, "Point1,Point2,Point3", "segment", "circumcircle"},
      {u"Incircle", 3, "Point1,Point2,Point3", "segment", "incircle"},
      {u"Excircle", 3, "Point1,Point2,Point3", "segment", "excircle"},
      {u"Translation", 2, "Vector,Object", "segment", "translation"},
      {u"Reflection", 2, "Symmetry_center_axis,Object", "segment", "reflection"},
      {u"Rotation", 3, "Center,Angle,Object", "open_polygon", "rotation"},
      {u"Dilation", 3, "Center,Ratio,Object", "open_polygon", "homothety"},
      {u"Projection", 2, "Curve,Object", "segment", "projection"},
      {u"Inversion", 3, "Center,Ratio,Object", "segment", "inversion"},
      {u"Reciprocation", 2, "Circle,Object", "segment", "reciprocation"},
      {u"Point", 1, "Point", "", "point"},
      {u"Point On", 1, "Object", "", "element"},
      {u"Midpoint", 2, "Point1,Point2", "segment", "midpoint"},
      {u"Intersection", 3, "Object1,Object2,Point", "open_polygon", "single_inter"},
      {u"Center", 1, "Circle", "", "center"},
      {u"Intersections", 2, "Object1,Object2", "segment", "inter"},
  };
  // Nothing while the Plot view is closed.
  Choose(u"Segment");
  EXPECT_EQ(s_->pendingArgCount, 0);
  Open();
  for (const Case& c : cases) {
    Choose(c.row);
    EXPECT_EQ(s_->pendingArgCount, c.count) << Narrow(c.row);
    EXPECT_EQ(Prompts(), c.prompts) << Narrow(c.row);
    EXPECT_EQ(view_->previewFunction, c.preview) << Narrow(c.row);
    EXPECT_EQ(view_->lastStepFunction, c.command) << Narrow(c.row);
    EXPECT_EQ(Narrow(view_->statusPrefix), c.command) << Narrow(c.row);
  }
  Choose(u"Box\u2026");
  EXPECT_EQ(s_->pendingArgCount, GEO_BOX_ZOOM);
  EXPECT_EQ(Narrow(view_->statusPrefix), "Select corner");
  view_->CancelConstruction();
  EXPECT_EQ(s_->pendingArgCount, 0);
  EXPECT_EQ(Narrow(view_->statusPrefix), "Pointer");
  const double width = s_->Xmax() - s_->Xmin();
  // The zoom rows run the view's zooms (measured exactly by the view's own tests).
  Choose(u"In");
  const double in = s_->Xmax() - s_->Xmin();
  EXPECT_LT(in, 0.6 * width);
  Choose(u"Undo");
  EXPECT_GT(s_->Xmax() - s_->Xmin(), 1.8 * in);
  Choose(u"Element 0..1");
  ASSERT_EQ(Names(), std::vector<std::string>{"GA"});
  EXPECT_NE(Definition(0).find("element(0 .. 1)"), std::string::npos) << Definition(0);
}

TEST_F(GeoConstruct, ASegmentByTwoEntersOnEmptySpaceMakesTwoPointsAndTheSegment) {
  Open();
  Choose(u"Segment");
  At(-4, 2);
  EXPECT_EQ(view_->pickedArgs.size(), 1u);  // the proposed new point
  EXPECT_EQ(view_->step, 0);
  const int32_t x0 = s_->cursorPixel[0];
  Enter();
  EXPECT_EQ(view_->step, 1);
  // Nudged past the point just taken, and the preview runs there.
  EXPECT_EQ(s_->cursorPixel[0], x0 + int32_t(s_->pickRadius) + 1);
  EXPECT_EQ(view_->pickedArgs.size(), 2u);
  // Less than 3 pixels from the anchor: nothing accepted.
  s_->cursorPixel[0] = x0 + 2;
  Enter();
  EXPECT_EQ(view_->step, 1);
  EXPECT_EQ(GeoCount(s_->definitions), 0);
  At(3, -1);
  Enter();
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  EXPECT_NE(Definition(2).find("GC:=segment(GA,GB,'display'=7)"), std::string::npos) << Definition(2);
  EXPECT_NE(Definition(0).find("GA:=point(-4.0+2.0*"), std::string::npos) << Definition(0);
  EXPECT_EQ(Points("GC"), (std::vector<double>{-4, 2, 3, -1}));
  // The same command waits again, showing the accepted value.
  EXPECT_EQ(s_->pendingArgCount, 2);
  EXPECT_EQ(view_->step, 0);
  EXPECT_EQ(s_->anchorPixel[0], -1000000);
}

TEST_F(GeoConstruct, PolygonsMakeTheirVerticesAndSides) {
  Open();
  Choose(u"Triangle");
  for (auto [x, y] : {std::pair{-5.0, -3.0}, {4.0, -3.0}, {0.0, 5.0}}) {
    At(x, y);
    Enter();
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC", "GD", "GE", "GG", "GH"}));
  EXPECT_NE(Definition(3).find("triangle(GA,GB,GC"), std::string::npos) << Definition(3);
  EXPECT_NE(Definition(6).find("segment(GC,GA"), std::string::npos) << Definition(6);
  GeoClearAll(s_);

  // A square from two points: its third and fourth vertices as figures, four equal sides at right
  // angles.
  Choose(u"Square");
  At(-2, -1);
  Enter();
  At(3, 1);
  Enter();
  ASSERT_EQ(GeoCount(s_->definitions), 9);
  EXPECT_NE(Definition(3).find("GD:=(vertices(GC))[3]"), std::string::npos) << Definition(3);
  std::vector<double> corners;
  for (const char* n : {"GA", "GB", "GD", "GE"}) {
    std::vector<double> p = Points(n);
    ASSERT_EQ(p.size(), 2u) << n;
    corners.insert(corners.end(), p.begin(), p.end());
  }
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4, k = (i + 2) % 4;
    const double ax = corners[2 * j] - corners[2 * i], ay = corners[2 * j + 1] - corners[2 * i + 1];
    const double bx = corners[2 * k] - corners[2 * j], by = corners[2 * k + 1] - corners[2 * j + 1];
    EXPECT_NEAR(std::hypot(ax, ay), std::hypot(5, 2), 1e-12) << i;
    EXPECT_NEAR(ax * bx + ay * by, 0, 1e-12) << i;
  }
  GeoClearAll(s_);
  Choose(u"Hexagon");
  At(-2, -1);
  Enter();
  At(2, -1);
  Enter();
  EXPECT_EQ(GeoCount(s_->definitions), 13);
}

TEST_F(GeoConstruct, PicksTakeExistingPointsByNameAndPointsOnCurves) {
  Add(u"point(-4,0)", "GA");
  Add(u"point(-1,0)", "GB");
  Open();
  Choose(u"Circle");
  At(-4, 0);
  Enter();
  At(-1, 0);
  Enter();
  // The centre and a point: circle(GA, GB − GA), radius |GB − GA|, no new point.
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  EXPECT_EQ(Definition(2), "GC:=circle(GA,GB-GA,'display'=7)");
  // A segment as the first argument: the circle on it as a diameter, at once.
  Add(u"segment(point(4,4),point(6,4))", "GD");
  Choose(u"Circle");
  At(5, 4);
  Enter();
  ASSERT_EQ(GeoCount(s_->definitions), 5);
  EXPECT_EQ(Definition(4), "GE:=circle(GD,'display'=7)");
  GeoUndo(s_, 1);
  int32_t segment = 3;
  EXPECT_EQ(GeoDeleteFigure(s_, &segment), 1);
  ASSERT_EQ(GeoCount(s_->definitions), 3);
  // A tap on the circle while a segment asks for a point: a point on it.
  Choose(u"Segment");
  At(-4, 3);
  Enter();
  At(6, 6);
  Enter();
  ASSERT_EQ(GeoCount(s_->definitions), 6);
  EXPECT_EQ(Definition(3).rfind("GD:=element(GC,", 0), 0u) << Definition(3);
  std::vector<double> p = Points("GD");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(std::hypot(p[0] + 4, p[1]), 3, 1e-12);
}

TEST_F(GeoConstruct, RandomPointsHaveThreeDecimalsAndLieInTheWindow) {
  Open();
  GeoSetRandomSource([] {
    static uint32_t state = 12345;
    state = state * 1103515245u + 12345u;
    return double(state >> 8) / double(1u << 24);
  });
  Choose(u"3");
  GeoSetRandomSource(nullptr);
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  for (const char* n : {"GA", "GB", "GC"}) {
    std::vector<double> p = Points(n);
    ASSERT_EQ(p.size(), 2u) << n;
    EXPECT_GE(p[0], s_->Xmin());
    EXPECT_LE(p[0], s_->Xmax());
    EXPECT_GE(p[1], s_->Ymin());
    EXPECT_LE(p[1], s_->Ymax());
    for (double c : p) EXPECT_NEAR(c * 1000, std::round(c * 1000), 1e-6) << n << " " << c;
  }
}

// The open list chooser's row i chosen.
void PickRow(int32_t i) {
  CChoose2* c = GetFocusedChooser();
  ASSERT_NE(c, nullptr);
  c->SetSelection(i);
  c->Notify(CHOOSE_PICK, i);
}

TEST_F(GeoConstruct, FunctionPlotsComeFromTheGraphingAppsByValue) {
  CasRef stored(Cas(u"F1:=X^2-4"));
  Open();
  Choose(u"Function");
  EXPECT_EQ(GeoChooserRows(), (std::vector<std::u16string>{u"New", u"F1=(X^2-4)"}));
  PickRow(1);
  ASSERT_EQ(Names(), std::vector<std::string>{"GA"});
  EXPECT_EQ(Definition(0), "GA:=plotfunc(X^2-4,X)");
  // Copied by value: a later F1 does not reach the figure.
  CasRef again(Cas(u"F1:=X^3"));
  GeoRecompute(s_);
  EXPECT_EQ(Definition(0), "GA:=plotfunc(X^2-4,X)");
  // The sequence: its start point on the axis at Xmax/2, then the plot of 6 terms over it.
  Choose(u"Sequence");
  PickRow(1);
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  EXPECT_EQ(Definition(1).rfind("GB:=element(line(0,1),", 0), 0u) << Definition(1);
  std::vector<double> p = Points("GB");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0], s_->Xmax() / 2, 1e-9);
  EXPECT_NEAR(p[1], 0, 1e-12);
  EXPECT_NE(Definition(2).find("plotseq(X^3,x=[GB,"), std::string::npos) << Definition(2);
  EXPECT_NE(Definition(2).find(",6,'display'=2147483648)"), std::string::npos) << Definition(2);
  EXPECT_EQ(s_->currentFigure, 1) << "the sequence plot is not made current";
}

TEST_F(GeoConstruct, TraceStopTraceAndEraseTrace) {
  Add(u"point(1,2)", "GA");
  Open();
  Choose(u"Trace");  // one candidate: taken without a chooser
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB"}));
  EXPECT_EQ(Definition(1), "GB:=trace(GA)");
  Choose(u"Trace");  // GA is traced already: nothing to offer
  EXPECT_EQ(GeoCount(s_->definitions), 2);
  GeoRecompute(s_);
  CasRef ga(CasGeoIdentifier("GA"));
  EXPECT_TRUE(GeoHasTraceData(s_, ga.get()));
  Choose(u"Stop Trace");
  EXPECT_EQ(Names(), std::vector<std::string>{"GA"});
  EXPECT_TRUE(GeoHasTraceData(s_, ga.get())) << "the positions stay";
  Choose(u"Erase Trace");
  EXPECT_FALSE(GeoHasTraceData(s_, ga.get()));
}

TEST_F(GeoConstruct, IntersectionsAndTangentsTakeTheirFiguresFromUnderTheCursor) {
  Add(u"line(point(-5,-5),point(5,5))", "GA");
  Add(u"line(point(-5,5),point(5,-5))", "GB");
  Add(u"circle(point(0,0),3)", "GC");
  Add(u"element(GC,0.5)", "GD");
  Open();
  // Two lines under the cursor at their crossing: inter of both, near the cursor.
  Choose(u"Intersections");
  At(0, 0);
  ASSERT_EQ(view_->pickedArgs.size(), 3u);
  EXPECT_EQ(TextOwned(CasGeoCopy(view_->candidate.get())).rfind("inter(G", 0), 0u);
  Enter();
  ASSERT_EQ(GeoCount(s_->definitions), 5);
  const std::string inter = Definition(4);
  EXPECT_TRUE(inter.rfind("GE:=inter(GA,GB,", 0) == 0 || inter.rfind("GE:=inter(GB,GA,", 0) == 0) << inter;
  std::vector<double> crossing = Points("GE");
  ASSERT_EQ(crossing.size(), 2u);
  EXPECT_NEAR(crossing[0], 0, 1e-12);
  EXPECT_NEAR(crossing[1], 0, 1e-12);
  // "Intersection": the two lines, then a place near the crossing.
  Choose(u"Intersection");
  At(-4, -4);
  Enter();
  At(4, -4);
  Enter();
  At(0.5, 0.5);
  Enter();
  const std::string single = Definition(GeoCount(s_->definitions) - 1);
  EXPECT_NE(single.find("single_inter(GA,GB,"), std::string::npos) << single;
  const std::string name = single.substr(0, single.find(":="));
  std::vector<double> q = Points(name.c_str());
  ASSERT_EQ(q.size(), 2u) << single;
  EXPECT_NEAR(q[0], 0, 1e-12);
  EXPECT_NEAR(q[1], 0, 1e-12);
  while (GeoCount(s_->definitions) > 5) {
    int32_t last = GeoCount(s_->definitions) - 1;
    ASSERT_EQ(GeoDeleteFigure(s_, &last), 1);
  }
  // The tangent at a point on the circle: the circle it lies on comes first.
  Choose(u"Tangent");
  std::vector<double> p = Points("GD");
  ASSERT_EQ(p.size(), 2u);
  At(p[0], p[1]);
  Enter();
  ASSERT_EQ(GeoCount(s_->definitions), 6);
  EXPECT_EQ(Definition(5).rfind("GG:=tangent(GC,GD", 0), 0u) << Definition(5);
}

TEST_F(GeoConstruct, APointAndAPointOnACircle) {
  Add(u"circle(point(0,0),4)", "GA");
  Open();
  Choose(u"Point");
  At(-7, 5);
  Enter();
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB"}));
  EXPECT_EQ(Definition(1).rfind("GB:=point(-7.0+5.0*", 0), 0u) << Definition(1);
  Choose(u"Point On");
  At(0, 4);
  Enter();
  ASSERT_EQ(Names(), (std::vector<std::string>{"GA", "GB", "GC"}));
  EXPECT_EQ(Definition(2).rfind("GC:=element(GA,", 0), 0u) << Definition(2);
  std::vector<double> p = Points("GC");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(std::hypot(p[0], p[1]), 4, 1e-12);
}

TEST_F(GeoConstruct, TheBoxZoomTakesTheBoxBetweenTwoEntersAndUndoSwapsBack) {
  Open();
  const double xmin = s_->Xmin(), xmax = s_->Xmax();
  Choose(u"Box\u2026");
  WindowEvent enter;
  enter.type = EVENT_KEY;
  enter.words[0] = 30;
  At(-4, 3);
  view_->OnKey(&enter);
  EXPECT_EQ(Narrow(view_->statusPrefix), "Zoom select");
  At(2, -1);
  view_->OnKey(&enter);
  EXPECT_EQ(s_->pendingArgCount, 0);
  EXPECT_NEAR(s_->Xmin(), -4, 0.2);
  EXPECT_NEAR(s_->Xmax(), 2, 0.2);
  EXPECT_LE(s_->Ymin(), -1 + 0.2);
  EXPECT_GE(s_->Ymax(), 3 - 0.2);
  double xs, ys;
  EXPECT_TRUE(view_->PixelSize(&xs, &ys)) << "equal scales";
  Choose(u"Undo");
  EXPECT_DOUBLE_EQ(s_->Xmin(), xmin);
  EXPECT_DOUBLE_EQ(s_->Xmax(), xmax);
  // Integer and Decimal: one and a tenth of a unit per pixel.
  Choose(u"Integer");
  view_->PixelSize(&xs, &ys);
  EXPECT_NEAR(xs, 1, 1e-9);
  Choose(u"Decimal");
  view_->PixelSize(&xs, &ys);
  EXPECT_NEAR(xs, 0.1, 1e-9);
}

TEST_F(GeoConstruct, AnAngleMeasureTakesTheOtherEndOfASideAtItsVertex) {
  Add(u"point(0,0)", "GA");
  Add(u"point(4,0)", "GB");
  Add(u"point(0,3)", "GC");
  Add(u"segment(GA,GB)", "GD");
  Open();
  struct Case {
    std::vector<std::pair<double, double>> points;  // picked first
    std::string args;  // the arguments taken, or the measure made once all three are there
  };
  const Case cases[] = {
      {{{0, 0}}, "GA,(vertices(GD))[2]"},                  // P1 = E0: the other end
      {{{4, 0}}, "GB,(vertices(GD))[1]"},                  // P1 = E1
      {{{0, 3}, {0, 0}}, "angleat(GA,GC,(vertices(GD))[2]"},  // P2 = E0: swapped, the vertex first
      {{{0, 3}}, "angleat(GC,(vertices(GD))[1],(vertices(GD))[2]"},  // no end shared: both ends
  };
  for (const Case& c : cases) {
    GeoStartCommand(view_, nullptr, "angleat", 3, u"Vertex,Object1,Object2", false);
    const int32_t before = GeoCount(s_->definitions);
    for (auto [x, y] : c.points) {
      At(x, y);
      Enter();
    }
    At(2, 0);
    Enter();
    std::string args;
    if (GeoCount(s_->definitions) > before) {
      const std::string d = Definition(GeoCount(s_->definitions) - 1);
      args = d.substr(d.find(":=") + 2);
    } else {
      for (int32_t i = 0; i < view_->step; ++i) args += (i ? "," : "") + Text(view_->pickedArgs[size_t(i)].get());
    }
    EXPECT_EQ(args.substr(0, c.args.size()), c.args) << c.points.size();
    view_->CancelConstruction();
  }
}

TEST_F(GeoConstruct, TheCursorIsNudgedLeftAtTheRightBorderAndAreasPreferClosedFigures) {
  Open();
  Choose(u"Segment");
  s_->cursorPixel[0] = view_->PlotWidth() - 2;
  s_->cursorPixel[1] = 50;
  PickAtCursor(view_, 1, 1);
  Enter();
  EXPECT_EQ(s_->cursorPixel[0], view_->PlotWidth() - 2 - int32_t(s_->pickRadius) - 1);
  view_->CancelConstruction();
  // A segment and a circle through the same place: the area measure takes the circle.
  Add(u"segment(point(-5,0),point(5,0))", "GA");
  Add(u"circle(point(0,2),2)", "GB");
  GeoStartCommand(view_, nullptr, "areaat", 2, u"Object,Position", false);
  int32_t index = -1;
  void* value = nullptr;
  CasRef picked(Pick(view_, 0, 0, view_->PickTolerance(), &index, &value, false));
  CasRef held(value);
  EXPECT_EQ(Text(picked.get()), "GB");
  EXPECT_EQ(index, 1);
  // While the view paints nothing is picked.
  const bool old = GeoPainting(true);
  CasRef none(Pick(view_, 0, 0, view_->PickTolerance(), &index, nullptr, false));
  GeoPainting(old);
  EXPECT_TRUE(CasGeoIsUndef(none.get()));
  EXPECT_EQ(index, -1);
}

TEST_F(GeoConstruct, ATranslationTakesTheVectorUnderTheCursorThenItsObject) {
  Add(u"vector(point(-6,4),point(-2,5))", "GA");
  Add(u"point(3,-2)", "GB");
  Open();
  Choose(u"Translation");
  At(10, -6);  // nothing there: Enter takes nothing
  Enter();
  EXPECT_EQ(view_->step, 0);
  At(-4, 4.5);
  Enter();
  EXPECT_EQ(view_->step, 1);
  At(3, -2);
  Enter();
  ASSERT_EQ(GeoCount(s_->definitions), 3);
  EXPECT_EQ(Definition(2).rfind("GC:=translation(GA,GB", 0), 0u) << Definition(2);
  std::vector<double> p = Points("GC");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_NEAR(p[0], 7, 1e-12);
  EXPECT_NEAR(p[1], -1, 1e-12);
}

// The submenus the first test leaves out, and the Autoscale row.
TEST_F(GeoConstruct, TheOtherSubmenusAndAutoscale) {
  Open();
  // The submenus the other test leaves out, each in table order and then its items.
  const std::pair<uint32_t, std::vector<std::u16string>> submenus[] = {
      {4, {u"\u2221 Bisector", u"\u22A5 Bisector", u"\u2225", u"\u22A5", u"Tangent", u"Median", u"Altitude"}},
      {9, {u"Equilateral \u25B3", u"Square", u"Parallelogram"}},
      {11, {u"Circumcircle", u"Incircle", u"Excircle", u"Locus"}},
      {12, {u"Function", u"Parametric", u"Polar", u"Sequence"}},
      {13, {u"Translation", u"Reflection", u"Rotation", u"Dilation", u"More"}},
      {14, {u"Projection", u"Inversion", u"Reciprocation"}},
  };
  for (const auto& [submenu, texts] : submenus) {
    std::vector<std::u16string> got;
    for (int32_t e : GeoSubmenuEntries(submenu))
      got.push_back(e >= 0 ? GeoRowText(GEO_CONSTRUCTION_TABLE[e]) : GetLangString(GEO_ITEM_ROWS[-1 - e].text));
    EXPECT_EQ(got, texts) << "submenu " << submenu;
  }
  // Autoscale: the figure's bounding box, its scales then made equal.
  view_->CancelConstruction();
  Add(u"point(1,1)", "GA");
  Add(u"point(3,2)", "GB");
  Choose(u"Autoscale");
  EXPECT_LE(s_->Xmin(), 1);
  EXPECT_GE(s_->Xmax(), 3);
  EXPECT_LE(s_->Ymin(), 1);
  EXPECT_GE(s_->Ymax(), 2);
  EXPECT_LT(s_->Xmax() - s_->Xmin(), 28.6 / 2) << "the default window was left";
  double xs, ys;
  EXPECT_TRUE(view_->PixelSize(&xs, &ys));
  EXPECT_EQ(s_->previousWindow[GEO_ZOOM_FACTOR], -1);
}

// A projection onto a line of a triangle: every vertex of the projected figure a figure of its own,
// then its sides.
TEST_F(GeoConstruct, AProjectionMakesAllTheVerticesOfItsResult) {
  Add(u"line(point(-8,-6),point(8,-6))", "GA");
  Add(u"triangle(point(-3,-1),point(3,-1),point(0,4))", "GB");
  Open();
  Choose(u"Projection");
  At(-7, -6);
  Enter();
  At(0, 4);
  Enter();
  const int32_t n = GeoCount(s_->definitions);
  ASSERT_GT(n, 3);
  EXPECT_EQ(Definition(2).rfind("GC:=projection(GA,GB", 0), 0u) << Definition(2);
  std::vector<std::string> vertices;
  for (int32_t i = 3; i < n; ++i)
    if (Definition(i).find("(vertices(GC))[") != std::string::npos) vertices.push_back(Definition(i));
  // The projected triangle's points, each an at(vertices(GC), i) from the first on (printed
  // counting from 1).
  ASSERT_FALSE(vertices.empty());
  for (size_t i = 0; i < vertices.size(); ++i)
    EXPECT_NE(vertices[i].find("(vertices(GC))[" + std::to_string(i + 1) + "]"), std::string::npos) << vertices[i];
  EXPECT_EQ(vertices.size(), 3u);
  EXPECT_EQ(n, 3 + 3 + 3) << "the two figures, the projection, its vertices and its sides";
  EXPECT_EQ(Definition(n - 1).rfind("segment(", Definition(n - 1).find(":=") + 2), Definition(n - 1).find(":=") + 2);
}

class GeoConstructEntry : public GeoEntryLineView {
 protected:
  std::string EntryText() {
    char16_t* t = line_->CopyText();
    std::string out = t ? Narrow(t) : "";
    MemFree(t);
    return out;
  }
  void Choose(const char16_t* text) {
    for (int32_t i = 0; GEO_CONSTRUCTION_TABLE[i].text; ++i)
      if (std::u16string(GeoRowText(GEO_CONSTRUCTION_TABLE[i])) == text) return GEO_CONSTRUCTION_TABLE[i].builder();
    ADD_FAILURE() << "no row " << Narrow(text);
  }
  std::string Definition(int32_t i) { return TextOwned(CasVectorElement(s_->definitions, i)); }
};

// The transformations' numbers after their first argument, "Locus", and the function-plot
// choosers' "New" and their rows.
TEST_F(GeoConstructEntry, TransformNumbersLocusAndTheFunctionChoosersOpenTheEntryLine) {
  Open();
  gDesktop->SetFocus(view_);
  const CasContextSettings& settings = GetCasContextSettings();
  ASSERT_NE(settings.setRadians, nullptr);
  const int32_t radians = settings.radians();
  struct Case {
    const char16_t* row;
    int32_t radians;
    const char* text;
  };
  for (const Case& c : {Case{u"Rotation", 1, "pi/3"}, Case{u"Rotation", 0, "60"}, Case{u"Dilation", 1, "2"},
                        Case{u"Inversion", 1, "1"}}) {
    SCOPED_TRACE(Narrow(c.row));
    settings.setRadians(c.radians);
    Choose(c.row);
    s_->cursorPixel[0] = 100, s_->cursorPixel[1] = 100;
    PickAtCursor(view_, 1, 1);
    PickAtCursor(view_, 0, 1);
    ASSERT_GT(line_->FieldEditDepth(), 0u);
    EXPECT_EQ(EntryText(), c.text);
    EXPECT_EQ(s_->renamePending, 0);
    GeoEntryCancel();
    view_->CancelConstruction();
    gDesktop->SetFocus(view_);
  }
  // The similarity starts only from typed entry or the catalogue: after its centre, the ratio "2".
  GeoStartCommand(view_, "open_polygon", "similarity", 4, u"Center,Ratio,Angle,Object", false);
  s_->cursorPixel[0] = 100, s_->cursorPixel[1] = 100;
  PickAtCursor(view_, 1, 1);
  PickAtCursor(view_, 0, 1);
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(EntryText(), "2");
  GeoEntryCancel();
  view_->CancelConstruction();
  gDesktop->SetFocus(view_);
  settings.setRadians(radians);
  Choose(u"Locus");
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(EntryText(), "locus(");
  GeoEntryCancel();
  gDesktop->SetFocus(view_);
  // No function defined: "New" is the only entry, taken at once, and the entry line opens with
  // plotfunc( and the prompt 1882.
  Choose(u"Function");
  EXPECT_TRUE(GeoChooserRows().empty());
  ASSERT_GT(line_->FieldEditDepth(), 0u);
  EXPECT_EQ(EntryText(), "plotfunc(");
  ASSERT_EQ(view_->prompts.size(), 1u);
  EXPECT_EQ(view_->prompts[0], GetLangString(1882));
  GeoEntryCancel();
  gDesktop->SetFocus(view_);
  // The parametric and polar rows take X1 with Y1 in T and R1 in θ, by value.
  CasRef x1(Cas(u"X1:=cos(T)")), y1(Cas(u"Y1:=sin(2*T)")), r1(Cas(u"R1:=2*\u03B8"));
  Choose(u"Parametric");
  ASSERT_EQ(GeoChooserRows().size(), 2u);
  PickRow(1);
  Choose(u"Polar");
  ASSERT_EQ(GeoChooserRows().size(), 2u);
  PickRow(1);
  ASSERT_EQ(GeoCount(s_->definitions), 2);
  EXPECT_EQ(Definition(0), "GA:=plotparam([cos(T),sin(2*T)],T)");
  CasRef polar(CasVectorElement(s_->definitions, 1));
  char16_t* text = CasGeoText(polar.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"GB:=plotpolar(2*\u03B8,\u03B8)");
  MemFree(text);
}

// The list chooser with no entry answers at once with nothing chosen, with one without showing.
TEST_F(GeoConstructEntry, AListChooserOfNoneOrOneEntryAnswersAtOnce) {
  Open();
  static int32_t calls, index;
  static bool undef;
  auto callback = [](const void* value, int32_t i) {
    ++calls;
    index = i;
    undef = value && CasGeoIsUndef(value);
  };
  calls = 0;
  CasRef none(CasGeoList(0, nullptr, false));
  GeoChooseFromList(GeoListChooserData(callback, none.get(), 1854), -1, -1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(undef);
  CasRef one(Cas(u"[GA]"));
  GeoChooseFromList(GeoListChooserData(callback, one.get(), 1854), -1, -1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
}

// The prompt line: the command and the argument it asks for, or with the option word's bit 1 the
// "Hit" form; a prompt alone when no construction runs.
TEST_F(GeoConstruct, ThePromptLineNamesTheArgumentAskedFor) {
  Open();
  Choose(u"Segment");
  Paint();
  EXPECT_EQ(view_->promptText, "segment: enter Point1");
  At(-4, 2);
  Enter();
  Paint();
  EXPECT_EQ(view_->promptText, "segment: enter Point2");
  core_->optionWord = 2;
  Paint();
  EXPECT_EQ(view_->promptText, " Hit Point2");
  core_->optionWord = 0;
  view_->CancelConstruction();
  Paint();
  EXPECT_EQ(view_->promptText, "");
  view_->prompts = {u"Enter expression"};
  Paint();
  EXPECT_EQ(view_->promptText, "Enter expression");
}

}  // namespace
}  // namespace geotest
