// The text forms of seeded random template trees against the language itself: each tree is
// built together with a reference text in which every template and every power is fully
// parenthesised, and the language's parser and interpreter must give the same result for both.
// A dropped or misplaced parenthesis in a text form changes the value (or the error).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/printer/printer.h"
#include "numbers/valuetree.h"
#include "numbers/values.h"
#include "tests/eqw/support/text_oracle.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "tests/eqw/support/template_builders.h"

namespace eqwtest {
namespace {

// A row under construction: characters gather into its current text; a structure closes it.
struct RowBuilder {
  CEqw5Node* row = new CEqw5NodeLine();
  std::u16string pending;
  std::u16string ref;

  void Text(const std::u16string& s) {
    pending += s;
    ref += s;
  }
  void Node(CEqw5Node* node, const std::u16string& reference) {
    CEqw5Node::AddChild(new CEqw5NodeText(pending.c_str()), row, -1);
    pending.clear();
    CEqw5Node::AddChild(node, row, -1);
    ref += reference;
  }
  CEqw5Node* Finish() {
    CEqw5Node::AddChild(new CEqw5NodeText(pending.c_str()), row, -1);
    return row;
  }
};

struct Built {
  CEqw5Node* row;
  std::u16string ref;
};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // One to three items joined by operators; inside a sum the summation variable may appear.
  Built Row(int depth, bool inSum = false) {
    RowBuilder b;
    uint32_t items = 1 + rng_() % (depth < 2 ? 3 : 2);
    for (uint32_t i = 0; i < items; ++i) {
      if (i > 0) b.Text(Pick({u"+", u"-", u"*"}));
      else if (rng_() % 6 == 0) b.Text(u"\u2212");
      Item(&b, depth, inSum);
    }
    return {b.Finish(), b.ref};
  }

 private:
  std::u16string Pick(std::initializer_list<const char16_t*> options) {
    return *(options.begin() + rng_() % options.size());
  }
  std::u16string Operand(bool inSum) {
    if (inSum && rng_() % 2) return u"K";
    return Pick({u"2", u"3", u"1.5", u"0.5", u"A", u"B", u"4"});
  }
  static std::u16string Wrap(const std::u16string& s) { return u"(" + s + u")"; }

  void Item(RowBuilder* b, int depth, bool inSum) {
    uint32_t choice = depth >= 2 ? 0 : rng_() % 10;
    switch (choice) {
      case 1: {  // a power of the operand before it
        std::u16string base = Operand(inSum);
        Built e = Row(depth + 1, inSum);
        b->pending += base;
        b->Node(Pow(e.row), u"");
        b->ref += Wrap(Wrap(base) + u"^" + Wrap(e.ref));
        return;
      }
      case 2: case 3: {
        Built n = Row(depth + 1, inSum);
        Built d = Row(depth + 1, inSum);
        b->Node(Frac(n.row, d.row), Wrap(Wrap(n.ref) + u"/" + Wrap(d.ref)));
        return;
      }
      case 4: {
        Built r = Row(depth + 1, inSum);
        b->Node(Sqrt(r.row), Wrap(u"\u221A" + Wrap(r.ref)));
        return;
      }
      case 5: {
        Built i = Row(depth + 1, inSum);
        Built r = Row(depth + 1, inSum);
        b->Node(NthRoot(i.row, r.row), Wrap(Wrap(i.ref) + u" NTHROOT " + Wrap(r.ref)));
        return;
      }
      case 6: {
        Built s = Row(depth + 1, true);
        b->Node(new CEqw5NodeSigma(s.row, R(u"K"), R(u"1"), R(u"3")), Wrap(u"\u2211(" + Wrap(s.ref) + u",K,1,3)"));
        return;
      }
      case 7: {
        std::u16string cond = Pick({u"A>1", u"B<2", u"A\u2260B", u"2\u22641"});
        Built v1 = Row(depth + 1, inSum);
        Built v2 = Row(depth + 1, inSum);
        b->Node(new CEqw5NodePiecewise(v1.row, R(cond.c_str()), v2.row, R(u"")),
                Wrap(u"PIECEWISE(" + Wrap(cond) + u"," + Wrap(v1.ref) + u"," + Wrap(v2.ref) + u")"));
        return;
      }
      default:
        b->Text(Operand(inSum));
    }
  }

  std::mt19937 rng_;
};

class TextFormOracleTest : public EqwTest {};

TEST_F(TextFormOracleTest, TextFormsComputeWhatTheTreesShow) {
  for (const char16_t* store : {u"1.5\u25B6A", u"2.5\u25B6B"}) Evaluated(store);
  int compared = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Generator g(seed);
    Built top = g.Row(0);
    std::u16string ref = top.ref;
    // Sometimes a substitution bar after the whole row, the loosest operator of all.
    if (seed % 7 == 0) {
      CEqw5Node* where = new CEqw5NodeWhere(R(u"A=3"));
      CEqw5Node::AddChild(where, top.row, -1);
      CEqw5Node::AddChild(new CEqw5NodeText(), top.row, -1);
      ref = u"(" + ref + u")|(A=3)";
    }
    ASSERT_EQ(CheckTree(top.row), "");
    std::u16string text = TextForm(top.row);
    std::u16string expected = Evaluated(ref);
    EXPECT_EQ(Utf8(Evaluated(text)), Utf8(expected))
        << "seed " << seed << "\n text " << Utf8(text) << "\n reference " << Utf8(ref) << "\n" << DumpShape(top.row);
    compared += expected.rfind(u"Error", 0) != 0;
    // Roots of negatives may fail as they would typed; a text form must still always parse.
    EXPECT_EQ(expected.find(u"Syntax"), std::u16string::npos) << Utf8(text);
    delete top.row;
  }
  // Most trees evaluate to a value rather than an error, so the comparison has teeth.
  EXPECT_GT(compared, 150);
}

// Matrices and vectors of number cells (the language takes only numbers in a bracket literal): the
// text form must evaluate to the matrix of the cells' own values, each cell one element in its row.
TEST_F(TextFormOracleTest, MatrixTextFormsKeepEveryCellInItsPlace) {
  const char16_t* const CELLS[] = {u"3", u"12", u"\u22125", u"8", u"7", u"1.5", u"0.25"};
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    int32_t columns = 1 + int32_t(rng() % 3), rows = int32_t(rng() % 4);
    CEqw5NodeMatrix* m = NewMatrix(seed % 2 == 0, columns, rows);
    std::u16string ref = rows ? u"[[" : u"[";
    for (int32_t r = 0; r < m->RowCount(); ++r) {
      if (r) ref += u"],[";
      for (int32_t c = 0; c < columns; ++c) {
        const char16_t* cell = CELLS[rng() % 7];
        CEqw5NodeText* t = AsText(m->CellAt(r, c)->firstChild);
        t->text.InsertStringAt(0, cell);
        std::u16string value = Evaluated(cell);
        ref += (c ? u"," : u"") + value;
      }
    }
    ref += rows ? u"]]" : u"]";
    std::u16string text = TextForm(m);
    EXPECT_EQ(Utf8(Evaluated(text)), Utf8(Evaluated(ref))) << "seed " << seed << " text " << Utf8(text);
    EXPECT_EQ(Evaluated(ref).find(u"Error"), std::u16string::npos) << Utf8(ref);
    delete m;
  }
}

}  // namespace
}  // namespace eqwtest
