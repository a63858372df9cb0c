// The formula lexer and the analysis parse: token classes with both decimal marks, binding
// levels, the last token and the last operand, and deeply nested texts on a small stack.
#include <gtest/gtest.h>

#include <string>

#include "core/currentsettings.h"
#include "eqw/build/eqwtextparser.h"
#include "tests/eqw/support/text_oracle.h"

namespace eqwtest {
namespace {

// Pins what the formula lexer and the analysis parse give back: token class and length, binding
// level, class of the last token and start of the last operand. ScanFormulaToken takes one token,
// while the other functions work through a whole text. The number format word is shared state that
// picks the decimal mark, so the fixture sets it to 0 around each test and the comma tests set it
// to 1. The closing tests feed deep nesting to the parse, the deepest on a thread with little
// stack.
class TextParserTest : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentNumberFormatWord(0); }
  void TearDown() override { SetCurrentNumberFormatWord(0); }
};

struct TokenCase {
  const char16_t* text;
  int32_t kind;
  uint32_t length;
};

// Only the first token of each text is scanned. The start is compared as a pointer, so the token
// must point into the caller's text, not into a copy.
void ExpectTokens(const TokenCase* cases, size_t n, const char* mark) {
  for (size_t i = 0; i < n; ++i) {
    EqwToken t = ScanFormulaToken(cases[i].text);
    EXPECT_EQ(t.kind, cases[i].kind) << "case " << i << " with mark " << mark;
    EXPECT_EQ(t.length, cases[i].length) << "case " << i << " with mark " << mark;
    EXPECT_EQ(t.start, cases[i].text);
  }
}

TEST_F(TextParserTest, TokenClassesWithThePoint) {
  // A token takes as much as fits: 12.5E-3 is one number of 7 units, but the E in 2E stays outside
  // because no digit follows. Operator words count only whole and in upper case: OR is class 5,
  // while or and ORX are class 28. A string without its closing quote runs to the end of the text.
  const TokenCase cases[] = {
      {u"", 0, 0},
      {u" \t\n x", 1, 4},
      {u"12.5E-3x", 27, 7},
      {u"1\u1D07+5", 27, 4},
      {u"2\u2081\u2080^\u22124", 27, 6},
      {u"2E", 27, 1},  // a marker without digits is not taken
      {u"2Ex", 27, 1},
      {u".5", 27, 2},
      {u".", 27, 1},
      {u"1,5", 27, 1},
      {u".*", 10, 2},
      {u"./", 10, 2},
      {u".^", 15, 2},
      {u"\u25B6*", 17, 2},
      {u"\u25B6_", 17, 2},
      {u"\u25B6x", 2, 1},
      {u":=", 2, 2},
      {u":", 32, 1},
      {u"?", 32, 1},
      {u"<", 3, 1},
      {u"<=", 3, 2},
      {u"<>", 3, 2},
      {u"==", 3, 2},
      {u">=", 3, 2},
      {u"\u2260", 3, 1},
      {u"\u2264", 3, 1},
      {u"|", 4, 1},
      {u"-", 8, 1},
      {u"\u2212", 9, 1},
      {u"*", 10, 1},
      {u"/", 11, 1},
      {u"'", 12, 1},
      {u"^", 13, 1},
      {u"\u221A", 16, 1},
      {u"!", 17, 1},
      {u"`", 17, 1},
      {u"\u00B2", 18, 1},
      {u"\uE004", 18, 1},
      {u"_", 19, 1},
      {u",", 20, 1},
      {u";", 30, 1},
      {u"(", 21, 1},
      {u")", 22, 1},
      {u"[", 23, 1},
      {u"]", 24, 1},
      {u"{", 25, 1},
      {u"}", 26, 1},
      {u"\"ab\"c", 31, 4},
      {u"\"ab", 31, 3},
      {u"\u2202x", 28, 1},
      {u"\u2211", 28, 1},
      {u"\u222B", 28, 1},
      {u"abc+1", 28, 3},
      {u"OR", 5, 2},
      {u"XOR", 5, 3},
      {u"AND", 6, 3},
      {u"NOT", 7, 3},
      {u"MOD", 10, 3},
      {u"NTHROOT", 14, 7},
      {u"or", 28, 2},
      {u"Then", 28, 4},
      {u"ORX", 28, 3},
  };
  ExpectTokens(cases, std::size(cases), ".");
  const char16_t* const words[] = {u"IF",    u"TO",    u"DO",     u"END",    u"FOR",    u"THEN",
                                   u"ELSE",  u"CASE",  u"STEP",   u"KILL",   u"VIEW",   u"BEGIN",
                                   u"WHILE", u"UNTIL", u"IFERR",  u"BREAK",  u"LOCAL",  u"CHECK",
                                   u"REPEAT", u"RETURN", u"EXPORT", u"UNCHECK", u"CONTINUE"};
  for (const char16_t* w : words) {
    EqwToken t = ScanFormulaToken(w);
    EXPECT_EQ(t.kind, 29) << std::u16string(w).size();
    EXPECT_EQ(t.length, std::u16string(w).size());
  }
}

