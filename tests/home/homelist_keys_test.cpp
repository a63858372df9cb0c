// The list's keys on a history of five groups: selection, paging, sideways scrolling, deleting,
// copying and clearing.
#include <gtest/gtest.h>

#include <random>

#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home_fixture.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

namespace {

using namespace HomeScreen;

// Wider than the window in plain display.
const char16_t* const LONG_SUM = u"1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22+23+24+25+26+27+28+29+30";

// Index 0 is the newest entry, and each group stores its result before its input. The five groups
// therefore give ten entries: 0 and 1 are the result and input of 5+5, 2 and 3 those of the long
// sum, and 9 is the input 1+1. The indices in the tests rest on this order.
class HomeKeys : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    for (const char16_t* e : {u"1+1", u"2+2", u"3+3", LONG_SUM, u"5+5"}) Enter(e);
    list->Paint();
  }
  // Read from the packed history id, which is where a line's sideways offset is kept, not from the
  // line record.
  int32_t Offset(int32_t i) { return int32_t(HistoryOffset(Id(i))); }
  int32_t MaxOffset(int32_t i) {
    list->LayoutGroup(i);
    return list->lines[i].width - list->ContentWidth();
  }
  // The input and result of one group carry the same number, so the list reads in pairs from the
  // newest group down.
  std::vector<uint32_t> Numbers() {
    std::vector<uint32_t> n;
    for (int32_t i = 0; i < HistoryCount(core.get(), 0); ++i) n.push_back(HistoryNumber(Id(i)));
    return n;
  }
};

TEST_F(HomeKeys, SelectionMovesAndReturnsToTheEntryLine) {
  struct Step {
    uint8_t key;
    int32_t selection;
    bool lineFocused;
  };
  // The steps run in sequence, each from the selection the last one left. Selection -1 means no
  // entry is selected and the entry line has the focus. Up at the oldest entry, 9, stays there.
  const Step steps[] = {
      {KEY_UP, 0, false},         {KEY_UP, 1, false},       {KEY_DOWN, 0, false},  {KEY_DOWN, -1, true},
      {KEY_UP, 0, false},         {KS_UP, 9, false},        {KEY_UP, 9, false},    {KS_DOWN, -1, true},
      {KEY_UP, 0, false},         {KA_DOWN, -1, true},
  };
  desktop->SetFocus(line);
  for (const Step& s : steps) {
    PressKey(s.key);
    EXPECT_EQ(list->selection, s.selection) << "key " << int(s.key);
    EXPECT_EQ(desktop->GetFocus(0) == line, s.lineFocused) << "key " << int(s.key);
  }
}

TEST_F(HomeKeys, UpRepeatsWhileHeld) {
  desktop->SetFocus(line);
  PressKey(KEY_UP);
  // The first press goes from the entry line to entry 0, the second to entry 1.
  PressKey(KEY_UP);
  ASSERT_EQ(list->selection, 1);
  MarkKeyHeld(KEY_UP);
  Advance(REPEAT_FIRST_MS);
  EXPECT_EQ(list->selection, 2);
  Advance(REPEAT_NEXT_MS);
  EXPECT_EQ(list->selection, 3);
  // Once the key is released, another full repeat interval must not move the selection.
  MarkKeyReleased(KEY_UP);
  Advance(REPEAT_NEXT_MS);
  EXPECT_EQ(list->selection, 3);
}

TEST_F(HomeKeys, PagingJumpsByTheVisibleLines) {
  desktop->SetFocus(line);
  PressKey(KEY_UP);
  list->Paint();
  const int32_t oldest = list->oldestVisible;
  // With only entry 0 visible the first jump would have nowhere to go, and the checks below would
  // show nothing.
  ASSERT_GT(oldest, 0);
  PressKey(KA_UP);  // to the oldest visible line
  EXPECT_EQ(list->selection, oldest);
  PressKey(KA_UP);  // already there: as far again, at most the oldest entry
  // The jump is the visible span, oldest - newest, added to the oldest. With entries 0 to 4
  // visible that gives 8; with 0 to 6 it would be 12 and is capped at 9.
  EXPECT_EQ(list->selection, std::min(2 * oldest - list->newestVisible, 9));
}

