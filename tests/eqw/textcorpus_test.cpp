// A corpus of calculator texts through the equation writer's tree and back, the route of a formula
// set to a text, typed or pasted text, a loaded formula and a change of text-form mode: each text
// is parsed, written, parsed and written again. The second text equals the first written one, and
// the language's own parser and interpreter give the same printed value (or the same error) for
// the original text and for what the tree wrote. Then seeded generated texts the same way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/text_oracle.h"
#include "tests/eqw/support/tree_checker.h"

namespace eqwtest {
namespace {

// Texts a user meets: typed, pasted, printed results shown again as formulas. U+2212 is the
// minus sign the language prints, U+221A the root, U+222B, U+2211 and U+2202 the calculus names.
const char16_t* const kCorpus[] = {
    // The minus sign as an operator beside fractions and powers, and as a sign.
    u"1\u22121/2", u"X^2\u22123*X+2", u"3\u22122", u"\u22123", u"\u22123\u22122", u"2*\u22123", u"1\u2212\u22121",
    u"A\u2212B", u"\u2212A/2", u"1/2\u22121/3", u"X\u2212X^2/2", u"(1\u2212X)/(1+X)", u"2^\u22121", u"\u2212(1/2)",
    u"1\u2212(\u22121/2)", u"4\u2212\u221A9", u"\u22122^2", u"(\u22122)^2", u"1\u22122\u22123", u"10\u22121/4\u22121/4",
    u"X^3\u2212X^2\u2212X", u"\u2212X^2", u"A\u22122*B/3", u"1-1/2", u"1+-1/2", u"2*-3", u"-2^2", u"(-2)^2",
    u"1--1", u"-1/2", u"+1/3", u"1/2+1/3", u"2-1/2", u"1/2-1/3", u"X^2-3*X+2", u"-(-1)", u"--2",
    u"3\u22122*\uE003", u"(1+2*\uE003)*(3\u2212\uE003)", u"\u22121\u2212\uE003", u"(3\u22122*\uE003)/2",
    u"ABS(3\u22124*\uE003)", u"(2+\uE003)^2", u"\uE003^2", u"1/(1\u2212\uE003)",
    // Roots with negative radicands, roots of roots, n-th roots.
    u"\u221A-4", u"\u221A\u22124", u"\u221A4", u"\u221A(X^2+1)", u"\u221A\u221A16", u"\u221A(-9)", u"2\u221A9",
    u"\u221A2/2", u"1/\u221A2", u"\u221A(1/4)", u"\u221A-1.5", u"\u221A-4+1", u"3 NTHROOT 8",
    u"\u221A9^2", u"\u221A(A+B)", u"-\u221A4", u"\u221A4-\u221A9", u"\u221A.25", u"\u221A-.25",
    // Fractions.
    u"1/2", u"(1/2)", u"(1/2)+1", u"1/2/3", u"1/(2/3)", u"(1+2)/(3+4)", u"2*X/3", u"A*B/C", u"1/2*3",
    u"(A+B)/(A\u2212B)", u"1/2^2", u"2^(1/2)", u"(1/2)^2", u"1/(1+1/(1+1/2))", u"((1+2))/3", u"12/4/3",
    u"1.5/0.5", u"1/3+1/3+1/3", u"2/3*3/2",
    // Implicit products: the order the language evaluates, (2π)/3.
    u"2\u03C0/3", u"2A/7", u"2X/3", u"2\u03C0", u"3(4)", u"(2)(3)", u"(1+2)(3+4)", u"2(3+4)/7", u"2A^2",
    u"2SIN(30)/3", u"1/2\u03C0", u"2\u03C0/3+1", u"A B/7", u"2\u221A4/3", u"2(1/2)", u"3X^2/2", u"2 3",
    u"\u03C0/2", u"2\u03C0X/3", u"(A)(B)/2",
    // Powers.
    u"2^3", u"2^3^2", u"(2^3)^2", u"2^-2", u"2^\u22122", u"X^(1/2)", u"X^2+X^3", u"2^(3+1)", u"10^-3",
    u"X\u00B2", u"(1+X)\u00B2", u"3!", u"(2^2)!", u"2^2!", u"4!/2", u"X^2/X", u"e^2", u"2^0.5",
    // Numbers with exponents.
    u"1E3", u"1E-3", u"1E\u22123", u"2.5E2/5", u"1E+2", u"1\u1D073", u"3.14159265359", u"1E3-1E2",
    u"123456789012", u"0.000123", u".5", u"1.E2",
    // A long sum, as a script's insert hands it over in one piece.
    u"1/2+2/3+3/4+4/5+5/6+6/7+7/8+8/9+9/10+10/11+11/12+12/13+13/14+14/15+15/16+16/17+17/18+18/19",
    // Nested brackets.
    u"((1+2)*3)", u"(((4)))", u"((1+2)*(3+4))/(5)", u"(1+(2*(3\u2212(4/5))))", u"{1,{2,3}}",
    u"\u2212(B+A/C)/3", u"(\u2212((3)/(A)))", u"1-(+(-B/B))", u"{A/2}",
    u"(1,2)", u"((2))^2", u"2*(3+(4\u22125))",
    // Integrals, sums, derivatives, limits.
    u"\u222B(X^2,X,0,1)", u"\u222B(X,X,0,2)+1", u"2\u222B(X,X,0,1)", u"\u222B(1/X,X,1,2)", u"\u222B(\u2212X,X,0,1)",
    u"\u2211(K,K,1,4)", u"\u2211(K^2,K,1,3)/2", u"\u2211(1/K,K,1,4)", u"\u2202(X^2,X)|X=3", u"\u2202(X^3\u2212X,X)|X=2",
    u"limit(X^2,X,2)", u"\u222B(X^2,X,0,1)\u22121/3", u"logb(8,2)", u"logb(100,10)+1",
    // Matrices and lists.
    u"[1,2,3]", u"[[1,2],[3,4]]", u"[[1,2],[3,4]]*2", u"[1,2]+[3,4]", u"[[1,\u22122],[3,4]]",
    u"[[1/2,2],[3,4]]", u"{1,2,3}", u"{1,2}+{3,4}", u"{1/2,\u22121}", u"SIZE({1,2,3})", u"[[1,2]]", u"{}",
    u"{\u22121,2\u22123}", u"2{1,2}",
    // Piecewise definitions and absolute values.
    u"PIECEWISE(A<0,\u2212A,A)", u"PIECEWISE(A>0,1,2)", u"PIECEWISE(X<0,X^2,X\u22121)|X=2", u"ABS(\u22123)",
    u"abs(2\u22125)", u"ABS(1/2\u22121)",
    // Units.
    u"5.01_m", u"2_m+3_m", u"1_km", u"5_m*2", u"3_s", u"2_m/4", u"1_m/s", u"1_m^2", u"2_m^2", u"3_m*X",
    u"2_m/s^2", u"5_m+20_cm", u"\u22121_m", u"1/2_m",
    // Strings.
    u"\"abc\"", u"\"a\"+\"b\"", u"SIZE(\"hello\")", u"\"1\u22122\"", u"\"\"",
    // Relations, substitutions and logic.
    u"1<2", u"2\u22641", u"1\u22602", u"X+1|X=2", u"(X^2)|X=3", u"1 AND 0", u"NOT 1", u"1 OR 0", u"3 MOD 2",
    u"7 MOD 3+1", u"X=2",
    // Functions and constants.
    u"SIN(30)", u"COS(60)/2", u"LN(e)", u"LOG(100)", u"\u03C0", u"\u2212\u03C0", u"MAX(1,2)", u"MIN(3,\u22121)",
    u"FLOOR(2.5)", u"ROUND(\u03C0,2)", u"IP(3.7)", u"FP(\u22121.25)", u"EXP(1)", u"SIN(\u03C0/6)", u"COMB(5,2)",
    u"5\u25B6A", u"A+B", u"A*B", u"A/B", u"A^B",
    // Spaces survive.
    u"1 + 2", u" 3", u"1 / 2", u"2 * 3 / 4", u"1 \u2212 1/2",
};

// Operands and operators whose every pairing is checked: the "−" and "-" beside each structure.
const char16_t* const kOperands[] = {
    u"1/2", u"A", u"2", u"X^2", u"\u221A4", u"(1+A)", u"2\u03C0", u"1.5E2", u"\u22123", u"B/3",
    u"\u222B(X,X,0,1)", u"[1,2]",
};
const char16_t* const kOperators[] = {u"+", u"-", u"\u2212", u"*", u"/", u""};

class TextCorpusTest : public EqwTest {
 protected:
  void SetUp() override {
    EqwTest::SetUp();
    for (const char16_t* store : {u"1.5\u25B6A", u"2.5\u25B6B", u"3\u25B6X", u"2\u25B6C"}) Evaluated(store);
  }
  // Empty when the text survives; otherwise what went wrong. Counts the texts that gave a value.
  std::string Check(const std::u16string& text) {
    std::u16string first = Written(text);
    std::u16string second = Written(first);
    std::string where = "\n text  " + Utf8(text) + "\n wrote " + Utf8(first);
    if (second != first) return "unstable:" + where + "\n then  " + Utf8(second);
    std::u16string expected = Evaluated(text);
    std::u16string got = Evaluated(first);
    if (got != expected) return "value changed:" + where + "\n " + Utf8(expected) + " became " + Utf8(got);
    values_ += expected.find(u"Error") == std::u16string::npos;
    return "";
  }
  int values_ = 0;
};

TEST_F(TextCorpusTest, CorpusTextsKeepTheirValueThroughTheTree) {
  std::vector<std::u16string> texts(std::begin(kCorpus), std::end(kCorpus));
  for (const char16_t* a : kOperands)
    for (const char16_t* op : kOperators)
      for (const char16_t* b : {u"1/3", u"X^2", u"2"}) texts.push_back(std::u16string(a) + op + b);
  ASSERT_GE(texts.size(), 400u);
  for (const std::u16string& text : texts) EXPECT_EQ(Check(text), "");
  // Most give a value, so the comparison has teeth.
  EXPECT_GT(values_, static_cast<int>(texts.size() * 8 / 10));
}

TEST_F(TextCorpusTest, CommaDecimalMarkTextsKeepTheirValue) {
  SetCurrentNumberFormatWord(1);
  for (const char16_t* text : {u"1,5/2", u"1,5\u22121/2", u"2,5E\u22121", u"{1,5;2}", u"MAX(1,5;2)", u"\u221A-2,25",
                               u"logb(8;2)", u"2\u03C0/3", u"[1,5;\u22122]", u"1,5_m", u",5+1"})
    EXPECT_EQ(Check(text), "");
  SetCurrentNumberFormatWord(0);
}

// Random texts over signs, both minus characters, implicit products, fractions, powers and roots.
class SignedTextGenerator {
 public:
  explicit SignedTextGenerator(uint32_t seed) : rng_(seed) {}

