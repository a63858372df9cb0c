// The Solve app's Numeric view with its form events sent directly: one equation through the root
// finder (the real one, then a scripted one for each code it can give), several through fsolve
// (a recording double of the CAS, then the real CAS against mpmath in oracles/solve.py), the
// answer reader, the paged form's layout (against the oracle's transcription) and the SOLVE command.
#include <fstream>
#include <string>
#include <vector>

#include "core/eventloop/corelinks.h"
#include "core/langtext.h"
#include "numbers/conversions.h"
#include "numbers/finder.h"
#include "numbers/valueconversions.h"
#include "solve_test_fixture.h"
#include "tests/support/oracle.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"

namespace solvetest {
namespace {

using namespace solveapp;

// Works the Numeric view from the outside: command lines define and check equations, the view is
// opened over them, form events are sent, and the outcome is read from the variables, the fields,
// the message box and the app's state block. The scripted finder and the recording CAS stand in
// for the real solvers and must be set before SolveAppSolve runs. Both answer from globals that
// outlive a test, so a test sets the ones it depends on. After changing the equations a test
// closes the view and opens it again, since the form is built on opening.
class SolveNum : public SolveAppTest {
 protected:
  void SetUp() override {
    SolveAppTest::SetUp();
    // The menu bar hangs on the core, which the base set-up provides, so it can only be attached
    // afterwards.
    core->menuBar = BuildMenuBar();
  }
  void TearDown() override {
    // Boxes and view go while the menu bar still exists. The base class closes both again, which
    // then finds nothing open.
    CloseBoxes();
    CloseSolveNumView(nullptr);
    delete core->menuBar;
    // The base tear-down still runs with this core, so it must not find the deleted bar.
    core->menuBar = nullptr;
    SolveAppTest::TearDown();
  }
  // A bare name run as a command line gives its value as text in the current number format, not
  // the stored digits.
  std::string Value(const char16_t* name) { return Run(name); }
  // k counts the edit fields of the page shown, not all variables: on the second page of thirteen,
  // field 0 belongs to the thirteenth.
  static std::string Field(Cdialog* form, uint32_t k) { return Narrow(form->state->editTexts[k]); }
  // Two equations in thirteen variables: two pages, of 12 and 1.
  void DefineThirteen() { Define({u"A+B+C+D+F+G+H=0", u"I+J+K+L+M+N=0"}); }
};

// ---- One equation ----

TEST_F(SolveNum, OneEquationIsSolvedForTheSelectedVariableFromItsValue) {
  Define({u"X^2=4"});
  // The variable's present value is the starting guess; from 1 the finder reaches the root 2 and
  // not -2.
  Run(u"X:=1");
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(SolveNumNames(), (std::vector<std::u16string>{u"X"}));
  EXPECT_EQ(Field(form, 0), "1");
  SolveAppSolve();
  EXPECT_EQ(TakeBox(), u"");  // a zero: no message
  EXPECT_EQ(Value(u"X"), "2");
  EXPECT_EQ(Field(form, 0), "2");
  EXPECT_EQ(core->solveRecord.code, 0);
  EXPECT_EQ(BcdToDouble(&core->solveRecord.x), 2.0);
  // Info is asked for after the solve and words its text from that outcome: the variable with its
  // value, then the meaning of the code.
  SolveInfo();
  EXPECT_EQ(TakeBox(), u"X : 2\n" + Lang(TEXT_ZERO));
}

// One finder code and what the view must make of it. A null info skips the Info check for that
// row.
struct Scripted {
  int code;
  bool stored;           // x reaches the variable and the field
  uint32_t message;      // the text shown
  const char16_t* info;  // the Info text's first line
};

BcdReal D(double v) {
  BcdReal r;
  DoubleToBcd(v, &r);
  return r;
}

// The finder is a plain function without a context argument, so the test hands it its results
// through these globals.
BcdReal gX, gSecond;
int gCode = 0;
// Ignores the equation, the variable and the guess. It fills both results for failing codes too,
// so a view that stored x without looking at the code would show 3.5 where 1 is expected.
int ScriptedFinder(CalcValue*, CalcValue*, const BcdReal*, BcdReal* x, BcdReal* second) {
  *x = gX;
  *second = gSecond;
  return gCode;
}

TEST_F(SolveNum, EachCodeOfTheFinderStoresOrKeepsTheVariableAndSaysWhatItMet) {
  Define({u"X^2=4"});
  gX = D(3.5);
  gSecond = D(4.25);
  SetSolveRootFinder(ScriptedFinder);
  // Codes 41, 43 and 44 deliver a value, the other four leave X alone. With 44 both results count:
  // 3.5 goes to X, while Info shows the pair as [3.5,4.25]. Codes 40, 42 and 24 have texts of
  // their own instead of the one at TEXT_ERROR_BASE plus the code.
  const Scripted cases[] = {
      {41, true, TEXT_ERROR_BASE + 41, u"X : 3.5"},
      {43, true, TEXT_ERROR_BASE + 43, u"X : 3.5"},
      {44, true, TEXT_ERROR_BASE + 44, u"X : [3.5,4.25]"},
      {40, false, TEXT_BAD_GUESSES, nullptr},
      {42, false, TEXT_CONSTANT, nullptr},
      {30, false, TEXT_ERROR_BASE + 30, nullptr},
      {24, false, 671, nullptr},
  };
  for (const Scripted& c : cases) {
    SCOPED_TRACE(c.code);
    // Back to 1 in each pass, otherwise the 3.5 stored by an earlier row would hide a wrong store
    // or a missing one.
    Run(u"X:=1");
    // Code 30 raises this flag, so it is lowered before each row and the check below sees only the
    // row's own effect.
    core->userAbort = 0;
    Cdialog* form = OpenNum();
    ASSERT_NE(form, nullptr);
    gCode = c.code;
    SolveAppSolve();
    EXPECT_EQ(TakeBox(), Lang(c.message));
    EXPECT_EQ(Value(u"X"), c.stored ? "3.5" : "1");
    EXPECT_EQ(Field(form, 0), c.stored ? "3.5" : "1");
    EXPECT_EQ(core->userAbort, c.code == 30 ? 1 : 0);
    // The record takes the code even when the variable is kept.
    EXPECT_EQ(core->solveRecord.code, c.code);
    if (c.info) {
      SolveInfo();
      // The code's text without its leading "Error: ".
      EXPECT_EQ(TakeBox(), std::u16string(c.info) + u"\n" + Lang(TEXT_ERROR_BASE + uint32_t(c.code)).substr(7));
    }
    // The next pass opens a new form, which loads the X that was reset.
    CloseSolveNumView(nullptr);
  }
}

TEST_F(SolveNum, TheStoredSolutionKeepsItsTwelveDigitsUnderFixedTwo) {
  Define({u"X^2=4"});
  Run(u"AFormat:=1");  // Fixed
  Run(u"ADigits:=2");
  // Twelve digits, of which Fixed 2 shows only 1.23. A solution stored by way of the field's text
  // would lose the rest.
  gX = D(1.23456789012);
  gCode = SOLVE_ROOT_FOUND;
  SetSolveRootFinder(ScriptedFinder);
  ASSERT_NE(OpenNum(), nullptr);
  SolveAppSolve();
  // The format must change before X is read, because Value returns formatted text and would give
  // two decimals whatever is stored.
  Run(u"AFormat:=0");
  EXPECT_EQ(Value(u"X"), "1.23456789012");
}

// ---- Several equations ----

std::u16string gSent;
std::u16string gAnswer;
int32_t gParseFails = 0;
// Copies the text it is sent and returns the scripted answer. A non-zero return stands for a text
// the CAS could not parse, which the view reports as a solver error.
int32_t RecordingCas(const char16_t* text, std::u16string* answer) {
  gSent = text;
  *answer = gAnswer;
  return gParseFails;
}

// Solves the form open with the recording CAS answering `answer`; the text it was sent.
std::u16string SolveWithRecordingCas(const char16_t* answer) {
  // Emptied first, so an empty result means that the CAS was never called.
  gSent.clear();
  gAnswer = answer;
  gParseFails = 0;
  SetSolveCasEvaluator(RecordingCas);
  SolveAppSolve();
  return gSent;
}

TEST_F(SolveNum, TwoEquationsGoToFsolveWithTheChosenVariablesAndTheirGuesses) {
  Define({u"X+Y=3", u"X-Y=1"});
  Run(u"X:=0");
  Run(u"Y:=0");
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->checkBoxCount, 2u);
  // Three lists in matching order: the checked equations, the chosen variables and their present
  // values as guesses.
  EXPECT_EQ(SolveWithRecordingCas(u"[2,1]"), u"fsolve([X+Y=3,X-Y=1],[X,Y],[0,0])");
  EXPECT_EQ(Value(u"X"), "2");
  EXPECT_EQ(Value(u"Y"), "1");
  EXPECT_EQ(Field(form, 1), "1");
}

TEST_F(SolveNum, TheFsolveTextKeepsEveryDigitUnderFixedTwo) {
  Define({u"X+Y=3.14159", u"X-Y=1"});
  Run(u"AFormat:=1");
  Run(u"ADigits:=2");
  Run(u"X:=0.123456789");
  Run(u"Y:=-2");
  ASSERT_NE(OpenNum(), nullptr);
  // Text built with the display format would hold 3.14 and 0.12, so the solver would get another
  // equation and another guess.
  EXPECT_EQ(SolveWithRecordingCas(u"[2,1]"), u"fsolve([X+Y=3.14159,X-Y=1],[X,Y],[0.123456789,-2])");
}

TEST_F(SolveNum, TheRealCasSolvesTwoAndThreeEquations) {
  Define({u"X+Y=3", u"X-Y=1"});
  Run(u"X:=0");
  Run(u"Y:=0");
  ASSERT_NE(OpenNum(), nullptr);
  SolveAppSolve();
  EXPECT_EQ(TakeBox(), u"");
  // Kept before the equations change, since the next solve overwrites X and Y. The first system
  // gives 2 and 1.
  const std::string two = Value(u"X") + " " + Value(u"Y");
  CloseSolveNumView(nullptr);
  Run(u"E1:=\"X+Y+Z=6\"");
  Run(u"E2:=\"X-Y=0\"");
  Run(u"E3:=\"Z=3\"");
  // X and Y keep their first solution as guesses and Z starts from 0. The new system has the
  // solution 1.5, 1.5, 3.
  for (const char16_t* c : {u"CHECK(1)", u"CHECK(2)", u"CHECK(3)", u"Z:=0"}) Run(c);
  ASSERT_NE(OpenNum(), nullptr);
  ASSERT_EQ(SolveNumNames().size(), 3u);
  SolveAppSolve();
  EXPECT_EQ(TakeBox(), u"");
  const std::string file = testsupport::TempCaseFile("solve");
  std::ofstream out(file);
  // Each line starts with a word naming its case, followed by the values as the calculator prints
  // them.
  out << "two " << two << "\nthree " << Value(u"X") << " " << Value(u"Y") << " " << Value(u"Z") << "\n";
  out << "root " << Run(u"SOLVE(X^2-2,X,1)") << "\n";
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/solve.py", file);
  // The oracle's exit code is its verdict; its output is printed only when the check fails.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
}

TEST_F(SolveNum, OneChosenVariableForTwoEquationsIsRefusedBeforeTheCas) {
  Define({u"X+Y=3", u"X-Y=1"});
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  // Y's check box cleared: its change event.
  form->SelectItem(FORM_ITEM_CHECK_BOX, 1);
  // SetCheckBox acts on the selected item, which is why box 1 is selected first.
  form->SetCheckBox(0);
  EXPECT_EQ(form->IsChecked(1), 0);
  EXPECT_EQ(SolveWithRecordingCas(u"[2,1]"), u"");
  // The number in brackets is how many variables must be chosen, one for each of the two
  // equations.
  EXPECT_EQ(TakeBox(), Lang(TEXT_SELECT_AS_MANY) + u"(2)");
}

TEST_F(SolveNum, TheAnswerIsReadWholeBeforeAnyVariableChanges) {
  struct Case {
    const char16_t* answer;
    int32_t parseFails;
    const char* x;
    const char* y;
    uint32_t message;  // 0: none
  };
  // A refused answer must leave 7 and 8 in place. The telling row is [2,abc]: its first element is
  // a good number for X, yet X must not take it because the second cannot be read. A missing
  // bracket or too few elements are refused in the same way.
  const Case cases[] = {
      {u"[2,1]", 0, "2", "1", 0},
      {u"[2.5e-3,1E2]", 0, ".0025", "100", 0},
      {u"2", 0, "7", "8", TEXT_NO_SOLUTION},
      {u"[]", 0, "7", "8", TEXT_NO_SOLUTION},
      {u"[2]", 0, "7", "8", TEXT_NO_SOLUTION},
      {u"[2,abc]", 0, "7", "8", TEXT_NO_SOLUTION},
      {u"[2,1", 0, "7", "8", TEXT_NO_SOLUTION},
      {u"[[\"no solution\"]]", 0, "7", "8", TEXT_NO_SOLUTION},
      {u"", 1, "7", "8", TEXT_SOLVER_ERROR},
  };
  Define({u"X+Y=3", u"X-Y=1"});
  // Set directly, because SolveWithRecordingCas resets gParseFails to 0 and the last row needs 1.
  SetSolveCasEvaluator(RecordingCas);
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.answer));
    Run(u"X:=7");
    Run(u"Y:=8");
    ASSERT_NE(OpenNum(), nullptr);
    gAnswer = c.answer;
    gParseFails = c.parseFails;
    SolveAppSolve();
    EXPECT_EQ(TakeBox(), c.message ? Lang(c.message) : u"");
    EXPECT_EQ(Value(u"X"), c.x);
    EXPECT_EQ(Value(u"Y"), c.y);
    CloseSolveNumView(nullptr);
  }
}

