// The variable lists of the memory and variables menus and the CAS program list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/menus/memoryrows.h"
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "language/cas/casbridge.h"
#include "language/program/program.h"
#include "language_test_util.h"
#include "numbers/containers.h"
#include "numbers/vars.h"

namespace langtest {
namespace {

// A core object of its own for the whole program (it keeps its CAS context); every test leaves
// its variables, programs and CAS variables empty again.
class CasVariables : public LanguageTest {
 protected:
  void SetUp() override {
    static CalcState* core = new CalcState;
    core_ = core;
    gCalcState = core;
    LanguageTest::SetUp();
    InstallCasBridge();
    CasClaimCurrentThread();
  }
  void TearDown() override {
    auto release = [](CalcValue*& v) {
      ValueSlotRelease(&v);
      v = nullptr;
    };
    for (CalcValue*& v : core_->lists) release(v);
    for (CalcValue*& v : core_->matrices) release(v);
    for (CalcValue*& v : core_->valueTable) release(v);
    release(core_->ans);
    while (core_->userVariableCount > 0) DeleteUserVariable(core_, 0);
    for (ProgramRecord* p : records_) {
      ProgramDestroy(p);
      delete p;
    }
    core_->programs = nullptr;
    core_->programCount = 0;
    CasPurgeVariables();
    LanguageTest::TearDown();
    gCalcState = nullptr;
  }
  void Cas(const char16_t* text) {
    CalcValue* r = CasEvaluateText(text, false);
    ASSERT_NE(ValueTypeOf(r), VALUE_ERROR) << ToUtf8(text);
    ValueDestroyIfUnused(r);
  }
  void AddProgram(const char16_t* name, const char16_t* text) {
    auto* p = new ProgramRecord{};
    for (uint32_t i = 0; name[i] && i + 1 < PROGRAM_NAME_UNITS; ++i) p->name[i] = name[i];
    p->cachedSize = -1;
    ProgramResetNameTable(p);
    records_.push_back(p);
    core_->programs = records_.data();
    core_->programCount = static_cast<int32_t>(records_.size());
    std::u16string t = text;
    auto* copy = static_cast<char16_t*>(MemAlloc((t.size() + 1) * sizeof(char16_t)));
    std::copy(t.begin(), t.end(), copy);
    copy[t.size()] = 0;
    ASSERT_EQ(CompileProgram(p, copy, 0, 1, 0), 1);
  }
  // A calculator value made through the CAS.
  static CalcValue* Make(const char16_t* text) {
    CalcValue* v = CasEvaluateText(text, false);
    EXPECT_NE(ValueTypeOf(v), VALUE_ERROR) << ToUtf8(text);
    return v;
  }
  std::vector<std::u16string> Names(const VariableList* list) {
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < list->count; ++i) names.emplace_back(list->entries[i].name);
    return names;
  }
  CalcState* core_ = nullptr;
  std::vector<ProgramRecord*> records_;
};

TEST_F(CasVariables, ListsComeInTheirOrderWithTheirKindsAndSizes) {
  CalcValue* list = Make(u"{7,8,9}");
  ASSERT_EQ(StoreUserVariable(core_, u"ul", list), 1);
  ValueDestroyIfUnused(list);
  CalcValue* ans = Make(u"{1}");
  AssignValueRef(&core_->ans, ans);
  Cas(u"cl:={1,2}");
  Cas(u"cm:=[1,2]");
  const int32_t kinds[] = {VALUE_LIST};
  VariableList* v = CasHomeVariable(1, kinds, true, false);
  ASSERT_NE(v, nullptr);
  std::vector<std::u16string> expected = {u"L1", u"L2", u"L3", u"L4", u"L5", u"L6", u"L7", u"L8", u"L9", u"L0",
                                          u"Ans", u"ul", u"cl"};
  EXPECT_EQ(Names(v), expected);
  uint32_t total = 0;
  for (uint32_t i = 0; i < v->count; ++i) {
    const VariableListEntry& e = v->entries[i];
    SCOPED_TRACE(ToUtf8(e.name));
    int32_t kind = i < 10 ? VALUE_LIST : i < 12 ? VARIABLE_KIND_OTHER : VARIABLE_KIND_CAS;
    EXPECT_EQ(e.kind, kind);
    EXPECT_EQ(e.zero, 0);
    EXPECT_EQ(e.spare, -1);
    EXPECT_GT(e.size, 0u);
    total += e.size;
    if (kind != VARIABLE_KIND_CAS) {
      CalcValue* held = *static_cast<CalcValue**>(e.value);
      EXPECT_EQ(ValueTypeOf(held), VALUE_LIST);
      EXPECT_EQ(e.size, ValueStorageSize(held));
    }
  }
  EXPECT_EQ(v->totalSize, total);
  EXPECT_EQ(v->entries[0].value, &core_->lists[1]);
  EXPECT_EQ(v->entries[9].value, &core_->lists[0]);
  EXPECT_EQ(v->entries[10].value, &core_->ans);
  EXPECT_EQ(v->capacity, 16u);
  FreeVariableList(v);
  // Without programs, CAS variables and home variables: only Ans and the user variable.
  v = CasHomeVariable(1, kinds, false, true, false, false);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Names(v), (std::vector<std::u16string>{u"Ans", u"ul"}));
  FreeVariableList(v);
}

