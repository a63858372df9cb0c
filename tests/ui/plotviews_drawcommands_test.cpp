// The drawing targets G0-G9, the point reader of the drawing commands with its value-to-pixel
// mapping (against Python's decimal), and DRAWMENU's labels over the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/eventloop/eventloop.h"
#include "core/persistentblock.h"
#include "core/programs/appinstance.h"
#include "core/timers/timerlist.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/graphicslinks.h"
#include "language/cmds/handlers_graphics.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "tests/support/oracle.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/drawmenu.h"
#include "ui/plotviews/graphicscommands.h"
#include "ui/plotviews/grobtargets.h"
#include "ui/plotviews/pointarguments.h"
#include "window_fixture.h"

namespace {

// value = mantissa / 10^places, exactly.
BcdReal Decimal(int64_t mantissa, int places = 0) {
  // The mantissa is narrowed to 32 bits, so it has to fit. Each division by ten moves the point
  // one place: 159 with one place becomes 15.9.
  BcdReal r = IntToBcdValue(int32_t(mantissa)), ten = IntToBcdValue(10);
  for (int i = 0; i < places; ++i) BcdDivRound(&r, &ten, &r);
  return r;
}
// Writes the number that Decimal builds from the same arguments. Zeros are put in front until a
// digit stands before the point: 5 with two places grows to 005 and becomes 0.05.
std::string DecimalText(int64_t mantissa, int places) {
  std::string digits = std::to_string(mantissa < 0 ? -mantissa : mantissa);
  if (places) {
    while (int(digits.size()) <= places) digits.insert(0, "0");
    digits.insert(digits.size() - places, ".");
  }
  return (mantissa < 0 ? "-" : "") + digits;
}

// A call node of a built-in variable, as the graphics variables evaluate to.
struct CallOf {
  // The node is part of this object, so the pointer from value() holds only as long as the CallOf
  // does, and Owned must not release it.
  CallNodeValue node{};
  explicit CallOf(const char16_t* name) {
    node.head.typeByte = VALUE_CALL;
    // An unknown name leaves the entry null, which is why the tests that depend on it check it
    // first.
    node.entry = FindCommandEntry(name, CommandTable());
  }
  CalcValue* value() { return &node.head; }
};

// Values the test owns (one reference each), released at the end.
struct Owned {
  std::vector<CalcValue*> values;
  // Takes the reference that the destructor gives back, and returns the value so that calls can be
  // nested in argument lists.
  CalcValue* Keep(CalcValue* v) {
    ValueAddRef(v);
    values.push_back(v);
    return v;
  }
  CalcValue* Real(int64_t mantissa, int places = 0) {
    BcdReal r = Decimal(mantissa, places);
    return Keep(BcdToObject(&r, 0, 1));
  }
  CalcValue* Text(const char16_t* text) { return Keep(NewStringFromTextN(text, -1, false)); }
  CalcValue* List(std::initializer_list<CalcValue*> items) {
    CalcValue* list = NewList(int32_t(items.size()));
    uint32_t i = 0;
    for (CalcValue* item : items) ListSetItem(list, i++, item);
    return Keep(list);
  }
  // An ASSERT that leaves a test early still runs this, so the values are released then too.
  ~Owned() {
    for (CalcValue* v : values) ValueRelease(v);
  }
};

// A value that is leaked or released once too often shifts one of these four counts, so equal
// counts before and after a command show that it cleaned up its temporary values.
bool SameCounts(const ValuePoolCounts& a, const ValuePoolCounts& b) {
  return a.pool16InUse == b.pool16InUse && a.pool64InUse == b.pool64InUse && a.heapValues == b.heapValues &&
         a.heap64 == b.heap64;
}

class DrawCommands : public WindowTest {
 protected:
  // The order matters: the base fixture makes the desktop that the bar is built on, and UseCore
  // has to run before the bar is stored in the core.
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    InstallGraphicsCommandLinks();
  }
  void TearDown() override {
    // The graphic objects G1 to G9 are held outside the fixture. Left in place, they would break
    // tests that expect them not to exist yet.
    ReleaseGraphicObjects();
    InstallGraphicsLinks({});
    // A test may have set this to an app on its own stack, which is gone by now.
    core->currentApp = nullptr;
    delete bar;
    core->menuBar = nullptr;
    WindowTest::TearDown();
  }
  // The argument vector as the interpreter passes it: the slots, then the context slot.
  static std::vector<CalcValue*> Args(std::initializer_list<CalcValue*> values) {
    // The added null is the context slot. It is not an argument, so callers pass the size minus
    // one as the count.
    std::vector<CalcValue*> v(values);
    v.push_back(nullptr);
    return v;
  }
  // Every pixel of the screen, the bar's too (the bar window would clip a fill).
  void ClearScreen(uint16_t colour) {
    for (int32_t y = 0; y < desktop->height; ++y)
      for (int32_t x = 0; x < desktop->width; ++x) WritePixel(desktop, x, y, colour);
  }
  // The screen is filled before the command runs, so two results differ only where the commands
  // drew differently. The returned pixels cover the whole screen, row by row, 320 to a row.
  std::vector<uint16_t> DrawMenu(std::vector<CalcValue*> args, uint16_t under = 0x1234) {
    ClearScreen(under);
    RunDrawMenuCommand(args.data(), int32_t(args.size()) - 1);
    return RootPixels(desktop);
  }
  static bool SameKey(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int32_t k) {
    // The sixth key runs to the right edge whatever the pitch leaves over. Rows 219 to 239 are the
    // bar.
    const int32_t x0 = MENU_KEY_PITCH * k, x1 = k == 5 ? 320 : x0 + MENU_KEY_PITCH;
    for (int32_t y = 219; y < 240; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (a[size_t(y) * 320 + x] != b[size_t(y) * 320 + x]) return false;
    return true;
  }

  Cmenu* bar = nullptr;
};

// ---- ResolveGrobArgument ----

TEST_F(DrawCommands, TheScreenIsTheTargetWithoutAGraphicArgumentAndStopsTheBusySign) {
  // Each case gives the number of arguments the call may use up. A number or a list already
  // belongs to the command's own arguments and stays, and only a leading G0 is taken.
  Owned own;
  ThreadTimerInit();
  CallOf g0(u"G0");
  ASSERT_NE(g0.node.entry, nullptr);
  struct Case {
    const char* name;
    std::vector<CalcValue*> args;
    int32_t consumed;
  } cases[] = {
      {"no arguments", {}, 0},
      {"a number first", {own.Real(3), own.Real(4)}, 0},
      {"a list first", {own.List({own.Real(1), own.Real(2)})}, 0},
      {"G0 first", {g0.value(), own.Real(4)}, 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Started anew for each case and checked to be running, so that the handle of −1 afterwards is
    // the work of the call under test.
    StartBusyIndicator();
    ASSERT_NE(BusyIndicatorHandle(), -1);
    CalcValue** cursor = c.args.data();
    int32_t count = int32_t(c.args.size());
    EXPECT_EQ(ResolveGrobArgument(&cursor, &count), desktop);
    EXPECT_EQ(cursor, c.args.data() + c.consumed);
    EXPECT_EQ(count, int32_t(c.args.size()) - c.consumed);
    EXPECT_EQ(BusyIndicatorHandle(), -1);
  }
}

TEST_F(DrawCommands, GraphicObjectsStartEmptyAndKeepTheirPixelsOnceSized) {
  CallOf g3(u"G3");
  CalcValue* args[] = {g3.value(), nullptr};
  CalcValue** cursor = args;
  int32_t count = 1;
  // The object is made on first use with no size, no pixels and no parent. Those for the other
  // variables stay null, as the check of 1, 2, 4 and 9 shows.
  Cbitmap* first = ResolveGrobArgument(&cursor, &count);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, static_cast<Cbitmap*>(desktop));
  EXPECT_EQ(cursor, args + 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(first->width, 0);
  EXPECT_EQ(first->height, 0);
  EXPECT_EQ(first->pixels, nullptr);
  EXPECT_EQ(first->parent, nullptr);
  EXPECT_EQ(GraphicObject(3), first);
  for (int32_t i : {1, 2, 4, 9}) EXPECT_EQ(GraphicObject(i), nullptr) << i;

  ASSERT_EQ(first->Resize(8, 5), 1);
  first->SetPixel(2, 3, 0x7C00);
  // The first call moved the cursor and used up the count, so both are set back for a second
  // lookup. That lookup has to return the same object with its pixels intact.
  cursor = args;
  count = 1;
  Cbitmap* again = ResolveGrobArgument(&cursor, &count);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->GetPixel(2, 3), 0x7C00);
  EXPECT_EQ(again->GetPixel(3, 3), 0);
}

TEST_F(DrawCommands, ASizeTheBitmapsRefuseLeavesTheObjectWithoutPixels) {
  CallOf g5(u"G5");
  CalcValue* args[] = {g5.value(), nullptr};
  // A negative width, a negative height and a product too large: 65536 × 32768 is 2147483648, one
  // more than a signed 32-bit integer holds.
  for (auto size : {std::pair<int32_t, int32_t>{-4, 10}, {10, -1}, {65536, 32768}}) {
    CalcValue** cursor = args;
    int32_t count = 1;
    Cbitmap* object = ResolveGrobArgument(&cursor, &count);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Resize(size.first, size.second), 0) << size.first << " x " << size.second;
    EXPECT_EQ(object->pixels, nullptr);
    // Drawing into an object without pixels must do nothing, and reading from it must answer
    // COLOUR_NONE.
    object->SetPixel(0, 0, 0x7FFF);
    FillRect(object, 0, 0, 4, 4, 0x7FFF);
    EXPECT_EQ(object->GetPixel(0, 0), COLOUR_NONE);
  }
}

