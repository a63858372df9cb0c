// The CAS bridge: conversions both ways, protected evaluation with the interrupt, the CAS command,
// the CAS steps of RANK, RREF, ∫ and the inverse distributions, and CAS expressions in values.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <csignal>

#include <atomic>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/calcstate.h"
#include "core/filestore.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/startup/startupservices.h"
#include "language/cas/casbridge.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parserservices.h"
#include "language/printer/printer.h"
#include "language/units/unitexpr.h"
#include "language/stream/valuestream.h"
#include "tests/language/cas_bridge_fixture.h"
#include "language_test_util.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

std::u16string Text(const CalcValue* v) {
  char16_t* t = ObjectToText(v, -1, -1, -1);
  std::u16string s = t ? t : u"<null>";
  MemFree(t);
  return s;
}

CalcValue* RealOf(const char* text) {
  BcdReal x{};
  EXPECT_EQ(ParseBcdText(text, &x, nullptr, 1, '.', 0), 0) << text;
  BcdRound12(0, &x, 0);
  return BcdToObject(&x, 0, 1);
}

// What comes back when the value goes to the CAS and straight back, as text.
std::u16string Through(CalcValue* v) {
  CalcValue* back = CasConvertThrough(v, false);
  std::u16string s = Text(back);
  ValueDestroyIfUnused(back);
  return s;
}

TEST_F(CasBridge, TwelveDigitRealsSurviveTheTripExactly) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 10000; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%d.%011lluE%d", rng() & 1 ? "-" : "", int(rng() % 9) + 1,
                  static_cast<unsigned long long>(rng() % 100000000000ull), int(rng() % 600) - 300);
    CalcValue* x = RealOf(text);
    CalcValue* back = CasConvertThrough(x, false);
    ASSERT_EQ(ValueTypeOf(back), VALUE_REAL) << text;
    BcdReal a = *AsReal(x), b = *AsReal(back);
    ASSERT_TRUE(BcdSameValue(&a, &b)) << text << " came back as " << ToUtf8(Text(back));
    ValueDestroyIfUnused(back);
    ValueDestroyIfUnused(x);
  }
}

TEST_F(CasBridge, ValuesComeBackAsTheyWent) {
  for (const char16_t* line : {u"{1,{2.5,\"héllo ∑ 世界\"},{}}", u"[[1,2,3],[4,5,6],[7,8,9.5]]", u"(1.5,-2)",
                               u"[1,2,3]"}) {
    SCOPED_TRACE(ToUtf8(line));
    std::u16string direct = RunLanguageLine(line);
    std::u16string viaCas = RunLanguageLine(u"CAS(" + std::u16string(line) + u")");
    EXPECT_EQ(viaCas, direct);
  }
  CalcValue* text = NewStringFromTextN(u"ünïcødé ∑", -1, false);
  EXPECT_EQ(ToUtf8(Through(text)), ToUtf8(Text(text)));
  ValueDestroyIfUnused(text);
  BcdReal inf{};
  for (int8_t kind : {BCD_KIND_PLUS_INFINITY, BCD_KIND_MINUS_INFINITY}) {
    inf.kind = kind;
    CalcValue* v = BcdToObject(&inf, 0, 1);
    CalcValue* back = CasConvertThrough(v, false);
    ASSERT_EQ(ValueTypeOf(back), VALUE_REAL);
    EXPECT_EQ(AsReal(back)->kind, kind);
    ValueDestroyIfUnused(back);
    ValueDestroyIfUnused(v);
  }
}

TEST_F(CasBridge, UnitsComeBackAsTheyWent) {
  for (const char16_t* units : {u"km", u"km^2/s", u"m*kg/s^2", u"cm^-3"}) {
    SCOPED_TRACE(ToUtf8(units));
    int8_t factors[UNIT_FACTOR_BYTES_MAX];
    int32_t bytes = 0;
    ASSERT_GT(ScanUnitExpression(units, factors, &bytes, sizeof factors), 0u);
    CalcValue* v = NewUnitValue(nullptr, 0, factors, bytes, RealOf("2.5"));
    ASSERT_EQ(ValueTypeOf(v), VALUE_UNITS);
    CalcValue* back = CasConvertThrough(v, false);
    ASSERT_EQ(ValueTypeOf(back), VALUE_UNITS);
    EXPECT_EQ(ToUtf8(Text(AsUnits(back)->value)), "2.5");
    std::string sent(reinterpret_cast<const char*>(factors), static_cast<size_t>(bytes));
    std::string got(reinterpret_cast<const char*>(UnitFactors(back)), AsUnits(back)->factorBytes);
    EXPECT_EQ(got, sent);
    ValueDestroyIfUnused(back);
    ValueDestroyIfUnused(v);
  }
}

