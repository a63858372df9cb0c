// The terminal as programs and the CAS fill it and as a user scrolls it: its store against an
// independent model, its keys and touch on the virtual clock, and its painting.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/keyboard/keystate.h"
#include "core/startup/startupservices.h"
#include "home/commandline.h"
#include "home/terminal.h"
#include "home_fixture.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textline.h"
#include "ui/messagebox/messagebox.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr int32_t NARROW = 60;  // the store tests wrap at 55 pixels

class TerminalTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    core->persistent.fontSize = 0;  // the synthetic box font
    terminal = new CTerminal(desktop);
    core->terminal = terminal;
  }
  void TearDown() override {
    desktop->StopKeyRepeat();
    core->terminal = nullptr;
    delete terminal;
    HomeTest::TearDown();
  }
  int32_t KeyTo(uint8_t code) {
    WindowEvent e = Key(code);
    return terminal->OnKey(&e);
  }
  int32_t Pointer(uint32_t type, int32_t dy) {
    WindowEvent e;
    e.type = type;
    e.words[0] = PackPoint(100, 100);
    e.words[1] = PackPoint(0, dy);
    return terminal->OnPointer(&e, 0);
  }
  // Lines 0, 1, ... each "Ln" and a line feed, enough for several screens.
  void FillLines(int32_t n) {
    for (int32_t i = 0; i < n; ++i) terminal->Print(U16(("L" + std::to_string(i)).c_str()).c_str(), 1, 0);
  }
  CTerminal* terminal = nullptr;
};

std::string Hex(const std::u16string& s) {
  std::ostringstream out;
  for (size_t i = 0; i < s.size(); ++i) out << (i ? " " : "") << std::hex << unsigned(s[i]);
  return s.empty() ? "-" : out.str();
}

// Texts without spaces so that only the cut of a wide word and the line feeds end display lines.
std::u16string Piece(int32_t seed, int32_t length) {
  std::u16string s;
  for (int32_t i = 0; i < length; ++i) s.push_back(char16_t(u'!' + (seed * 7 + i * 13) % 90));
  return s;
}

TEST_F(TerminalTest, StoreAgainstTheModel) {
  terminal->SetGeometry(NARROW, 240, 0, 0);
  struct Op {
    bool print;
    int32_t newline;
    std::u16string text;
  };
  std::vector<Op> ops;
  for (int32_t i = 0; i < 20; ++i) ops.push_back({true, 1, Piece(i, 30)});
  for (int32_t i = 0; i < 300; ++i)
    ops.push_back({false, 0, std::u16string(1, i % 37 == 36 ? u'\n' : Piece(i, 1)[0])});
  ops.push_back({true, 1, Piece(99, 400)});
  ops.push_back({true, 0, Piece(5, 300)});
  ops.push_back({true, 1, Piece(6, 254)});
  const std::string file = testsupport::TempCaseFile("terminal-store");
  std::vector<std::u16string> got;
  {
    std::ofstream out(file);
    out << NARROW - TERMINAL_SCROLL_BAR_WIDTH << '\n';
    for (const Op& op : ops) {
      if (op.print) {
        terminal->Print(op.text.c_str(), op.newline, 0);
        out << "P " << op.newline << ' ' << Hex(op.text) << '\n';
      } else {
        terminal->PutChar(op.text[0]);
        out << "C " << Hex(op.text) << '\n';
      }
      const std::u16string now = terminal->Text();
      got.push_back(now);
      // At most 255 characters, the newest output whole at the end (or its end when it is longer).
      const std::u16string added = op.text.substr(op.text.size() > size_t(255 - op.newline)
                                                      ? op.text.size() - size_t(255 - op.newline)
                                                      : 0) +
                                   (op.newline ? u"\n" : u"");
      ASSERT_LE(now.size(), 255u);
      ASSERT_GE(now.size(), added.size());
      EXPECT_EQ(now.substr(now.size() - added.size()), added);
      EXPECT_FALSE(terminal->Hidden());
    }
  }
  EXPECT_EQ(got[ops.size() - 3], Piece(99, 400).substr(146) + u"\n");  // its last 254 and the newline
  testsupport::OracleResult r = testsupport::RunOracle("tests/home/oracles/terminal_store.py", file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  std::string line;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(std::getline(expected, line));
    EXPECT_EQ(Hex(got[i]), line) << "operation " << i;
  }
  std::remove(file.c_str());
}

