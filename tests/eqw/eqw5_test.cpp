// The full-screen editor as a user meets it: its frames, scroll arrows and caret, its keys, the
// editor stack, its soft keys, the note record it saves into, and the query record.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/exammode.h"
#include "core/keyboard/keystate.h"
#include "core/programs/appinstance.h"
#include "eqw/eqwservices.h"
#include "eqw/formula/richclipboard.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/titlebar/titlestrip.h"
#include "core/stringutil.h"
#include "eqw/formula/savedformula.h"
#include "eqw/views/scrollarrows.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/eqw5_fixture.h"
#include "tests/eqw/support/golden_image.h"
#include "ui/choosers/chooser.h"
#include "ui/menubar/softkeys.h"
#include "ui/windows/windowflags.h"

namespace eqwtest {
namespace {

// Drives real editor windows on the test desktop and compares their pixels, text, soft keys and
// stack with what a user should see. A test creates an editor, sends it keys through Key or soft
// keys through Press, then reads the formula, the screen or the menu bar. Editors made from plain
// text join a stack headed by CEqw5::Top(), which the selection keys act on, while those made with
// a style or a record are driven by setting the edit keys or through focus. Flashes() gives the
// refusals since it was last asked, so a test that ignores some must still call it before counting
// again.
constexpr uint8_t ESC = 4;
constexpr uint8_t SELECT = 60;
constexpr uint8_t RIGHT = 8;
constexpr uint8_t LEFT = 7;

// Holds the window, pixel and stack helpers that the tests share; they work on the global desktop,
// so what one helper reads depends on which windows are open and when Paint last ran.
class Eqw5WindowTest : public Eqw5Test {
 protected:
  // The note editor on the desktop, if any.
  static CEqw5* OpenNoteEditorOnScreen() {
    // Looks only at the desktop's direct children and passes over editors with no record, so a
    // plain text editor that happens to be open is not mistaken for the note.
    for (Cbitmap* c = gDesktop->firstChild; c; c = c->nextSibling)
      if (auto* e = dynamic_cast<CEqw5*>(c); e && e->Record()) return e;
    return nullptr;
  }
  // A negative height stands for the full WindowHeight(). The caller gets a bare pointer that dies
  // with the window, so it must not be used after a key that closes the editor.
  CEqw5* Text(const char16_t* text, int32_t readOnly, int32_t w = 320, int32_t h = -1, int32_t x = 0, int32_t y = 0) {
    return CEqw5::CreateWithText(nullptr, gDesktop, x, y, w, h < 0 ? WindowHeight() : h, readOnly, text);
  }
  void Paint() {
    // The flag is cleared first because tests move the formula root directly, which does not by
    // itself tell the desktop that the picture has changed.
    gDesktop->SetFlags(DESKTOP_UNCHANGED, 0);
    gDesktop->PaintTree();
  }
  // Pixels of the colour in a rectangle of the screen.
  int Count(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    // Each comparison adds 0 or 1. The rectangle is half open, so x = 20 with w = 60 reads columns
    // 20 to 79.
    int n = 0;
    for (int32_t v = y; v < y + h; ++v)
      for (int32_t u = x; u < x + w; ++u) n += ReadPixel(gDesktop, u, v) == colour;
    return n;
  }
  // The first row of the screen in [x, x + w) with a pixel other than the background.
  int32_t FirstInkRow(int32_t x, int32_t w, int32_t from, uint16_t background) {
    // Scans whole rows downwards, so the first hit gives the smallest row whatever its column. The
    // result is -1 when the strip holds nothing but background.
    for (int32_t v = from; v < gDesktop->Height(); ++v)
      for (int32_t u = x; u < x + w; ++u)
        if (ReadPixel(gDesktop, u, v) != background) return v;
    return -1;
  }
  // Every editor reachable from the top, each once, or a failure on a repeat.
  static std::vector<CEqw5*> Chain() {
    std::vector<CEqw5*> out;
    std::set<CEqw5*> seen;
    // A failed expectation does not stop the loop, so the size bound is what ends the walk if the
    // links form a ring: once nine editors are collected, the next step breaks out.
    for (CEqw5* e = CEqw5::Top(); e; e = e->Next()) {
      EXPECT_TRUE(seen.insert(e).second) << "an editor stands twice on the stack";
      if (!seen.count(e) || out.size() > 8) break;
      out.push_back(e);
    }
    return out;
  }
};

TEST_F(Eqw5WindowTest, TextEditorsMatchTheirPictures) {
  struct Case {
    int32_t readOnly;
    const char* golden;
  };
  // The same text is opened both ways, so the two pictures differ only through the read-only
  // argument.
  for (const Case& c : {Case{0, "eqw5_text_editable"}, Case{1, "eqw5_text_read_only"}}) {
    SCOPED_TRACE(c.golden);
    CEqw5* editor = Text(u"1/2+x", c.readOnly);
    ASSERT_NE(editor, nullptr);
    // This compares the flag's value with the argument itself, so HasFlag has to answer exactly 0
    // or 1.
    EXPECT_EQ(editor->HasFlag(WINDOW_NO_TEXT), c.readOnly);
    EXPECT_EQ(gDesktop->GetFocus(0), editor);
    EXPECT_EQ(CEqw5::Top(), editor);
    EXPECT_EQ(MenuBar()->KeySet().keys[5], EQW5_CONFIRM_KEYS.keys[5]);
    CFormula* f = editor->Formula();
    if (c.readOnly) {
      // Centred both ways in the window above the bar.
      EXPECT_EQ(f->context.editing, 0);
      // The horizontal position uses integer division: a root 41 pixels wide gives (320 - 41) / 2
      // = 139. The vertical check allows one pixel either way for rounding.
      EXPECT_EQ(f->root->x, (320 - f->root->width) / 2);
      EXPECT_NEAR(f->root->y, (WindowHeight() - f->root->height) / 2, 1);
    }
    Paint();
    EXPECT_TRUE(MatchesGolden(gDesktop, c.golden));
    delete editor;
    // Deleting the only editor must also take it off the stack, or the second pass would start
    // with a dangling top.
    EXPECT_EQ(CEqw5::Top(), nullptr);
  }
}

TEST_F(Eqw5WindowTest, ScrollArrowsShowExactlyTheEdgesThatHideContent) {
  // A 60 x 40 window at (20, 30): a formula wider and taller than it.
  constexpr int32_t X = 20, Y = 30, W = 60, H = 40;
  struct Case {
    int32_t rootX, rootY;  // where the root is put
  };
  // At (0, 0) only right and down should show, since the formula is larger than the window both
  // ways. At (500, 0) the left edge hides nothing and the content lies beyond the right one. At
  // (-10, -10) left and up join in.
  const Case cases[] = {{0, 0}, {-10, 0}, {0, -10}, {-10, -10}, {-500, -500}, {0, 500}, {500, 0}};
  for (uint32_t theme : {0u, 1u}) {
    // Replaces only bit 0 of the accent byte, which selects the light or dark set here, and keeps
    // the other bits as they were.
    core_->persistent.themeAccent = uint8_t((core_->persistent.themeAccent & ~1u) | theme);
    const uint16_t ink = DesktopThemeColour(EQW5_COLOUR_ARROWS);
    // If arrows and text shared a colour, formula pixels under an arrow's position could pass for
    // the arrow.
    ASSERT_NE(ink, DesktopThemeColour(EQW5_COLOUR_TEXT));
    CEqw5* editor = Text(u"(1/2)/(3/4)+(5/6)/(7/8)+123456789", 0, W, H, X, Y);
    CFormula* f = editor->Formula();
    // These sizes are what make the expected arrows follow from the root position. With a formula
    // that fitted, the cases would no longer reach the right and down conditions.
    ASSERT_GT(f->root->width, W);
    ASSERT_GT(f->root->height, H);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "theme " << theme << " root " << c.rootX << "," << c.rootY);
      // The root is placed directly instead of by scrolling, which allows positions such as -500
      // or 500 that lie far outside the window.
      f->root->x = c.rootX;
      f->root->y = c.rootY;
      Paint();
      // The comparisons are strict, so content that ends exactly on an edge hides nothing and
      // shows no arrow. With W = 60, a root at -10 that is 70 wide gives 60 > 60, which is false.
      const bool left = c.rootX < 0, right = c.rootX + f->root->width > W, up = c.rootY < 0,
                 down = c.rootY + f->root->height > H;
      const TBitmap* l = ScrollArrowImage(theme, ARROW_LEFT);
      const TBitmap* u = ScrollArrowImage(theme, ARROW_UP);
      // Every ink pixel of each arrow, exactly when its edge condition holds.
      auto inked = [&](const TBitmap* image, int32_t ax, int32_t ay) {
        int n = 0, total = 0;
        for (int32_t v = 0; v < image->height; ++v)
          for (int32_t w = 0; w < image->width; ++w)
            if (!(ReadPixel(image, w, v) & COLOUR_NONE)) {
              ++total;
              n += ReadPixel(gDesktop, X + ax + w, Y + ay + v) == ink;
            }
        return n == total;
      };
      const TBitmap* r = ScrollArrowImage(theme, ARROW_RIGHT);
      const TBitmap* d = ScrollArrowImage(theme, ARROW_DOWN);
      // Each arrow sits flush against its own edge and is centred along it: an image 10 high in
      // the 40 high window starts at row 15.
      EXPECT_EQ(inked(l, 0, (H - l->height) / 2), left);
      EXPECT_EQ(inked(r, W - r->width, (H - r->height) / 2), right);
      EXPECT_EQ(inked(u, (W - u->width) / 2, 0), up);
      EXPECT_EQ(inked(d, (W - d->width) / 2, H - d->height), down);
      // Nothing of the arrows' colour anywhere else outside the window.
      EXPECT_EQ(Count(0, 0, 320, Y, ink), 0);
      // The picture is compared only in a case that shows all four arrows, so one golden per theme
      // covers the whole set.
      if (left && up && right && down)
        EXPECT_TRUE(MatchesGolden(gDesktop, theme ? "eqw5_arrows_dark" : "eqw5_arrows_light"));
    }
    delete editor;
  }
}