TEST_F(CasBridge, IntegersComeBackAsReals) {
  struct Case {
    uint64_t bits;
    int32_t width;
    const char16_t* want;
  } cases[] = {
      {0xFFFFFFFFFFFFFFFFull, 64, u"1.84467440737\u1D0719"},
      {0x8000000000000000ull, 64, u"9.22337203685\u1D0718"},
      {0xFFFFFFFFFFFFFFFFull, -63, u"\u22121"},
      {255, 8, u"255"},
  };
  for (const Case& c : cases) {
    CalcValue* n = NewInteger(static_cast<uint32_t>(c.bits), static_cast<uint32_t>(c.bits >> 32), c.width, 4);
    ASSERT_FALSE(ValueIsError(n));
    EXPECT_EQ(ToUtf8(Through(n)), ToUtf8(c.want)) << std::hex << c.bits;
    ValueDestroyIfUnused(n);
  }
}

TEST_F(CasBridge, TheCasCommandEvaluatesWithTheLibrary) {
  struct Case {
    const char16_t* line;
    const char16_t* want;
  } cases[] = {
      {u"CAS(\"int(x^2,x,0,3)\")", u"9"},
      {u"CAS(1/3)", u"1/3"},
      {u"CAS(\"1/3\")", u"1/3"},
      {u"CAS(\"2^10\")", u"1024"},
      {u"CAS(\"1+\")", u"error 24"},
      {u"CAS(\"evalf(sqrt(2))\")", u"1.41421356237"},
      {u"RANK([[1,2],[2,4]])", u"1"},
      {u"RREF([[1,2],[2,4]])", u"[[1,2],[0,0]]"},
      {u"RREF([[2,4,6],[1,3,5]])", u"[[1,0,\u22121],[0,1,2]]"},
      {u"RREF(5)", u"error 47"},
      {u"∫(X^2,X,0,3)", u"9"},
      {u"BINOMIAL_ICDF(10,0.5,0.5)", u"5"},  // lower tails 0.377 at 4, 0.623 at 5
      {u"POISSON_ICDF(4,0.5)", u"4"},        // lower tails 0.433 at 3, 0.629 at 4
      // The derivative at a point, the definite integral and NTHROOT in the calculator's syntax
      // mode; misuse gives the CAS's own message, worded as the library words it.
      {u"CAS(\"∂(x^3,x=2)\")", u"12"},
      {u"CAS(\"∂(x^3,x=2,2)\")", u"12"},
      {u"CAS(\"∂(x^3,x=2,3)\")", u"6"},
      {u"CAS(\"∂(x^3,x=2,-1)\")", u"\"Order of derivation must be positive Error: Bad Argument Value\""},
      {u"CAS(\"∂(x^3,2=2)\")", u"\"∂(expression,variable=value) Error: Bad Argument Value\""},
      {u"CAS(\"∫(x^2,x=0..3)\")", u"9"},
      {u"CAS(\"∫(x^2,x,0,3)\")", u"9"},
      {u"CAS(\"∫(x^2,x^2,0,3)\")", u"\"∫(expression,var,lower,upper) Error: Bad Argument Value\""},
      {u"CAS(\"evalf(3 NTHROOT 8)\")", u"2"},
      {u"CAS(\"x-1.5\")", u"x-1.5"},
      // Unbalanced brackets and quotes never reach the library's parser; inside a string they
      // are text.
      {u"CAS(\"subst(\")", u"error 24"},
      {u"CAS(\"det(expand(f(x):=limit(rref()\")", u"error 24"},
      {u"CAS(\"(1+2]\")", u"error 24"},
      {u"CAS(\"[1,(2)]\")", u"[1,2]"},
      {u"CAS(\"\"\"a(\"\"\")", u"\"a(\""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.want)) << ToUtf8(c.line);
}

