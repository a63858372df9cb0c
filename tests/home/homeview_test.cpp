// The home and CAS views: their state block, the switch between them, the home key hook on the
// entry line and the "Views" chooser of the current app.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/stringutil.h"
#include "eqw/views/eqw5.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home/homecas.h"
#include "home/homerpn.h"
#include "home/homeview.h"
#include "home/systemviews.h"
#include "home/viewschooser.h"
#include "home_fixture.h"
#include "language/program/program.h"
#include "core/programs/programstore.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/menubar/menubar.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/uilinks.h"

using namespace HomeScreen;

namespace {

// Built with Python's struct: pack('<5i', -1, 0, 2, 0, 10) + '1+23\0'.encode('utf-16-le').
constexpr uint8_t EDITED_BLOCK[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x0A, 0x00, 0x00, 0x00, 0x31, 0x00, 0x2B, 0x00, 0x32, 0x00, 0x33, 0x00, 0x00, 0x00};
// pack('<5i', -1, 0, 0, 0, 0): nothing was being edited.
constexpr uint8_t EMPTY_BLOCK[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class HomeView : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    UiLinks ui = GetUiLinks();
    ui.homeViewRecord = HomeViewRecord;
    ui.refreshHomeView = RefreshHomeView;
    InstallUiLinks(ui);
  }
  void TearDown() override {
    if (CurrentHomeList() != list) HomeViewLeave(nullptr);
    list = CurrentHomeList() == list ? list : nullptr;
    core->persistent.casFlag = 0;
    MemFree(core->deferred);  // the queue the view switches grew
    core->deferred = nullptr;
    core->deferredCount = core->deferredCapacity = 0;
    HomeTest::TearDown();
  }
  // The fixture's list replaced by the home view's own.
  void OpenHomeView() {
    delete list;
    list = nullptr;
    ASSERT_EQ(HomeViewOpen(HomeViewRecord()), 1);
  }
  // What the event loop runs after the turn's event.
  void RunDeferred() {
    while (core->deferredCount) {
      DeferredEntry e = core->deferred[0];
      std::memmove(core->deferred, core->deferred + 1, (core->deferredCount - 1) * sizeof(DeferredEntry));
      --core->deferredCount;
      if (e.callback) e.callback(&e);
    }
  }
  void Type(const std::u16string& text) {
    desktop->SetFocus(line);
    EntryLineInsert(text.c_str());
  }
  std::vector<uint8_t> Saved() {
    uint32_t length = 0;
    const void* buffer = nullptr;
    HomeViewSave(HomeViewRecord(), &length, &buffer);
    const auto* b = static_cast<const uint8_t*>(buffer);
    std::vector<uint8_t> bytes(b, b + length);
    MemFree(const_cast<void*>(buffer));
    return bytes;
  }
};

TEST_F(HomeView, SaveBuildsTheStateBlockAndRestorePutsTextAndCaretBack) {
  Type(u"1+23");
  EntryLineSetCursor(2);
  EXPECT_EQ(Saved(), std::vector<uint8_t>(std::begin(EDITED_BLOCK), std::end(EDITED_BLOCK)));
  EntryLineSetText(u"");
  desktop->SetFocus(list);
  HomeViewRestore(HomeViewRecord(), EDITED_BLOCK, sizeof EDITED_BLOCK);
  EXPECT_EQ(LineText(), u"1+23");
  EXPECT_EQ(EntryLineCursor(), 2);
  EXPECT_EQ(desktop->GetFocus(0), line);
  // An empty block empties the line; so does a block whose length runs past its end.
  HomeViewRestore(HomeViewRecord(), EMPTY_BLOCK, sizeof EMPTY_BLOCK);
  EXPECT_EQ(LineText(), u"");
  Type(u"9");
  HomeViewRestore(HomeViewRecord(), EDITED_BLOCK, sizeof EDITED_BLOCK - 2);
  EXPECT_EQ(LineText(), u"");
  // A line that is not being edited saves no text.
  line->SetFlags(ENTRY_LINE_EDITING, 0);
  std::vector<uint8_t> block = Saved();
  ASSERT_EQ(block.size(), size_t(HOME_VIEW_STATE_HEAD));
  EXPECT_EQ(block[16], 0);
}