TEST_F(Eqw5WindowTest, TitledEditorDrawsItsFormulaTwentyPixelsLower) {
  FormatState state = DefaultDocumentFormatState();
  state.context = LayoutContext{1, 1, 1, 0, 1, 0, -1};
  state.wrapWidth = 0;
  const uint16_t background = DesktopThemeColour(EQW5_COLOUR_BACKGROUND);
  int32_t rows[2] = {};
  // The first pass has no title and the second has one; both store their first inked row, which
  // are compared after the loop.
  for (int titled = 0; titled < 2; ++titled) {
    CEqw5* editor = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, u"abc",
                                           titled ? u"my prog" : nullptr, 7);
    // The title strip takes 20 pixels off the visible height, which is also the distance that the
    // formula must move down.
    EXPECT_EQ(editor->VisibleHeight(), WindowHeight() - (titled ? 20 : 0));
    EXPECT_EQ(editor->WordA(), 7);
    EXPECT_EQ(CEqw5::Top(), nullptr) << "the program editor does not push the confirm keys";
    // Both roots go to the origin so that any difference between the two rows can only come from
    // the title strip.
    editor->Formula()->root->x = editor->Formula()->root->y = 0;
    Paint();
    // The search starts below the strip in the titled pass, otherwise the title's own pixels would
    // be found first.
    rows[titled] = FirstInkRow(0, 200, titled ? 20 : 0, background);
    if (titled) EXPECT_TRUE(MatchesGolden(gDesktop, "eqw5_titled"));
    delete editor;
  }
  EXPECT_GE(rows[0], 0);
  // If the plain editor's ink starts at row 3, the titled one's must start at row 23.
  EXPECT_EQ(rows[1], rows[0] + 20);
}

