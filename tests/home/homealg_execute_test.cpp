// The road of an entry: Enter on the entry line numbers the entry, stores it with its result in
// the algebraic history and makes the result Ans.
#include <gtest/gtest.h>

#include "core/entry/entrylinks.h"
#include "core/memory.h"
#include "numbers/errorobject.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home_fixture.h"
#include "numbers/values.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "language/printer/printer.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"

namespace {

using HomeScreen::K_ENTER;

class HomeExecute : public HomeTest {};

TEST_F(HomeExecute, SumIsNumberedStoredAndBecomesAns) {
  Enter(u"2+3");
  ASSERT_EQ(HistoryCount(core.get(), 0), 2);
  EXPECT_EQ(Id(0), PackHistoryId(1, 0, 0));
  EXPECT_EQ(Id(1), PackHistoryId(0, 0, 0));
  EXPECT_EQ(Narrow(EntryValueText(0)), "5");
  EXPECT_EQ(Narrow(EntryValueText(1)), "2+3");
  EXPECT_EQ(Narrow(AnsText()), "5");
  EXPECT_TRUE(EntryLineIsEmpty());
  EXPECT_EQ(desktop->GetFocus(0), list);
  // Enter on the empty line computes the last entry again: one more result under number 0.
  Enter(u"");
  ASSERT_EQ(HistoryCount(core.get(), 0), 3);
  EXPECT_EQ(Id(0), PackHistoryId(1, 0, 0));
  EXPECT_EQ(Narrow(EntryValueText(0)), "5");
  // The next entry takes the next number.
  Enter(u"7");
  EXPECT_EQ(Id(0), PackHistoryId(1, 0, 1));
  EXPECT_EQ(Id(1), PackHistoryId(0, 0, 1));
}

TEST_F(HomeExecute, EnterOnAFreshEmptyLineDoesNothing) {
  Enter(u"");
  EXPECT_EQ(HistoryCount(core.get(), 0), 0);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
}

TEST_F(HomeExecute, SyntaxErrorChangesNothingAndPlacesTheCursor) {
  Enter(u"2+3");
  CalcValue* ans = core->ans;
  Enter(u"2+*3");
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Narrow(box->Text()).rfind("Error: Syntax", 0), 0u) << Narrow(box->Text());
  CMessageBox::Close(box, 0);
  EXPECT_EQ(HistoryCount(core.get(), 0), 2);
  EXPECT_EQ(core->historyCounters[0], 0);
  EXPECT_EQ(core->ans, ans);
  EXPECT_EQ(Narrow(LineText()), "2+*3");
  EXPECT_EQ(EntryLineCursor(), 2);
}

TEST_F(HomeExecute, EvaluationErrorIsStoredAsTheResultAndAns) {
  Enter(u"1/0");
  ASSERT_EQ(HistoryCount(core.get(), 0), 2);
  CalcValue* result = HistoryValue(core.get(), 0, 0);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(ValueTypeOf(result), VALUE_ERROR);
  EXPECT_EQ(core->ans, result);
  EXPECT_EQ(Narrow(Text(0)).rfind("Error:", 0), 0u) << Narrow(Text(0));
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
}

TEST_F(HomeExecute, AnsOfAVariableIsADeepCopy) {
  // A holds a counted 5, as the variables do after a state load.
  auto* a = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
  BcdReal five = IntToBcdValue(5);
  RealValueFromBcd(a, &five);
  ValueAddRef(a);
  core->valueTable[VALUE_SLOT_REAL_FIRST] = a;
  Enter(u"A");
  EXPECT_EQ(Narrow(AnsText()), "5");
  EXPECT_NE(core->ans, a);
  EXPECT_EQ(a->refCount, 1);
  // The copy is Ans's own: A changed in place leaves it.
  AsReal(a)->exponent += 1;
  EXPECT_EQ(Narrow(AnsText()), "5");
  EXPECT_EQ(Narrow(EntryValueText(0)), "5");
  core->valueTable[VALUE_SLOT_REAL_FIRST] = nullptr;
  ValueRelease(a);
}

TEST_F(HomeExecute, AnsStaysUsableAcrossEntriesThatReuseIt) {
  Enter(u"1");
  for (int i = 0; i < 20; ++i) Enter(u"Ans+1");
  EXPECT_EQ(Narrow(AnsText()), "21");
  EXPECT_EQ(Narrow(EntryValueText(0)), "21");
  EXPECT_EQ(Narrow(EntryValueText(2)), "20");
  EXPECT_EQ(HistoryCount(core.get(), 0), 42);
}

// The core's evaluation of the entry (what forms and editors use) reaches the real line: its text,
// the caret at a syntax error, its flags and focus, and clearing it.
TEST_F(HomeExecute, TheCoresEntryEvaluationReadsAndMovesTheRealLine) {
  EntryLineSetText(u"6*7");
  CalcValue* v = CalcState::EvaluateEditLine(core.get(), 0);
  ASSERT_NE(v, nullptr);
  char16_t* printed = ObjectToText(v, -1, -1, -1);
  EXPECT_EQ(Narrow(printed), "42");
  MemFree(printed);
  ValueDestroyIfUnused(v);
  EntryLineSetText(u"1+*2");
  v = CalcState::EvaluateEditLine(core.get(), 0);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(ValueIsError(v));
  ValueDestroyIfUnused(v);
  EXPECT_EQ(EntryLineCursor(), 2) << "the caret at the error";
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
  const EntryLinks& links = GetEntryLinks();
  EXPECT_EQ(links.flags(), line->Flags());
  desktop->SetFocus(line);
  EXPECT_EQ(links.hasFocus(), 1);
  desktop->SetFocus(list);
  EXPECT_EQ(links.hasFocus(), 0);
  links.clear();
  EXPECT_TRUE(EntryLineIsEmpty());
  // While a soft menu is open over a field edit, Enter and On only redraw the bar and the line.
  ASSERT_NE(links.redrawWithMenuBar, nullptr);
  ASSERT_NE(MenuBar(), nullptr);
  line->SetFlags(WINDOW_REDRAW, 0);
  MenuBar()->SetFlags(WINDOW_REDRAW, 0);
  links.redrawWithMenuBar();
  EXPECT_TRUE(line->HasFlag(WINDOW_REDRAW));
  EXPECT_TRUE(MenuBar()->HasFlag(WINDOW_REDRAW));
}

}  // namespace
