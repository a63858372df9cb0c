// The debugger's stops as a recording window sees them: the function, the statement, the one after
// it and the watched values at each stop, with the soft keys scripted one per stop.
#include <deque>

#include "programs_support.h"
#include "runner/langrunner.h"

#include "language/interpreter/debugger.h"

namespace langtest {
namespace {

struct StopRecord {
  std::string function, statement, next;
  std::vector<std::string> items;  // "name: value"
  bool stoppedFlagClear;
};

std::vector<StopRecord> g_log;
std::deque<uint8_t> g_keys;

// The window of the tests: logs the stop and presses the next scripted key (Cont when none is left).
void RecordingWindow(const DebuggerStop* stop, uint8_t* exit) {
  StopRecord r;
  r.function = stop->functionName ? ToUtf8(stop->functionName) : "";
  r.statement = ToUtf8(stop->statementText);
  r.next = stop->nextText ? ToUtf8(stop->nextText) : "<none>";
  for (int32_t i = 0; i < stop->watchedCount; ++i)
    r.items.push_back(ToUtf8(stop->watchedNames[i]) + ": " + ToUtf8(stop->valueTexts[i]));
  r.stoppedFlagClear = !(stop->context->flags & EVAL_FLAG_DEBUG_STOPPED);
  g_log.push_back(r);
  uint8_t key = DEBUGGER_KEY_CONT;
  if (!g_keys.empty()) {
    key = g_keys.front();
    g_keys.pop_front();
  }
  *exit = key;
}

using Items = std::vector<std::string>;

class Debugger : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    g_log.clear();
    g_keys.clear();
    SetDebuggerWindow(RecordingWindow);
  }
  void TearDown() override {
    SetDebuggerWindow(nullptr);
    ProgramTest::TearDown();
  }
  std::string Run(const std::u16string& line, std::initializer_list<uint8_t> keys) {
    g_log.clear();
    g_keys.assign(keys);
    return ToUtf8(RunLanguageLine(line));
  }
};

constexpr char16_t CALLER[] =
    u"INNER(x)\nBEGIN\n LOCAL y:=x+1;\n RETURN y*2;\nEND;\n\n"
    u"EXPORT OUTER()\nBEGIN\n DEBUG;\n LOCAL n:=3;\n n:=INNER(n);\n n:=n+1;\n RETURN n;\nEND;\n";

constexpr uint8_t SKIP = DEBUGGER_KEY_SKIP, STEP = DEBUGGER_KEY_STEP, STOP = DEBUGGER_KEY_STOP,
                  CONT = DEBUGGER_KEY_CONT;

TEST_F(Debugger, StepsThroughCallerAndCalleeAsTheStopsDescribe) {
  AddProgram(u"calls", CALLER);
  SetDebuggerWindow(nullptr);
  ASSERT_EQ(Run(u"OUTER()", {}), "9");
  SetDebuggerWindow(RecordingWindow);
  ASSERT_EQ(Run(u"OUTER()", {STEP, STEP, STEP, SKIP, STEP, CONT}), "9");
  // Written from the stops: the names of the previous stop lead, a name bound to nothing is left out,
  // a callee sees only its own locals, and Skip on RETURN (a control statement) keeps stepping.
  struct Row {
    const char* function;
    const char* statement;
    const char* next;
    Items items;
  };
  const Row expected[] = {
      {"OUTER", "LOCAL n:= 3", "n:=INNER(n)", {}},
      {"OUTER", "n:=INNER(n)", "n:=n+1", {"n: 3"}},
      {"INNER", "LOCAL y:= x+1", "RETURN y*2", {"x: 3"}},
      {"INNER", "RETURN y*2", "<none>", {"y: 4", "x: 3"}},
      {"OUTER", "n:=n+1", "RETURN n", {"n: 8"}},
      {"OUTER", "RETURN n", "<none>", {"n: 9"}},
  };
  ASSERT_EQ(g_log.size(), std::size(expected));
  for (size_t i = 0; i < g_log.size(); ++i) {
    EXPECT_EQ(g_log[i].function, expected[i].function) << i;
    EXPECT_EQ(g_log[i].statement, expected[i].statement) << i;
    EXPECT_EQ(g_log[i].next, expected[i].next) << i;
    EXPECT_EQ(g_log[i].items, expected[i].items) << i;
  }
}