// CAS results come back in the calculator's forms (differences, quotients, √), and each is the
// library's own result: the calculator's value, sent back to the CAS, less the result the library
// stored for the same text simplifies to 0.
TEST_F(CasBridge, CasResultsAreTheLibrarysInTheCalculatorsForms) {
  struct Case {
    const char16_t* text;
    const char16_t* want;
  } cases[] = {
      {u"expand((x+1)^2)", u"x^2+2*x+1"},
      {u"expand((a+b)*(c+d))", u"a*c+a*d+b*c+b*d"},
      {u"expand((a+b+c)^2)", u"a^2+b^2+c^2+2*a*b+2*a*c+2*b*c"},
      {u"1/5*x", u"x/5"},
      {u"2/3*x", u"2*x/3"},
      {u"int(sin(x)^5,x)", u"(-COS(x))^5/5-2*(-COS(x))^3/3-COS(x)"},
      {u"x-1", u"x-1"},
      {u"x-1/3", u"x-1/3"},
      {u"a-b/3", u"a-b/3"},
      {u"x/2", u"x/2"},
      {u"1/(x*y)", u"(x*y)\uE004"},
      {u"sqrt(x)", u"√(x)"},
      {u"2*sqrt(x+1)", u"2*√(x+1)"},
  };
  for (const Case& c : cases) {
    CalcValue* calc = CasEvaluateText(c.text, false);
    EXPECT_EQ(ToUtf8(Text(calc)), ToUtf8(c.want)) << ToUtf8(c.text);
    CalcValue* stored = CasEvaluateText((u"casoracle:=" + std::u16string(c.text)).c_str(), true);
    ValueDestroyIfUnused(stored);
    CalcValue* args[2] = {calc, NewCallValue(NewNameValue(u"casoracle", -1), nullptr, 0)};
    CalcValue* difference = MakeCallNode(FindCommandEntry(u"-", CommandTable()), args, 2);
    CalcValue* simplified = NewCallValue(NewNameValue(u"simplify", -1), &difference, 1);
    CalcValue* approximated = NewCallValue(NewNameValue(u"evalf", -1), &simplified, 1);
    CalcValue* zero = CasEvaluateValue(approximated);
    EXPECT_EQ(ToUtf8(Text(zero)), "0") << ToUtf8(c.text);
    ValueDestroyIfUnused(zero);
    ValueDestroyIfUnused(approximated);
  }
  ValueDestroyIfUnused(CasEvaluateText(u"purge(casoracle)", false));
}

// What the CAS prints while it evaluates an entry goes to the Terminal unit by unit; a form feed
// clears it instead. Other evaluations print nothing there.
struct TerminalRecord {
  std::u16string units;
  int clears = 0;
};
TerminalRecord g_terminal;

TEST_F(CasBridge, PrintOutputReachesTheTerminal) {
  StartupServices saved = Startup();
  StartupServices* s = MutableStartupServices();
  s->terminalAppendChar = [](CTerminal*, char16_t unit) { g_terminal.units.push_back(unit); };
  s->terminalClear = [](CTerminal*) {
    g_terminal.units.clear();
    ++g_terminal.clears;
  };
  g_terminal = TerminalRecord{};
  // Longer than the stream's buffer, with two-byte sequences across its end.
  std::u16string long_text;
  for (int i = 0; i < 300; ++i) long_text += (i % 3 == 0) ? u"x" : u"é";
  auto evaluate = [](const std::u16string& text) {
    CalcValue* r = CasEvaluateText(text.c_str(), false);
    EXPECT_NE(ValueTypeOf(r), VALUE_ERROR) << ToUtf8(text);
    ValueDestroyIfUnused(r);
  };
  evaluate(u"print(\"héllo 世界\")");
  EXPECT_EQ(ToUtf8(g_terminal.units), ToUtf8(u"héllo 世界\n"));
  evaluate(u"print(\"" + long_text + u"\")");
  EXPECT_EQ(ToUtf8(g_terminal.units), ToUtf8(u"héllo 世界\n" + long_text + u"\n"));
  evaluate(u"print(char(12))");
  EXPECT_EQ(g_terminal.clears, 1);
  EXPECT_EQ(ToUtf8(g_terminal.units), "\n");
  // The CAS command's evaluation keeps its output out of the Terminal.
  g_terminal = TerminalRecord{};
  EXPECT_NE(ToUtf8(RunLanguageLine(u"CAS(\"print(5)\")")).rfind("error", 0), 0u);
  EXPECT_EQ(g_terminal.units, u"");
  *s = saved;
}