TEST_F(DrawCommands, ACallOfAnotherVariableMakesTheCommandFail) {
  // Both are call nodes like those of the graphics variables but name something else. The answer
  // is null, and the cursor and count stay where they were.
  for (const char16_t* name : {u"COLOR", u"\u221E"}) {
    CallOf other(name);
    ASSERT_NE(other.node.entry, nullptr);
    CalcValue* args[] = {other.value(), nullptr};
    CalcValue** cursor = args;
    int32_t count = 1;
    EXPECT_EQ(ResolveGrobArgument(&cursor, &count), nullptr);
    EXPECT_EQ(cursor, args);
    EXPECT_EQ(count, 1);
  }
}

// ---- MapToPixel and ReadPointArgument ----

TEST_F(DrawCommands, MapToPixelAgreesWithDecimalArithmetic) {
  // Each line of the file holds the value, the two bounds, the span and the pixel MapToPixel gave.
  // The Python script then works out the same mapping and compares.
  const std::string file = testsupport::TempCaseFile("map-to-pixel");
  {
    std::ofstream out(file);
    // A fixed seed repeats the same cases from run to run with the same library.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int64_t> digits(-999999, 999999);
    std::uniform_int_distribution<int> places(0, 4), spans(1, 400);
    for (int i = 0; i < 400; ++i) {
      const int p = places(random);
      int64_t v = digits(random), lo = digits(random), hi = digits(random);
      // Equal bounds would divide by zero, which has rules of its own and a test of its own.
      // Raising the upper bound by one still fits the 32 bits that Decimal allows.
      if (lo == hi) ++hi;
      const int32_t span = spans(random);
      const BcdReal rv = Decimal(v, p), rlo = Decimal(lo, p), rhi = Decimal(hi, p);
      out << DecimalText(v, p) << ' ' << DecimalText(lo, p) << ' ' << DecimalText(hi, p) << ' ' << span << ' '
          << MapToPixel(&rv, &rlo, &rhi, span) << '\n';
    }
    // The corners of the starting window on the 320 × 240 screen.
    for (auto [v, lo, hi, span] : {std::tuple<int, int, int, int>{0, -159, 159, 318}, {159, -159, 159, 318},
                                   {0, 109, -109, 218}, {-109, 109, -109, 218}, {-159, -159, 159, 318}}) {
      // One decimal place each, so 159 means 15.9. In the cases with 109 the first bound is the
      // larger, as rows count downwards: 0 between 10.9 and −10.9 over a span of 218 is row 109.
      const BcdReal rv = Decimal(v, 1), rlo = Decimal(lo, 1), rhi = Decimal(hi, 1);
      out << DecimalText(v, 1) << ' ' << DecimalText(lo, 1) << ' ' << DecimalText(hi, 1) << ' ' << span << ' '
          << MapToPixel(&rv, &rlo, &rhi, span) << '\n';
    }
  }
  // The stream was closed at the end of the block above, so the file is complete before the script
  // reads it. The 405 expected below are the 400 random cases and the 5 corners.
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/map_to_pixel_oracle.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "ok 405\n");
}