TEST_F(HomeView, CasAndHomeKeysSwitchViewsAndKeepTheTextAndCaret) {
  OpenHomeView();
  ASSERT_NE(dynamic_cast<CHomeAlg*>(CurrentHomeList()), nullptr);
  Type(u"12+34");
  EntryLineSetCursor(3);
  PressKey(K_CAS);
  EXPECT_EQ(core->persistent.casFlag, 1);
  RunDeferred();
  ASSERT_NE(dynamic_cast<CHomeCAS*>(CurrentHomeList()), nullptr);
  EXPECT_EQ(LineText(), u"12+34");
  EXPECT_EQ(EntryLineCursor(), 3);
  // The CAS key in the CAS view changes nothing.
  CHomeList* cas = CurrentHomeList();
  PressKey(K_CAS);
  RunDeferred();
  EXPECT_EQ(CurrentHomeList(), cas);
  PressKey(K_HOME);
  EXPECT_EQ(core->persistent.casFlag, 0);
  RunDeferred();
  ASSERT_NE(dynamic_cast<CHomeAlg*>(CurrentHomeList()), nullptr);
  EXPECT_EQ(LineText(), u"12+34");
  EXPECT_EQ(EntryLineCursor(), 3);
  // Home in the home view is not the hook's.
  EXPECT_EQ(HomeViewKey(CurrentHomeList(), K_HOME), 0);
}

TEST_F(HomeView, AStartWithTheCasFlagSetStartsTheCasView) {
  delete list;
  list = nullptr;
  core->persistent.casFlag = 1;
  ASSERT_EQ(HomeViewOpen(HomeViewRecord()), 1);
  EXPECT_NE(dynamic_cast<CHomeCAS*>(CurrentHomeList()), nullptr);
}

// The list's text source answers the line's text, or the newest entry's while the line is empty;
// its help word is 7 in the home view and 15 in the CAS view, whose list also sets the CAS-list flag.
TEST_F(HomeView, TheListsTextSourceAndHelpWordFollowTheView) {
  OpenHomeView();
  auto title = [](Cwindow* w) {
    char16_t buffer[40];
    Cwindow::GetTitleText(w, buffer, 40);
    return std::u16string(buffer);
  };
  CHomeList* home = CurrentHomeList();
  EXPECT_EQ(home->help, 7u);
  EXPECT_EQ(core->casListFlag, 0);
  EXPECT_EQ(title(home), u"");
  Enter(u"2+3");
  char16_t* newest = home->EntryText(0);
  EXPECT_EQ(title(home), std::u16string(newest));
  MemFree(newest);
  EXPECT_EQ(title(home), u"5");
  Type(u"7*8");
  EXPECT_EQ(title(home), u"7*8");
  PressKey(K_CAS);
  RunDeferred();
  CHomeList* cas = CurrentHomeList();
  ASSERT_NE(dynamic_cast<CHomeCAS*>(cas), nullptr);
  EXPECT_EQ(cas->help, 15u);
  EXPECT_EQ(core->casListFlag, 1);
  EXPECT_EQ(title(cas), u"7*8");
  desktop->SetFocus(line);
  PressKey(K_HOME);
  RunDeferred();
  EXPECT_EQ(core->casListFlag, 0);
  EXPECT_EQ(CurrentHomeList()->help, 7u);
}

// Under RPN entry the home view's list is RPN, and both it and the line carry flag 0x800.
TEST_F(HomeView, RpnEntryStartsAnRpnListAndMarksTheLine) {
  core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | (ENTRY_MODE_RPN << FLAGS_ENTRY_SHIFT);
  OpenHomeView();
  ASSERT_NE(dynamic_cast<CHomeRPN*>(CurrentHomeList()), nullptr);
  EXPECT_TRUE(CurrentHomeList()->flags & HOME_LIST_RPN);
  EXPECT_TRUE(line->Flags() & ENTRY_LINE_RPN);
  core->persistent.flags &= ~FLAGS_ENTRY_MASK;
  HomeViewLeave(nullptr);
  OpenHomeView();
  EXPECT_FALSE(CurrentHomeList()->flags & HOME_LIST_RPN);
  EXPECT_FALSE(line->Flags() & ENTRY_LINE_RPN);
}

