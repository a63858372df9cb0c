// The relation conditions over the interval interpreter (tangents, inflections, errors), the
// builders' error propagation, and the axis search ranges against a decimal transcription.
#include <gtest/gtest.h>

#include <fstream>

#include "apps/framework/implicit/relationconditions.h"
#include "apps/framework/implicit/searchranges.h"
#include "implicit_program_support.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/valueconversions.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"

namespace {

using implicittest::ProgramTest;

// Fixture for programs built from relations. Whatever a test passes through Keep is deleted at the
// end, even when an assertion leaves the test early.
class RelationConditionTest : public ProgramTest {
 protected:
  // The programs go first, while whatever the base fixture set up for them is still there; the
  // base teardown has to stay last.
  void TearDown() override {
    for (IaProgram* p : built_) DeleteIaProgram(p);
    ProgramTest::TearDown();
  }
  // Takes over ownership and hands the same pointer back, so that a build can be wrapped in place.
  // Null is passed on without being recorded, and ExpectCells then reports it.
  IaProgram* Keep(IaProgram* p) {
    if (p) built_.push_back(p);
    return p;
  }
  std::vector<IaProgram*> built_;
};

// Sets both intervals anew for each call, so no cell depends on the one before. The answer 0 rules
// the condition out for the whole cell; any other value only says that it may hold somewhere in
// it.
int32_t EvaluateCell(IaProgram* p, double x0, double x1, double y0, double y1) {
  SetXInterval(p, &x0, &x1);
  SetYInterval(p, &y0, &y1);
  return EvaluateIntervalProgram(p);
}

struct CellCase {
  double x0, x1, y0, y1;
  bool holds;  // the condition may hold somewhere in the cell
};

// The ASSERT on a null program leaves only this helper: the calling test goes on to its next
// condition.
void ExpectCells(IaProgram* p, std::initializer_list<CellCase> cells, const char* what) {
  ASSERT_NE(p, nullptr) << what;
  for (const CellCase& c : cells) {
    const int32_t answer = EvaluateCell(p, c.x0, c.x1, c.y0, c.y1);
    if (c.holds)
      EXPECT_NE(answer, 0) << what << " over [" << c.x0 << ", " << c.x1 << "] x [" << c.y0 << ", " << c.y1 << "]";
    else
      EXPECT_EQ(answer, 0) << what << " over [" << c.x0 << ", " << c.x1 << "] x [" << c.y0 << ", " << c.y1 << "]";
  }
}

TEST_F(RelationConditionTest, TangentsOfTheCircleAreItsTopBottomAndSides) {
  const CalcValue* circle = Parse(u"X^2+Y^2=4");
  // A horizontal tangent needs a point of the curve where the x derivative 2X is 0. Over [-0.1,
  // 0.1] x [1.9, 2.1], X^2+Y^2-4 spans about -0.39 to 0.42 and 2X spans -0.2 to 0.2, so both can
  // vanish. The curve also crosses [1, 1.2] x [1.6, 1.8], but 2X is at least 2 there. Around the
  // centre 2X vanishes but the curve is far away. So each false cell fails just one half of the
  // condition.
  ExpectCells(Keep(BuildTangentCondition(circle, false)),
              {{-0.1, 0.1, 1.9, 2.1, true}, {-0.1, 0.1, -2.1, -1.9, true}, {1.9, 2.1, -0.1, 0.1, false},
               {1.0, 1.2, 1.6, 1.8, false}, {-0.1, 0.1, -0.1, 0.1, false}},
              "horizontal tangents");
  // With true the roles of the axes change: now 2Y has to vanish on the curve, which picks the
  // sides and rejects the top.
  ExpectCells(Keep(BuildTangentCondition(circle, true)),
              {{1.9, 2.1, -0.1, 0.1, true}, {-2.1, -1.9, -0.1, 0.1, true}, {-0.1, 0.1, 1.9, 2.1, false},
               {1.0, 1.2, 1.6, 1.8, false}},
              "vertical tangents");
  // "==" is a relation as well.
  ExpectCells(Keep(BuildTangentCondition(Parse(u"X^2+Y^2==4"), false)), {{-0.1, 0.1, 1.9, 2.1, true}}, "==");
}

TEST_F(RelationConditionTest, TheCubicInflectsAtTheOrigin) {
  // On Y=X^3 the second derivative is 6X. The curve runs through the cells around (1, 1) and (-1,
  // -1) too, but there 6X stays at least 5.4 away from 0, so only the bending condition can reject
  // them. Both circle cells below also lie on their curve.
  IaProgram* p = Keep(BuildInflectionCondition(Parse(u"Y-X^3=0")));
  ExpectCells(p, {{-0.1, 0.1, -0.1, 0.1, true}, {0.9, 1.1, 0.9, 1.1, false}, {-1.1, -0.9, -1.1, -0.9, false}},
              "inflections");
  // A circle has none.
  ExpectCells(Keep(BuildInflectionCondition(Parse(u"X^2+Y^2=4"))), {{-0.1, 0.1, 1.9, 2.1, false}, {1.3, 1.5, 1.3, 1.5, false}},
              "circle");
}

TEST_F(RelationConditionTest, WhatIsNoRelationGivesTheInvalidObjectError) {
  // An expression, an inequality and a plain number: having two sides is not enough, the operator
  // must be an equality.
  for (const char16_t* text : {u"X+Y", u"X<Y", u"3"}) {
    const CalcValue* v = Parse(text);
    // The tree builders report failure as an error value, the Build functions as a null program,
    // so both levels are checked.
    CalcValue* tree = TangentConditionTree(v, false);
    ASSERT_TRUE(ValueIsError(tree));
    EXPECT_EQ(ErrorCodeOf(tree), BUILD_INVALID_OBJECT);
    EXPECT_TRUE(ValueIsError(InflectionConditionTree(v)));
    EXPECT_EQ(BuildTangentCondition(v, true), nullptr) << "compiled, the error is an empty program";
    EXPECT_EQ(BuildInflectionCondition(v), nullptr);
    EXPECT_TRUE(ValueIsError(RelationDifference(v)));
  }
}

TEST_F(RelationConditionTest, AnErrorOperandIsTheResultAndNoNodeIsLeft) {
  const ValuePoolCounts before = GetValuePoolCounts();
  CalcValue* error = MakeError(BUILD_INVALID_OBJECT);
  const CalcValue* x = RelationVariable(false);
  // Counted after the error and the variable exist, so that a difference at the end can only come
  // from nodes made by the calls in between.
  const ValuePoolCounts base = GetValuePoolCounts();
  (void)before;
  // A fresh operand nobody holds goes with the error.
  EXPECT_EQ(MakeBinary(error, BUILD_PLUS, MakeUnary(BUILD_SQUARE, const_cast<CalcValue*>(x))), error);
  // The error is now the right operand and the fresh node the left one. The comparisons are of
  // pointers: the very same error object must come back, not another with the same code.
  EXPECT_EQ(MakeBinary(MakeUnary(BUILD_SQUARE, const_cast<CalcValue*>(x)), BUILD_TIMES, error), error);
  EXPECT_EQ(MakeUnary(BUILD_SQUARE, error), error);
  EXPECT_EQ(Derivative(error, x), error);
  // A value may live in either pool or on the heap, so all three counts have to be back where they
  // were.
  const ValuePoolCounts after = GetValuePoolCounts();
  EXPECT_EQ(after.pool16InUse, base.pool16InUse);
  EXPECT_EQ(after.pool64InUse, base.pool64InUse);
  EXPECT_EQ(after.heapValues, base.heapValues);
  // The nodes name the table's entries.
  CalcValue* sum = MakeBinary(SharedSmallInteger(1), BUILD_PLUS, const_cast<CalcValue*>(x));
  // Must stop here on an error, since the next line reads the value as a call node.
  ASSERT_FALSE(ValueIsError(sum));
  EXPECT_EQ(CommandEntryNumber(AsCall(sum)->entry), int32_t(BUILD_PLUS));
  // The new node has no holder yet; taking one reference and dropping it lets the node go.
  ValueAddRef(sum);
  ValueRelease(sum);
  for (uint32_t op : {BUILD_SQUARE, BUILD_PLUS, BUILD_MINUS, BUILD_TIMES, BUILD_EQUAL, BUILD_AND}) EXPECT_NE(BuiltinEntry(op), nullptr);
  EXPECT_EQ(std::u16string(BuiltinEntry(BUILD_SQUARE)->name), u"²");
  EXPECT_EQ(std::u16string(BuiltinEntry(BUILD_EQUAL)->name), u"==");
  EXPECT_EQ(std::u16string(BuiltinEntry(BUILD_AND)->name), u"AND");
}

// ---- Axis search ranges ----

std::string D(const BcdReal& v) { return bcdtest::ScientificText(v); }

// Writes one line per call, with the axis, the inputs and the result, and leaves the comparison to
// the oracle script, which answers with its exit code.
TEST(SearchRanges, MatchADecimalTranscriptionOnPlainAndSkipPixelAxes) {
  struct Axis {
    const char *min, *max;
    int32_t last;
    uint16_t flags;
  };
  // The four rows cover each combination of the vertical and skip flags once.
  const Axis axes[] = {{"-15.9", "15.9", 319, 0},
                       {"-10.9", "10.9", 218, SKETCH_AXIS_VERTICAL | SKETCH_AXIS_SKIP_FIRST_PIXEL},
                       {"-3.7", "12.1", 154, SKETCH_AXIS_SKIP_FIRST_PIXEL},
                       {"0.001", "0.002", 99, SKETCH_AXIS_VERTICAL}};
  // Some values lie off some axes on purpose: 15.9 is the end of the first axis and beyond the
  // other three, while 0.0015 is the middle of the last.
  const char* values[] = {"0", "1.23456789", "-7.5", "15.9", "0.0015", "3.14159265359"};
  const std::string file = testsupport::TempCaseFile("search-ranges");
  std::ofstream out(file);
  for (const Axis& a : axes) {
    SketchAxis axis;
    InitSketchAxis(&axis, bcdtest::Num(a.min), bcdtest::Num(a.max), 0, a.last, a.flags);
    PlotRange r0, r;
    // Taken without a skip and then with the axis's own, so that the oracle can check both ranges.
    EffectiveRange(&axis, 0, &r0);
    EffectiveRange(&axis, SketchAxisSkip(&axis), &r);
    const std::string head = D(r0.min) + " " + D(r0.max) + " " + D(r.min) + " " + D(r.max) + " " +
                             std::to_string(SketchAxisSpan(&axis)) + " " + std::to_string(SketchAxisSkip(&axis));
    for (const char* text : values) {
      const BcdReal v = bcdtest::Num(text);
      // Step counts of both signs and zero, so that snapping is tried in either direction and in
      // place.
      for (int32_t n : {0, 1, -1, 7, -40}) out << "snap " << head << " " << D(v) << " " << n << " " << D(SnapToPixelStep(&axis, v, n)) << "\n";
      for (int32_t w : {4, 12, 1}) {
        const PlotRange b = PixelBand(&axis, v, w);
        out << "band " << head << " " << D(v) << " " << w << " " << D(b.min) << " " << D(b.max) << "\n";
      }
      const PlotRange beyond = RangeBeyond(&axis, v), around = RangeAround(&axis, v);
      // The 0 fills the column that holds the step count or width in the other lines, which keeps
      // the fields aligned for the script.
      out << "beyond " << head << " " << D(v) << " 0 " << D(beyond.min) << " " << D(beyond.max) << "\n";
      out << "around " << head << " " << D(v) << " 0 " << D(around.min) << " " << D(around.max) << "\n";
      const PlotRange below = RangeBefore(&axis, v);
      out << "before " << head << " " << D(v) << " 0 " << D(below.min) << " " << D(below.max) << "\n";
    }
  }
  // Closing flushes the stream; the script reads the file by name and could otherwise miss the
  // last lines.
  out.close();
  const testsupport::OracleResult o = testsupport::RunOracle("tests/framework/oracles/search_ranges.py", file);
  EXPECT_EQ(o.exitCode, 0) << o.output;
}

}  // namespace
