// The equation list of the Symbolic views as an app's description drives it: layout on the
// synthetic font, labels and texts, moving the selection, the pointer, keys, soft keys, editing in
// the entry line, the full-screen viewer, painting and the list's life.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/langtext.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "core/textwriter.h"
#include "eqw/formula/formulacache.h"
#include "eqw/views/equationlist.h"
#include "tests/eqw/support/eqw5_fixture.h"
#include "tests/eqw/support/golden_image.h"
#include "tests/eqw/support/synthetic_font.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/choosers.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/formservices.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/focusactions.h"
#include "ui/windows/keycodes.h"

namespace eqwtest {
namespace {

constexpr int32_t ENTRIES = 10, CPL = 4, LINES = 2, PER_ENTRY = CPL * LINES;
constexpr int32_t CHOOSER_TOPIC = 321, LIST_TOPIC = 77;

// The app's data behind the fake description, and every callback it saw.
struct AppData {
  std::u16string formulas[ENTRIES][PER_ENTRY];
  int32_t checked[ENTRIES] = {};
  int32_t values[ENTRIES] = {};
  int32_t canCheck = 1;
  int32_t dialogAnswer = 0;
  int32_t checkBoxHidden = -1;  // entry whose line-0 check box is hidden
  std::vector<std::string> log;
};
AppData* g_app = nullptr;

std::string Num(int32_t e, int32_t c) { return std::to_string(e) + "," + std::to_string(c); }

intptr_t FormulaText(int32_t e, int32_t c, intptr_t mode) {
  g_app->log.push_back("text " + Num(e, c) + (mode ? " edit" : " show"));
  return reinterpret_cast<intptr_t>(g_app->formulas[e][c].c_str());
}
intptr_t CheckState(int32_t e, int32_t, intptr_t) { return g_app->checked[e]; }
intptr_t ChooserTitle(int32_t e, int32_t, intptr_t writer) {
  reinterpret_cast<Utf16TextWriter*>(writer)->AppendString(e % 2 ? u"Odd colour" : u"Colour");
  return 0;
}
int32_t CheckVisible(int32_t e, int32_t) { return e != g_app->checkBoxHidden; }
int32_t ChooserValue(int32_t e, int32_t) { return g_app->values[e]; }
void ChooserSet(int32_t e, int32_t c, int32_t index) {
  g_app->log.push_back("set " + Num(e, c) + "=" + std::to_string(index));
  g_app->values[e] = index;
}
void ClearCell(int32_t e, int32_t c) {
  g_app->log.push_back("clear " + Num(e, c));
  if (c == 3)
    g_app->values[e] = 0;
  else
    g_app->formulas[e][c].clear();
}
int32_t CanCheck(int32_t, int32_t) { return g_app->canCheck; }
void ToggleCheck(int32_t e, int32_t c) {
  g_app->log.push_back("toggle " + Num(e, c));
  g_app->checked[e] ^= 1;
}
void FullScreen(int32_t e, int32_t c) { g_app->log.push_back("full " + Num(e, c)); }
int32_t DialogHook(CEQList*, int32_t ok) {
  g_app->log.push_back("dialog " + std::to_string(ok));
  return g_app->dialogAnswer;
}

// The chooser's three colours.
const char16_t* ColourName(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const names[] = {u"Red", u"Green", u"Blue"};
  return names[index % 3];
}
struct Colours {
  TChooseItem entries[3];
  const TChooseItem* pointers[3];
  TChooseItem description;
  Colours() {
    for (int32_t i = 0; i < 3; ++i) {
      entries[i].item = ITEM_TEXT;
      entries[i].entryText = ColourName;
      pointers[i] = &entries[i];
    }
    description.item = ITEM_LIST | uint32_t(CHOOSER_TOPIC) << ITEM_HELP_SHIFT;
    description.entries = pointers;
    description.count = 3;
  }
};
Colours g_colours;

// The same three colours as a grid of one row.
struct ColourGrid {
  TChooseItem cells[3];
  const TChooseItem* pointers[3];
  TChooseItem description;
  ColourGrid() {
    for (int32_t i = 0; i < 3; ++i) {
      cells[i].item = ITEM_CELL;
      cells[i].entryText = ColourName;
      pointers[i] = &cells[i];
    }
    description.item = ITEM_GRID;
    description.entries = pointers;
    description.count = 3;
    description.extra = uintptr_t(30) | uintptr_t(20) << 8 | uintptr_t(1) << 16 | uintptr_t(3) << 24;
  }
};
ColourGrid g_grid;

const SoftKey CELL_KEY_3{nullptr, 0, u"k3", nullptr, nullptr};
const SoftKey CELL_KEY_4{nullptr, 0, u"k4", nullptr, nullptr};
const SoftKey EDIT_KEY_1{nullptr, 0, u"e1", nullptr, nullptr};
const SoftKey* const FORMULA_KEYS[4] = {&CELL_KEY_3, &CELL_KEY_4, &EDIT_KEY_1, nullptr};

// Line 0: a label with the entry mark, a formula of weight 2, a check box, a chooser of weight 1.
// Line 1: an unselectable label, a formula of weight 1, no cell, a check box 14 pixels wide.
const EquationCellDesc LABEL{EQ_CELL_LABEL, 1, 0, 0, 0, [](int32_t, int32_t) -> const char16_t* { return u"F\u25C7"; }};
const EquationCellDesc FORMULA{EQ_CELL_FORMULA, 1, 2, 1, 0, nullptr, FORMULA_KEYS, FormulaText, nullptr, nullptr, nullptr, ClearCell};
const EquationCellDesc CHECK{EQ_CELL_CHECK_BOX, 1, 0, 2, 0, nullptr, nullptr, CheckState, CheckVisible};
const EquationCellDesc CHOOSER{EQ_CELL_CHOOSER, 1, 1, 3, 0, nullptr, nullptr, ChooserTitle, nullptr,
                               ChooserValue, ChooserSet, ClearCell, &g_colours.description};
const EquationCellDesc SECOND_LABEL{EQ_CELL_LABEL, 0, 0, 0, 0, [](int32_t, int32_t) -> const char16_t* { return u"G\u25C7"; }};
const EquationCellDesc SECOND_FORMULA{EQ_CELL_FORMULA, 1, 1, 1, 0, nullptr, nullptr, FormulaText, nullptr, nullptr, nullptr, ClearCell};
const EquationCellDesc SECOND_CHECK{EQ_CELL_CHECK_BOX, 1, 14, 3, 0, nullptr, nullptr, CheckState};
const EquationCellDesc* const CELLS[PER_ENTRY] = {&LABEL,        &FORMULA,       &CHECK,  &CHOOSER,
                                                  &SECOND_LABEL, &SECOND_FORMULA, nullptr, &SECOND_CHECK};

EquationListDesc Description(uint8_t entries = ENTRIES, bool dialog = false) {
  EquationListDesc d;
  d.helpTopic = LIST_TOPIC;
  d.entryCount = entries;
  d.cellsPerLine = CPL;
  d.linesPerEntry = LINES;
  d.canCheck = CanCheck;
  d.toggleCheck = ToggleCheck;
  d.dialog = dialog ? DialogHook : nullptr;
  d.cells = CELLS;
  return d;
}
const EquationListDesc LIST = Description();
const EquationListDesc SHORT_LIST = Description(2);
const EquationListDesc DIALOG_LIST = Description(ENTRIES, true);
const EquationListDesc FULL_SCREEN_LIST = [] {
  EquationListDesc d = Description();
  d.fullScreen = FullScreen;
  return d;
}();

// What the list asked of the entry line.
struct FieldEdit {
  int calls = 0;
  Cwindow* owner = nullptr;
  SoftKeySet keys;
  WindowEventHook hook = nullptr;
  std::u16string text;
  void (*split)(Cwindow*, Cwindow*, int32_t) = nullptr;
};
FieldEdit* g_edit = nullptr;

// The synthetic font's advances: a character it lacks is its 5-pixel missing box.
int32_t Width(const std::u16string& text) {
  int32_t w = 0;
  for (char16_t c : text) {
    const auto& chars = SyntheticCharacters();
    w += std::binary_search(chars.begin(), chars.end(), c) ? SyntheticAdvance(c) : 5;
  }
  return w;
}

class EquationListTest : public Eqw5Test {
 protected:
  void SetUp() override {
    Eqw5Test::SetUp();
    app_ = AppData{};
    g_app = &app_;
    edit_ = FieldEdit{};
    g_edit = &edit_;
    savedForms_ = GetFormServices();
    FormServices services = savedForms_;
    services.beginFieldEditSplit = [](Cwindow* owner, const SoftKeySet* keys, WindowEventHook hook, WindowEvent* event,
                                      void (*split)(Cwindow*, Cwindow*, int32_t)) {
      ++g_edit->calls;
      g_edit->owner = owner;
      g_edit->keys = *keys;
      g_edit->hook = hook;
      g_edit->text = event ? EventText(*event) : u"<none>";
      g_edit->split = split;
      return 1;
    };
    services.clipboardSetText = nullptr;
    InstallFormServices(services);
    core_->persistent.flags &= ~FLAGS_TEXTBOOK_DISPLAY;
    core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (1u << FLAGS_ENTRY_SHIFT);
    TheFormulaCache().Reset();
    for (int32_t e = 0; e < ENTRIES; ++e) {
      app_.formulas[e][1] = u"X+" + std::u16string(1, char16_t(u'0' + e));
      app_.formulas[e][5] = e % 3 ? u"" : u"SIN(X)";
    }
    lh3_ = GetLineHeight(3);
    lh4_ = GetLineHeight(4);
  }
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, MESSAGE_CANCEL);
    while (CChoose2* c = GetFocusedChooser()) CloseChoosers(c);
    delete list_;
    list_ = nullptr;
    TheFormulaCache().Reset();
    InstallFormServices(savedForms_);
    g_app = nullptr;
    g_edit = nullptr;
    Eqw5Test::TearDown();
  }
  CEQList* Open(const EquationListDesc& d = LIST) {
    list_ = CEQList::Create(&d, 1);
    EXPECT_NE(list_, nullptr);
    return list_;
  }
  void Paint() {
    gDesktop->SetFlags(DESKTOP_UNCHANGED, 0);
    gDesktop->PaintTree();
  }
  static WindowEvent Pointer(uint32_t type, int32_t x, int32_t y, uint32_t word1 = 0) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(x, y);
    e.words[1] = word1;
    return e;
  }
  // A drag of dy pixels (word 0's high half is the move since the last event).
  int32_t Drag(int32_t dy) {
    WindowEvent e;
    e.type = EVENT_DRAG;
    e.words[0] = PackPoint(0, dy);
    return list_->OnPointer(&e, 0);
  }
  int32_t Tap(int32_t x, int32_t y) {
    WindowEvent e = Pointer(EVENT_TAP, x, y);
    return list_->OnPointer(&e, 0);
  }
  // The window y of the middle of a global line.
  int32_t LineMiddle(int32_t global) {
    int32_t y = EQ_LIST_TOP - list_->Scroll();
    for (int32_t g = 0; g < global; ++g) y += list_->LineHeight(g / LINES, g % LINES);
    return y + list_->LineHeight(global / LINES, global % LINES) / 2;
  }
  int32_t CellMiddleX(int32_t entry, int32_t cell) {
    EquationCellBox b = list_->Box(entry, cell);
    return b.x + b.width / 2;
  }
  std::u16string Label(int32_t k) {
    const SoftKey* key = MenuBar()->KeySet().keys[k];
    const char16_t* text = key ? SoftKey::Label(key) : nullptr;
    return text ? text : u"<none>";
  }
  std::u16string Title() {
    char16_t buffer[64];
    list_->GetTitle(buffer, 64);
    return buffer;
  }
  void Select(int32_t entry, int32_t cell) { list_->RestoreState({entry, cell, list_->Scroll(), nullptr}); }

  AppData app_;
  FieldEdit edit_;
  FormServices savedForms_;
  CEQList* list_ = nullptr;
  int32_t lh3_ = 0, lh4_ = 0;
};

