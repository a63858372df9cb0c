// The home list's life: what its going gives back (the entry line's loan, the soft keys, the
// unfinished text) and what a save keeps while it stays.
#include <gtest/gtest.h>

#include "core/eventloop/corelinks.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/savedformula.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/homeview.h"
#include "home/systemviews.h"
#include "home_fixture.h"
#include "ui/menubar/menubar.h"
#include "ui/menus/toolboxpopup.h"
#include "ui/services/textservices.h"

namespace {

using namespace HomeScreen;

// The text of the formula that slot 0 holds in its saved form.
std::u16string Slot0(CalcState* core) {
  CFormula* f = core->textSlots[0] ? LoadFormula(core->textSlots[0]) : nullptr;
  if (!f) return u"<none>";
  char16_t* text = f->GetText();
  std::u16string s = text ? text : u"";
  MemFree(text);
  CFormula::DeleteFormula(f);
  return s;
}

TEST_F(HomeTest, LeavingEndsTheLoanAndKeepsTheUnfinishedText) {
  const size_t depth = line->FieldEditDepth();
  const size_t savedSets = bar->SavedSetCount();
  ASSERT_EQ(line->Owner(), list);
  EntryLineSetText(u"2+3");
  const Cwindow* gone = list;
  delete list;
  list = nullptr;
  EXPECT_EQ(Slot0(core.get()), u"2+3");
  EXPECT_EQ(LineText(), u"");
  EXPECT_EQ(line->FieldEditDepth(), depth - 1);
  EXPECT_EQ(bar->SavedSetCount(), savedSets - 1);  // the soft keys from before the list
  EXPECT_NE(line->Owner(), gone);
  // The home view opened and left again and again: each list gives back what it took, and each
  // new one takes the text back.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(HomeViewOpen(HomeViewRecord()), 1);
    ASSERT_NE(CurrentHomeList(), nullptr);
    EXPECT_EQ(line->Owner(), CurrentHomeList());
    EXPECT_EQ(LineText(), u"2+3") << i;
    HomeViewLeave(nullptr);
    EXPECT_EQ(line->FieldEditDepth(), depth - 1) << i;
    EXPECT_EQ(bar->SavedSetCount(), savedSets - 1) << i;
  }
}

TEST_F(HomeTest, ASaveKeepsTheLineTextOnlyWhileHomeHoldsTheLine) {
  InstallSystemViews();
  ASSERT_NE(Links().keepEditText, nullptr);
  ASSERT_EQ(CurrentHomeList(), list);  // the fixture's list stands for the home view's
  EntryLineSetText(u"7*6");
  Links().keepEditText();
  EXPECT_EQ(Slot0(core.get()), u"7*6");
  EXPECT_EQ(LineText(), u"7*6");  // the line keeps it
  // A field that borrows the line holds its own text: the home slot stays as it was.
  Cwindow* field = NewWindow(desktop, 0, 0, 100, 20);
  line->BeginFieldEdit(field, nullptr, nullptr, nullptr, 1, 0, nullptr, 0, 0);
  EntryLineSetText(u"field");
  Links().keepEditText();
  EXPECT_EQ(Slot0(core.get()), u"7*6");
  line->EndFieldEdit(list);
  delete field;
}

// Two owner items of the list's own toolbox, so that the pop-up's count shows whether it still
// reads the list.
const TChooseItem* OwnerItem(CChoose2*, int32_t index) {
  static TChooseItem row = [] {
    TChooseItem r;
    r.InitText();
    return r;
  }();
  return index >= 0 && index < 2 ? &row : nullptr;
}
const TChooseItem OWNER_ITEMS = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.getEntry = [](CChoose2* c, int32_t i) { return const_cast<TChooseItem*>(OwnerItem(c, i)); };
  d.count = 2;
  return d;
}();

// The home view replaces its list (as the CAS key does) while the toolbox pop-up over the list is
// open: the pop-up is told, so its entries read nothing of the list that is gone.
TEST_F(HomeTest, AToolboxOverTheListStopsReadingItWhenTheViewReplacesIt) {
  list->toolboxItems = &OWNER_ITEMS;
  desktop->SetFocus(list);
  CChoose2* popup = OpenToolboxPopup(list, 5, 5);
  ASSERT_NE(popup, nullptr);
  const int32_t fixed = FileMenuFixedCount();
  ASSERT_EQ(popup->Count(), fixed + 2);
  ASSERT_EQ(ChooserData(popup), list);
  list = nullptr;  // the view's own from here on
  ASSERT_EQ(HomeViewOpen(HomeViewRecord()), 1);
  EXPECT_EQ(ChooserData(popup), nullptr);
  EXPECT_EQ(popup->Count(), fixed);
  for (int32_t i = 0; i < fixed; ++i) EXPECT_NE(popup->EntryText(i), nullptr) << i;
  EXPECT_EQ(PaintWindowTreeNow(desktop), 1);
  CloseChoosers(popup);
  HomeViewLeave(nullptr);
}

// A form borrows the line from the list; the list goes while the form holds it. The list's saved
// loan goes with it: when the form gives the line back, the line serves nothing of the list, and
// typing on it asks no gone list for room.
TEST_F(HomeTest, AGoneListsSavedLoanEndsWithIt) {
  ASSERT_EQ(line->Owner(), list);
  const size_t depth = line->FieldEditDepth();
  Cwindow* form = NewWindow(desktop, 0, 0, 320, 100);
  line->BeginFieldEdit(form, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0);
  ASSERT_EQ(line->FieldEditDepth(), depth + 1);
  const Cwindow* gone = list;
  delete list;
  list = nullptr;
  EXPECT_EQ(line->FieldEditDepth(), depth);  // the form's edit only
  line->EndFieldEdit(form);
  EXPECT_EQ(line->FieldEditDepth(), depth - 1);
  EXPECT_NE(line->Owner(), gone);
  EXPECT_NE(line->sizeCallback, &HomeResizeHook);
  EntryLineInsert(u"1+2");
  line->Relayout();
  EXPECT_EQ(LineText(), u"1+2");
  delete form;
}

// A form that lends the line (as the pop-up forms do for their life) over the list, and the list
// goes meanwhile: the loan's end gives back a hidden, empty line that serves no one, not the gone
// list's line.
TEST_F(HomeTest, ALoanOverAGoneListGivesBackAnIdleLine) {
  EntryLineSetText(u"2+3");
  ASSERT_TRUE(line->IsVisible());
  Cwindow* form = NewWindow(desktop, 0, 0, 320, 100);
  line->Lend(form, HELP_TOPIC_GENERAL, nullptr, nullptr, nullptr);
  const Cwindow* gone = list;
  delete list;
  list = nullptr;
  line->EndLend();
  EXPECT_EQ(line->Owner(), nullptr);
  EXPECT_NE(line->Owner(), gone);
  EXPECT_FALSE(line->IsVisible());
  EXPECT_EQ(LineText(), u"");
  EXPECT_EQ(line->keyHook, nullptr);
  delete form;
}

}  // namespace