TEST_F(TextParserTest, TokenClassesWithTheComma) {
  SetCurrentNumberFormatWord(1);
  // The comma now belongs to numbers and the semicolon takes class 20, which the comma has under
  // the point; 1.5 ends after the 1.
  const TokenCase cases[] = {
      {u"1,5", 27, 3}, {u",5", 27, 2}, {u";", 20, 1}, {u"1.5", 27, 1}, {u".*", 10, 2},
  };
  ExpectTokens(cases, std::size(cases), ",");
}

struct LevelCase {
  const char16_t* text;
  int32_t level;
};

TEST_F(TextParserTest, BindingLevels) {
  // The level is that of the loosest operator outside brackets, lower numbers being looser: a+b*c
  // gives 9 for the sum, 2*(a+b) gives 10 for the product. In -x^2 the minus takes the whole
  // power, hence 11. Operands side by side, as in 2x, count as a product.
  const LevelCase cases[] = {
      {u"", 17},         {u"   ", 17},       {u"x", 16},          {u"f(x)", 16},        {u"(a+b)", 16},
      {u"a+b", 9},       {u"a*b", 10},       {u"a/b", 10},        {u"a MOD b", 10},     {u"a.*b", 10},
      {u"a^b", 13},      {u"3 NTHROOT 8", 13}, {u"a,b", 2},       {u"a;b", 0},          {u"a|b", 4},
      {u"a OR b", 5},    {u"a XOR b", 5},    {u"a AND b", 6},     {u"NOT a", 7},        {u"-a", 11},
      {u"\u2212a", 11},  {u"a<b", 8},        {u"a\u2264b", 8},    {u"\u221Ax", 14},     {u"x!", 15},
      {u"x\u00B2", 15},  {u"a'", 12},        {u"a:=b", 3},        {u"x.^2", 16},        {u".^", 99},
      {u"\"s\"", 16},    {u"[1,2]", 16},     {u"{a,b}", 16},      {u")", 16},           {u"2x", 10},
      {u"IF x THEN y END", 1},               {u"(a,b)", 16},      {u"2*(a+b)", 10},     {u"f(a,b)+1", 9},
      {u"-x^2", 11},     {u"a+b*c", 9},      {u"NOT a=b", 7},     {u"a OR b AND c", 5}, {u"x_m", 16},
      {u"a\u2212b", 9},  {u"2x/3", 10},      {u"x 1", 10},        {u"1,2x", 2},
  };
  for (const LevelCase& c : cases)
    EXPECT_EQ(TextBindingLevel(c.text), c.level) << std::string(c.text, c.text + std::u16string(c.text).size());
}

TEST_F(TextParserTest, BindingLevelsWithTheComma) {
  SetCurrentNumberFormatWord(1);
  EXPECT_EQ(TextBindingLevel(u"1,5"), 16);
  EXPECT_EQ(TextBindingLevel(u"a;b"), 2);
  EXPECT_EQ(TextBindingLevel(u"f(1,5;2)"), 16);
}