TEST_F(CasBridge, AngleModeReachesTheCas) {
  PersistentBlock saved = gCalcState->persistent;
  struct Case {
    int32_t angle;
    const char16_t* want;
  } cases[] = {{1, u"1"}, {2, u"1"}, {3, u"1"}};
  const char16_t* texts[] = {u"CAS(\"sin(90)\")", u"CAS(\"sin(100)\")", u"CAS(\"sin(90)\")"};
  for (int i = 0; i < 3; ++i) {
    gCalcState->persistent.homeAngle = cases[i].angle;
    CopySettingsToCas(gCalcState);
    EXPECT_EQ(ToUtf8(RunLanguageLine(texts[i])), ToUtf8(cases[i].want)) << "angle mode " << cases[i].angle;
  }
  // The Home settings stored from the language reach the CAS at once.
  struct Stored {
    const char16_t* store;
    const char16_t* line;
    const char16_t* want;
  } stored[] = {
      {u"HAngle:=1", u"CAS(\"sin(90)\")", u"1"},
      {u"HAngle:=0", u"CAS(\"sin(π/2)\")", u"1"},
      {u"HComplex:=1", u"CAS(\"size(solve(x^2+1=0,x))\")", u"2"},
      {u"HComplex:=0", u"CAS(\"size(solve(x^2+1=0,x))\")", u"0"},
      {u"HDigits:=3", u"CAS(\"string(evalf(1/3))\")", u"\"0.333333333333\""},
      {u"HFormat:=1", u"CAS(\"string(evalf(1/3))\")", u"\"0.333\""},
      {u"HDigits:=5", u"CAS(\"string(evalf(1/3))\")", u"\"0.33333\""},
      {u"HFormat:=0", u"CAS(\"string(evalf(1/3))\")", u"\"0.333333333333\""},
  };
  for (const Stored& s : stored) {
    RunLanguageLine(s.store);
    EXPECT_EQ(ToUtf8(RunLanguageLine(s.line)), ToUtf8(s.want)) << ToUtf8(s.store);
  }
  gCalcState->persistent = saved;
  CopySettingsToCas(gCalcState);
}

TEST_F(CasBridge, DefiniteIntegralThroughTheCas) {
  CalcValue* x = NewNameValue(u"X", -1);
  CalcValue* var = NewCallValue(x, nullptr, 0);
  CalcValue* two = RealOf("2");
  CalcValue* args[2] = {var, two};
  CalcValue* square = MakeCallNode(FindCommandEntry(u"^", CommandTable()), args, 2);
  CalcValue* lo = RealOf("0");
  CalcValue* hi = RealOf("3");
  CalcValue* r = CasDefiniteIntegral(square, var, lo, hi);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(ToUtf8(Text(r)), "9");
  ValueDestroyIfUnused(r);
  ValueDestroyIfUnused(square);
  ValueDestroyIfUnused(lo);
  ValueDestroyIfUnused(hi);
}

// d/dX of X^3 through the CAS, on values and on slots; an error value in the expression slot is
// passed on as it is.
TEST_F(CasBridge, DerivativeThroughTheCas) {
  CalcValue* var = NewCallValue(NewNameValue(u"X", -1), nullptr, 0);
  CalcValue* args[2] = {var, RealOf("3")};
  CalcValue* cube = MakeCallNode(FindCommandEntry(u"^", CommandTable()), args, 2);
  CalcValue* d = CasDerivative(cube, var);
  EXPECT_EQ(ToUtf8(Text(d)), "3*X^2");
  ValueDestroyIfUnused(d);

  CalcValue* slots[3] = {nullptr, cube, var};
  ValueAddRef(cube);
  ValueAddRef(var);
  CasDerivativeSlot(&slots[0], &slots[1], &slots[2]);
  EXPECT_EQ(ToUtf8(Text(slots[0])), "3*X^2");
  CalcValue* error = MakeError(ERROR_INVALID_INPUT);
  CalcValue* errorSlot = error;
  CasDerivativeSlot(&slots[0], &errorSlot, &slots[2]);  // the old derivative is released
  EXPECT_EQ(slots[0], error);
  for (CalcValue*& v : slots) ValueSlotRelease(&v);
  ValueDestroyIfUnused(error);
}

TEST_F(CasBridge, OracleInverseDistributionsAgreeWithMpmath) {
  std::string path = testsupport::TempCaseFile("cas-icdf");
  std::ofstream out(path);
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) {
    int n = 1 + int(rng() % 60);
    double p = (1 + rng() % 98) / 100.0, q = (1 + rng() % 998) / 1000.0;
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, "%d", n);
    std::snprintf(b, sizeof b, "%.2f", p);
    std::snprintf(c, sizeof c, "%.3f", q);
    BcdReal bn{}, bp{}, bq{};
    ParseBcdText(a, &bn, nullptr, 1, '.', 0);
    ParseBcdText(b, &bp, nullptr, 1, '.', 0);
    ParseBcdText(c, &bq, nullptr, 1, '.', 0);
    CalcValue* k = CasBinomialIcdf(&bn, &bp, &bq);
    out << "binomial " << a << " " << b << " " << c << " => " << ToUtf8(Text(k)) << "\n";
    ValueDestroyIfUnused(k);
    double lam = (1 + rng() % 200) / 10.0;
    std::snprintf(a, sizeof a, "%.1f", lam);
    ParseBcdText(a, &bn, nullptr, 1, '.', 0);
    k = CasPoissonIcdf(&bn, &bq);
    out << "poisson " << a << " " << c << " => " << ToUtf8(Text(k)) << "\n";
    ValueDestroyIfUnused(k);
  }
  out.close();
  testsupport::OracleResult res = testsupport::RunOracle("tests/language/oracles/cas_icdf.py", path);
  EXPECT_EQ(res.exitCode, 0) << res.output;
  std::remove(path.c_str());
}

