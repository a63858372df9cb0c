// The entry line's formula operations: replacing its formula, placing the caret by text offset,
// the cached text, and the selection keys' Begin, End, All, Cut and Copy on a formula and on plain
// text, with the clipboard as a user would read it back.
#include <gtest/gtest.h>

#include "core/entry/clipboard.h"
#include "eqw/formula/formula.h"
#include "tests/eqw/support/error_icon.h"
#include "tests/home/entryline_fixture.h"
#include "ui/gfx/icons.h"

namespace hometest {
namespace {

class EntryLineFormulaTest : public EntryLineTest {
 protected:
  void SetUp() override {
    EntryLineTest::SetUp();
    flashes_ = 0;
    gFlashIconShownHook = [](Cbitmap* screen) {
      flashes_ += eqwtest::IsErrorIconShown(screen);
      MessageQueue::Post(gMessageQueue, nullptr, EVENT_KEY, 0);
    };
  }
  void TearDown() override {
    gFlashIconShownHook = nullptr;
    ClipboardSetBlock(core_, nullptr, 0, 1);
    EntryLineTest::TearDown();
  }
  int Flashes() {
    MessageQueue::Flush(gMessageQueue);
    int n = flashes_;
    flashes_ = 0;
    return n;
  }
  std::u16string Clipboard() {
    bool made = false;
    const char16_t* t = ClipboardTextForm(core_->clipboard, &made);
    std::u16string s = t ? t : u"<empty>";
    if (made) MemFree(const_cast<char16_t*>(t));
    return s;
  }
  // The selection keys as the line installs them on key 60, then key k pressed.
  void SelectionKey(int32_t k) { MenuBar()->PressKey(k); }
  void OpenSelectionKeys() {
    gDesktop->SetFocus(line_);
    Key(60);
  }
  static inline int flashes_ = 0;
};

int g_changes = 0;

TEST_F(EntryLineFormulaTest, SetTextAndFieldTextReplaceTheFormulaInTheirTextForm) {
  line_->formulaChanged = [](CCommandLine*) { ++g_changes; };
  g_changes = 0;
  line_->SetText(u"12+3");
  ASSERT_NE(line_->Formula(), nullptr);
  EXPECT_EQ(line_->Formula()->context.textFormMode, 3);
  EXPECT_EQ(Text(), u"12+3");
  EXPECT_EQ(g_changes, 1);
  line_->SetEditFormulaText(u"4*5");
  EXPECT_EQ(line_->Formula()->context.textFormMode, 1);
  EXPECT_EQ(Text(), u"4*5");
  EXPECT_EQ(g_changes, 2);
  EXPECT_EQ(std::u16string(line_->CachedText()), u"4*5");
  line_->SetText(nullptr);
  EXPECT_TRUE(line_->IsEditTextEmpty());
  line_->formulaChanged = nullptr;
}

TEST_F(EntryLineFormulaTest, IsEditTextEmptyReadsTheFormulaAfresh) {
  line_->SetText(u"");
  EXPECT_TRUE(line_->IsEditTextEmpty());
  Type(u"7");
  EXPECT_FALSE(line_->IsEditTextEmpty());
  EXPECT_EQ(std::u16string(line_->CachedText()), u"7");
  line_->UsePlainText(u"ab");
  EXPECT_FALSE(line_->IsEditTextEmpty());
}

TEST_F(EntryLineFormulaTest, SetEditLineCursorMovesTheCaretOrKeepsItBeyondTheEnd) {
  line_->SetEditFormulaText(u"abcde");
  struct Case {
    int32_t position;
    int32_t expected;  // the caret's text offset after the call
  };
  line_->SetEditLineCursor(2);
  for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{5, 5}, Case{6, 5}, Case{99, 5}, Case{-1, 5}}) {
    SCOPED_TRACE(c.position);
    line_->SetFlags(ENTRY_LINE_EDITING, 0);
    line_->SetEditLineCursor(c.position);
    EXPECT_EQ(line_->Formula()->CursorTextOffset(), c.expected);
    EXPECT_TRUE(line_->HasFlag(ENTRY_LINE_EDITING));
  }
  // A plain line: no caret change, the flag all the same.
  line_->UsePlainText(u"xy");
  line_->SetFlags(ENTRY_LINE_EDITING, 0);
  line_->SetEditLineCursor(1);
  EXPECT_TRUE(line_->HasFlag(ENTRY_LINE_EDITING));
}

TEST_F(EntryLineFormulaTest, CaretFromTextOffsetAgreesWithTheCaretsOffsetEverywhere) {
  const char16_t* const formulas[] = {u"12+345", u"(1+2)*3", u"sin(x)+1", u"\"ab\"+c", u""};
  for (size_t i = 0; i < std::size(formulas); ++i) {
    line_->SetEditFormulaText(formulas[i]);
    CFormula* f = line_->Formula();
    const int32_t length = f->FormulaTextLength();
    for (int32_t offset = 0; offset <= length; ++offset) {
      SCOPED_TRACE(testing::Message() << "formula " << i << " offset " << offset);
      f->SetCaretFromTextOffset(offset);
      EXPECT_EQ(f->CursorTextOffset(), offset);
    }
  }
}

