// How the language finds app names: the Modes variables, qualified names, copies of an app, the
// built-in apps' flagged variables, exam mode, the search orders and an app's own name hook.
#include <cstring>

#include "appvars_fixture.h"
#include "core/stringutil.h"
#include "language/errors.h"
#include "language/parser/parser.h"
#include "language/program/program.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace appvarstest {
namespace {

TEST_F(AppVarsTest, ModesVariablesSetTheAppsOwnAngle) {
  CAppInstance* app = MakeCurrent(u"Function");
  ASSERT_EQ(Narrow(Run(u"HAngle:=0")), "0");
  uint32_t flags = app->flags;
  EXPECT_EQ(Narrow(Run(u"AAngle:=3")), "error 24");
  EXPECT_EQ(Narrow(Run(u"AAngle:=-1")), "error 24");
  EXPECT_EQ(Narrow(Run(u"AAngle:=1.5")), "error 24");
  EXPECT_EQ(Narrow(Run(u"AAngle")), "0");
  EXPECT_NE(Narrow(Run(u"SIN(90)")), "1");
  EXPECT_EQ(Narrow(Run(u"AAngle:=2")), "2");
  EXPECT_EQ(app->header.angleMode, 2u);
  EXPECT_EQ(Narrow(Run(u"SIN(90)")), "1");
  EXPECT_EQ(Narrow(Run(u"HAngle")), "0");
  EXPECT_EQ(app->flags, flags);  // the file header follows with the next write
  EXPECT_EQ(Narrow(Run(u"ADigits:=12")), "error 24");
  // Another app's mode changes nothing here.
  EXPECT_EQ(Narrow(Run(u"Solve.AAngle:=1")), "1");
  EXPECT_EQ(Narrow(Run(u"SIN(90)")), "1");
  EXPECT_EQ(FindAppInstance(core_.get(), u"Solve")->header.angleMode, 1u);
  // The format word is the app's too: engineering with the app's 4 digits.
  EXPECT_EQ(Narrow(Run(u"AFormat:=4")), "4.0000");
  EXPECT_EQ(app->header.numberFormat, 4u);
}

TEST_F(AppVarsTest, QualifiedNamesReachTheNamedApp) {
  MakeCurrent(u"Solve");
  EXPECT_EQ(Narrow(Run(u"Function.Xmin:=4")), "4");
  EXPECT_EQ(Narrow(Run(u"Function.Xmin")), "4");
  EXPECT_EQ(Narrow(Run(u"Xmin")), "-15.9");  // Solve's own
  EXPECT_EQ(Narrow(Run(u"Zirudurozi_2Rev.Xmax")), "30");
  EXPECT_EQ(Narrow(Run(u"Sequence.Nmin:=0")), "error 18");
}

TEST_F(AppVarsTest, CopyOfAnAppKeepsItsOwnState) {
  CAppInstance* function = FindAppInstance(core_.get(), u"Function");
  ASSERT_NE(function, nullptr);
  ASSERT_EQ(CAppInstance::SaveAs(function, u"Copy", AppInstanceIndex(core_.get(), function), 0), 1);
  CAppInstance* copy = FindAppInstance(core_.get(), u"Copy");
  CAppInstance* builtIn = FindAppInstance(core_.get(), u"Function");
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(builtIn, nullptr);
  ASSERT_NE(copy, builtIn);
  CalcState::SetCurrentApp(core_.get(), builtIn, 0);
  EXPECT_EQ(Narrow(Run(u"Copy.Xmin:=5")), "5");
  EXPECT_EQ(Narrow(Run(u"Copy.Xmin")), "5");
  EXPECT_EQ(Narrow(Run(u"Xmin")), "-15.9");
  EXPECT_EQ(Narrow(Run(u"Function.Xmin")), "-15.9");
  BcdReal five = IntToBcdValue(5);
  BcdReal stored = StateReal(CAppInstance::State(copy), PLOT_XMIN);
  EXPECT_TRUE(BcdSameValue(&stored, &five));
  CalcState::SetCurrentApp(core_.get(), copy, 0);
  EXPECT_EQ(Narrow(Run(u"Xmin")), "5");
  EXPECT_EQ(Narrow(Run(u"Ytick:=0")), "error 18");
}

TEST_F(AppVarsTest, ExamModeRefusesTheNamesOfALockedApp) {
  CAppInstance* function = FindAppInstance(core_.get(), u"Function");
  ASSERT_EQ(CAppInstance::SaveAs(function, u"Copy", AppInstanceIndex(core_.get(), function), 0), 1);
  CAppInstance* copy = FindAppInstance(core_.get(), u"Copy");
  CAppInstance* builtIn = FindAppInstance(core_.get(), u"Function");
  LockFeature(EXAM_FEATURE_USER_APPS);
  const CommandEntry* e = nullptr;
  EXPECT_FALSE(LookupAppName(copy, u"Xmin", &e, 0, 0));
  EXPECT_EQ(Narrow(Run(u"Copy.Xmin")), "parse error 22");
  EXPECT_EQ(Narrow(Run(u"Function.Xmin")), "-15.9");
  LockFeature(11);  // the Function app
  EXPECT_FALSE(LookupAppName(builtIn, u"Xmin", &e, 2, 0));
  EXPECT_EQ(Narrow(Run(u"Function.Xmin")), "parse error 22");
  EXPECT_EQ(Narrow(Run(u"Solve.Xmin")), "-15.9");
  EXPECT_EQ(e, nullptr);
}

TEST_F(AppVarsTest, OtherBuiltInAppsLendOnlyTheirFlaggedVariables) {
  CAppInstance* function = FindAppInstance(core_.get(), u"Function");
  EXPECT_NE(FindAppVariable(function, u"AAngle", 0), nullptr);
  EXPECT_EQ(FindAppVariable(function, u"AAngle", 1), nullptr);
  const CommandEntry* e = nullptr;
  EXPECT_FALSE(LookupAppName(function, u"AAngle", &e, 1, 0));
  ASSERT_TRUE(LookupAppName(function, u"Xmin", &e, 1, 0));
  EXPECT_EQ(e->owner, function);
  EXPECT_NE(e->kindFlags & CMD_RUNTIME, 0u);
  EXPECT_EQ(e->secondCommandNumber, 11);
  Free64(const_cast<CommandEntry*>(e));
  // Inference has no plot: Xmin comes from the first built-in app that has one, AAngle is its own.
  CAppInstance* inference = MakeCurrent(u"Inference");
  EXPECT_EQ(Narrow(Run(u"Xmin")), "-15.9");
  EXPECT_EQ(Narrow(Run(u"AAngle:=1")), "1");
  EXPECT_EQ(inference->header.angleMode, 1u);
  EXPECT_EQ(function->header.angleMode, 0u);
}

TEST_F(AppVarsTest, AppProgramNamesComeAfterTheAppsVariables) {
  CAppInstance* function = MakeCurrent(u"Function");
  ASSERT_EQ(CompileProgram(&function->program,
                           WideDup(u"EXPORT Pv:=5;\nQv:=6;\nEXPORT Tw()\nBEGIN\n RETURN 2;\nEND;"), 0,
                           1, 0),
            1);
  EXPECT_EQ(Narrow(Run(u"Pv")), "5");             // the current app's exported variable
  EXPECT_EQ(Narrow(Run(u"Tw()")), "2");
  EXPECT_EQ(Narrow(Run(u"Function.Qv")), "6");    // qualified: not only the exported ones
  EXPECT_EQ(Narrow(Run(u"Xmin")), "-15.9");       // the app's own variables still answer
  MakeCurrent(u"Solve");
  EXPECT_EQ(Narrow(Run(u"Function.Pv")), "5");
  const CommandEntry* e = nullptr;
  EXPECT_FALSE(LookupAppName(function, u"Pv", &e, 1, 0));  // the built-in apps lend no program names
  CompileProgram(&function->program, nullptr, 0, 1, 0);     // its values back before the count
}

// ---- Search orders and the name hook, on a record of the test's own ----

CalcValue* RunValue(const CommandEntry* entry, CalcValue**, int32_t) { return IntToObject(entry->parameter, 0); }

constexpr CommandEntry Entry(const char16_t* name, int32_t value, uint32_t kind = 0x45) {
  CommandEntry e{};
  e.name = name;
  e.run = RunValue;
  e.parameter = value;
  e.kindFlags = kind;
  return e;
}

const CommandEntry GROUP_A[] = {Entry(u"Vq", 1), Entry(u"Wq", 2), Entry(u"Vq", 3)};
const CommandEntry GROUP_B[] = {Entry(u"Vq", 4), Entry(u"Vq", 5), Entry(u"Mq", 6, 0x40)};
const CommandEntry COMMANDS[] = {Entry(u"Cq", 7), Entry(u"Wq", 8)};
const AppVarGroup GROUPS[] = {{758, 3, GROUP_A, 0}, {757, 3, GROUP_B, 0}};
const AppVarGroup COMMAND_GROUP = {122, 2, COMMANDS, 0};

// Claims "GA" (the value 42) or "G-A" (the value 7), a token no identifier scan reads whole, at
// the start of the text.
int32_t ClaimGa(const char16_t* name, CommandEntry** out, CAppInstance* app) {
  int32_t units = name[0] == u'G' && name[1] == u'A' ? 2 : name[0] == u'G' && name[1] == u'-' && name[2] == u'A' ? 3 : 0;
  if (units && out) {
    *out = NewDynamicEntry(u"GA", RunValue, nullptr, 0, 0, units == 2 ? 42 : 7, 0);
    (*out)->owner = app;
  }
  return units;
}

AppRecord TestRecord() {
  AppRecord r{};
  r.appIndex = 40;
  r.varGroupCount = 2;
  r.varGroups = GROUPS;
  r.commandGroupCount = 1;
  r.commandGroup = &COMMAND_GROUP;
  r.nameHook = ClaimGa;
  return r;
}

int32_t ValueOf(const CommandEntry* e) {
  CalcValue* v = e->run(e, nullptr, 0);
  int32_t n = -1;
  ObjectToInt(v, &n, false);
  ValueDestroyIfUnused(v);
  return n;
}

TEST_F(AppVarsTest, VariablesAreSearchedBackwardAndForCasForward) {
  AppRecord record = TestRecord();
  CAppInstance app;
  app.header.record = &record;
  EXPECT_EQ(FindAppVariable(&app, u"Vq", 0)->parameter, 5);
  EXPECT_EQ(FindAppVariableForward(&app, u"Vq")->parameter, 1);
  EXPECT_EQ(FindAppVariable(&app, u"Wq", 0)->parameter, 2);  // groups before the commands
  EXPECT_EQ(FindAppVariableForward(&app, u"Cq")->parameter, 7);
  EXPECT_EQ(FindAppVariable(&app, u"Mq", 1), nullptr);
  EXPECT_EQ(FindAppVariable(&app, u"vq", 0), nullptr);  // exact names
  EXPECT_EQ(FindAppVariable(nullptr, u"Vq", 0), nullptr);
}

TEST_F(AppVarsTest, NameHookCountsOnlyForTheWholeName) {
  AppRecord record = TestRecord();
  CAppInstance app;
  app.header.record = &record;
  const CommandEntry* e = nullptr;
  ASSERT_TRUE(LookupAppName(&app, u"GA", &e, 2, 0));
  EXPECT_EQ(ValueOf(e), 42);
  EXPECT_EQ(e->owner, &app);
  Free64(const_cast<CommandEntry*>(e));
  e = nullptr;
  EXPECT_FALSE(LookupAppName(&app, u"GAB", &e, 2, 0));  // the hook's entry is given back
  EXPECT_FALSE(LookupAppName(&app, u"GA", &e, 1, 0));   // mode 1 ends with the tables
  EXPECT_EQ(e, nullptr);
  // The parser asks the current app's hook before every primary; the call binds when it runs.
  core_->currentApp = &app;
  EXPECT_EQ(Narrow(Run(u"GA+1")), "43");
  EXPECT_EQ(Narrow(Run(u"2*GA")), "84");
  EXPECT_EQ(Narrow(Run(u"Vq")), "5");
  core_->currentApp = nullptr;
}

TEST_F(AppVarsTest, NamedAppsHookMayClaimALongerToken) {
  AppRecord record = TestRecord();
  CAppInstance app;
  std::memcpy(app.name, u"Fake", 5 * sizeof(char16_t));
  app.header.record = &record;
  ASSERT_EQ(AppendAppInstance(core_.get(), &app, 99), 1);
  EXPECT_EQ(Narrow(Run(u"Fake.G-A")), "7");
  EXPECT_EQ(Narrow(Run(u"Fake.GA*2")), "84");
  EXPECT_EQ(Narrow(Run(u"Fake.Vq")), "5");
  core_->persistent.appEntryCount -= 1;  // the instance is the test's own
}

}  // namespace
// Program text may not take an app's variable or command names for its variables or parameters.
TEST_F(AppVarsTest, ProgramTextCannotDeclareAppVariableNames) {
  struct Case {
    const char16_t* text;
    ProgramCheck outcome;
  };
  const Case cases[] = {
      {u"EXPORT Xmin := 1;", ProgramCheck::SyntaxError},
      {u"EXPORT F1;", ProgramCheck::SyntaxError},
      {u"EXPORT CHECK;", ProgramCheck::SyntaxError},
      {u"EXPORT AAngle := 1;", ProgramCheck::SyntaxError},
      {u"EXPORT mine := 1;", ProgramCheck::NoErrors},
      {u"P(Tmin) BEGIN RETURN 1; END;", ProgramCheck::SyntaxError},
      {u"P(q) BEGIN RETURN q; END;", ProgramCheck::NoErrors},
  };
  for (const Case& c : cases) {
    ProgramCheckResult result = CheckProgramText(c.text, false);
    EXPECT_EQ(result.outcome, c.outcome) << std::u16string(c.text).size();
    MemFree(result.statement);
  }
}

}  // namespace appvarstest