// ---- Layout ----

TEST_F(EquationListTest, LayoutGivesFixedCellsTheirWidthsAndSharesTheRestByWeight) {
  struct Case {
    const EquationListDesc* d;
    int32_t entry;
  };
  for (const Case& c : {Case{&LIST, 0}, Case{&LIST, 9}, Case{&SHORT_LIST, 1}}) {
    SCOPED_TRACE(std::to_string(c.d->entryCount) + " entries, entry " + std::to_string(c.entry));
    Open(*c.d);
    const int32_t window = 320, height = 240 - MENU_BAR_HEIGHT;
    const int32_t lineHeight = lh4_ + 6;
    const int32_t content = c.d->entryCount * LINES * lineHeight;
    const bool bar = height - lh3_ - 20 < content;
    EXPECT_EQ(list_->NeedsScrollBar(), bar ? 1 : 0);
    EXPECT_EQ(list_->ContentHeight(), content);
    const int32_t room = window + (bar ? 0 : 5);
    const int32_t check = Width(u"\u2713") + 3;
    EXPECT_EQ(list_->CheckMarkWidth(), check);
    const std::u16string digit(1, char16_t(u'0' + (c.entry + 1) % 10));
    // Line 0: label, formula (2), check box, chooser (1); the chooser is rightmost.
    const int32_t label = Width(u"F" + digit) + 2;
    int32_t free = room - 5 - label - check;
    int32_t x = 0;
    const int32_t expected0[][2] = {{0, label},
                                    {label, free * 2 / 3 + 3},
                                    {label + free * 2 / 3 + 3, check},
                                    {label + free * 2 / 3 + 3 + check, 0}};
    for (int32_t cell = 0; cell < 4; ++cell) {
      EquationCellBox b = list_->Box(c.entry, cell);
      EXPECT_EQ(b.x, expected0[cell][0]) << "cell " << cell;
      x = b.x;
      if (cell < 3) {
        EXPECT_EQ(b.width, expected0[cell][1]) << "cell " << cell;
      }
    }
    EXPECT_EQ(list_->Box(c.entry, 3).width, room - x - 7);
    // Line 1: label, formula (1), no cell, a 14-pixel check box that ends up rightmost.
    const int32_t label1 = Width(u"G" + digit) + 2;
    free = room - 5 - label1 - 14;
    EXPECT_EQ(list_->Box(c.entry, 4).width, label1);
    EXPECT_EQ(list_->Box(c.entry, 5).x, label1);
    EXPECT_EQ(list_->Box(c.entry, 5).width, free + 3);
    EXPECT_EQ(list_->Box(c.entry, 7).x, label1 + free + 3);
    EXPECT_EQ(list_->Box(c.entry, 7).width, room - (label1 + free + 3) - 7);
    EXPECT_EQ(list_->LineHeight(c.entry, 0), lineHeight);
    delete list_;
    list_ = nullptr;
  }
}

