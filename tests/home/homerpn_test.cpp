// The RPN home mode: typed values pushed, commands applied to stack levels, the keys and the soft
// keys of the stack, with the last arguments, the numbering and the messages of refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/memory.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home/homerpn.h"
#include "home/homeview.h"
#include "home_fixture.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "tests/support/oracle.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

using namespace HomeScreen;

constexpr const char* BAD_COUNT = "Error: Bad argument count";

class HomeRpn : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    delete list;  // the fixture's algebraic list: the home view starts again under RPN entry
    list = nullptr;
    core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | (ENTRY_MODE_RPN << FLAGS_ENTRY_SHIFT);
    HomeViewOpen(nullptr);
    rpn = dynamic_cast<CHomeRPN*>(CurrentHomeList());
  }
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    HomeViewLeave(nullptr);
    CalcState::ClearHistory(core.get(), 1);
    if (core->rpnAnsList) ValueRelease(core->rpnAnsList);
    core->rpnAnsList = nullptr;
    HomeTest::TearDown();
  }

  // The stack printed, level 1 first.
  std::vector<std::string> Stack() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < rpn->EntryCount(); ++i) {
      char16_t* t = rpn->EntryText(i);
      out.push_back(Utf8(t ? t : u"<null>"));
      MemFree(t);
    }
    return out;
  }
  std::string LastArguments() {
    if (!core->rpnAnsList) return "<none>";
    char16_t* t = ObjectToText(core->rpnAnsList, -1, -1, -1);
    std::string s = Narrow(t ? t : u"");
    MemFree(t);
    return s;
  }
  // The message box's text (closed), or "" when none is shown.
  std::string TakeMessage() {
    std::string text;
    while (CMessageBox* box = FocusedAs<CMessageBox>()) {
      if (text.empty()) text = Narrow(box->Text());
      CMessageBox::Close(box, 0);
    }
    return text;
  }
  // Runs soft key k of the set now shown for the list.
  void SoftKeyPress(int32_t k) {
    const SoftKeySet* set = rpn->selection < 0 ? rpn->MenuNoSelection() : rpn->MenuSelection();
    ASSERT_NE(set->keys[k], nullptr);
    SoftKey::Run(set->keys[k], k);
  }
  void ListKey(uint8_t code) {
    desktop->SetFocus(rpn);
    PressKey(code);
  }
  void Build(const char* line) {
    Enter(U16(line));
    ASSERT_EQ(TakeMessage(), "") << line;
  }
  // Every line record that holds a text holds its level's text.
  void ExpectRecordsFollowEntries() {
    for (int32_t i = 0; i < rpn->EntryCount(); ++i) {
      if (!rpn->lines[i].text) continue;
      char16_t* t = rpn->EntryText(i);
      EXPECT_EQ(std::u16string(rpn->lines[i].text), std::u16string(t)) << "record " << i;
      MemFree(t);
    }
  }

  // The soft-key and chooser actions by number: ROLL↑, ROLL↓, PICK, DROPN, DUPN, Echo, →LIST, Stack.
  int32_t Action(int32_t a) {
    switch (a) {
      case 0: return rpn->RollUp();
      case 1: return rpn->RollDown();
      case 2: return rpn->Pick();
      case 3: return rpn->DropN();
      case 4: return rpn->DupN();
      case 5: return rpn->Echo();
      case 6: return rpn->ToList();
      default: return rpn->OpenStackChooser();
    }
  }

  CHomeRPN* rpn = nullptr;
};

TEST_F(HomeRpn, HomeViewStartsAnRpnListUnderRpnEntry) {
  ASSERT_NE(rpn, nullptr);
  EXPECT_TRUE(rpn->flags & HOME_LIST_RPN);
  EXPECT_TRUE(line->Flags() & ENTRY_LINE_RPN);
  EXPECT_EQ(rpn->ShowsLevels(), 1);
}

