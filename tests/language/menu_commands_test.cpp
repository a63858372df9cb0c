// Every command that the Math and CAS menus list runs: each row of the CAS command table that a
// menu group lists, and each built-in command of the Math groups' categories, evaluated with a
// small argument. A name the CAS library does not know comes back as the call itself.
#include <map>
#include <string>

#include "core/memory.h"
#include "language/cas/cascommandtable.h"
#include "language/cmds/commandtable.h"
#include "language/printer/printer.h"
#include "runner/langrunner.h"
#include "tests/language/cas_bridge_fixture.h"

namespace langtest {
namespace {

// The arguments each menu command is tried with. They name only x, y, z, t and n: the CAS
// library keeps those names for the whole session, while it frees other names with the text that
// made them (and its variable table, under the sanitizer, then reads a freed name).
const std::map<std::u16string, std::u16string> kMenuCommandArguments = {
    // CAS menu groups.
    {u"simplify", u"(x+x)"}, {u"factor", u"(x^2-1)"}, {u"expand", u"((x+1)^2)"}, {u"collect", u"(x+2*x)"},
    {u"partfrac", u"(1/(x^2-1))"}, {u"normal", u"((x^2-1)/(x-1))"}, {u"subst", u"(x^2,x=2)"},
    {u"numer", u"(2/3)"}, {u"denom", u"(2/3)"}, {u"left", u"(x=2)"}, {u"right", u"(x=2)"},
    {u"sum", u"(n,n,1,4)"}, {u"product", u"(n,n,1,4)"},
    {u"grad", u"(x^2*y,[x,y])"}, {u"divergence", u"([x,y],[x,y])"}, {u"curl", u"([y,-x,0],[x,y,z])"},
    {u"hessian", u"(x^2*y,[x,y])"}, {u"int", u"(x,x)"}, {u"ibpdv", u"(x*exp(x),x)"}, {u"ibpu", u"(x*exp(x),x)"},
    {u"preval", u"(x^2,1,2)"}, {u"limit", u"(sin(x)/x,x,0)"}, {u"series", u"(exp(x),x=0,3)"},
    {u"taylor", u"(exp(x),x=0,3)"}, {u"laplace", u"(1,t,z)"}, {u"ilaplace", u"(1/z,z,t)"},
    {u"fft", u"([1,2,3,4])"}, {u"ifft", u"([1,2,3,4])"},
    {u"ifactor", u"(12)"}, {u"ifactors", u"(12)"}, {u"idivis", u"(12)"}, {u"euler", u"(12)"},
    {u"gcd", u"(12,18)"}, {u"lcm", u"(4,6)"}, {u"isprime", u"(7)"}, {u"nextprime", u"(7)"},
    {u"prevprime", u"(7)"}, {u"ithprime", u"(4)"}, {u"iquo", u"(7,2)"}, {u"irem", u"(7,2)"},
    {u"iegcd", u"(12,18)"}, {u"powmod", u"(2,10,7)"},
    {u"plotfunc", u"(x^2,x)"}, {u"plotparam", u"([cos(t),sin(t)],t)"}, {u"plotpolar", u"(1,x)"},
    {u"solve", u"(x^2=4,x)"}, {u"fsolve", u"(x^2=4,x=1)"}, {u"csolve", u"(x^2=-4,x)"},
    {u"linsolve", u"([x+y=2,x-y=0],[x,y])"}, {u"desolve", u"(y'=y,y)"},
    {u"degree", u"(x^3+1)"}, {u"coeff", u"(x^3+2*x,x,1)"}, {u"lcoeff", u"(3*x^2+1)"},
    {u"proot", u"([1,0,-4])"}, {u"pcoeff", u"([1,2])"}, {u"poly2symb", u"([1,2],x)"},
    {u"symb2poly", u"(x^2+2,x)"}, {u"randpoly", u"(2)"}, {u"quo", u"(x^2-1,x-1)"}, {u"rem", u"(x^2+1,x-1)"},
    {u"quorem", u"(x^2+1,x-1)"}, {u"sqrfree", u"((x+1)^2*(x+2))"},
    {u"hermite", u"(2)"}, {u"laguerre", u"(2)"}, {u"legendre", u"(2)"}, {u"tchebyshev1", u"(2)"},
    {u"tchebyshev2", u"(2)"}, {u"cyclotomic", u"(4)"},
    {u"lin", u"(exp(x)^2)"}, {u"tsimplify", u"(exp(2*x)+exp(x))"},
    {u"lncollect", u"(ln(x)+ln(y))"}, {u"lnexpand", u"(ln(x*y))"}, {u"exp2pow", u"(exp(3*ln(x)))"},
    {u"pow2exp", u"(x^y)"}, {u"expexpand", u"(exp(3*x))"},
    {u"acos2asin", u"(acos(x))"}, {u"acos2atan", u"(acos(x))"}, {u"cos2sintan", u"(cos(x))"},
    {u"asin2acos", u"(asin(x))"}, {u"asin2atan", u"(asin(x))"}, {u"sin2costan", u"(sin(x))"},
    {u"atan2acos", u"(atan(x))"}, {u"atan2asin", u"(atan(x))"}, {u"tan2sincos", u"(tan(x))"},
    {u"tan2cossin2", u"(tan(x))"}, {u"tan2sincos2", u"(tan(x))"}, {u"halftan", u"(sin(x))"},
    {u"tlin", u"(sin(x)^2)"}, {u"texpand", u"(sin(2*x))"}, {u"tcollect", u"(sin(x)*cos(x))"},
    {u"trigexpand", u"(sin(2*x))"}, {u"trigsin", u"(cos(x)^2)"}, {u"trigcos", u"(sin(x)^2)"},
    {u"trigtan", u"(sin(x)^2/cos(x)^2)"},
    // Math menu: the special functions and the matrix factorizations of the CAS library.
    {u"Gamma", u"(5)"}, {u"Beta", u"(2,3)"}, {u"Psi", u"(1)"}, {u"Zeta", u"(2)"}, {u"erf", u"(0)"},
    {u"erfc", u"(0)"}, {u"Ei", u"(1.)"}, {u"Si", u"(1.)"}, {u"Ci", u"(1.)"},
    {u"lu", u"([[1,2],[3,4]])"}, {u"qr", u"([[1,2],[3,4]])"}, {u"svd", u"([[1.,2],[3,4]])"},
    {u"cholesky", u"([[2,1],[1,2]])"}, {u"schur", u"([[1.,2],[3,4]])"},
    // Math menu: built-in commands.
    {u"CEILING", u"(1.5)"}, {u"FLOOR", u"(1.5)"}, {u"FP", u"(1.5)"}, {u"IP", u"(1.5)"}, {u"MANT", u"(150)"},
    {u"ROUND", u"(1.25,1)"}, {u"TRUNCATE", u"(1.25,1)"}, {u"XPON", u"(150)"},
    {u"FNROOT", u"(X^2-4,X,1)"}, {u"MOD", u"(7,2)"}, {u"MAX", u"(1,2)"}, {u"MIN", u"(1,2)"},
    {u"%", u"(10,50)"}, {u"%CHANGE", u"(10,20)"}, {u"%TOTAL", u"(10,2)"}, {u"HMS→", u"(1.3)"},
    {u"→HMS", u"(1.5)"}, {u"SIGN", u"(-2)"}, {u"ARG", u"(1)"}, {u"CONJ", u"(1)"}, {u"IM", u"(1)"},
    {u"RE", u"(1)"}, {u"ALOG", u"(2)"}, {u"EXPM1", u"(0)"}, {u"LNP1", u"(0)"},
    {u"RANDOM", u"()"}, {u"RANDNORM", u"()"}, {u"RANDINT", u"(1,6)"}, {u"RANDSEED", u"(1)"},
    {u"NORMALD", u"(0)"}, {u"BINOMIAL", u"(4,2,0.5)"}, {u"CHISQUARE", u"(2,1)"}, {u"FISHER", u"(2,3,1)"},
    {u"POISSON", u"(2,1)"}, {u"STUDENT", u"(3,1)"}, {u"NORMALD_CDF", u"(0)"},
    {u"BINOMIAL_CDF", u"(4,0.5,2)"}, {u"CHISQUARE_CDF", u"(2,1)"}, {u"FISHER_CDF", u"(2,3,1)"},
    {u"POISSON_CDF", u"(2,1)"}, {u"STUDENT_CDF", u"(3,1)"}, {u"NORMALD_ICDF", u"(0.5)"},
    {u"BINOMIAL_ICDF", u"(4,0.5,0.5)"}, {u"CHISQUARE_ICDF", u"(2,0.5)"}, {u"FISHER_ICDF", u"(2,3,0.5)"},
    {u"POISSON_ICDF", u"(2,0.5)"}, {u"STUDENT_ICDF", u"(3,0.5)"},
    {u"SINH", u"(0)"}, {u"ASINH", u"(0)"}, {u"COSH", u"(0)"}, {u"ACOSH", u"(1)"}, {u"TANH", u"(0)"},
    {u"ATANH", u"(0)"}, {u"CONCAT", u"({1},{2})"}, {u"∆LIST", u"({1,3})"}, {u"MAKELIST", u"(X,X,1,3)"},
    {u"∏LIST", u"({2,3})"}, {u"POS", u"({1,2},2)"}, {u"REVERSE", u"({1,2})"}, {u"SIZE", u"({1,2})"},
    {u"∑LIST", u"({1,2})"}, {u"SORT", u"({2,1})"}, {u"EXECON", u"(\"&1+1\",{1,2})"},
    {u"CROSS", u"([1,0,0],[0,1,0])"}, {u"DOT", u"([1,2],[3,4])"}, {u"DET", u"([[1,2],[3,4]])"},
    {u"TRACE", u"([[1,2],[3,4]])"}, {u"TRN", u"([[1,2],[3,4]])"}, {u"ABS", u"(-2)"},
    {u"MAKEMAT", u"(0,2,2)"}, {u"IDENMAT", u"(2)"}, {u"RANK", u"([[1,2],[2,4]])"},
    {u"RREF", u"([[1,2],[3,4]])"}, {u"COMB", u"(5,2)"}, {u"PERM", u"(5,2)"}, {u"!", u"(3)"},
    {u"CSC", u"(1)"}, {u"ACSC", u"(2)"}, {u"SEC", u"(1)"}, {u"ASEC", u"(2)"}, {u"COT", u"(1)"},
    {u"ACOT", u"(1)"},
};

// Copies the printed text into a string before freeing it, so callers have nothing to release. A
// value that gives no text shows as "<null>", which keeps the failure messages printable.
std::u16string ShownText(const CalcValue* v) {
  char16_t* t = ObjectToText(v, -1, -1, -1);
  std::u16string s = t ? t : u"<null>";
  MemFree(t);
  return s;
}

// Categories 8 and 16 satisfy this test and the next one. The two are used on different tables,
// this one on the built-in commands and the other on the CAS rows.
bool IsMathCategory(uint32_t c) { return c >= 1 && c <= 19; }
bool IsCasMenuCategory(uint32_t c) { return c == 8 || c == 16 || (c >= 22 && c <= 44); }

// Adds nothing to the CAS fixture but a suite name; both tests below need the CAS library that it
// brings up, since the lines run there or through the language.
class MenuCommands : public CasBridge {};

// Builds a call from the row's name and its sample arguments, such as factor(x^2-1), and evaluates
// it in the CAS. A new row in a menu category fails here until the sample table has an entry for
// it.
TEST_F(MenuCommands, EveryCasRowOfAMenuGroupRunsInTheCas) {
  int32_t tried = 0;
  for (const CasCommandEntry& row : CasCommandRows()) {
    // A row's category holds two numbers, one in the low byte and one above it. For example 0x0816
    // stands for 22 and 8. The row is skipped only when neither is a menu category.
    if (!IsCasMenuCategory(row.category & 0xFF) && !IsCasMenuCategory(row.category >> 8)) continue;
    // The key is the exact spelling, so case matters: the CAS names and the upper-case built-in
    // names live in one map without clashing.
    auto it = kMenuCommandArguments.find(row.name);
    // Stops the test instead of going on, because the next line reads through the iterator and the
    // end iterator has nothing to read.
    ASSERT_NE(it, kMenuCommandArguments.end()) << ToUtf8(row.name) << " has no sample";
    const std::u16string call = std::u16string(row.name) + it->second;
    CalcValue* r = CasEvaluateText(call.c_str(), true);
    ASSERT_NE(r, nullptr) << ToUtf8(call);
    // Taken while the value still exists; the checks below use the text in their messages, and the
    // value is destroyed after them.
    const std::u16string shown = ShownText(r);
    // A failure can show in three ways, and each has its check: an error value, an ordinary value
    // whose text contains "Error", and the call handed back as it was written.
    EXPECT_FALSE(ValueIsError(r)) << ToUtf8(call) << " → " << ToUtf8(shown);
    EXPECT_EQ(shown.find(u"Error"), std::u16string::npos) << ToUtf8(call) << " → " << ToUtf8(shown);
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // exactly when the text begins with the name and a bracket. The name may still occur further
    // in, and the bracket keeps a longer name with the same beginning from matching.
    EXPECT_NE(shown.rfind(std::u16string(row.name) + u"(", 0), 0u) << ToUtf8(call) << " came back unevaluated";
    ValueDestroyIfUnused(r);
    ++tried;
  }
  // A floor on the number of rows tried: if the table were empty or the category test matched too
  // little, the loop would otherwise pass without having run much of anything.
  EXPECT_GT(tried, 100);
}

// The counterpart for the built-in table: these lines go through the language runner, so the
// result is already printed text and there is no value to release.
TEST_F(MenuCommands, EveryBuiltInCommandOfTheMathGroupsRuns) {
  int32_t tried = 0;
  for (const CommandEntry& e : BuiltinEntries()) {
    // The end mark is tested before the name is looked at, and entries without a name are passed
    // over. An entry belongs to the Math groups when either of its two categories does.
    if (EntryIsEnd(&e) || !e.name || !(IsMathCategory(e.category) || IsMathCategory(e.secondCategory))) continue;
    auto it = kMenuCommandArguments.find(e.name);
    ASSERT_NE(it, kMenuCommandArguments.end()) << ToUtf8(e.name) << " has no sample";
    const std::u16string line = std::u16string(e.name) + it->second;
    const std::u16string result = RunLanguageLine(line.c_str());
    // Here not found is the good outcome: only a text that begins with "error", such as "error
    // 24", gives position 0. The word further inside a result would not count.
    EXPECT_EQ(result.rfind(u"error", 0), std::u16string::npos) << ToUtf8(line) << " → " << ToUtf8(result);
    ++tried;
  }
  // As in the CAS test, this keeps a filter that matches almost nothing from passing unnoticed.
  EXPECT_GT(tried, 60);
}

}  // namespace
}  // namespace langtest