TEST_F(DrawCommands, AnEmptyRangeMapsByTheIntegerRuleOfSpecialValues) {
  const BcdReal two = Decimal(2), minusTwo = Decimal(-2), one = Decimal(1);
  EXPECT_EQ(MapToPixel(&two, &one, &one, 318), 2147483647);     // +∞
  // Written as a difference because 2147483648 does not fit an int, so a minus sign in front of it
  // would give a wider type.
  EXPECT_EQ(MapToPixel(&minusTwo, &one, &one, 318), -2147483647 - 1);  // −∞
  EXPECT_EQ(MapToPixel(&one, &one, &one, 318), 0);             // 0 / 0, undefined
  // Drawn there, the point is clipped away.
  FillRect(desktop, 0, 0, 320, 240, 0x0421);
  // A snapshot to show that neither of the two extreme columns wraps round onto the screen.
  const std::vector<uint16_t> before = RootPixels(desktop);
  desktop->SetPixel(MapToPixel(&two, &one, &one, 318), 5, 0x7FFF);
  desktop->SetPixel(MapToPixel(&minusTwo, &one, &one, 318), 5, 0x7FFF);
  EXPECT_EQ(RootPixels(desktop), before);
}

TEST_F(DrawCommands, PointsReadFromListsAndPairsInTheStartingWindow) {
  Owned own;
  // The starting window reaches from −15.9 to 15.9 across and from 10.9 down to −10.9, which makes
  // ten pixels to the unit. The origin is therefore (159, 109), and the point (1, 1) is (169, 99).
  // A list uses up one argument, a pair of numbers two.
  struct Case {
    const char* name;
    std::vector<CalcValue*> args;
    int32_t x, y, used;
  } cases[] = {
      {"origin as two numbers", {own.Real(0), own.Real(0)}, 159, 109, 2},
      {"origin as a list", {own.List({own.Real(0), own.Real(0)})}, 159, 109, 1},
      {"corner as two numbers", {own.Real(159, 1), own.Real(-109, 1)}, 318, 218, 2},
      {"corner as a list", {own.List({own.Real(159, 1), own.Real(-109, 1)})}, 318, 218, 1},
      {"a list before more arguments", {own.List({own.Real(-159, 1), own.Real(109, 1)}), own.Real(7)}, 0, 0, 1},
      {"two numbers before more", {own.Real(1), own.Real(1), own.Real(5)}, 169, 99, 2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The null context slot goes on the end and is left out of the count.
    c.args.push_back(nullptr);
    CalcValue** cursor = c.args.data();
    int32_t count = int32_t(c.args.size()) - 1;
    int32_t x = -1, y = -1;
    EXPECT_EQ(ReadPointArgument(&x, &y, &cursor, &count, 0), 1);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(cursor, c.args.data() + c.used);
    EXPECT_EQ(count, int32_t(c.args.size()) - 1 - c.used);
  }
}

TEST_F(DrawCommands, PointsUseTheCurrentAppsPlotWindow) {
  Owned own;
  // X from 0 to 31.8, Y from -1 to 1: (15.9, 0.5) is the middle across, a quarter down.
  BcdReal block[4] = {Decimal(0), Decimal(318, 1), Decimal(-1), Decimal(1)};
  CAppInstance app;
  app.header.appIndex = 0;
  // The app's state begins with the four bounds, X first. With 0 to 31.8 across, 15.9 lies at 15.9
  // / 31.8 × 318 = 159.
  app.header.state = block;
  core->currentApp = &app;
  std::vector<CalcValue*> args = Args({own.Real(159, 1), own.Real(5, 1)});
  CalcValue** cursor = args.data();
  int32_t count = 2, x = 0, y = 0;
  EXPECT_EQ(ReadPointArgument(&x, &y, &cursor, &count, 0), 1);
  EXPECT_EQ(x, 159);
  EXPECT_EQ(y, 54);  // (0.5 − 1) × 218 / (−1 − 1) = 54.5
  // An app without a plot window (kind 4) leaves the starting window.
  app.header.appIndex = 4;
  // Back to the first argument. The same point now reads in the starting window: x is (15.9 +
  // 15.9) × 10 = 318 and y is (10.9 − 0.5) × 10 = 104.
  cursor = args.data();
  count = 2;
  EXPECT_EQ(ReadPointArgument(&x, &y, &cursor, &count, 0), 1);
  EXPECT_EQ(x, 318);
  EXPECT_EQ(y, 104);
  // The block is a local array, so the app lets go of it before it is destroyed.
  app.header.state = nullptr;
}

// With POINT_PIXELS no window is applied and the fraction is dropped: 37.5 gives 37 and 9.99 gives
// 9, where rounding would give 38 and 10. The two reads follow each other on one cursor, so the
// count goes from 3 to 1 to 0.
TEST_F(DrawCommands, PixelPointsAreTruncatedIntegers) {
  Owned own;
  std::vector<CalcValue*> args = Args({own.Real(375, 1), own.Real(-2), own.List({own.Real(12), own.Real(999, 2)})});
  CalcValue** cursor = args.data();
  int32_t count = 3, x = 0, y = 0;
  EXPECT_EQ(ReadPointArgument(&x, &y, &cursor, &count, POINT_PIXELS), 1);
  EXPECT_EQ(x, 37);
  EXPECT_EQ(y, -2);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ReadPointArgument(&x, &y, &cursor, &count, POINT_PIXELS), 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 9);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cursor, args.data() + 3);
}