// ---- The view and its form ----

TEST_F(SolveNum, WithoutAnEquationOrAVariableTheViewOffersTheSymbolicView) {
  // Opening returns 0 when the view is refused. The box is left open here, unlike with TakeBox,
  // because its soft keys are examined next.
  EXPECT_EQ(OpenSolveNumView(nullptr), 0);
  auto* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(std::u16string(box->Text()), Lang(TEXT_NO_EQUATION));
  const SoftKey* symb = MenuBar()->KeySet().keys[4];
  ASSERT_NE(symb, nullptr);
  EXPECT_EQ(std::u16string(SoftKey::Label(symb)), u"Symb");
  EXPECT_EQ(std::u16string(SoftKey::Label(MenuBar()->KeySet().keys[5])), Lang(TEXT_OK_KEY));
  // "Symb" closes the box and switches to the Symbolic view.
  static const void* switched = nullptr;
  const CoreLinks kept = Links();
  CoreLinks links = kept;
  // A link is a plain function pointer, so the lambda cannot capture and reports the row through a
  // static variable.
  links.switchViewAction = [](const void* row) {
    switched = row;
    return int32_t(1);
  };
  InstallCoreLinks(links);
  SoftKey::Run(symb, 4);
  InstallCoreLinks(kept);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  EXPECT_EQ(switched, &solve_->header.record->views[APP_VIEW_SYMBOLIC]);
  // An equation without a name in it passes the first check and fails the second, hence the other
  // message.
  Define({u"2=2"});
  EXPECT_EQ(OpenSolveNumView(nullptr), 0);
  EXPECT_EQ(TakeBox(), Lang(TEXT_NO_VARIABLE));
}