TEST_F(HomeKeys, SidewaysScrollingOfWideAndNarrowLines) {
  desktop->SetFocus(line);
  PressKey(KEY_UP);
  PressKey(KEY_UP);
  PressKey(KEY_UP);
  PressKey(KEY_UP);  // the long input
  ASSERT_EQ(list->selection, 3);
  // The largest offset puts the line's right end at the window's right edge. It must be positive,
  // or the line would fit and could not scroll.
  const int32_t max = list->lines[3].width - list->ContentWidth();
  ASSERT_GT(max, 0);
  struct Step {
    uint8_t key;
    int32_t offset;
  };
  // Plain arrows move the offset by one and the shifted ones go to either end; a press past an end
  // leaves it unchanged.
  const Step steps[] = {{KEY_RIGHT, 1}, {KEY_RIGHT, 2}, {KEY_LEFT, 1}, {KEY_LEFT, 0}, {KEY_LEFT, 0},
                        {KS_RIGHT, max}, {KEY_RIGHT, max}, {KS_LEFT, 0}};
  for (const Step& s : steps) {
    PressKey(s.key);
    EXPECT_EQ(Offset(3), s.offset) << "key " << int(s.key);
  }
  PressKey(KEY_DOWN);  // the narrow result "5+5" group is below; its lines do not move
  PressKey(KEY_DOWN);
  ASSERT_EQ(list->selection, 1);
  for (uint8_t k : {KEY_RIGHT, KS_RIGHT}) {
    PressKey(k);
    EXPECT_EQ(Offset(1), 0);
  }
  // Scrolling leaves the entry numbers alone.
  EXPECT_EQ(Numbers(), (std::vector<uint32_t>{4, 4, 3, 3, 2, 2, 1, 1, 0, 0}));
}

TEST_F(HomeKeys, OffsetsAreClampedToWhatTheIdHolds) {
  // Offset, number and kind share one id, so the checks after the clamp also make sure that the
  // oversized offset disturbed neither neighbour.
  list->SetLineOffset(3, 70000);
  EXPECT_EQ(Offset(3), MAX_LINE_OFFSET);
  EXPECT_EQ(HistoryNumber(Id(3)), 3u);
  EXPECT_EQ(HistoryKind(Id(3)), HISTORY_KIND_INPUT);
}

TEST_F(HomeKeys, BackspaceDeletesTheNewestEntryOrTheSelectedOne) {
  desktop->SetFocus(list);
  PressKey(K_BKSP);  // no selection: only the newest result goes, its input stays
  ASSERT_EQ(HistoryCount(core.get(), 0), 9);
  EXPECT_EQ(Narrow(Text(0)), "5+5");
  // The input that moved up to index 0 keeps its group number, 4.
  EXPECT_EQ(Id(0), PackHistoryId(0, 0, 4));
  // The first deletion moved every entry down by one, so this result is at 5, not 6.
  list->Select(5, 0);  // the result of "2+2"
  PressKey(K_BKSP);
  ASSERT_EQ(HistoryCount(core.get(), 0), 8);
  EXPECT_EQ(Narrow(Text(5)), "2+2");
  EXPECT_EQ(Narrow(Text(4)), "3+3");
  EXPECT_EQ(list->selection, 5);
  for (int32_t i = 0; i < 8; ++i) {
    char16_t* t = list->EntryText(i);
    // A record without text has nothing to compare. Where there is one, it must have moved along
    // with its entry when the deletion shifted the list. EntryText hands out a string that the
    // caller frees.
    if (list->lines[i].text) {
      EXPECT_EQ(std::u16string(list->lines[i].text), std::u16string(t)) << i;
    }
    MemFree(t);
  }
}

TEST_F(HomeKeys, ViewCopiesTheSelectedEntryAndEnterPutsItOnTheLine) {
  desktop->SetFocus(list);
  EXPECT_EQ(PressKey(KS_VIEW), 0);  // nothing selected: not handled
  EXPECT_TRUE(Recorded().clipboard.empty());
  list->Select(5, 0);
  EXPECT_EQ(PressKey(KS_VIEW), 1);
  EXPECT_EQ(Recorded().clipboard, std::vector<std::u16string>{u"3+3"});
  PressKey(K_ENTER);
  EXPECT_EQ(list->selection, -1);
  EXPECT_EQ(desktop->GetFocus(0), line);
  EXPECT_EQ(Narrow(LineText()), "3+3");
  // Copying an entry to the line evaluates nothing, so the history gains no group.
  EXPECT_EQ(HistoryCount(core.get(), 0), 10);
}

