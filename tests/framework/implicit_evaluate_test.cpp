// Three-valued evaluation of compiled relations over cells: the answers of simple relations,
// branches, degree mode, seeded random relations against a grid of each cell (mpmath), the pools
// after many evaluations, stacks that cannot hold every piece and more than eight splits.
#include <gtest/gtest.h>

#include <cfenv>
#include <fstream>
#include <random>

#include "apps/framework/implicit/cellentry.h"
#include "eqw/build/intervalcodes.h"
#include "implicit_program_support.h"
#include "implicit_test_support.h"
#include "tests/support/oracle.h"

namespace {

using implicittest::Hex;
using implicittest::ProgramTest;

class IaEvaluateTest : public ProgramTest {};

TEST_F(IaEvaluateTest, AnswersOfSimpleRelations) {
  struct Case {
    const char16_t* text;
    int degrees;
    double x0, x1, y0, y1;
    int32_t answer;
  };
  const Case cases[] = {
      {u"Y<X", 0, 2, 3, 0, 1, 2},           // wholly below y = x
      {u"Y<X", 0, 0, 1, 0, 1, 1},           // crossed by it
      {u"Y<X", 0, 0, 1, 2, 3, 0},           // wholly above
      {u"X≠1", 0, 0, 2, 0, 0, 1},
      {u"X≠1", 0, 2, 3, 0, 0, 2},
      {u"X^2+Y^2<4", 0, 0.1, 0.5, 0.1, 0.5, 2},
      {u"X^2+Y^2<4", 0, -0.5, 0.5, 0.1, 0.5, 1},  // a base across 0 is never certain
      {u"X^2+Y^2<4", 0, 3, 4, 3, 4, 0},
      {u"IFTE(X<0,Y=-X,Y=X)", 0, -2, -1, 1.5, 1.7, 1},
      {u"IFTE(X<0,Y=-X,Y=X)", 0, -2, -1, -1.7, -1.5, 0},  // the second branch gives nothing
      {u"SIN(X)=0.5", 1, 29, 31, 0, 0, 1},
      {u"SIN(X)=0.5", 1, 40, 50, 0, 0, 0},
      {u"SIN(X)=0.5", 0, 40, 50, 0, 0, 1},
      {u"1/X>Y", 0, -1, 1, 5, 6, 1},
      {u"NOT(X<0)", 0, 1, 2, 0, 0, 2},
      {u"X<0 OR Y<0", 0, 1, 2, -2, -1, 2},
      {u"X<0 AND Y<0", 0, 1, 2, -2, -1, 0},
  };
  for (const Case& c : cases) {
    IaProgram* p = Program(c.text, c.degrees);
    ASSERT_GT(p->code.codeLength, 0);
    for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD}) {
      std::fesetround(mode);
      EXPECT_EQ(Evaluate(p, c.x0, c.x1, c.y0, c.y1), c.answer)
          << std::string(c.text, c.text + 5) << " over [" << c.x0 << ", " << c.x1 << "] × [" << c.y0 << ", " << c.y1 << "]";
      EXPECT_EQ(std::fegetround(), mode);
      std::fesetround(FE_TONEAREST);
    }
  }
}