// Too few numbers answer 1 and a wrong type answers 0, and in neither case do the cursor and count
// move. An answer of 1 alone therefore does not tell a caller that a point was read.
TEST_F(DrawCommands, PointsThatCannotBeReadLeaveTheCursor) {
  Owned own;
  struct Case {
    const char* name;
    std::vector<CalcValue*> args;
    int32_t answer;
  } cases[] = {
      {"nothing left", {}, 1},
      {"one number", {own.Real(3)}, 1},
      {"one list of three", {own.List({own.Real(1), own.Real(2), own.Real(3)})}, 1},
      {"one list of one", {own.List({own.Real(1)})}, 1},
      {"a text and a number", {own.Text(u"A"), own.Real(2)}, 0},
      {"a list holding a text", {own.List({own.Real(1), own.Text(u"B")})}, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t pixel : {0, POINT_PIXELS}) {
      // A fresh copy for each mode, because the context slot is appended to it.
      std::vector<CalcValue*> args = c.args;
      args.push_back(nullptr);
      CalcValue** cursor = args.data();
      int32_t count = int32_t(c.args.size()), x = -7, y = -7;
      EXPECT_EQ(ReadPointArgument(&x, &y, &cursor, &count, pixel), c.answer);
      EXPECT_EQ(cursor, args.data());
      EXPECT_EQ(count, int32_t(c.args.size()));
    }
  }
}

