// The integer editor over a history entry's integer: its keys in both modes, typed digits, drags,
// the soft menu, storing with "OK" and leaving without, its rows against a Python model and its
// picture.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/memory.h"
#include "home/historyaccess.h"
#include "home/homeview.h"
#include "home/integereditor.h"
#include "home_fixture.h"
#include "tests/support/oracle.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "ui/fonts/fontengine.h"
#include "ui/menubar/menubar.h"

using namespace BaseMenu;

namespace {

constexpr uint8_t K_NEG = 27, K_PLUS = 50, K_MINUS = 45, K_ON = 46;
// The index is the digit's value minus ten, so index 5 types F. The codes skip 19, which is the
// Backspace key pressed in the first test.
constexpr uint8_t KEY_A_TO_F[] = {14, 15, 16, 17, 18, 20};
constexpr uint8_t KEY_1 = 42;

// The fixture holds one reference to the integer in slot_, and the editor is opened over the
// address of that member. A stored result therefore replaces slot_ itself, and the tests read it
// back from there.
class IntegerEditor : public HomeTest {
 protected:
  void TearDown() override {
    // The editor goes first, while the slot it was opened over still holds its value. After On or
    // OK there is no current editor, and delete accepts the null pointer.
    delete CurrentIntegerEditor();
    if (slot_) ValueRelease(slot_);
    slot_ = nullptr;
    HomeTest::TearDown();
  }
  CBase* Open(uint64_t bits, int32_t size, uint8_t base = 0) {
    // This lets a test open again in a loop. The previous editor has to be gone by then, because
    // the value in its slot is released here.
    if (slot_) ValueRelease(slot_);
    // The value goes in as two 32-bit halves, low half first: 0x1234ABCD5678 is passed as
    // 0xABCD5678 and 0x1234.
    slot_ = NewInteger(uint32_t(bits), uint32_t(bits >> 32), size, base);
    ValueAddRef(slot_);
    done_ = 0;
    CBase* e = CBase::Open(&slot_, [](Cwindow*, void* data) { ++*static_cast<int32_t*>(data); }, &done_);
    EXPECT_NE(e, nullptr);
    return e;
  }
  int32_t Press(CBase* e, uint8_t key) {
    WindowEvent k = Key(key);
    return e->OnKey(&k);
  }
  void Touch(CBase* e, uint32_t type, int32_t x, int32_t y) {
    WindowEvent t;
    t.type = type;
    t.words[0] = PackPoint(x, y);
    e->OnPointer(&t, 0);
  }
  void Type(CBase* e, const char16_t* text) {
    WindowEvent t = MakeTextEvent(text);
    e->OnText(&t);
  }
  CalcValue* slot_ = nullptr;
  int32_t done_ = 0;
};

TEST_F(IntegerEditor, TypedHexadecimalDigitsAreCutToTheSize) {
  CBase* e = Open(0, 8);
  e->ToggleEdit();
  Press(e, KEY_A_TO_F[5]);
  Press(e, KEY_A_TO_F[5]);
  // The value runs 0xF, 0xFF, 0xFF1, and the low eight bits of the last are 0xF1.
  Press(e, KEY_1);
  EXPECT_EQ(e->Bits(), 0xF1u);
  EXPECT_EQ(HexRowText(MaskToSize(e->Bits(), e->Size())), u"F1");
  // Backspace takes the digit before the cursor.
  Press(e, 19);
  EXPECT_EQ(e->Bits(), 0xFu);
}

// Plain arrows shift by one bit or resize by one, shifted ones by four: 0x10 becomes 0x8 or 0x1 to
// the right, and size 8 becomes 9 or 12. K_NEG is two's complement within the size, so 1 in 8 bits
// gives 256 - 1 = 255. Positive sizes stop at 1 and 64, negative ones at -1 and -63.
TEST_F(IntegerEditor, KeysWithEditModeOff) {
  struct Case {
    uint64_t bits;
    int32_t size;
    uint8_t key;
    uint64_t bitsAfter;
    int32_t sizeAfter;
  } cases[] = {
      {1, 8, K_NEG, 255, 8},
      {0x10, 8, KEY_RIGHT, 0x8, 8},
      {0x10, 8, KEY_LEFT, 0x20, 8},
      {0x10, 16, KEY_RIGHT + KEY_SHIFTED, 0x1, 16},
      {0x10, 16, KEY_LEFT + KEY_SHIFTED, 0x100, 16},
      {0x80, 8, KEY_LEFT, 0x00, 8},  // cut to the size
      {5, 8, KEY_UP, 5, 9},
      {5, 64, KEY_UP, 5, 64},
      {5, -63, KEY_UP, 5, -63},
      {1, 1, KEY_DOWN, 1, 1},       // never 0, which would be 64 bits
      {3, 3, KEY_SHIFT_DOWN, 1, 1},  // never across zero
      {0, -1, KEY_DOWN, 0, -1},
      {5, 8, KEY_SHIFT_UP, 5, 12},
  };
  for (const Case& c : cases) {
    CBase* e = Open(c.bits, c.size);
    Press(e, c.key);
    EXPECT_EQ(e->Bits(), c.bitsAfter) << int(c.key) << " on " << c.bits;
    EXPECT_EQ(e->Size(), c.sizeAfter) << int(c.key) << " on " << c.size;
    delete e;
  }
  CBase* e = Open(5, 8, 0);
  Press(e, K_PLUS);
  EXPECT_EQ(e->Base(), 1);
  Press(e, K_MINUS);
  // The second press steps below base 0 and wraps to 4.
  Press(e, K_MINUS);
  EXPECT_EQ(e->Base(), 4);
}

TEST_F(IntegerEditor, DragsShiftAndResize) {
  struct Case {
    int32_t dx, dy;
    uint64_t bits;
    int32_t size;
  } cases[] = {{35, 0, 0x80 >> 3, 16}, {9, 0, 0x80, 16}, {-20, 0, 0x80 << 2, 16}, {0, 16, 0x80, 18}, {0, -400, 0x80, 1}};
  for (const Case& c : cases) {
    CBase* e = Open(0x80, 16);
    Touch(e, EVENT_POINTER_DOWN, 50, 50);
    // For the drag the two numbers are distances, not a position: 35 pixels right shift three bits
    // right, 9 are too few for one bit, and 16 down add two to the size.
    Touch(e, EVENT_DRAG, c.dx, c.dy);
    EXPECT_EQ(e->Size(), c.size) << c.dx << "," << c.dy;
    EXPECT_EQ(e->Bits(), MaskToSize(c.bits, c.size)) << c.dx << "," << c.dy;
    delete e;
  }
}

TEST_F(IntegerEditor, MenuActions) {
  CBase* e = Open(5, 64);
  // A negative size marks a signed integer. Signed sizes end at 63, so 64 turns into -63, and
  // toggling back gives 63 rather than the original 64.
  e->ToggleSigned();
  EXPECT_EQ(e->Size(), -63);
  Press(e, KEY_UP);
  EXPECT_EQ(e->Size(), -63);
  e->ToggleSigned();
  EXPECT_EQ(e->Size(), 63);
  e->Complement();
  EXPECT_EQ(e->Bits(), MaskToSize(~uint64_t(5), 63));
  // Reset brings back both the bits and the size the editor was opened with, undoing the lost bit
  // of size as well.
  e->Reset();
  EXPECT_EQ(e->Bits(), 5u);
  EXPECT_EQ(e->Size(), 64);
  // The menu's "Edit" label follows the mode.
  const SoftKey* edit = MenuBar()->KeySet().keys[4];
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(std::u16string(SoftKey::Label(edit)), u"Edit");
  // The label is read again through the same key pointer, so it must be worked out on each call
  // and not fixed when the menu was installed.
  e->ToggleEdit();
  EXPECT_EQ(std::u16string(SoftKey::Label(edit)), u"Edit\u2022");
}

TEST_F(IntegerEditor, DigitsTypeOnlyInTheRowsThatTakeThem) {
  struct Case {
    int32_t row;
    uint64_t bits;
  } cases[] = {{0, 0x9}, {1, 9}, {2, 0}, {3, 0}};
  for (const Case& c : cases) {
    CBase* e = Open(0, 64);
    e->ToggleEdit();
    // With edit mode on, KEY_DOWN moves to the next row instead of changing the size. Rows 0 to 3
    // are hexadecimal, decimal and two binary ones, where a 9 is no digit and the value stays 0.
    for (int32_t i = 0; i < c.row; ++i) Press(e, KEY_DOWN);
    Type(e, u"9");
    EXPECT_EQ(e->Bits(), c.bits) << c.row;
    delete e;
  }
  // Letters type in the hexadecimal row, either case; other characters are skipped.
  CBase* e = Open(0, 64);
  e->ToggleEdit();
  Type(e, u"a-b c");
  EXPECT_EQ(e->Bits(), 0xABCu);
}

TEST_F(IntegerEditor, OnLeavesTheSlotAndOkStoresIntoItAndCallsBack) {
  // Taken before opening, since the editor installs its own soft keys and has to put this one back
  // when it closes.
  const SoftKey* before0 = MenuBar()->KeySet().keys[0];
  CBase* e = Open(7, 8);
  EXPECT_NE(MenuBar()->KeySet().keys[0], before0);
  CalcValue* before = slot_;
  Press(e, K_NEG);
  Press(e, K_ON);
  EXPECT_EQ(CurrentIntegerEditor(), nullptr);
  EXPECT_EQ(slot_, before);
  EXPECT_EQ(AsInteger(slot_)->bits, 7u);
  EXPECT_EQ(MenuBar()->KeySet().keys[0], before0);  // the soft keys from before
  EXPECT_EQ(done_, 0);
  e = Open(7, 8);
  // OK puts the working object itself into the slot, so the pointer is compared below as well as
  // the value. Negating 7 in 8 bits gives 256 - 7 = 249.
  const CalcValue* working = e->Working();
  Press(e, K_NEG);
  e->Accept();
  EXPECT_EQ(CurrentIntegerEditor(), nullptr);
  EXPECT_EQ(slot_, working);
  EXPECT_EQ(AsInteger(slot_)->bits, 249u);
  EXPECT_EQ(done_, 1);
}

TEST_F(IntegerEditor, ShiftMinusOnAHistoryIntegerEditsTheEntry) {
  HomeScreen::MutableHomeServices().openIntegerEditor = nullptr;  // the editor itself
  Enter(u"#FFh");
  std::u16string shown = Text(0);
  ASSERT_TRUE(list->Select(0, 1));
  desktop->SetFocus(list);
  list->ModeKey(HomeScreen::KS_MINUS, 0);
  CBase* e = CurrentIntegerEditor();
  ASSERT_NE(e, nullptr);
  // One bit to the right turns 0xFF into 0x7F, which must reach the history value and its shown
  // text.
  Press(e, KEY_RIGHT);
  e->Accept();
  EXPECT_EQ(AsInteger(HistoryValue(core.get(), 0, 0))->bits, 0x7Fu);
  EXPECT_NE(Text(0), shown);
  EXPECT_EQ(desktop->GetFocus(0), list);
}

TEST_F(IntegerEditor, RowsFollowThePythonModel) {
  std::mt19937_64 random(4242);
  const std::string file = PicturePath("h4-integer-rows.txt");
  std::ofstream out(file);
  std::vector<std::pair<uint64_t, int32_t>> cases;
  for (int32_t i = 0; i < 200; ++i) {
    // The random shift spreads the values over all lengths from 1 to 64 bits, and the sizes run
    // from -63 to 64, zero included. The fixed seed repeats the same cases on each run.
    const uint64_t bits = random() >> (random() % 64);
    const int32_t size = int32_t(random() % 128) - 63;
    cases.emplace_back(bits, size);
    out << std::hex << bits << std::dec << ' ' << size << '\n';
  }
  // Closing flushes the cases to disk before the script reads them.
  out.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/home/oracles/integer_rows.py", file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  for (const auto& [bits, size] : cases) {
    const uint64_t masked = MaskToSize(bits, size);
    const std::u16string rows[4] = {HexRowText(masked), DecimalRowText(masked), BinaryRowText(masked, true),
                                    BinaryRowText(masked, false)};
    // The script prints four lines for each case in the order of this array, so one line too many
    // or too few would shift all later comparisons.
    for (const std::u16string& row : rows) {
      std::string line;
      ASSERT_TRUE(std::getline(expected, line));
      EXPECT_EQ(Narrow(row), line) << std::hex << bits << std::dec << " size " << size;
    }
  }
}

TEST_F(IntegerEditor, Picture) {
  CBase* e = Open(0x1234ABCD5678ULL, 64, 4);
  // Pressed before edit mode is on, this shifts the value; the KEY_RIGHT after ToggleEdit acts in
  // edit mode.
  Press(e, KEY_LEFT);
  e->ToggleEdit();
  Press(e, KEY_RIGHT);
  e->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "h4-integer.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x6a5b1903u) << "picture: " << PicturePath("h4-integer.png");
  EXPECT_EQ(e->width, 36 * e->characterWidth + 24);
  EXPECT_EQ(e->x, (320 - e->width) / 2);
  // 9 lines of font 3, 3 of font 1 and 24 pixels, centred on the desktop.
  EXPECT_EQ(e->height, 9 * GetLineHeight(3) + 3 * GetLineHeight(1) + 24);
  EXPECT_EQ(e->y, (desktop->Height() - e->height) / 2);
}

}  // namespace