// Random relations from a grammar of the plottable commands: the calculator's text and the same
// tree in prefix form for the oracle.
class Grammar {
 public:
  explicit Grammar(uint64_t seed) : random_(seed) {}
  int Pick(int n) { return int(random_() % uint64_t(n)); }
  void Value(int depth, std::u16string* text, std::string* prefix) {
    const int choice = depth <= 0 ? Pick(3) : Pick(17);
    static const char* const constants[] = {"0.5", "2", "3", "1.25"};
    std::u16string a, b;
    std::string pa, pb;
    switch (choice) {
      case 0: *text = u"X"; *prefix = "(x)"; return;
      case 1: *text = u"Y"; *prefix = "(y)"; return;
      case 2: {
        const char* c = constants[Pick(4)];
        *text = std::u16string(c, c + std::strlen(c));
        *prefix = std::string("(c ") + c + ")";
        return;
      }
      default: break;
    }
    static const char16_t* const binaryText[] = {u"+", u"-", u"*", u"/"};
    static const char* const binaryPrefix[] = {"add", "sub", "mul", "div"};
    static const char16_t* const unaryText[] = {u"SIN", u"COS", u"EXP", u"√", u"LN", u"ATAN", u"ABS", u"FLOOR"};
    static const char* const unaryPrefix[] = {"sin", "cos", "exp", "sqrt", "ln", "atan", "abs", "floor"};
    Value(depth - 1, &a, &pa);
    if (choice <= 6) {
      Value(depth - 1, &b, &pb);
      *text = u"(" + a + u")" + binaryText[choice - 3] + u"(" + b + u")";
      *prefix = std::string("(") + binaryPrefix[choice - 3] + " " + pa + " " + pb + ")";
    } else if (choice <= 14) {
      *text = std::u16string(unaryText[choice - 7]) + u"(" + a + u")";
      *prefix = std::string("(") + unaryPrefix[choice - 7] + " " + pa + ")";
    } else if (choice == 15) {
      *text = u"(" + a + u")^2";
      *prefix = "(sq " + pa + ")";
    } else {
      Value(depth - 1, &b, &pb);
      const bool max = Pick(2);
      *text = std::u16string(max ? u"MAX(" : u"MIN(") + a + u"," + b + u")";
      *prefix = std::string(max ? "(max " : "(min ") + pa + " " + pb + ")";
    }
  }
  void Relation(int depth, std::u16string* text, std::string* prefix) {
    if (depth > 0 && Pick(4) == 0) {
      std::u16string a, b;
      std::string pa, pb;
      Relation(depth - 1, &a, &pa);
      const int k = Pick(3);
      if (k == 2) {
        *text = u"NOT(" + a + u")";
        *prefix = "(not " + pa + ")";
        return;
      }
      Relation(depth - 1, &b, &pb);
      *text = u"(" + a + (k ? u") AND (" : u") OR (") + b + u")";
      *prefix = std::string(k ? "(and " : "(or ") + pa + " " + pb + ")";
      return;
    }
    std::u16string a, b;
    std::string pa, pb;
    Value(2, &a, &pa);
    Value(2, &b, &pb);
    static const char16_t* const ops[] = {u"<", u"≤", u">", u"≥", u"≠", u"="};
    const int k = Pick(6);
    *text = u"(" + a + u")" + ops[k] + u"(" + b + u")";
    static const char* const forms[] = {"(lt %1 %2)", "(le %1 %2)", "(lt %2 %1)", "(le %2 %1)", "(ne %1 %2)", "(eq %1 %2)"};
    std::string f = forms[k];
    f.replace(f.find("%1"), 2, pa);
    f.replace(f.find("%2"), 2, pb);
    *prefix = f;
  }
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }

 private:
  std::mt19937_64 random_;
};

TEST_F(IaEvaluateTest, RandomRelationsAgreeWithAGridOfTheCell) {
  Grammar g(20261219);
  const std::string file = testsupport::TempCaseFile("relation-grid");
  int decided = 0;
  {
    std::ofstream out(file);
    for (int i = 0; i < 150; ++i) {
      std::u16string text;
      std::string prefix;
      g.Relation(1, &text, &prefix);
      programs_.emplace_back();
      IaProgram* p = NewIaProgram(&programs_.back(), Parse(text), 0);
      ASSERT_NE(p, nullptr);
      ASSERT_GT(p->code.codeLength, 0) << std::string(text.begin(), text.end());
      for (int cell = 0; cell < 3; ++cell) {
        const double w = cell == 0 ? 0.01 : cell == 1 ? 0.3 : 3;
        const double x0 = g.Uniform(-4, 4), y0 = g.Uniform(-4, 4);
        const int32_t answer = Evaluate(p, x0, x0 + w, y0, y0 + w);
        if (answer != 1) ++decided;
        out << answer << ' ' << Hex(x0) << ' ' << Hex(x0 + w) << ' ' << Hex(y0) << ' ' << Hex(y0 + w) << ' ' << prefix
            << '\n';
      }
    }
  }
  EXPECT_GT(decided, 150);  // the grid sees more than undecided cells
  const testsupport::OracleResult r = testsupport::RunOracle("tests/framework/oracles/relation_grid.py", file);
  std::remove(file.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "ok 450\n");
}