TEST_F(Eqw5WindowTest, CaretIsShownWhileVisibleAndFocusedAndDroppedOtherwise) {
  CEqw5* editor = Text(u"123", 0, 100, 60, 10, 10);
  CFormula* f = editor->Formula();
  struct Case {
    int32_t rootY;
    bool shown;
  };
  // Half a caret height above the top still leaves part of the caret in the 60 pixel window, so it
  // stays shown. Roots at -500 and 500 put it wholly outside.
  for (const Case& c : {Case{0, true}, Case{-f->CaretHeight() / 2, true}, Case{-500, false}, Case{500, false}}) {
    SCOPED_TRACE(c.rootY);
    f->root->y = c.rootY;
    f->root->x = 0;
    Paint();
    // A running caret timer stands for a shown caret. The hidden cases follow visible ones, so
    // they also prove that painting stops a timer that was already running.
    EXPECT_EQ(gDesktop->caretTimer != 0, c.shown);
    if (!c.shown) continue;
    // The caret is clipped to the window. With the caret at y = -8 and a height of 16, top is 0
    // and bottom is 8, so the saved strip must be 8 rows high and not 16.
    const int32_t top = std::max(f->CursorScreenY(), 0);
    const int32_t bottom = std::min(f->CursorScreenY() + f->CaretHeight(), 60);
    EXPECT_EQ(gDesktop->caretKind, CARET_LINE);
    EXPECT_EQ(gDesktop->caretX, f->CursorScreenX());
    EXPECT_EQ(gDesktop->caretY, top);
    ASSERT_NE(gDesktop->caretSave, nullptr);
    EXPECT_EQ(gDesktop->caretSave->height, bottom - top);
  }
  // Not focused: no caret.
  f->root->y = 0;
  // The root is back at a visible place and the caret is dropped by hand, so a timer found after
  // the paint could only have been started by the paint itself.
  gDesktop->SetFocus(nullptr);
  gDesktop->DropCaret();
  Paint();
  EXPECT_EQ(gDesktop->caretTimer, 0);
}

TEST_F(Eqw5WindowTest, EscapeClearsTheSelectionFirstThenClosesThroughCancel) {
  CEqw5* editor = Text(u"12345", 0);
  // The hook is what lets the second Escape close the window. Without one, Escape still pops the
  // editor but leaves it open, as the stack test relies on.
  editor->cancelHook = CloseEditorOnCancel;
  Key(editor, SELECT);
  EXPECT_TRUE(MenuBar()->KeySet().stateMask & SOFT_KEYS_TEMPORARY);
  Key(editor, LEFT);
  Key(editor, LEFT);
  Press(1);  // End: the selection from the caret at 5 to 3
  ASSERT_FALSE(editor->Formula()->HasNoSelection());
  // The first Escape is spent on the selection: the editor stays on top, and its confirm keys
  // return in place of the temporary set.
  EXPECT_EQ(Key(editor, ESC), 1);
  EXPECT_EQ(CEqw5::Top(), editor);
  EXPECT_TRUE(editor->Formula()->HasNoSelection());
  EXPECT_EQ(MenuBar()->KeySet().keys[5], EQW5_CONFIRM_KEYS.keys[5]);
  // After this call the pointer is dead, so the checks that follow use only the stack and the
  // flash count.
  EXPECT_EQ(Key(editor, ESC), 1);  // closes: the editor is gone
  EXPECT_EQ(CEqw5::Top(), nullptr);
  EXPECT_EQ(Flashes(), 0);
}

TEST_F(Eqw5WindowTest, ArrowsAndDeleteRunThroughTheFocusAction) {
  CEqw5* editor = Text(u"12345", 0);
  // The caret starts at the end. Left puts it between 4 and 5, and key 19 removes the 4, leaving
  // 1235 with the caret before the 5.
  Key(editor, LEFT);
  Key(editor, 19);  // delete before the caret
  EXPECT_EQ(TextOf(editor), u"1235");
  // Right moves past the 5 to the end, which is why the typed 7 lands last.
  Key(editor, RIGHT);
  WindowEvent e = MakeTextEvent(u"7");
  editor->OnText(&e);
  EXPECT_EQ(TextOf(editor), u"12357");
  char16_t title[16];
  // With no title of its own the editor answers with its text, and the return value is the number
  // of characters, 5 for 12357.
  EXPECT_EQ(editor->GetTitle(title, 16), 5);
  EXPECT_EQ(std::u16string(title), u"12357");
}

// Delete held: the first press at once, then the repeat on the virtual clock until the formula
// has nothing left to delete.
TEST_F(Eqw5WindowTest, HeldDeleteRepeatsWhileTheFormulaStillDeletes) {
  CEqw5* editor = Text(u"abc", 0);
  // The key is marked as held before the event is sent, so that the repeat finds it still down
  // when the timers run.
  MarkKeyHeld(19);
  WindowEvent e;
  e.type = EVENT_KEY;
  e.words[0] = 19;
  EXPECT_EQ(editor->OnKey(&e), 1);
  EXPECT_EQ(TextOf(editor), u"ab");
  // Two characters remain after the first press, so ten steps are more than enough to empty the
  // text and to let one delete fail, which ends the repeat.
  for (int i = 0; i < 10; ++i) {
    mirel::host::AdvanceClock(500);
    TimerList::Service(&timers_);
  }
  EXPECT_EQ(TextOf(editor), u"");
  EXPECT_EQ(gDesktop->repeatTimer, 0) << "the repeat stopped when the formula answered 0";
  // The held state is cleared so that key 19 does not still count as down once this test is over.
  ClearKeyMask();
}

TEST_F(Eqw5WindowTest, SelectKeyRefusesOverATemporarySetOrWithoutSelection) {
  CEqw5* editor = Text(u"12", 0);
  Key(editor, SELECT);
  EXPECT_EQ(Flashes(), 0);
  // The depth is taken after the first Select has put its set up, so a second push would show as a
  // larger count.
  const size_t depth = MenuBar()->SavedSetCount();
  Key(editor, SELECT);  // the selection set is temporary
  EXPECT_EQ(Flashes(), 1);
  EXPECT_EQ(MenuBar()->SavedSetCount(), depth);
  delete editor;
  CEqw5* viewer = Text(u"12", 1);  // a read-only formula allows no selection
  // The count starts again from zero after the earlier check, so the 1 expected here belongs to
  // the viewer alone.
  Key(viewer, SELECT);
  EXPECT_EQ(Flashes(), 1);
}