TEST_F(CasBridge, BadArgumentsOfTheInverseDistributionsAreErrors) {
  BcdReal n{}, p{}, q{};
  ParseBcdText("10", &n, nullptr, 1, '.', 0);
  ParseBcdText("1.5", &p, nullptr, 1, '.', 0);
  ParseBcdText("0.5", &q, nullptr, 1, '.', 0);
  CalcValue* r = CasBinomialIcdf(&n, &p, &q);
  EXPECT_TRUE(ValueIsError(r));
  ValueDestroyIfUnused(r);
}

// Presses from another thread, through the request and through the ON key as the input thread
// reports it, until the call returns: a long loop and a long factorisation (inside the library's
// number-theory backend) both end with the interrupt.
TEST_F(CasBridge, AnInterruptStopsALongEvaluationAndTheFlagsClear) {
  struct Case {
    const char16_t* text;
    bool byKey;
  } cases[] = {
      {u"s:=0; for k from 1 to 10^12 do s:=s+k; od;", false},
      {u"ifactor(2^256+1)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    std::atomic<bool> done{false};
    std::thread presser([&] {
      while (!done.load()) {
        if (c.byKey) {
          MarkKeyHeld(KEY_ON);
          MarkKeyReleased(KEY_ON);
        } else {
          CasRequestInterrupt();
        }
        std::this_thread::yield();
      }
    });
    CalcValue* r = CasEvaluateText(c.text, false);
    done = true;
    presser.join();
    ClearBreakFlag();
    EXPECT_EQ(ToUtf8(Text(r)), ToUtf8(Text(ErrorConstant(ERROR_INTERRUPTED))));
    ValueDestroyIfUnused(r);
    // The presser may have pressed once more after the evaluation ended: that press is not
    // carried into the next evaluation, and the flags are clear after it.
    CalcValue* after = CasEvaluateText(u"1+1", false);
    EXPECT_EQ(ToUtf8(Text(after)), "2");
    ValueDestroyIfUnused(after);
    EXPECT_TRUE(CasInterruptClear());
  }
  CasPurgeVariables();
}

TEST_F(CasBridge, AnOnKeyHeldAsACallStartsDoesNotStopIt) {
  MarkKeyHeld(KEY_ON);
  CalcValue* r = CasEvaluateText(u"s:=0; for k from 1 to 2000 do s:=s+k; od; s", false);
  MarkKeyReleased(KEY_ON);
  ClearBreakFlag();
  EXPECT_EQ(ToUtf8(Text(r)), "[0,2001000,2001000]");  // the sequence of the three statements
  ValueDestroyIfUnused(r);
  EXPECT_TRUE(CasInterruptClear());
  CasPurgeVariables();
}

TEST_F(CasBridge, MalformedTextsGiveErrorValues) {
  const char16_t pieces[] = u"()[]{},;:=+-*/^\"'x1.E∫√πi!<>|&@#$ ";
  std::mt19937 rng(99);
  for (int i = 0; i < 200; ++i) {
    std::u16string text;
    int len = 1 + int(rng() % 12);
    for (int j = 0; j < len; ++j) text += pieces[rng() % (sizeof pieces / 2 - 1)];
    CalcValue* r = CasEvaluateText(text.c_str(), i % 2 == 0);
    ASSERT_NE(r, nullptr) << ToUtf8(text);
    ValueDestroyIfUnused(r);
  }
  EXPECT_TRUE(CasInterruptClear());
}

TEST_F(CasBridge, CasExpressionsTravelThroughTheValueStream) {
  CalcValue* big = CasEvaluateText(u"2^80", true);
  ASSERT_EQ(ValueTypeOf(big), VALUE_CAS);
  CalcValue* negative = CasEvaluateText(u"-2^70", true);
  ASSERT_EQ(ValueTypeOf(negative), VALUE_CAS);
  CalcValue* items[3] = {big, RealOf("2.5"), negative};
  CalcValue* list = NewListFromItems(items, 3);
  ASSERT_EQ(ValueTypeOf(list), VALUE_LIST);
  uint32_t size = 0;
  uint8_t* buffer = nullptr;
  ASSERT_EQ(ValueSerialize(list, &size, &buffer), 2);
  uint32_t left = size;
  const uint8_t* at = buffer;
  CalcValue* back = ReadValueFromStream(&left, &at);
  ASSERT_EQ(ValueTypeOf(back), VALUE_LIST);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(ToUtf8(Text(back)), ToUtf8(Text(list)));
  EXPECT_EQ(ToUtf8(Text(AsList(back)->items[0])), "CAS(\"1208925819614629174706176\")");
  EXPECT_EQ(ToUtf8(Text(AsList(back)->items[2])), ToUtf8(Text(negative)));
  // Cut short, the CAS archive is refused.
  left = size - 1;
  at = buffer;
  CalcValue* cut = ReadValueFromStream(&left, &at);
  EXPECT_TRUE(ValueIsError(cut));
  MemFree(buffer);
  ValueDestroyIfUnused(back);
  ValueDestroyIfUnused(list);
}

// The parser asks the interpreter's name lookup about names it does not know itself.
class CasNames : public CasBridge {
 protected:
  void SetUp() override {
    CasBridge::SetUp();
    saved_ = CurrentParserServices();
    ParserServices s = saved_;
    s.resolveName = ResolveNameLimits;
    SetParserServices(&s);
  }
  void TearDown() override {
    SetParserServices(&saved_);
    CasPurgeVariables();
    CasBridge::TearDown();
  }
  ParserServices saved_{};
};

TEST_F(CasNames, CasFunctionsAndVariablesAnswerByName) {
  struct Case {
    const char16_t* line;
    const char16_t* want;
  } cases[] = {
      {u"CAS(\"cv1:=5\")", u"5"},
      {u"cv1+1", u"6"},                   // an assigned CAS variable is found unqualified
      {u"7▶cv1", u"7"},              // and stored into
      {u"CAS(\"cv1\")", u"7"},
      {u"gcd(12,18)", u"6"},              // a CAS function
      {u"CAS.gcd(\"12\",18)", u"6"},     // a string argument is CAS text
      {u"5▶A", u"5"},
      {u"sum({A,1})", u"6"},             // a list in braces arrives evaluated
      {u"cv2", u"parse error 22"},        // unassigned: only the CAS qualifier reaches it
      {u"CAS.cv2", u"cv2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(RunLanguageLine(c.line)), ToUtf8(c.want)) << ToUtf8(c.line);
}

TEST_F(CasNames, ExamModeHidesTheCasNames) {
  gCalcState->examBlock[0] = 1;
  gCalcState->examBlock[88] |= 1u << 7;
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"gcd(12,18)")), "parse error 22");
  gCalcState->examBlock[0] = 0;
  gCalcState->examBlock[88] &= static_cast<uint8_t>(~(1u << 7));
  EXPECT_EQ(ToUtf8(RunLanguageLine(u"gcd(12,18)")), "6");
}