TEST_F(IaEvaluateTest, ThePoolsHoldWhatTheyHeldAfterManyEvaluations) {
  const std::vector<uint32_t> before = implicittest::PoolUse();
  {
    IaProgram* programs[] = {Program(u"X^2+Y^2<4"), Program(u"1/X+1/Y>FLOOR(X*Y)"),
                             Program(u"IFTE(X<0,Y=-X,Y=X)"), Program(u"SIN(X)*COS(Y)≥0.25")};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> at(-5, 5), width(0, 2);
    for (int i = 0; i < 100000; ++i) {
      const double x = at(random), y = at(random);
      Evaluate(programs[i % 4], x, x + width(random), y, y + width(random));
    }
  }
  for (IaProgram& p : programs_) ReleaseIaProgram(&p);
  programs_.clear();
  EXPECT_EQ(implicittest::PoolUse(), before);
}

// Every split doubles the records of the sum: past 32,768 the stack cannot grow and the pieces
// are kept as one hull.
TEST_F(IaEvaluateTest, AStackThatCannotHoldEveryPieceStillEncloses) {
  std::u16string text;
  for (int i = 1; i <= 17; ++i) {
    if (i > 1) text += u"+";
    const std::string c = "1/(X-0." + std::to_string(i) + ")";
    text += std::u16string(c.begin(), c.end());
  }
  IaProgram* p = Program(text + u"=Y");
  ASSERT_GT(p->code.codeLength, 0);
  EXPECT_EQ(Evaluate(p, 0, 2, 0, 1), 1);
  EXPECT_EQ(Evaluate(p, 0, 2, 1e300, 1e301), 1);
  for (uint16_t r = 0; r < p->registerFileCount; ++r) EXPECT_LE(p->registers[r].count, p->registers[r].capacity);
  // A full heap: a fresh program's stacks cannot grow past one record and keep the hull.
  IaProgram* fresh = Program(u"1/(X-0.5)+1/(X-0.25)=Y");
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(Evaluate(fresh, 0, 2, 0, 1), 1);
  EXPECT_EQ(Evaluate(fresh, 0, 2, 1e300, 1e301), 1);
  mirel::host::FailHeapAfter(-1);
}

TEST_F(IaEvaluateTest, AFullStackBecomesTheHullOfItsPieces) {
  implicittest::OwnedStack s;
  for (int i = 0; i < 32768; ++i) AppendInterval(&s.stack, i, i + 0.5, 0, uint8_t(i & 1), 1);
  ASSERT_EQ(s.stack.count, 32768);
  AppendInterval(&s.stack, -7, -6, IV_JUMP, 1, 1);  // 16-bit capacity: the stack cannot double
  ASSERT_EQ(s.stack.count, 1);
  EXPECT_EQ(s.stack.records[0].lo, -7);
  EXPECT_EQ(s.stack.records[0].hi, 32767.5);
  EXPECT_EQ(s.stack.records[0].flags, IV_PARTIAL);
  EXPECT_EQ(s.stack.records[0].branchMask, 0);
  // A heap that gives nothing: a stack of one record still takes every piece as its hull.
  implicittest::OwnedStack small;
  AppendInterval(&small.stack, 1, 2, 0, 0, 0);
  mirel::host::FailHeapAfter(0);
  AppendInterval(&small.stack, 5, 6, 0, 0, 0);
  mirel::host::FailHeapAfter(-1);
  EXPECT_LE(small.stack.count, small.stack.capacity);
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const Interval& r : small.Records()) {
    lo = std::min(lo, r.lo);
    hi = std::max(hi, r.hi);
  }
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 6);
}

TEST_F(IaEvaluateTest, MoreThanEightSplitsStillEnclose) {
  std::u16string sum;
  for (int i = 0; i < 10; ++i) {
    if (i) sum += u"+";
    const std::string c = "FLOOR(X+0." + std::to_string(i) + ")";
    sum += std::u16string(c.begin(), c.end());
  }
  IaProgram* nine = Program(sum + u"=9");
  IaProgram* five = Program(sum + u"=5");
  IaProgram* never = Program(sum + u"=-1");
  // Over [0.05, 0.95] nine of the ten floors jump once.
  EXPECT_EQ(Evaluate(nine, 0.05, 0.95, 0, 0), 1);
  EXPECT_EQ(Evaluate(five, 0.05, 0.95, 0, 0), 1);
  EXPECT_EQ(Evaluate(never, 0.05, 0.95, 0, 0), 0);
  EXPECT_EQ(Evaluate(five, 0.52, 0.58, 0, 0), 2);
}

}  // namespace

