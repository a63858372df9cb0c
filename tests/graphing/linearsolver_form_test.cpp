// The Linear Solver's form with events sent to it directly: the result line it shows (recorded as
// its text), the home variables a unique solution overwrites, the alternative number form of key
// 18, and the size menu.
#include "apps/graphing/linearsolver/linearsolver.h"
#include "core/eventloop/windowevent.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "solverapps_fixture.h"
#include "ui/forms/dialog.h"

namespace solvertest {
namespace {

class LinearForm : public SolverAppTest {
 protected:
  // The base set-up comes first, because making the app current needs the core it prepares.
  void SetUp() override {
    SolverAppTest::SetUp();
    app_ = MakeCurrent(u"Linear Solver");
  }
  // The form is left while the core still exists. Some tests have no form open by then, so leaving
  // has to work without one.
  void TearDown() override {
    LeaveLinearSolverForm(nullptr);
    SolverAppTest::TearDown();
  }
  Cdialog* Open() {
    EXPECT_EQ(OpenLinearSolverForm(nullptr), 1);
    return LinearSolverForm();
  }
  // Types the entries into the fields, one change event each.
  static void Type(Cdialog* form, const std::vector<int32_t>& entries) {
    // Fields are numbered row by row with the right-hand side last in each row. StoreReal writes
    // to the selected field, so the selection must come first. A failed ASSERT leaves this helper
    // but not the test that called it.
    for (size_t i = 0; i < entries.size(); ++i) {
      form->SelectItem(FORM_ITEM_EDIT, uint32_t(i));
      ASSERT_EQ(form->StoreReal(IntToBcdValue(entries[i])), 1);
    }
  }
  // Letters are given by number: 23 is X, 24 is Y and 25 is Z. The answer is "none" if the
  // variable is absent or not a real number. The text is copied before its buffer is freed.
  std::string Home(int32_t letter) {
    BcdReal x{};
    CalcValue* v = RecallLetterValue(core_.get(), letter);
    if (!v || !ObjectToBcd(v, &x)) return "none";
    char16_t* t = ValueToShortText(v);
    std::string s = appvarstest::Narrow(t ? t : u"");
    MemFree(t);
    return s;
  }
  static std::string Shown() { return appvarstest::Narrow(LinearSolverShownResult()); }
  // Keeps the characters outside ASCII, such as the no-break space after each colon.
  static std::u16string ShownWide() { return LinearSolverShownResult(); }

  CAppInstance* app_ = nullptr;
};

TEST_F(LinearForm, AUniqueSolutionIsShownAndWrittenIntoTheHomeVariables) {
  // The size of LSystem decides which form opens: two rows of three give six fields.
  Line(u"LSystem:=[[0,0,0],[0,0,0]]");
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->editFieldCount, 6u);
  // X starts as 10, so finding 2 there later proves that it was overwritten.
  StoreLetterValue(core_.get(), 23, BcdToObject(&kBcdTen, 0, 1));
  // X + Y = 3 and X - Y = 1 add up to 2X = 4, so X is 2 and Y is 1.
  Type(form, {1, 1, 3, 1, -1, 1});
  EXPECT_EQ(ShownWide(), u"X:\u00A02  Y:\u00A01");
  EXPECT_EQ(Home(23), "2");
  EXPECT_EQ(Home(24), "1");
  // Every handled event writes them again.
  Line(u"X:=7");
  form->Event(FORM_EVENT_KEY, 0, 0);  // a key the form does not take: nothing rebuilt
  EXPECT_EQ(Home(23), "7");
  form->SelectItem(FORM_ITEM_EDIT, 0);
  // The field already holds 1, so the system does not change, yet the event puts 2 back over the 7
  // in X.
  form->StoreReal(kBcdOne);
  EXPECT_EQ(Home(23), "2");
}

TEST_F(LinearForm, TheThreeByThreeFormSolvesIntoXYAndZ) {
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->page->editFieldCount, 12u);
  // The last row gives Z = 3 and the second X = Y, so the first leaves 2X = 3.
  Type(form, {1, 1, 1, 6, 1, -1, 0, 0, 0, 0, 1, 3});
  EXPECT_EQ(ShownWide(), u"X:\u00A01.5  Y:\u00A01.5  Z:\u00A03");
  EXPECT_EQ(Home(23), "1.5");
  EXPECT_EQ(Home(24), "1.5");
  EXPECT_EQ(Home(25), "3");
}

