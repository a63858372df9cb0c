// The relation app's Numeric view: the march and the kind rules on their own, then the tables
// over the app's relations on the test desktop, computed to the end: the Edge table of the
// circle, the intercepts of a parabola, the extrema of a fast sine, an intersection, an
// inflection, the Off table's truth, the own points' editing and sorting, the choice of table,
// and an empty window ending every search at once. Expected values are closed forms (√3, √2)
// checked against Python in tests/graphing/oracles/relation_tables.py.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "apps/graphing/implicit/implicitnumviews.h"
#include "apps/graphing/implicit/implicitplotmodel.h"
#include "apps/graphing/implicit/implicitviews.h"
#include "core/power/power.h"
#include "numbers/conversions.h"
#include "platform/mirel/mirel_host.h"
#include "function_test_fixture.h"
#include "relation_app_fixture.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/menubar/softkeys.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "numbers/textmeasure.h"
#include "core/textwriter.h"
#include "tests/numbers/bcd_test_util.h"

namespace {

using namespace implicitapp;

// ---- Without the app ----

TEST(RelationNumKinds, NormalisedAgainstTheCheckedCount) {
  // One request: the kind asked for, how many relations are checked, and the kind that should come
  // out.
  struct Case {
    int32_t kind, checked, normalised;
  };
  // With nothing checked the shown requests end at 512. With one relation checked, 1041 loses its
  // relation digit and becomes 1040, and 2081 falls back to 2049. With three checked the digits 0
  // to 2 are valid, so 1041 and 2081 stay, while 1029 (digit 5) becomes 1024 and 2096 (digit 3)
  // becomes 2049.
  const Case cases[] = {
      {512, 0, 512},          {1024 + 5, 0, 512},      {2049, 0, 512},          {512, 1, 512},
      {1024 + 5, 1, 1024},    {1033, 1, 1024},         {1040 + 1, 1, 1040},     {2048 + 16 * 2 + 1, 1, 2049},
      {2049, 1, 2049},        {2560, 1, 2560},         {2816, 1, 2816},         {3072, 1, 3072},
      {1024 + 5, 3, 1024},    {1033, 3, 1024},         {1040 + 1, 3, 1041},     {2048 + 16 * 2 + 1, 3, 2048 + 33},
      {2048 + 16 * 3, 3, 2049}, {1536, 3, 1536},       {1792, 3, 1792},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalisePoiKind(c.kind, c.checked), c.normalised) << c.kind << " " << c.checked;
}

TEST(RelationNumKinds, DefinitionDigitsAndTracingRows) {
  // The definition number sits in four bits that start at bit 4 * index + 2, here bit 10. The
  // sixteen values cover the whole field: 0 to 8 give '1' to '9', and 9 to 15 share '0', so 8 and
  // 9 are the two sides of the switch.
  for (int32_t v = 0; v < 16; ++v) {
    const uint32_t word = uint32_t(v) << (4 * 2 + 2);
    EXPECT_EQ(DefinitionDigit(word, 2), v <= 8 ? char16_t(u'1' + v) : u'0') << v;
  }
  // The pairs 512/1024 and 1535/1536 lie on either side of the limits between the three choices,
  // so a shifted comparison shows up here.
  EXPECT_EQ(TracingChoice(512), 0);
  EXPECT_EQ(TracingChoice(1024), 1);
  EXPECT_EQ(TracingChoice(1535), 1);
  EXPECT_EQ(TracingChoice(1536), 2);
  EXPECT_EQ(TracingChoice(2049), 2);
}

TEST(RelationNumKinds, PointsOfInterestListAndTheDefinitionKey) {
  // These are the kinds of rows 0 to 4 while one relation is checked. From two relations on, an
  // intersection row is put in at index 2, so 3072 moves from row 4 to row 5 in the check below.
  const int32_t one[5] = {1536, 1792, 2560, 2816, 3072};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(PoiRowKind(i, 1), one[i]);
  // Two relations: the row stands for their intersections; more: the form chooses them.
  EXPECT_EQ(PoiRowKind(2, 2), POI_INTERSECTIONS + 1);
  EXPECT_EQ(PoiRowKind(2, 3), POI_CHOOSE_INTERSECTIONS);
  EXPECT_EQ(PoiRowKind(5, 3), 3072);
  char16_t text[40];
  // The last two numbers are definition indices counted from 0, so index 0 is V1, 2 is V3 and 9 is
  // V0. They matter for the intersection row with two relations; with three the text ends in an
  // ellipsis because the pair is still to be chosen.
  PoiRowText(2, 2, 0, 1, text, 40);
  EXPECT_EQ(std::u16string(text), u"Intersections of V1 and V2");
  PoiRowText(2, 2, 2, 9, text, 40);
  EXPECT_EQ(std::u16string(text), u"Intersections of V3 and V0");
  PoiRowText(2, 3, 0, 1, text, 40);
  EXPECT_EQ(std::u16string(text), u"Intersections of\u2026");
  PoiRowText(2, 1, 0, 0, text, 40);
  EXPECT_EQ(std::u16string(text), u"Horizontal Extrema");
  // The input is a position and a count. Position 0 gives the bare label even with three
  // definitions, 1 of 1 gives a bullet, and otherwise the position's last digit stands before a
  // fraction slash with the count in subscripts, so 10 of 10 starts with 0.
  const std::pair<std::pair<int, int>, std::u16string> keys[] = {
      {{0, 3}, u"Defn"}, {{1, 1}, u"Defn\u2022"}, {{2, 3}, u"Defn2\u2044\u2083"}, {{10, 10}, u"Defn0\u2044\u2081\u2080"}};
  for (const auto& [in, label] : keys) {
    DefinitionKeyText(in.first, in.second, text, 40);
    EXPECT_EQ(std::u16string(text), label);
  }
}

TEST(RelationNumCells, MarkersAndTheValueThatLooksLikeOne) {
  ImpCellStore table;
  // The arguments are first row, row count and column count: the table holds row 4 alone, with
  // columns 0 to 3. Rows keep their absolute numbers, which is why row 3 is outside while row 4
  // reads the first cell.
  table.Layout(4, 1, 4);
  table.cells = {CELL_PENDING, CELL_EMPTY, CELL_INVALID, CellOfValue(-2.0)};
  // The style starts with bits already set, so the cases can tell adding bits from overwriting the
  // word.
  const uint32_t before = 0x3u | TEXT_CENTRE;
  struct Case {
    int32_t row, column;
    const char16_t* text;  // null: a number
    uint32_t style;
  };
  const Case cases[] = {
      {4, 0, u"\u2026", before},
      {4, 1, u"", before},
      {4, 2, u"Error: Invalid object", before | 0x10000000u | 0x200u},
      {4, 3, nullptr, before},
      {3, 1, u"\u2026", before},  // outside the table's rows
      {4, 4, u"\u2026", before},  // outside its columns
  };
  for (const Case& c : cases) {
    // ImpCellText may change the style through the pointer, so each case starts again from the
    // same word.
    uint32_t style = before;
    const char16_t* text = ImpCellText(table, c.row, c.column, &style);
    // A null text is no failure: it says that the cell holds a number and the caller has to format
    // it.
    EXPECT_EQ(text == nullptr, c.text == nullptr) << c.row << " " << c.column;
    if (text && c.text) EXPECT_EQ(std::u16string(text), std::u16string(c.text));
    EXPECT_EQ(style, c.style) << c.row << " " << c.column;
    // The style pointer may be null; the choice between text and number must not depend on it.
    EXPECT_EQ(ImpCellText(table, c.row, c.column, nullptr) == nullptr, c.text == nullptr);
  }
  // 2 + 1 ulp has marker 1's bits: it is kept as a number, one unit further.
  const double twoPlus = std::nextafter(2.0, 3.0);
  // Near 2 one unit in the last place is about 4.4e-16, so a value moved by a unit still lies well
  // within the 1e-14 allowed below, while its bits no longer match a marker.
  const uint64_t cell = CellOfValue(twoPlus);
  EXPECT_FALSE(IsCellMarker(cell));
  EXPECT_NEAR(CellValueOf(cell), 2.0, 1e-14);
  ImpCellStore store;
  // A fresh layout of rows 3 and 4 starts with its cells pending. CELL_EMPTY, by contrast, counts
  // as an answer: once the four cells hold it, nothing is pending.
  store.Layout(3, 2, 2);
  EXPECT_TRUE(store.AnyPending());
  EXPECT_EQ(store.Get(0, 0), CELL_PENDING);  // outside: pending
  for (uint64_t& c : store.cells) c = CELL_EMPTY;
  EXPECT_FALSE(store.AnyPending());
}

// y² − c over [lo, hi] as an interval answer: 1 when the range of y² − c holds 0, else 0.
int32_t SquareMinus(void* context, double lo, double hi) {
  // The march hands the context through untouched, so the caller's double must outlive the calls.
  const double c = *static_cast<double*>(context);
  // The square is monotonic on each side of 0, so its range over the interval comes from the two
  // ends, except that an interval containing 0 has 0 as its lowest value. With c = 3, [-1, 2]
  // gives squares from 0 to 4 and the answer 1; [2, 3] gives 4 to 9 and the answer 0.
  const double a = lo * lo, b = hi * hi;
  const double low = (lo <= 0 && hi >= 0) ? 0 : std::min(a, b);
  const double high = std::max(a, b);
  return low - c <= 0 && high - c >= 0 ? 1 : 0;
}

TEST(RelationNumMarch, PointsInIncreasingOrderThenTheEnd) {
  double c = 3;
  IntervalMarch march;
  // With c = 3 the roots in this range are ±√3, about ±1.7320508. A call to Next goes on from
  // where the last one stopped, so the same march object has to serve the three calls and the
  // negative root comes first.
  march.Begin(-10.9, 10.9);
  double p = 0;
  ASSERT_EQ(march.Next(SquareMinus, &c, &p), MARCH_FOUND);
  EXPECT_NEAR(p, -std::sqrt(3.0), 1e-12);
  ASSERT_EQ(march.Next(SquareMinus, &c, &p), MARCH_FOUND);
  EXPECT_NEAR(p, std::sqrt(3.0), 1e-12);
  // The third call searches the rest of the range, finds no further root and leaves the finished
  // flag set.
  EXPECT_EQ(march.Next(SquareMinus, &c, &p), MARCH_FINISHED);
  EXPECT_TRUE(march.finished);
}

TEST(RelationNumMarch, AnEmptyOrInvertedRangeEndsAtOnce) {
  double c = 3;
  // Three ranges without an inside: inverted, of zero width, and with a NaN bound. Comparisons
  // such as less-than with NaN are false, so the test for an empty range has to catch it too.
  for (auto [lo, hi] : {std::pair{5.0, -5.0}, std::pair{2.0, 2.0}, std::pair{double(NAN), 1.0}}) {
    IntervalMarch march;
    march.Begin(lo, hi);
    double p = 0;
    // Step is used instead of Next because the very first step must already report the end.
    EXPECT_EQ(march.Step(SquareMinus, &c, &p), MARCH_FINISHED) << lo << " " << hi;
  }
}

// ---- In the app ----

class RelationTablesTest : public relationtest::RelationAppTest {
 protected:
  void SetUp() override {
    // The rounding mode is noted once the fixture is up and compared before it is taken down. The
    // mode belongs to the thread, so a test that left it changed would alter the arithmetic of the
    // tests after it.
    RelationAppTest::SetUp();
    mode_ = std::fegetround();
  }
  void TearDown() override {
    EXPECT_EQ(std::fegetround(), mode_);
    RelationAppTest::TearDown();
  }
  // The relations stored into V1, V2 … and checked.
  void Define(const std::vector<std::u16string>& relations) {
    // Relation i goes into the definition named by the digit i + 1, so the list may have at most
    // nine entries. The relation is stored as a quoted string and then checked, since the tables
    // work on checked definitions.
    for (size_t i = 0; i < relations.size(); ++i) {
      const std::u16string n = std::u16string(1, char16_t(u'1' + i));
      Run(u"V" + n + u":=\"" + relations[i] + u"\"");
      Run(u"CHECK(" + n + u")");
    }
  }
  // Every cell computed.
  static void Finish(ABCImpNumView* view) {
    // A new or scrolled view has to lay out its cells before they can be computed. The loop has an
    // upper limit, so a search that never ends fails the assertion below instead of hanging the
    // test run.
    if (view->NeedsRelayout()) view->RelayoutCells(view->firstVisibleRow);
    for (int32_t i = 0; i < 100000 && view->AnyCellsPending(); ++i) view->RunCells(1000);
    ASSERT_FALSE(view->AnyCellsPending());
  }
  // With byRow set this reads along row0 and ignores column; otherwise it goes down the given
  // column from row0. Markers are left out, so the size of the result is the number of values
  // found, and positions in it need not be cell positions.
  static std::vector<double> Column(ABCImpNumView* view, int32_t row0, int32_t rows, int32_t column, bool byRow) {
    std::vector<double> out;
    for (int32_t k = 0; k < rows; ++k) {
      const uint64_t cell = byRow ? view->store.Get(row0, k) : view->store.Get(row0 + k, column);
      if (!IsCellMarker(cell)) out.push_back(CellValueOf(cell));
    }
    return out;
  }
  int mode_ = 0;
};

TEST_F(RelationTablesTest, EdgeTableOfTheCircle) {
  Define({u"X^2+Y^2=4"});
  // With a step of 1, row r stands for the coordinate r, so the expected values follow from the
  // row number: ±2 in row 0 and ±√(4 - 1) = ±√3 in row 1.
  Run(u"NumXStep:=1");
  Run(u"NumYStep:=1");
  // The circle is symmetric in X and Y, so the same numbers hold whichever of the two is the
  // independent variable; the help text is what differs.
  for (bool y : {false, true}) {
    CAutoNumView_Boundary view(0, y);
    Finish(&view);
    const std::vector<double> row0 = Column(&view, 0, STRAT_CELLS, 0, true);
    ASSERT_EQ(row0.size(), 2u) << y;
    EXPECT_NEAR(row0[0], -2, 1e-9);
    EXPECT_NEAR(row0[1], 2, 1e-9);
    const std::vector<double> row1 = Column(&view, 1, STRAT_CELLS, 0, true);
    ASSERT_EQ(row1.size(), 2u);
    EXPECT_NEAR(row1[0], -1.7320508075688772, 1e-9);
    EXPECT_NEAR(row1[1], 1.7320508075688772, 1e-9);
    // In row 3 the other coordinate's square would have to be 4 - 9 = -5, so there is no point.
    // The cell must say empty, not pending, because the search has come to its end.
    EXPECT_TRUE(Column(&view, 3, STRAT_CELLS, 0, true).empty());
    EXPECT_EQ(view.store.Get(3, 0), CELL_EMPTY);
    EXPECT_EQ(std::u16string(view.CellHelpText(0)),
              y ? u"X coordinate of a boundary point of V1" : u"Y coordinate of a boundary point of V1");
  }
}

// An invalid cell asks the painter for the clipped, ellipsis-ended style; the next cell starts plain.
TEST_F(RelationTablesTest, AnInvalidCellIsPaintedInItsOwnStyle) {
  Define({u"X^2+Y^2=4"});
  Run(u"NumXStep:=1");
  CAutoNumView_Boundary view(0, false);
  Finish(&view);
  view.store.cells[0] = CELL_INVALID;  // the first row's first two cells
  view.store.cells[1] = CellOfValue(2.0);
  char16_t buffer[100];
  Utf16TextWriter sink;
  sink.Init(buffer, 100);
  NumViewCellPainter painter;
  painter.Prepare(&view, NumViewTextStyle(&view), &sink);
  // The painter counts rows from the first visible one while the store uses absolute rows. The
  // difference brings it to the first stored row, where the two cells were just replaced.
  painter.StartRow(view.store.firstRow - view.firstVisibleRow, 0, 12);
  painter.cellWidth = 80;
  // The painter's column is one ahead of the data column here: its cell 1 goes with data column 0,
  // and cell 2 with data column 1.
  painter.StartCell(1);
  EXPECT_EQ(std::u16string(view.DataCellText(&painter, 0)), u"Error: Invalid object");
  // StartCell begins with a style of 0, so what remains are exactly the two bits that the invalid
  // marker adds.
  EXPECT_EQ(painter.cellStyle, 0x10000000u | 0x200u);
  painter.StartCell(2);
  EXPECT_EQ(painter.cellStyle, 0u);
  // The number is fitted to 76, which is the cell width of 80 less 4.
  EXPECT_EQ(std::u16string(view.DataCellText(&painter, 1)), std::u16string(FormatNumCell(&view, bcdtest::Num("2"), 76)));
  EXPECT_EQ(painter.cellStyle, 0u);
}

TEST_F(RelationTablesTest, ScrollingKeepsTheRowsFoundAndTheTableWritesItsColumnBack) {
  Define({u"X^2+Y^2=4"});
  Run(u"NumXStep:=0.5");
  {
    CAutoNumView_Boundary view(0, false);
    Finish(&view);
    // The count after the first full search is the measure for the cost of the scroll below.
    const uint64_t all = view.evaluations;
    const uint64_t kept = view.store.Get(2, 0);
    // One row down: 29 rows keep their states and cells, one row is searched anew.
    view.firstVisibleRow += 1;
    ASSERT_TRUE(view.NeedsRelayout());
    view.RelayoutCells(view.firstVisibleRow);
    // Cells are addressed by absolute row, so row 2 must still hold the same bits after the
    // relayout, although its place in the store has moved.
    EXPECT_EQ(view.store.Get(2, 0), kept);
    int32_t pendingRows = 0;
    // A row whose first cell is pending has not been searched yet; only the row that scrolled into
    // the table may be in that state.
    for (int32_t r = view.store.firstRow; r < view.store.firstRow + view.store.rows; ++r)
      pendingRows += view.store.Get(r, 0) == CELL_PENDING ? 1 : 0;
    EXPECT_EQ(pendingRows, 1);
    Finish(&view);
    // One row in thirty is about 3 percent of the work, so a tenth leaves room for rows of unequal
    // cost but would catch a table that starts over.
    EXPECT_LT(view.evaluations - all, all / 10);
  }
  // The variables are read after the view's scope has ended. Row 1 is the first visible row by
  // then, and 1 * 0.5 gives .5.
  EXPECT_EQ(Run(u"NumXStart"), ".5");  // the first row shown
  EXPECT_EQ(Run(u"NumXStep"), ".5");
}

TEST_F(RelationTablesTest, InterceptsOfAParabola) {
  Define({u"Y=X^2-1"});
  // The flag chooses the axis: false looks for X² - 1 = 0, which gives -1 and 1, and true takes X
  // = 0, which gives the single value -1.
  CAutoNumView_Intercepts x(false);
  Finish(&x);
  const std::vector<double> xs = Column(&x, 0, STACK_ROWS, 0, false);
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_NEAR(xs[0], -1, 1e-9);
  EXPECT_NEAR(xs[1], 1, 1e-9);
  EXPECT_EQ(x.FilledRows(), 2);
  EXPECT_EQ(std::u16string(x.CellHelpText(0)), u"X coordinate of X-intercept of V1");
  CAutoNumView_Intercepts y(true);
  Finish(&y);
  const std::vector<double> ys = Column(&y, 0, STACK_ROWS, 0, false);
  ASSERT_EQ(ys.size(), 1u);
  EXPECT_NEAR(ys[0], -1, 1e-9);
}

TEST_F(RelationTablesTest, ThirtyExtremaOfAFastSineNoTwoAlike) {
  // The extrema lie π/10, about 0.314, apart, so neighbours are close together while maxima share
  // the height 1 and minima the height -1.
  Define({u"Y=SIN(10*X)"});
  CAutoNumView_Extrema view(true);
  Finish(&view);
  const std::vector<double> xs = Column(&view, 0, STACK_ROWS, 0, false);
  const std::vector<double> ys = Column(&view, 0, STACK_ROWS, 1, false);
  ASSERT_EQ(xs.size(), 30u);
  ASSERT_EQ(ys.size(), 30u);
  // The comparison uses the search's own coordinates, not the cell values, because DUPLICATE_UNITS
  // is measured in them.
  const ABCImpNumView_XYStackBase::Search& s = view.searches[0];
  for (size_t i = 0; i < xs.size(); ++i) {
    EXPECT_NEAR(std::fabs(ys[i]), 1, 1e-6) << xs[i];
    // Each pair is compared once, 435 pairs for 30 points. Two points are alike only when both
    // coordinates are close; extrema of equal height at different X are separate points.
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(std::fabs(s.xs[i] - s.xs[j]) <= DUPLICATE_UNITS && std::fabs(s.ys[i] - s.ys[j]) <= DUPLICATE_UNITS);
  }
  EXPECT_EQ(std::u16string(view.CellHelpText(0)), u"Horizontal extremum of V1");
}

TEST_F(RelationTablesTest, IntersectionAndInflectionPoints) {
  Define({u"X^2+Y^2=4", u"Y=X", u"Y=X^3"});
  // The arguments are indices, so this crosses V1 with V2 and leaves V3 out although it is
  // checked. On Y = X the circle becomes 2X² = 4, hence X = Y = ±√2.
  CAutoNumView_Intersections cross(0, 1);
  Finish(&cross);
  // A set makes the comparison independent of the order in which the points are found. Scaling by
  // 1e6 and rounding turns √2 into 1414214, so small numerical errors do not matter.
  std::set<std::pair<long, long>> points;
  for (int32_t r = 0; r < STACK_ROWS; ++r)
    if (!IsCellMarker(cross.store.Get(r, 0)))
      points.insert({std::lround(CellValueOf(cross.store.Get(r, 0)) * 1e6), std::lround(CellValueOf(cross.store.Get(r, 1)) * 1e6)});
  const std::set<std::pair<long, long>> expected = {{-1414214, -1414214}, {1414214, 1414214}};
  EXPECT_EQ(points, expected);
  EXPECT_EQ(std::u16string(cross.CellHelpText(0)), u"Intersection point of V1 and V2");

  // With V1 and V2 unchecked the view works on V3 alone. The second derivative of X^3 is 6X, which
  // changes sign just at the origin.
  Run(u"UNCHECK(1)");
  Run(u"UNCHECK(2)");
  CAutoNumView_Inflections bend;
  Finish(&bend);
  EXPECT_NEAR(CellValueOf(bend.store.Get(0, 0)), 0, 1e-6);
  EXPECT_NEAR(CellValueOf(bend.store.Get(0, 1)), 0, 1e-6);
}

TEST_F(RelationTablesTest, AnEmptyWindowEndsEverySearchAtOnce) {
  Define({u"Y=X^2-1"});
  // Setting both ends to 3 leaves a window of zero width.
  for (const char16_t* window : {u"Xmin:=3", u"Xmax:=3"}) Run(window);
  CAutoNumView_Intercepts x(false);
  Finish(&x);
  // A count of 0 shows that the search was never started, which is stronger than finding nothing.
  EXPECT_EQ(x.evaluations, 0u);
  EXPECT_EQ(x.store.Get(0, 0), CELL_EMPTY);
  CAutoNumView_Extrema e(true);
  Finish(&e);
  EXPECT_EQ(e.evaluations, 0u);
  Run(u"Xmax:=-3");  // inverted
  // With Y independent this table looks for X coordinates, so it is the inverted X range, from 3
  // to -3, that ends its rows.
  CAutoNumView_Boundary b(0, true);
  Finish(&b);
  EXPECT_EQ(b.evaluations, 0u);
  EXPECT_FALSE(b.TimerRunning());
}

TEST_F(RelationTablesTest, TheOffTableSaysWhereTheDiscHolds) {
  Define({u"X^2+Y^2<4"});
  Run(u"NumXStep:=1");
  Run(u"NumYStep:=1");
  CAutoNumView_Off view;
  // With both steps at 1, row r is the point (r, r).
  for (int32_t r = 0; r < 4; ++r) {
    BcdReal x{}, y{};
    ASSERT_TRUE(view.RowPoint(r, &x, &y));
    // (r, r): r² + r² < 4 only for r = 0 and 1.
    EXPECT_EQ(view.Satisfies(0, x, y), 2 * r * r < 4 ? 1 : 0) << r;
  }
  // Zoomed in (factor 4) about row 2: both columns keep (2, 2) there, then step by 0.25.
  view.selectedRow = 2;
  // The row that is selected stays where it is on the screen, so it is still found two rows below
  // the first visible one after the zoom.
  ASSERT_TRUE(view.Zoom(NUM_ZOOM_IN));
  for (int32_t k : {0, 1}) {
    BcdReal x{}, y{};
    ASSERT_TRUE(view.RowPoint(view.firstVisibleRow + 2 + k, &x, &y));
    EXPECT_EQ(functiontest::Narrow(FormatNumCell(&view, x, 200)), k ? "2.25" : "2") << k;
    EXPECT_EQ(functiontest::Narrow(FormatNumCell(&view, y, 200)), k ? "2.25" : "2") << k;
  }
  view.Zoom(NUM_ZOOM_UNDO);
  // The help line of a relation cell.
  view.selectedColumn = 1;
  // These lines rely on the undo above, which brings back the step of 1: row 1 is (1, 1) with 2 <
  // 4, and row 2 is (2, 2) with 8 ≥ 4.
  for (auto [row, line] : {std::pair{1, u"True; (1,1) satisfies V1"}, std::pair{2, u"False; (2,2) does not satisfy V1"}}) {
    view.selectedRow = row;
    EXPECT_EQ(std::u16string(view.SelectedCellEchoText(view.CellPainter())), line);
  }
}

TEST_F(RelationTablesTest, OwnPointsTypedAndSorted) {
  Define({u"X^2+Y^2<4"});
  Run(u"NumType:=1");
  CBYONumView view;
  view.selectedColumn = -1;  // X of row 1
  // The cursor walks through a point as it is typed: column -1 is X, 0 is Y, and after Y it goes
  // to the X of the next row. The assertions below follow it from one to the other.
  ASSERT_TRUE(view.StoreOwnValue(IntToBcdValue(3)));
  EXPECT_EQ(view.selectedColumn, 0);  // then its Y
  ASSERT_TRUE(view.StoreOwnValue(IntToBcdValue(1)));
  EXPECT_EQ(view.selectedColumn, -1);
  EXPECT_EQ(view.firstVisibleRow + view.selectedRow, 1);
  // The row after the last: a point (x, 0).
  ASSERT_TRUE(view.StoreOwnValue(IntToBcdValue(1)));
  BcdReal x{}, y{};
  ASSERT_TRUE(view.RowPoint(1, &x, &y));
  EXPECT_EQ(BcdToInt64(&x), 1);
  EXPECT_EQ(BcdToInt64(&y), 0);
  view.SyncPaintState();
  view.selectedColumn = 1;
  view.selectedRow = 1;
  EXPECT_EQ(std::u16string(view.SelectedCellEchoText(view.CellPainter())), u"True; (1,0) satisfies V1");
  char16_t shown[80];
  view.SelectedText(shown, 80);
  EXPECT_EQ(std::u16string(shown), u"True; (1,0) satisfies V1");
  view.selectedColumn = -1;
  // The argument 1 sorts upwards and 0 downwards. The points are (3, 1) and (1, 0), so X in the
  // first row is 1 and then 3.
  ASSERT_TRUE(view.SortRows(1));
  ASSERT_TRUE(view.RowPoint(0, &x, &y));
  EXPECT_EQ(BcdToInt64(&x), 1);
  ASSERT_TRUE(view.SortRows(0));
  ASSERT_TRUE(view.RowPoint(0, &x, &y));
  EXPECT_EQ(BcdToInt64(&x), 3);
  // The last sort leaves (3, 1) in row 0, and 9 + 1 = 10 is not below 4.
  EXPECT_EQ(view.Satisfies(0, x, y), 0);
  // Rows inserted and deleted reach the state block at once (its array is the view's).
  const void* state = CAppInstance::State(app_);
  view.firstVisibleRow = view.selectedRow = 0;
  ASSERT_TRUE(view.InsertOwnRow());
  // The word counts single numbers, two for each point: three rows give 6 after the insertion, and
  // one row gives 2 after the two deletions. The pointer is compared again each time because
  // changing the number of rows may move the array.
  EXPECT_EQ(StateWordAt(state, 264 + 92), 6u);
  EXPECT_EQ(StatePointer(state, 264 + 96), view.xColumn.ownValues);
  ASSERT_TRUE(view.DeleteOwnRow());
  ASSERT_TRUE(view.DeleteOwnRow());
  EXPECT_EQ(StateWordAt(state, 264 + 92), 2u);
  EXPECT_EQ(StatePointer(state, 264 + 96), view.xColumn.ownValues);
  // Both deletions happen at the top, where the inserted row and (3, 1) stood, so (1, 0) is the
  // point that remains.
  EXPECT_EQ(Run(u"NumIndep"), "{[1,0]}");
}

TEST_F(RelationTablesTest, TheKindChoosesTheTable) {
  Define({u"X^2+Y^2=4"});
  // OpenAutoNumView makes its tables through the installed services, so they have to be in place
  // first.
  InstallImplicitNumViews();
  struct Case {
    int32_t kind, stored;
    bool (*is)(ABCNumView*);
  };
  // With one relation checked, 1029 and 1041 lose their relation digits before they are stored.
  // Kind 2049 still opens the intersection table, but there is no second relation to cross with,
  // so its cells read as invalid.
  const Case cases[] = {
      {512, 512, [](ABCNumView* v) { return dynamic_cast<CAutoNumView_Off*>(v) != nullptr; }},
      {1029, 1024, [](ABCNumView* v) { auto* b = dynamic_cast<CAutoNumView_Boundary*>(v); return b && !b->yIndependent; }},
      {1041, 1040, [](ABCNumView* v) { auto* b = dynamic_cast<CAutoNumView_Boundary*>(v); return b && b->yIndependent; }},
      {1792, 1792, [](ABCNumView* v) { auto* i = dynamic_cast<CAutoNumView_Intercepts*>(v); return i && i->yIntercepts; }},
      {2049, 2049, [](ABCNumView* v) { auto* i = dynamic_cast<CAutoNumView_Intersections*>(v); return i && i->store.Get(0, 0) == CELL_INVALID; }},
      {2560, 2560, [](ABCNumView* v) { auto* e = dynamic_cast<CAutoNumView_Extrema*>(v); return e && e->horizontal; }},
      {2816, 2816, [](ABCNumView* v) { auto* e = dynamic_cast<CAutoNumView_Extrema*>(v); return e && !e->horizontal; }},
      {3072, 3072, [](ABCNumView* v) { return dynamic_cast<CAutoNumView_Inflections*>(v) != nullptr; }},
  };
  for (const Case& c : cases) {
    OpenAutoNumView(c.kind);
    auto* view = dynamic_cast<ABCNumView*>(core->numWindow);
    ASSERT_NE(view, nullptr) << c.kind;
    EXPECT_TRUE(c.is(view)) << c.kind;
    // The state keeps the normalised kind. The request has to be normalised before it is compared
    // with it: 1029 asked for a second time must match the stored 1024, or the table would be
    // rebuilt.
    EXPECT_EQ(ImpModeWord(), c.stored);
    // The same kind again keeps the table.
    OpenAutoNumView(c.kind);
    EXPECT_EQ(core->numWindow, view);
  }
  // A switch keeps the three display bits and the selected column.
  auto* old = dynamic_cast<ABCNumView*>(core->numWindow);
  // The mask is cleared before two of its bits are set, so the check below also notices if the
  // third one appears during the switch.
  old->flags = (old->flags & ~AUTO_VIEW_SELECTION_MASK) | NUMVIEW_TEXT_LARGE | NUMVIEW_COLUMN_ECHO;
  old->SelectColumn(1);
  OpenAutoNumView(1536);
  auto* next = dynamic_cast<CAutoNumView_Intercepts*>(core->numWindow);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->flags & AUTO_VIEW_SELECTION_MASK, NUMVIEW_TEXT_LARGE | NUMVIEW_COLUMN_ECHO);
  EXPECT_EQ(next->selectedColumn, 1);
  // The window is owned through the global pointer, so it is cleared together with the deletion to
  // leave nothing dangling for the fixture or the next test.
  delete core->numWindow;
  core->numWindow = nullptr;
}