TEST_F(CasBridge, AnotherThreadIsRefused) {
  CalcValue* r = nullptr;
  std::thread other([&] { r = CasEvaluateText(u"1+1", false); });
  other.join();
  EXPECT_EQ(ToUtf8(Text(r)), ToUtf8(Text(ErrorConstant(ERROR_INVALID_INPUT))));
  ValueDestroyIfUnused(r);
  CalcValue* here = CasEvaluateText(u"1+1", false);
  EXPECT_EQ(ToUtf8(Text(here)), "2");
  ValueDestroyIfUnused(here);
}

// Archives the bridge did not write, and its own cut or with bytes changed, restore to nothing
// or to some expression, never to a crash.
TEST_F(CasBridge, CraftedArchivesAreRefusedSafely) {
  const CasArchiveServices& cas = CurrentCasArchiveServices();
  std::vector<std::string> inputs = {"zzzz", std::string(4, '\0'), std::string(64, '\xFF'), "\x07\x00\x00\x00"};
  std::mt19937 rng(5);
  for (const char16_t* text : {u"-2^80", u"2^300+1"}) {
    CalcValue* sample = CasEvaluateText(text, true);
    ASSERT_EQ(ValueTypeOf(sample), VALUE_CAS) << ToUtf8(text);
    uint32_t size = 0;
    uint8_t* archive = nullptr;
    ASSERT_EQ(cas.saveGenToBuffer(reinterpret_cast<const CasValue*>(sample), &size, &archive), 2);
    std::string own(reinterpret_cast<const char*>(archive), size);
    MemFree(archive);
    ValueDestroyIfUnused(sample);
    for (uint32_t cut = 1; cut < size; ++cut) inputs.push_back(own.substr(0, cut));
    for (int i = 0; i < 100; ++i) {
      std::string changed = own;
      changed[rng() % changed.size()] = static_cast<char>(rng());
      inputs.push_back(changed);
    }
  }
  for (const std::string& in : inputs) {
    uint64_t gen = 0;
    int restored = cas.restoreGenFromBuffer(reinterpret_cast<const uint8_t*>(in.data()), static_cast<uint32_t>(in.size()), &gen);
    ASSERT_TRUE(restored == 0 || restored == 1);
    if (restored == 1) {
      CasValue holder{};
      holder.gen = gen;
      cas.destroyGen(&holder);
    }
  }
}

