// The calculator's names inside CAS evaluations: user variables and program names answer the
// CAS's questions for identifiers before its own variables, stores reach them, what does not
// resolve or cannot be converted stays the CAS's own, and CAS functions keep their arrow in the
// CAS entry's form.
#include <string>

#include "cas_app_fixture.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "numbers/containers.h"
#include "numbers/valueconversions.h"

namespace casappstest {
namespace {

using CasNames = CasApps;

TEST_F(CasNames, UserVariablesAreReadAndStoredByTheCas) {
  ASSERT_TRUE(StoreUserVariable(core_, u"uv", IntToObject(5, 0)));
  ExpectLines({
      {u"CAS(\"uv+1\")", "6"},
      {u"CAS(\"uv^2-uv\")", "20"},
      {u"CAS(\"uv:=9\")", "9"},
      {u"uv", "9"},                         // the store reached the calculator's variable
      {u"CAS(\"uv:=[1,2]\")", "[1,2]"},
      {u"uv", "[1,2]"},
      {u"CAS(\"(uv->uv^2)(3)\")", "9"},     // a CAS function's parameter keeps its meaning
      {u"CAS(\"nothere+1\")", "nothere+1"},  // a name nothing resolves stays the CAS's
      {u"CAS(\"cvar:=4\")", "4"},
      {u"CAS(\"cvar*2\")", "8"},
  });
  // The CAS kept cvar as its own: no calculator variable was made.
  EXPECT_LT(FindUserVariable(core_, u"cvar"), 0);
}

TEST_F(CasNames, UserFunctionsAreCalledWithinTheirLimits) {
  // uf(a) = a*10
  CalcValue* product[2] = {NewCallValue(NewNameValue(u"a", -1), nullptr, 0), IntToObject(10, 0)};
  CalcValue* statement = MakeCallNode(BuiltinEntry(CMD_TIMES), product, 2);
  CalcValue* items[3] = {NewNameValue(u"uf", -1), NewNameValue(u"a", -1), NewBlockFromItems(&statement, 1)};
  CalcValue* function = NewFunctionDefinition(items, 1, nullptr);
  ValueDestroyIfUnused(items[0]);  // the definition keeps copies of the names
  ValueDestroyIfUnused(items[1]);
  ASSERT_EQ(ValueTypeOf(function), VALUE_FUNCTION);
  ASSERT_TRUE(StoreUserVariable(core_, u"uf", function));
  EXPECT_EQ(Run(u"uf(4)"), "40");
  EXPECT_EQ(Run(u"CAS(\"uf(4)\")"), "40");
  // Without its argument the function is no value: the CAS keeps the name.
  EXPECT_EQ(Run(u"CAS(\"uf\")"), "uf");
}

TEST_F(CasNames, AValueTheCasCannotTakeLeavesTheCasItsOwn) {
  // A CAS variable first, then a calculator variable of that name holding a statement block,
  // which has no CAS form: the CAS answers with its own value and the calculator's stays.
  ASSERT_EQ(Run(u"CAS(\"ublk:=3\")"), "3");
  CalcValue* items[1] = {NewStringFromTextN(u"x", 1, false)};
  CalcValue* block = NewBlockFromItems(items, 1);
  ASSERT_EQ(ValueTypeOf(block), VALUE_BLOCK);
  ASSERT_TRUE(StoreUserVariable(core_, u"ublk", block));
  EXPECT_EQ(Run(u"CAS(\"ublk+1\")"), "4");
  int32_t k = FindUserVariable(core_, u"ublk");
  ASSERT_GE(k, 0);
  EXPECT_EQ(ValueTypeOf(core_->userVariables[k].value), VALUE_BLOCK);
}

// A CAS function comes back in the CAS entry's form as an arrow function, and the arrow goes to
// the CAS as that function again.
TEST_F(CasNames, CasFunctionsKeepTheirArrowInTheCasForm) {
  auto text = [](CalcValue* v) {
    std::string s = Text(v);
    ValueDestroyIfUnused(v);
    return s;
  };
  struct Case {
    const char16_t* cas;
    const char* kept;
    const char* plain;
  } cases[] = {
      {u"x->x^2+1", "(x)\u2192x^2+1", "program(x,0,x^2+1)"},
      {u"(a,b)->a*b", "(a,b)\u2192a*b", "program({a,b},0,a*b)"},
  };
  for (const Case& c : cases) {
    CalcValue* kept = CasEvaluateText(c.cas, true);
    ASSERT_NE(ValueTypeOf(kept), VALUE_ERROR) << ToUtf8(c.cas);
    ValueAddRef(kept);
    EXPECT_EQ(text(CasConvertThrough(kept, true)), c.kept) << ToUtf8(c.cas);
    EXPECT_EQ(text(CasConvertThrough(kept, false)), c.plain) << ToUtf8(c.cas);
    ValueDecRef(kept);
    EXPECT_EQ(text(kept), c.kept) << ToUtf8(c.cas);
  }
}

}  // namespace
}  // namespace casappstest
