// The relation plot model's pure parts: the trace kind a newly traced relation takes, the
// "Tracing" chooser's marked row, the points-of-interest rows, and the acceptance check's
// messages for relations parsed by the calculator's parser.
#include <gtest/gtest.h>

#include <string>

#include "apps/graphing/implicit/implicitplotmodel.h"
#include "implicit_program_support.h"

namespace {

using namespace implicitapp;

TEST(RelationTraceKinds, ANewlyTracedRelationAdjustsTheKind) {
  struct Case {
    uint32_t kind;
    int32_t a, previous;
    uint32_t adjusted;
  };
  const Case cases[] = {
      {KIND_OFF, 1, 0, KIND_INSIDE},          {700, 1, 0, KIND_INSIDE},
      {KIND_EDGE, 1, 0, KIND_EDGE},           {KIND_INSIDE, 2, 0, KIND_INSIDE},
      {KIND_INTERSECTION + 2, 2, 1, KIND_INTERSECTION + 1},  // the partner is the newly traced one
      {KIND_INTERSECTION + 3, 2, 1, KIND_INTERSECTION + 3},
      {KIND_INFLECTIONS, 0, 1, KIND_INFLECTIONS},
  };
  for (const Case& c : cases) EXPECT_EQ(KindForTracedRelation(c.kind, c.a, c.previous), c.adjusted) << c.kind;
}

TEST(RelationTraceKinds, TracingChooserMarksTheCurrentRow) {
  EXPECT_EQ(TracingRow(false, KIND_EDGE), 0);
  EXPECT_EQ(TracingRow(true, KIND_INSIDE), 1);
  EXPECT_EQ(TracingRow(true, KIND_EDGE), 2);
  EXPECT_EQ(TracingRow(true, KIND_X_INTERCEPTS), 3);
  EXPECT_EQ(TracingRow(true, KIND_INTERSECTION + 1), 3);
}

TEST(RelationTraceKinds, PointsOfInterestRowsFollowTheRelationCount) {
  EXPECT_EQ(PointsRowCount(1), 5);
  EXPECT_EQ(PointsRowCount(2), 6);
  const uint32_t one[5] = {KIND_X_INTERCEPTS, KIND_Y_INTERCEPTS, KIND_HORIZONTAL_EXTREMA, KIND_VERTICAL_EXTREMA,
                           KIND_INFLECTIONS};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(PointsRowKind(i, 1), one[i]);
  EXPECT_EQ(PointsRowKind(2, 2), KIND_INTERSECTION);
  EXPECT_EQ(PointsRowKind(5, 2), KIND_INFLECTIONS);
}

class CheckRelationTest : public implicittest::ProgramTest {};

TEST_F(CheckRelationTest, MessagesOfTheRefusedParts) {
  struct Case {
    const char16_t* text;
    uint32_t message;
  };
  const Case cases[] = {
      {u"X^2+Y^2<4", 0}, {u"Y>SIN(X) AND Y<2", 0}, {u"X+Y", 2265}, {u"3", 2265}, {u"[[1,2]]<X", 2272},
      {u"Y<X*i", 2270},  {u"{1,2}<X", 2271},         {u"Y<3_m", 2268},
  };
  for (const Case& c : cases) {
    char16_t text[32];
    EXPECT_EQ(CheckRelation(Parse(c.text), text, 32), c.message) << std::string(c.text, c.text + 3);
    // The term with units is named.
    if (c.message == 2268) EXPECT_EQ(std::u16string(text), u"3_m");
  }
}

}  // namespace
