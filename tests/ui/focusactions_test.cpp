// The actions on the focused window, the Inference numeric view's key hook and result table, the
// statistics editor's field edit and the spreadsheet's scroll to its cursor (against a Python
// transcription of its rules).
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "numbers/dcboperationsc.h"
#include "numbers/numbertext.h"
#include "ui/choosers/choosers.h"
#include "ui/gfx/icons.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/services/focusactions.h"
#include "window_fixture.h"

namespace {

// The hook and the window callbacks in these tests are lambdas without captures, so whatever they
// report has to land in a static or namespace-scope variable such as this one.
int32_t g_flashes = 0;

// The hook, the editor operations, the view links and the label source are process-wide, so a test
// may set them freely only because TearDown clears them before the next one runs.
class FocusedWindowActions : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_flashes = 0;
    gFlashIconShownHook = [](Cbitmap*) { ++g_flashes; };
  }
  void TearDown() override {
    gFlashIconShownHook = nullptr;
    // A key posted by KeyQueued and not consumed would otherwise still be waiting in the queue
    // when the base fixture tears down.
    MessageQueue::Flush(&queue_);
    SetStatEditorOps({});
    SetInferenceViewLinks({});
    SetColumnLabelSource({});
    WindowTest::TearDown();
  }
  // The flash's wait ends at once on a queued key.
  void KeyQueued() { MessageQueue::Post(&queue_, nullptr, EVENT_KEY, 99); }
  // The hooks under test read the key code from words[0]; the other fields keep their default
  // values.
  static WindowEvent Key(uint8_t code) {
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    return e;
  }
};

TEST_F(FocusedWindowActions, CloseFocusedWindowDeletesOnlyWhatHasTheFocus) {
  // The return is 1 with or without a focused window, so it cannot tell a caller whether anything
  // was deleted.
  EXPECT_EQ(CloseFocusedWindow(), 1);  // nothing focused: nothing deleted
  Cwindow* a = NewWindow(desktop, 0, 0, 10, 10);
  Cwindow* b = NewWindow(desktop, 0, 0, 10, 10);
  desktop->SetFocus(b);
  EXPECT_EQ(CloseFocusedWindow(), 1);
  // CloseFocusedWindow has already deleted b, which must not be deleted again; a being the first
  // child with no sibling shows that b was also unlinked from the desktop.
  EXPECT_EQ(desktop->firstChild, static_cast<Cbitmap*>(a));
  EXPECT_EQ(a->nextSibling, nullptr);
  delete a;
}

// A window that takes a clipboard block only while it is told to, and keeps the texts it gets.
class PasteTarget : public Cwindow {
 public:
  using Cwindow::Cwindow;
  // The result decides how the paste goes on: nonzero means the block was taken, 0 makes the paste
  // fall back to sending the text.
  int32_t InsertObject(void* record) override {
    offered.push_back(record);
    return takes;
  }
  int32_t OnText(WindowEvent* event) override {
    // The text is copied into a string, so the checks do not depend on how long the event's own
    // text lives.
    texts.emplace_back(EventText(*event));
    return 1;
  }
  int32_t takes = 0;
  std::vector<void*> offered;
  std::vector<std::u16string> texts;
};