TEST_F(TextParserTest, LastTokenAndLastOperand) {
  EXPECT_EQ(LastTokenClass(u""), 0);
  EXPECT_EQ(LastTokenClass(u"  "), 0);
  EXPECT_EQ(LastTokenClass(u"2x"), 28);
  EXPECT_EQ(LastTokenClass(u"x+"), 8);
  EXPECT_EQ(LastTokenClass(u"(a"), 28);
  EXPECT_EQ(LastTokenClass(u"f("), 21);
  EXPECT_EQ(LastTokenClass(u"a,"), 20);
  // A trailing blank counts as the last token, though a text of blanks alone gives 0.
  EXPECT_EQ(LastTokenClass(u"a "), 1);
  EXPECT_EQ(LastTokenClass(u"IF"), 29);
  struct Case {
    const char16_t* text;
    int32_t start;
  };
  // The start is an index in units, or -1 when the text ends without an operand. A group or call
  // counts whole: in a+f(x) the operand starts at f, index 2.
  const Case cases[] = {{u"x", 0},       {u"2*x", 2},   {u"a+bc", 2},  {u"2*(a+b)", 2}, {u"x^2", 2},
                        {u"a+\u221Ax", 2}, {u"a+f(x)", 2}, {u"a+", -1}, {u"", -1},       {u"a+b)", 3}};
  // The operand is the last power expression's: an exponent, or a stray closer that starts an item.
  for (const Case& c : cases)
    EXPECT_EQ(LastOperandStart(c.text), c.start) << std::string(c.text, c.text + std::u16string(c.text).size());
}

TEST_F(TextParserTest, NestingWithinTheBoundIsParsedInFull) {
  // 60 groups around a+b: still one operand; inside the bound, a sum under 60 roots.
  std::u16string groups = std::u16string(60, u'(') + u"a+b" + std::u16string(60, u')');
  EXPECT_EQ(TextBindingLevel(groups.c_str()), 16);
  // Level 9 comes out only if all 60 closers are matched and the + is seen outside the groups.
  EXPECT_EQ(TextBindingLevel((groups + u"+1").c_str()), 9);
  std::u16string roots = std::u16string(25, u'\u221A') + u"x";
  EXPECT_EQ(TextBindingLevel(roots.c_str()), 14);
  EXPECT_EQ(LastOperandStart((u"1+" + roots).c_str()), 2);
}

struct DeepResult {
  std::u16string text;
  int32_t level = -1;
};

void* AnalyseDeep(void* arg) {
  auto* r = static_cast<DeepResult*>(arg);
  r->level = TextBindingLevel(r->text.c_str());
  return nullptr;
}

// Runs the analysis on a thread with a 256 KiB stack.
int32_t LevelOnSmallStack(const std::u16string& text) {
  DeepResult r{text};
  // The result lives in this frame and is read next, so the thread must have finished when this
  // call returns.
  RunOnSmallStack(256 * 1024, AnalyseDeep, &r);
  return r.level;
}

TEST_F(TextParserTest, DeepTextsDoNotExhaustTheStack) {
  // 256 KiB over 100000 open groups is under 3 bytes a level, so a stack frame per level cannot
  // fit. The level must still be that of the shallow form: 16 for a group, 14 for a root, 13 for a
  // power.
  EXPECT_EQ(LevelOnSmallStack(std::u16string(100000, u'(') + u"x"), 16);
  EXPECT_EQ(LevelOnSmallStack(std::u16string(100000, u'\u221A') + u"x"), 14);
  std::u16string powers;
  for (int i = 0; i < 50000; ++i) powers += u"x^";
  EXPECT_EQ(LevelOnSmallStack(powers + u"y"), 13);
  std::u16string mixed;
  // Each piece opens a call, a bracket, a brace and a root, 120000 levels in all; the outermost
  // call makes the text one operand.
  for (int i = 0; i < 30000; ++i) mixed += u"f([{\u221A";
  EXPECT_EQ(LevelOnSmallStack(mixed), 16);
}

}  // namespace
}  // namespace eqwtest