TEST_F(CasBridge, PurgeEmptiesTheCasVariables) {
  CalcValue* r = CasEvaluateText(u"a1:=5; b1:=[1,2];", false);
  ValueDestroyIfUnused(r);
  EXPECT_GT(CasVariableCount(), 0u);
  CasPurgeVariables();
  EXPECT_EQ(CasVariableCount(), 0u);
  CalcValue* a = CasEvaluateText(u"a1", false);
  EXPECT_EQ(ToUtf8(Text(a)), "a1");
  ValueDestroyIfUnused(a);
}

// Stored files from the fuzz target's seeds: those the CAS takes stay; the others are kept aside
// whole (renamed), the call returns normally and quickly, and the next save writes a file the CAS
// takes again.
namespace fs = std::filesystem;

TEST_F(CasBridge, ACasSettingsTheCasCannotTakeIsSetAside) {
  OwnFlash own;
  const fs::path& data = own.data;
  auto read = OwnFlash::read;
  struct Case {
    const char* seed;
    bool setAside;
  } cases[] = {
      {"history_and_setup", false},
      {"history_one_entry", false},
      {"history_bits_not_an_integer", true},  // the library threw out of the start-up
      {"setup_asks_536_million_digits", true},
      {"setup_list_too_long", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string bytes = own.seed(c.seed);
    ASSERT_FALSE(bytes.empty());
    fs::remove(data / "cas.settings.bad");
    std::ofstream(data / "cas.settings", std::ios::binary) << bytes;
    ForgetCasSettings();
    LoadCasSettingsOnce(gCalcState);
    EXPECT_EQ(fs::exists(data / "cas.settings.bad"), c.setAside);
    EXPECT_EQ(read(data / (c.setAside ? "cas.settings.bad" : "cas.settings")), bytes);
    SaveCasSettings(gCalcState);
    fs::remove(data / "cas.settings.bad");
    ForgetCasSettings();
    LoadCasSettingsOnce(gCalcState);
    EXPECT_FALSE(fs::exists(data / "cas.settings.bad"));
  }
}

// Some 6-byte window of bytes, read as a user-space address (a pointer's low 48 bits, alone or in
// the top of a word), lies inside a writable mapping of this process above 4 GiB: the heaps (the
// sanitizer's terabyte reservations and its shadow are left out, small numbers are no address).
bool HoldsALiveAddress(const std::string& bytes) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    unsigned long long from = 0, to = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %7s", &from, &to, perms) == 3 && perms[1] == 'w' &&
        from >= (1ull << 32) && to - from < (1ull << 36))
      ranges.emplace_back(from, to);
  }
  EXPECT_FALSE(ranges.empty());
  for (size_t i = 0; i + 6 <= bytes.size(); ++i) {
    uint64_t word = 0;
    for (int k = 5; k >= 0; --k) word = word << 8 | static_cast<uint8_t>(bytes[i + k]);
    // A small number followed by zeros reads as a 4 GiB-aligned address: a mapping's start (the
    // sanitizer's heap regions), never an allocated object.
    if ((word & 0xFFFFFFFFu) == 0) continue;
    for (const auto& [from, to] : ranges)
      if (word >= from && word < to) return true;
  }
  return false;
}