TEST_F(FocusedWindowActions, PasteOffersTheBlockFirstAndTypesItsTextWhenRefused) {
  auto* target = new PasteTarget(desktop, 0, 0, 100, 100);
  target->Raise();
  desktop->SetFocus(target);
  ClipboardSetText(core.get(), u"12+x", 0, 1);
  // With takes at 1 the block is offered and no text follows; with 0 the same block is offered
  // first and then "12+x" arrives as text.
  for (int32_t takes : {1, 0}) {
    target->takes = takes;
    target->offered.clear();
    target->texts.clear();
    // The entries, the pointer array and the list are locals of this round, so the chooser built
    // over them has to be closed before the round ends, which PasteAsChosen does.
    TChooseItem entries[2];
    const TChooseItem* pointers[2] = {&entries[0], &entries[1]};
    for (TChooseItem& e : entries) {
      e.item = ITEM_TEXT;
      e.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"form"; };
    }
    TChooseItem list;
    list.item = ITEM_LIST;
    list.entries = pointers;
    list.count = 2;
    CChoose2* c = CChoose2MenuSelection::Create(desktop, &list, nullptr, 0, 1, nullptr, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PasteAsChosen(c, CHOOSE_PICK), 0);
    // This compares pointers: the target must be offered the core's own clipboard block, exactly
    // once, in both rounds.
    EXPECT_EQ(target->offered, (std::vector<void*>{core->clipboard}));
    EXPECT_EQ(target->texts, takes ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"12+x"});
    EXPECT_EQ(desktop->GetFocus(0), target) << "the chooser closed";
  }
  // A code other than CHOOSE_PICK comes back unchanged, and here even a null chooser is accepted.
  EXPECT_EQ(PasteAsChosen(nullptr, CHOOSE_KEY), CHOOSE_KEY);
  ClipboardSetText(core.get(), nullptr, 0, 1);
  delete target;
}

TEST_F(FocusedWindowActions, TheStoreArrowAndTheCancelHookGoToTheFocusedWindow) {
  // Without a focused window there is no hook to run, and the result is 0.
  EXPECT_EQ(RunFocusedCancelHook(), 0);
  auto* target = new PasteTarget(desktop, 0, 0, 100, 100);
  target->Raise();
  desktop->SetFocus(target);
  TypeStoreArrow();
  EXPECT_EQ(target->texts, (std::vector<std::u16string>{u"\u25B6"}));
  static Cwindow* origin = nullptr;
  origin = nullptr;
  // The comma expression notes the window and then yields 5, so the checks below prove both that
  // the hook got the focused window and that its result is passed on.
  target->cancelHook = [](Cwindow* w) { return origin = w, int32_t(5); };
  EXPECT_EQ(RunFocusedCancelHook(), 5);
  EXPECT_EQ(origin, target);
  delete target;
}

TEST_F(FocusedWindowActions, ColumnLabelsAreNoneThenTheLetterAndTheDigit) {
  // Index 0 gives "None" before a label source is set, so it does not depend on one.
  EXPECT_EQ(std::u16string(ColumnKeyLabel(0)), u"None");
  static int32_t twoVar = 0;
  // The first function maps a key index to a column (1 to 2, others to 9); the second picks the
  // letter, D for 0 and C for 1. The digit is the column plus one, modulo 10, so column 2 shows as
  // 3.
  SetColumnLabelSource({[](int32_t i) { return i == 1 ? 2 : 9; }, [] { return twoVar; }});
  EXPECT_EQ(std::u16string(ColumnKeyLabel(1)), u"D3");
  twoVar = 1;
  EXPECT_EQ(std::u16string(ColumnKeyLabel(1)), u"C3");
  EXPECT_EQ(std::u16string(ColumnKeyLabel(2)), u"C0");  // column 9: (9 + 1) mod 10
}