// A cell is in the table between its first row and the rows after it and below the column count,
// both counts read as bytes.
TEST(RelationNumCells, CellsInTheTable) {
  struct Case {
    int32_t first, rows, columns, row, column;
    bool in;
  };
  // Rows run from first to first + rows - 1, so with 5 and 30 row 34 is in and row 35 is out. A
  // row count of 258 has the low byte 2, which admits row 1 but not row 2, and 257 columns count
  // as 1.
  const Case cases[] = {
      {5, 30, 10, 5, 0, true},   {5, 30, 10, 34, 9, true},  {5, 30, 10, 35, 0, false}, {5, 30, 10, 4, 0, false},
      {5, 30, 10, 6, 10, false}, {5, 30, 10, 6, -1, false}, {0, 0, 10, 0, 0, false},   {0, 256 + 2, 3, 1, 0, true},
      {0, 256 + 2, 3, 2, 0, false}, {0, 4, 256 + 1, 0, 0, true}, {0, 4, 256 + 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    // The fields are set directly and no cells are allocated, so counts above 255 stay as given
    // and only the range check is exercised.
    ImpCellStore table;
    table.firstRow = c.first, table.rows = c.rows, table.columns = c.columns;
    EXPECT_EQ(ImpCellInTable(table, c.row, c.column), c.in) << c.first << " " << c.rows << " " << c.columns << " " << c.row
                                                             << " " << c.column;
  }
}

// The Off table's relation at points: X and Y bound to the point, the value 1 where the disc holds
// (the diagonal points of the Python oracle's Off table, and two off it).
TEST_F(RelationTablesTest, ARelationEvaluatedAtAPoint) {
  Define({u"X^2+Y^2<4"});
  CAutoNumView_Off view;
  struct Case {
    int32_t x, y;
    bool holds;
  };
  const Case cases[] = {{0, 0, true}, {1, 1, true}, {2, 2, false}, {3, 3, false}, {3, 0, false}, {-1, 1, true}};
  for (const Case& c : cases) {
    BcdReal out{};
    EvalHolder holder{};
    EvaluateAtXY(&out, &view.columns, 0, IntToBcdValue(c.x), IntToBcdValue(c.y), &holder);
    // The evaluation fills the holder with a context when it needs one, so it is destroyed only if
    // the flag says it exists.
    if (holder.initialised) CEvalContext::Destroy(&holder.context);
    EXPECT_EQ(BcdToInt64(&out), c.holds ? 1 : 0) << c.x << "," << c.y;
  }
  // The bound values are the point's: X*10+Y at (2, 3).
  Run(u"V2:=\"X*10+Y\"");
  // V2 has to be checked before the next view is made, because index 1 refers to the second entry
  // of that view's own list.
  Run(u"CHECK(2)");
  CAutoNumView_Off both;
  BcdReal out{};
  EvalHolder holder{};
  EvaluateAtXY(&out, &both.columns, 1, IntToBcdValue(2), IntToBcdValue(3), &holder);
  if (holder.initialised) CEvalContext::Destroy(&holder.context);
  // The factor 10 tells the two variables apart: 2 * 10 + 3 is 23, while swapped bindings would
  // give 32.
  EXPECT_EQ(BcdToInt64(&out), 23);
  // Outside the list: undefined.
  EvaluateAtXY(&out, &both.columns, 2, IntToBcdValue(2), IntToBcdValue(3), &holder);
  // The result still held 23 from the call before, so the test also shows that an index outside
  // the list overwrites it.
  EXPECT_TRUE(BcdIsUndefined(&out));
}

// "(x,y)" fitted to a width: the parts keep their full texts while they fit; when y takes half or
// more of the room x gets at most half, else x gets what y leaves; the widths add up.
TEST_F(RelationTablesTest, APointWrittenIntoAWidth) {
  InstallFontServices();  // numbers are fitted by the fonts' widths
  CAutoNumView_Off view;
  const uint32_t style = NumViewTextStyle(&view);
  // Texts are measured at the view's own text size and without a practical width limit, so that
  // the widths can be compared with those used for fitting.
  auto width = [&](const std::u16string& t) {
    int32_t w = 0;
    MeasureText(nullptr, t.c_str(), &w, nullptr, int32_t((style & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT), INT32_MAX,
                INT32_MAX, 0, 0, 0);
    return w;
  };
  // The width of 255 is wide enough to give the uncut text against which the fitted parts are
  // compared.
  auto full = [&](const char* v) { return std::u16string(FormatNumCell(&view, bcdtest::Num(v), 255)); };
  struct Case {
    const char *x, *y;
    int32_t width;
    bool xFull, yFull;
  };
  // The cases are both parts fitting, a long X beside a short Y, a short X beside a long Y, and
  // two long parts in a narrow and in a wide cell.
  const Case cases[] = {
      {"1.23456789012", "-2.5", 300, true, true},     {"1.23456789012", "-2.5", 70, false, true},
      {"1.5", "9.87654321098", 70, true, false},      {"1.23456789012", "9.87654321098", 90, false, false},
      {"1.23456789012", "9.87654321098", 300, true, true},
  };
  // The bracket width includes the comma, so subtracting it leaves the room for the two numbers
  // alone.
  const int32_t brackets = BracketWidth(style);
  EXPECT_EQ(brackets, width(u"(") + width(u",") + width(u")"));
  for (const Case& c : cases) {
    char16_t buffer[100];
    Utf16TextWriter sink;
    sink.Init(buffer, 100);
    // The return value is the room left over after both parts; it is checked against the measured
    // widths below.
    const int32_t left = PairCellText(&sink, &view, bcdtest::Num(c.x), bcdtest::Num(c.y), c.width);
    const std::u16string text(buffer);
    ASSERT_GE(text.size(), 5u);
    ASSERT_EQ(text.front(), u'(');
    ASSERT_EQ(text.back(), u')');
    const size_t comma = text.find(u',');
    // The parts are cut out between the brackets and the comma. For "(1.5,9)" the comma is at 4
    // and the size is 7, so X is the 3 characters from 1 and Y the 7 - 4 - 2 = 1 character from 5.
    const std::u16string a = text.substr(1, comma - 1), b = text.substr(comma + 1, text.size() - comma - 2);
    const int32_t available = c.width - brackets, wa = width(a), wb = width(b);
    EXPECT_EQ(left, available - wa - wb) << c.x << " " << c.y << " " << c.width;
    EXPECT_EQ(a == full(c.x), c.xFull) << c.x << " " << c.width;
    EXPECT_EQ(b == full(c.y), c.yFull) << c.y << " " << c.width;
    const int32_t fy = width(full(c.y));
    // This is the rule for X worked out separately. With 60 available, a Y that needs 40 leaves X
    // at most 30, and a Y that needs 20 leaves it 40. The measured width may be smaller, since
    // digits are dropped whole.
    const int32_t xShare = fy >= available / 2 ? std::min(available / 2, width(full(c.x))) : available - fy;
    EXPECT_LE(wa, std::max(xShare, 0)) << c.x << " " << c.width;
  }
  // The measuring service is global, so it is taken out again for the tests that run afterwards.
  InstallTextMeasure(nullptr);
}

// "Tracing", "Edge": with one relation the Y-independent Edge table at once; with two the list of
// the relations, whose second row gives the Edge table of V2.
TEST_F(RelationTablesTest, TracingsEdgeChoice) {
  InstallImplicitNumViews();
  for (int32_t relations : {1, 2}) {
    Define(relations == 1 ? std::vector<std::u16string>{u"X^2+Y^2=4"}
                          : std::vector<std::u16string>{u"X^2+Y^2=4", u"Y=X^2-1"});
    // Both rounds start from the Off table, so the chooser must open on its first row.
    OpenAutoNumView(POI_OFF);
    auto* view = dynamic_cast<ABCImpNumView*>(core->numWindow);
    ASSERT_NE(view, nullptr);
    const SoftKey* tracing = ImpNumViewKeys(view)->keys[1];
    tracing->action(tracing, 1);
    auto* chooser = dynamic_cast<CChoose2*>(desktop->GetFocus(0));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Selection(), 0);  // Off
    chooser->PickIndex(1);
    // With two relations the first choice only opens a second list. The stored kind must stay at
    // Off until a relation has been picked from it.
    if (relations == 2) {
      auto* list = dynamic_cast<CChoose2*>(desktop->GetFocus(0));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->Count(), 2);
      EXPECT_EQ(ImpModeWord(), POI_OFF);
      list->PickIndex(1);
    }
    EXPECT_EQ(ImpModeWord(), relations == 1 ? POI_EDGE_Y : POI_EDGE_X + 1) << relations;
    EXPECT_NE(dynamic_cast<CAutoNumView_Boundary*>(core->numWindow), nullptr);
    delete core->numWindow;
    core->numWindow = nullptr;
  }
}