TEST_F(SolveNum, FieldsLieInOneOrTwoColumnsAsTheLayoutSays) {
  // The oracle's transcription of the layout for n = 1 … 13 on a 320-pixel screen: "n i x y w".
  const std::string file = testsupport::TempCaseFile("solve-layout");
  std::ofstream out(file);
  for (int32_t n = 1; n <= 13; ++n)
    for (int32_t i = 0; i < n; ++i) {
      // The place depends on the field's index and on the number of all variables, not only those
      // of one page.
      const SolveFieldPlace p = PlaceSolveField(i, n, 320);
      out << "layout " << n << " " << i << " " << p.x << " " << p.y << " " << p.width << "\n";
    }
  out.close();
  const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/solve.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
  // Thirteen variables in two equations: two pages of 12 and 1, check boxes on both.
  DefineThirteen();
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->PageCount(), 2);
  EXPECT_EQ(form->page->editFieldCount, 12u);
  EXPECT_EQ(form->page->checkBoxCount, 12u);
  EXPECT_EQ(form->page->nextPage->editFieldCount, 1u);
  const FormEditField& f = form->page->editFields[3];
  // The total of 13 is passed although this page holds 12 fields; the form must have used the same
  // count.
  const SolveFieldPlace p = PlaceSolveField(3, 13, 320);
  EXPECT_EQ(f.x, p.x);
  EXPECT_EQ(f.y, p.y);
  EXPECT_EQ(f.width, p.width);
  EXPECT_EQ(f.helpTextId, TEXT_VALUE_PROMPT);
  EXPECT_EQ(form->page->checkBoxes[3].helpTextId, TEXT_SELECT_PROMPT);
  // One equation: no check boxes.
  CloseSolveNumView(nullptr);
  // Leaves the first equation with its seven variables, which fit on one page.
  Run(u"UNCHECK(2)");
  form = OpenNum();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->checkBoxCount, 0u);
  EXPECT_EQ(form->PageCount(), 1);
}