  std::u16string Expr(int depth) {
    std::u16string s;
    uint32_t n = 1 + rng_() % 3;
    for (uint32_t i = 0; i < n; ++i) {
      if (i > 0) s += Pick({u"+", u"-", u"\u2212", u"*", u"/", u" - ", u"\u2212"});
      else if (rng_() % 4 == 0) s += Pick({u"-", u"\u2212", u"+"});
      s += Term(depth);
    }
    return s;
  }

 private:
  std::u16string Pick(std::initializer_list<const char16_t*> options) {
    return *(options.begin() + rng_() % options.size());
  }
  std::u16string Operand() {
    return Pick({u"2", u"3", u"1.5", u"A", u"B", u"X", u"\u03C0", u"1E2", u"2.5E\u22121", u"12"});
  }
  std::u16string Term(int depth) {
    if (depth >= 3) return Operand();
    auto e = [&] { return Expr(depth + 1); };
    switch (rng_() % 14) {
      case 0: return u"(" + e() + u")";
      case 1: return Operand() + u"/" + Operand();
      case 2: return u"(" + e() + u")/(" + e() + u")";
      case 3: return Operand() + u"^" + Pick({u"2", u"-1", u"\u22121", u"(1/2)"});
      case 4: return u"\u221A" + Pick({u"-", u"\u2212", u""}) + Pick({u"4", u"2.25", u"1E2", u".5"});
      case 5: return u"\u221A(" + e() + u")";
      case 6: return u"ABS(" + e() + u")";
      case 7: return Operand() + u"\u00B2";
      case 8: return Pick({u"2", u"3.5", u"A"}) + Pick({u"A", u"X", u"\u03C0", u"(1+B)", u"\u221A4", u"(2)"});
      default: return Operand();
    }
  }
  std::mt19937 rng_;
};

TEST_F(TextCorpusTest, GeneratedTextsKeepTheirValueThroughTheTree) {
  // The same texts on every run unless --gtest_random_seed asks for others.
  uint32_t base = uint32_t(GTEST_FLAG_GET(random_seed));
  for (uint32_t i = 0; i < 2000; ++i) {
    uint32_t seed = base * 2000 + i + 1;
    std::u16string text = SignedTextGenerator(seed).Expr(0);
    std::string fault = Check(text);
    ASSERT_EQ(fault, "") << "seed " << seed;
  }
  EXPECT_GT(values_, 1000);
}

}  // namespace
}  // namespace eqwtest