TEST_F(EquationListTest, TextbookDisplayRaisesALineToItsCachedFormula) {
  core_->persistent.flags |= FLAGS_TEXTBOOK_DISPLAY;
  app_.formulas[2][1] = u"1/(2+X)";
  app_.formulas[3][1] = u"";
  Open();
  FormulaCacheSlot* slot = TheFormulaCache().FindOrAddText(u"1/(2+X)");
  ASSERT_NE(slot, nullptr);
  ASSERT_GT(slot->formula->RootHeight(), lh4_);
  EXPECT_EQ(list_->LineHeight(2, 0), slot->formula->RootHeight() + 6);
  // An empty formula and a plain line keep the font's height.
  EXPECT_EQ(list_->LineHeight(3, 0), lh4_ + 6);
  EXPECT_EQ(list_->LineHeight(2, 1), lh4_ + 6);
}

TEST_F(EquationListTest, ScrollIsClampedToTheLastUsefulPosition) {
  Open();
  const int32_t limit = lh3_ + list_->ContentHeight() - (240 - MENU_BAR_HEIGHT) + 20;
  EXPECT_EQ(list_->ScrollLimit(), limit);
  list_->RestoreState({0, 1, 5000, nullptr});
  EXPECT_EQ(list_->Scroll(), limit);
  list_->RestoreState({0, 1, 17, nullptr});
  EXPECT_EQ(list_->Scroll(), 17);
}

// ---- Labels and texts ----

TEST_F(EquationListTest, LabelsCarryTheEntryDigitAndTitlesTheCellText) {
  Open();
  for (int32_t e = 0; e < ENTRIES; ++e) {
    char16_t text[8];
    list_->LabelText(e, 0, text, 8);
    EXPECT_EQ(std::u16string(text), u"F" + std::u16string(1, char16_t(u'0' + (e + 1) % 10)));
  }
  app_.checked[4] = 1;
  struct Case {
    int32_t entry, cell;
    std::u16string title;
    int32_t help, noText;
  };
  const Case cases[] = {
      {4, 1, u"X+4", LIST_TOPIC, 0},        {4, 2, u"TRUE", LIST_TOPIC, 0x40},
      {5, 2, u"FALSE", LIST_TOPIC, 0x40},   {4, 3, u"Colour", CHOOSER_TOPIC, 0x40},
      {5, 3, u"Odd colour", CHOOSER_TOPIC, 0x40}, {0, 0, u"", LIST_TOPIC, 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Num(c.entry, c.cell));
    Select(c.entry, c.cell);
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(list_->GetHelpTopic(), c.help);
    EXPECT_EQ(list_->HasFlag(WINDOW_NO_TEXT) ? 0x40 : 0, c.noText);
  }
  // A chooser on the general topic leaves the question to the list.
  g_colours.description.item = ITEM_LIST | uint32_t(HELP_TOPIC_GENERAL) << ITEM_HELP_SHIFT;
  Select(4, 3);
  EXPECT_EQ(list_->GetHelpTopic(), LIST_TOPIC);
  g_colours.description.item = ITEM_LIST | uint32_t(CHOOSER_TOPIC) << ITEM_HELP_SHIFT;
}

// ---- Moving ----

TEST_F(EquationListTest, MovesWrapSkipAndPreferTheNearestCell) {
  struct Case {
    const char* name;
    int32_t entry, cell;
    EquationMove move;
    int32_t inactiveEntry;  // every cell of it cleared, −1 none
    int32_t toEntry, toCell;
  };
  const Case cases[] = {
      {"down from the last entry wraps", 9, 5, EQ_MOVE_DOWN, -1, 0, 1},
      {"up from entry 0 wraps to the last line", 0, 1, EQ_MOVE_UP, -1, 9, 5},
      {"down to the nearest x", 2, 1, EQ_MOVE_DOWN, -1, 2, 5},
      {"down from the check box to the far check box", 2, 2, EQ_MOVE_DOWN, -1, 2, 7},
      {"down from the chooser takes the check box", 2, 3, EQ_MOVE_DOWN, -1, 2, 7},
      {"up from the second check box", 2, 7, EQ_MOVE_UP, -1, 2, 3},
      {"down skips a dead entry", 2, 5, EQ_MOVE_DOWN, 3, 4, 1},
      {"up skips a dead entry", 4, 1, EQ_MOVE_UP, 3, 2, 5},
      {"right skips the label and the hole", 2, 3, EQ_MOVE_RIGHT, -1, 2, 5},
      {"right wraps to cell 0", 2, 7, EQ_MOVE_RIGHT, -1, 2, 0},
      {"left wraps to the last cell", 2, 0, EQ_MOVE_LEFT, -1, 2, 7},
      {"left skips back over the label", 2, 5, EQ_MOVE_LEFT, -1, 2, 3},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t k = 0; k < PER_ENTRY; ++k) list_->SetMark(3, k / CPL, k % CPL);
    if (c.inactiveEntry >= 0)
      for (int32_t k = 0; k < PER_ENTRY; ++k) list_->ClearMark(c.inactiveEntry, k / CPL, k % CPL);
    Select(c.entry, c.cell);
    list_->Move(c.entry, c.cell, c.move);
    EXPECT_EQ(list_->Entry(), c.toEntry);
    EXPECT_EQ(list_->Cell(), c.toCell);
  }
}