TEST_F(Debugger, SkipStepsOverCallsButIntoBlocksAndContRunsOn) {
  AddProgram(u"calls", CALLER);
  // Skip on the assignment that calls G: no stop inside G, the next one is F's following statement.
  ASSERT_EQ(Run(u"OUTER()", {STEP, SKIP, CONT}), "9");
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_EQ(g_log[1].statement, "n:=INNER(n)");
  EXPECT_EQ(g_log[2].statement, "n:=n+1");
  EXPECT_EQ(g_log[2].function, "OUTER");

  AddProgram(u"branch",
             u"v:=0;\nEXPORT BRANCH()\nBEGIN\n DEBUG;\n IF 1 THEN\n  v:=5;\n  v:=v+1;\n END;\n DEBUG;\n v:=v*2;\n RETURN v;\nEND;");
  // Skip on IF stops inside its branch; Cont runs on until the second DEBUG turns stepping on.
  ASSERT_EQ(Run(u"BRANCH()", {SKIP, CONT, CONT}), "12");
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_EQ(g_log[0].statement.rfind("IF", 0), 0u) << g_log[0].statement;
  EXPECT_EQ(g_log[1].statement, "v:=5");
  EXPECT_EQ(g_log[2].statement, "v:=v*2");
}

// A callee whose calls run without frames when nobody steps: stepping stops in it all the same,
// and after Cont the next call runs to its end.
TEST_F(Debugger, StepsIntoAFunctionWhoseBodyCompilesWhole) {
  AddProgram(u"plain",
             u"TWICE(x)\nBEGIN\n x:=x+1;\n RETURN x*2;\nEND;\n\n"
             u"EXPORT CALLS()\nBEGIN\n DEBUG;\n LOCAL n:=3;\n n:=TWICE(n);\n n:=TWICE(n);\n RETURN n;\nEND;\n");
  ASSERT_EQ(Run(u"CALLS()", {STEP, STEP, STEP, CONT}), "18");
  const char* const statements[] = {"LOCAL n:= 3", "n:=TWICE(n)", "x:=x+1", "RETURN x*2"};
  ASSERT_EQ(g_log.size(), std::size(statements));
  for (size_t i = 0; i < g_log.size(); ++i) EXPECT_EQ(g_log[i].statement, statements[i]) << i;
  EXPECT_EQ(g_log[2].function, "TWICE");
  EXPECT_EQ(g_log[2].items, Items{"x: 3"});
}

TEST_F(Debugger, StopEndsTheRunWithUserAbortAndTheNextRunStartsClear) {
  AddProgram(u"calls", CALLER);
  core_->userAbort = 0;
  EXPECT_EQ(Run(u"OUTER()", {STEP, STEP, STOP}), "error 30");
  EXPECT_EQ(g_log.size(), 3u);
  EXPECT_EQ(core_->userAbort, 1);
  // The locals of the stopped F and G were released (the leak check of the sanitizer build).
  ASSERT_EQ(Run(u"OUTER()", {STEP, CONT}), "9");
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_TRUE(g_log[0].stoppedFlagClear);
}

TEST_F(Debugger, WatchedNamesMergeBehindThePreviousStopUpToSixteen) {
  ASSERT_EQ(Run(u"A:=1;B:=2;C:=3", {}), "3");
  ASSERT_TRUE(g_log.empty());  // a line without DEBUG does not stop
  Run(u"DEBUG;A+B;C+A", {STEP, STEP});
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].items, (Items{"A: 1", "B: 2"}));
  EXPECT_EQ(g_log[1].items, (Items{"A: 1", "B: 2", "C: 3"}));

  // 20 names show 16; at the next stop the previous 20 lead and leave no room for Z.
  ASSERT_EQ(Run(u"A:=1;B:=1;C:=1;D:=1;E:=1;F:=1;G:=1;H:=1;I:=1;J:=1;K:=1;L:=1;M:=1;N:=1;O:=1;P:=1;Q:=1;R:=1;S:=1;T:=1;Z:=4", {}), "4");
  Run(u"DEBUG;A+B+C+D+E+F+G+H+I+J+K+L+M+N+O+P+Q+R+S+T;Z+A", {STEP, STEP});
  ASSERT_EQ(g_log.size(), 2u);
  ASSERT_EQ(g_log[0].items.size(), 16u);
  EXPECT_EQ(g_log[0].items.front(), "A: 1");
  EXPECT_EQ(g_log[0].items.back(), "P: 1");
  ASSERT_EQ(g_log[1].items.size(), 16u);
  EXPECT_EQ(g_log[1].items.back(), "P: 1");
}

