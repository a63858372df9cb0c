// Boxes of seeded random rows (texts, brackets, powers and the enclosing nodes, at every size
// index, edited and displayed) against the
// independent layout model in layout_model.py.
#include <gtest/gtest.h>

#include <random>

#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/layout_oracle.h"
#include "tests/eqw/support/random_templates.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

CEqw5Node* RandomRow(std::mt19937& rng, int depth);

// One of the nodes that enclose a row; containers with stroked, drawn and missing characters.
CEqw5Node* RandomEnclosing(std::mt19937& rng, int depth) {
  CEqw5Node* row = RandomRow(rng, depth + 1);
  static const char16_t ENDS[] = {u'(', u')', u'{', u'}', u'[', u']', u'|', 0};
  switch (rng() % 7) {
    case 0: return new CEqw5NodeAbs(row);
    case 1: return new CEqw5NodeQuote(row);
    case 2: return new CEqw5NodeBackQuote(row);
    case 3: return new CEqw5NodeString(row);
    case 4: return new CEqw5NodeUnit(row);
    case 5: return new CEqw5NodePower(row);
    default: return new CEqw5NodeContainer(ENDS[rng() % 8], ENDS[rng() % 8], row);
  }
}

CEqw5Node* RandomRow(std::mt19937& rng, int depth) {
  auto* row = new CEqw5NodeLine();
  auto text = [&] {
    std::u16string s;
    for (uint32_t i = 0, n = rng() % 4; i < n; ++i) s += char16_t(u"abcdxy12+"[rng() % 9]);
    CEqw5Node::AddChild(new CEqw5NodeText(s.c_str()), row, -1);
  };
  text();
  for (uint32_t i = 0, n = rng() % 6; i < n; ++i) {
    if (depth < 3 && rng() % 3 == 0)
      CEqw5Node::AddChild(RandomEnclosing(rng, depth), row, -1);
    else
      CEqw5Node::AddChild(new CEqw5NodeBracket(int32_t(rng() % 4)), row, -1);
    text();
  }
  return row;
}

class LayoutModelTest : public EqwTest {};

TEST_F(LayoutModelTest, TemplatesMatchTheModel) {
  std::string dumps;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    std::mt19937 rng(seed);
    int32_t size = 1 + int32_t(seed % 7);
    auto* row = new CEqw5NodeLine(new CEqw5NodeText(u"f"), RandomTemplate(rng, 0), new CEqw5NodeText(u"+1"));
    LayoutContext context{1, 1, uint8_t(seed % 2), 0, 0, 0, size};
    // A where bar reads its base's y from the layout before: lay out until that settles.
    for (int pass = 0; pass < 3; ++pass) CEqw5Node::LayoutTree(row, LayoutWindow(), &context);
    dumps += "size " + std::to_string(size) + " edit " + std::to_string(context.editing) + "\n" +
             DumpTree(row, DumpMarks{}, true);
    delete row;
  }
  ExpectTheModel(dumps);
}

TEST_F(LayoutModelTest, RowsMatchTheModel) {
  std::string dumps;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    int32_t size = 1 + int32_t(seed % 7);
    CEqw5Node* row = RandomRow(rng, 0);
    LayoutContext context{1, 1, uint8_t(seed % 2), 0, 0, 0, size};
    CEqw5Node::LayoutTree(row, LayoutWindow(), &context);
    dumps += "size " + std::to_string(size) + " edit " + std::to_string(context.editing) + "\n" +
             DumpTree(row, DumpMarks{}, true);
    delete row;
  }
  ExpectTheModel(dumps);
}

// Cells of random rows (odd and even width differences, taller cells) in vectors and matrices,
// with and without handles.
TEST_F(LayoutModelTest, MatricesMatchTheModel) {
  std::string dumps;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    int32_t size = 1 + int32_t(seed % 7);
    CEqw5NodeMatrix* m = NewMatrix(seed % 3 != 0, 1 + int32_t(rng() % 4), int32_t(rng() % 4));
    for (int32_t r = 0; r < m->RowCount(); ++r)
      for (int32_t c = 0; c < m->columns; ++c) {
        CEqw5Node* cell = m->CellAt(r, c);
        CEqw5Node::InsertBefore(RandomRow(rng, 1), cell);
        delete cell;
      }
    auto* row = new CEqw5NodeLine(new CEqw5NodeText(u"f"), m, new CEqw5NodeText(u"+1"));
    LayoutContext context{1, 1, uint8_t(seed % 2), 0, 0, 0, size};
    CEqw5Node::LayoutTree(row, LayoutWindow(), &context);
    dumps += "size " + std::to_string(size) + " edit " + std::to_string(context.editing) + "\n" +
             DumpTree(row, DumpMarks{}, true);
    delete row;
  }
  ExpectTheModel(dumps);
}

}  // namespace
}  // namespace eqwtest