// The constructors' arguments as a recording double sees them, over the app's own constructors.
std::vector<std::string> gMade;
// The doubles capture nothing and reach the real constructors through this global.
AutoNumViewServices gReal;

// The table opened for each kind with 0, 1 and 3 relations checked: the normalised kind stored in
// byte 448 and the constructor called with its argument; the same kind twice makes nothing.
TEST_F(RelationTablesTest, TheConstructorEachKindCalls) {
  Define({u"X^2+Y^2=4", u"Y=X^2-1", u"Y=X"});
  // The real services are copied before the doubles are installed; copied later, the doubles would
  // end up calling themselves.
  gReal = ImplicitNumViewServices();
  AutoNumViewServices s = gReal;
  // A double notes its argument and then calls the real constructor, so the switch goes on with a
  // genuine table.
  s.createBoundary = [](int32_t a) { gMade.push_back("boundary " + std::to_string(a)); return gReal.createBoundary(a); };
  s.createIntercepts = [] { gMade.push_back("intercepts"); return gReal.createIntercepts(); };
  s.createIntersections = [] { gMade.push_back("intersections"); return gReal.createIntersections(); };
  s.createExtrema = [](uint32_t f) { gMade.push_back("extrema " + std::to_string(f)); return gReal.createExtrema(f); };
  s.createInflections = [] { gMade.push_back("inflections"); return gReal.createInflections(); };
  s.createOff = [] { gMade.push_back("off"); return gReal.createOff(); };
  InstallAutoNumViewServices(s);
  const int32_t kinds[9] = {512, 1024 + 5, 1033, 1040 + 1, 2048 + 16 * 2 + 1, 2049, 2560, 2816, 3072};
  struct Row {
    int32_t checked;
    int32_t stored[9];
    const char* made[9];
  };
  // The boundary argument is the relation index, with 16 added for the kinds from 1024 on and not
  // for those from 1040 on: 1041 with three relations gives 1. Extrema get 16777216, a single bit,
  // for 2560 and 0 for 2816.
  const Row rows[] = {
      {0, {512, 512, 512, 512, 512, 512, 512, 512, 512}, {"off", "off", "off", "off", "off", "off", "off", "off", "off"}},
      {1,
       {512, 1024, 1024, 1040, 2049, 2049, 2560, 2816, 3072},
       {"off", "boundary 16", "boundary 16", "boundary 0", "intersections", "intersections", "extrema 16777216",
        "extrema 0", "inflections"}},
      {3,
       {512, 1024, 1024, 1041, 2081, 2049, 2560, 2816, 3072},
       {"off", "boundary 16", "boundary 16", "boundary 1", "intersections", "intersections", "extrema 16777216",
        "extrema 0", "inflections"}},
  };
  for (const Row& r : rows) {
    // The first r.checked relations are checked and the others unchecked, so no state is carried
    // over from the row before.
    for (int32_t k = 1; k <= 3; ++k) Run((k <= r.checked ? u"CHECK(" : u"UNCHECK(") + std::u16string(1, char16_t(u'0' + k)) + u")");
    for (int32_t i = 0; i < 9; ++i) {
      // From another table, so that every kind makes one.
      SetImpModeWord(i == 0 ? 1536 : 512);
      delete core->numWindow;
      core->numWindow = nullptr;
      gMade.clear();
      CreateAutoNumView(kinds[i]);
      EXPECT_EQ(ImpModeWord(), r.stored[i]) << r.checked << " " << kinds[i];
      EXPECT_EQ(gMade, std::vector<std::string>{r.made[i]}) << r.checked << " " << kinds[i];
      gMade.clear();
      // The stored kind already equals the normalised request and a window exists, so no
      // constructor may be called, even for requests such as 1029 that differ from what was
      // stored.
      CreateAutoNumView(kinds[i]);
      EXPECT_TRUE(gMade.empty()) << r.checked << " " << kinds[i];
    }
  }
  delete core->numWindow;
  core->numWindow = nullptr;
  // This replaces the recording doubles with the app's own services for the tests that follow.
  InstallImplicitNumViews();
}

