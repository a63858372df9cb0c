// The compiler from call trees to interval expression trees: classification in the relation and
// value contexts, the shapes of IFTE and PIECEWISE, constants against exact arithmetic, and the
// memory a compilation takes and gives back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "core/memory.h"
#include "eqw/build/exactfraction.h"
#include "eqw/build/intervalcompiler.h"
#include "eqw/eqwservices.h"
#include "interval_test_support.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "platform/mirel/mirel_host.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"

namespace {

using intervaltest::Dump;
using intervaltest::OwnsAllNodes;

// Most tests parse a text, compile it in one of the two contexts, compare the dump of the tree and
// release it. The classifier is also tried alone on hand-built call nodes, so that table entries
// can be paired with argument counts the parser need not produce. Random constants are written to
// a file and judged by an external script. All tests share the fixture, which compares the node
// pool and the value pools at the end with their state at the start, so a tree must be released
// inside its test while parsed values stay held until the end.
constexpr int REL = INTERVAL_CONTEXT_RELATION;
constexpr int VAL = INTERVAL_CONTEXT_VALUE;

// The names an app would know: its functions, relations and the CAS names.
int32_t KnownNames(const char16_t* name, uint32_t length, void*) {
  std::u16string n(name, length);
  // Names the compiler refuses, such as W1, FF1 and lcm, are listed too: Parse expects a value
  // without an error, so the refusal under test is the compiler's and not the parser's.
  for (const char16_t* f : {u"F1", u"R2", u"X3", u"Y9", u"W1", u"FF1"})
    if (n == f) return 1 | (1 << 8);
  for (const char16_t* v : {u"V1", u"V0", u"VV"})
    if (n == v) return 0 | (3 << 8);
  for (const char16_t* c : {u"gcd", u"igcd", u"logb", u"lcm"})
    if (n == c) return 0 | (5 << 8);
  return -1;
}

// Turns every test into a leak check: the value pool counts taken in SetUp must be met again in
// TearDown, and no interval node may be left.
class IntervalCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    SetCurrentNumberFormatWord(0);
    InstallEqwServices();
    // Taken last, so that whatever the set-up itself allocates belongs to the baseline.
    values_ = GetValuePoolCounts();
  }
  void TearDown() override {
    mirel::host::FailHeapAfter(-1);
    // The held values go first, or they would be counted as left behind by the checks below.
    for (CalcValue* v : held_) ValueRelease(v);
    held_.clear();
    EXPECT_EQ(IntervalNodePool()->handedOut, 0u) << "interval nodes left behind";
    // A separate check from the one above: with no node handed out the pool could still be holding
    // empty chunks.
    EXPECT_EQ(IntervalNodePool()->chunks.count, 0u) << "node chunks kept";
    ValuePoolCounts end = GetValuePoolCounts();
    EXPECT_EQ(end.pool16InUse, values_.pool16InUse);
    EXPECT_EQ(end.pool64InUse, values_.pool64InUse);
    EXPECT_EQ(end.heapValues, values_.heapValues);
  }

  // The parsed text, held until the test ends.
  const CalcValue* Parse(const std::u16string& text) {
    texts_.push_back(text);
    const char16_t* at = nullptr;
    CalcValue* v = ParseText(texts_.back().c_str(), &at, nullptr, KnownNames, nullptr, PARSE_ALGEBRAIC);
    EXPECT_TRUE(v && !ValueIsError(v)) << std::string(text.begin(), text.end());
    // This reference is the one TearDown gives back, so a caller uses the returned value without
    // releasing it.
    ValueAddRef(v);
    held_.push_back(v);
    return v;
  }
  // The dump of the compiled text; the tree is checked to own its nodes and is released.
  std::string Compiled(const std::u16string& text, int context) {
    IntervalNode* tree = CompileForIntervals(Parse(text), context);
    // PIECEWISE repeats its conditions in several branches, and each use must be a copy of its
    // own: a shared node would be released twice. A null tree passes this check and is dumped as
    // "null", which is how refusals appear in the tables.
    EXPECT_TRUE(OwnsAllNodes(tree)) << Dump(tree);
    std::string s = Dump(tree);
    ReleaseIntervalTree(tree);
    return s;
  }

  std::vector<std::u16string> texts_;
  std::vector<CalcValue*> held_;
  ValuePoolCounts values_{};
};

// For failure messages only: each unit beyond ASCII becomes '?', so ≠ and ≤ look alike there.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// ---- Classification and shapes ----