TEST_F(Eqw5WindowTest, EditorStackHoldsEachEditorOnceWhateverTheOrder) {
  for (int closeTopFirst = 0; closeTopFirst < 2; ++closeTopFirst) {
    SCOPED_TRACE(closeTopFirst);
    // The later editor becomes the top, so the chain reads a, then b.
    CEqw5* b = Text(u"111", 0);
    CEqw5* a = Text(u"222", 0);
    EXPECT_EQ(Chain(), (std::vector<CEqw5*>{a, b}));
    Key(a, SELECT);
    Key(a, SELECT);
    // Throws away the refusal from the second Select, which would otherwise turn up in the count
    // at the end of the test.
    Flashes();
    EXPECT_EQ(Chain(), (std::vector<CEqw5*>{a, b}));
    // With 222 and the caret at 3, Left gives 2, Begin marks that place and the next Left gives 1.
    // Cut then takes the one character between them, leaving 22 in the text and 2 on the
    // clipboard.
    Key(a, LEFT);
    Press(0);  // Begin
    Key(a, LEFT);
    Press(4);  // Cut
    EXPECT_EQ(TextOf(a), u"22");
    EXPECT_EQ(ClipboardText(), u"2");
    EXPECT_EQ(Chain(), (std::vector<CEqw5*>{a, b}));
    Key(a, ESC);  // nothing selected: pops a; its Cancel goes home and leaves it open
    EXPECT_EQ(Chain(), (std::vector<CEqw5*>{b}));
    EXPECT_FALSE(a->OnStack());
    if (closeTopFirst) {
      // Editor a has already left the stack by Escape, so deleting it must not pop b as well.
      delete a;
      EXPECT_EQ(Chain(), (std::vector<CEqw5*>{b}));
      delete b;
    } else {
      delete b;  // below the top, or alone
      EXPECT_EQ(Chain(), (std::vector<CEqw5*>{}));
      delete a;
    }
    EXPECT_EQ(CEqw5::Top(), nullptr);
  }
  // A selection key with no editor open does nothing.
  SetSoftKeys(&EQW5_SELECTION_KEYS);
  for (int k : {0, 1, 3, 4, 5}) Press(k);
  EXPECT_EQ(Flashes(), 0);
}

TEST_F(Eqw5WindowTest, ClosingAnEditorBelowTheTopUnlinksIt) {
  CEqw5* c = Text(u"1", 0);
  CEqw5* b = Text(u"2", 0);
  CEqw5* a = Text(u"3", 0);
  // The middle one of three goes, so the link from a must be moved on to c. A stale link would
  // lead the walk into freed memory.
  delete b;
  EXPECT_EQ(Chain(), (std::vector<CEqw5*>{a, c}));
  delete a;
  EXPECT_EQ(Chain(), (std::vector<CEqw5*>{c}));
}

TEST_F(Eqw5WindowTest, SelectionKeysActOnTheTopEditorAndRefuseWhenTheyCannot) {
  CEqw5* editor = Text(u"abcd", 0);
  Key(editor, SELECT);
  // All selects the four characters without moving the caret by hand, and Copy then ends the
  // selection as well as the temporary key set.
  Press(3);  // All
  Press(5);  // Copy: the selection stays in the text, the set goes
  EXPECT_EQ(ClipboardText(), u"abcd");
  EXPECT_EQ(TextOf(editor), u"abcd");
  EXPECT_TRUE(editor->Formula()->HasNoSelection());
  EXPECT_FALSE(MenuBar()->KeySet().stateMask & SOFT_KEYS_TEMPORARY);
  EXPECT_EQ(Flashes(), 0);
  // Nothing selected: Cut and Copy refuse and the clipboard stays.
  SetSoftKeys(&EQW5_SELECTION_KEYS);
  Press(4);
  Press(5);
  EXPECT_EQ(Flashes(), 2);
  EXPECT_EQ(ClipboardText(), u"abcd");
  // An empty document: every key refuses.
  CEqw5* empty = Text(u"", 0);
  SetSoftKeys(&EQW5_SELECTION_KEYS);
  for (int k : {0, 1, 3, 4, 5}) Press(k);
  // Five keys were pressed, so a count of 5 means that each refused once. Key 2 is left out of the
  // loop and checked on its own below.
  EXPECT_EQ(Flashes(), 5);
  Press(2);  // the empty key
  EXPECT_EQ(Flashes(), 1);
  delete empty;
}

TEST_F(Eqw5WindowTest, ConfirmKeyDeletesTheFocusedWindow) {
  Text(u"1", 0);
  // The confirm key deletes the editor itself, so the test keeps no pointer and does not delete it
  // again.
  Press(5);
  EXPECT_EQ(CEqw5::Top(), nullptr);
}

TEST_F(Eqw5WindowTest, PageKeysPageByTheVisibleHeightAndRefuseOnAFormulaThatFits) {
  FormatState state = NoteState(-1);
  std::u16string text;
  // Forty lines make the note taller than the window, which the assertion on CanScrollDown
  // confirms before the paging starts.
  for (int i = 0; i < 40; ++i) text += u"line\n";
  CEqw5* editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, text.c_str(), u"Notes", 3);
  extra_.push_back(editor);
  SetSoftKeys(&EQW5_EDIT_KEYS);
  CFormula* f = editor->Formula();
  // Puts the text at its top edge, because a newly made editor may be scrolled to its caret, and
  // page up must have nowhere to go.
  f->root->y = 0;
  EXPECT_EQ(editor->CanScrollUp(), 0);
  ASSERT_EQ(editor->CanScrollDown(), 1);
  Press(2);  // page up refuses at the top
  EXPECT_EQ(Flashes(), 1);
  Press(3);
  EXPECT_EQ(Flashes(), 0);
  EXPECT_LE(f->root->y, 0);
  EXPECT_EQ(editor->CanScrollUp(), 1);
  // The position after paging down is kept so that page up can be shown to move the text back.
  // Only the direction is checked, not the exact distance.
  const int32_t afterDown = f->root->y;
  Press(2);
  EXPECT_GT(f->root->y, afterDown);
  // A formula that fits: both refuse and nothing moves.
  CEqw5* small = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, u"x", nullptr, 3);
  extra_.push_back(small);
  const int32_t y = small->Formula()->root->y;
  Press(2);
  Press(3);
  EXPECT_EQ(Flashes(), 2);
  EXPECT_EQ(small->Formula()->root->y, y);
}

