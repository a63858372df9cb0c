// The CAS home mode against the CAS library's own answers (the cas_oracle tool, which calls the
// library directly): entries, the Simplify setting, Shift+Enter, the approximation and exact keys,
// the "simplify" key, parse errors, print output and clearing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/filestore.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/homecas.h"
#include "home/homepopup.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "home/homeview.h"
#include "home/terminal.h"
#include "home_fixture.h"
#include "language/cas/casbridge.h"
#include "platform/mirel/mirel_host.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

using namespace HomeScreen;
namespace fs = std::filesystem;

// One answer line of the oracle per question.
std::vector<std::string> AskOracle(const std::vector<std::string>& questions) {
  // Each test runs in its own process, side by side: the files are the process's own.
  const std::string pid = std::to_string(::getpid());
  const std::string in = PicturePath(("cas-oracle-in-" + pid + ".txt").c_str());
  const std::string out = PicturePath(("cas-oracle-out-" + pid + ".txt").c_str());
  {
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  std::string cmd = std::string("'") + DEVICEFW_BINARY_DIR + "/tests/tools/cas_oracle' <'" + in + "' >'" + out + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::string> answers;
  {
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);) answers.push_back(line);
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  EXPECT_EQ(answers.size(), questions.size());
  answers.resize(questions.size());
  return answers;
}

std::pair<std::string, std::string> Split(const std::string& answer) {
  size_t tab = answer.find('\t');
  return {answer.substr(0, tab), tab == std::string::npos ? "" : answer.substr(tab + 1)};
}

class HomeCas : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    delete list;
    list = nullptr;
    ForgetCasSettings();
    CalcState::ResetCasContext(core.get());
    core->terminal = new CTerminal(desktop);
    StartupServices* services = MutableStartupServices();
    saved_ = *services;
    services->terminalAppendChar = TerminalAppendChar;
    services->terminalClear = TerminalClear;
    core->persistent.casFlag = 1;
    StartCasView();
    cas = dynamic_cast<CHomeCAS*>(CurrentHomeList());
  }
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    HomeViewLeave(nullptr);
    core->persistent.casFlag = 0;
    CasHistoryClear();
    ForgetCasSettings();
    delete core->terminal;
    core->terminal = nullptr;
    *MutableStartupServices() = saved_;
    HomeTest::TearDown();
  }
  void SetSimplify(uint32_t s) {
    core->persistent.flags = (core->persistent.flags & ~FLAGS_CAS_SIMPLIFY_MASK) | (s << FLAGS_CAS_SIMPLIFY_SHIFT);
  }
  std::string EntryText(int32_t i) {
    char16_t* t = cas->EntryText(i);
    std::string s = t ? Utf8(t) : "<null>";
    MemFree(t);
    return s;
  }
  uint32_t IdAt(int32_t i) {
    uint32_t* id = cas->EntryIdRef(i);
    return id ? *id : 0xFFFFFFFFu;
  }
  std::string TakeMessage() {
    std::string text;
    while (CMessageBox* box = FocusedAs<CMessageBox>()) {
      if (text.empty()) text = Utf8(box->Text());
      CMessageBox::Close(box, 0);
    }
    return text;
  }
  void ShiftEnter(const std::u16string& text) {
    EntryLineSetText(text.c_str());
    desktop->SetFocus(line);
    PressKey(KS_ENTER);
  }
  std::string TerminalText() { return Utf8(core->terminal->Text()); }

  CHomeCAS* cas = nullptr;
  StartupServices saved_;
};

const char* const CASES[] = {"factor(x^2-1)", "diff(sin(x)^2,x)", "int(1/x,x)", "solve(x^2=4,x)",
                             "1/3+1/6",       "(x+1)^2-x^2",      "exp(1.0)"};

