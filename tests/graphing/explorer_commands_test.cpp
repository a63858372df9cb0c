// The explorers' commands through whole language lines, and their state records.
#include <array>
#include <cstring>

#include "apps/framework/appinstance_records.h"
#include "apps/graphing/linexplore/linexplore.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "apps/graphing/solveapp/solvecommands.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"
#include "appvars_fixture.h"
#include "core/memory.h"

namespace {

using appvarstest::AppVarsTest;
using appvarstest::RunCases;

// Every test in this fixture makes one or more of the three explorers the current app, so their
// instances have to be taken down before the core that holds them goes away.
class ExplorerCommands : public AppVarsTest {
 protected:
  void TearDown() override {
    // The instances are looked up through core_, so this loop has to run while the core still
    // exists.
    for (const char16_t* name : {u"Dizazi Vodadoze", u"Ravuvirev Aravedid", u"Rudi Zudivide"})
      CAppInstance::Unload(FindAppInstance(core_.get(), name));
    // The base class comes last, because the loop above still needs what it tears down.
    AppVarsTest::TearDown();
  }
};

// The slope command takes both x values first, then both y values: (6-2)/(3-1) = 2. Equal x values
// give error 31, as does a string argument. The intercept command takes x, y and the slope: 5 -
// 1.5·2 = 2, and its string argument gives error 24 instead.
TEST_F(ExplorerCommands, LineCommandsComputeOrNameTheirError) {
  MakeCurrent(u"Dizazi Vodadoze");
  RunCases({
      {u"SolveForSlope(1,3,2,6)", u"2"},
      {u"SolveForSlope(1,1,2,6)", u"error 31"},
      {u"SolveForSlope(1,3,\"a\",6)", u"error 31"},
      {u"SolveForSlope(0,3,0,1)", u".333333333333"},
      {u"SolveForYIntercept(2,5,1.5)", u"2"},
      {u"SolveForYIntercept(2,\"a\",1.5)", u"error 24"},
      {u"SolveForYIntercept(-1,0,3)", u"3"},
  });
}

// The case (-1,3,-2) guards the order of the roots, since a negative leading coefficient must
// still give the smaller one first. A double root comes back as a plain number, not a list. With a
// = 0 the equation is linear, so 2X - 4 = 0 gives 2, and with b = 0 as well there is nothing to
// solve.
TEST_F(ExplorerCommands, QuadraticCommandsGiveTheRealRootsSmallerFirst) {
  MakeCurrent(u"Ravuvirev Aravedid");
  RunCases({
      {u"SOLVE(1,-3,2)", u"{1,2}"},
      {u"SOLVE(-1,3,-2)", u"{1,2}"},
      {u"SOLVE(1,2,1)", u"-1"},
      {u"SOLVE(0,2,-4)", u"2"},
      {u"SOLVE(0,0,5)", u"error 24"},
      {u"SOLVE(1,0,-2)", u"{-1.41421356237,1.41421356237}"},
      {u"DELTA(1,2,3)", u"-8"},
      {u"DELTA(1,\"a\",3)", u"error 24"},
  });
  // The square root of a negative discriminant: "Error: √(X<0)".
  EXPECT_EQ(appvarstest::Narrow(RunLanguageLine(u"SOLVE(1,0,1)")), "error 8");
}

TEST_F(ExplorerCommands, SolveBelongsToTheCurrentAppOrItsQualifiedName) {
  // With Solve current the unqualified name is the Solve app's own SOLVE, the root finder of
  // FNROOT; the quadratic explorer's is reached by its qualified name.
  solveapp::InstallSolveCommands();
  // The same name SOLVE means different commands from here on, depending on which app is current.
  MakeCurrent(u"Solve");
  EXPECT_EQ(appvarstest::Narrow(RunLanguageLine(u"SOLVE(X^2-2,X,1)")), "1.41421356237");
  EXPECT_EQ(appvarstest::Narrow(RunLanguageLine(u"SOLVE(X^2-2,X,1)")),
            appvarstest::Narrow(RunLanguageLine(u"FNROOT(X^2-2,X,1)")));
  // A qualified name writes an underscore where the app's name has a space.
  EXPECT_EQ(appvarstest::Narrow(RunLanguageLine(u"Ravuvirev_Aravedid.SOLVE(1,-3,2)")), "{1,2}");
  MakeCurrent(u"Ravuvirev Aravedid");
  EXPECT_EQ(appvarstest::Narrow(RunLanguageLine(u"SOLVE(1,-3,2)")), "{1,2}");
  MakeCurrent(u"Solve");
  EXPECT_EQ(appvarstest::Narrow(RunLanguageLine(u"Dizazi_Vodadoze.SolveForSlope(1,3,2,6)")), "2");
}

// Each state is one record of exactly its size; one byte more or less is refused, the state kept.
TEST_F(ExplorerCommands, StatesAreOneRecordOfExactlyTheirSize) {
  struct Case {
    const char16_t* name;
    uint32_t size;
    const uint8_t* defaults;
  };
  // The sizes are part of the stored format: a field added to a state changes them, and records of
  // the old length would then be refused.
  for (const Case& c : {Case{u"Dizazi Vodadoze", 32, linexapp::LIN_EXP_DEFAULT},
                        Case{u"Rudi Zudivide", 52, trigex::TRIG_EXP_DEFAULT},
                        Case{u"Ravuvirev Aravedid", 40, quadexapp::QUAD_EXP_DEFAULT}}) {
    SCOPED_TRACE(appvarstest::Narrow(c.name));
    CAppInstance* app = MakeCurrent(c.name);
    ASSERT_NE(app, nullptr);
    // The later comparisons all measure against the defaults, so the test stops here if the app
    // does not start from them.
    ASSERT_EQ(0, std::memcmp(CAppInstance::State(app), c.defaults, c.size));
    uint32_t length = 0;
    void* data = nullptr;
    // Index 0 yields the one record, and index 1 below must report the end.
    ASSERT_EQ(app->header.record->writeRecordHook(&length, &data, 0, &app->header), APP_RECORD_WRITE);
    EXPECT_EQ(length, c.size);
    EXPECT_EQ(0, std::memcmp(data, c.defaults, c.size));
    EXPECT_EQ(app->header.record->writeRecordHook(&length, &data, 1, &app->header), APP_RECORD_END);
    for (uint32_t n : {c.size - 1, c.size + 1}) {
      // The block comes from MemAlloc because the hook frees what it refuses; the test must not
      // free it again.
      void* wrong = MemAlloc(n);
      ASSERT_NE(wrong, nullptr);
      // The pattern differs from the defaults, so a block taken over by mistake would show in the
      // state comparison.
      std::memset(wrong, 0x55, n);
      EXPECT_EQ(app->header.record->readRecordHook(0, wrong, n, &app->header), 0) << n;  // refused (and freed)
      EXPECT_EQ(0, std::memcmp(CAppInstance::State(app), c.defaults, c.size));
    }
    void* right = MemAlloc(c.size);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(app->header.record->readRecordHook(0, right, c.size, &app->header), 1);
    MemFree(right);  // the framework would keep it as the block; here it is only accepted
  }
}

// Parameters are held in tenths, so a = 10 stands for 1. Levels count from 0, so 4 in the sine
// explorer is its fifth level.
TEST_F(ExplorerCommands, DefaultsAreTheDocumentedBlocks) {
  const linexapp::LinExpState l = linexapp::LoadLinExp(linexapp::LIN_EXP_DEFAULT);
  EXPECT_EQ(std::vector<int>({l.a, l.b, l.level, l.test, l.targetA, l.targetB, l.increment, l.graphControls, l.changed}),
            std::vector<int>({10, 0, 1, 0, 0, 0, 0, 1, 1}));
  const trigex::TrigExpState t = trigex::LoadTrigExp(trigex::TRIG_EXP_DEFAULT);
  EXPECT_EQ(std::vector<int>({t.a, t.b, t.c, t.d, t.level, t.test, t.increment, t.sine, t.origin, t.equationMode,
                              t.checkShown, t.changed}),
            std::vector<int>({10, 10, 0, 0, 4, 0, 0, 1, 1, 0, 0, 1}));
  const quadexapp::QuadExpState q = quadexapp::LoadQuadExp(quadexapp::QUAD_EXP_DEFAULT);
  EXPECT_EQ(std::vector<int>({q.a, q.h, q.v, q.level, q.test, q.step, q.checked, q.easy, q.graphMode, q.changed}),
            std::vector<int>({10, 0, 0, 3, 0, 0, 0, 1, 1, 1}));
  // Store after load gives the block back byte for byte.
  uint8_t lb[32], tb[52], qb[40];
  // The round trip also covers the fields that the lists above leave out, such as the targets.
  linexapp::StoreLinExp(l, lb);
  trigex::StoreTrigExp(t, tb);
  quadexapp::StoreQuadExp(q, qb);
  EXPECT_EQ(0, std::memcmp(lb, linexapp::LIN_EXP_DEFAULT, 32));
  EXPECT_EQ(0, std::memcmp(tb, trigex::TRIG_EXP_DEFAULT, 52));
  EXPECT_EQ(0, std::memcmp(qb, quadexapp::QUAD_EXP_DEFAULT, 40));
}

}  // namespace