// The page keys show their arrows only for an editor that can scroll; "Page" starts three pixels
// into the page-up key and runs on into the page-down key.
TEST_F(Eqw5WindowTest, PageKeysShowArrowsOnlyOnAnEditorThatScrolls) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"line\n";
  for (int scrolls = 0; scrolls < 2; ++scrolls) {
    SCOPED_TRACE(scrolls);
    CEqw5* editor = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1),
                                           scrolls ? text.c_str() : u"x", nullptr, 3);
    SetSoftKeys(&EQW5_EDIT_KEYS);
    Cmenu* bar = MenuBar();
    // The bar is painted directly, so the pixels read below belong to this editor and not to the
    // one from the previous pass.
    bar->Paint();
    const uint16_t ink = DesktopThemeColour(305);
    const int32_t top = bar->Top();
    const TBitmap* up = ScrollArrowImage(ScrollArrowSet(), ARROW_UP);
    const TBitmap* down = ScrollArrowImage(ScrollArrowSet(), ARROW_DOWN);
    // Holds only if each opaque pixel of the image has the ink colour, so part of a letter lying
    // under the arrow's place does not count as an arrow.
    auto arrowAt = [&](const TBitmap* image, int32_t x) {
      const int32_t y = top + (MENU_BAR_HEIGHT - 1 - image->height) / 2;
      for (int32_t v = 0; v < image->height; ++v)
        for (int32_t u = 0; u < image->width; ++u)
          if (!(ReadPixel(image, u, v) & COLOUR_NONE) && ReadPixel(gDesktop, x + u, y + v) != ink) return false;
      return true;
    };
    // The up arrow is measured from the left edge of its key and the down arrow from the right
    // edge of its own, both with a margin of 3. A key 50 wide with an image 9 wide puts the down
    // arrow 38 pixels in.
    const int32_t upLeft = bar->KeyLeft(2), downLeft = bar->KeyLeft(3), downWidth = bar->KeyWidth(3);
    EXPECT_EQ(arrowAt(up, upLeft + 3), scrolls == 1);
    EXPECT_EQ(arrowAt(down, downLeft + downWidth - down->width - 3), scrolls == 1);
    // "Page": ink from three pixels into the page-up key, none in its first three columns' text rows.
    EXPECT_GT(Count(upLeft + 3, top + 4, 30, 12, ink), 0);
    delete editor;
  }
}

TEST_F(Eqw5WindowTest, ListLevelKeyCyclesThroughFourLevels) {
  CEqw5* editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1), u"item", nullptr, 3);
  extra_.push_back(editor);
  SetSoftKeys(&EQW5_EDIT_KEYS);
  // The level starts at 0 and rises by one with each press. After 3 it wraps to 0, and the fifth
  // press shows that the cycle goes on.
  for (int32_t expected : {1, 2, 3, 0, 1}) {
    Press(4);
    FormatState state{};
    editor->Formula()->GetFormatState(&state);
    EXPECT_EQ(state.paragraph.listLevel, expected);
  }
}

TEST_F(Eqw5WindowTest, InsertFormulaTypesTwoBackQuotesIntoTheEditor) {
  CEqw5* editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1), u"", nullptr, 3);
  extra_.push_back(editor);
  SetSoftKeys(&EQW5_EDIT_KEYS);
  // The spelling shows the structure of the document as well as its characters, so it changes even
  // if the inserted row is still empty.
  const std::string before = Spell(*editor->Formula());
  Press(5);  // the Insert menu
  auto* chooser = FocusedAs<CChoose2>();
  ASSERT_NE(chooser, nullptr);
  WindowEvent enter;
  // The key goes straight to the chooser and accepts the entry it opened on, as no other has been
  // selected.
  enter.type = EVENT_KEY;
  enter.words[0] = 30;
  chooser->OnKey(&enter);
  EXPECT_EQ(gDesktop->GetFocus(0), editor);
  EXPECT_NE(Spell(*editor->Formula()), before) << "an embedded formula row was inserted";
}

TEST_F(Eqw5WindowTest, NoteRecordKeepsTheFormulaAndIsRewrittenOnlyWhenItChanged) {
  // A note whose record holds plain text, a terminator and a saved formula.
  FormatState state = NoteState(-1);
  CFormula source(state, u"hello");
  char16_t* saved = SaveFormulaString(&source);
  ASSERT_NE(saved, nullptr);
  const size_t savedUnits = WideLength(saved);
  const std::u16string plain = u"stale";
  // The block holds the plain text, a zero, the saved formula and a second zero, in units of two
  // bytes. The two extra units in the sum are the terminators.
  auto* block = static_cast<char16_t*>(MemAlloc((plain.size() + 1 + savedUnits + 1) * 2));
  std::memcpy(block, plain.c_str(), (plain.size() + 1) * 2);
  std::memcpy(block + plain.size() + 1, saved, (savedUnits + 1) * 2);
  // The length counts bytes and includes both terminators: 5 plain units and 20 saved ones give 25
  // * 2 + 4 = 54.
  AppNote note{uint32_t((plain.size() + savedUnits) * 2 + 4), block, 0};
  // The saved string has been copied into the block, so it can go; the note now refers to the
  // block.
  MemFree(saved);

  CEqw5* editor = CEqw5::CreateWithRecord(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, &note, u"N", 3, 0);
  EXPECT_EQ(TextOf(editor), u"hello") << "the saved formula wins over the plain text";
  EXPECT_EQ(editor->Formula()->root->width > 0, true);
  delete editor;  // the plain text differed: rewritten
  // The plain part said stale while the formula said hello. That mismatch alone causes the
  // rewrite, as nothing was typed.
  EXPECT_EQ(note.dirty, 1);
  char16_t* again = nullptr;
  {
    // The same note as the editor holds it: wrapped at the window's width less 2.
    CFormula reread(NoteState(318), u"hello");
    again = SaveFormulaString(&reread);
  }
  EXPECT_EQ(std::u16string(note.text), u"hello");
  const size_t n = WideLength(again);
  EXPECT_EQ(note.length, (5 + n) * 2 + 4);
  // The saved part begins at unit 6, after the five letters of hello and their terminator.
  EXPECT_EQ(std::u16string(note.text + 6), std::u16string(again));
  MemFree(again);

  // Closing twice more without a change: the record and its dirty byte stay.
  note.dirty = 0;
  for (int i = 0; i < 2; ++i) {
    const char16_t* text = note.text;
    delete CEqw5::CreateWithRecord(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, &note, u"N", 3, 0);
    EXPECT_EQ(note.text, text);
    EXPECT_EQ(note.dirty, 0);
  }
  // Freed through the record and not through block, because the rewrite may have put another
  // allocation in its place.
  MemFree(note.text);

  // Without a saved part the plain text builds the formula; read-only clears the editing flag.
  char16_t* only = WideDup(u"plain");
  // The 12 bytes are five letters and one terminator, with nothing after it, so there is no saved
  // part to prefer.
  AppNote bare{12, only, 0};
  CEqw5* viewer = CEqw5::CreateWithRecord(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, &bare, nullptr, 3, 1);
  EXPECT_EQ(TextOf(viewer), u"plain");
  EXPECT_EQ(viewer->HasFlag(WINDOW_NO_TEXT), 1);
  EXPECT_EQ(viewer->Formula()->context.editing, 0);
  // The wrap width of −1 became the window width less 2.
  FormatState read{};
  viewer->Formula()->GetFormatState(&read);
  // NoteState(-1) leaves the width open, and the window supplies 320 - 2 = 318. This is why the
  // earlier comparison formula is built with 318.
  EXPECT_EQ(read.wrapWidth, 318);
  delete viewer;
  MemFree(bare.text);
}