// Of the span from the list's top to the line's bottom the line gets what it asks for, at most two
// thirds, at the bottom; the list keeps the rest.
TEST_F(HomeView, TheResizeHookGivesTheLineAtMostTwoThirdsOfTheSpan) {
  OpenHomeView();
  CHomeList* home = CurrentHomeList();
  struct Case {
    int32_t listTop, span, request, lineHeight;
  } cases[] = {{0, 220, 200, 146}, {0, 220, 100, 100}, {0, 220, 147, 146}, {0, 220, 146, 146},
               {20, 200, 190, 133}, {20, 200, 30, 30}};
  for (const Case& c : cases) {
    home->SetGeometry(320, c.span - 20, 0, c.listTop);
    line->SetGeometry(320, 20, 0, c.listTop + c.span - 20);
    HomeResizeHook(line, 320, c.request);
    EXPECT_EQ(line->Height(), c.lineHeight) << c.span << " " << c.request;
    EXPECT_EQ(line->Y() + line->Height(), c.listTop + c.span);
    EXPECT_EQ(home->y, c.listTop);
    EXPECT_EQ(home->height, c.span - c.lineHeight);
  }
}

// The activation hook (escape on an empty line) gives the focus to the list with its soft keys and
// keeps the line lent to it: Enter still runs what is typed next. A start with an empty line runs
// it at once.
TEST_F(HomeView, ActivatingTheLineFocusesTheListAndKeepsTheLoan) {
  OpenHomeView();
  CHomeList* home = CurrentHomeList();
  EXPECT_EQ(desktop->GetFocus(0), home);
  desktop->SetFocus(line);
  SetSoftKeys(nullptr);
  EXPECT_EQ(line->Cancel(line), 1);
  EXPECT_EQ(desktop->GetFocus(0), home);
  EXPECT_EQ(line->Owner(), home);
  EXPECT_EQ(bar->KeySet().keys[0], home->MenuNoSelection()->keys[0]);
  Enter(u"6*7");
  EXPECT_EQ(EntryValueText(0), u"42");
}

TEST_F(HomeView, CasKeyUnderTheExamsCasLockFlashesAndChangesNothing) {
  OpenHomeView();
  CHomeList* home = CurrentHomeList();
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_CAS_GROUP / 8] |= uint8_t(1u << (EXAM_FEATURE_CAS_GROUP % 8));
  const int32_t flashes = Doubles().errorFlashes;
  desktop->SetFocus(line);
  PressKey(K_CAS);
  RunDeferred();
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(core->persistent.casFlag, 0);
  EXPECT_EQ(CurrentHomeList(), home);
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 0;
}

TEST_F(HomeView, CloseClosesAFocusedChooserFirst) {
  OpenHomeView();
  static const char16_t* row = u"x";
  static TChooseItem entry = [] {
    TChooseItem e;
    e.item = ITEM_TEXT;
    e.entryText = [](CChoose2*, int32_t, int32_t) { return row; };
    return e;
  }();
  static TChooseItem d = [] {
    TChooseItem e;
    e.item = ITEM_LIST;
    e.getEntry = [](CChoose2*, int32_t i) { return i == 0 ? &entry : nullptr; };
    e.count = 1;
    return e;
  }();
  ASSERT_NE(CreateMenuChooser(&d, 6, nullptr, 0, nullptr, 0), nullptr);
  ASSERT_NE(FocusedAs<CChoose2>(), nullptr);
  HomeViewLeave(nullptr);
  EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
  EXPECT_EQ(CurrentHomeList(), nullptr);
  // A focused message box goes as well.
  OpenHomeView();
  ASSERT_NE(CMessageBox::ShowText(u"x", nullptr, nullptr, 0), nullptr);
  ASSERT_NE(FocusedAs<CMessageBox>(), nullptr);
  HomeViewLeave(nullptr);
  EXPECT_EQ(FocusedAs<CMessageBox>(), nullptr);
  EXPECT_EQ(CurrentHomeList(), nullptr);
}

