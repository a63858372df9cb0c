// The apps inside CAS evaluations: app variables read and stored by the CAS, qualified by app
// name, the definitions as CAS functions, the CAS's variable and settings following the current
// app, and the apps' program variables in the variable lists.
#include <string>
#include <vector>

#include "cas_app_fixture.h"
#include "core/currentsettings.h"
#include "language/program/program.h"

namespace casappstest {
namespace {

TEST_F(CasApps, AppVariablesAreReadAndStoredByTheCas) {
  ExpectLines({
      {u"CAS(\"Xmin\")", "\u221215.9"},
      {u"CAS(\"Xmax-Xmin\")", "31.8"},
      {u"CAS(\"Xmin:=\u22125\")", "\u22125"},  // the calculator's minus sign
      {u"Xmin", "\u22125"},                 // the app's own state took it
      {u"CAS(\"Function.Xmin\")", "\u22125"},
      {u"CAS(\"Xmin:=-15.9\")", "\u221215.9"},
      {u"Xmin", "\u221215.9"},
      {u"CAS(\"n.Xmin\")", "\u221215.9"},   // "n" and "num" name no app
      {u"CAS(\"num.Xmax\")", "15.9"},
      {u"CAS(\"Qzz+1\")", "Qzz+1"},         // a name nothing resolves stays the CAS's
  });
}

// A running CAS program's locals are its own: storing to one never reaches the app variable of
// that name.
TEST_F(CasApps, CasProgramLocalsShadowAppVariables) {
  Run(u"CAS(\"f():=BEGIN LOCAL Xmin; Xmin:=5; RETURN Xmin; END\")");
  Run(u"CAS(\"h(x):=BEGIN LOCAL Xmax; Xmax:=x; RETURN Xmax+1; END\")");
  ExpectLines({
      {u"CAS(\"f()\")", "5"},
      {u"Xmin", "\u221215.9"},
      {u"CAS(\"h(2)\")", "3"},
      {u"Xmax", "15.9"},
      {u"CAS(\"Xmax\")", "15.9"},  // outside the program the name is the app's again
  });
}

TEST_F(CasApps, QualifiedNamesReachTheirAppFromAnyApp) {
  MakeCurrent(u"Polar");
  ExpectLines({
      {u"CAS(\"Function.Xmin:=-3\")", "\u22123"},
      {u"Function.Xmin", "\u22123"},
      {u"Xmin", "\u221215.9"},  // the Polar app's own
      {u"CAS(\"Function.Xmin*2\")", "\u22126"},
      {u"CAS(\"Function.Xmin:=-15.9\")", "\u221215.9"},
      {u"Function.Xmin", "\u221215.9"},
  });
  // With the decimal comma the comma qualifies.
  SetCurrentNumberFormatWord(1);
  ExpectLines({
      {u"CAS(\"Function,Xmin\")", "\u221215,9"},
      {u"CAS(\"Function,Xmin*2\")", "\u221231,8"},
  });
}

TEST_F(CasApps, DefinitionsAreCasFunctionsOfTheAppsVariable) {
  ASSERT_EQ(Run(u"F1:=\"X^2\""), "X^2");
  ExpectLines({
      {u"CAS(\"F1(3)\")", "9"},
      {u"CAS(\"F1\")", "program(X,0,X^2)"},  // a CAS function of X
      {u"CAS(\"F1(a+1)\")", "(a+1)^2"},
      {u"CAS(\"diff(F1(x),x)\")", "2*x"},
      {u"CAS(\"F1'(5)\")", "10"},              // the derivative of the function itself
      {u"CAS(\"int(F1(X),X,0,3)\")", "9"},
      {u"CAS(\"Function.F1(4)\")", "16"},
  });
  // In the CAS entry's form the function keeps its arrow.
  CalcValue* function = CasEvaluateText(u"F1", true);
  EXPECT_EQ(Text(function), "(X)\u2192X^2");
  ValueDestroyIfUnused(function);
  // F0 to F9 belong to the Function app from any other app.
  MakeCurrent(u"Polar");
  EXPECT_EQ(Run(u"CAS(\"F1(2)\")"), "4");
  MakeCurrent(u"Function");
  // A function stored from the CAS becomes the definition in the app's variable.
  EXPECT_EQ(Run(u"CAS(\"F2(t):=t^3\")").rfind("error", 0), std::string::npos);
  EXPECT_EQ(Run(u"F2"), "X^3");
  EXPECT_EQ(Run(u"F2(2)"), "8");
  ASSERT_EQ(Run(u"F1:=\"\""), "\"\"");
  ASSERT_EQ(Run(u"F2:=\"\""), "\"\"");
  // An empty definition gives the CAS nothing: the name stays its own.
  EXPECT_EQ(Run(u"CAS(\"F1(3)\")"), "F1(3)");
}

TEST_F(CasApps, AValueTheAppRefusesStaysWithTheCas) {
  // A list is no value for Xmin: the app keeps its own, and the CAS's variable takes the list.
  ExpectLines({
      {u"CAS(\"Xmin:=[1,2]\")", "[1,2]"},
      {u"Xmin", "\u221215.9"},
      {u"CAS(\"Xmin\")", "\u221215.9"},
  });
}

TEST_F(CasApps, TheCasVariableFollowsTheCurrentApp) {
  // The derivative of one argument is taken in the CAS's current variable.
  struct Case {
    const char16_t* app;
    const char16_t* line;
    const char* want;
  } cases[] = {
      {u"Function", u"CAS(\"diff(X^3)\")", "3*X^2"},
      {u"Parametric", u"CAS(\"diff(T^3)\")", "3*T^2"},
      {u"Parametric", u"CAS(\"diff(X^3)\")", "0"},
      {u"Polar", u"CAS(\"diff(θ^3)\")", "3*\u03B8^2"},
  };
  for (const Case& c : cases) {
    MakeCurrent(c.app);
    EXPECT_EQ(Run(c.line), c.want) << ToUtf8(c.app) << " " << ToUtf8(c.line);
  }
}

TEST_F(CasApps, TheCurrentAppsAngleModeReachesTheCas) {
  int32_t home = core_->persistent.homeAngle;
  core_->persistent.homeAngle = 0;  // radians at Home
  ASSERT_EQ(Run(u"AAngle:=2"), "2");  // degrees in the Function app
  EXPECT_EQ(Run(u"CAS(\"sin(90)\")"), "1");
  MakeCurrent(u"Polar");  // follows Home: radians
  EXPECT_EQ(Run(u"CAS(\"sin(0)\")"), "0");
  EXPECT_NE(Run(u"CAS(\"sin(90)\")"), "1");
  MakeCurrent(u"Function");
  EXPECT_EQ(Run(u"AAngle:=0"), "0");
  core_->persistent.homeAngle = home;
  CopySettingsToCas(core_);
}

// The memory and variables menus list an app's program variables with the user programs', named
// as the language qualifies them.
TEST_F(CasApps, VariableListsHoldTheAppsProgramVariables) {
  CAppInstance* function = App(u"Function");
  ASSERT_NE(function, nullptr);
  std::u16string source = u"EXPORT av := 3;\nas := \"t\";\n";
  auto* text = static_cast<char16_t*>(MemAlloc((source.size() + 1) * sizeof(char16_t)));
  std::copy(source.begin(), source.end(), text);
  text[source.size()] = 0;
  ASSERT_EQ(CompileProgram(&function->program, text, 0, 1, 0), 1);
  auto names = [](const int32_t* kinds, bool skipPrograms) {
    VariableList* list = CasHomeVariable(1, kinds, false, skipPrograms, false, false);
    std::vector<std::string> out;
    for (uint32_t i = 0; list && i < list->count; ++i) out.push_back(ToUtf8(list->entries[i].name));
    FreeVariableList(list);
    return out;
  };
  const int32_t reals[] = {VALUE_REAL}, strings[] = {VALUE_STRING};
  EXPECT_EQ(names(reals, false), std::vector<std::string>{"Function.av"});
  EXPECT_EQ(names(strings, false), std::vector<std::string>{"Function.as"});
  EXPECT_TRUE(names(reals, true).empty());
  ASSERT_EQ(CompileProgram(&function->program, nullptr, 0, 1, 0), 1);
  EXPECT_TRUE(names(reals, false).empty());
}

TEST_F(CasApps, AppsAreFoundByNameAndIndex) {
  CAppInstance* function = App(u"Function");
  CAppInstance* polar = App(u"Polar");
  ASSERT_NE(function, nullptr);
  ASSERT_NE(polar, nullptr);
  EXPECT_EQ(CasFindApp("Function", 0), function);
  EXPECT_EQ(CasFindApp("Function", 6), nullptr);  // the name's app has another index
  EXPECT_EQ(CasFindApp("Polar", 6), polar);
  EXPECT_EQ(CasFindApp("NoSuchApp", 0), nullptr);
  EXPECT_EQ(CasFindApp(nullptr, 0), function);     // the current app
  EXPECT_EQ(CasFindApp(nullptr, 6), nullptr);

  CalcValue* value = nullptr;
  CAppInstance* owner = nullptr;
  EXPECT_EQ(ResolveAppVariable(u"Polar", u"Xmin", &value, &owner), 1);
  EXPECT_EQ(owner, polar);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(Text(value), "\u221215.9");
  ValueDestroyIfUnused(value);
  EXPECT_EQ(ResolveAppVariable(nullptr, u"Xmin", &value, &owner), 1);
  EXPECT_EQ(owner, function);
  ValueDestroyIfUnused(value);
  EXPECT_EQ(ResolveAppVariable(nullptr, u"Polar", &value, &owner), 2);  // an app's own name
  EXPECT_EQ(owner, polar);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(ResolveAppVariable(u"Polar", u"NoSuchVariable", &value, &owner), 0);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(ResolveAppVariable(nullptr, u"NoSuchVariable", &value, &owner), 0);
}

}  // namespace
}  // namespace casappstest