TEST_F(EquationListTest, UpAndDownTakeTheNearestXAndTheFirstOnATie) {
  // Line 0: check boxes at x 0 and 20; line 1: an unselectable label at 0, check boxes at 10 and 30.
  static const EquationCellDesc BOX{EQ_CELL_CHECK_BOX, 1, 20, 0, 0, nullptr, nullptr, CheckState};
  static const EquationCellDesc NARROW{EQ_CELL_LABEL, 0, 10, 0, 0, [](int32_t, int32_t) -> const char16_t* { return u"x"; }};
  static const EquationCellDesc* const cells[6] = {&BOX, &BOX, nullptr, &NARROW, &BOX, &BOX};
  EquationListDesc d = Description(3);
  d.cellsPerLine = 3;
  d.cells = cells;
  Open(d);
  ASSERT_EQ(list_->Box(1, 1).x, 20);
  ASSERT_EQ(list_->Box(1, 4).x, 10);
  ASSERT_EQ(list_->Box(1, 5).x, 30);
  struct Case {
    int32_t cell;
    EquationMove move;
    int32_t toEntry, toCell;
  };
  for (const Case& c : {Case{1, EQ_MOVE_DOWN, 1, 4},   // 10 either way: the first
                        Case{5, EQ_MOVE_UP, 1, 1},     // 30 → 20 beats 0
                        Case{4, EQ_MOVE_UP, 1, 0},     // 10 either way again
                        Case{0, EQ_MOVE_UP, 0, 4}}) {  // x 0 → the box at 10
    Select(1, c.cell);
    list_->Move(1, c.cell, c.move);
    EXPECT_EQ(list_->Entry(), c.toEntry) << c.cell;
    EXPECT_EQ(list_->Cell(), c.toCell) << c.cell;
  }
}

TEST_F(EquationListTest, MovesWithNothingToReachKeepTheSelectionAndReturn) {
  Open();
  std::atomic<bool> done{false};
  // A move that never ends would hang the suite: the watchdog ends the program instead.
  std::thread watchdog([&] {
    for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done) {
      std::fprintf(stderr, "equation list move did not return\n");
      std::_Exit(3);
    }
  });
  Select(2, 1);
  // The selected cell cleared and nothing else qualifies, then every cell cleared.
  for (int32_t e = 0; e < ENTRIES; ++e)
    for (int32_t k = 0; k < PER_ENTRY; ++k)
      if (!(e == 2 && k == 1)) list_->ClearMark(e, k / CPL, k % CPL);
  for (int pass = 0; pass < 2; ++pass) {
    for (EquationMove m : {EQ_MOVE_UP, EQ_MOVE_DOWN, EQ_MOVE_RIGHT, EQ_MOVE_LEFT}) {
      list_->Move(2, 1, m);
      EXPECT_EQ(list_->Entry(), 2);
      EXPECT_EQ(list_->Cell(), 1);
    }
    list_->ClearMark(2, 0, 1);
  }
  done = true;
  watchdog.join();
}

TEST_F(EquationListTest, FirstLastAndEntryKeysSelectAndScrollIntoView) {
  Open();
  Key(list_, KEY_SHIFT_DOWN);
  EXPECT_EQ(list_->Entry(), 9);
  EXPECT_EQ(list_->Cell(), 4 + 1) << "cell 0, then down once to the second line's formula";
  const int32_t height = 240 - MENU_BAR_HEIGHT;
  EXPECT_EQ(list_->Scroll(), lh3_ - height + 20 + list_->ContentHeight());
  Key(list_, KEY_SHIFT_UP);
  EXPECT_EQ(list_->Entry(), 0);
  EXPECT_EQ(list_->Cell(), 0);
  EXPECT_EQ(list_->Scroll(), 0);
  Key(list_, KEY_ALPHA_UP);
  EXPECT_EQ(list_->Entry(), 9);
  Key(list_, KEY_ALPHA_DOWN);
  EXPECT_EQ(list_->Entry(), 0);
  Key(list_, KEY_ALPHA_DOWN);
  EXPECT_EQ(list_->Entry(), 1);
  // Arrows run through the focus action and scroll line by line, never above 0.
  Select(0, 1);
  for (int i = 0; i < 12; ++i) Key(list_, KEY_DOWN);
  EXPECT_EQ(list_->Entry(), 6);
  const int32_t g = 6 * LINES;
  int32_t bottom = 0;
  for (int32_t k = 0; k <= g; ++k) bottom += list_->LineHeight(k / LINES, k % LINES);
  EXPECT_EQ(list_->Scroll(), lh3_ - height + 20 + bottom);
  for (int i = 0; i < 12; ++i) Key(list_, KEY_UP);
  EXPECT_EQ(list_->Entry(), 0);
  EXPECT_EQ(list_->Scroll(), 0);
}

// ---- Pointer ----

