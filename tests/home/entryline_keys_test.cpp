// Keys of the entry line: plain-text moves, deletion with key repeat on the virtual clock, the
// escape and on keys, keys that reach the formula, and the selection keys.
#include "tests/home/entryline_fixture.h"

#include "eqw/formula/formula.h"

namespace hometest {
namespace {

int32_t g_changes = 0;
void CountChange(CCommandLine*) { ++g_changes; }

struct PlainKeyCase {
  const char16_t* text;
  int32_t cursor, first;
  uint8_t key;
  int32_t after;
};

TEST_F(EntryLineTest, PlainCursorKeyTable) {
  const std::u16string long30(30, u'x');
  const PlainKeyCase cases[] = {
      {u"hello", 3, 0, 58, 0},              // shift left: the start
      {u"hello", 1, 0, 59, 5},              // shift right: the end
      {u"hello", 3, 0, 109, 1},             // alpha left: first visible + 1
      {u"hello", 1, 0, 109, 0},             // already there: a page back, never below 0
      {long30.c_str(), 25, 10, 109, 11},
      {long30.c_str(), 11, 10, 109, 0},
      {u"hello", 1, 0, 110, 5},             // alpha right beyond the end stops at the end
      {long30.c_str(), 2, 0, 110, 24},
  };
  for (const PlainKeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " at " << c.cursor);
    line_->UsePlainText(c.text);
    line_->SetPlainCursor(c.cursor);
    line_->SetFirstVisible(c.first);
    EXPECT_EQ(Key(c.key), 1);
    EXPECT_EQ(line_->PlainCursor(), c.after);
  }
}

TEST_F(EntryLineTest, DeleteRepeatsUntilTheLineIsEmpty) {
  line_->UsePlainText(u"abc");
  line_->SetPlainCursor(3);
  gDesktop->SetFocus(line_);
  line_->formulaChanged = CountChange;
  g_changes = 0;
  MarkKeyHeld(19);
  EXPECT_EQ(Key(19), 1);
  EXPECT_EQ(Text(), u"ab");
  for (int i = 0; i < 10; ++i) {
    mirel::host::AdvanceClock(500);
    TimerList::Service(&timers_);
  }
  EXPECT_EQ(Text(), u"");
  EXPECT_EQ(g_changes, 3);  // once per deletion, the repeat stopped at the empty line
  EXPECT_EQ(gDesktop->repeatTimer, 0);
  ClearKeyMask();
  line_->formulaChanged = nullptr;
}

TEST_F(EntryLineTest, EscapeAndOnEmptyALineUnlessTheSetIsTemporary) {
  for (uint8_t key : {uint8_t(4), uint8_t(46), uint8_t(55)}) {
    SCOPED_TRACE(int(key));
    line_->UsePlainText(nullptr);
    Type(u"12");
    EXPECT_TRUE(line_->Flags() & ENTRY_LINE_EDITING);
    EXPECT_EQ(Key(key), 1);
    EXPECT_EQ(Text(), u"");
    if (key != 55) {
      EXPECT_FALSE(line_->Flags() & ENTRY_LINE_EDITING);
    }
  }
  // An empty line leaves escape and on to the owner.
  EXPECT_EQ(line_->PlainLength(), 0);
  line_->UsePlainText(u"7");
  SoftKeySet temporary;
  temporary.stateMask = SOFT_KEYS_TEMPORARY;
  MenuBar()->SetKeySet(&temporary, 1);
  EXPECT_EQ(Text(), u"7");
  Key(46);  // the window's own handling pops the temporary set instead
  EXPECT_EQ(Text(), u"7");
  MenuBar()->SetKeySet(&temporary, 1);
  // Shift escape under a temporary set empties the core's line as well.
  CCommandLine field(gDesktop);
  WindowEvent e = MakeTextEvent(u"9", 0, 0);
  field.OnText(&e);
  line_->SetText(u"55");
  WindowEvent shiftEscape;
  shiftEscape.type = EVENT_KEY;
  shiftEscape.words[0] = 55;
  EXPECT_EQ(field.OnKey(&shiftEscape), 1);
  EXPECT_EQ(field.PlainLength(), 0);
  EXPECT_EQ(Text(), u"");
  MenuBar()->PopKeySet(1);
}

TEST_F(EntryLineTest, FormulaKeysAndTheSelectionSet) {
  line_->SetText(nullptr);
  gDesktop->SetFocus(line_);
  Type(u"123", INSERT_NO_ANS);
  EXPECT_EQ(Key(7), 1);
  EXPECT_EQ(line_->CursorPosition(), 2);
  ReleaseKeys();
  EXPECT_EQ(Key(19), 1);
  ReleaseKeys();
  EXPECT_EQ(Text(), u"13");
  EXPECT_EQ(Key(70), 1);
  ReleaseKeys();
  EXPECT_EQ(Text(), u"1");
  EXPECT_EQ(Key(8), 0 + 1);  // handled: the key reached the formula (at the end it does not move)
  ReleaseKeys();
  // Shift view starts a selection and installs the five keys as a temporary set.
  const size_t sets = MenuBar()->SavedSetCount();
  EXPECT_EQ(Key(60), 1);
  EXPECT_EQ(MenuBar()->SavedSetCount(), sets + 1);
  const SoftKeySet& installed = MenuBar()->KeySet();
  EXPECT_TRUE(installed.stateMask & SOFT_KEYS_TEMPORARY);
  EXPECT_EQ(installed.keys[0]->labelTextId, 550u);
  EXPECT_EQ(installed.keys[1]->labelTextId, 397u);
  EXPECT_EQ(installed.keys[2], nullptr);
  EXPECT_EQ(installed.keys[3]->labelTextId, 429u);
  EXPECT_EQ(installed.keys[4]->labelTextId, 1400u);
  EXPECT_EQ(installed.keys[5]->labelTextId, 81u);
  // Not a second time while that set is installed.
  EXPECT_EQ(Key(60), 0);
  EXPECT_EQ(MenuBar()->SavedSetCount(), sets + 1);
  MenuBar()->PopKeySet(1);
}

}  // namespace
}  // namespace hometest