// Each row: lines typed on the entry line (or a key on the list), then the stack, the last
// arguments and the message shown.
TEST_F(HomeRpn, LinesAndKeysTable) {
  struct Step {
    const char* text;  // typed and entered; null: press key
    uint8_t key;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> stack;
    std::string last, message;
  } rows[] = {
      {"enter one by one", {{"2"}, {"3"}, {"+"}}, {"5"}, "{2,3}", ""},
      {"one line", {{"2 3 +"}}, {"5"}, "{2,3}", ""},
      {"too few levels", {{"1"}, {"+"}}, {"1"}, "<none>", BAD_COUNT},
      {"line stops at the refusal", {{"1 2 + +"}}, {"3"}, "{1,2}", BAD_COUNT},
      {"comma swaps", {{"1 2"}, {nullptr, K_COMMA}}, {"1", "2"}, "<none>", ""},
      {"comma on one level", {{"1"}, {nullptr, K_COMMA}}, {"1"}, "<none>", BAD_COUNT},
      {"enter duplicates", {{"7"}, {nullptr, K_ENTER}}, {"7", "7"}, "<none>", ""},
      {"shift plus pushes the last arguments", {{"2 3 +"}, {nullptr, KS_PLUS}}, {"3", "2", "5"}, "{2,3}", ""},
      {"backspace drops", {{"1 2"}, {nullptr, K_BKSP}}, {"1"}, "<none>", ""},
      {"backspace on an empty stack", {{nullptr, K_BKSP}}, {}, "<none>", BAD_COUNT},
      {"enter on an empty stack", {{nullptr, K_ENTER}}, {}, "<none>", BAD_COUNT},
      {"shift esc clears", {{"1 2 3"}, {nullptr, KS_ESC}}, {}, "<none>", ""},
      {"a failing command keeps its arguments", {{"1 0 /"}}, {"0", "1"}, "<none>", "Error: X/0"},
  };
  for (const Row& r : rows) {
    CalcState::ClearHistory(core.get(), 1);
    if (core->rpnAnsList) ValueRelease(core->rpnAnsList);
    core->rpnAnsList = nullptr;
    std::string message;
    for (const Step& s : r.steps) {
      if (s.text)
        Enter(U16(s.text));
      else
        ListKey(s.key);
      std::string m = TakeMessage();
      if (!m.empty()) message = m;
    }
    EXPECT_EQ(Stack(), r.stack) << r.name;
    EXPECT_EQ(LastArguments(), r.last) << r.name;
    EXPECT_EQ(message.substr(0, r.message.size()), r.message) << r.name << ": " << message;
    EXPECT_EQ(message.empty(), r.message.empty()) << r.name << ": " << message;
    ExpectRecordsFollowEntries();
  }
}

TEST_F(HomeRpn, NegSendsNegThatExecutesAtOnce) {
  Build("5");
  ListKey(K_NEG);
  EXPECT_EQ(TakeMessage(), "");
  ASSERT_EQ(Stack().size(), 1u);
  EXPECT_EQ(Stack()[0], Utf8(u"\u22125"));
}

TEST_F(HomeRpn, EnterWithASelectionCopiesTheLevelToTheLine) {
  Build("4 9");
  ASSERT_TRUE(rpn->Select(1, 1));
  ListKey(K_ENTER);
  EXPECT_EQ(Narrow(LineText()), "4");
  EXPECT_EQ(rpn->selection, -1);
  EXPECT_EQ(Stack(), (std::vector<std::string>{"9", "4"}));
}