TEST_F(TerminalTest, DropsWholeDisplayLinesOnly) {
  terminal->SetGeometry(NARROW, 240, 0, 0);
  for (int32_t i = 0; i < 40; ++i) {
    TextLine lines[256];
    const std::u16string old = terminal->Text();
    const int32_t n = terminal->DisplayLines(lines, 256);
    const int32_t newline = i % 3 != 0;
    const std::u16string piece = Piece(i, 17 + i % 13);
    terminal->Print(piece.c_str(), newline, 0);
    // What stays of the old text is empty or began one of its display lines.
    const std::u16string now = terminal->Text();
    const std::u16string kept = now.substr(0, now.size() - piece.size() - size_t(newline));
    bool atLineStart = kept.empty();
    for (int32_t k = 0; k < n; ++k) atLineStart |= old.substr(lines[k].offset) == kept;
    EXPECT_TRUE(atLineStart) << i;
  }
}

TEST_F(TerminalTest, PrintNeverAllocatesAndClearResetsTheScroll) {
  mirel::host::FailHeapAfter(0);
  FillLines(80);
  terminal->PutChar(u'x');
  mirel::host::FailHeapAfter(-1);
  EXPECT_FALSE(terminal->Text().empty());
  EXPECT_LE(terminal->Text().size(), 255u);
  terminal->firstLine = 3;
  terminal->endVisible = 0;
  terminal->Clear();
  EXPECT_EQ(terminal->Text(), u"");
  EXPECT_EQ(terminal->firstLine, 0);
  EXPECT_EQ(terminal->endVisible, 1);
  // The old names: line count = first line, word 0 = end visible, word 1 = first line.
  terminal->SetLineCount(2);
  EXPECT_EQ(terminal->LineCount(), 2);
  EXPECT_EQ(terminal->ScrollWord(0), 1);
  EXPECT_EQ(terminal->ScrollWord(1), 2);
}