TEST_F(EquationListTest, HitTestAnswersCellAndEntryOrMinusOne) {
  Open();
  list_->RestoreState({0, 1, 30, nullptr});
  const int32_t g = 3 * LINES + 1;  // entry 3, line 1
  struct Case {
    int32_t x, y, answer;
  };
  const int32_t y = LineMiddle(g);
  const Case cases[] = {
      {CellMiddleX(3, 5), y, 5 + 256 * 3},
      {CellMiddleX(3, 7), y, 7 + 256 * 3},
      {list_->Box(3, 4).x, y, 4 + 256 * 3},
      {CellMiddleX(0, 1), LineMiddle(0), 1},
      {319, y, -1},                // right of the last cell
      {CellMiddleX(3, 5), 10000, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(list_->HitTest(c.x, c.y), c.answer) << c.x << "," << c.y;
}

TEST_F(EquationListTest, TapsSelectToggleOrEditAndLongPressShows) {
  Open();
  // Another cell: selected only.
  EXPECT_EQ(Tap(CellMiddleX(1, 1), LineMiddle(2)), 1);
  EXPECT_EQ(list_->Entry(), 1);
  EXPECT_EQ(list_->Cell(), 1);
  EXPECT_EQ(edit_.calls, 0);
  // The selected formula: editing starts with its text.
  EXPECT_EQ(Tap(CellMiddleX(1, 1), LineMiddle(2)), 1);
  EXPECT_EQ(edit_.calls, 1);
  EXPECT_EQ(edit_.text, u"X+1");
  // A check box: selected and toggled.
  EXPECT_EQ(Tap(CellMiddleX(1, 2), LineMiddle(2)), 1);
  EXPECT_EQ(list_->Cell(), 2);
  EXPECT_EQ(app_.checked[1], 1);
  // The unselectable label selects the first qualifying cell of its line.
  EXPECT_EQ(Tap(CellMiddleX(1, 4), LineMiddle(3)), 1);
  EXPECT_EQ(list_->Cell(), 5);
  // A line with nothing that qualifies answers 0 and keeps the selection.
  list_->ClearMark(1, 1, 1);
  list_->ClearMark(1, 1, 3);
  EXPECT_EQ(Tap(CellMiddleX(1, 4), LineMiddle(3)), 0);
  EXPECT_EQ(list_->Cell(), 5);
  EXPECT_EQ(Tap(CellMiddleX(1, 4), 5), 1) << "the title strip takes its tap";
  EXPECT_EQ(Tap(319, LineMiddle(3)), 0);
  // A long press opens the viewer.
  Select(0, 1);
  WindowEvent press = Pointer(EVENT_LONG_PRESS, CellMiddleX(0, 1), LineMiddle(0));
  EXPECT_EQ(list_->OnPointer(&press, 0), 1);
  ASSERT_NE(CEqw5::Top(), nullptr);
  EXPECT_EQ(TextOf(CEqw5::Top()), u"X+0");
  delete CEqw5::Top();
  // Without the focus nothing happens.
  gDesktop->SetFocus(nullptr);
  EXPECT_EQ(Tap(CellMiddleX(2, 1), LineMiddle(4)), 0);
  EXPECT_EQ(list_->Entry(), 0);
}

TEST_F(EquationListTest, DragsScrollWithinTheLimitsAndAnswerZeroThere) {
  Open();
  const int32_t limit = list_->ScrollLimit();
  EXPECT_EQ(Drag(10), 0) << "already at the top";
  EXPECT_EQ(Drag(-25), 1);
  EXPECT_EQ(list_->Scroll(), 25);
  EXPECT_EQ(Drag(-10000), 1);
  EXPECT_EQ(list_->Scroll(), limit);
  EXPECT_EQ(Drag(-1), 0);
  EXPECT_EQ(Drag(10000), 1);
  EXPECT_EQ(list_->Scroll(), 0);
}

// ---- Keys ----

TEST_F(EquationListTest, DeleteClearsFormulasAndResetsChoosers) {
  Open();
  app_.values[2] = 2;
  for (uint8_t code : {uint8_t(19), uint8_t(70)}) {
    app_.log.clear();
    Select(2, 1);
    app_.formulas[2][1] = u"X";
    Key(list_, code);
    EXPECT_EQ(app_.formulas[2][1], u"");
    Select(2, 3);
    Key(list_, code);
    EXPECT_EQ(app_.values[2], 0);
    EXPECT_EQ(std::count(app_.log.begin(), app_.log.end(), "clear 2,1"), 1);
    EXPECT_EQ(std::count(app_.log.begin(), app_.log.end(), "clear 2,3"), 1);
  }
}

TEST_F(EquationListTest, EnterMovesRightOrAsksTheDialog) {
  Open();
  Select(0, 1);
  Key(list_, 30);
  EXPECT_EQ(list_->Cell(), 2);
  delete list_;
  Open(DIALOG_LIST);
  Select(0, 1);
  Key(list_, 30);
  Key(list_, 46);
  EXPECT_EQ(list_->Cell(), 1);
  EXPECT_EQ(app_.log.back(), "dialog 0");
  EXPECT_EQ(app_.log[app_.log.size() - 2], "dialog 1");
  // A typing key in a dialog list is refused.
  Flashes();
  Key(list_, 21);
  EXPECT_EQ(Flashes(), 1);
}

TEST_F(EquationListTest, ChooserKeysStepTheValueWithWrap) {
  Open();
  Select(1, 3);
  struct Step {
    uint8_t code;
    int32_t value;
  };
  for (const Step& s : {Step{50, 1}, Step{50, 2}, Step{50, 0}, Step{45, 2}, Step{45, 1}}) {
    Key(list_, s.code);
    EXPECT_EQ(app_.values[1], s.value) << int(s.code);
  }
  // Elsewhere the keys are the window's.
  Select(1, 1);
  Key(list_, 50);
  EXPECT_EQ(app_.values[1], 1);
}

TEST_F(EquationListTest, ClearAllAsksAndOnlyOkClears) {
  Open();
  app_.values[4] = 2;
  list_->RestoreState({4, 1, 40, nullptr});
  for (int32_t result : {MESSAGE_CANCEL, MESSAGE_OK}) {
    Key(list_, 55);
    CMessageBox* box = FocusedAs<CMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::u16string(box->Text()), u"Clear all expressions?");
    CMessageBox::Close(box, result);
    if (result == MESSAGE_CANCEL) {
      EXPECT_EQ(app_.formulas[4][1], u"X+4");
      EXPECT_EQ(app_.values[4], 2);
      EXPECT_EQ(list_->Entry(), 4);
      EXPECT_EQ(list_->Scroll(), 40);
    }
  }
  for (int32_t e = 0; e < ENTRIES; ++e) {
    EXPECT_EQ(app_.formulas[e][1], u"");
    EXPECT_EQ(app_.formulas[e][5], u"");
    EXPECT_EQ(app_.values[e], 0);
  }
  EXPECT_EQ(list_->Entry(), 0);
  EXPECT_EQ(list_->Cell(), 0);
  EXPECT_EQ(list_->Scroll(), 0);
}

TEST_F(EquationListTest, CopyPutsFormulaOrChooserTextOnTheClipboard) {
  Open();
  struct Case {
    int32_t entry, cell;
    std::u16string clipboard;
    int flashes;
  };
  app_.values[3] = 1;
  const Case cases[] = {
      {2, 1, u"X+2", 0}, {3, 3, u"Green", 0}, {1, 5, u"Green", 1}, {1, 2, u"Green", 1}, {1, 0, u"Green", 1},
  };
  Flashes();
  for (const Case& c : cases) {
    SCOPED_TRACE(Num(c.entry, c.cell));
    Select(c.entry, c.cell);
    Key(list_, 60);
    EXPECT_EQ(Flashes(), c.flashes);
    EXPECT_EQ(ClipboardText(), c.clipboard);
  }
}

// ---- Soft keys ----

TEST_F(EquationListTest, SoftKeysFollowTheSelectedCell) {
  Open();
  struct Case {
    const EquationListDesc* d;
    int32_t cell, canCheck;
    std::u16string keys[6];
  };
  const Case cases[] = {
      {&LIST, 1, 1, {u"Edit", u"\u2713", u"k3", u"k4", u"Show", u"Eval"}},
      {&LIST, 1, 0, {u"Edit", u"<none>", u"k3", u"k4", u"Show", u"Eval"}},
      {&LIST, 3, 1, {u"Choose", u"\u2713", u"<none>", u"<none>", u"<none>", u"<none>"}},
      {&LIST, 2, 1, {u"Edit", u"\u2713", u"<none>", u"<none>", u"Show", u"Eval"}},
      {&DIALOG_LIST, 1, 1, {u"Edit", u"\u2713", u"k3", u"k4", u"Cancel", u"OK"}},
      {&DIALOG_LIST, 3, 1, {u"Choose", u"\u2713", u"<none>", u"<none>", u"Cancel", u"OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cell) + (c.d->dialog ? " dialog" : ""));
    if (list_->Descriptor() != c.d) {
      delete list_;
      Open(*c.d);
    }
    app_.canCheck = c.canCheck;
    Select(0, c.cell);
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(Label(k), c.keys[k]) << "key " << k + 1;
  }
}

TEST_F(EquationListTest, CheckKeyTogglesOrRefuses) {
  Open();
  Select(5, 1);
  Press(1);
  EXPECT_EQ(app_.checked[5], 1);
  app_.canCheck = 0;
  Flashes();
  Press(1);
  EXPECT_EQ(app_.checked[5], 1);
  EXPECT_EQ(Flashes(), 1);
}

TEST_F(EquationListTest, DialogKeysCloseTheListOnlyWhenTheHookAgrees) {
  for (int32_t answer : {0, 1}) {
    for (int32_t k : {4, 5}) {
      SCOPED_TRACE(std::to_string(answer) + " key " + std::to_string(k));
      Open(DIALOG_LIST);
      app_.dialogAnswer = answer;
      Press(k);
      EXPECT_EQ(app_.log.back(), k == 4 ? "dialog 0" : "dialog 1");
      if (answer) {
        EXPECT_EQ(GetFocusedEquationList(), nullptr) << "closed";
        list_ = nullptr;
      } else {
        EXPECT_EQ(GetFocusedEquationList(), list_);
        delete list_;
        list_ = nullptr;
      }
    }
  }
}

TEST_F(EquationListTest, EditOnAChooserOpensItWithTheValueAndSetsThePick) {
  // Odd entries choose from the grid (the chooser callback replaces the list).
  static const EquationCellDesc GRID_CHOOSER = [] {
    EquationCellDesc d = CHOOSER;
    d.chooserOf = [](int32_t e, int32_t) -> const TChooseItem* {
      return e % 2 ? &g_grid.description : &g_colours.description;
    };
    return d;
  }();
  static const EquationCellDesc* const cells[PER_ENTRY] = {&LABEL,        &FORMULA,       &CHECK,  &GRID_CHOOSER,
                                                           &SECOND_LABEL, &SECOND_FORMULA, nullptr, &SECOND_CHECK};
  EquationListDesc d = Description();
  d.cells = cells;
  Open(d);
  struct Case {
    int32_t entry;
    bool grid;
    uint8_t next;  // the key that moves to the next item
  };
  for (const Case& c : {Case{2, false, KEY_DOWN}, Case{3, true, KEY_RIGHT}}) {
    SCOPED_TRACE(c.entry);
    app_.values[c.entry] = 1;
    Select(c.entry, 3);
    Press(0);
    CChoose2* chooser = GetFocusedChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(dynamic_cast<CChoose2GridDropdown*>(chooser) != nullptr, c.grid);
    EXPECT_EQ(chooser->Selection(), 1);
    Key(chooser, c.next);
    Key(chooser, 30);
    EXPECT_EQ(GetFocusedChooser(), nullptr);
    EXPECT_EQ(app_.values[c.entry], 2);
    EXPECT_EQ(app_.log.back(), "set " + Num(c.entry, 3) + "=2");
    EXPECT_EQ(GetFocusedEquationList(), list_);
  }
}

TEST_F(EquationListTest, EditOnAFormulaSendsItsEditingTextQuotedInTextbookEntry) {
  Open();
  struct Case {
    uint32_t entryMode;
    int32_t entry;
    std::u16string first;
  };
  app_.formulas[4][1] = u"";
  for (const Case& c : {Case{1, 3, u"X+3"}, Case{0, 3, u"''"}, Case{0, 4, u""}}) {
    core_->persistent.flags = (core_->persistent.flags & ~FLAGS_ENTRY_MASK) | (c.entryMode << FLAGS_ENTRY_SHIFT);
    edit_ = FieldEdit{};
    app_.log.clear();
    Select(c.entry, 1);
    Press(0);
    EXPECT_EQ(edit_.calls, 1);
    EXPECT_EQ(edit_.text, c.first);
    EXPECT_NE(std::find(app_.log.begin(), app_.log.end(), "text " + Num(c.entry, 1) + " edit"), app_.log.end());
  }
  // Not on a check box.
  edit_ = FieldEdit{};
  Select(3, 2);
  Press(0);
  EXPECT_EQ(edit_.calls, 0);
}

TEST_F(EquationListTest, BeginEditLendsTheEntryLineWithTheEditKeysAndTheSplit) {
  Open();
  Select(0, 1);
  const int32_t height = list_->height;
  WindowEvent first = MakeTextEvent(u"X^2");
  EXPECT_EQ(list_->OnText(&first), 1);
  EXPECT_EQ(edit_.owner, list_);
  EXPECT_EQ(edit_.text, u"X^2");
  EXPECT_EQ(edit_.hook, EquationListEditKeyHook());
  EXPECT_EQ(list_->SavedHeight(), height);
  // Keys 1 and 2 from the cell's last two records (only the first set), 3 and 4 from its first two.
  EXPECT_EQ(edit_.keys.keys[0], &EDIT_KEY_1);
  EXPECT_EQ(edit_.keys.keys[1], nullptr);
  EXPECT_EQ(edit_.keys.keys[2], &CELL_KEY_3);
  EXPECT_EQ(edit_.keys.keys[3], &CELL_KEY_4);
  EXPECT_EQ(std::u16string(SoftKey::Label(edit_.keys.keys[4])), u"Cancel");
  EXPECT_EQ(std::u16string(SoftKey::Label(edit_.keys.keys[5])), u"OK");
  // The second line's formula has no records: keys 1 to 4 stay empty.
  Select(0, 5);
  EXPECT_EQ(list_->BeginEdit(&first), 1);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(edit_.keys.keys[k], nullptr);
  EXPECT_EQ(list_->SavedHeight(), height) << "kept from the first edit";
  // Other cells do not edit.
  edit_.calls = 0;
  Select(0, 3);
  EXPECT_EQ(list_->BeginEdit(&first), 0);
  EXPECT_EQ(edit_.calls, 0);

  // The split: at most two thirds of the list and line together, at most what the line leaves.
  ASSERT_NE(edit_.split, nullptr);
  Cwindow line(gDesktop, 0, 200, 320, 19);
  struct Case {
    int32_t requested, listHeight;
  };
  const int32_t total = 200 + 19;
  for (const Case& c : {Case{20, total * 2 / 3}, Case{100, total - 100}, Case{300, 0}}) {
    SCOPED_TRACE(c.requested);
    list_->SetGeometry(320, 200, 0, 0);
    line.SetGeometry(320, 19, 0, 200);
    edit_.split(list_, &line, c.requested);
    EXPECT_EQ(list_->height, c.listHeight);
    EXPECT_EQ(line.y, c.listHeight);
    EXPECT_EQ(line.height, total - c.listHeight);
    EXPECT_EQ(line.width, 320);
  }
}

TEST_F(EquationListTest, ShowOpensAReadOnlyViewerThatRefusesEditingKeys) {
  Open();
  Select(3, 1);
  Press(4);
  CEqw5* viewer = CEqw5::Top();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(TextOf(viewer), u"X+3");
  EXPECT_EQ(viewer->HasFlag(WINDOW_NO_TEXT), 1) << "read-only";
  Flashes();
  const std::vector<uint8_t> refused = {0, 1, 5, 6, 9, 10, 11, 51, 52, 56, 57, 61, 62, 66, 83, 88, 93, 98};
  for (uint8_t code = 0; code < 110; ++code) {
    const bool refuse = std::find(refused.begin(), refused.end(), code) != refused.end();
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    EXPECT_EQ(viewer->keyHook(viewer, &e, 1), refuse ? 1 : 0) << int(code);
  }
  EXPECT_EQ(Flashes(), int(refused.size()));
  // Its cancel hook closes it and the list has the focus again.
  EXPECT_EQ(viewer->Cancel(viewer), 1);
  EXPECT_EQ(CEqw5::Top(), nullptr);
  EXPECT_EQ(GetFocusedEquationList(), list_);
  // An empty formula is refused; a full-screen hook replaces the viewer.
  Select(1, 5);
  Press(4);
  EXPECT_EQ(CEqw5::Top(), nullptr);
  EXPECT_EQ(Flashes(), 1);
  delete list_;
  Open(FULL_SCREEN_LIST);
  Select(1, 5);
  Press(4);
  EXPECT_EQ(CEqw5::Top(), nullptr);
  EXPECT_EQ(app_.log.back(), "full 1,5");
}

TEST_F(EquationListTest, EvalRefusesUntilTheViewGivesItsEvaluation) {
  Open();
  Select(0, 1);
  Flashes();
  Press(5);
  EXPECT_EQ(Flashes(), 1);
  static CEQList* evaluated = nullptr;
  SetEquationListEvalAction([](CEQList* l) { evaluated = l; });
  Press(5);
  SetEquationListEvalAction(nullptr);
  EXPECT_EQ(evaluated, list_);
  EXPECT_EQ(Flashes(), 0);
}

// ---- Painting ----

TEST_F(EquationListTest, PlainDisplayMatchesItsPicture) {
  app_.checked[0] = 1;
  app_.values[1] = 2;
  app_.checkBoxHidden = 2;
  Open();
  list_->ClearMark(1, 0, 1);
  Select(0, 1);
  Paint();
  EXPECT_TRUE(MatchesGolden(gDesktop, "equation_list_plain"));
  // The selected entry's lines in 309, the others in 308; the frame two pixels outside the cell.
  const int32_t* frame = list_->SelectionFrame();
  const EquationCellBox selected = list_->Box(0, 1);
  EXPECT_EQ(frame[0], selected.x);
  EXPECT_EQ(frame[2], selected.width);
  EXPECT_EQ(ReadPixel(gDesktop, frame[0] + 3, frame[1] - 1), DesktopThemeColour(305));
  EXPECT_EQ(ReadPixel(gDesktop, frame[0] + 3, frame[1] - 2), DesktopThemeColour(305));
  EXPECT_EQ(ReadPixel(gDesktop, frame[0] + 3, frame[1]), DesktopThemeColour(312));
  EXPECT_EQ(ReadPixel(gDesktop, 0, LineMiddle(3)), DesktopThemeColour(308));
  EXPECT_EQ(ReadPixel(gDesktop, 0, LineMiddle(1)), DesktopThemeColour(309));
  // The inactive formula of entry 1 is filled 312.
  const EquationCellBox inactive = list_->Box(1, 1);
  EXPECT_EQ(ReadPixel(gDesktop, inactive.x + inactive.width - 3, LineMiddle(2)), DesktopThemeColour(312));
  // The chooser's arrow at its right end, drawn in 309 and again in 311 one pixel lower right.
  const EquationCellBox chooser = list_->Box(0, 3);
  int colour309 = 0, colour311 = 0;
  const int32_t boxHeight = lh4_ + 2, boxTop = 20 + (list_->LineHeight(0, 0) - boxHeight) / 2;
  for (int32_t v = boxTop + 1; v < boxTop + boxHeight - 1; ++v)
    for (int32_t u = chooser.x + chooser.width - 12; u < chooser.x + chooser.width - 1; ++u) {
      colour309 += ReadPixel(gDesktop, u, v) == DesktopThemeColour(309);
      colour311 += ReadPixel(gDesktop, u, v) == DesktopThemeColour(311);
    }
  EXPECT_GT(colour309, 0);
  EXPECT_GT(colour311, 0);
  EXPECT_TRUE(list_->NeedsScrollBar());
}

TEST_F(EquationListTest, ScrolledShortAndTextbookListsMatchTheirPictures) {
  struct Case {
    const char* golden;
    const EquationListDesc* d;
    bool textbook;
    int32_t entry, cell, scroll;
  };
  app_.formulas[0][1] = u"1/(X+2)";
  for (const Case& c : {Case{"equation_list_scrolled", &LIST, false, 9, 3, 0},
                        Case{"equation_list_short", &SHORT_LIST, false, 1, 7, 0},
                        Case{"equation_list_textbook", &SHORT_LIST, true, 0, 1, 0}}) {
    SCOPED_TRACE(c.golden);
    if (c.textbook)
      core_->persistent.flags |= FLAGS_TEXTBOOK_DISPLAY;
    else
      core_->persistent.flags &= ~FLAGS_TEXTBOOK_DISPLAY;
    Open(*c.d);
    Select(c.entry, c.cell);
    list_->MakeSelectionVisible();
    Paint();
    EXPECT_TRUE(MatchesGolden(gDesktop, c.golden));
    if (!list_->NeedsScrollBar()) {
      // A list that fits gains the bar's five pixels: the rightmost cell ends 2 pixels short of the edge.
      const EquationCellBox b = list_->Box(0, 3);
      EXPECT_EQ(b.x + b.width, 320 + 5 - 7);
    }
    delete list_;
    list_ = nullptr;
  }
}

// ---- Life ----

TEST_F(EquationListTest, CreateAndDestroyHandTheFocusAndTheSoftKeysOver) {
  Cwindow owner(gDesktop, 0, 0, 320, 219);
  gDesktop->SetFocus(&owner);
  static const SoftKey OWN{nullptr, 0, u"own", nullptr, nullptr};
  SoftKeySet own{};
  own.keys[0] = &OWN;
  MenuBar()->SetKeySet(&own, 0);
  Open();
  EXPECT_EQ(list_->previousFocus, &owner);
  EXPECT_EQ(GetFocusedEquationList(), list_);
  EXPECT_EQ(list_->Entry(), 0);
  EXPECT_EQ(list_->Cell(), 0);
  for (int32_t e = 0; e < ENTRIES; ++e)
    for (int32_t k = 0; k < PER_ENTRY; ++k) EXPECT_EQ(list_->IsMarked(e, k / CPL, k % CPL), 1);
  EXPECT_EQ(Label(0), u"Edit");
  list_->ClearMark(7, 1, 3);
  EXPECT_EQ(list_->IsMarked(7, 1, 3), 0);
  EXPECT_EQ(list_->IsMarked(7, 1, 2), 1);
  list_->SetMark(7, 1, 3);
  EXPECT_EQ(list_->IsMarked(7, 1, 3), 1);
  EXPECT_EQ(list_->IsMarked(10, 0, 0), 0) << "outside the list";
  delete list_;
  list_ = nullptr;
  EXPECT_EQ(gDesktop->GetFocus(0), &owner);
  EXPECT_EQ(Label(0), u"own");
  // A record out of range falls back to the first cell; a text replays as an edit.
  Open();
  list_->RestoreState({42, -3, -8, nullptr});
  EXPECT_EQ(list_->Entry(), 0);
  EXPECT_EQ(list_->Cell(), 0);
  EXPECT_EQ(list_->Scroll(), 0);
  list_->RestoreState({6, 5, 30, u"X*2"});
  EXPECT_EQ(list_->Entry(), 6);
  EXPECT_EQ(list_->Cell(), 5);
  EXPECT_EQ(list_->Scroll(), 30);
  EXPECT_EQ(edit_.text, u"X*2");
  // The pop-up opener records the list in the core.
  delete list_;
  list_ = OpenPopupWindow(&LIST);
  EXPECT_EQ(core_->popupWindow, list_);
  delete list_;
  list_ = nullptr;
  EXPECT_EQ(core_->popupWindow, nullptr);
  EXPECT_EQ(CEQList::Create(nullptr, 1), nullptr);
}

// The view's query reports the list's three words after the caller's two, also with a chooser
// over the list; a window without view words gets the caller's words alone.
TEST_F(EquationListTest, TheViewQueryReportsTheListsThreeWords) {
  Open();
  list_->RestoreState({6, 5, 30, nullptr});
  const uint32_t request[2] = {0, 2};
  auto word = [](const uint8_t* r, int32_t at) {
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
  };
  auto query = [&](const uint32_t* req) {
    int32_t size = -1;
    uint8_t* record = nullptr;
    EXPECT_EQ(ViewDataQuery(req, &size, &record), 1);
    std::vector<uint32_t> words;
    for (int32_t at = 0; record && at + 4 <= size; at += 4) words.push_back(word(record, at));
    MemFree(record);
    return words;
  };
  EXPECT_EQ(query(request), (std::vector<uint32_t>{0, 2, 6, 5, 30}));
  EXPECT_EQ(query(nullptr), (std::vector<uint32_t>{0, 0, 6, 5, 30}));
  CChoose2* chooser = CreateMenuChooser(&g_colours.description, 6, nullptr, 0, nullptr, 0);
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->PreviousFocus(), list_);
  EXPECT_EQ(query(request), (std::vector<uint32_t>{0, 2, 6, 5, 30})) << "the window the chooser serves";
  CloseChoosers(chooser);
  // The plot-view record itself leaves the caller's words to the query.
  int32_t size = 0;
  uint8_t* record = nullptr;
  ASSERT_EQ(PlotViewQuery(list_, &size, &record), 1);
  ASSERT_EQ(size, PLOT_VIEW_RECORD_BYTES);
  EXPECT_EQ(word(record, 0) | word(record, 4), 0u);
  EXPECT_EQ(word(record, 16), 30u);
  MemFree(record);
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  Cwindow plain(BitmapTemplate{&parent, 0, 0, 40, 40}, 0);
  EXPECT_EQ(PlotViewQuery(&plain, &size, &record), 0);
  gDesktop->SetFocus(&plain);
  EXPECT_EQ(query(request), (std::vector<uint32_t>{0, 2})) << "no view words: the 8-byte record";
  delete list_;
  list_ = nullptr;
}

}  // namespace
}  // namespace eqwtest
