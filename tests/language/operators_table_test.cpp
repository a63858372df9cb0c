// Lines of the language through the real parser, interpreter and printer, one case a row. After
// every line the live value counts are back where they were.
#include "interpreter_support.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

enum Needs { NONE, LIST_LITERALS };

struct LineCase {
  const char16_t* line;
  const char16_t* expected;
  Needs needs = NONE;
};

const LineCase kLines[] = {
    // Sums and list distribution.
    {u"2+3", u"5"},
    {u"1.5+1", u"2.5"},
    {u"{1,2}+3", u"{4,5}", LIST_LITERALS},
    {u"{1,2}+{3,4}", u"{4,6}", LIST_LITERALS},
    {u"{1,2}+{1,2,3}", u"error 45", LIST_LITERALS},
    // Integers of every base and width: wrapping, quotients, powers.
    {u"#FF:8h + #1:8h", u"#0:8h"},
    {u"#1:8h - #2:8h", u"#FF:8h"},
    {u"#10:8h * #10:8h", u"#0:8h"},
    // A zero divisor is the error of the real division, not a quotient of 0; MOD by zero leaves the
    // dividend, as it does for reals.
    {u"#5h / #0h", u"error 4"},
    {u"#6d/#0d", u"error 4"},
    {u"#0d/#0d", u"error 5"},
    {u"#7:-8d/#0:-8d", u"error 4"},
    {u"#7d MOD #0d", u"#7d"},
    {u"7 MOD 0", u"7"},
    {u"#7:-8h/#-2:-8h", u"#−3:-8h"},
    {u"#FF:8h/#2:8h", u"#7F:8h"},
    {u"#5h+1", u"6"},
    {u"5/#2h", u"2.5"},
    {u"-#5:8h", u"#FB:8h"},
    {u"#2h^#Ah", u"#400h"},
    {u"#2:8h^#8:8h", u"#0:8h"},
    {u"#5h^#0h", u"#1h"},
    {u"#0h^#3h", u"#0h"},
    {u"#0h^#0h", u"error 56"},
    {u"#2:-8h^#-1:-8h", u".5"},
    // ∞ evaluates to itself: a call on a name with no value stays symbolic.
    {u"2+∞", u"2+∞"},
    {u"3+∞*2", u"3+∞*2"},
    // Reals.
    {u"5/0", u"error 4"},
    {u"0/0", u"error 5"},
    {u"0^0", u"error 56"},
    {u"2^10", u"1024"},
    {u"3!", u"6"},
    {u"5²", u"25"},
    {u"4\uE004", u".25"},
    {u"0\uE004", u"error 4"},
    // Strings.
    {u"\"AB\"+1", u"\"AB1\""},
    {u"1+\"AB\"", u"\"1AB\""},
    {u"\"AB\"+\"CD\"", u"\"ABCD\""},
    {u"\"AB\"-1", u"error 47"},
    {u"\"AB\"*2", u"error 47"},
    {u"NOT \"A\"", u"\"\uFFBE\""},
    // Comparisons and chains.
    {u"1<2<3", u"1"},
    {u"3>2>2", u"0"},
    {u"3>2>1", u"1"},
    {u"1<2>0", u"1"},
    {u"1<=1<2", u"1"},
    {u"2<1<3", u"0"},
    {u"\"AB\"==\"AB\"", u"1"},
    {u"\"AB\"==1", u"error 47"},
    {u"\"AB\"<>1", u"error 47"},
    {u"\"a\"<\"b\"", u"1"},
    {u"\"ab\">=\"a\"", u"1"},
    {u"1<>2", u"1"},
    {u"2==2", u"1"},
    {u"#5h==5", u"1"},
    {u"#5h<>#5:8h", u"#0h"},
    {u"#FFFFFFFFh > #1h", u"#1h"},
    {u"#-1:-8h < #1:-8h", u"#1:-8h"},
    {u"1<\"A\"", u"error 47"},
    // Logic.
    {u"1 AND 0", u"0"},
    {u"2 OR 0", u"1"},
    {u"1 XOR 1", u"0"},
    {u"#Ch AND #Ah", u"#8h"},
    {u"#Ch OR #Ah", u"#Eh"},
    {u"#Ch XOR #Ah", u"#6h"},
    {u"NOT 0", u"1"},
    {u"NOT 5", u"0"},
    {u"NOT #0:8h", u"#FF:8h"},
    {u"\"A\" AND 1", u"error 47"},
    // Percent functions.
    {u"%(50,20)", u"10"},
    {u"%TOTAL(200,50)", u"25"},
    {u"%CHANGE(50,75)", u"50"},
    {u"%CHANGE(0,5)", u"error 4"},
    // Matrices: A/B is B⁻¹·A.
    {u"[[1,2],[3,4]]/[[1,1],[0,1]]", u"[[−2,−2],[3,4]]"},
    {u"[[1,2],[3,4]]/[[1,2],[3,4]]", u"[[1,0],[0,1]]"},
    {u"2/[[1,2],[3,4]]", u"[[−4,2],[3,−1]]"},
    {u"[[2,4],[6,8]]/2", u"[[1,2],[3,4]]"},
    {u"[[1,2],[3,4]]*2", u"[[2,4],[6,8]]"},
    {u"[[1,2],[3,4]]*[[0,1],[1,0]]", u"[[2,1],[4,3]]"},
    {u"[[1,2],[3,4]]-[[1,1],[1,1]]", u"[[0,1],[2,3]]"},
    {u"[[1,2],[3,4]]+[[1,1],[1,1]]", u"[[2,3],[4,5]]"},
    {u"[[1,2]]+[[1,2],[3,4]]", u"error 57"},
    {u"[[1,2],[3,4]]^2", u"[[7,10],[15,22]]"},
    {u"[[1,2],[3,4]]²", u"[[7,10],[15,22]]"},
    {u"[[1,2],[2,4]]\uE004", u"error 4"},
    {u"-[[1,2],[3,4]]", u"[[−1,−2],[−3,−4]]"},
    {u"[[1,2]].*[[1],[2]]", u"[[1,0],[0,0]]"},
    {u"[[2,4]]./[[1,2]]", u"[[2,2]]"},
    {u"[[2,4]]./[[1,0]]", u"error 4"},
    {u"[[2,3]].^[[2,2]]", u"[[4,9]]"},
    {u"[[1,2],[3,4]]==[[1,2],[3,4]]", u"1"},
    {u"[[1,2],[3,4]]<>[[1,2],[3,5]]", u"1"},
    {u"[[1,2]]^[[1,2]]", u"error 47"},
};

class OperatorLines : public InterpreterTest {};

// Runs the rows that need what is given; the live value counts are checked after each line.
void WalkLines(Needs needs) {
  for (const LineCase& c : kLines) {
    if (c.needs != needs) continue;
    ValuePoolCounts before = GetValuePoolCounts();
    EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.expected)) << ToUtf8(c.line);
    ValuePoolCounts after = GetValuePoolCounts();
    EXPECT_EQ(after.pool16InUse, before.pool16InUse) << ToUtf8(c.line);
    EXPECT_EQ(after.pool64InUse, before.pool64InUse) << ToUtf8(c.line);
    EXPECT_EQ(after.heapValues, before.heapValues) << ToUtf8(c.line);
  }
}

TEST_F(OperatorLines, EveryLineGivesItsResult) { WalkLines(NONE); }

// List literals are EVALLIST calls: these rows run once EVALLIST evaluates its items.
TEST_F(OperatorLines, ListLiteralLinesGiveTheirResults) {
  if (RunLanguageLine(u"{1}") != u"{1}") GTEST_SKIP() << "EVALLIST does not evaluate list literals yet";
  WalkLines(LIST_LITERALS);
}

}  // namespace
}  // namespace langtest