// "Show" and the long press with nothing selected flash; with a selection the read-only writer
// opens, refuses the view keys with the flash and closes when activated again.
TEST_F(HomeView, ShowFlashesWithoutASelectionAndItsWriterRefusesTheViewKeys) {
  MutableHomeServices().showEntry = nullptr;  // the writer itself
  Enter(u"2+3");
  const int32_t flashes = Doubles().errorFlashes;
  list->Select(-1, 0);
  HomeShowEntry(list, list->selection);
  WindowEvent press;
  press.type = EVENT_LONG_PRESS;
  press.words[0] = PackPoint(10, 100);
  desktop->SetFocus(list);
  list->OnPointer(&press, 0);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 2);
  EXPECT_EQ(FocusedAs<CEqw5>(), nullptr);
  ASSERT_TRUE(list->Select(0, 1));
  HomeShowEntry(list, list->selection);
  CEqw5* viewer = FocusedAs<CEqw5>();
  ASSERT_NE(viewer, nullptr);
  for (uint8_t key : {K_HOME, K_CAS, uint8_t(0)}) {
    PressKey(key);
    EXPECT_EQ(FocusedAs<CEqw5>(), viewer) << int(key);
  }
  EXPECT_EQ(Doubles().errorFlashes, flashes + 5);
  viewer->Cancel(viewer);
  EXPECT_EQ(FocusedAs<CEqw5>(), nullptr);
}

// A chooser that offers a count numbers its rows from 1, each written into the core's text buffer.
TEST_F(HomeView, NumberedRowsReadTheirNumberThroughTheTextBuffer) {
  static TChooseItem counts = [] {
    TChooseItem e;
    e.item = ITEM_LIST;
    e.getEntry = NumberedRow;
    e.count = 12;
    return e;
  }();
  ASSERT_NE(CreateMenuChooser(&counts, 6, nullptr, 0, nullptr, 0), nullptr);
  CChoose2* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), 12);
  EXPECT_EQ(std::u16string(chooser->EntryText(0)), u"1");
  EXPECT_EQ(std::u16string(chooser->EntryText(9)), u"10");
  const char16_t* last = chooser->EntryText(11);
  EXPECT_EQ(std::u16string(last), u"12");
  EXPECT_EQ(last, core->textBuffer);
  CloseFocusedChoosers();
}

// ---- The home key hook ----

TEST_F(HomeView, UpKeysSelectInTheListAndFocusIt) {
  Enter(u"1");
  Enter(u"2");
  Enter(u"3");
  desktop->SetFocus(line);
  PressKey(KEY_UP);
  EXPECT_EQ(list->selection, 0);
  EXPECT_EQ(desktop->GetFocus(0), list);
  list->ReturnToEntryLine(1);
  desktop->SetFocus(line);
  PressKey(KS_UP);
  EXPECT_EQ(list->selection, list->EntryCount() - 1);
  EXPECT_EQ(desktop->GetFocus(0), list);
}

TEST_F(HomeView, UpOnATwoLineMatrixMovesItsCaret) {
  Enter(u"1");
  desktop->SetFocus(line);
  EntryLineSetText(u"[[1,2],[3,4]]");
  EntryLineSetCursor(10);  // before the 4, in the second row
  PressKey(KEY_UP);
  EXPECT_EQ(list->selection, -1);
  EXPECT_EQ(desktop->GetFocus(0), line);
  EXPECT_LT(EntryLineCursor(), 6);  // in the first row
}

TEST_F(HomeView, EscapeAndBackspaceOnAnEmptyLineGoToTheList) {
  Enter(u"1");
  Enter(u"2");
  const int32_t lines = HistoryCount(core.get(), 0);
  // Backspace on an empty line deletes entry 0, unless the line is being edited.
  desktop->SetFocus(line);
  EntryLineSetText(u"");
  line->SetFlags(ENTRY_LINE_EDITING, 1);
  PressKey(K_BKSP);
  EXPECT_EQ(HistoryCount(core.get(), 0), lines);
  line->SetFlags(ENTRY_LINE_EDITING, 0);
  desktop->SetFocus(line);
  PressKey(K_BKSP);
  EXPECT_EQ(HistoryCount(core.get(), 0), lines - 1);
  // Shift+Esc on a non-empty line is the line's; on an empty one it clears the history.
  desktop->SetFocus(line);
  Type(u"5");
  PressKey(KS_ESC);
  EXPECT_EQ(HistoryCount(core.get(), 0), lines - 1);
  EntryLineSetText(u"");
  desktop->SetFocus(line);
  PressKey(KS_ESC);
  EXPECT_EQ(HistoryCount(core.get(), 0), 0);
}