TEST_F(SolveNum, ALabelWiderThanItsRoomEndsInAnEllipsis) {
  const std::u16string shortName = FitSolveLabel(u"X", SolveLabelRoom(0, 1, 320, false));
  EXPECT_EQ(shortName, u"X");
  // A field among seven with a check box has less room than the sixteen letters need. The ellipsis
  // counts as one character, so at most fourteen letters remain.
  const std::u16string cut = FitSolveLabel(u"LONGVARIABLENAME", SolveLabelRoom(0, 7, 320, true));
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.back(), u'\u2026');
  EXPECT_LT(cut.size(), std::u16string(u"LONGVARIABLENAME").size());
  // The check box takes its width and 3 pixels from the room.
  EXPECT_EQ(SolveLabelRoom(0, 1, 320, false) - SolveLabelRoom(0, 1, 320, true), CheckBoxSize() + 3);
}

TEST_F(SolveNum, LoadingCreatesResetZeroesAndANewCountRenewsTheFlags) {
  Run(u"E1:=\"QQ+RR=1\"");
  Run(u"E2:=\"QQ-RR=1\"");
  Run(u"CHECK(1)");
  Run(u"CHECK(2)");
  // Names that do not exist yet are an error when read; opening the view creates them with the
  // value 0.
  EXPECT_EQ(Run(u"QQ"), "error 24");  // not there before the view
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Run(u"QQ"), "0");
  const void* state = CAppInstance::State(solve_);
  EXPECT_EQ(StateWordAt(state, SOLVE_FLAG_COUNT), 2u);
  Run(u"QQ:=5");
  Run(u"RR:=6");
  // The form's reset reaches the variables themselves, not just the texts in the fields.
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(Run(u"QQ"), "0");
  EXPECT_EQ(Run(u"RR"), "0");
  // A flag cleared, then a third variable: every flag 1 again.
  form->SelectItem(FORM_ITEM_CHECK_BOX, 0);
  form->SetCheckBox(0);
  CloseSolveNumView(nullptr);
  Run(u"E2:=\"QQ-RR=SS\"");
  form = OpenNum();
  ASSERT_NE(form, nullptr);
  state = CAppInstance::State(solve_);
  ASSERT_EQ(StateWordAt(state, SOLVE_FLAG_COUNT), 3u);
  const auto* flags = static_cast<const uint8_t*>(StatePointer(state, SOLVE_FLAGS));
  ASSERT_NE(flags, nullptr);
  // Three flags of 1 add up to 3; a cleared flag carried over from the two-variable form would
  // make the sum smaller.
  EXPECT_EQ(flags[0] + flags[1] + flags[2], 3);
}

