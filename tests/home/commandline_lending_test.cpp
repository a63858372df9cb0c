// Lending the shared entry line: what a loan installs, and that nested loans give the line back
// in reverse order exactly as each found it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "home/commandline.h"
#include "platform/mirel/mirel_host.h"
#include "ui/display/desktop.h"

namespace {

// Checks that loans of the entry line work as a stack: Lend installs the borrower's hooks, help
// word and an empty formula, and EndLend brings back what that loan found, the innermost first.
// The hooks are stubs compared by address, and RecordSize notes reported sizes in g_sizes. Further
// tests cover the size callback and the reset of the edit state. Each test gets a new core,
// desktop and line, with gCalcState set before the windows are made.
int32_t KeyHookA(Cwindow*, WindowEvent*, int32_t) { return 1; }
// A different result gives this stub a body of its own, so a linker that merges equal functions
// cannot give it the address of KeyHookA.
int32_t KeyHookB(Cwindow*, WindowEvent*, int32_t) { return 2; }
int32_t TitleHookA(Cwindow*, char16_t*, int32_t) { return 3; }
int32_t CancelHookA(Cwindow*) { return 4; }

// At file level because the size callback is a plain function pointer without a context argument;
// SetUp empties it.
std::vector<std::pair<int32_t, int32_t>> g_sizes;
void RecordSize(CCommandLine*, int32_t w, int32_t h) { g_sizes.emplace_back(w, h); }

std::u16string TextOf(const CCommandLine* line) {
  char16_t* t = line->CopyText();
  // CopyText hands over a string that must be freed here. Null shows as "(null)", which tells it
  // from an empty text.
  std::u16string s = t ? t : u"(null)";
  MemFree(t);
  return s;
}

class LendingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::FailHeapAfter(-1);
    core_ = std::make_unique<CalcState>();
    gCalcState = core_.get();
    desktop_ = std::make_unique<CDesktop>(320, 240);
    line_ = std::make_unique<CCommandLine>(desktop_.get());
    g_sizes.clear();
  }
  void TearDown() override {
    // The line goes before the desktop it was built on. The core itself lives until the fixture is
    // destroyed.
    line_.reset();
    desktop_.reset();
    gCalcState = nullptr;
  }
  std::unique_ptr<CalcState> core_;
  std::unique_ptr<CDesktop> desktop_;
  std::unique_ptr<CCommandLine> line_;
};

TEST_F(LendingTest, HelpWordOfTheBorrowersTopic) {
  struct Case {
    int32_t topic;
    // The word is 2·topic + 1, so 45 gives 91 and 0 gives 1; topic 1257 is the exception and gives
    // 0.
    uintptr_t word;
  } cases[] = {{1257, 0}, {45, 91}, {1251, 2503}, {0, 1}};
  Cwindow borrower(desktop_.get(), 0, 0, 10, 10);
  for (const Case& c : cases) {
    line_->Lend(&borrower, c.topic, nullptr, nullptr, nullptr);
    EXPECT_EQ(line_->help, c.word) << c.topic;
    EXPECT_EQ(line_->previousFocus, &borrower);
    EXPECT_EQ(line_->cancelHook, nullptr);
    ASSERT_NE(line_->formula, nullptr);
    EXPECT_TRUE(line_->formula->IsEmpty());
    line_->EndLend();
  }
  EXPECT_EQ(line_->LoanCount(), 0);
}