TEST_F(Debugger, WatchedValuesAreReadWithoutRunningCode) {
  ASSERT_EQ(Run(u"L1:={1,2};A:=7", {}), "7");
  // A list prints whole, a setting and a home variable are read, a name bound to nothing is left out.
  Run(u"DEBUG;L1;HAngle;A", {STEP, STEP, STEP});
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_EQ(g_log[0].items, (Items{"L1: {1,2}"}));
  EXPECT_EQ(g_log[1].items, (Items{"L1: {1,2}", "HAngle: 0"}));
  EXPECT_EQ(g_log[2].items, (Items{"HAngle: 0", "A: 7"}));
  // The home lists are the core's, not the run's.
  for (CalcValue*& list : core_->lists) {
    if (list) ValueRelease(list);
    list = nullptr;
  }

  // A program function named at ten stops is never called: its counter stays 0.
  AddProgram(u"counter",
             u"EXPORT cnt:=0;\nHIT()\nBEGIN\n cnt:=cnt+1;\nEND;\n"
             u"EXPORT RUNS()\nBEGIN\n LOCAL k;\n DEBUG;\n FOR k FROM 1 TO 10 DO\n  IF 0 THEN HIT(); END;\n END;\n RETURN cnt;\nEND;");
  std::initializer_list<uint8_t> steps = {STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP,
                                          STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP, STEP};
  EXPECT_EQ(Run(u"RUNS()", steps), "0");
  size_t stopsNamingH = 0;
  for (const StopRecord& r : g_log) {
    if (r.statement.find("HIT") != std::string::npos) ++stopsNamingH;
    for (const std::string& item : r.items) EXPECT_NE(item.rfind("HIT:", 0), 0u) << item;
  }
  EXPECT_GE(stopsNamingH, 10u);
  EXPECT_EQ(Run(u"cnt", {}), "0");
}

// At the first stop the window sets the run-to slot two statements ahead and continues: the
// program runs to that statement and stops there, and from there Cont runs to the end.
void RunToWindow(const DebuggerStop* stop, uint8_t* exit) {
  RecordingWindow(stop, exit);
  if (g_log.size() != 1) return;
  CEvalContext* c = stop->context;
  ASSERT_GE(c->nearestBlock, 0);
  EvalWord* block = c->storage + c->nearestBlock;
  const uint32_t current = BlockStatementIndex(block) - 1;  // the index already points past it
  c->runToSlot = &AsList(FrameObject(block))->items[current + 2];
  *exit = DEBUGGER_KEY_CONT;
}

TEST_F(Debugger, ARunToSlotTurnsSteppingOnWhenItsStatementIsReached) {
  AddProgram(u"runto", u"EXPORT RT()\nBEGIN\n DEBUG;\n LOCAL a:=1;\n a:=a+1;\n a:=a*3;\n RETURN a;\nEND;");
  SetDebuggerWindow(RunToWindow);
  ASSERT_EQ(Run(u"RT()", {CONT}), "6");
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].statement, "LOCAL a:= 1");
  EXPECT_EQ(g_log[1].statement, "a:=a*3");
  EXPECT_EQ(g_log[1].items, (Items{"a: 2"}));
}

// Locals, parameters and exported program variables are read at a stop; a CAS function named in
// the statement is never called and shows nothing.
TEST_F(Debugger, LocalsParametersAndProgramVariablesShowAndCasFunctionsDoNot) {
  ASSERT_EQ(Run(u"CAS(\"casf(x):=x^2\")", {}).empty(), false);
  AddProgram(u"kinds", u"EXPORT pv:=3;\nEXPORT KINDS(p)\nBEGIN\n LOCAL loc:=2;\n DEBUG;\n loc:=loc+p+pv;\n "
                       u"RETURN loc;\nEND;");
  ASSERT_EQ(Run(u"KINDS(10)", {STEP, STEP}), "15");
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].items, (Items{"loc: 2", "p: 10", "pv: 3"}));
  EXPECT_EQ(g_log[1].items, (Items{"loc: 15", "p: 10", "pv: 3"}));
  EXPECT_EQ(Run(u"DEBUG;casf(4)+1", {STEP}), "17");
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_TRUE(g_log[0].items.empty());
}

TEST_F(Debugger, WithoutAWindowTheProgramRunsStraightThrough) {
  SetDebuggerWindow(nullptr);
  AddProgram(u"calls", CALLER);
  EXPECT_EQ(Run(u"OUTER()", {STOP}), "9");
  EXPECT_TRUE(g_log.empty());
}

}  // namespace
}  // namespace langtest