namespace {

// Cell entries come from their own pool, which gives its chunks back once none is in use.
TEST(CellEntries, ThePoolIsEmptyOnceEveryEntryIsFreed) {
  std::vector<CellEntry*> entries;
  for (uint16_t i = 0; i < 70; ++i) {
    entries.push_back(NewCellEntry(i, uint16_t(2 * i)));
    ASSERT_NE(entries.back(), nullptr);
    EXPECT_EQ(entries.back()->next, nullptr);
  }
  EXPECT_EQ(CellEntryPool()->handedOut, 70u);
  EXPECT_EQ(CellEntryPool()->chunks.count, 3);
  EXPECT_EQ(entries[69]->y, 138);
  FreeCellEntry(nullptr);
  for (CellEntry* e : entries) FreeCellEntry(e);
  EXPECT_EQ(CellEntryPool()->handedOut, 0u);
  EXPECT_EQ(CellEntryPool()->chunks.count, 0);
  EXPECT_EQ(CellEntryPool()->freeList, nullptr);
}

// Opcodes below 32 go to the opcode hook when its mask has their bit; opcodes 29 and 30 ask the
// control hook.
struct HookLog {
  IaControlHook control;
  std::vector<uint16_t> opcodes, operands;
  int tests = 0, actions = 0;
};
HookLog g_log;

TEST_F(IaEvaluateTest, TheHooksTakeWhatTheyAskFor) {
  IaProgram* p = Program(u"SIN(X)<Y");
  g_log = HookLog{};
  IaOpcodeHook hook;
  hook.mask = 1u << INTERVAL_OP_SIN;
  hook.function = [](IaProgram*, void* context, uint16_t opcode, uint16_t count, const uint16_t* operands) {
    auto* log = static_cast<HookLog*>(context);
    log->opcodes.push_back(opcode);
    log->operands.assign(operands, operands + count + 1);
  };
  hook.context = &g_log;
  IaOpcodeHook* standard = p->opcodeHook;
  p->opcodeHook = &hook;
  EXPECT_EQ(Evaluate(p, 0, 1, 5, 6), 0);  // the sine's register stays empty
  ASSERT_EQ(g_log.opcodes, std::vector<uint16_t>{INTERVAL_OP_SIN});
  EXPECT_EQ(g_log.operands[0], uint16_t(p->code.xRegister));
  p->opcodeHook = standard;
  EXPECT_EQ(Evaluate(p, 0, 1, 5, 6), 2);

  // CALL, then SKIPIF over the four words of the LT when the test says so: written by hand into
  // the program after the sine.
  std::vector<uint16_t> code(p->code.code, p->code.code + p->code.codeLength);
  const std::vector<uint16_t> head = {IA_OP_CALL, 9, IA_OP_SKIPIF, 7, 4};
  code.insert(code.begin() + 3, head.begin(), head.end());  // after the sine
  uint16_t* original = p->code.code;
  p->code.code = code.data();
  p->code.codeLength = uint16_t(code.size());
  g_log.control.test = [](IaControlHook*, uint16_t operand, IntervalStack*) {
    ++g_log.tests;
    return int32_t(operand == 7);
  };
  g_log.control.action = [](IaControlHook*, uint16_t operand, IntervalStack*) { g_log.actions += operand; };
  p->controlHook = &g_log.control;
  p->registers[p->code.resultRegister].count = 0;
  EXPECT_EQ(Evaluate(p, 0, 1, 5, 6), 0);  // the LT skipped: no result
  EXPECT_EQ(g_log.tests, 1);
  EXPECT_EQ(g_log.actions, 9);
  code[6] = 8;  // the test answers 0 now: the LT runs
  EXPECT_EQ(Evaluate(p, 0, 1, 5, 6), 2);
  EXPECT_EQ(g_log.tests, 2);
  EXPECT_EQ(g_log.actions, 18);
  p->code.code = original;
  p->code.codeLength = uint16_t(code.size() - head.size());
  p->controlHook = nullptr;
}

}  // namespace
