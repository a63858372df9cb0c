// The list editor over the test desktop: the cursor against an independent model, the named
// cursor cases, edits and commits of calculator and CAS lists, painting and the saved state.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/entry/clipboard.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/listedit/listedit.h"
#include "home/systemviews.h"
#include "home_fixture.h"
#include "language/cas/casbridge.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"
#include "ui/choosers/chooser.h"
#include "ui/fonts/fontengine.h"
#include "ui/menubar/menubar.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"

namespace {

using listview::CListEdit;

constexpr uint8_t K_UP = 2, K_ESC = 4, K_LEFT = 7, K_RIGHT = 8, K_DOWN = 12, K_BKSP = 19, K_ENTER = 30;
// These are added to a key's code to make its shifted and alpha forms, so K_DOWN + KS is 63 and
// K_DOWN + KA is 114, still within a byte.
constexpr uint8_t KS = 51, KA = 102;
constexpr uint8_t KS_VIEW = 9 + KS;
// Both lie above the range of uint8_t, so they cannot collide with a key code in the cursor test's
// list of actions.
constexpr int32_t LIST_COUNT_ACTION = 1000, DRAG_ACTION = 1001;

// The tests set up lists in core, open an editor over them, place its cursor by writing the fields
// and then compare the fields and the list texts. The editor member has to be null whenever no
// editor is open, because TearDown closes whatever it points to.
class ListEdit : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    CasClaimCurrentThread();
  }
  // Boxes and choosers opened over the editor go first, then the editor, and only then the lists
  // it shows.
  void TearDown() override {
    while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
    CloseFocusedChoosers();
    if (editor) editor->Close(false);
    editor = nullptr;
    // The loop variable is a reference to the pointer, so the null is written into core and no
    // released list stays behind in a slot.
    for (CalcValue*& l : core->lists) {
      if (l) ValueRelease(l);
      l = nullptr;
    }
    MemFree(core->clipboard);  // what the view key copied
    core->clipboard = nullptr;
    HomeTest::TearDown();
  }
  // The caller gets a reference it must release or hand on, as to SetList. The result is held
  // before the parsed object is released, so it survives even where the two are the same object.
  static CalcValue* Eval(const char16_t* text) {
    const char16_t* at = nullptr;
    CalcValue* parsed = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    ValueAddRef(parsed);
    CalcValue* v = EvaluateObject(parsed);
    ValueAddRef(v);
    ValueRelease(parsed);
    return v;
  }
  // Takes over the caller's reference and adds none of its own; the list that was in the slot is
  // released.
  void SetList(int32_t n, CalcValue* held) {
    if (core->lists[n]) ValueRelease(core->lists[n]);
    core->lists[n] = held;
  }
  // Ln of that many elements 1, 2, 3, …
  void SetLength(int32_t n, int32_t count) {
    CalcValue* l = NewList(count);
    for (int32_t i = 0; i < count; ++i) {
      BcdReal x{};
      BcdFromInt(&x, i + 1);
      ListReplaceItem(l, uint32_t(i), BcdToObject(&x, 0, 1));
    }
    // This is the reference that SetList takes over.
    ValueAddRef(l);
    SetList(n, l);
  }
  // Lists L1 … L(count) only, in that order (count 1 to 10; the tenth is L0).
  VariableList* HomeLists(int32_t count) {
    // The memory comes raw from the allocator, so the whole header is assigned before the first
    // entry is added.
    auto* list = static_cast<VariableList*>(MemAlloc(sizeof(VariableList)));
    *list = VariableList{0, 0, 0, nullptr};
    for (int32_t k = 0; k < count; ++k) {
      const int32_t n = k == 9 ? 0 : k + 1;
      const char16_t name[3] = {u'L', char16_t(u'0' + n), 0};
      GetHomeListSlot(core.get(), n);
      // The entry points at the slot in core, not at the list in it, so an edit that puts a new
      // list into the slot is seen through the same entry.
      AddVariableListEntry(list, name, VALUE_LIST, &core->lists[n]);
    }
    return list;
  }
  CListEdit* Open(int32_t first, VariableList* lists = nullptr) {
    editor = new CListEdit(first, lists, listview::LIST_EDIT_HELP_TOPIC);
    // A fixed number of rows keeps the scrolling cases independent of the page height that the
    // font would give.
    editor->visibleRows = 8;
    return editor;
  }
  std::string ListText(int32_t n) {
    // The text is allocated for the caller, so it is copied to a string and freed here.
    char16_t* t = ObjectToText(core->lists[n], -1, -1, -1);
    std::string s = Utf8(t ? t : u"<null>");
    MemFree(t);
    return s;
  }
  // The text opens the entry line and Enter commits it. Enter takes the fixture's PressKey route,
  // unlike Press, which hands its key straight to the editor. After a failed commit the entry line
  // stays open and the test has to end it.
  void Type(const char16_t* text) {
    WindowEvent e = MakeTextEvent(text);
    editor->OnText(&e);
    PressKey(K_ENTER);
  }
  void Press(uint8_t key) {
    WindowEvent e = Key(key);
    editor->OnKey(&e);
  }
  // The list under the cursor is fl + cc and its row is fr + cr. Nothing is checked or clamped,
  // and a row equal to the list's length is the extra row used for appending.
  void Put(int32_t fl, int32_t cc, int32_t fr, int32_t cr) {
    editor->firstList = fl;
    editor->cursorColumn = cc;
    editor->firstRow = fr;
    editor->cursorRow = cr;
  }
  // The order is that of Put, with the column second; the Python model prints the column last.
  std::vector<int32_t> Where() {
    return {editor->firstList, editor->cursorColumn, editor->firstRow, editor->cursorRow};
  }

  CListEdit* editor = nullptr;
};