TEST_F(IntervalCompilerTest, RelationsAndValuesCompileToTheirShapes) {
  struct Case {
    // In the shapes, 18 pairs a condition with a value and 17 joins the pairs. IFTE negates its
    // condition with 5 for the second pair. PIECEWISE also has to exclude all earlier conditions:
    // in PIECEWISE(X<0,1,X<1,2,3) the second pair needs 25(5(17(3(x, 0))), 3(x, 1)), that is not
    // X<0 and X<1, and the final value needs only 5(17(3(x, 0), 3(x, 1))), neither of the two.
    // Without a final value that last pair is missing.
    const char16_t* text;
    // The same text can compile in one context and give no tree in the other: IFTE(X>0,1,2) is a
    // value, so it is refused as a whole relation but accepted to the right of Y=.
    int context;
    const char* shape;
  } cases[] = {
      {u"X^2+Y^2<=4", REL, "4(6(13(x, 2), 13(y, 2)), 4)"},
      {u"X>Y", REL, "2004(x, y)"},
      {u"X≠Y", REL, "2003(x, y)"},
      {u"X<>Y", REL, "2006(x, y)"},
      {u"X>=Y", REL, "2005(x, y)"},
      {u"X≥Y", REL, "2005(x, y)"},
      {u"X<Y", REL, "3(x, y)"},
      {u"X≤Y", REL, "4(x, y)"},
      {u"X==Y", REL, "2(x, y)"},
      {u"X=Y", REL, "2(x, y)"},
      {u"NOT(X<Y)", REL, "5(2002(3(x, y)))"},
      {u"X<0 AND Y<0", REL, "25(3(x, 0), 3(y, 0))"},
      {u"X<0 OR Y<0", REL, "17(3(x, 0), 3(y, 0))"},
      {u"(X<Y)", REL, "2002(3(x, y))"},
      {u"Y=(X-1)*(X+1)", REL, "2(y, 9(2002(7(x, 1)), 2002(6(x, 1))))"},
      {u"Y=-X/2", REL, "2(y, 10(11(x), 2))"},
      {u"Y=√X+X²", REL, "2(y, 6(47(x), 48(x)))"},
      // The operands of a relation are values: MAX then passes as a value too.
      {u"MAX(X,Y)", REL, "28(x, y)"},
      {u"MIN(X,Y,1)", VAL, "27(x, y, 1)"},
      {u"SIN(X)", REL, "null"},
      {u"X", REL, "null"},
      {u"X<0 XOR Y<0", REL, "null"},
      {u"X.*Y", VAL, "null"},
      {u"Y=X.*Y", REL, "null"},
      {u"(X<Y)+1", VAL, "null"},
      {u"IFTE(X>0,1,2)", VAL, "17(18(2004(x, 0), 1), 18(5(2004(x, 0)), 2))"},
      {u"Y=IFTE(X>0,1,2)", REL, "2(y, 17(18(2004(x, 0), 1), 18(5(2004(x, 0)), 2)))"},
      {u"IFTE(X>0,1,2)", REL, "null"},
      {u"PIECEWISE(X<0,-X,X)", VAL, "17(18(3(x, 0), 11(x)), 18(5(17(3(x, 0))), x))"},
      {u"PIECEWISE(X<0,1)", VAL, "17(18(3(x, 0), 1))"},
      {u"PIECEWISE(X<0,1,X<1,2)", VAL, "17(18(3(x, 0), 1), 18(25(5(17(3(x, 0))), 3(x, 1)), 2))"},
      {u"PIECEWISE(X<0,1,X<1,2,3)", VAL,
       "17(18(3(x, 0), 1), 18(25(5(17(3(x, 0))), 3(x, 1)), 2), 18(5(17(3(x, 0), 3(x, 1))), 3))"},
      {u"PIECEWISE(X<0,1,X<1,2,X<2,3)", VAL,
       "17(18(3(x, 0), 1), 18(25(5(17(3(x, 0))), 3(x, 1)), 2), 18(25(5(17(3(x, 0), 3(x, 1))), 3(x, 2)), 3))"},
      {u"PIECEWISE(X<0,SIN(X),Y)", VAL, "17(18(3(x, 0), 20(x)), 18(5(17(3(x, 0))), y))"},
      {u"PIECEWISE(SIN(X),1,2)", VAL, "null"},  // a condition must be a relation
      {u"F1(X)", VAL, "4004(x)"},
      {u"Y=F1(X)+X3(Y)", REL, "2(y, 6(4004(x), 4004(y)))"},
      {u"W1(X)", VAL, "null"},
      {u"FF1(X)", VAL, "null"},
      {u"V1(X,Y)", REL, "4004(x, y)"},
      {u"V1(X)", REL, "null"},
      {u"V1(X,Y)", VAL, "null"},
      {u"VV(X,Y)", REL, "4004(x, y)"},
      {u"logb(X,2)", VAL, "2027(x, 2)"},
      {u"logb(X)", VAL, "null"},
      {u"LOG(X,2)", VAL, "2027(x, 2)"},
      {u"LOG(X)", VAL, "36(x)"},
      {u"gcd(X,Y)", VAL, "38(x, y)"},
      {u"igcd(X,Y,6)", VAL, "38(x, y, 6)"},
      {u"gcd(X)", VAL, "38(x)"},
      {u"lcm(X,Y)", VAL, "null"},
      {u"e", VAL, "2000()"},
      {u"π", VAL, "2001()"},
      {u"PI", VAL, "2001()"},
      {u"A+W*Z-θ", VAL, "7(6(4004(), 9(4004(), 4004())), 4004())"},
      {u"i", VAL, "null"},
      {u"MAXREAL", VAL, "null"},
      {u"Y<X MOD 3", REL, "3(y, 37(x, 3))"},
      {u"Y=3 NTHROOT X", REL, "2(y, 19(3, x))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Compiled(c.text, c.context), c.shape) << Narrow(c.text);
}

// A call node of any entry and argument count, for what the classifier reads alone.
struct FakeCall {
  CalcValue head{};
  CalcValue* name = nullptr;
  const CommandEntry* entry = nullptr;
  CalcValue* args[4] = {};
  // The count is stored as given while the argument slots stay null, even for counts above the
  // four slots. A fake may therefore go only to functions that leave the arguments alone, never to
  // the compiler itself.
  FakeCall(const CommandEntry* e, uint8_t count, CalcValue* n = nullptr) : name(n), entry(e) {
    head.typeByte = VALUE_CALL;
    head.count = count;
  }
  const CalcValue* Value() const { return &head; }
};
// The fake is handed over as a pointer to its head and read as a CallNodeValue, so the fields must
// lie at the same offsets. If that layout changes, the build stops here instead of the tests
// reading the wrong memory.
static_assert(offsetof(FakeCall, name) == offsetof(CallNodeValue, name));
static_assert(offsetof(FakeCall, entry) == offsetof(CallNodeValue, entry));
static_assert(offsetof(FakeCall, args) == offsetof(CallNodeValue, args));

// One name can have several entries, as NTHROOT does, so all matches are returned. Entries without
// a name are passed over before the comparison, which must not see a null pointer.
std::vector<const CommandEntry*> EntriesNamed(std::u16string_view name) {
  std::vector<const CommandEntry*> found;
  for (const CommandEntry& e : BuiltinEntries())
    if (e.name && name == e.name) found.push_back(&e);
  return found;
}

struct TableRow {
  const char16_t* name;
  uint16_t code;
};

// The tables as the classification gives them, one row per name.
const TableRow kNoArgument[] = {
    {u"e", 2000}, {u"π", 2001}, {u"PI", 2001}, {u"X", 4000}, {u"Y", 4001}, {u"A", 4004}, {u"B", 4004}, {u"E", 4004},
    {u"I", 4004}, {u"N", 4004}, {u"V", 4004}, {u"W", 4004}, {u"Z", 4004}, {u"θ", 4004},
};
const TableRow kOneArgument[] = {
    {u"√", 47},      {u"\uE004", 2007}, {u"²", 48},       {u"NEG", 11},     {u"(", 2002},     {u"SIN", 20},
    {u"ASIN", 2008}, {u"CSC", 2009},    {u"ACSC", 2010},  {u"COS", 21},     {u"ACOS", 2011},  {u"SEC", 2012},
    {u"ASEC", 2013}, {u"TAN", 2014},    {u"ATAN", 26},    {u"COT", 2015},   {u"ACOT", 2016},  {u"SINH", 2017},
    {u"ASINH", 2018}, {u"COSH", 2019},  {u"ACOSH", 2020}, {u"TANH", 2021},  {u"ATANH", 2022}, {u"ALOG", 2023},
    {u"LOG", 36},    {u"LN", 35},       {u"EXP", 45},     {u"EXPM1", 2025}, {u"LNP1", 2026},  {u"CEILING", 24},
    {u"FLOOR", 23},  {u"IP", 33},       {u"SIGN", 31},    {u"ABS", 16},
};
// The parenthesis stands in this table and in the one above with the same code 2002: it is
// accepted in both contexts and hands its own context on to its operand.
const TableRow kOneArgumentRelation[] = {{u"NOT", 5}, {u"(", 2002}};
// LOG is here with 2027 and in the one-argument table with 36, so the argument count picks the
// code. Both minus characters give 7.
const TableRow kTwoArguments[] = {
    {u"NTHROOT", 19}, {u"+", 6},     {u"-", 7},     {u"−", 7},     {u"*", 9},          {u"/", 10},
    {u"^", 13},       {u"MOD", 37},  {u"LOG", 2027}, {u"%", 2028}, {u"%CHANGE", 2029}, {u"%TOTAL", 2030},
};
const TableRow kConnectives[] = {{u"AND", 25}, {u"OR", 17}};
// Different spellings mostly share a code, as <= and ≤ do with 4, but <> and ≠ are kept apart as
// 2006 and 2003.
const TableRow kRelations[] = {
    {u"<>", 2006}, {u"<=", 4}, {u"≤", 4}, {u"<", 3}, {u"==", 2}, {u"=", 2}, {u"≠", 2003}, {u">=", 2005}, {u"≥", 2005},
    {u">", 2004},
};
const TableRow kVariableArguments[] = {{u"MAX", 28}, {u"MIN", 27}, {u"IFTE", 4003}, {u"PIECEWISE", 4002}};

// code and the context after the classification.
std::pair<uint16_t, int> Classified(const CommandEntry* entry, uint8_t count, int context) {
  FakeCall call(entry, count);
  // The context goes in as the place where the call stands and comes back as the place where its
  // operands stand. It is this function's own copy, so the caller's value does not change.
  uint16_t code = ClassifyCall(call.Value(), &context);
  return {code, context};
}

void ExpectRows(std::span<const TableRow> rows, uint8_t count, int context, int contextAfter) {
  for (const TableRow& row : rows) {
    // Every entry of the name has to give the row's code, not just the first. A name without
    // entries ends this helper only; the calling test goes on with its next table.
    std::vector<const CommandEntry*> entries = EntriesNamed(row.name);
    ASSERT_FALSE(entries.empty()) << Narrow(row.name);
    for (const CommandEntry* e : entries) {
      auto [code, after] = Classified(e, count, context);
      EXPECT_EQ(code, row.code) << Narrow(row.name) << " with " << int(count);
      EXPECT_EQ(after, contextAfter) << Narrow(row.name);
    }
  }
}

TEST_F(IntervalCompilerTest, TablesEntryByEntry) {
  ExpectRows(kNoArgument, 0, VAL, VAL);
  ExpectRows(kOneArgument, 1, VAL, VAL);
  ExpectRows(kOneArgumentRelation, 1, REL, REL);
  ExpectRows(kTwoArguments, 2, VAL, VAL);
  ExpectRows(kConnectives, 2, REL, REL);
  // The operands of a comparison are numbers, so the context changes from relation to value here,
  // while AND, OR, NOT and the parenthesis leave it as it was.
  ExpectRows(kRelations, 2, REL, VAL);
  for (uint8_t count : {0, 1, 2, 3, 4}) ExpectRows(kVariableArguments, count, VAL, VAL);
  // Both NTHROOT entries, the RPN one among the keywords included.
  EXPECT_EQ(EntriesNamed(u"NTHROOT").size(), 2u);
  EXPECT_EQ(EntriesNamed(u"-").size(), 1u);

  // Misplaced: each table answers only in its own context and count.
  EXPECT_EQ(Classified(EntriesNamed(u"X")[0], 0, REL).first, 0);
  EXPECT_EQ(Classified(EntriesNamed(u"SIN")[0], 1, REL).first, 0);
  EXPECT_EQ(Classified(EntriesNamed(u"NOT")[0], 1, VAL).first, 0);
  EXPECT_EQ(Classified(EntriesNamed(u"SIN")[0], 2, VAL).first, 0);
  EXPECT_EQ(Classified(EntriesNamed(u"AND")[0], 2, VAL).first, 0);
  EXPECT_EQ(Classified(EntriesNamed(u"<")[0], 2, VAL).first, 0);
  EXPECT_EQ(Classified(EntriesNamed(u"+")[0], 1, VAL).first, 0);
  // With two arguments in the relation context, a name that is neither a connective nor a relation
  // still turns the context to value. MAX then answers with 28, while + gives 0 all the same. With
  // three arguments the context stays and MAX gives 0.
  EXPECT_EQ(Classified(EntriesNamed(u"MAX")[0], 3, REL), std::make_pair(uint16_t{0}, REL));
  EXPECT_EQ(Classified(EntriesNamed(u"MAX")[0], 2, REL), std::make_pair(uint16_t{28}, VAL));
  EXPECT_EQ(Classified(EntriesNamed(u"+")[0], 2, REL), std::make_pair(uint16_t{0}, VAL));
  for (const char16_t* none : {u".*", u"./", u".^", u"XOR", u"i", u"MAXREAL", u"MINREAL", u"→", u"FOR"})
    for (uint8_t count : {0, 1, 2, 3})
      for (int context : {REL, VAL}) EXPECT_EQ(Classified(EntriesNamed(none).at(0), count, context).first, 0) << Narrow(none);
}

// For a call with a table entry the answer ignores the count: SIN with five arguments gives 1,
// although ClassifyCall returns 0 for SIN with two. Calls by name are judged together with their
// count.
TEST_F(IntervalCompilerTest, IsIntervalCommandAtAnyCount) {
  for (std::span<const TableRow> table : {std::span<const TableRow>(kNoArgument), std::span<const TableRow>(kOneArgument),
                                          std::span<const TableRow>(kOneArgumentRelation), std::span<const TableRow>(kTwoArguments),
                                          std::span<const TableRow>(kConnectives), std::span<const TableRow>(kRelations),
                                          std::span<const TableRow>(kVariableArguments)})
    for (const TableRow& row : table)
      for (const CommandEntry* e : EntriesNamed(row.name))
        for (uint8_t count : {0, 1, 2, 3, 5}) {
          FakeCall call(e, count);
          EXPECT_EQ(IsIntervalCommand(call.Value()), 1) << Narrow(row.name) << " with " << int(count);
        }
  for (const char16_t* none : {u".*", u"XOR", u"i", u"MAXREAL", u"MINREAL", u"→", u" .. ", u":=", u"IF", u"Ans"}) {
    FakeCall call(EntriesNamed(none).at(0), 2);
    EXPECT_EQ(IsIntervalCommand(call.Value()), 0) << Narrow(none);
  }
  // Names: the value-context rule, so never a relation name.
  struct NameCase {
    // F1 needs exactly one argument and logb exactly two, while gcd passes with none or with
    // seven. The app prefix in Function.F1 is accepted, the one in CAS.gcd is not.
    const char16_t* name;
    uint8_t count;
    int supported;
  } names[] = {
      {u"F1", 1, 1}, {u"R5", 1, 1}, {u"X2", 1, 1}, {u"Y0", 1, 1}, {u"F1", 2, 0}, {u"G1", 1, 0}, {u"V1", 2, 0},
      {u"V1", 1, 0}, {u"gcd", 0, 1}, {u"gcd", 7, 1}, {u"igcd", 2, 1}, {u"logb", 2, 1}, {u"logb", 3, 0},
      {u"Function.F1", 1, 1}, {u"CAS.gcd", 2, 0}, {u"lcm", 2, 0},
  };
  for (const NameCase& c : names) {
    CalcValue* name = NewNameValue(c.name, -1);
    FakeCall call(nullptr, c.count, name);
    EXPECT_EQ(IsIntervalCommand(call.Value()), c.supported) << Narrow(c.name) << " with " << int(c.count);
    // The fake call takes no reference to the name, so the test has to destroy it itself for the
    // pool counts to match in TearDown.
    ValueDestroyIfUnused(name);
  }
  // With neither an entry nor a name there is nothing to look up, and the answer has to be 0.
  FakeCall nameless(nullptr, 1);
  EXPECT_EQ(IsIntervalCommand(nameless.Value()), 0);
}

TEST_F(IntervalCompilerTest, NameCallsByContext) {
  struct Case {
    // F1 passes only as a value with one argument, V1 only as a relation with two. Each row ends
    // in the value context, the refused ones too, so a caller has to judge by the code and not by
    // the context.
    const char16_t* name;
    uint8_t count;
    int context;
    uint16_t code;
    int contextAfter;
  } cases[] = {
      {u"F1", 1, VAL, 4004, VAL},     {u"Function.F1", 1, VAL, 4004, VAL}, {u"logb", 2, VAL, 2027, VAL},
      {u"CAS.logb", 2, VAL, 0, VAL},  {u"gcd", 3, VAL, 38, VAL},           {u"igcd", 0, VAL, 38, VAL},
      {u"F1", 1, REL, 0, VAL},        {u"V1", 2, REL, 4004, VAL},          {u"Implicit.V3", 2, REL, 4004, VAL},
      {u"V1", 3, REL, 0, VAL},        {u"gcd", 2, REL, 0, VAL},            {u"V10", 2, REL, 0, VAL},
  };
  for (const Case& c : cases) {
    CalcValue* name = NewNameValue(c.name, -1);
    FakeCall call(nullptr, c.count, name);
    int context = c.context;
    EXPECT_EQ(ClassifyCall(call.Value(), &context), c.code) << Narrow(c.name);
    EXPECT_EQ(context, c.contextAfter) << Narrow(c.name);
    ValueDestroyIfUnused(name);
  }
}

// ---- Constants ----

std::string CompiledConstant(const BcdReal& x) {
  IntervalNode* tree = CompileRealConstant(&x);
  std::string s = Dump(tree);
  ReleaseIntervalTree(tree);
  return s;
}

TEST_F(IntervalCompilerTest, ConstantsTakeTheirExactOrEnclosingForm) {
  struct Case {
    // A real with a double of its own, such as -2.25, stays one constant. 0.1 has none and becomes
    // 1 times the inverse of 10, which keeps it exact. Otherwise 15 holds a lower and an upper
    // double around the value: 4294967295.1 still goes as 42949672951 over 10, but 4294967296.1,
    // whose whole part needs 33 bits, gets such a pair.
    const char* real;
    const char* shape;
  } cases[] = {
      {"0.1", "9(1, 2007(10))"},
      {"0.5", "0.5"},
      {"-2.25", "-2.25"},
      {"5000000000", "5000000000"},
      {"1.2345E-21", "15(1.2344999999999999e-21, 1.2345000000000001e-21)"},
      {"4294967295.1", "9(42949672951, 2007(10))"},
      {"4294967296.1", "15(4294967296.0999994, 4294967296.1000004)"},
      {"1E-30", "15(9.9999999999999991e-31, 1.0000000000000001e-30)"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompiledConstant(bcdtest::Num(c.real)), c.shape) << c.real;
  // The same form inside a parsed relation: the product standing for 0.1 becomes the first operand
  // of the product with x.
  EXPECT_EQ(Compiled(u"Y<0.1*X", REL), "3(y, 9(9(1, 2007(10)), x))");
}

// Seeded random reals over the whole exponent range and 64-bit integers, with exact arithmetic
// judging every compiled constant.
TEST_F(IntervalCompilerTest, OracleConstantsEncloseTheirExactValue) {
  // A fixed seed makes the run repeatable, and the failure message prints it.
  const uint64_t seed = 20261216;
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile("interval-constants");
  std::ofstream out(file);
  // Takes over the tree and releases it after writing. The hex dump gives each double without
  // rounding, so the script judges the very bounds the compiler chose, and it joins operands
  // without spaces, which keeps a line to three fields.
  auto write = [&](const char* kind, const std::string& text, IntervalNode* tree) {
    out << kind << " " << text << " " << Dump(tree, true) << "\n";
    ReleaseIntervalTree(tree);
  };
  for (int i = 0; i < 3000; ++i) {
    // Few digits and small exponents reach the exact form; the rest spread over the range.
    int digits = 1 + static_cast<int>(rng() % 12);
    // One case in three has an exponent from -499 to 499, the others from -24 to 11.
    int exponent = i % 3 == 0 ? static_cast<int>(rng() % 999) - 499 : static_cast<int>(rng() % 36) - 24;
    std::string text = rng() % 2 ? "-" : "";
    // The leading digit runs from 1 to 9, so no random real is zero.
    text += std::to_string(1 + rng() % 9);
    if (digits > 1) text += ".";
    for (int d = 1; d < digits; ++d) text += std::to_string(rng() % 10);
    text += "E" + std::to_string(exponent);
    BcdReal x = bcdtest::Num(text);
    write("R", text, CompileRealConstant(&x));
  }
  // The edges of what a double holds: 2^53 + 1 is the first positive integer without a double of
  // its own and INT64_MAX has none either, while INT64_MIN, 2^62 and 4294967296 are powers of two
  // and have one.
  std::vector<int64_t> integers = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1, (int64_t{1} << 53) + 1,
                                   -(int64_t{1} << 53) - 1, int64_t{1} << 62, 4294967296};
  // Shifting by 0 to 63 bits spreads the sizes and keeps the sign; unshifted, nearly all random
  // integers would lie close to the 64-bit limits.
  for (int i = 0; i < 1000; ++i) integers.push_back(static_cast<int64_t>(rng()) >> (rng() % 64));
  for (int64_t n : integers) write("I", std::to_string(n), CompileIntegerConstant(n));
  // Closing flushes the last lines, which the script would otherwise miss.
  out.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/eqw/oracles/interval_constants.py", file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(file.c_str());
}

TEST_F(IntervalCompilerTest, NegativeIntegersAreNegatedEnclosures) {
  // INT64_MIN cannot join this list, because -n would overflow; it is checked on its own below.
  for (int64_t n : {int64_t{3}, (int64_t{1} << 53) + 1, INT64_MAX, (int64_t{1} << 62) + 12345}) {
    IntervalNode* positive = CompileIntegerConstant(n);
    IntervalNode* negative = CompileIntegerConstant(-n);
    ASSERT_TRUE(positive && negative);
    if (positive->kind == INTERVAL_NODE_CONSTANT) {
      EXPECT_EQ(negative->value, -positive->value);
    } else {
      // Negation swaps the bounds: if n lies between lo and hi, -n lies between -hi and -lo.
      // Changing the signs alone would leave the larger bound first.
      EXPECT_EQ(negative->operands[0]->value, -positive->operands[1]->value) << n;
      EXPECT_EQ(negative->operands[1]->value, -positive->operands[0]->value) << n;
    }
    ReleaseIntervalTree(positive);
    ReleaseIntervalTree(negative);
  }
  // -2^63 has a double of its own.
  IntervalNode* n = CompileIntegerConstant(INT64_MIN);
  EXPECT_EQ(Dump(n), "-9.2233720368547758e+18");
  ReleaseIntervalTree(n);
}

// ---- Refusals and memory ----

TEST_F(IntervalCompilerTest, UnsupportedPartsGiveNoTreeAndLeaveNothing) {
  // Calls that classify to 0, deep inside otherwise good trees.
  for (const char16_t* text : {u"Y<X+(X<0 XOR Y<0)", u"Y=IFTE(X>0,1,X.*Y)", u"Y=PIECEWISE(X<0,1,X<1,2,i)",
                               u"X<0 AND (Y=1 OR SIN(X))", u"Y=MAX(X,Y,Ans)"})
    EXPECT_EQ(Compiled(text, REL), "null") << Narrow(text);
  // Values that are no integer: a string and a list among the operands.
  for (const char16_t* text : {u"Y=X+\"a\"", u"Y<X+{1,2}", u"Y=IFTE(X>0,\"a\",2)"})
    EXPECT_EQ(Compiled(text, REL), "null") << Narrow(text);
  // The engine's undefined real has no enclosing doubles: its NaN bounds would stand in a register.
  EXPECT_EQ(CompiledConstant(kBcdUndefined), "null");
  // One undefined constant refuses the whole relation, whether it is a direct operand or sits
  // inside a branch of IFTE.
  for (const char16_t* text : {u"NaN>4", u"Y=X+NaN", u"Y=IFTE(X>0,NaN,2)"})
    EXPECT_EQ(Compiled(text, REL), "null") << Narrow(text);
  // A null value gives no tree.
  EXPECT_EQ(CompileForIntervals(nullptr, REL), nullptr);
  // An integer object that does hold one.
  const CalcValue* sum = Parse(u"X+1");
  CalcValue* integer = NewInteger(42, 0, 32, 0);
  ASSERT_NE(integer, nullptr);
  IntervalNode* tree = CompileForIntervals(integer, VAL);
  EXPECT_EQ(Dump(tree), "42");
  ReleaseIntervalTree(tree);
  ValueDestroyIfUnused(integer);
  EXPECT_NE(sum, nullptr);
}

// Declared ahead because the two generators call each other.
std::string RandomValue(std::mt19937_64& rng, int depth);

std::string RandomRelation(std::mt19937_64& rng, int depth) {
  static const char* kRelationOps[] = {"<", "<=", "≤", "==", "=", "≠", ">=", "≥", ">", "<>"};
  // The depth falls by one with each nested call, which ends the recursion. At depth 0 the switch
  // takes the plain comparison, whose two operands are then leaves. The divisor 10 there has to
  // match the length of the operator list.
  switch (depth <= 0 ? 0 : rng() % 6) {
    case 1: return RandomRelation(rng, depth - 1) + " AND " + RandomRelation(rng, depth - 1);
    case 2: return RandomRelation(rng, depth - 1) + " OR " + RandomRelation(rng, depth - 1);
    case 3: return "NOT(" + RandomRelation(rng, depth - 1) + ")";
    case 4: return "(" + RandomRelation(rng, depth - 1) + ")";
    case 5: return "V1(" + RandomValue(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + ")";
    default: return RandomValue(rng, depth - 1) + kRelationOps[rng() % 10] + RandomValue(rng, depth - 1);
  }
}

std::string RandomValue(std::mt19937_64& rng, int depth) {
  // The constants cover the three compiled forms: 2 and -3.25 as single doubles, 0.1 as a product,
  // 1E-30 and 4294967296.1 as pairs of bounds. The divisors used with these lists have to follow
  // their lengths.
  static const char* kLeaves[] = {"X", "Y", "2", "0.1", "1E-30", "4294967296.1", "-3.25", "e", "π", "A", "θ"};
  static const char* kUnary[] = {"SIN", "ASIN", "TANH", "LN", "ABS", "√", "ALOG", "F1", "ACSC", "FLOOR"};
  static const char* kBinary[] = {"+", "-", "*", "/", "^", " MOD "};
  if (depth <= 0) return kLeaves[rng() % 11];
  // The values 6 and 7 both fall to the default, so a binary operation is twice as likely as each
  // other form. Its parentheses keep it one operand wherever it is inserted.
  switch (rng() % 8) {
    case 0: return std::string(kUnary[rng() % 10]) + "(" + RandomValue(rng, depth - 1) + ")";
    case 1: return "IFTE(" + RandomRelation(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + ")";
    case 2:
      return "PIECEWISE(" + RandomRelation(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + "," +
             RandomRelation(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + ")";
    case 3: return "MAX(" + RandomValue(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + ",X)";
    case 4: return "gcd(" + RandomValue(rng, depth - 1) + "," + RandomValue(rng, depth - 1) + ")";
    case 5: return "logb(" + RandomValue(rng, depth - 1) + ",2)";
    default: return "(" + RandomValue(rng, depth - 1) + kBinary[rng() % 6] + RandomValue(rng, depth - 1) + ")";
  }
}

// Decodes UTF-8 sequences of one to three bytes, enough for the symbols in the lists above. The
// input has to be well formed, since following bytes are read unchecked. For π the bytes CF 80
// give 0x0F << 6 | 0 = 0x3C0.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += c;
      ++i;
    } else if (c < 0xE0) {
      out += static_cast<char16_t>((c & 0x1F) << 6 | (s[i + 1] & 0x3F));
      i += 2;
    } else {
      out += static_cast<char16_t>((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
      i += 3;
    }
  }
  return out;
}

TEST_F(IntervalCompilerTest, ManyCompileCloneReleaseCyclesLeaveThePoolEmpty) {
  std::mt19937_64 rng(70);
  std::vector<const CalcValue*> relations;
  // Parsed once and held by the fixture, so the 100000 cycles use each of the 200 relations 500
  // times and measure the node pool alone.
  for (int i = 0; i < 200; ++i) relations.push_back(Parse(Widen(RandomRelation(rng, 1 + i % 4))));
  size_t compiled = 0;
  for (int cycle = 0; cycle < 100000; ++cycle) {
    IntervalNode* tree = CompileForIntervals(relations[cycle % relations.size()], REL);
    // A refused relation gives a null tree, which is passed on to the clone, the fraction and both
    // releases, so these have to accept null.
    IntervalNode* copy = CloneIntervalNode(tree);
    if (tree) {
      ++compiled;
      ASSERT_NE(copy, nullptr);
      ASSERT_EQ(copy->code, tree->code);
    }
    // The result is not used; the check at the end of the cycle shows that the call leaves no node
    // handed out.
    ExactFractionOf(copy);
    // The original goes before its copy, so a copy that still shared nodes with it would touch
    // released ones.
    ReleaseIntervalTree(tree);
    ReleaseIntervalTree(copy);
    ASSERT_EQ(IntervalNodePool()->handedOut, 0u) << cycle;
  }
  // Most random relations are supported (the misplaced ones are refused).
  EXPECT_GT(compiled, 50000u);
}

TEST_F(IntervalCompilerTest, RunningOutOfMemoryLeavesNothing) {
  const CalcValue* relation = Parse(u"Y<=PIECEWISE(X<0,-X,X<1,SIN(X)*0.1,IFTE(X>2,e,TANH(X)))");
  IntervalNode* whole = CompileForIntervals(relation, REL);
  ASSERT_NE(whole, nullptr);
  const std::string shape = Dump(whole);
  // Released before the loop, which expects no node handed out after each round.
  ReleaseIntervalTree(whole);
  bool completed = false;
  // Each round allows one more allocation before the heap fails, so every failing point of the
  // compilation is tried in turn until one round gets through. The limit of 400 only keeps the
  // loop finite.
  for (int64_t ok = 0; ok < 400 && !completed; ++ok) {
    mirel::host::FailHeapAfter(ok);
    IntervalNode* tree = CompileForIntervals(relation, REL);
    // Heap failure ends right after the compilation, so the checks and the release below run with
    // a working heap.
    mirel::host::FailHeapAfter(-1);
    if (tree) {
      // A tree that is returned has to be the whole one; running short may only give null, never a
      // tree with a part missing.
      EXPECT_EQ(Dump(tree), shape);
      completed = true;
    }
    ReleaseIntervalTree(tree);
    ASSERT_EQ(IntervalNodePool()->handedOut, 0u) << "after " << ok << " allocations";
  }
  // Without this the test could pass although no round ever reached a full tree.
  EXPECT_TRUE(completed);
}

}  // namespace