// The Edge table on a clock that moves 1 ms per interval evaluation.
class TimedEdge : public CAutoNumView_Boundary {
 public:
  using CAutoNumView_Boundary::CAutoNumView_Boundary;
  // The clock moves by the evaluation and not by real time, so the length of a tick depends on the
  // work done and the test gives the same result on a slow or a fast machine.
  int32_t EvaluateBox(IaProgram* p, double xl, double xu, double yl, double yu) override {
    mirel::host::AdvanceClock(1);
    return CAutoNumView_Boundary::EvaluateBox(p, xl, xu, yl, yu);
  }
};

TEST_F(RelationTablesTest, BackgroundTicksAreShortVisibleCellsComeFirstNothingIsSearchedTwice) {
  Define({u"X^2+Y^2=4"});
  Run(u"NumXStep:=0.25");
  TimedEdge once(0, false);
  Finish(&once);
  // This is the reference count, from a run in slices of 1000 ms; the same table is then computed
  // in short ticks.
  const uint64_t inOneGo = once.evaluations;

  TimedEdge view(0, false);
  // The layout is made by hand because Finish is not used here, and the visible extent is read
  // after it.
  view.RelayoutCells(view.firstVisibleRow);
  const int32_t visibleRows = view.VisibleRows();
  const int32_t visibleColumns = view.paintState.visibleDataColumns;
  uint32_t lastRepaint = 0;
  int32_t ticks = 0;
  while (view.AnyCellsPending() && ticks < 100000) {
    // The flag is cleared before each tick, so finding it set afterwards means that this tick
    // asked for the repaint.
    view.flags &= ~WINDOW_REDRAW;
    const uint32_t before = GetTickMs();
    view.RunCells(TICK_MS);
    const uint32_t now = GetTickMs();
    ++ticks;
    // A tick ends with the evaluation that passes 20 ms.
    EXPECT_LE(now - before, TICK_MS + 1);
    // The spacing applies while cells are still pending; the repaint at the end may follow the
    // previous one at once. A lastRepaint of 0 means that there has been none yet.
    if ((view.flags & WINDOW_REDRAW) && view.AnyCellsPending()) {
      if (lastRepaint) EXPECT_GE(now - lastRepaint, PARTIAL_REPAINT_MS);
      lastRepaint = now;
    }
    // Nothing outside the visible rectangle before all of it.
    bool outsideDone = false, visiblePending = false;
    for (int32_t r = view.store.firstRow; r < view.store.firstRow + view.store.rows; ++r)
      for (int32_t c = 0; c < view.store.columns; ++c) {
        const bool visible = r >= view.firstVisibleRow && r < view.firstVisibleRow + visibleRows && c < visibleColumns;
        const bool pending = view.store.Get(r, c) == CELL_PENDING;
        if (visible && pending) visiblePending = true;
        // A row's march that ends empties the rest of its row: only found values count.
        if (!visible && !IsCellMarker(view.store.Get(r, c))) outsideDone = true;
      }
    EXPECT_FALSE(outsideDone && visiblePending) << ticks;
  }
  // Without this check a run that finished in a tick or two would prove little about the order or
  // the splitting.
  EXPECT_GT(ticks, 10);
  // Equal counts show that a march interrupted by the end of a tick goes on where it stopped and
  // repeats no evaluation.
  EXPECT_EQ(view.evaluations, inOneGo);
}