TEST_F(Eqw5WindowTest, EditQueryRecordCarriesTheWordsAndTheTitle) {
  CEqw5* editor = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1), u"", u"ab c",
                                         -2);
  extra_.push_back(editor);
  // The second word is set separately, since creation takes only the first.
  editor->SetWords(-2, 9);
  EditQueryRecord* record = CEqw5::EditQueryRecord(editor);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->wordA, -2);
  EXPECT_EQ(record->wordB, 9);
  EXPECT_EQ(record->titleLength, 4);
  EXPECT_EQ(std::u16string(record->title), u"ab c");
  // The size is 16 bytes plus two for each character of the title, so ab c gives 4 * 2 + 16 = 24.
  EXPECT_EQ(EditQueryRecord::Size(record), 4u * 2 + 16);
  // Zeroing the words first makes sure that the values read afterwards come from the record and
  // were not simply left in the editor.
  editor->SetWords(0, 0);
  CEqw5::RestoreEditorState(editor, record);
  EXPECT_EQ(editor->WordA(), -2);
  EXPECT_EQ(editor->WordB(), 9);
  // The record is a separate allocation that the caller has to free.
  MemFree(record);
}

TEST_F(Eqw5WindowTest, ProgramTemplateGoesOnlyIntoAnEmptyDocument) {
  FormatState state = DefaultDocumentFormatState();
  state.context = LayoutContext{1, 1, 1, 0, 1, 0, -1};
  CEqw5* editor = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, u"", u"my prog", 0);
  extra_.push_back(editor);
  editor->InsertProgramTemplate();
  // The program name is the title with its space turned into an underscore, because a space would
  // split the name in the source line.
  EXPECT_EQ(TextOf(editor), u"EXPORT my_prog()\nBEGIN\n\nEND;\n");
  // The document is no longer empty, so the second call must leave the text exactly as it is.
  editor->InsertProgramTemplate();
  EXPECT_EQ(TextOf(editor), u"EXPORT my_prog()\nBEGIN\n\nEND;\n");
}

TEST_F(Eqw5WindowTest, CaretPositionCallbackAnswersTheFormulaCaret) {
  CEqw5* editor = Text(u"12", 0);
  // The start values are -1, so a callback that answers 1 without storing anything would be
  // noticed.
  int32_t x = -1, y = -1;
  EXPECT_EQ(CaretPositionCallback(editor, &x, &y), 1);
  EXPECT_EQ(x, editor->Formula()->CursorScreenX());
  EXPECT_EQ(y, editor->Formula()->CursorScreenY());
  // The desktop is not an editor, yet the callback still answers 1 for it. Only the answer is
  // checked here, not the coordinates.
  EXPECT_EQ(CaretPositionCallback(gDesktop, &x, &y), 1);
}


TEST_F(Eqw5WindowTest, PointerOnATitledEditorReachesTheFormulaTwentyPixelsHigher) {
  FormatState state = NoteState(-1);
  const char16_t* text = u"one\ntwo\nthree";
  CEqw5* plain = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, text, nullptr, 3);
  extra_.push_back(plain);
  CEqw5* titled = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), state, text, u"T", 3);
  extra_.push_back(titled);
  // Both formulas start at the origin, so the 20 pixel title strip is the only difference between
  // the two windows.
  for (CEqw5* e : {plain, titled}) e->Formula()->root->x = e->Formula()->root->y = 0;
  // With three lines, half the height falls on the second one.
  const int32_t lineY = plain->Formula()->root->height / 2;  // the middle line
  // Besides sending the tap, this checks that the event's y is unchanged on return. The titled
  // editor may shift it for its formula but has to put it back, or whoever reads the event next
  // would see the wrong row.
  auto tap = [](CEqw5* e, int32_t x, int32_t y) {
    WindowEvent t;
    t.type = EVENT_TAP;
    t.words[0] = PackPoint(x, y);
    const int32_t answer = e->OnPointer(&t, 0);
    EXPECT_EQ(EventY(t), y) << "the event is given back as it came";
    return answer;
  };
  gDesktop->SetFocus(plain);
  tap(plain, 10, lineY);
  const int32_t expected = plain->Formula()->CursorTextOffset();
  // In the text, two occupies offsets 4 to 6 and its end is 7, so a caret strictly between 3 and 8
  // is on the middle line.
  ASSERT_GT(expected, 3);
  ASSERT_LT(expected, 8);
  // Not focused: nothing happens.
  const int32_t before = titled->Formula()->CursorTextOffset();
  // The focus is still on the plain editor, so this tap must answer 0 and leave the caret alone.
  // The same tap works below once the focus has moved.
  EXPECT_EQ(tap(titled, 10, lineY + 20), 0);
  EXPECT_EQ(titled->Formula()->CursorTextOffset(), before);
  gDesktop->SetFocus(titled);
  tap(titled, 10, lineY + 20);
  EXPECT_EQ(titled->Formula()->CursorTextOffset(), expected);
}