TEST_F(HomeView, ShiftAbcTypesTheNextDegreeMark) {
  struct Row {
    const char16_t* text;
    char16_t decimalMark;
    const char16_t* mark;
  } rows[] = {
      {u"12", u'.', u"\u00B0"},
      {u"12\u00B030", u'.', u"\u2032"},
      {u"12\u00B030\u203215", u'.', u"\u2033"},
      {u"12.5", u'.', u"\u00B0"},
      {u"12,5", u',', u"\u00B0"},
      {u"12\u00B030\u203215\u2033", u'.', u"\u00B0"},
      {u"12\u00B030.5", u'.', u"\u2032"},
      {u"12\u00B030,5", u'.', u"\u00B0"},  // a comma is no decimal mark under the dot
  };
  for (const Row& r : rows) {
    const std::u16string text = r.text;
    EXPECT_EQ(std::u16string(DegreeMarkAt(text.c_str(), int32_t(text.size()), r.decimalMark)), r.mark) << Narrow(text);
  }
  // On the line: the mark typed at the caret; an empty line is left to the line.
  desktop->SetFocus(line);
  Type(u"12\u00B030");
  PressKey(KS_ABC);
  EXPECT_EQ(LineText(), u"12\u00B030\u2032");
  EntryLineSetText(u"");
  WindowEvent shiftAbc = Key(KS_ABC);
  EXPECT_EQ(HomeKeyHook(line, &shiftAbc, 1), 0);
}

// The fraction key is offered to the list first, so typing it on the line turns the newest result
// into a fraction; with no history the line keeps it.
TEST_F(HomeView, AbcOnTheLineChangesTheNewestResultsForm) {
  WindowEvent abc = Key(K_ABC);
  desktop->SetFocus(line);
  EXPECT_EQ(HomeKeyHook(line, &abc, 1), 0);
  Enter(u"0.5");
  desktop->SetFocus(line);
  PressKey(K_ABC);
  EXPECT_EQ(HistoryForm(*HistoryIdRef(core.get(), 0, 0)), 1u);
  EXPECT_EQ(LineText(), u"");
  PressKey(K_ABC);
  EXPECT_EQ(HistoryForm(*HistoryIdRef(core.get(), 0, 0)), 0u);
}

TEST_F(HomeView, EnterOnAnEmptyLineRepeatsOnlyTheOwnersModeText) {
  Enter(u"2+3");
  ASSERT_EQ(HistoryCount(core.get(), 0), 2);
  EXPECT_EQ(std::u16string(ModeLastText(list)), u"2+3");
  Enter(u"");
  EXPECT_EQ(HistoryCount(core.get(), 0), 3);  // the repeat adds its result alone
  EXPECT_EQ(EntryValueText(0), u"5");
  // Another mode's list has a last text of its own.
  CHomeRPN rpn(desktop, 0, 0, 10, 10, 0);
  EXPECT_EQ(ModeLastText(&rpn), nullptr);
  // A failure keeps the text and puts the caret at the error.
  Enter(u"2+*3");
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
  EXPECT_EQ(LineText(), u"2+*3");
  EXPECT_EQ(std::u16string(ModeLastText(list)), u"2+3");
}