TEST_F(LendingTest, NestedLoansEndInReverseOrder) {
  Cwindow first(desktop_.get(), 0, 0, 10, 10), second(desktop_.get(), 0, 0, 10, 10);
  Cwindow home(desktop_.get(), 0, 0, 10, 10);
  // The line as a view left it: shown, with its own hooks, topic and text, below other windows.
  line_->keyHook = KeyHookA;
  line_->titleHook = TitleHookA;
  line_->cancelHook = CancelHookA;
  line_->help = 2 * 33 + 1;
  line_->previousFocus = &home;
  line_->Unhide();
  line_->SetText(u"12+3");
  Cbitmap::MoveInZOrder(desktop_.get(), line_.get(), desktop_->childCount - 1);
  const int32_t index = Cwindow::ChildIndex(desktop_.get(), line_.get());
  // If the line were already the last child, the restored index could not be told from the raised
  // one.
  ASSERT_LT(index, int32_t(desktop_->childCount) - 1);

  line_->Lend(&first, 45, KeyHookB, nullptr, RecordSize);
  EXPECT_EQ(line_->keyHook, KeyHookB);
  EXPECT_EQ(line_->titleHook, nullptr);
  EXPECT_EQ(TextOf(line_.get()), u"");
  // The first borrower types, hides the line and raises it.
  line_->SetText(u"7");
  // Hiding and raising are the borrower's own changes, which the next loan must give back.
  line_->SetFlags(WINDOW_HIDDEN, 1);
  line_->Raise();
  line_->Lend(&second, 1257, nullptr, TitleHookA, nullptr);
  EXPECT_EQ(line_->LoanCount(), 2);
  EXPECT_EQ(line_->help, 0u);
  EXPECT_EQ(line_->previousFocus, &second);

  line_->EndLend();
  EXPECT_EQ(line_->LoanCount(), 1);
  EXPECT_EQ(line_->keyHook, KeyHookB);
  EXPECT_EQ(line_->titleHook, nullptr);
  EXPECT_EQ(line_->sizeCallback, RecordSize);
  EXPECT_EQ(line_->help, 91u);
  EXPECT_EQ(line_->previousFocus, &first);
  // Hidden as the first borrower left it, not shown as the view had it.
  EXPECT_EQ(line_->IsVisible(), 0);
  EXPECT_EQ(TextOf(line_.get()), u"7");
  EXPECT_EQ(Cwindow::ChildIndex(desktop_.get(), line_.get()), int32_t(desktop_->childCount) - 1);

  line_->EndLend();
  EXPECT_EQ(line_->LoanCount(), 0);
  EXPECT_EQ(line_->keyHook, KeyHookA);
  EXPECT_EQ(line_->titleHook, TitleHookA);
  EXPECT_EQ(line_->cancelHook, CancelHookA);
  EXPECT_EQ(line_->sizeCallback, nullptr);
  EXPECT_EQ(line_->help, uintptr_t(67));
  EXPECT_EQ(line_->previousFocus, &home);
  EXPECT_EQ(line_->IsVisible(), 1);
  EXPECT_EQ(TextOf(line_.get()), u"12+3");
  EXPECT_EQ(Cwindow::ChildIndex(desktop_.get(), line_.get()), index);
}

TEST_F(LendingTest, RelayoutTellsTheSizeCallback) {
  line_->sizeCallback = RecordSize;
  line_->SetText(u"1+2");
  ASSERT_FALSE(g_sizes.empty());
  const int32_t w = line_->formula->RootWidth(), h = line_->formula->RootHeight();
  EXPECT_EQ(g_sizes.back(), std::make_pair(w, h + 1));
  line_->SetFlags(ENTRY_LINE_FRAMED, 1);
  line_->Relayout();
  // A frame adds 4 to each dimension, where the bare line adds 1 to the height: a formula of 20 by
  // 8 reports 20 by 9, then 24 by 12.
  EXPECT_EQ(g_sizes.back(), std::make_pair(w + 4, h + 4));
}

TEST_F(LendingTest, ResetEditStateClearsSelectionAndScroll) {
  line_->SetText(u"abc");
  line_->formula->SelectAll();
  // Values other than the cleared ones, so that a field the reset misses shows up.
  line_->formula->selectionX = 5;
  line_->formula->selectionWidth = 9;
  line_->selectionStart = 1;
  line_->selectionEnd = 2;
  line_->scrollOffset = 40;
  line_->ResetEditState();
  EXPECT_TRUE(line_->formula->HasNoSelection());
  EXPECT_EQ(line_->formula->selectionX, 0);
  EXPECT_EQ(line_->formula->selectionWidth, 0);
  // Cleared to -1, since 0 is a real position in the text.
  EXPECT_EQ(line_->selectionStart, -1);
  EXPECT_EQ(line_->selectionEnd, -1);
  EXPECT_EQ(line_->scrollOffset, 0);
}

}  // namespace