TEST_F(SolveNum, LeavingKeepsTheRowAndTheSelectedNameForThePlot) {
  Define({u"X+Y=3"});
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  form->SelectItem(FORM_ITEM_EDIT, 1);
  CloseSolveNumView(nullptr);
  const auto* state = static_cast<const uint8_t*>(CAppInstance::State(solve_));
  EXPECT_EQ(state[SOLVE_ROW], 1);
  // The name is kept as 16-bit characters with the low byte first, so the letter is at offset 0
  // and the terminating zero begins at offset 2.
  EXPECT_EQ(state[SOLVE_SELECTED_NAME], 'Y');
  EXPECT_EQ(state[SOLVE_SELECTED_NAME + 2], 0);
  form = OpenNum();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(SelectedSolveVariable(), 1);
}

TEST_F(SolveNum, ThePageChangesAreKeptAndOpenTheViewWhereItWasLeft) {
  DefineThirteen();
  Cdialog* form = OpenNum();
  ASSERT_NE(form, nullptr);
  Run(u"N:=9");  // the second page's variable, changed while the first is shown
  FormPageDown();
  EXPECT_EQ(form->PageNumber(), 2);
  // N was set after the form opened and still shows 9, so a page's fields take the variables'
  // values when the page is turned to.
  EXPECT_EQ(Field(form, 0), "9");
  const auto* state = static_cast<const uint8_t*>(CAppInstance::State(solve_));
  // The state counts pages from 0, PageNumber from 1.
  EXPECT_EQ(state[SOLVE_PAGE], 1);
  // The selection is an index over all variables: twelve on the first page, so the first field of
  // the second page is 12.
  EXPECT_EQ(SelectedSolveVariable(), 12);
  CloseSolveNumView(nullptr);
  form = OpenNum();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->PageNumber(), 2);
  FormPageUp();
  EXPECT_EQ(form->PageNumber(), 1);
  // The page is written when it is turned, without waiting for the view to close.
  EXPECT_EQ(state[SOLVE_PAGE], 0);
}