TEST_F(FocusedWindowActions, TheInferenceViewTakesEveryKeyAndItsTableStartsAsListed) {
  static int closed = 0;
  closed = 0;
  SetInferenceViewLinks({nullptr, [] { ++closed; }});
  WindowEvent e = Key(46);
  EXPECT_EQ(InferenceNumViewKeyHook(nullptr, &e, 0), 0) << "after the view's handling";
  // Keys 46 and 4 close the view. The total of 2 checked after the loop also shows that the
  // earlier call with a last argument of 0 closed nothing, although its key was 46.
  for (uint8_t code : {uint8_t(46), uint8_t(4)}) {
    e = Key(code);
    EXPECT_EQ(InferenceNumViewKeyHook(nullptr, &e, 1), 1);
  }
  EXPECT_EQ(closed, 2);
  // These keys are swallowed with a flash instead of closing the view. Each needs a queued key to
  // end the flash's wait, and the flush stops that key from carrying over into the next round.
  for (uint8_t code : {uint8_t(30), uint8_t(2), uint8_t(19)}) {
    e = Key(code);
    KeyQueued();
    EXPECT_EQ(InferenceNumViewKeyHook(nullptr, &e, 1), 1);
    MessageQueue::Flush(&queue_);
  }
  EXPECT_EQ(g_flashes, 3);
  EXPECT_EQ(closed, 2);
  uint32_t* table = NewInferenceResultTable();
  ASSERT_NE(table, nullptr);
  for (uint32_t w = 0; w < INFERENCE_RESULT_WORDS; ++w) {
    // The start values are spelled out by index, so a table shifted by one word fails at the exact
    // words concerned. For example, word 4 must hold 0x1000000 and word 5 must hold 0.
    const bool undefined = w == 0 || w == 4 || w == 7 || w == 8 || w == 12 || w == 15 || w == 16 || w == 19;
    const uint32_t expected = undefined ? 0x1000000u : w == 11 ? 0x4000000u : w == 22 ? 1u : 0u;
    EXPECT_EQ(table[w], expected) << w;
  }
  // The table belongs to the caller and is released with MemFree.
  MemFree(table);
}

// The view is made over a new table kept in the core's current-view data, takes its key hook,
// gets the focus with the window that had it as its previous focus, and keys 0 and 4 go empty.
TEST_F(FocusedWindowActions, OpeningTheInferenceViewKeepsItsTableAndFocusesIt) {
  static Cwindow* made = nullptr;
  static uint32_t* given = nullptr;
  made = nullptr;
  given = nullptr;
  EXPECT_EQ(OpenInferenceNumView(), nullptr) << "no Inference app";
  Cmenu* bar = new Cmenu(desktop);
  core->menuBar = bar;
  // One non-null key fills all six slots, so a null slot after opening can only come from the
  // opening itself.
  static const SoftKey key{nullptr, 6, {}, nullptr, nullptr};
  SoftKeySet set{{&key, &key, &key, &key, &key, &key}, 0, nullptr};
  bar->SetKeySet(&set, 0);
  Cwindow* before = NewWindow(desktop, 0, 0, 10, 10);
  desktop->SetFocus(before);
  // The link receives the finished table before the view exists; noting the pointer lets the test
  // check that the core keeps that same table and not a copy.
  SetInferenceViewLinks({[](uint32_t* table) {
                           given = table;
                           return made = NewWindow(gDesktop, 0, 0, 320, 219);
                         },
                         nullptr});
  Cwindow* view = OpenInferenceNumView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, made);
  EXPECT_EQ(core->viewData.entry, static_cast<void*>(given));
  for (uint32_t w = 0; w < INFERENCE_RESULT_WORDS; ++w) {
    const bool undefined = w == 0 || w == 4 || w == 7 || w == 8 || w == 12 || w == 15 || w == 16 || w == 19;
    EXPECT_EQ(given[w], undefined ? 0x1000000u : w == 11 ? 0x4000000u : w == 22 ? 1u : 0u) << w;
  }
  EXPECT_EQ(view->keyHook, InferenceNumViewKeyHook);
  EXPECT_EQ(view->previousFocus, before);
  EXPECT_TRUE(desktop->IsFocused(view));
  // The comparison works both ways: slots 0 and 4 must be empty and the other four must still hold
  // their key.
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(bar->KeySet().keys[k] == nullptr, k == 0 || k == 4) << k;
  // The view data is reset right after its table is freed, so the core is not left with a dangling
  // pointer; the menu bar pointer is likewise cleared before the bar is deleted.
  MemFree(core->viewData.entry);
  core->viewData = CurrentViewData{};
  delete view;
  delete before;
  core->menuBar = nullptr;
  delete bar;
}