// ---- DRAWMENU ----

TEST_F(DrawCommands, DrawMenuDrawsAtMostSixLabelsAndFacesForTheRest) {
  Owned own;
  auto t = [&](const char16_t* s) { return own.Text(s); };
  // The picture with six faces and no labels, against which the others are compared key by key.
  const std::vector<uint16_t> none = DrawMenu(Args({}));
  const std::vector<uint16_t> two = DrawMenu(Args({t(u"Go"), t(u"Stop")}));
  const std::vector<uint16_t> six = DrawMenu(Args({t(u"A"), t(u"B"), t(u"C"), t(u"D"), t(u"E"), t(u"F")}));
  const std::vector<uint16_t> eight =
      DrawMenu(Args({t(u"A"), t(u"B"), t(u"C"), t(u"D"), t(u"E"), t(u"F"), t(u"G"), t(u"H")}));
  const std::vector<uint16_t> list = DrawMenu(Args({own.List({t(u"Go"), t(u"Stop")})}));
  // Arguments past the sixth have no effect, and a single list counts as the labels it holds.
  EXPECT_EQ(eight, six);
  EXPECT_EQ(list, two);
  for (int32_t k = 0; k < 6; ++k) {
    // The two pictures have to agree exactly from key 2 on: keys 0 and 1 carry labels and the
    // remaining four are bare faces.
    EXPECT_EQ(SameKey(two, none, k), k >= 2) << "key " << k;
    EXPECT_FALSE(SameKey(six, none, k)) << "key " << k;
  }
  // Only the bar's rows change.
  for (size_t i = 0; i < size_t(219) * 320; ++i) ASSERT_EQ(none[i], 0x1234) << i;
}