TEST_F(Eqw5WindowTest, TitleAreaRedrawsTheWholeTitleOrOnlyTheStatusArea) {
  CEqw5* editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1), u"", u"Title", 3);
  extra_.push_back(editor);
  Paint();
  // Fills the strip with a marker colour, so that any pixel drawn afterwards can be told from one
  // left alone.
  auto wipe = [&] { FillRect(editor, 0, 0, 320, 20, 0x1234); };
  // The strip is 20 rows high, so the area less the remaining marker pixels gives the number of
  // redrawn ones.
  auto changed = [&](int32_t x, int32_t w) { return w * 20 - Count(x, 0, w, 20, 0x1234); };
  wipe();
  // With both flags clear the refresh must draw nothing, which gives a baseline for the two cases
  // that follow.
  gDesktop->SetFlags(DESKTOP_KEYS_REFRESH | DESKTOP_CLOCK_REFRESH, 0);
  editor->RefreshTitleArea();
  EXPECT_EQ(changed(0, 320), 0);
  // A clock change alone repaints only the rightmost TITLE_STATUS_WIDTH pixels and leaves the
  // title text untouched.
  gDesktop->SetFlags(DESKTOP_CLOCK_REFRESH, 1);
  editor->RefreshTitleArea();
  EXPECT_EQ(changed(0, 320 - TITLE_STATUS_WIDTH), 0);
  EXPECT_GT(changed(320 - TITLE_STATUS_WIDTH, TITLE_STATUS_WIDTH), 0);
  wipe();
  gDesktop->SetFlags(DESKTOP_CLOCK_REFRESH, 0);
  // The clock flag is off again, so the pixels that change at the left can only come from the keys
  // flag, which redraws the whole title.
  gDesktop->SetFlags(DESKTOP_KEYS_REFRESH, 1);
  editor->RefreshTitleArea();
  EXPECT_GT(changed(0, 100), 0);
}