// The memory screen's last rows through the core's links that the bridge installs: the CAS
// variables' size is what the variable list gives for them.
TEST_F(CasVariables, TheMemoryScreenShowsTheCasSizes) {
  ASSERT_NE(Links().casVariablesSize, nullptr);
  ASSERT_NE(Links().casHistorySize, nullptr);
  EXPECT_EQ(Links().casHistorySize(), CasHistorySize());
  EXPECT_EQ(Links().casVariablesSize(), 0u);
  Cas(u"cv:=[1,2,3]");
  Cas(u"cw:=x^2+1");
  const int32_t none[] = {0};
  VariableList* v = CasHomeVariable(0, none, true, true, true, false);
  ASSERT_NE(v, nullptr);
  uint32_t cas = 0, entries = 0;
  for (uint32_t i = 0; i < v->count; ++i)
    if (v->entries[i].kind == VARIABLE_KIND_CAS) cas += v->entries[i].size, ++entries;
  FreeVariableList(v);
  EXPECT_EQ(entries, 2u);
  EXPECT_GT(cas, 0u);
  EXPECT_EQ(CasVariablesStorageSize(), cas);
  // No user variable: row 7 is "CAS Vars".
  MemoryRow row{};
  ASSERT_EQ(MemoryScreenRow(core_, 7, &row), 1);
  EXPECT_EQ(std::u16string(row.label), u"CAS Vars");
  EXPECT_EQ(row.bytes, cas);
}

TEST_F(CasVariables, KindsFilterAndInvert) {
  CalcValue* text = NewStringFromTextN(u"abc", -1, false);
  ASSERT_EQ(StoreUserVariable(core_, u"us", text), 1);
  ValueDestroyIfUnused(text);
  Cas(u"ce:=x+1");
  Cas(u"cz:=1+2*i");
  Cas(u"cr:=5");
  AddProgram(u"P", u"EXPORT pr := 3;\nps := \"t\";\n");
  CalcValue* ans = Make(u"2");
  AssignValueRef(&core_->ans, ans);
  // Reals, then complex values, as asked: the 27 letters, Ans and the program's real, Z1…Z9 and Z0,
  // then the CAS real and complex value. The array grows 16 entries at a time.
  const int32_t kinds[] = {VALUE_REAL, VALUE_COMPLEX};
  VariableList* v = CasHomeVariable(2, kinds, true, false);
  ASSERT_NE(v, nullptr);
  std::vector<std::u16string> names = Names(v);
  ASSERT_EQ(names.size(), 27u + 2u + 10u + 2u);
  EXPECT_EQ(names[0], u"A");
  EXPECT_EQ(names[25], u"Z");
  EXPECT_EQ(names[26], u"θ");
  EXPECT_EQ(names[27], u"Ans");
  EXPECT_EQ(names[28], u"P.pr");
  EXPECT_EQ(v->entries[28].kind, VARIABLE_KIND_OTHER);
  EXPECT_EQ(names[29], u"Z1");
  EXPECT_EQ(names[38], u"Z0");
  EXPECT_EQ(v->entries[38].value, &core_->valueTable[VALUE_SLOT_COMPLEX_FIRST]);
  EXPECT_EQ(names[39], u"cr");
  EXPECT_EQ(names[40], u"cz");
  EXPECT_EQ(v->capacity, 48u);
  FreeVariableList(v);
  // Inverted: everything but reals, complex values, matrices and lists: the strings and the CAS
  // expression; skipping programs drops the program's string.
  const int32_t numeric[] = {VALUE_REAL, VALUE_COMPLEX, VALUE_MATRIX, VALUE_LIST};
  v = CasHomeVariable(4, numeric, true, false, true);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Names(v), (std::vector<std::u16string>{u"us", u"P.ps", u"ce"}));
  EXPECT_EQ(v->entries[0].kind, VARIABLE_KIND_OTHER);
  EXPECT_EQ(v->entries[2].kind, VARIABLE_KIND_CAS);
  FreeVariableList(v);
  v = CasHomeVariable(4, numeric, true, true, true);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Names(v), (std::vector<std::u16string>{u"us", u"ce"}));
  FreeVariableList(v);
}

TEST_F(CasVariables, CasProgramsAreListedApart) {
  Cas(u"fsq(x):=x^2");
  Cas(u"n:=5");
  Cas(u"alias:=fsq");
  CasNameGroup groups[2];
  ASSERT_TRUE(CasProgramList(groups));
  EXPECT_EQ(std::u16string(groups[0].title), u"Program");
  EXPECT_EQ(std::u16string(groups[1].title), u"All");
  auto names = [](const CasNameGroup& g) {
    std::vector<std::u16string> out;
    for (uint32_t i = 0; i < g.count; ++i) out.emplace_back(g.names[i]);
    return out;
  };
  // A variable that evaluates to a program counts as one.
  EXPECT_EQ(names(groups[0]), (std::vector<std::u16string>{u"alias", u"fsq"}));
  EXPECT_EQ(names(groups[1]), (std::vector<std::u16string>{u"alias", u"fsq", u"n"}));
  FreeCasProgramList(groups);
  EXPECT_EQ(groups[0].count, 0u);
}

}  // namespace
}  // namespace langtest