TEST_F(HomeCas, EntriesAgainstTheLibraryForEverySimplifySettingAndShiftEnter) {
  ASSERT_NE(cas, nullptr);
  struct Mode {
    int32_t simplify, shifted;
  } modes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {2, 1}};
  std::vector<std::string> questions;
  for (const Mode& m : modes)
    for (const char* c : CASES)
      questions.push_back("eval " + std::to_string(m.simplify) + " " + std::to_string(m.shifted) + " " + c);
  std::vector<std::string> answers = AskOracle(questions);
  size_t q = 0;
  uint32_t number = 0;
  for (const Mode& m : modes) {
    SetSimplify(uint32_t(m.simplify));
    for (const char* c : CASES) {
      auto [input, result] = Split(answers[q++]);
      const int32_t before = cas->EntryCount();
      if (m.shifted)
        ShiftEnter(U16(c));
      else
        Enter(U16(c));
      ASSERT_EQ(TakeMessage(), "") << c;
      ASSERT_EQ(cas->EntryCount(), before + 2) << c;
      EXPECT_EQ(IdAt(1), PackHistoryId(0, 0, number)) << c;
      EXPECT_EQ(IdAt(0), PackHistoryId(1, 0, number)) << c;
      EXPECT_EQ(EntryText(1), input) << c;
      EXPECT_EQ(EntryText(0), result) << c << " simplify " << m.simplify << " shifted " << m.shifted;
      ++number;
    }
  }
  // Enter on the empty line: the last entry again, a result alone under the same number.
  const int32_t before = cas->EntryCount();
  Enter(u"");
  EXPECT_EQ(cas->EntryCount(), before + 1);
  EXPECT_EQ(IdAt(0), PackHistoryId(1, 0, number - 1));
}

TEST_F(HomeCas, EmptyTextIsInvalidInputAndStoresNothing) {
  int32_t position = -1;
  EXPECT_EQ(cas->Execute(u"", &position, 0, 0), 0);
  EXPECT_EQ(TakeMessage(), "Error: Invalid input");
  EXPECT_EQ(cas->EntryCount(), 0);
}

