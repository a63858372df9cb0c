// Boxes of seeded random rows (texts, brackets, powers and the enclosing nodes, at every size
// index, edited and displayed) against the
// independent layout model in layout_model.py.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodepiecewise.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/random_templates.h"
#include "tests/eqw/support/test_nodes.h"
#include "tests/eqw/support/tree_dump.h"
#include "tests/support/oracle.h"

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
    case 5: return new TestPower(row);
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

// Runs the model on the dumps and compares line by line, so that a difference names its tree.
void ExpectTheModel(const std::string& dumps) {
  std::string file = testsupport::TempCaseFile("eqw-layout");
  std::ofstream(file) << dumps;
  testsupport::OracleResult r = testsupport::RunOracle("tests/eqw/layout_model.py", file);
  std::remove(file.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream ours(dumps), model(r.output);
  std::string a, b, tree;
  int line = 0;
  while (std::getline(ours, a)) {
    ++line;
    ASSERT_TRUE(std::getline(model, b)) << "the model stopped at line " << line;
    if (a.rfind("size ", 0) == 0) tree = a + " (line " + std::to_string(line) + ")";
    EXPECT_EQ(b, a) << tree;
  }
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

}  // namespace
}  // namespace eqwtest