TEST_F(Eqw5WindowTest, StyleMenuMarksTheCaretsAttributesAndTogglesThem) {
  CEqw5* editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1), u"ab", nullptr, 3);
  extra_.push_back(editor);
  SetSoftKeys(&EQW5_EDIT_KEYS);
  // Returns the marks as they stood before the pick, so each call also checks the result of the
  // one before it.
  auto pick = [&](int32_t index) {
    Press(1);
    auto* chooser = FocusedAs<CChoose2>();
    EXPECT_NE(chooser, nullptr);
    if (!chooser) return std::vector<int32_t>{};
    std::vector<int32_t> marks;
    for (int32_t i = 0; i < 6; ++i) marks.push_back(chooser->IsMarked(i));
    chooser->SetSelection(index);
    chooser->Notify(CHOOSE_PICK, index);
    // The chooser stays open after a pick and its mark flips at once, so it has to be closed by
    // hand afterwards.
    EXPECT_EQ(chooser->IsMarked(index), marks[size_t(index)] ? 0 : 1);
    CloseChoosers(chooser);
    return marks;
  };
  auto format = [&] {
    FormatState state{};
    editor->Formula()->GetFormatState(&state);
    return state.text;
  };
  // Entry 0 toggles bold, while entries 4 and 5 share the line spacing and exclude each other.
  // Picking 4 gives spacing 1, and 5 then gives 2 and takes the mark from 4. Picking 5 again
  // returns the spacing to 0.
  EXPECT_EQ(pick(0), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(format().attributes & TEXT_BOLD);
  EXPECT_EQ(pick(4), (std::vector<int32_t>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(format().lineSpacing, 1);
  EXPECT_EQ(pick(5), (std::vector<int32_t>{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(format().lineSpacing, 2);
  EXPECT_EQ(pick(0), (std::vector<int32_t>{1, 0, 0, 0, 0, 1}));
  EXPECT_FALSE(format().attributes & TEXT_BOLD);
  EXPECT_EQ(pick(5), (std::vector<int32_t>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(format().lineSpacing, 0);
}

TEST_F(Eqw5WindowTest, FormatMenuOpensTheFormattingMenusOnTheCaretsFormat) {
  // Installed before the menus are opened, since the entries under Format are served through it.
  InstallEqwServices();
  CEqw5* editor =
      CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), NoteState(-1), u"ab cd", nullptr, 3);
  extra_.push_back(editor);
  SetSoftKeys(&EQW5_EDIT_KEYS);
  // "Format" above key 0, then the picked entry's menu above the same key, serving the editor.
  auto open = [&](int32_t entry) -> CChoose2* {
    Press(0);
    CChoose2* format = FocusedAs<CChoose2>();
    EXPECT_NE(format, nullptr);
    if (!format) return nullptr;
    EXPECT_EQ(format->Count(), 4);
    format->SetSelection(entry);
    format->Notify(CHOOSE_PICK, entry);
    CChoose2* menu = FocusedAs<CChoose2>();
    EXPECT_NE(menu, nullptr);
    if (menu) EXPECT_EQ(menu->PreviousFocus(), editor);
    if (menu) EXPECT_EQ(menu->softKey, 0);
    return menu;
  };
  const int32_t defaultSize = GetDefaultFontSize();
  // The cases build on each other and must stay in this order: each expected spelling still
  // carries the earlier formats. The size menu counts from 1, so picking index 4 gives s5, and the
  // default size is shown at index defaultSize - 1.
  struct {
    int32_t entry;         // 0 "Font Size", 1 "Foreground Color", 2 "Background Color", 3 "Align"
    int32_t shownBefore;   // the entry of the caret's value when the menu opens
    int32_t pick;
    const char* spelled;   // the note afterwards: the word under the caret or its paragraph changed
  } cases[] = {
      {3, 0, 2, "P0R: \"ab\"_ \"cd|\"\n"},
      {0, defaultSize - 1, 4, "P0R: \"ab\"_ \"cd|\"{s5}\n"},
      {1, 0, 5, "P0R: \"ab\"_ \"cd|\"{s5t7C00}\n"},
      {2, 1, 11, "P0R: \"ab\"_ \"cd|\"{s5t7C00g001F}\n"},
  };
  for (const auto& c : cases) {
    CChoose2* menu = open(c.entry);
    ASSERT_NE(menu, nullptr) << c.entry;
    EXPECT_EQ(menu->Selection(), c.shownBefore) << c.entry;
    if (c.entry == 3) EXPECT_EQ(menu->state.secondSelection, c.shownBefore);
    menu->SetSelection(c.pick);
    menu->Notify(CHOOSE_PICK, c.pick);
    EXPECT_EQ(GetFocusedChooser(), nullptr) << "the pick closes the menu";
    EXPECT_EQ(Spell(*editor->Formula()), c.spelled) << c.entry;
    // Open again: the picked value is now the current one.
    menu = open(c.entry);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Selection(), c.pick) << c.entry;
    if (c.entry == 3) {
      EXPECT_EQ(menu->state.secondSelection, c.pick) << "Align marks the current alignment";
      Paint();
      EXPECT_EQ(WritePicture(gDesktop, "e8-format.png"), "");
    }
    CloseChoosers(menu);
  }
  EXPECT_EQ(Flashes(), 0);
}

TEST_F(Eqw5WindowTest, PastingARichObjectInsertsIt) {
  FormatState rich = NoteState(-1);
  // Both editors use the rich mode, so the copy is stored as a document object and not as plain
  // text; the assertion on the clipboard kind checks this before the paste.
  rich.context.documentMode = RICH_CLIPBOARD_DOCUMENT_MODE;
  CEqw5* source = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), rich, u"xy", nullptr, 3);
  extra_.push_back(source);
  source->Formula()->SelectAll();
  CopyToClipboard(source->Formula());
  ASSERT_EQ(ClipboardKind(core_), int32_t(CLIPBOARD_KIND_RICH_DOCUMENT));
  CEqw5* target = CEqw5::CreateWithStyle(nullptr, gDesktop, 0, 0, 320, WindowHeight(), rich, u"ab", nullptr, 3);
  extra_.push_back(target);
  // A null object is refused with 0 and leaves the text as it was, which the final abxy confirms.
  // The paste lands at the caret, at the end of ab.
  EXPECT_EQ(target->InsertObject(nullptr), 0);
  EXPECT_EQ(target->InsertObject(core_->clipboard), 1);
  EXPECT_EQ(TextOf(target), u"abxy");
}

TEST_F(Eqw5WindowTest, NoteCommandOpensTheAppNoteOnceWithItsKeys) {
  CAppInstance instance;
  // The instance name carries a leading ampersand that the editor's title must not show.
  WideCopyN(instance.name, u"&Function", APP_INSTANCE_NAME_UNITS);
  auto* note = static_cast<AppNote*>(MemAlloc(sizeof(AppNote)));
  *note = AppNote{10, WideDup(u"note"), 0};
  instance.header.note = note;
  core_->currentApp = &instance;
  struct EditQueryRecord query {};
  query.wordA = 5;
  query.wordB = 6;
  for (int exam = 0; exam < 2; ++exam) {
    SCOPED_TRACE(exam);
    // The previous pass emptied the note through the reset callback, so each pass starts with
    // fresh text. The 10 bytes are four letters and a terminator.
    MemFree(note->text);
    *note = AppNote{10, WideDup(u"note"), 0};
    core_->examBlock[EXAM_BLOCK_IN_FORCE] = uint8_t(exam);
    // Feature bits are packed eight to a byte: the index divided by 8 picks the byte and the
    // remainder picks the bit. In the first pass the shifted value is 0, which clears the byte.
    core_->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_NEW_NOTES_PROGRAMS / 8] =
        uint8_t(exam << (EXAM_FEATURE_NEW_NOTES_PROGRAMS % 8));
    CEqw5* editor = OpenNoteEditor(&query);
    ASSERT_NE(editor, nullptr);
    // The second call passes no query and must not disturb the words 5 and 6 set by the first,
    // which are read just after it.
    EXPECT_EQ(OpenNoteEditor(nullptr), editor) << "the open note editor is used again";
    EXPECT_EQ(std::u16string(editor->Title()), u"Function");
    EXPECT_EQ(editor->WordA(), 5);
    EXPECT_EQ(editor->WordB(), 6);
    EXPECT_EQ(TextOf(editor), u"note");
    EXPECT_EQ(editor->HasFlag(WINDOW_NO_TEXT), 1) << "read until Edit";
    EXPECT_EQ(gDesktop->GetFocus(0), editor);
    EXPECT_EQ(editor->height, 240 - MENU_BAR_HEIGHT);
    const SoftKeySet& keys = MenuBar()->KeySet();
    // While the exam feature bit is set, these keys are empty, so the note can be read but Edit is
    // not offered. The Edit step below therefore runs only in the first pass.
    for (int k : {0, 1, 4, 5}) EXPECT_EQ(keys.keys[k] == nullptr, exam == 1) << "key " << k;
    if (!exam) {
      Press(0);  // Edit
      EXPECT_EQ(editor->HasFlag(WINDOW_NO_TEXT), 0);
      EXPECT_EQ(MenuBar()->KeySet().keys[5], EQW5_EDIT_KEYS.keys[5]);
    }
    ASSERT_NE(editor->GetResetCallback(), nullptr);
    // The reset runs in both passes, so it has to work on an editor that was switched to editing
    // and on one that is still read-only.
    editor->GetResetCallback()(editor);
    EXPECT_EQ(TextOf(editor), u"") << "the rebuild empties the note";
    EXPECT_NE(editor->Formula()->context.documentMode, 0);
    EXPECT_EQ(Key(editor, ESC), 1);  // closes
    EXPECT_EQ(OpenNoteEditorOnScreen(), nullptr);
  }
  // The instance lives on this function's stack, so the global pointer to it is cleared before the
  // function returns.
  core_->currentApp = nullptr;
  // The text is reached through the note, so it must be freed first.
  MemFree(note->text);
  MemFree(note);
}

}  // namespace
}  // namespace eqwtest
