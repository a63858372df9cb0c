// parse(print(t)) equals t for random trees, in point and comma modes, up to "(" nodes, negative
// literals read as NEG, complex leaves read as their a+b·i trees and default-base integers read
// with their base letter.
#include <random>

#include "parser_test_support.h"

namespace langtest {
namespace {

// Grows random expression trees from a seed and checks that printing one and parsing the text
// gives an equal tree. TreeMaker draws operators and leaves from one generator, so a seed names a
// repeatable tree within one build. The test prints the tree, parses the text into a second tree
// and compares the Canon texts of both, which hide the differences that printing may introduce. It
// runs with the decimal point and with the decimal comma.
class TreeMaker {
 public:
  explicit TreeMaker(uint32_t seed) : rng_(seed) {}

  CalcValue* Make(int depth) {
    if (depth == 0 || Pick(4) == 0) return Leaf();
    // One draw in five gives a unary call, one in five a three-argument MAX, and the other three a
    // binary operator.
    switch (Pick(5)) {
      case 0: {
        static const char16_t* const kUnary[] = {u"NEG", u"√", u"NOT", u"!", u"²", u"\uE004", u"(", u"SIN", u"EXP"};
        return Op(kUnary[Pick(9)], {Make(depth - 1)});
      }
      case 1:
        return Op(u"MAX", {Make(depth - 1), Make(depth - 1), Make(depth - 1)});
      default: {
        static const char16_t* const kBinary[] = {
            u"+", u"-", u"−", u"*", u"/", u"^", u"NTHROOT", u"AND", u"OR", u"XOR", u"MOD", u"=", u"==",
            u"<", u"≤", u"<>", u">=", u"|", u":=", u"▶", u".*", u"./", u".^"};
        return Op(kBinary[Pick(23)], {Make(depth - 1), Make(depth - 1)});
      }
    }
  }

 private:
  // Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap at 0, and must match the size
  // of the table it indexes.
  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  // One to twelve digits with a nonzero first digit and an exponent from -20 to 20, so the
  // 12-digit rounding in Real has nothing to cut off.
  std::string Decimal(bool allowNegative) {
    std::string s;
    if (allowNegative && Pick(3) == 0) s += '-';
    uint32_t digits = 1 + Pick(12);
    s += char('1' + Pick(9));
    for (uint32_t i = 1; i < digits; ++i) s += char('0' + Pick(10));
    s += "E" + std::to_string(static_cast<int>(Pick(41)) - 20);
    return s;
  }

  CalcValue* Leaf() {
    switch (Pick(7)) {
      case 0:
        return Real(Decimal(true).c_str());
      case 1: {
        static const int32_t kWidths[] = {8, 16, 32, 64, -16, -32, -63};
        uint64_t bits = (uint64_t{rng_()} << 32) | rng_();
        return NewInteger(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), kWidths[Pick(7)],
                          static_cast<uint8_t>(Pick(5)));
      }
      case 2: {
        // The count of units leaves out the terminator. Quotes, separators and a line break are in
        // the set because they are what a string literal could trip over.
        static const char16_t kUnits[] = u"aZ \"',;.()[]{}\u00E9\u03B8\u2212\n#_";
        std::u16string s;
        for (uint32_t n = Pick(6); n; --n) s += kUnits[Pick(sizeof kUnits / 2 - 1)];
        return Str(s);
      }
      case 3: {
        // Half the parts come from this table, so that 0, 1 and -1 turn up often: the printer
        // shortens those, as in 2-i for 2-1i.
        static const char* const kParts[] = {"0", "1", "-1", "2.5", "-7E-3"};
        std::string re = Pick(2) ? Decimal(true) : kParts[Pick(5)];
        std::string im = Pick(2) ? Decimal(true) : kParts[Pick(5)];
        return Complex(re.c_str(), im.c_str());
      }
      case 4: {
        static const char16_t* const kUnitTexts[] = {u"m", u"s", u"kg*m^2", u"m*s^2"};
        CalcValue* number = Pick(4) ? Real(Decimal(true).c_str()) : Complex("1.5", "-2");
        return Units(number, kUnitTexts[Pick(4)]);
      }
      case 5:
        return Var(static_cast<char16_t>(u'A' + Pick(26)));
      default:
        return Op(Pick(2) ? u"π" : u"e", {});
    }
  }

  std::mt19937 rng_;
};

class ParserRoundTrip : public LanguageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ParserRoundTrip, RandomTrees) {
  ServicesScope services;
  UseDecimalComma(GetParam());
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    TreeMaker maker(seed);
    CalcValue* tree = maker.Make(4);
    ASSERT_FALSE(ValueIsError(tree)) << "seed " << seed;
    std::u16string text = Printed(tree);
    Parsed back(text);
    ASSERT_FALSE(ValueIsError(back.value))
        << "seed " << seed << ": " << Narrow(text) << " gives error " << int(ErrorCodeOf(back.value)) << " at "
        << back.Offset() << "\n  tree " << Narrow(Canon(tree));
    // A mismatch lets the loop go on to the next seed, while a failed parse above ends the test.
    EXPECT_EQ(Narrow(Canon(back.value)), Narrow(Canon(tree))) << "seed " << seed << ": " << Narrow(text);
    ValueDestroyIfUnused(tree);
  }
  UseDecimalComma(false);
}

INSTANTIATE_TEST_SUITE_P(PointAndComma, ParserRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DecimalComma" : "DecimalPoint"; });

}  // namespace
}  // namespace langtest
