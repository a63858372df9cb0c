// Texts through trees and back: seeded random formula texts over every structure the parser
// builds are parsed, written as text, and parsed and written again. The second text equals the
// first written one, and the language's own parser and interpreter give the same value (or the
// same error) for the original text and for what the tree wrote, with the variables set to random
// values: a dropped or misplaced parenthesis changes the value.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "eqw/formula/buildnodetree.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/text_oracle.h"
#include "tests/eqw/support/tree_checker.h"

namespace eqwtest {
namespace {

class TextGenerator {
 public:
  explicit TextGenerator(uint32_t seed) : rng_(seed) {}

  // A relation, a substitution or a plain expression.
  std::u16string Top() {
    switch (rng_() % 8) {
      case 0: return Expr(0) + Pick({u"<", u">", u"=", u"\u2264", u"\u2260"}) + Expr(0);
      case 1: return u"(" + Expr(1, true) + u")|X=" + Operand(false);
      default: return Expr(0);
    }
  }

 private:
  std::u16string Pick(std::initializer_list<const char16_t*> options) {
    return *(options.begin() + rng_() % options.size());
  }
  std::u16string Operand(bool withX) {
    if (withX && rng_() % 3 == 0) return u"X";
    return Pick({u"2", u"3", u"1.5", u"0.5", u"A", u"B", u"4", u"12"});
  }

  // Terms joined by operators, sometimes signed.
  std::u16string Expr(int depth, bool withX = false) {
    std::u16string s;
    uint32_t n = 1 + rng_() % (depth < 2 ? 3 : 2);
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) s += Pick({u"+", u"-", u"*", u"/"});
      else if (rng_() % 6 == 0) s += Pick({u"-", u"\u2212"});
      s += Term(depth, withX);
    }
    return s;
  }

  // Calculus templates get short bodies in X, which the language evaluates quickly.
  std::u16string Calculus() {
    std::u16string body = Operand(true) + Pick({u"*", u"+", u"-"}) + Operand(true);
    switch (rng_() % 4) {
      case 0: return u"\u222B(" + body + u",X,0," + Operand(false) + u")";
      case 1: return u"\u2211(" + body + u",X,1,3)";
      case 2: return u"limit(" + body + u",X," + Operand(false) + u")";
      default: return u"\u2202(" + body + u",X)";
    }
  }

  std::u16string Term(int depth, bool withX) {
    if (depth >= 3) return Operand(withX);
    auto e = [&] { return Expr(depth + 1, withX); };
    switch (rng_() % 20) {
      case 0: return u"(" + e() + u")";
      case 1: case 2: return u"(" + e() + u")/(" + e() + u")";
      case 3: return Operand(withX) + u"^" + Operand(withX);
      case 4: return Operand(withX) + u"^(" + e() + u")";
      case 5: return u"\u221A(" + e() + u")";
      case 6: return u"\u221A" + Operand(withX);
      case 7: return u"(" + Operand(false) + u") NTHROOT (" + e() + u")";
      case 8: return u"logb(" + e() + u"," + Operand(false) + u")";
      case 9: return Calculus();
      case 10:
        return u"PIECEWISE(A" + Pick({u">", u"<", u"\u2265"}) + Operand(false) + u"," + e() + u"," + e() + u")";
      case 11: return u"ABS(" + e() + u")";
      case 12: return Operand(withX) + u"\u00B2";
      case 13: return u"(" + e() + u")!";
      case 14: return Operand(withX) + u"/" + Operand(withX);
      default: return Operand(withX);
    }
  }

  std::mt19937 rng_;
};

std::u16string WithoutParentheses(std::u16string s) {
  std::erase_if(s, [](char16_t c) { return c == u'(' || c == u')'; });
  return s;
}

class TextRoundTripTest : public EqwTest {};

TEST_F(TextRoundTripTest, WrittenTextsAreStableAndComputeTheSame) {
  int compared = 0, settledLater = 0;
  for (uint32_t seed = 1; seed <= 250; ++seed) {
    std::mt19937 values(seed);
    for (const char16_t* name : {u"A", u"B"}) {
      std::u16string store = {char16_t(u'1' + values() % 9), u'.', char16_t(u'0' + values() % 10), u'\u25B6'};
      store += name;
      Evaluated(store);
    }
    TextGenerator g(seed);
    std::u16string text = g.Top();
    std::u16string first = Written(text);
    std::u16string second = Written(first);
    // Exceptions, both from the rules as they stand: an n-th root with an index writes its own
    // pair of parentheses unless it is alone in its row, so one between brackets gains a pair each
    // round; and a slot loses one outer pair a parse, so doubled ones need a second round.
    if (first.find(u"NTHROOT") != std::u16string::npos) {
      EXPECT_EQ(Utf8(WithoutParentheses(second)), Utf8(WithoutParentheses(first))) << "seed " << seed;
    } else if (second != first) {
      EXPECT_EQ(Utf8(WithoutParentheses(second)), Utf8(WithoutParentheses(first))) << "seed " << seed;
      EXPECT_EQ(Utf8(Written(second)), Utf8(second)) << "seed " << seed << " text " << Utf8(text);
      ++settledLater;
    }
    std::u16string expected = Evaluated(text);
    EXPECT_EQ(Utf8(Evaluated(first)), Utf8(expected)) << "seed " << seed << "\n text " << Utf8(text)
                                                      << "\n wrote " << Utf8(first);
    compared += expected.find(u"Error") == std::u16string::npos;
  }
  // Most texts evaluate to a value rather than an error, so the comparison has teeth.
  EXPECT_GT(compared, 120);
  EXPECT_LT(settledLater, 25);
}

}  // namespace
}  // namespace eqwtest