TEST_F(SolveNum, DefnShowsTheCheckedDefinitionOrTheirList) {
  Define({u"X^2=4"});
  ASSERT_NE(OpenNum(), nullptr);
  ShowSolveDefinitions();
  EXPECT_EQ(Narrow(TakeBox()), "X^2=4");
  CloseSolveNumView(nullptr);
  Run(u"E2:=\"X=Y\"");
  Run(u"CHECK(2)");
  ASSERT_NE(OpenNum(), nullptr);
  ShowSolveDefinitions();
  // Two or more checked definitions come as a list in braces, a single one as its bare text.
  EXPECT_EQ(Narrow(TakeBox()), "{X^2=4,X=Y}");
}

// ---- SOLVE ----

TEST_F(SolveNum, SolveIsTheRootFinderOfFnroot) {
  EXPECT_EQ(Run(u"SOLVE(X^2-2,X,1)"), Run(u"FNROOT(X^2-2,X,1)"));
  EXPECT_EQ(Run(u"SOLVE(X^2-2,X,1)"), "1.41421356237");
  // Leaving out the guess is refused when the line is parsed, before anything is evaluated.
  EXPECT_EQ(Run(u"SOLVE(X^2-2)"), "parse error 22");
  Run(u"A:=1");
  EXPECT_EQ(Run(u"SOLVE(X^2-2,X,A)"), "1.41421356237");
  // The command also answers to its name qualified by the app, and a guess of -1 leads to the
  // negative root.
  EXPECT_EQ(Run(u"Solve.SOLVE(X^2-2,X,-1)"), "-1.41421356237");
}

}  // namespace
}  // namespace solvetest