// A run text goes to the recent entries unless it repeats; under RPN entry only a text the line has
// already handed over (flag 0x40000) is recorded, and the flag is set after each run.
TEST_F(HomeView, EnterRecordsTheRunTextAndUnderRpnOnlyATakenOne) {
  auto recent = [&] { return std::u16string(core->textSlots[1] ? core->textSlots[1] : u""); };
  Enter(u"2+3");
  EXPECT_EQ(recent(), u"2+3");
  Enter(u"");
  EXPECT_EQ(recent(), u"2+3");
  EXPECT_NE(std::u16string(core->textSlots[2] ? core->textSlots[2] : u""), u"2+3");
  core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | (ENTRY_MODE_RPN << FLAGS_ENTRY_SHIFT);
  OpenHomeView();
  ASSERT_NE(dynamic_cast<CHomeRPN*>(CurrentHomeList()), nullptr);
  Type(u"4");
  line->SetFlags(ENTRY_LINE_TAKEN, 0);
  PressKey(K_ENTER);
  EXPECT_EQ(recent(), u"2+3");
  EXPECT_TRUE(line->Flags() & ENTRY_LINE_TAKEN);
  Type(u"5");
  line->SetFlags(ENTRY_LINE_TAKEN, 1);
  PressKey(K_ENTER);
  EXPECT_EQ(recent(), u"5");
  core->persistent.flags &= ~FLAGS_ENTRY_MASK;
}

// ---- The "Views" chooser ----

AppViewEntry ViewRow(int32_t view, uint32_t caption) {
  return AppViewEntry{[](const AppViewEntry*) { return 1; }, nullptr, nullptr, 0, view, nullptr, caption,
                      VIEW_HELP_NONE, nullptr, 0};
}

class ViewsChooser : public HomeView {
 protected:
  void SetUp() override {
    HomeView::SetUp();
    for (int32_t i = 0; i < 9; ++i) rows[i] = ViewRow(i, i == 6 ? 719 : i == 7 ? 0 : 720 + uint32_t(i));
    record.viewCount = 9;
    record.views = rows;
    app.header.record = &record;
    core->currentApp = &app;
  }
  void TearDown() override {
    CloseFocusedChoosers();
    core->currentApp = nullptr;
    ProgramDestroy(&app.program);
    HomeView::TearDown();
  }
  AppViewEntry rows[9];
  AppRecord record{};
  CAppInstance app;
};

TEST_F(ViewsChooser, RowsAreTheCaptionsFromRowSixAndTheFirstRowFollowsTheCurrentView) {
  EXPECT_EQ(ViewsChooserRowCount(&app), 3);
  struct Case {
    int32_t current;
    int32_t first;
  } cases[] = {{2, 0}, {6, 0}, {7, 1}, {8, 1}, {5, 0}};  // row 8 follows row 7, which has no caption
  for (const Case& c : cases) EXPECT_EQ(ViewsChooserFirstRow(&app, &rows[c.current]), c.first) << c.current;
  EXPECT_EQ(ViewsChooserFirstRow(&app, HomeViewRecord()), 0);
  core->viewAction = &rows[8];
  ASSERT_EQ(OpenViewsChooser(&app), 1);
  CChoose2* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->Count(), 3);
  EXPECT_EQ(chooser->Selection(), 1);
  EXPECT_EQ(std::u16string(chooser->EntryText(0)), std::u16string(GetLangString(719)));
  // Choosing row 2 makes row 8 current.
  chooser->SetSelection(2);
  chooser->Notify(CHOOSE_PICK, 2);
  EXPECT_EQ(FocusedAs<CChoose2>(), nullptr);
  EXPECT_EQ(core->viewAction, &rows[8]);
}

TEST_F(ViewsChooser, ProgramViewsRunTheirFunctionInTheAppsContext) {
  const char16_t* source =
      u"EXPORT F(x) BEGIN RETURN x; END;\n"
      u"VIEW \"First\" V1() BEGIN A:=11; END;\n"
      u"VIEW \"Second\" V2() BEGIN A:=22; END;\n";
  ASSERT_EQ(CompileProgram(&app.program, WideDup(source), 0, 1, 0), 1);
  EXPECT_EQ(ViewsChooserRowCount(&app), 2);
  EXPECT_EQ(ViewsChooserFirstRow(&app, &rows[6]), 2);  // one past the last row
  EXPECT_EQ(std::u16string(ProgramViewName(&app.program, 1)), u"Second");
  EXPECT_NE(ProgramViewExport(&app.program, 1), nullptr);
  EXPECT_EQ(ProgramViewExport(&app.program, 2), nullptr);
  ChooseView(&app, 1);
  Enter(u"A");
  EXPECT_EQ(Narrow(EntryValueText(0)), "22");
}

}  // namespace