TEST_F(DrawCommands, DrawMenuFacesAreTheBarsAndLabelsAreInColour307) {
  Owned own;
  // Over the theme background the faces, separators and all, are the bar's own for a key set
  // without labels (the bar fills that background first).
  const uint16_t background = GetThemeColor();
  const std::vector<uint16_t> none = DrawMenu(Args({}), background);
  // The bar paints over the same background as the command did, or the pixels between the faces
  // would differ.
  ClearScreen(background);
  bar->Paint();
  const std::vector<uint16_t> barFaces = RootPixels(desktop);
  // The pixel at index 219 × 320 = 70080 is the first of the bar's rows, and the comparison runs
  // from there to the end.
  EXPECT_TRUE(std::equal(none.begin() + 219 * 320, none.end(), barFaces.begin() + 219 * 320));
  // The label colour is the theme background, which the light theme's faces share; another colour
  // there shows the label's pixels.
  core->persistent.colours[DRAWMENU_LABEL_COLOUR - THEME_COLOUR_FIRST_ID] = 0x7C00;
  // Both pictures use the same colours and the same fill, so the pixels in which they differ are
  // those of the label.
  const std::vector<uint16_t> plain = DrawMenu(Args({}), COLOUR_WHITE);
  const std::vector<uint16_t> labelled = DrawMenu(Args({own.Text(u"WWW")}), COLOUR_WHITE);
  const uint16_t label = DesktopThemeColour(DRAWMENU_LABEL_COLOUR);
  int32_t exact = 0, changed = 0;
  for (int32_t y = 219; y < 240; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const size_t i = size_t(y) * 320 + x;
      if (labelled[i] == plain[i]) continue;
      ++changed;
      // A glyph's fullest pixels are the label colour, within the one step that blending with a
      // dark face rounds away.
      auto near = [](uint16_t a, uint16_t b) {
        // The three channels have five bits each, at bits 0, 5 and 10. With 0x7C00 as the label
        // colour, a top channel of 30 instead of 31 still counts as near.
        for (int shift : {0, 5, 10})
          if (std::abs(int((a >> shift) & 31) - int((b >> shift) & 31)) > 1) return false;
        return true;
      };
      exact += near(labelled[i], label);
      // Each changed pixel has to lie in columns 1 to 50 and no higher than row 222, so the label
      // stays inside the first key.
      EXPECT_TRUE(x >= 1 && x <= 50 && y >= 219 + 3) << x << "," << y;
    }
  EXPECT_GT(changed, 0);
  EXPECT_GT(exact, 0);
}

TEST_F(DrawCommands, DrawMenuPrintsOtherValuesAndReleasesTheText) {
  Owned own;
  CalcValue* number = own.Real(25, 1);
  CalcValue* list = own.List({own.Real(1), own.Real(2)});
  const std::vector<uint16_t> asText = DrawMenu(Args({own.Text(u"2.5"), own.Text(u"{1,2}")}));
  // Counted after the arguments exist, so a difference can only come from the command, which has
  // to release the texts it makes from the number and the list.
  const ValuePoolCounts before = GetValuePoolCounts();
  const std::vector<uint16_t> asValues = DrawMenu(Args({number, list}));
  EXPECT_TRUE(SameCounts(GetValuePoolCounts(), before));
  const std::vector<uint16_t> empty = DrawMenu(Args({}));
  EXPECT_FALSE(SameKey(asValues, empty, 0));
  EXPECT_FALSE(SameKey(asValues, empty, 1));
  // The number has to look just like the text 2.5. For the list, the checks above ask only that
  // something was drawn.
  EXPECT_TRUE(SameKey(asValues, asText, 0));
}

