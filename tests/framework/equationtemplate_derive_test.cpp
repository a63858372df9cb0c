// The derivative of app functions: ∂ of a call F1(u) differentiates F1's definition with the
// independent variable replaced by u.
#include "appvars_fixture.h"
#include "apps/framework/equationtemplate.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/derivative/deriveapp.h"
#include "language/printer/printer.h"
#include "numbers/errorobject.h"

namespace appvarstest {
namespace {

// Tests how calls such as F1(u) are differentiated and expanded through the definitions stored in
// the app. The first test goes through whole language lines. The second calls DeriveAppFunction on
// hand-built calls and definition records to reach its error answers. The last one needs the
// template's hook, which AppFunctionTest installs, and checks ExpandAppFunctions at two depths
// before using it through FNROOT and an integral.
TEST_F(AppVarsTest, PartialOfAnAppFunctionDifferentiatesItsDefinition) {
  CAppInstance* app = MakeCurrent(u"Function");
  struct Case {
    const char16_t* line;
    const char16_t* result;
  };
  // The lines run in order and build on each other: with X at 2, F1(X) gives 3·2² = 12 and F1(2*X)
  // gives 3·4²·2 = 96. In the last line X=0 names the point itself, so the answer is cos 0 = 1
  // although X still holds 2.
  const Case cases[] = {
      {u"F1:=\"X^3\"", u"X^3"},
      {u"X:=2", u"2"},
      {u"∂(F1(X),X)", u"12"},        // 3·X² at 2
      {u"∂(F1(2*X),X)", u"96"},      // the chain rule: 3·(2X)²·2
      {u"∂(F1(X)+F1(1),X)", u"12"},  // F1(1) holds no X
      {u"∂(F3(X),X)", u"error 63"},  // F3 holds no definition
      {u"F2:=\"SIN(X)\"", u"SIN(X)"},
      {u"∂(F2(X),X=0)", u"1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(RunLanguageLine(c.line)), Narrow(c.result)) << Narrow(c.line);
  CAppInstance::Unload(app);
}

TEST_F(AppVarsTest, AppFunctionRuleNeedsOneArgumentAndADefinition) {
  CalcValue* x = AppIndependentVariable(BuiltInAppRecord(0));
  ASSERT_NE(x, nullptr);
  CalcValue* cube = ParseText(u"X^3", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // The test holds its own reference to each tree it builds and gives it back at the end, because
  // the trees are used in several calls.
  ValueAddRef(cube);
  ParsedTextCacheRecord definition{nullptr, cube};
  CalcValue* args[2] = {x, x};
  CalcValue* two = MakeCallNode(BuiltinEntry(CMD_PLUS), args, 2);  // any call of two arguments
  ValueAddRef(two);
  // The definition is good here, so the refusal can come only from the call having two arguments.
  CalcValue* error = DeriveAppFunction(AsCall(two), x, 1, &definition, x);
  EXPECT_TRUE(ValueIsError(error) && ErrorCodeOf(error) == ERROR_INVALID_INPUT);
  CalcValue* one = MakeCallNode(BuiltinEntry(CMD_PAREN), args, 1);
  ValueAddRef(one);
  // Neither text nor tree: this counts as no definition, not as invalid input.
  ParsedTextCacheRecord empty{nullptr, nullptr};
  error = DeriveAppFunction(AsCall(one), x, 1, &empty, x);
  EXPECT_TRUE(ValueIsError(error) && ErrorCodeOf(error) == ERROR_NO_DEFINITION);
  // Text without a tree has to be parsed first. "3+" lacks its right operand, and the failure
  // comes back as invalid input.
  ParsedTextCacheRecord unparsable{u"3+", nullptr};
  error = DeriveAppFunction(AsCall(one), x, 1, &unparsable, x);
  EXPECT_TRUE(ValueIsError(error) && ErrorCodeOf(error) == ERROR_INVALID_INPUT);
  // Kept as a tree: 3·X^(3+(−1)).
  CalcValue* tree = DeriveAppFunction(AsCall(one), x, 1, &definition, x);
  ASSERT_FALSE(ValueIsError(tree));
  ValueAddRef(tree);
  EXPECT_EQ(ValueTypeOf(tree), VALUE_CALL);
  ValueRelease(tree);
  ValueRelease(one);
  ValueRelease(two);
  ValueRelease(cube);
}

// The language reaches the definitions through the template's hook.
class AppFunctionTest : public AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    InstallEquationTemplate();
  }
  void TearDown() override {
    // The hook is global. Left in place, it could reach into tests that do not expect it.
    SetAppFunctionTextHook(nullptr);
    AppVarsTest::TearDown();
  }
};

// Copies the printed text and frees the original. A null text becomes an empty string, so a failed
// print shows as a mismatch.
std::u16string Printed(const CalcValue* v) {
  char16_t* text = ObjectToText(v, -1, -1, -1);
  std::u16string s = text ? text : u"";
  MemFree(text);
  return s;
}

TEST_F(AppFunctionTest, CallsOfAppFunctionsExpandIntoTheirDefinitions) {
  CAppInstance* app = MakeCurrent(u"Function");
  RunLanguageLine(u"F1:=\"X^2\"");
  RunLanguageLine(u"F2:=\"F1(X)+1\"");
  // One line with four cases: a definition that calls another one, a plain call, a call of an
  // empty entry, and a name without an argument.
  CalcValue* tree = ParseText(u"F2(3*X)-F1(X)+F4(X)+F1", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(tree);
  CalcValue* x = AppIndependentVariable(BuiltInAppRecord(0));
  // F2(3*X) becomes F1(3*X)+1 and then (3*X)^2+1, which takes two rounds of replacement.
  CalcValue* expanded = ExpandAppFunctions(tree, x, APP_FUNCTION_EXPANSION_DEPTH);
  ASSERT_FALSE(ValueIsError(expanded));
  ValueAddRef(expanded);
  // F4 holds nothing and F1 without argument is the variable's value: both stay.
  EXPECT_EQ(Narrow(Printed(expanded)), Narrow(u"(3*X)^2+1-X^2+F4(X)+F1"));
  ValueRelease(expanded);
  // At depth 1 only the outer calls are replaced.
  expanded = ExpandAppFunctions(tree, x, 1);
  ValueAddRef(expanded);
  // The inner F1(3*X) remains. That it appears at all also shows that the first expansion left the
  // source tree unchanged.
  EXPECT_EQ(Narrow(Printed(expanded)), Narrow(u"F1(3*X)+1-X^2+F4(X)+F1"));
  ValueRelease(expanded);
  ValueRelease(tree);
  // The root of X²-2 is √2. The integral of X²+1 from 0 to 3 is 9+3 = 12, which needs F2 and the
  // F1 inside it.
  const std::pair<const char16_t*, const char16_t*> lines[] = {
      {u"FNROOT(F1(X)-2,X,1)", u"1.41421356237"},
      {u"∫(F2(X),X,0,3)", u"12"},
  };
  for (auto [line, result] : lines) EXPECT_EQ(Narrow(RunLanguageLine(line)), Narrow(result)) << Narrow(line);
  CAppInstance::Unload(app);
}

}  // namespace
}  // namespace appvarstest