// [a, b, c, d] = levels 1, 2, 3, 4 with level 3 (index 2) selected.
TEST_F(HomeRpn, SoftKeysAndStackChooserOnLevelThree) {
  struct Row {
    const char* name;
    int32_t softKey;  // 2..4 the keys (1 is "Stack"), else the chooser row (−1 − row)
    std::vector<std::string> stack;
    int32_t selection;  // −2: not checked
  } rows[] = {
      {"ROLL\u2191", 2, {"3", "1", "2", "4"}, -2},
      {"ROLL\u2193", 3, {"2", "3", "1", "4"}, -2},
      {"PICK", 4, {"3", "1", "2", "3", "4"}, -2},
      {"DROPN", -1, {"4"}, 0},
      {"DUPN", -2, {"1", "2", "3", "1", "2", "3", "4"}, -2},
      {"Echo", -3, {"1", "2", "3", "4"}, -2},
      {"\u2192LIST", -4, {"{3,2,1}", "4"}, -2},
  };
  for (const Row& r : rows) {
    CalcState::ClearHistory(core.get(), 1);
    EntryLineSetText(u"");
    Build("4 3 2 1");
    ASSERT_TRUE(rpn->Select(2, 1));
    if (r.softKey > 0) {
      SoftKeyPress(r.softKey - 1);
    } else {
      SoftKeyPress(0);  // "Stack"
      auto* chooser = FocusedAs<CChoose2>();
      ASSERT_NE(chooser, nullptr) << r.name;
      chooser->SetSelection(-1 - r.softKey);
      chooser->Notify(CHOOSE_PICK, chooser->Selection());
    }
    EXPECT_EQ(TakeMessage(), "") << r.name;
    EXPECT_EQ(Stack(), r.stack) << r.name;
    if (r.selection != -2) {
      EXPECT_EQ(rpn->selection, r.selection) << r.name;
    }
    if (r.softKey == -3) {
      EXPECT_EQ(Narrow(LineText()), "3");
    }
    ExpectRecordsFollowEntries();
  }
}

TEST_F(HomeRpn, SelectionKeysAreLabelledAndRefuseWithoutASelection) {
  Build("1 2");
  const SoftKeySet* set = rpn->MenuSelection();
  const char16_t* labels[] = {u"Stack", u"ROLL\u2191", u"ROLL\u2193", u"PICK", nullptr, u"Show"};
  for (int32_t k = 0; k < 6; ++k) {
    if (!labels[k]) {
      EXPECT_EQ(set->keys[k], nullptr);
      continue;
    }
    ASSERT_NE(set->keys[k], nullptr);
    EXPECT_EQ(std::u16string(SoftKey::Label(set->keys[k])), labels[k]);
  }
  for (const SoftKey* key : rpn->MenuNoSelection()->keys) EXPECT_EQ(key, nullptr);
  // Every action with nothing selected refuses and changes nothing.
  ASSERT_EQ(rpn->selection, -1);
  for (int32_t a = 0; a < 8; ++a) {
    EXPECT_EQ(Action(a), 0) << a;
    EXPECT_EQ(TakeMessage(), BAD_COUNT);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"2", "1"}));
  }
}

TEST_F(HomeRpn, PushesAreNumberedOneAboveTheLastAndAFullStackDropsTheDeepest) {
  Build("1");
  uint32_t first = HistoryNumber(*rpn->EntryIdRef(0));
  for (int32_t i = 2; i <= 129; ++i) Build(std::to_string(i).c_str());
  EXPECT_EQ(rpn->EntryCount(), 128);
  EXPECT_EQ(Stack().front(), "129");
  EXPECT_EQ(Stack().back(), "2");  // the first push went
  for (int32_t i = 0; i < 128; ++i)
    EXPECT_EQ(*rpn->EntryIdRef(i), PackHistoryId(1, 0, first + 128 - uint32_t(i))) << i;
  // Copies take numbers too, continuing.
  ListKey(K_ENTER);
  EXPECT_EQ(*rpn->EntryIdRef(0), PackHistoryId(1, 0, first + 129));
}

TEST_F(HomeRpn, CopiesAfterARestartContinueTheStoredNumbering) {
  // A stack left by an earlier run, its counter not known yet.
  CalcValue* v = NewList(0);
  CalcState::AddHistoryEntry(core.get(), v, PackHistoryId(1, 0, 40), 1);
  core->historyCounters[1] = -1;
  ListKey(K_ENTER);
  EXPECT_EQ(*rpn->EntryIdRef(0), PackHistoryId(1, 0, 41));
}

