// The relation plot model's pure parts: the trace kind a newly traced relation takes, the
// "Tracing" chooser's marked row, the points-of-interest rows, and the acceptance check's
// messages for relations parsed by the calculator's parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "apps/graphing/implicit/implicitplotmodel.h"
#include "apps/graphing/implicit/relationchoices.h"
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

// The rows of the points-of-interest list by kind of list (1 one relation, 2 two, 3 more): their
// codes, the row of a code's high byte, and the row's object.
TEST(RelationTraceKinds, PointsOfInterestRowsFollowTheRelationCount) {
  EXPECT_EQ(RelationChoiceKind(0), 1);
  EXPECT_EQ(RelationChoiceKind(1), 1);
  EXPECT_EQ(RelationChoiceKind(2), 2);
  EXPECT_EQ(RelationChoiceKind(10), 3);
  EXPECT_EQ(RelationChoiceCount(1), 5);
  EXPECT_EQ(RelationChoiceCount(2), 6);
  EXPECT_EQ(RelationChoiceCount(3), 6);
  const uint16_t codes[3][7] = {
      {0x600, 0x700, 0xA00, 0xB00, 0xC00, 0xC00, 0xC00},  // one relation: no intersections row
      {0x600, 0x700, 0x801, 0xA00, 0xB00, 0xC00, 0xC00},
      {0x600, 0x700, 0x80F, 0xA00, 0xB00, 0xC00, 0xC00},
  };
  const char16_t* first = u"first";
  const char16_t* second = u"second";
  for (int32_t kind = 1; kind <= 3; ++kind)
    for (int32_t index = 0; index < 7; ++index) {
      const uint16_t code = codes[kind - 1][index];
      EXPECT_EQ(RelationCode(kind, index), code) << kind << " " << index;
      // The inverse: the last row with that high byte.
      const int32_t row = RelationIndex(kind, code >> 8);
      EXPECT_EQ(RelationCode(kind, row), code) << kind << " " << index;
      EXPECT_EQ(row, std::min(index, RelationChoiceCount(kind) - 1)) << kind << " " << index;
      const char16_t* object = RelationOperand(kind, index, first, second);
      if (code == 0x801) EXPECT_EQ(object, first);
      else if (code == 0x80F) EXPECT_EQ(object, second);
      else EXPECT_TRUE(object != first && object != second && object && *object) << code;
    }
  // Each fixed code has its own object, the same for every kind.
  EXPECT_EQ(std::u16string(RelationOperand(1, 2, first, second)), u"Horizontal Extrema");
  EXPECT_EQ(RelationOperand(2, 3, first, second), RelationOperand(1, 2, first, second));
  EXPECT_NE(RelationOperand(2, 3, first, second), RelationOperand(2, 4, first, second));
  // High bytes that no row has: the count.
  EXPECT_EQ(RelationIndex(1, 0x08), 5);
  EXPECT_EQ(RelationIndex(2, 0x04), 6);
  EXPECT_EQ(RelationIndex(3, 0x02), 6);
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
