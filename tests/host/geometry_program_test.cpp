// The Geometry app in the headless firmware: its Plot Setup form's two pages, a range typed into
// it, and the window kept across a power-down and a restart on the same flash folder; its Plot view
// over an app file holding a figure, and one holding a figure of every kind; constructions from its
// soft-key menus with taps and Enter, and a point dragged with the figure following; the shortcut
// keys, a construction finished by typing and the object menu; a triangle made in the Plot view,
// a point of it edited in the Symbolic view and its area in the Numeric view.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "tests/support/oracle.h"

namespace {

namespace fs = std::filesystem;

class GeometryProgram : public hosttest::HeadlessProgramTest {
 protected:
  GeometryProgram() : HeadlessProgramTest("geometry") {}
  std::vector<std::string> Run(const std::string& script) {
    return HeadlessProgramTest::Run(script, "--on-powerdown exit");
  }
  static std::string Snap(const std::string& name) { return HeadlessProgramTest::Snap(name) + "hash\n"; }
  static std::string Start() { return "advance 1000\nidle\nkey ENTER\nidle\n" + Line("STARTAPP(\"Geometry\")"); }
  static std::string PlotSetupKeys() { return "chord SHIFT+6\nidle\n"; }
  // "Shortcuts" ticked on Plot Setup's second page, back to the Plot view.
  static std::string ShortcutsOn() {
    return PlotSetupKeys() + Tap(160, 230) + "key DOWN\nidle\nkey DOWN\nidle\nkey DOWN\nidle\n" + Tap(79, 230) +
           "key 6\nidle\n";
  }
  // A flash folder made by a first start (which formats it), then the fixture app file in place.
  void FlashWithAppFile(const char* fixture) {
    Run("advance 1000\nidle\nchord SHIFT+ON\n");
    fs::copy_file(fs::path(DEVICEFW_SOURCE_DIR) / "tests" / "host" / "fixtures" / fixture,
                  dir_ / "flash" / "C" / "DATA" / "&Geometry.kvapp", fs::copy_options::overwrite_existing);
  }
  // The triangle's shortcut (the divide key) and three taps with Enter.
  static std::string ShortcutTriangle() {
    return "key 35\nidle\n" + Tap(60, 150) + "key ENTER\nidle\n" + Tap(200, 150) + "key ENTER\nidle\n" + Tap(120, 40) +
           "key ENTER\nidle\n";
  }
  // A tap, then time enough that the next is no double tap.
  static std::string Tap(int x, int y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nadvance 500\nidle\n";
  }
  // Soft key k's chooser, then its row r (from 0) chosen.
  static std::string Menu(int key, int row) {
    std::string keys = Tap(53 * key + 26, 230);
    for (int i = 0; i < row; ++i) keys += "key DOWN\nidle\n";
    return keys + "key ENTER\nidle\n";
  }
};

TEST_F(GeometryProgram, PlotSetupShowsBothPagesAndKeepsATypedRangeAcrossARestart) {
  const std::vector<std::string> first =
      Run(Start() + PlotSetupKeys() + Snap("y1-setup1.png") + Line("-3") + Snap("y1-setup1-typed.png") +
          "tap 160 230\nidle\n" + Snap("y1-setup2.png") + "key HOME\nidle\nkey ESC\nidle\n" + Line("Xmin") + Line("Xmax:=1E6") +
          Line("Xmin") + Snap("y1-home.png") + "chord SHIFT+ON\n");
  // The form's first page, -3 stored into X min, the second page, then Xmin and 990000 at home
  // (Xmax:=1E6 keeps the width). The app's start went on to its Plot view, so the entry line
  // still holds STARTAPP: Esc clears it.
  EXPECT_EQ(first, (std::vector<std::string>{"hash 87188225", "hash f4dc9715", "hash 81573029", "hash 75b656d1"}));
  const std::vector<std::string> second =
      Run(Start() + PlotSetupKeys() + Snap("y1-setup-restart.png") + "quit\n");
  // X Rng 990000 to 1000000 again; the Plot view the app opened on first made its scales equal.
  EXPECT_EQ(second, std::vector<std::string>{"hash bbce7a57"});
}

TEST_F(GeometryProgram, ThePlotViewShowsTheFigureOfTheAppFileAndFollowsTheCursorAndZoom) {
  // The app file of a triangle, its circumcircle and a slider.
  FlashWithAppFile("y2-figure.kvapp");
  const std::vector<std::string> hashes =
      Run(Start() + Snap("y2-plot.png") + "press RIGHT\nadvance 1000\nrelease RIGHT\nidle\nkey 50\nidle\n" +
          Snap("y2-zoom.png") + "quit\n");
  // The figure on the default window, the cursor at (143, 101), the soft keys of the construction
  // menus; then the cursor held right and a zoom in about it.
  EXPECT_EQ(hashes, (std::vector<std::string>{"hash 2a4f9706", "hash 57261fc2"}));
}

TEST_F(GeometryProgram, AFigureOfEveryKindLoadedFromItsAppFileDraws) {
  // Points, a segment, a line, a half-line, a vector, a circle, an arc, a square, a function plot,
  // an ellipse, a red point with a display option, a legend and a slider. (An app file put into a
  // folder that was never started is lost: the first start formats the folder.)
  FlashWithAppFile("y2-every-kind.kvapp");
  EXPECT_EQ(Run(Start() + Snap("y2-kinds.png") + "quit\n"), std::vector<std::string>{"hash a1ae3782"});
}

TEST_F(GeometryProgram, ConstructsATriangleAndASegmentFromTheMenusWithTapsAndEnter) {
  // "Polygon" → "Triangle", three taps with Enter: the points, the triangle and its three sides;
  // then "Line" → "Segment" and one point: the prompt for the second, the preview to the cursor.
  const std::vector<std::string> hashes =
      Run(Start() + Menu(3, 0) + Tap(60, 160) + "key ENTER\nidle\n" + Tap(230, 170) + "key ENTER\nidle\n" +
          Tap(150, 40) + "key ENTER\nidle\n" + Snap("y3-triangle.png") + Menu(2, 0) + Tap(40, 40) +
          "key ENTER\nidle\n" + Tap(100, 30) + Snap("y3-construction.png") + "quit\n");
  EXPECT_EQ(hashes, (std::vector<std::string>{"hash 3c7295a6", "hash 709e7f5a"}));
}

TEST_F(GeometryProgram, APointDraggedWithTheKeysCarriesTheSegmentAndCircleBuiltOnIt) {
  // A circle from a centre and a point, then Enter on the centre with nothing pending holds it and
  // the arrows move it: the circle follows.
  const std::vector<std::string> hashes =
      Run(Start() + Menu(4, 0) + Tap(143, 101) + "key ENTER\nidle\n" + Tap(183, 101) + "key ENTER\nidle\n" +
          "key ESC\nidle\n" + Snap("y3-circle.png") + Tap(143, 101) + "key ENTER\nidle\n" +
          "press LEFT\nadvance 600\nrelease LEFT\nidle\nkey ENTER\nidle\n" + Snap("y3-dragged.png") + "quit\n");
  EXPECT_EQ(hashes, (std::vector<std::string>{"hash 4254b64c", "hash b2aa5007"}));
}

TEST_F(GeometryProgram, ImportsAFunctionOfTheFunctionAppFromTheCurveMenu) {
  // F1 defined at home; "Curve" → "Plot" → "Function" lists "New" and F1, and F1 is drawn.
  const std::vector<std::string> hashes =
      Run("advance 1000\nidle\nkey ENTER\nidle\n" + Line("F1:=\"X^2-4\"") + Line("STARTAPP(\"Geometry\")") + Menu(4, 5) +
          "key ENTER\nidle\n" + Snap("y3-functions.png") + "key DOWN\nidle\nkey ENTER\nidle\n" +
          Snap("y3-function.png") + "quit\n");
  EXPECT_EQ(hashes, (std::vector<std::string>{"hash 40e5c1cd", "hash 18e1e9af"}));
}

TEST_F(GeometryProgram, ARotationAsksForItsAngleInTheEntryLine) {
  // "Transform" → "Rotation" and its centre: the entry line opens with the angle "pi/3".
  EXPECT_EQ(Run(Start() + Menu(5, 2) + Tap(100, 100) + "key ENTER\nidle\n" + Snap("y3-rotation.png") + "quit\n"),
            std::vector<std::string>{"hash b9c3dd59"});
}

TEST_F(GeometryProgram, ShortcutsTypedEntryAndTheObjectMenuBuildAndRecolourAFigure) {
  // "Shortcuts" ticked on Plot Setup's second page; the triangle's shortcut (the divide key) and
  // three Enters; Esc, the line's shortcut (x²) and the decimal key open the entry line, where an
  // equation makes the line at once; the Menu key's "Change Color" on the lower side, the fifth
  // cell (magenta).
  const std::string line = "key 4\nidle\nkey 26\nidle\nkey 48\nidle\n" + Line("y=x/2+3");
  const std::string recolour = "key 13\nidle\n" + Tap(60, 79) + Tap(150, 142) + "key DOWN\nidle\nkey ENTER\nidle\n";
  EXPECT_EQ(Run(Start() + ShortcutsOn() + ShortcutTriangle() + Snap("y4-triangle.png") + line + Snap("y4-typed.png") + recolour +
                Snap("y4-plot.png") + "quit\n"),
            (std::vector<std::string>{"hash b97e1917", "hash da41edec", "hash 9c52c54d"}));
}

TEST_F(GeometryProgram, ATriangleGoesThroughThePlotSymbolicAndNumericViews) {
  // "Shortcuts" on, the triangle's shortcut and three Enters; Symb (key 1), "Edit" on GA, Esc
  // empties the line and point(-8,-5) replaces its coordinates; Num (key 11), "New" and area(GD).
  const std::string edit = "key 1\nidle\n" + Tap(26, 230) + "key ESC\nidle\n" + Line("point(-8,-5)");
  const std::string area = "key 11\nidle\n" + Tap(132, 230) + Line("area(GD)");
  EXPECT_EQ(Run(Start() + ShortcutsOn() + ShortcutTriangle() + Snap("y4-road-plot.png") + edit + Snap("y4-symb.png") +
                area + Snap("y4-num.png") + "quit\n"),
            (std::vector<std::string>{"hash b97e1917", "hash 5ea3555f", "hash 1d37da38"}));
  // The area y4-num.png shows, 75.75, against the geometry oracle's for GA (-8,-5) and the tapped
  // GB (5.7,-4.9) and GC (-2.3,6.1) that y4-symb.png lists.
  const std::string cases = testsupport::TempCaseFile("geometry-road");
  std::ofstream(cases) << "figure -8 -5 5.7 -4.9 -2.3 6.1\nmeasure area_shown 75.75\n";
  const testsupport::OracleResult r = testsupport::RunOracle("tests/geometry/oracles/figure_measures.py", cases);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(cases.c_str());
}

}  // namespace