TEST_F(LinearForm, DependentAndInconsistentSystemsSayWhy) {
  struct Case {
    const char16_t* system;
    const char* shown;
  };
  // In the fourth system the last row is the sum of the other two, so two equations remain. Equal
  // left sides with different right sides, as in the fifth, leave 0 = 1. A system of zeros shows
  // the heading alone.
  const Case cases[] = {
      {u"[[1,2,3],[2,4,6]]", "Infinite number of solutions\n 1*X+ 2*Y= 3"},
      {u"[[0,2,3],[0,4,6]]", "Infinite number of solutions\n 2*Y= 3"},
      {u"[[1,1,1,1],[2,2,2,2],[3,3,3,3]]", "Infinite number of solutions\n 1*X+ 1*Y+ 1*Z= 1"},  // a zero row ends it
      {u"[[1,0,1,2],[0,1,1,3],[1,1,2,5]]", "Infinite number of solutions\n 1*X+ 1*Z= 2\n 1*Y+ 1*Z= 3"},
      {u"[[1,1,1],[1,1,2]]", "No solutions"},
      {u"[[1,1,1,1],[1,1,1,2],[0,0,1,0]]", "No solutions"},
      {u"[[0,0,0],[0,0,0]]", "Infinite number of solutions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(appvarstest::Narrow(c.system));
    Line(std::u16string(u"LSystem:=") + c.system);
    Cdialog* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Shown(), c.shown);
    // Closing the form here makes the next pass build a new one for its own system.
    LeaveLinearSolverForm(nullptr);
  }
}

TEST_F(LinearForm, FormatEquationSkipsZeroCoefficientsButNeverTheRightHandSide) {
  // X has coefficient 0 and is left out, while the right-hand 0 is still written. The minus is
  // U+2212, not the ASCII hyphen.
  const BcdReal row[4] = {IntToBcdValue(0), IntToBcdValue(-2), IntToBcdValue(1), IntToBcdValue(0)};
  std::u16string text;
  EXPECT_TRUE(FormatEquation(&text, row, 4, app_, false));
  EXPECT_EQ(text, u" \u22122*Y+ 1*Z= 0");
  const BcdReal zeros[3] = {IntToBcdValue(0), IntToBcdValue(0), IntToBcdValue(0)};
  text.clear();
  EXPECT_FALSE(FormatEquation(&text, zeros, 3, app_, false));
  EXPECT_EQ(text, u"");
}

TEST_F(LinearForm, KeyEighteenTogglesTheDisplayBitAndTheAlternativeForm) {
  // 3X = 1 and 4Y = 3 have answers that look different as decimals and as fractions.
  Line(u"LSystem:=[[3,0,1],[0,4,3]]");
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ShownWide(), u"X:\u00A00.333333333333  Y:\u00A00.75");
  WindowEvent key;
  key.type = EVENT_KEY;
  key.words[0] = 18;
  EXPECT_EQ(form->Event(FORM_EVENT_KEY, reinterpret_cast<intptr_t>(&key), 0), 1);
  // The display bit shares a byte with the value type, so the type must survive both presses.
  EXPECT_EQ(LinearSystemTypeByte(CAppInstance::State(app_)), VALUE_MATRIX | LINEAR_SYSTEM_DISPLAY_BIT);
  EXPECT_EQ(ShownWide(), u"X:\u00A01/3  Y:\u00A03/4");
  EXPECT_EQ(form->Event(FORM_EVENT_KEY, reinterpret_cast<intptr_t>(&key), 0), 1);
  EXPECT_EQ(LinearSystemTypeByte(CAppInstance::State(app_)), VALUE_MATRIX);
  EXPECT_EQ(ShownWide(), u"X:\u00A00.333333333333  Y:\u00A00.75");
}

TEST_F(LinearForm, ResetClearsEveryEntry) {
  Line(u"LSystem:=[[1,2,3,4],[5,6,7,8],[9,10,11,12]]");
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  // The entries become zero but the three by four size stays.
  form->Event(FORM_EVENT_CLEARED, 0, 0);
  EXPECT_EQ(Line(u"LSystem"), "[[0,0,0,0],[0,0,0,0],[0,0,0,0]]");
  EXPECT_EQ(Shown(), "Infinite number of solutions");
}

TEST_F(LinearForm, TheSizeMenuSwitchesFormsAndConvertsTheState) {
  Line(u"LSystem:=[[1,2,3,4],[5,6,7,8],[9,10,11,12]]");
  Cdialog* form = Open();
  ASSERT_NE(form, nullptr);
  ChooseLinearSystemSize(3);  // the current size: nothing, the same form
  EXPECT_EQ(LinearSolverForm(), form);
  ChooseLinearSystemSize(2);
  ASSERT_NE(LinearSolverForm(), nullptr);
  EXPECT_EQ(LinearSolverForm()->page->editFieldCount, 6u);
  // The third column goes and the right-hand side moves up: 1,2,3,4 becomes 1,2,4.
  EXPECT_EQ(Line(u"LSystem"), "[[1,2,4],[5,6,8]]");
  EXPECT_EQ(appvarstest::Narrow(LinearSolverForm()->GetTextField(2)), "4");
  ChooseLinearSystemSize(3);
  EXPECT_EQ(LinearSolverForm()->page->editFieldCount, 12u);
  // The dropped column returns as zeros, but the third row was kept and comes back whole.
  EXPECT_EQ(Line(u"LSystem"), "[[1,2,0,4],[5,6,0,8],[9,10,11,12]]");
}

}  // namespace
}  // namespace solvertest
