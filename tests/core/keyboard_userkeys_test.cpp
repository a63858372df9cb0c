// User keys over compiled programs: the mode byte, what each kind of result does, who is asked
// first, failures, and one mapping per key press.
#include "core/memory.h"
#include "core/programs/programstore.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "keyboard_filter_fixture.h"
#include "language/program/program.h"
#include "numbers/valueconversions.h"

namespace looptest {
namespace {

std::vector<std::u16string> gMessages;

class UserKeysTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    gMessages.clear();
    MutableStartupServices()->showTextMessageBox = [](const char16_t* text) { gMessages.emplace_back(text); };
    core->persistent.userKeyboard = 2;
  }
  void TearDown() override {
    for (ProgramRecord* p : records_) {
      p->flags &= ~PROGRAM_FLAG_CHANGED;  // nothing to write back
      ProgramDestroy(p);
      delete p;
    }
    core->programs = nullptr;
    core->programCount = 0;
    app.program.flags &= ~PROGRAM_FLAG_CHANGED;
    ProgramDestroy(&app.program);
    ResetStartupServices();
    FilterTest::TearDown();
  }
  static void Compile(ProgramRecord* p, const char16_t* text) {
    p->cachedSize = -1;
    if (!p->nameTable) ProgramResetNameTable(p);
    ASSERT_EQ(CompileProgram(p, WideDup(text), 0, 1, 0), 1);
  }
  ProgramRecord* AddProgram(const char16_t* name, const char16_t* text) {
    auto* p = new ProgramRecord{};
    WideCopyN(p->name, name, PROGRAM_NAME_UNITS);
    Compile(p, text);
    records_.push_back(p);
    core->programs = records_.data();
    core->programCount = int32_t(records_.size());
    return p;
  }
  // The integer in the program's variable 0.
  static int32_t Counter(ProgramRecord* p) {
    int32_t n = -1;
    CalcValue** slot = ProgramVariableSlot(p, 0);
    EXPECT_TRUE(slot && *slot && ObjectToInt(*slot, &n, false));
    return n;
  }
  std::vector<ProgramRecord*> records_;
};

TEST_F(UserKeysTest, ModeOneMapsOneKeyThenFallsBack) {
  AddProgram(u"P", u"KEY K_Up()\nBEGIN\n RETURN 5;\nEND;");
  core->persistent.userKeyboard = 1;
  EXPECT_EQ(1, Key(2));  // 5: the home key
  EXPECT_EQ(core->persistent.userKeyboard, 0);
  EXPECT_EQ(Recorded().switches, std::vector<const void*>{nullptr});
  EXPECT_EQ(0, Key(2));  // off again: the plain key, which nothing takes
  EXPECT_EQ(Recorded().switches.size(), 1u);
  // Mode 1 falls back even when the key has no definition.
  core->persistent.userKeyboard = 1;
  Key(43);
  EXPECT_EQ(core->persistent.userKeyboard, 0);
  EXPECT_EQ(texts, std::vector<std::u16string>{u"2"});
}

TEST_F(UserKeysTest, ModeTwoStaysAndEachResultKindActs) {
  AddProgram(u"P",
             u"KEY K_Up()\nBEGIN\n RETURN \"abc\";\nEND;\n"
             u"KEY K_1()\nBEGIN\n RETURN 300;\nEND;\n"
             u"KEY K_2()\nBEGIN\n RETURN {5};\nEND;\n"
             u"KEY K_3()\nBEGIN\n RETURN [[5]];\nEND;\n"
             u"KEY K_4()\nBEGIN\n RETURN 0;\nEND;");
  EXPECT_EQ(1, Key(2));
  EXPECT_EQ(texts, std::vector<std::u16string>{u"abc"});
  for (uint32_t code : {42u, 43u, 44u}) Key(code);  // dropped: the keys type their own text
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"abc", u"1", u"2", u"3"}));
  EXPECT_EQ(1, Key(37));  // 0: the Apps key
  ASSERT_EQ(Recorded().switches.size(), 1u);
  EXPECT_EQ(Recorded().switches[0], SystemRow(3));
  EXPECT_EQ(core->persistent.userKeyboard, 2);
  EXPECT_TRUE(gMessages.empty());
}

TEST_F(UserKeysTest, TheAppsProgramIsAskedFirstThenTheEarliestUserProgram) {
  AddProgram(u"A", u"KEY K_Up()\nBEGIN\n RETURN \"a\";\nEND;");
  AddProgram(u"B", u"KEY K_Up()\nBEGIN\n RETURN \"b\";\nEND;\nKEY K_Down()\nBEGIN\n RETURN \"d\";\nEND;");
  Key(2);
  Key(12);
  Compile(&app.program, u"KEY K_Up()\nBEGIN\n RETURN \"app\";\nEND;");
  Key(2);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"d", u"app"}));
}

TEST_F(UserKeysTest, AKeyWithoutANameUsesTheLettersItTypes) {
  AddProgram(u"P", u"EXPORT D()\nBEGIN\n RETURN \"from D\";\nEND;\nKEY KA_Vars()\nBEGIN\n RETURN \"vars\";\nEND;");
  Key(17 + 102);  // alpha D: the key has no name of its own
  Key(20 + 102);  // F: no definition, types itself
  Key(14 + 102);  // alpha on the Vars key goes by the key's name
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"from D", u"F", u"vars"}));
}

TEST_F(UserKeysTest, AFailingProgramLeavesTheKeyUnhandledAndShowsItsError) {
  AddProgram(u"P", u"KEY K_1()\nBEGIN\n RETURN SIN(\"a\");\nEND;");
  EXPECT_EQ(0, Key(42));
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(gMessages.size(), 1u);
  EXPECT_EQ(focus.KeyCodes(), std::vector<uint32_t>{42});
}

TEST_F(UserKeysTest, AKeyMapsOncePerPress) {
  ProgramRecord* p = AddProgram(u"P",
                                u"EXPORT n:=0;\n"
                                u"KEY K_Up()\nBEGIN\n n:=n+1;\n RETURN 2;\nEND;\n"
                                u"KEY K_1()\nBEGIN\n n:=n+10;\n RETURN 43;\nEND;\n"
                                u"KEY K_2()\nBEGIN\n n:=n+100;\n RETURN 42;\nEND;");
  Key(2);  // its own code: run once, then the plain key
  EXPECT_EQ(Counter(p), 1);
  Key(42);  // 1 gives 2, and 2 would give 1: one mapping, then the table types "2"
  EXPECT_EQ(Counter(p), 11);
  Key(43);
  EXPECT_EQ(Counter(p), 111);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"2", u"1"}));
  // A message already marked as mapped is not mapped again.
  Key(2, KEY_EVENT_USER_MAPPED);
  EXPECT_EQ(Counter(p), 111);
}

}  // namespace
}  // namespace looptest