TEST_F(EntryLineFormulaTest, EditLineStartWithTextPutsTheCaretAfterTheText) {
  EditLineStartWithText(u"abcde", 1, 0, nullptr, nullptr);
  ASSERT_NE(line_->Formula(), nullptr);
  EXPECT_EQ(Text(), u"abcde");
  EXPECT_EQ(line_->Formula()->CursorTextOffset(), 5);
  EXPECT_EQ(line_->Formula()->context.textFormMode, 1);
  line_->EndFieldEdit(nullptr);
}

TEST_F(EntryLineFormulaTest, BeginEndCutAndCopyOnAFormula) {
  line_->SetEditFormulaText(u"123456");
  line_->SetEditLineCursor(1);
  OpenSelectionKeys();
  SelectionKey(0);  // Begin at 1
  line_->SetEditLineCursor(4);
  SelectionKey(1);  // End at 4
  SelectionKey(5);  // Copy: the text stays
  EXPECT_EQ(Clipboard(), u"234");
  EXPECT_EQ(Text(), u"123456");
  EXPECT_TRUE(line_->Formula()->HasNoSelection());
  OpenSelectionKeys();
  line_->SetEditLineCursor(2);
  SelectionKey(0);
  line_->SetEditLineCursor(5);
  SelectionKey(1);
  SelectionKey(4);  // Cut
  EXPECT_EQ(Clipboard(), u"345");
  EXPECT_EQ(Text(), u"126");
  EXPECT_EQ(Flashes(), 0);
  // Nothing selected: refused, the clipboard stays.
  OpenSelectionKeys();
  SelectionKey(5);
  SelectionKey(4);
  EXPECT_EQ(Flashes(), 2);
  EXPECT_EQ(Clipboard(), u"345");
  // An empty formula: Begin and End refuse.
  line_->SetEditFormulaText(u"");
  SelectionKey(0);
  SelectionKey(1);
  EXPECT_EQ(Flashes(), 2);
}

TEST_F(EntryLineFormulaTest, AllSelectsTheWholeFormulaAndRefusesAnEmptyOne) {
  line_->SetEditFormulaText(u"12+3");
  OpenSelectionKeys();
  SelectionKey(3);  // All
  SelectionKey(5);  // Copy
  EXPECT_EQ(Clipboard(), u"12+3");
  EXPECT_EQ(Flashes(), 0);
  line_->SetEditFormulaText(u"");
  OpenSelectionKeys();
  SelectionKey(3);
  EXPECT_EQ(Flashes(), 1);
}

TEST_F(EntryLineFormulaTest, PlainTextCutTakesTheInclusiveRangeAndStopsAtTheLastCharacter) {
  struct Case {
    const char16_t* text;
    int32_t start, end;  // −1: not set
    bool all;
    const char16_t* clipboard;
    const char16_t* left;
    int32_t caret;  // the caret when the selection ends are taken
  };
  const Case cases[] = {
      {u"abcdef", 1, 3, false, u"bcd", u"aef", 0},
      {u"abcdef", 3, 1, false, u"bcd", u"aef", 0},
      {u"abcdef", 2, 6, false, u"cdef", u"ab", 0},  // the larger end at the terminator
      {u"abcdef", 1, -1, false, u"bcde", u"af", 4},  // a missing end takes the caret
      {u"abc", 0, 0, true, u"abc", u"", 0},          // All: the whole text, then an empty formula
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    line_->UsePlainText(c.text);
    line_->ResetPlainSelection();
    EXPECT_EQ(line_->selectionMarkAll, 0);
    line_->SetPlainCursor(c.caret);
    if (c.all) {
      line_->selectionMarkAll = 1;
      line_->SyncPlainSelection();
    } else {
      line_->selectionStart = c.start;
      line_->selectionStartPending = 1;
      if (c.end >= 0) {
        line_->selectionEnd = c.end;
        line_->selectionMarked = 1;
      } else {
        line_->selectionEnd = -1;
      }
    }
    line_->PlainTextCut(true, true);
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_EQ(Text(), c.left);
    EXPECT_EQ(line_->Formula() != nullptr, std::u16string(c.left).empty()) << "a text cut to empty is a formula";
    EXPECT_EQ(Flashes(), 0);
  }
  // No range: refused, nothing changes.
  line_->UsePlainText(u"xyz");
  line_->ResetPlainSelection();
  line_->PlainTextCut(true, true);
  EXPECT_EQ(Flashes(), 1);
  EXPECT_EQ(Text(), u"xyz");
}

}  // namespace
}  // namespace hometest