TEST_F(HomeKeys, ShiftEscClearsTheHistory) {
  desktop->SetFocus(list);
  list->Select(2, 0);
  PressKey(KS_ESC);
  EXPECT_EQ(HistoryCount(core.get(), 0), 0);
  EXPECT_EQ(list->selection, -1);
  // The numbers used before were 0 to 4, so the first group after clearing gets 5 although the
  // list was empty.
  Enter(u"8");  // numbering goes on
  EXPECT_EQ(HistoryNumber(Id(0)), 5u);
}

// Under RPN entry the same key clears the RPN stack (list 1) and leaves the algebraic history.
TEST_F(HomeKeys, ShiftEscUnderRpnEntryClearsTheStackInstead) {
  // Two values go on the RPN list, so that clearing it can be told from finding it empty.
  for (int32_t n : {7, 8}) {
    auto* v = static_cast<CalcValue*>(ValueAlloc(sizeof(BcdReal)));
    BcdReal x;
    IntToBcd(n, &x);
    RealValueFromBcd(v, &x);
    CalcState::AddHistoryEntry(core.get(), v, PackHistoryId(HISTORY_KIND_RESULT, 0, 0), HISTORY_LIST_RPN);
    ValueRelease(v);
  }
  const uint32_t flags = core->persistent.flags;
  // Only the entry-mode bits are replaced; the other settings stay as the fixture set them.
  core->persistent.flags = (flags & ~FLAGS_ENTRY_MASK) | uint32_t(ENTRY_MODE_RPN) << FLAGS_ENTRY_SHIFT;
  ASSERT_TRUE(CalcState::IsRpnEntryActive(core.get()));
  desktop->SetFocus(list);
  list->Select(2, 0);
  PressKey(KS_ESC);
  EXPECT_EQ(HistoryCount(core.get(), HISTORY_LIST_RPN), 0);
  EXPECT_EQ(HistoryCount(core.get(), HISTORY_LIST_HOME), 10);
  EXPECT_EQ(list->selection, -1);  // back on the entry line all the same
  core->persistent.flags = flags;
}

// Random keys and deletions: every line text stays owned by one record (ASan/LSan see a double
// free or a leak) and matches its entry.
TEST_F(HomeKeys, RandomStepsKeepTheLineRecordsSound) {
  const uint8_t keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KS_UP, KS_DOWN, KS_LEFT, KS_RIGHT,
                          KA_UP,  KA_DOWN, K_BKSP,  K_ABC,     KS_MUL, K_ENTER};
  // The seed is fixed and printed with the step on failure, so a failing sequence can be repeated.
  const uint32_t seed = 75;
  std::mt19937 random(seed);
  for (int step = 0; step < 200; ++step) {
    // Deletions would soon empty the list; each refill adds an input and a result, which keeps the
    // keys something to act on.
    if (HistoryCount(core.get(), 0) < 4) Enter(u"7*6");
    uint8_t k = keys[random() % std::size(keys)];
    // An earlier Enter may have copied an entry to the line, so each Enter step starts from an
    // empty one.
    if (k == K_ENTER) EntryLineSetText(u"");
    // A key can move the focus to another window; the next key must reach the list or the entry
    // line again.
    if (desktop->GetFocus(0) != line && desktop->GetFocus(0) != list) desktop->SetFocus(list);
    PressKey(k);
    list->Paint();
    // All records are compared, including those past the last entry, since a stale pointer left
    // there would be a second owner. Empty records are skipped because many may be null at once.
    for (int32_t i = 0; i < HOME_LIST_LINES; ++i)
      for (int32_t j = i + 1; j < HOME_LIST_LINES; ++j)
        if (list->lines[i].text) {
          ASSERT_NE(list->lines[i].text, list->lines[j].text) << "seed " << seed << " step " << step;
        }
    for (int32_t i = 0; i < HistoryCount(core.get(), 0); ++i) {
      if (!list->lines[i].text) continue;
      char16_t* t = list->EntryText(i);
      ASSERT_EQ(std::u16string(list->lines[i].text), std::u16string(t)) << "seed " << seed << " step " << step;
      MemFree(t);
    }
  }
}

}  // namespace