// The statistics editor as the field edit sees it.
struct StatsDouble {
  BcdReal value{};
  // Column -1 selects the row-number column. Row starts at -7, which no clamped result can equal,
  // so an untouched row is recognisable.
  int32_t kind = 1, column = -1, rows = 5, row = -7, stored = 0, refuse = 0, ended = 0, clamped = 0;
};
StatsDouble g_stats;

TEST_F(FocusedWindowActions, TheRowNumberColumnGoesToARowWithinTheData) {
  // The operations are given by position, so their order must match the struct's. The store
  // operation counts the attempt even when it refuses, and returns 0 in that case.
  SetStatEditorOps({[](BcdReal* out) { return *out = g_stats.value, g_stats.kind; },
                    [] { return g_stats.column; }, [] { return g_stats.rows; },
                    [](int32_t r) { g_stats.row = r; },
                    [](int32_t, const BcdReal&) { return ++g_stats.stored, int32_t(!g_stats.refuse); },
                    [] { ++g_stats.clamped; }, [] { ++g_stats.ended; }, [] { return int32_t(0); }});
  struct Case {
    const char* text;
    int32_t row;
  };
  // The typed number counts rows from 1, loses its fraction and is clamped to the five rows,
  // indices 0 to 4. So "2.9" gives index 1, "0" would give -1 and becomes 0, and "700" becomes 4.
  for (const Case& c : {Case{"3", 2}, Case{"0", 0}, Case{"-4", 0}, Case{"2.9", 1}, Case{"5", 4}, Case{"6", 4},
                        Case{"700", 4}}) {
    g_stats = StatsDouble{};
    ParseBcdText(c.text, &g_stats.value, nullptr, 1, '.', 0);
    StatEditorStore();
    EXPECT_EQ(g_stats.row, c.row) << c.text;
    EXPECT_EQ(g_stats.ended, 1);
  }
  // An empty entry and a refused store change nothing.
  g_stats = StatsDouble{};
  g_stats.kind = 0;
  StatEditorStore();
  EXPECT_EQ(g_stats.row, -7);
  EXPECT_EQ(g_stats.ended, 0);
  g_stats = StatsDouble{};
  g_stats.column = 1;
  g_stats.refuse = 1;
  StatEditorStore();
  // The store was tried once, and its refusal stopped both the clamping and the end of the edit;
  // neither counter can be negative, so a sum of 0 means both are 0.
  EXPECT_EQ(g_stats.stored, 1);
  EXPECT_EQ(g_stats.clamped + g_stats.ended, 0);
  // The key hook: Enter stores, a key that leaves a form flashes, others pass.
  g_stats = StatsDouble{};
  WindowEvent e = Key(30);
  EXPECT_EQ(StatEditorFieldKeyHook(nullptr, &e, 1), 1);
  EXPECT_EQ(g_stats.ended, 1);
  // With a last argument of 0 the hook leaves Enter alone, and ended stays at 1 as the next total
  // confirms.
  EXPECT_EQ(StatEditorFieldKeyHook(nullptr, &e, 0), 0);
  e = Key(46);
  EXPECT_EQ(StatEditorFieldKeyHook(nullptr, &e, 1), 1);
  EXPECT_EQ(g_stats.ended, 2);
  e = Key(42);
  EXPECT_EQ(StatEditorFieldKeyHook(nullptr, &e, 1), 0);
  // Under a temporary soft-key set Enter, on and escape give the previous set back.
  Doubles().softKeysTemporary = 1;
  for (uint8_t code : {uint8_t(30), uint8_t(46), uint8_t(4)}) {
    e = Key(code);
    EXPECT_EQ(StatEditorFieldKeyHook(nullptr, &e, 1), 1);
  }
  // Each of the three keys pops one soft-key set and resets the entry, while ended stays at 2: in
  // this state even Enter does not finish the edit.
  EXPECT_EQ(Doubles().keySetPops, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_EQ(Doubles().entryResets, 3);
  EXPECT_EQ(g_stats.ended, 2);
}

// The size functions are plain pointers that take only an index, so the seed reaches them through
// this global. It is also written to each state line, since the oracle needs it to work out the
// same sizes.
int32_t g_seed = 0;
// Some rows get height 0, the others 10 to 18. With seed 0, row 1 is 11 high, while row 11 is 0
// because 77 divides by 11.
int32_t RowHeight(int32_t r) { return (r * 7 + g_seed) % 11 == 0 ? 0 : 10 + (r + g_seed) % 9; }
// Widths are 0 or 30 to 69. With seed 0, column 1 is 33 wide and column 13 is 0.
int32_t ColumnWidth(int32_t c) { return (c * 5 + g_seed) % 13 == 0 ? 0 : 30 + (c * 3 + g_seed) % 40; }

TEST_F(FocusedWindowActions, SpreadsheetScrollFollowsItsFourRules) {
  std::mt19937 random(20261216);
  std::ostringstream in, ours;
  // The standard does not fix the numbers a uniform_int_distribution draws, so the states are
  // handed to the oracle in a file and not generated a second time in Python.
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int32_t i = 0; i < 400; ++i) {
    SpreadsheetView v;
    v.firstRow = pick(1, 60);
    v.firstColumn = pick(1, 30);
    // About one cursor in four may lie far outside the view and the rest stay near it, so both
    // long jumps and small scrolls are covered.
    v.cursorRow = pick(0, 3) == 0 ? pick(1, 10000) : pick(1, 80);
    v.cursorColumn = pick(0, 3) == 0 ? pick(1, 702) : pick(1, 40);
    v.rowOffset = -pick(0, 9);
    v.columnOffset = -pick(0, 9);
    v.selecting = pick(0, 1);
    v.cornerRow = pick(0, 2) == 0 ? 0 : pick(1, 99);
    v.cornerColumn = pick(0, 2) == 0 ? 0 : pick(1, 99);
    SpreadsheetGeometry geo;
    geo.width = pick(100, 320);
    geo.height = pick(80, 219);
    geo.entryLineHeight = pick(0, 1) ? 21 : 0;
    geo.headerHeight = 17;
    geo.rowNumberWidth = pick(20, 40);
    geo.rowHeight = RowHeight;
    geo.columnWidth = ColumnWidth;
    // The size functions read the seed when they are called, so setting it after the pointers is
    // fine, but it must be set before the scroll.
    g_seed = pick(0, 50);
    in << v.firstRow << ' ' << v.firstColumn << ' ' << v.cursorRow << ' ' << v.cursorColumn << ' ' << v.rowOffset
       << ' ' << v.columnOffset << ' ' << int(v.selecting) << ' ' << v.cornerRow << ' ' << v.cornerColumn << ' '
       << geo.width << ' ' << geo.height << ' ' << geo.entryLineHeight << ' ' << geo.headerHeight << ' '
       << geo.rowNumberWidth << ' ' << g_seed << '\n';
    // The scroll changes v in place, which is why its input state is written out first.
    SpreadsheetScrollToCursor(&v, geo);
    ours << v.firstRow << ' ' << v.firstColumn << ' ' << v.rowOffset << ' ' << v.columnOffset << ' ' << v.cornerRow
         << ' ' << v.cornerColumn << '\n';
  }
  const std::string states = PicturePath("u12-spreadsheet-states.txt");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Python reads it.
  std::ofstream(states) << in.str();
  // The quotes and the redirection are part of a shell command: the script gets the states on its
  // standard input.
  const std::string theirs = PythonOutput(std::string("'") + DEVICEFW_SOURCE_DIR +
                                          "/tests/ui/spreadsheet_scroll_oracle.py' < '" + states + "'");
  EXPECT_EQ(theirs, ours.str()) << "seed 20261216";
}

}  // namespace