TEST_F(TerminalTest, HomeFillsTheOutputEntries) {
  StartupServices saved = Startup();
  InstallHomeStartup();
  const StartupServices& s = Startup();
  ASSERT_NE(s.terminalAppendChar, nullptr);
  ASSERT_NE(s.terminalClear, nullptr);
  s.terminalAppendChar(terminal, u'é');
  EXPECT_EQ(terminal->Text(), u"é");
  s.terminalClear(terminal);
  EXPECT_EQ(terminal->Text(), u"");
  s.terminalAppendChar(nullptr, u'x');  // no terminal yet: nothing happens
  *MutableStartupServices() = saved;
  // A new message box hides the shown terminal and takes the focus.
  desktop->SetFocus(list);
  terminal->Print(u"out", 1, 0);
  ASSERT_FALSE(terminal->Hidden());
  CMessageBox* box = ShowMessageBox(5, nullptr, nullptr, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(terminal->Hidden());
  EXPECT_EQ(desktop->GetFocus(0), box);
}

TEST_F(TerminalTest, KeysScrollClearAndLeave) {
  desktop->SetFocus(list);
  FillLines(60);  // 255 characters of short lines: more than a screen
  EXPECT_EQ(desktop->GetFocus(0), terminal);
  const int32_t total = terminal->DisplayLineCount();
  const int32_t rows = terminal->RowsShown();
  ASSERT_GT(total, rows);
  struct Case {
    int32_t firstBefore;
    uint8_t key;
    int32_t firstAfter;
  } cases[] = {
      {0, KEY_UP, 0},
      {5, KEY_UP, 4},
      {0, KEY_DOWN, 1},
      {total - rows, KEY_DOWN, total - rows},  // the end is visible: nothing moves
      {7, KEY_SHIFT_UP, 0},
      {0, KEY_SHIFT_DOWN, total - rows},
  };
  for (const Case& c : cases) {
    terminal->firstLine = c.firstBefore;
    EXPECT_EQ(KeyTo(c.key), 1);
    desktop->StopKeyRepeat();
    EXPECT_EQ(terminal->firstLine, c.firstAfter) << int(c.key) << " from " << c.firstBefore;
    EXPECT_EQ(terminal->endVisible, c.firstAfter + rows >= total ? 1 : 0);
    EXPECT_FALSE(terminal->Hidden());
  }
  for (uint8_t key : {uint8_t(19), uint8_t(70)}) {
    terminal->Print(u"again", 1, 0);
    terminal->firstLine = 2;
    EXPECT_EQ(KeyTo(key), 1);
    EXPECT_EQ(terminal->Text(), u"");
    EXPECT_EQ(terminal->firstLine, 0);
    EXPECT_FALSE(terminal->Hidden());
  }
  // A letter key hides it and gives the focus back to the list.
  EXPECT_EQ(KeyTo(14), 1);
  EXPECT_TRUE(terminal->Hidden());
  EXPECT_EQ(desktop->GetFocus(0), list);
}

TEST_F(TerminalTest, HeldDownRepeatsUntilTheEndIsVisible) {
  FillLines(60);
  terminal->firstLine = 0;  // scrolled back to the start
  const int32_t last = terminal->DisplayLineCount() - terminal->RowsShown();
  ASSERT_GT(last, 2);
  MarkKeyHeld(int32_t(KeyBitIndex(KEY_DOWN)));
  EXPECT_EQ(KeyTo(KEY_DOWN), 1);
  EXPECT_EQ(terminal->firstLine, 1);
  Advance(REPEAT_FIRST_MS);
  EXPECT_EQ(terminal->firstLine, 2);
  for (int32_t i = 0; i < last + 5; ++i) Advance(REPEAT_NEXT_MS);
  EXPECT_EQ(terminal->firstLine, last);
  EXPECT_EQ(terminal->endVisible, 1);
  Advance(REPEAT_NEXT_MS);
  EXPECT_EQ(terminal->firstLine, last);
  MarkKeyReleased(int32_t(KeyBitIndex(KEY_DOWN)));
}

// New output shows the newest line whole while the end is on screen; scrolled back, the lines
// shown stay, each dropped line taking the first shown one step up.
TEST_F(TerminalTest, NewOutputShowsTheEndUnlessScrolledBack) {
  FillLines(30);
  const int32_t whole = terminal->height / terminal->LineHeight();
  EXPECT_EQ(terminal->firstLine, terminal->DisplayLineCount() - whole);
  EXPECT_EQ(terminal->endVisible, 1);
  FillLines(60);  // the store is full: every print drops lines from the top
  EXPECT_EQ(terminal->firstLine, terminal->DisplayLineCount() - whole);
  terminal->firstLine = 20;
  terminal->endVisible = 0;
  const int32_t before = terminal->DisplayLineCount();
  terminal->Print(u"L99", 1, 0);  // drops one line ("L.." and its line feed)
  EXPECT_EQ(terminal->DisplayLineCount(), before);
  EXPECT_EQ(terminal->firstLine, 19);
  EXPECT_EQ(terminal->endVisible, 0);
  terminal->Clear();
  FillLines(3);
  EXPECT_EQ(terminal->firstLine, 0);
}

TEST_F(TerminalTest, DraggingScrollsByWholeLines) {
  FillLines(60);
  const int32_t lh = terminal->LineHeight();
  const int32_t last = terminal->DisplayLineCount() - 1;
  auto tenths = [lh](int32_t t) { return lh * t / 10; };
  struct Case {
    int32_t start, dy, first;
  } cases[] = {
      {5, tenths(14), 4}, {5, tenths(16), 3}, {5, -tenths(16), 7},
      {1, tenths(36), 0},  // never before line 0
      {last - 1, -tenths(50), last},  // never past the last line
  };
  for (const Case& c : cases) {
    terminal->firstLine = c.start;
    EXPECT_EQ(Pointer(EVENT_POINTER_DOWN, 0), 1);
    EXPECT_EQ(Pointer(EVENT_DRAG, c.dy), 1);
    EXPECT_EQ(terminal->firstLine, c.first) << c.start << " by " << c.dy;
  }
  EXPECT_EQ(Pointer(EVENT_TAP, 0), 0);
}

TEST_F(TerminalTest, PaintsRowsAndTheScrollBar) {
  terminal->Print(u"Hello", 1, 0);
  terminal->Print(u"1234", 1, 1);
  std::vector<uint16_t> px = RootPixels(desktop);
  auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * 320 + size_t(x)]; };
  const int32_t lh = terminal->LineHeight();
  EXPECT_EQ(terminal->endVisible, 1);
  // Background rows, ink in the first glyph's box ('H' is a box of advance 2 + 72 % 4 = 2).
  EXPECT_EQ(at(0, 3), GetThemeTextColour());
  EXPECT_EQ(at(319, 3), GetThemeColor());  // no scroll bar
  EXPECT_EQ(at(100, lh * 3), GetThemeColor());
  EXPECT_EQ(DumpPng(desktop, "h5-terminal-short.png"), "");
  EXPECT_EQ(RootHash(desktop), 0xa389bf24u) << "picture: " << PicturePath("h5-terminal-short.png");

  terminal->Clear();
  for (int32_t i = 0; i < 40; ++i) terminal->Print(Piece(i, 5).c_str(), 1, 0);
  const int32_t total = terminal->DisplayLineCount();
  terminal->firstLine = (total - terminal->RowsShown()) / 2;
  terminal->update();
  EXPECT_EQ(terminal->endVisible, 0);
  px = RootPixels(desktop);
  int32_t strip = 0;
  for (int32_t y = 0; y < 240; ++y) strip += at(319, y) == GetThemeTextColour();
  EXPECT_GT(strip, 200);  // the bar's outline runs down the right edge
  EXPECT_EQ(DumpPng(desktop, "h5-terminal.png"), "");
  EXPECT_EQ(RootHash(desktop), 0x0db82b30u) << "picture: " << PicturePath("h5-terminal.png");
}

}  // namespace