// ---- Cursor ----

// 500 seeded states and one action each (keys, "List Count", a drag) against cursor_model.py.
TEST_F(ListEdit, CursorFollowsTheModel) {
  // The fixed seed makes the states and the model's input file the same on each run with the same
  // library.
  std::mt19937 random(6122);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  const int32_t actions[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, K_UP + KS, K_LEFT + KS, K_RIGHT + KS, K_DOWN + KS,
                             K_UP + KA, K_DOWN + KA, LIST_COUNT_ACTION, DRAG_ACTION};
  const std::string input = PicturePath("h7-cursor-states.txt");
  struct State {
    std::vector<int32_t> lens;
    int32_t fl, fr, cr, cc, li, vis, action, a1, a2, ofl, ofr;
  };
  std::vector<State> states;
  const int32_t lh = GetLineHeight(GetDefaultFontSize());
  // This editor is opened only to read the page size, which the model needs as an input.
  Open(0, HomeLists(1));
  const int32_t page = editor->PageRows();
  editor->Close(false);
  editor = nullptr;
  {
    std::ofstream out(input);
    for (int i = 0; i < 500; ++i) {
      State s{};
      const int32_t count = pick(1, 10);
      // At least one list in four is empty on average, as the empty list is where the cursor rules
      // differ most.
      for (int32_t k = 0; k < count; ++k) s.lens.push_back(pick(0, 3) == 0 ? 0 : pick(0, 25));
      s.li = pick(0, 3);
      s.fl = pick(0, std::max(0, count - 1));
      // The column may pass neither the last visible one nor the last list: with 4 lists, first
      // list 2 and s.li 3, it is at most min(3, 1) = 1.
      s.cc = pick(0, std::max(0, std::min(s.li, count - 1 - s.fl)));
      const int32_t n = s.lens[size_t(s.fl + s.cc)];
      s.vis = pick(1, 10);
      s.fr = pick(0, n);
      // The cursor stays within the visible rows and may reach the extra row. With 7 elements,
      // first row 4 and 5 visible rows the limit is min(4, 3) = 3, and 4 + 3 = 7 is the extra row.
      s.cr = pick(0, std::max(0, std::min(s.vis - 1, n - s.fr)));
      s.action = actions[pick(0, int32_t(sizeof actions / sizeof actions[0]) - 1)];
      // The first argument is the new lists index for "List Count" and the horizontal distance for
      // a drag; the key actions ignore it.
      s.a1 = s.action == LIST_COUNT_ACTION ? pick(0, 3) : pick(-300, 300);
      s.a2 = pick(-200, 200);
      s.ofl = pick(0, std::max(0, count - 1));
      s.ofr = pick(0, n);
      out << count;
      for (int32_t l : s.lens) out << ' ' << l;
      // The model reads these numbers by position, so this order and that of cursor_model.py must
      // change together.
      out << ' ' << s.fl << ' ' << s.fr << ' ' << s.cr << ' ' << s.cc << ' ' << s.li << ' ' << s.vis << ' ' << page
          << ' ' << listview::LIST_COLUMN_WIDTHS[s.li] << ' ' << lh << ' ' << s.ofl << ' ' << s.ofr << ' ' << s.action
          << ' ' << s.a1 << ' ' << s.a2 << '\n';
      states.push_back(s);
    }
  }
  // One run of the script answers all states, in the order they were written, and the loop below
  // reads four numbers for each.
  std::istringstream model(
      PythonOutput("'" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/home/listedit/cursor_model.py' '" + input + "'"));
  for (size_t i = 0; i < states.size(); ++i) {
    const State& s = states[i];
    // The tenth list is L0, as in HomeLists. Longer lists left by an earlier state do no harm,
    // because the editor gets only the first lens.size() of them.
    for (size_t k = 0; k < s.lens.size(); ++k) SetLength(k == 9 ? 0 : int32_t(k) + 1, s.lens[k]);
    Open(0, HomeLists(int32_t(s.lens.size())));
    // Written directly, since SetListsIndex is itself one of the tested actions and may move the
    // cursor.
    editor->listsIndex = s.li;
    editor->visibleRows = s.vis;
    Put(s.fl, s.cc, s.fr, s.cr);
    if (s.action == LIST_COUNT_ACTION) {
      editor->SetListsIndex(s.a1);
    } else if (s.action == DRAG_ACTION) {
      // A drag is measured from the view's position when it began, so the origin is set apart from
      // the current first list and row.
      editor->originList = s.ofl;
      editor->originRow = s.ofr;
      WindowEvent e{};
      e.type = EVENT_DRAG;
      // Both distances are packed as signed 16-bit halves, horizontal one low: -5 and 3 give
      // 0x0003FFFB. Without the step through uint16_t the sign bits of a negative distance would
      // spill into the upper half.
      e.words[1] = uint32_t(uint16_t(int16_t(s.a1))) | uint32_t(uint16_t(int16_t(s.a2))) << 16;
      editor->OnPointer(&e, 0);
    } else if (s.action == K_UP || s.action == K_DOWN || s.action == K_LEFT || s.action == K_RIGHT) {
      s.action == K_UP     ? editor->RowUp()
      : s.action == K_DOWN ? editor->RowDown()
      : s.action == K_LEFT ? editor->ListLeft()
                           : editor->ListRight();
    } else {
      Press(uint8_t(s.action));
    }
    // If the model's output ends early the reads leave -9 in place, and the comparison fails
    // instead of passing on old numbers.
    int32_t fl = -9, fr = -9, cr = -9, cc = -9;
    model >> fl >> fr >> cr >> cc;
    EXPECT_EQ((std::vector<int32_t>{editor->firstList, editor->firstRow, editor->cursorRow, editor->cursorColumn}),
              (std::vector<int32_t>{fl, fr, cr, cc}))
        << "state " << i << " action " << s.action;
    editor->Close(false);
    editor = nullptr;
  }
}

struct CursorCase {
  const char* name;
  std::vector<int32_t> lengths;  // L1, L2, …
  int32_t listsIndex;
  std::vector<int32_t> before;  // first list, column, first row, cursor row
  int32_t action;
  std::vector<int32_t> after;
};

// In the first case 6 + 3 is row 9, the tenth element. In the second the list moves from 5 + 3 =
// 8, which is L9, to 9, which is L0. In the third row 3 + 8 = 11 is past the five elements, so the
// cursor lands on row 3 + 2 = 5; in the fourth the first row 10 is already past them, so the view
// returns to the top.
TEST_F(ListEdit, NamedCursorCases) {
  const CursorCase cases[] = {
      {"KS_Down on ten elements: the fourth row over element 10", {10}, 0, {0, 0, 0, 0}, K_DOWN + KS, {0, 0, 6, 3}},
      {"K_Right from L9 in column 3 shows L0 in column 3", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 3, {5, 3, 0, 0}, K_RIGHT,
       {6, 3, 0, 0}},
      {"right onto a shorter list: its extra row", {20, 5}, 1, {0, 0, 3, 8}, K_RIGHT, {0, 1, 3, 2}},
      {"right onto a list ending above the view: the top", {20, 5}, 1, {0, 0, 10, 1}, K_RIGHT, {0, 1, 0, 0}},
      {"KA_Down on an empty list stays on the extra row", {0}, 0, {0, 0, 0, 0}, K_DOWN + KA, {0, 0, 0, 0}},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t k = 0; k < c.lengths.size(); ++k) SetLength(k == 9 ? 0 : int32_t(k) + 1, c.lengths[k]);
    Open(0, HomeLists(int32_t(c.lengths.size())));
    editor->listsIndex = c.listsIndex;
    Put(c.before[0], c.before[1], c.before[2], c.before[3]);
    if (c.action == K_RIGHT)
      editor->ListRight();
    else
      Press(uint8_t(c.action));
    EXPECT_EQ(Where(), c.after);
    editor->Close(false);
    editor = nullptr;
  }
}

TEST_F(ListEdit, AModalEditorOnOneListKeepsItAlone) {
  SetLength(1, 3);
  Open(0, HomeLists(1));
  editor->modal = 1;
  Press(K_LEFT);
  Press(K_RIGHT);
  // The index is accepted although there is only one list to show, and the cursor must not move to
  // a column that has none.
  editor->SetListsIndex(3);
  EXPECT_EQ(Where(), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(editor->listsIndex, 3);
  // "Edit" only on an element, "OK" on the blank key while modal.
  editor->InstallSoftKeys();
  EXPECT_NE(bar->KeySet().keys[0], nullptr);
  EXPECT_EQ(Utf8(SoftKey::Label(bar->KeySet().keys[3])), "OK");
  Put(0, 0, 0, 3);
  // The soft keys depend on the cursor, so they are installed again after the move to row 3, the
  // extra row of a list of three.
  editor->InstallSoftKeys();
  EXPECT_EQ(bar->KeySet().keys[0], nullptr);
}

// ---- Edits ----

TEST_F(ListEdit, TypingAppendsAndStoresAndMovesDown) {
  SetList(1, Eval(u"{}"));
  Open(0);
  Type(u"5");
  EXPECT_EQ(ListText(1), "{5}");
  EXPECT_EQ(Where(), (std::vector<int32_t>{0, 0, 0, 1}));  // on the new extra row
  // Bit n of changedLists marks Ln as edited.
  EXPECT_EQ(core->changedLists & (1 << 1), 1 << 1);
  Type(u"2+4");
  // Back on the first element, typing replaces the 5 instead of inserting before it.
  Put(0, 0, 0, 0);
  Type(u"\"a\"");
  EXPECT_EQ(ListText(1), "{\"a\",6}");
  // An error stores nothing and keeps the entry line open.
  Put(0, 0, 0, 0);
  Type(u"1/0");
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
  EXPECT_EQ(ListText(1), "{\"a\",6}");
  EXPECT_TRUE(editor->Editing());
  // The failed commit left the entry line open, so it is ended before the editor is closed.
  editor->EndCellEdit();
}

TEST_F(ListEdit, RpnEntryEvaluatesTheLine) {
  SetList(1, Eval(u"{1}"));
  // Only the entry mode bits are replaced; the other flags in the word keep their values.
  core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | (ENTRY_MODE_RPN << FLAGS_ENTRY_SHIFT);
  Open(0);
  Put(0, 0, 0, 1);
  Type(u"3 4 *");
  EXPECT_EQ(ListText(1), "{1,12}");
}

TEST_F(ListEdit, InsertDeleteAndClear) {
  SetList(1, Eval(u"{1,2,3}"));
  CalcValue* shared = core->lists[1];
  // With a second holder an edit must work on a copy. The text of this old list is checked again
  // after the insertion and both deletions.
  ValueAddRef(shared);  // another holder: edits leave its list alone
  Open(0);
  Put(0, 0, 0, 1);
  ASSERT_EQ(editor->InsertZero(), 1);
  EXPECT_EQ(ListText(1), "{1,0,2,3}");
  Press(K_BKSP);
  // The cursor stays on row 1, so the first press removes the inserted 0 and the second the 2 that
  // moved up into its place.
  Press(K_BKSP);
  EXPECT_EQ(ListText(1), "{1,3}");
  Put(0, 0, 0, 2);  // the extra row: nothing to delete
  EXPECT_EQ(editor->DeleteElement(), 0);
  Press(K_BKSP);
  EXPECT_EQ(ListText(1), "{1,3}");
  char16_t* old = ObjectToText(shared, -1, -1, -1);
  EXPECT_EQ(Utf8(old), "{1,2,3}");
  MemFree(old);
  ValueRelease(shared);
  // Shift+Esc asks; yes empties the list with the cursor and view at the top.
  Put(0, 0, 1, 1);
  Press(K_ESC + KS);
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Utf8(box->Text()), "Are you sure you want to delete this list?");
  CMessageBox::Close(box, 1);
  EXPECT_EQ(ListText(1), "{}");
  EXPECT_EQ(Where(), (std::vector<int32_t>{0, 0, 0, 0}));
}

// A list at the item limit cannot grow: insertion and appending leave it as it was.
TEST_F(ListEdit, RefusedGrowthLeavesTheList) {
  SetLength(1, LIST_MAX_ITEMS);
  CalcValue* before = core->lists[1];
  Open(0);
  Put(0, 0, 0, 0);
  EXPECT_EQ(editor->InsertZero(), 0);
  // The first row is set to the full length, which puts the cursor on the extra row, where typing
  // would append.
  Put(0, 0, LIST_MAX_ITEMS, 0);
  Type(u"1");
  while (CMessageBox* box = FocusedAs<CMessageBox>()) CMessageBox::Close(box, 0);
  // The pointers are compared, so even an equal copy put into the slot would fail.
  EXPECT_EQ(core->lists[1], before);
  EXPECT_EQ(editor->Length(0), LIST_MAX_ITEMS);
  editor->EndCellEdit();
}

TEST_F(ListEdit, CopyTakesTheElementTextAndFlashesWithoutOne) {
  SetList(1, Eval(u"{7.5}"));
  Open(0);
  Press(KS_VIEW);
  // Set when the text was newly allocated for this call; otherwise it belongs to the clipboard and
  // must not be freed here.
  bool made = false;
  const char16_t* text = ClipboardTextForm(core->clipboard, &made);
  EXPECT_EQ(Utf8(text ? text : u""), "7.5");
  if (made) MemFree(const_cast<char16_t*>(text));
  // The extra row has no element to copy, so the key adds one error flash.
  Put(0, 0, 0, 1);
  const int32_t flashes = Doubles().errorFlashes;
  Press(KS_VIEW);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
}

TEST_F(ListEdit, CasListEditsReachTheCasVariable) {
  uint8_t code = 0;
  CasSyntaxError error;
  // The evaluation is wanted for the variable it creates; the copy it returns is released at once.
  CasValueRelease(CasEvaluateToCopy(u"cl:={1,2}", &error, &code));
  const int32_t kinds[1] = {VALUE_LIST};
  VariableList* lists = CasHomeVariable(1, kinds, true, true, false, false);
  ASSERT_NE(lists, nullptr);
  ASSERT_EQ(lists->count, 1u);
  Open(0, lists);
  Put(0, 0, 0, 2);
  // Row 2 is the extra row, so x^2 is appended unevaluated to {1,2}, and the zero then goes in
  // front of all three.
  Type(u"x^2");
  Put(0, 0, 0, 0);
  ASSERT_EQ(editor->InsertZero(), 1);
  // The variable is read back through the CAS, which shows that the edits reached it and not only
  // the editor's own view.
  void* now = CasEvaluateToCopy(u"cl", &error, &code);
  char16_t* text = CasValueText(now);
  EXPECT_EQ(Utf8(text), "{0,1,2,x^2}");
  MemFree(text);
  CasValueRelease(now);
  // A syntax error shows its message and stores nothing.
  Type(u"1+*");
  CMessageBox* box = FocusedAs<CMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(Utf8(box->Text()).find("Syntax Error"), std::string::npos);
  CMessageBox::Close(box, 0);
  EXPECT_EQ(editor->Length(0), 4);
  editor->EndCellEdit();
  // The variable lives in the CAS and not in core, so the list cleanup in TearDown does not remove
  // it.
  CasVariableRemove(u"cl");
}

// ---- Painting and state ----

struct PaintCase {
  const char* name;
  int32_t listsIndex;
  std::vector<int32_t> where;
  uint32_t hash;
};

TEST_F(ListEdit, PaintsNamesElementsEndMarkersAndTheCursor) {
  SetList(1, Eval(u"{1,2.5,-3,123456789012,5,6,7,8,9,10,11,12}"));
  SetList(2, Eval(u"{\"text\",1.23456789012E-100}"));
  SetList(3, Eval(u"{}"));
  SetLength(4, 3);
  const PaintCase cases[] = {
      {"h7-lists.png", 3, {0, 1, 0, 1}, 813634145u},
      {"h7-one-list.png", 0, {0, 0, 0, 3}, 323996420u},
  };
  for (const PaintCase& c : cases) {
    Open(0);
    editor->SetListsIndex(c.listsIndex);
    Put(c.where[0], c.where[1], c.where[2], c.where[3]);
    // Installed after the cursor is placed, because the first key is there only on an existing
    // element.
    editor->InstallSoftKeys();
    editor->Paint();
    bar->Paint();
    const uint32_t hash = RootHash(desktop);
    EXPECT_EQ(DumpPng(desktop, c.name), "");
    EXPECT_EQ(hash, c.hash) << "picture: " << PicturePath(c.name);
    const int32_t w = listview::LIST_COLUMN_WIDTHS[c.listsIndex];
    const uint16_t ink = DesktopThemeColour(305);
    for (int32_t j = 0; j <= c.listsIndex; ++j) EXPECT_EQ(editor->GetPixel(50 + j * w, 120), ink) << c.name << j;
    // The end marker of L1 is off the page; with four lists, L3's (empty) is on its first row.
    if (c.listsIndex == 3) {
      // L3 is the third column, so its left edge is two column widths along; its first row starts
      // below the name line.
      const int32_t top = 20 + GetLineHeight(3);
      EXPECT_EQ(editor->GetPixel(51 + 2 * w + 5, top + 4), DesktopThemeColour(310));
    }
    EXPECT_NE(SoftKey::Label(bar->KeySet().keys[0]), nullptr);  // "Edit" on an existing element
    editor->Close(false);
    editor = nullptr;
  }
}

TEST_F(ListEdit, SavedStateIsTheByteRecordAndComesBack) {
  SetLength(1, 30);
  SetLength(2, 30);
  // The target counts lists from 1 and firstList from 0, so target 2 opens on index 1.
  core->editorTarget = 2;
  ASSERT_EQ(listview::ListEditViewOpen(nullptr), 1);
  editor = listview::ViewListEditor();
  ASSERT_EQ(editor->firstList, 1);  // target − 1
  EXPECT_EQ(editor->GetHelpTopic(), 1182);
  editor->SetListsIndex(1);
  editor->SetFontIndex(1);
  editor->visibleRows = 6;
  Put(1, 0, 4, 2);
  WindowEvent e = MakeTextEvent(u"12+x");
  editor->OnText(&e);
  line->SetEditLineCursor(2);
  uint32_t length = 0;
  const void* buffer = nullptr;
  listview::ListEditViewSave(nullptr, &length, &buffer);
  ASSERT_NE(buffer, nullptr);
  const std::string got(static_cast<const char*>(buffer), length);
  const std::string builder =
      "-c 'import struct,sys\n"
      "b = struct.pack(\"<12i\", -1, 8, 1, 4, 2, 0, 6, 1, 1, 1, 2, 0) + \"12+x\".encode(\"utf-16-le\") + b\"\\0\\0\"\n"
      "print(b.hex())'";
  std::string hex;
  for (unsigned char ch : got) {
    hex += "0123456789abcdef"[ch >> 4];
    hex += "0123456789abcdef"[ch & 15];
  }
  EXPECT_EQ(hex + "\n", PythonOutput(builder));
  listview::ListEditViewLeave(nullptr);
  // Leaving the view closes its editor, so the pointer is dropped before TearDown could close it
  // again.
  editor = nullptr;
  // Restoring sets every field but the first visible list and reopens the edit.
  core->editorTarget = 1;
  listview::ListEditViewRestore(nullptr, buffer, length);
  editor = listview::ViewListEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Where(), (std::vector<int32_t>{0, 0, 4, 2}));
  EXPECT_EQ(editor->listsIndex, 1);
  EXPECT_EQ(editor->fontIndex, 1);
  EXPECT_TRUE(editor->Editing());
  EXPECT_EQ(Utf8(LineText()), "12+x");
  EXPECT_EQ(line->CursorPosition(), 2);
  // A short or foreign record is refused.
  listview::ListEditState s;
  // Twenty bytes end inside the twelve integers, so no full record can be read.
  EXPECT_FALSE(listview::DecodeListEditState(static_cast<const uint8_t*>(buffer), 20, &s, nullptr, 0));
  // The saved buffer belongs to the caller and is freed only after the restore and the decode have
  // read it.
  MemFree(const_cast<void*>(buffer));
}

}  // namespace