TEST_F(RelationTablesTest, TheTimerRunsWithTheFocusAndStopsWhenAllIsFound) {
  Define({u"Y=X^2-1"});
  CAutoNumView_Intercepts view(false);
  desktop->SetFocus(&view);
  view.StartTimer();
  EXPECT_TRUE(view.TimerRunning());
  desktop->SetFocus(nullptr);
  EXPECT_FALSE(view.TimerRunning());
  const uint64_t before = view.evaluations;
  for (int i = 0; i < 5; ++i) {
    // The clock moves and the app is served as usual, but without the focus no evaluation may be
    // added.
    Advance(5);
    Service();
  }
  EXPECT_EQ(view.evaluations, before);
  desktop->SetFocus(&view);
  // Getting the focus back restarts the timer without another call to StartTimer, because cells
  // are still pending.
  EXPECT_TRUE(view.TimerRunning());
  for (int i = 0; i < 200 && view.AnyCellsPending(); ++i) {
    Advance(5);
    Service();
  }
  EXPECT_FALSE(view.AnyCellsPending());
  EXPECT_FALSE(view.TimerRunning());
  // The view is a local object, so the desktop has to let go of it before it is destroyed.
  desktop->SetFocus(nullptr);
}

// NumIndep holds the own table's points: vectors [x, y] only, count 2 per point.
TEST_F(RelationTablesTest, NumIndepTakesPointsOnly) {
  EXPECT_EQ(Run(u"NumIndep:={[1,2],[3,4]}"), "{[1,2],[3,4]}");
  EXPECT_EQ(Run(u"NumIndep"), "{[1,2],[3,4]}");
  EXPECT_EQ(StateWordAt(CAppInstance::State(app_), 264 + 92), 4u);
  // Refused are a vector of three, bare numbers, a complex component and a value that is no list.
  // After the four attempts the old points must still be there.
  for (const char16_t* refused : {u"NumIndep:={[1,2,3]}", u"NumIndep:={1,2}", u"NumIndep:={[1,2+i]}", u"NumIndep:=5"})
    EXPECT_EQ(Run(refused), "error 24") << functiontest::Narrow(refused);  // Invalid input
  EXPECT_EQ(Run(u"NumIndep"), "{[1,2],[3,4]}");
  // The own table shows them.
  CBYONumView view;
  BcdReal x{}, y{};
  // Rows count from 0, so row 1 is the second point; row 2 has none and RowPoint returns false.
  ASSERT_TRUE(view.RowPoint(1, &x, &y));
  EXPECT_EQ(BcdToInt64(&x), 3);
  EXPECT_EQ(BcdToInt64(&y), 4);
  EXPECT_FALSE(view.RowPoint(2, &x, &y));
  EXPECT_EQ(Run(u"NumIndep:={}"), "{}");
  EXPECT_EQ(Run(u"NumIndep"), "{}");
}

}  // namespace