// Saving an unchanged CAS state writes the same bytes every time, with no address of this process
// in them, and reading that file back gives the same history and set-up list (it saves the same
// bytes again). A file whose heads hold an earlier writer's addresses is still read.
TEST_F(CasBridge, AnUnchangedCasStateSavesTheSameCasSettingsWithoutAddresses) {
  OwnFlash own;
  const fs::path file = own.data / "cas.settings";
  std::string earlier = own.seed("history_and_setup");
  ASSERT_EQ(earlier.size(), 244u);
  const char address[] = "\x20\x04\x32\x66\x64\x55";  // the history vector's head as that writer left it
  earlier.replace(6, 6, address, 6);
  earlier.replace(22, 6, address, 6);
  std::ofstream(file, std::ios::binary) << earlier;
  ForgetCasSettings();
  LoadCasSettingsOnce(gCalcState);
  ASSERT_FALSE(fs::exists(own.data / "cas.settings.bad"));
  SaveCasSettings(gCalcState);
  const std::string first = OwnFlash::read(file);
  ASSERT_GT(first.size(), 16u);
  EXPECT_EQ(first, own.seed("history_and_setup"));
  CalcValue* r = CasEvaluateText(u"x2a:=[1,2/3,-12345678901234567890,i]; factor(x^2-1)", false);
  ValueDestroyIfUnused(r);
  SaveCasSettings(gCalcState);
  EXPECT_EQ(OwnFlash::read(file), first);
  EXPECT_FALSE(HoldsALiveAddress(first));
  ForgetCasSettings();
  LoadCasSettingsOnce(gCalcState);
  EXPECT_FALSE(fs::exists(own.data / "cas.settings.bad"));
  SaveCasSettings(gCalcState);
  EXPECT_EQ(OwnFlash::read(file), first);
}

// A CAS value inside a calculator value (variables, lists, the link backup; the big integers, the
// negative ones written as a negation) archives to the same
// bytes however often it is written, with no address in them, and restores to the same value.
TEST_F(CasBridge, CasValuesArchiveWithoutAddresses) {
  const CasArchiveServices& cas = CurrentCasArchiveServices();
  for (const char16_t* text : {u"-2^80", u"2^300+1"}) {
    SCOPED_TRACE(ToUtf8(text));
    CalcValue* sample = CasEvaluateText(text, true);
    ASSERT_EQ(ValueTypeOf(sample), VALUE_CAS);
    std::string archives[2];
    for (std::string& a : archives) {
      uint32_t size = 0;
      uint8_t* archive = nullptr;
      ASSERT_EQ(cas.saveGenToBuffer(reinterpret_cast<const CasValue*>(sample), &size, &archive), 2);
      a.assign(reinterpret_cast<const char*>(archive), size);
      MemFree(archive);
    }
    EXPECT_EQ(archives[0], archives[1]);
    EXPECT_FALSE(HoldsALiveAddress(archives[0]));
    CasValue back{};
    ASSERT_EQ(cas.restoreGenFromBuffer(reinterpret_cast<const uint8_t*>(archives[0].data()),
                                       static_cast<uint32_t>(archives[0].size()), &back.gen), 1);
    const std::string printed = ToUtf8(Text(sample));
    uint64_t& held = reinterpret_cast<CasValue*>(sample)->gen;
    std::swap(held, back.gen);
    EXPECT_EQ(ToUtf8(Text(sample)), printed);
    std::swap(held, back.gen);
    cas.destroyGen(&back);
    ValueDestroyIfUnused(sample);
  }
}

// A text whose parse faults inside the library is an invalid entry, and the library's parser,
// which held its own lock when the fault came, takes the next text as before (it once waited on
// that lock forever). Twice, so a second fault finds the lock free again; after a primality test,
// whose library puts in fault handlers of its own the first time.
TEST_F(CasBridge, AParseThatFaultsInTheLibraryLeavesTheParserWorking) {
  ValueDestroyIfUnused(CasEvaluateText(u"isprime(2^89-1)", false));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CalcValue* failed = CasEvaluateText(u"pow(0)", true);
    ASSERT_TRUE(ValueIsError(failed));
    EXPECT_EQ(ErrorCodeOf(failed), ERROR_INVALID_INPUT);
    ValueDestroyIfUnused(failed);
    for (auto [text, expected] : {std::pair{u"1+1", u"2"}, std::pair{u"pow(2,10)", u"1024"}}) {
      CalcValue* v = CasEvaluateText(text, false);
      EXPECT_EQ(Text(v), expected);
      ValueDestroyIfUnused(v);
    }
  }
}

// A crash outside the CAS after a guarded CAS call is still the crash it is: the fault reaches the
// handler from before the guard's, so a sanitizer build gives its whole report (a bare signal 11
// once hid two such crashes).
using CasBridgeDeathTest = CasBridge;
TEST_F(CasBridgeDeathTest, ACrashOutsideTheCasAfterAGuardedCallIsReportedWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, the guard installed there
  auto crash = [] {
    CalcValue* two = CasEvaluateText(u"1+1", false);
    if (two) ValueDestroyIfUnused(two);
    static void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  };
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_DEATH(crash(), "AddressSanitizer: SEGV on unknown address.*#0 .*SUMMARY: AddressSanitizer: SEGV");
#else
  EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");
#endif
}

}  // namespace
}  // namespace langtest