TEST_F(HomeRpn, ParseErrorShowsTheMessageAndPlacesTheCursor) {
  Build("1");
  Enter(u"2 3 )");
  EXPECT_NE(TakeMessage(), "");
  EXPECT_EQ(Stack(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Narrow(LineText()), "2 3 )");
}

// 300 seeded random steps on small integers against the model of tests/home/oracles/rpn_model.py:
// after every step the stack, the selection and the last arguments agree, every line record holds
// its level's text, and no entry number is used twice.
TEST_F(HomeRpn, RandomStepsAgreeWithTheModel) {
  std::mt19937 random(77);
  auto pick = [&](int32_t n) { return int32_t(random() % uint32_t(n)); };
  const std::string file = testsupport::TempCaseFile("rpn-steps");
  std::ofstream steps(file);
  std::vector<std::string> states;
  std::set<uint32_t> numbers;
  uint32_t newest = 0;
  bool any = false;
  const char* actions[] = {"rollup", "rolldown", "pick", "dropn", "dupn", "tolist"};
  for (int32_t k = 0; k < 300; ++k) {
    const int32_t depth = rpn->EntryCount();
    std::vector<std::string> stack = Stack();
    const bool twoNumbers = depth >= 2 && stack[0].find('{') == std::string::npos && stack[1].find('{') == std::string::npos;
    switch (pick(9)) {
      case 0:
      case 1: {
        int32_t v = pick(10);
        steps << "push " << v << '\n';
        rpn->Select(-1, 0);
        Enter(U16(std::to_string(v).c_str()));
        break;
      }
      case 2:
        steps << "drop\n";
        ListKey(K_BKSP);
        break;
      case 3:
        steps << "swap\n";
        ListKey(K_COMMA);
        break;
      case 4:
        steps << "dup\n";
        rpn->Select(-1, 0);
        ListKey(K_ENTER);
        break;
      case 5:
        if (twoNumbers) {
          steps << "add\n";
          rpn->Select(-1, 0);
          Enter(u"+");
        } else {
          steps << "plus\n";
          ListKey(KS_PLUS);
        }
        break;
      case 6: {
        int32_t level = pick(depth + 1) - 1;
        steps << "select " << level << '\n';
        rpn->Select(level, 0);
        break;
      }
      default: {
        int32_t a = pick(int32_t(std::size(actions)));
        steps << actions[a] << '\n';
        Action(a < 5 ? a : 6);  // "Echo" (5) leaves the stack alone
        break;
      }
    }
    TakeMessage();
    std::string state;
    for (size_t i = 0; i < Stack().size(); ++i) state += (i ? ";" : "") + Stack()[i];
    states.push_back(state + "|" + std::to_string(rpn->selection) + "|" + LastArguments());
    ExpectRecordsFollowEntries();
    // Numbers are unique on the stack, and every number new on it lies above all earlier ones.
    std::set<uint32_t> seen;
    uint32_t highest = newest;
    for (int32_t i = 0; i < rpn->EntryCount(); ++i) {
      uint32_t number = HistoryNumber(*rpn->EntryIdRef(i));
      EXPECT_TRUE(seen.insert(number).second) << "step " << k << ": number " << number << " twice";
      if (numbers.insert(number).second) {
        EXPECT_TRUE(!any || number > newest) << "step " << k << ": number " << number;
        highest = std::max(highest, number);
        any = true;
      }
    }
    newest = highest;
  }
  steps.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/home/oracles/rpn_model.py", file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  std::string line;
  for (size_t k = 0; k < states.size(); ++k) {
    ASSERT_TRUE(std::getline(expected, line)) << k;
    ASSERT_EQ(states[k], line) << "step " << k;
  }
  std::remove(file.c_str());
}

}  // namespace