TEST_F(HomeCas, ParseErrorsPlaceTheCursorAsTheParserSays) {
  const std::u16string texts[] = {u"1+", u"1+*2", u"\"\u00e9\u00e9\"+*1", u"\U0001D400+*3"};
  std::vector<std::string> questions;
  for (const std::u16string& t : texts) questions.push_back("parse " + Utf8(t));
  std::vector<std::string> answers = AskOracle(questions);
  Enter(u"1+1");
  const int32_t count = cas->EntryCount();
  for (size_t i = 0; i < std::size(texts); ++i) {
    const std::u16string& t = texts[i];
    ASSERT_EQ(answers[i].rfind("error ", 0), 0u) << answers[i];
    // The position from the parser's column and token, as a separate step computes it: at the end
    // of the input the text's length; else the UTF-16 units of the UTF-8 bytes before the
    // column, which is the offending token's first byte counted from 1 (the cursor goes before it).
    auto [column, token] = Split(answers[i].substr(6));
    std::string utf8 = Utf8(t);
    int32_t units = 0;
    if (token == "end of input") {
      units = int32_t(t.size());
    } else {
      size_t bytes = std::min(utf8.size(), size_t(std::max(0, std::stoi(column) - 1)));
      for (size_t b = 0; b < bytes; ++b) {
        unsigned char c = static_cast<unsigned char>(utf8[b]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
      }
    }
    const std::string terminalBefore = TerminalText();
    int32_t position = -1;
    EXPECT_EQ(cas->Execute(t.c_str(), &position, 0, 0), 0);
    EXPECT_EQ(position, units) << answers[i];
    EXPECT_EQ(TakeMessage(), "Error: Syntax Error");
    EXPECT_EQ(cas->EntryCount(), count);
    EXPECT_EQ(TerminalText(), terminalBefore);
  }
  Enter(u"2");
  EXPECT_EQ(IdAt(0), PackHistoryId(1, 0, 1));  // the counter did not move
}

TEST_F(HomeCas, AbcTwiceAddsApproxThenExactPairs) {
  std::vector<std::string> answers = AskOracle({"step approx 1/3+1/6", "step exact approx(1/3+1/6)"});
  Enter(u"1/3+1/6");
  ASSERT_TRUE(cas->Select(0, 1));
  desktop->SetFocus(cas);
  PressKey(K_ABC);
  auto [approxCall, approxResult] = Split(answers[0]);
  ASSERT_EQ(cas->EntryCount(), 4);
  EXPECT_EQ(EntryText(1), approxCall);
  EXPECT_EQ(EntryText(0), approxResult);
  EXPECT_EQ(IdAt(1), PackHistoryId(0, 0, 1));
  EXPECT_EQ(cas->selection, -1);
  desktop->SetFocus(cas);
  PressKey(K_ABC);  // on the new entry 0, approximate: its exact form
  ASSERT_EQ(cas->EntryCount(), 6);
  EXPECT_EQ(EntryText(1), Split(answers[1]).first);
  EXPECT_EQ(EntryText(0), Split(answers[1]).second);
}

TEST_F(HomeCas, ShiftEnterOnTheListApproximatesAndOtherShiftedKeysAreSwallowed) {
  std::vector<std::string> answers = AskOracle({"step approx 1/3"});
  Enter(u"1/3");
  desktop->SetFocus(cas);
  PressKey(KS_ENTER);
  ASSERT_EQ(cas->EntryCount(), 4);
  EXPECT_EQ(EntryText(0), Split(answers[0]).second);
  EXPECT_EQ(cas->ModeKey(KS_ABC, 0), 1);
  EXPECT_EQ(cas->ModeKey(KS_MUL, 0), 1);
  EXPECT_EQ(cas->EntryCount(), 4);
}

TEST_F(HomeCas, SimplifyKeyLabelTypesOnTheLineAndSimplifiesOnTheList) {
  const SoftKey* key = cas->MenuNoSelection()->keys[1];
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(std::u16string(SoftKey::Label(key)), u"simplify");
  core->persistent.casFlag = 0;
  EXPECT_EQ(std::u16string(SoftKey::Label(key)), u"");
  core->persistent.casFlag = 1;
  EXPECT_EQ(cas->MenuSelection()->keys[1], key);
  // On the entry line: the call typed, the caret between the parentheses.
  desktop->SetFocus(line);
  SoftKey::Run(key, 1);
  EXPECT_EQ(Narrow(LineText()), "simplify()");
  EXPECT_EQ(EntryLineCursor(), 9);
  EntryLineSetText(u"");
  // On the list: a simplify pair for entry 0, then back to the entry line.
  std::vector<std::string> answers = AskOracle({"step simplify (x+1)^2-x^2-1"});
  SetSimplify(0);
  Enter(u"(x+1)^2-x^2-1");
  desktop->SetFocus(cas);
  SoftKey::Run(key, 1);
  ASSERT_EQ(cas->EntryCount(), 4);
  EXPECT_EQ(EntryText(1), Split(answers[0]).first);
  EXPECT_EQ(EntryText(0), Split(answers[0]).second);
  EXPECT_EQ(desktop->GetFocus(0), line);
}

TEST_F(HomeCas, ShiftEscClearsTheHistoryAndGivesAFreshContext) {
  Enter(u"a:=5");
  Enter(u"a");
  EXPECT_EQ(EntryText(0), "5");
  desktop->SetFocus(cas);
  PressKey(KS_ESC);
  EXPECT_EQ(cas->EntryCount(), 0);
  Enter(u"a");
  EXPECT_EQ(EntryText(0), "a");
  // The fresh context takes the settings in force: degrees stay degrees.
  const int32_t angle = CasAngleVariable(-1);
  CasAngleVariable(2);
  desktop->SetFocus(cas);
  PressKey(KS_ESC);
  Enter(u"sin(90)");
  EXPECT_EQ(EntryText(0), "1");
  CasAngleVariable(angle);
}

TEST_F(HomeCas, PrintOutputLandsInTheTerminalAndTheNextEntryClearsIt) {
  std::vector<std::string> answers = AskOracle({"print print(\"hello\")"});
  Enter(u"print(\"hello\")");
  std::string printed = answers[0];
  for (size_t at; (at = printed.find("\\n")) != std::string::npos;) printed.replace(at, 2, "\n");
  EXPECT_EQ(TerminalText(), printed);
  Enter(u"1+1");
  EXPECT_EQ(TerminalText().find("hello"), std::string::npos);
  // A printed form feed empties the terminal: what the library printed after it stays.
  answers = AskOracle({"print print(\"a\");print(char(12));print(\"b\")"});
  ASSERT_NE(answers[0].find("\\f"), std::string::npos) << answers[0];
  printed = answers[0].substr(answers[0].rfind("\\f") + 2);
  for (size_t at; (at = printed.find("\\n")) != std::string::npos;) printed.replace(at, 2, "\n");
  Enter(u"print(\"a\");print(char(12));print(\"b\")");
  EXPECT_EQ(TerminalText(), printed);
}

// An evaluation the library fails: its message in a box, nothing stored, the cursor at the end.
TEST_F(HomeCas, LibraryErrorStoresNothing) {
  Enter(u"1");
  int32_t position = -1;
  EXPECT_EQ(cas->Execute(u"error(\"boom\")", &position, 0, 0), 0);
  EXPECT_EQ(TakeMessage(), "Error: Invalid input");
  EXPECT_EQ(position, 13);
  EXPECT_EQ(cas->EntryCount(), 2);
  Enter(u"2");
  EXPECT_EQ(IdAt(1), PackHistoryId(0, 0, 1));
}

// A history read back from "cas.settings" after a restart: a K_Abc pair made before any CAS entry
// takes the number one above the largest the history holds.
TEST_F(HomeCas, StepPairAfterARestartContinuesTheNumbering) {
  const fs::path flash = fs::temp_directory_path() / ("devicefw-h3-cas-" + std::to_string(::getpid()));
  fs::remove_all(flash);
  ASSERT_TRUE(mirel::host::SetFlashFolder(flash.string()));
  FileStoreReset();
  EnsureDataFolders();
  Enter(u"1/3");
  Enter(u"1/4");
  Enter(u"");  // a lone result
  SaveCasSettings(core.get());
  HomeViewLeave(nullptr);
  ForgetCasSettings();
  StartCasView();
  cas = dynamic_cast<CHomeCAS*>(CurrentHomeList());
  ASSERT_EQ(cas->EntryCount(), 5);
  uint32_t largest = 0;
  for (int32_t i = 0; i < 5; ++i) largest = std::max(largest, HistoryNumber(IdAt(i)));
  desktop->SetFocus(cas);
  PressKey(K_ABC);
  ASSERT_EQ(cas->EntryCount(), 7);
  EXPECT_EQ(IdAt(1), PackHistoryId(0, 0, largest + 1));
  EXPECT_EQ(IdAt(0), PackHistoryId(1, 0, largest + 1));
  fs::remove_all(flash);
}

// The "Get from CAS" pop-up lists the CAS history; Enter hands the selected entry's text over.
TEST_F(HomeCas, PopupOverTheCasHistoryHandsAnEntryOver) {
  Enter(u"(x+1)^2-x^2");
  HomeViewLeave(nullptr);
  Cwindow* target = NewWindow(desktop, 0, 0, 320, 200);
  static std::u16string received;
  received.clear();
  target->textHook = [](Cwindow*, WindowEvent* e, int32_t phase) {
    if (phase == 1) received = EventText(*e);
    return int32_t(phase == 1);
  };
  desktop->SetFocus(target);
  InstallHomeListPopup();
  auto* popup = dynamic_cast<CHomeCAS*>(CreateHomeList(desktop, 1));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->popup, 1);
  EXPECT_EQ(popup->popupKind, 1);
  ASSERT_EQ(popup->EntryCount(), 2);
  ASSERT_TRUE(popup->Select(1, 1));
  popup->TakeSelectedEntry();  // the pop-up is gone
  EXPECT_EQ(Utf8(received), "(x+1)^2-x^2");
  delete target;
  InstallFormServices({});
}

}  // namespace