TEST_F(DrawCommands, DrawMenuPaintsUnderWindowsAndChangesNoRecord) {
  Owned own;
  static const SoftKey key{nullptr, 0, {u'K'}, nullptr, nullptr};
  SoftKeySet set;
  // One key and a state mask that are easy to recognise, so that a change of the bar's record by
  // the command would show.
  set.keys[1] = &key;
  set.stateMask = 0x4;
  bar->SetKeySet(&set, 1);
  const SoftKeySet before = bar->KeySet();
  const size_t saved = bar->SavedSetCount();
  // This window spans rows 200 to 239 and so covers the whole bar. Drawing that respected windows
  // would not reach the screen there.
  Cwindow* cover = NewWindow(desktop, 0, 200, 320, 40);
  Cbitmap* const firstChild = desktop->firstChild;
  const uint32_t childCount = desktop->childCount;
  // Cleared after the window was made, so the pixel tested below can only have been changed by the
  // command.
  ClearScreen(0x1234);
  std::vector<CalcValue*> args = Args({own.Text(u"Run")});
  const CommandEntry* entry = FindCommandEntry(u"DRAWMENU", CommandTable());
  ASSERT_NE(entry, nullptr);
  // Through the language's command.
  CalcValue* answer = entry->run(entry, args.data(), 1);
  // Success is the shared integer 1, which is not on the heap, so the test has nothing to release.
  EXPECT_EQ(answer, SharedSmallInteger(1));
  EXPECT_FALSE(ValueIsHeap(answer));
  EXPECT_NE(desktop->GetPixel(0, 219), 0x1234);  // reached the screen under the covering window
  EXPECT_EQ(desktop->firstChild, firstChild);
  EXPECT_EQ(desktop->childCount, childCount);
  // This compares the key pointers, not what they point to: the bar must hold the very same keys
  // in the same slots.
  EXPECT_EQ(std::memcmp(bar->KeySet().keys, before.keys, sizeof before.keys), 0);
  EXPECT_EQ(bar->KeySet().stateMask, before.stateMask);
  EXPECT_EQ(bar->SavedSetCount(), saved);
  delete cover;
  // Takes back the set installed at the start, once the saved count has been compared.
  bar->PopKeySet(1);

  // Without the window system's body the command is still the undefined native call.
  InstallGraphicsLinks({});
  // The same entry and arguments as before, now without the installed body: the answer is an error
  // value with code 48.
  CalcValue* refused = entry->run(entry, args.data(), 1);
  ASSERT_EQ(ValueTypeOf(refused), VALUE_ERROR);
  EXPECT_EQ(ErrorCodeOf(refused), 48);
  // Unlike the shared integer, the error was made for this call, and the test has to dispose of
  // it.
  ValueDestroyIfUnused(refused);
}

TEST_F(DrawCommands, DrawMenuOverAScreenPicture) {
  Owned own;
  // Fills the colours from table 1, so the picture does not depend on the colours the fixture set
  // up.
  std::copy_n(ThemeColourTable(1), THEME_COLOUR_COUNT, core->persistent.colours);
  core->persistent.themeAccent |= 1;
  // The picture fills the 219 rows above the bar, and the command then draws the bar's rows below
  // it.
  FillRect(desktop, 0, 0, 320, 219, 0x4A52);
  FillRect(desktop, 40, 40, 240, 120, 0x7FE0);
  std::vector<CalcValue*> args =
      Args({own.Text(u"Start"), own.Text(u"Stop"), own.Real(25, 1), own.Text(u"Info"), own.Text(u"Back"), own.Text(u"Quit")});
  RunDrawMenuCommand(args.data(), 6);
  // No pixel is compared here. The test covers that six labels, one of them the number 2.5, can be
  // drawn below a picture and that the screen can be written out.
  EXPECT_EQ(DumpPng(desktop, "u15-drawmenu.png"), "");
}

}  // namespace
