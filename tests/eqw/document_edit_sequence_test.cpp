// Seeded random editing of notes: typing with spaces and line feeds, both deletions, moves,
// selections deleted, copied and formatted, word formats, list levels, alignment and a stored
// round trip, each step checked by the invariant checker and against the plain text it must give.
#include <gtest/gtest.h>

#include <random>

#include "core/memory.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/tree_checker.h"
#include "ui/fonts/textstyle.h"

namespace eqwtest {
namespace {

// Narrows unit by unit, so it is right only for ASCII, which is all that PIECES holds. It serves
// the failure messages; the comparison itself is made on the UTF-16 strings.
std::string Utf8Of(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class DocumentEditSequenceTest : public NoteTest {
 public:
  // Turns a plain text offset into a node and an offset inside it by walking from the root, then
  // moves the formula's cursor there. The offset may equal the text length, the place after the
  // last character.
  void PlaceCaret(CFormula& f, size_t offset) {
    EqwCursor c;
    c.Init(nullptr, 0);
    int32_t count = 0;
    f.root->LocateTextOffset(uint32_t(offset), &count, &c);
    f.cursor.Set(c.node, int32_t(c.offset));
  }
  // Whether the caret at offset stands at the start of a list paragraph (Backspace unindents).
  bool AtListStart(CFormula& f, const std::u16string& text, size_t caret) {
    // The offset 0 case is let through first, so caret - 1 cannot wrap. The list level comes from
    // the live tree, so ask before the edit, with the cursor already at caret.
    if (caret != 0 && text[caret - 1] != u'\n') return false;
    CEqw5NodeParagraph* p = ParagraphOf(f.cursor.node);
    return p && p->format.listLevel > 0;
  }
};

// Each edit is made twice, on the formula and on a plain string with a caret offset, and the two
// are compared after every step. The generator is seeded per run, so the seed and step in a
// message are enough to replay a failure.
TEST_F(DocumentEditSequenceTest, RandomEditsKeepTheTreeAndTheText) {
  static const char16_t* const PIECES[] = {u"ab", u"c", u" ", u"  ", u"\n", u"word ", u"x\ny", u"longerword"};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    // Every third seed gets width 0, the others 40 to 159: seed 1 gives 53, seed 10 gives 40 + 130
    // % 120 = 50.
    auto f = Note(u"", seed % 3 == 0 ? 0 : 40 + int32_t(seed * 13 % 120));
    std::u16string text;
    size_t caret = 0;
    for (int step = 0; step < 60; ++step) {
      uint32_t op = rng() % 12;
      const char* what = "";
      if (op <= 2) {
        const char16_t* piece = PIECES[rng() % 8];
        Type(*f, piece);
        text.insert(caret, piece);
        caret += std::u16string(piece).size();
        what = "type";
      } else if (op == 3) {
        PlaceCaret(*f, rng() % (text.size() + 1));
        caret = size_t(f->CursorTextOffset());
        // Asked before Backspace, which may change the very level it looks at.
        bool unindent = AtListStart(*f, text, caret);
        Backspace(*f);
        // In "a\nb" with the caret at 2, an unindent leaves the text alone; without a list level
        // the line feed goes, the paragraphs join and the caret becomes 1. At offset 0 there is
        // nothing to erase.
        if (!unindent && caret > 0) text.erase(--caret, 1);
        what = "backspace";
      } else if (op == 4) {
        PlaceCaret(*f, rng() % (text.size() + 1));
        caret = size_t(f->CursorTextOffset());
        Delete(*f);
        if (caret < text.size()) text.erase(caret, 1);
        what = "delete";
      } else if (op == 5) {
        char key = "LRUD"[rng() % 4];
        int moved = Move(*f, key);
        size_t now = size_t(f->CursorTextOffset());
        // One position at most; empty glued runs (a format given to an empty word) are caret
        // places of their own at the same offset.
        if (key == 'L') {
          // Written as now + 1 because caret - 1 would wrap at offset 0.
          EXPECT_TRUE(now == caret || now + 1 == caret) << "seed " << seed << " step " << step;
        } else if (key == 'R') {
          EXPECT_TRUE(now == caret || now == caret + 1) << "seed " << seed << " step " << step;
        }
        // A move reported as not made must leave the offset alone, for up and down too.
        if (!moved) {
          EXPECT_EQ(now, caret) << "seed " << seed << " step " << step;
        }
        caret = now;
        what = "move";
      } else if (op <= 8) {
        // The ends come in either order, so selections made backwards are covered, and equal ends
        // give an empty one.
        size_t a = rng() % (text.size() + 1), b = rng() % (text.size() + 1);
        PlaceCaret(*f, a);
        f->StartOrResetSelection();
        PlaceCaret(*f, b);
        f->SetSelectionEndAtCaret();
        Relayout(*f);
        size_t lo = std::min(a, b), hi = std::max(a, b);
        if (op == 6) {
          // Copied before the deletion, while the selection still stands. The copy belongs to the
          // test, which deletes it.
          CEqw5Node* copy = f->CopySelectionTree();
          if (lo == hi) {
            EXPECT_EQ(copy, nullptr);
          } else {
            ASSERT_NE(copy, nullptr) << "seed " << seed << " step " << step;
            EXPECT_EQ(CheckTree(copy), "");
            EXPECT_TRUE(TextForm(copy) == text.substr(lo, hi - lo)) << "seed " << seed << " step " << step;
            delete copy;
          }
          f->DeleteSelection();
          if (lo != hi) text.erase(lo, hi - lo);
          // With a = 7 and b = 3, four characters go and the caret ends at 3.
          caret = lo == hi ? size_t(f->CursorTextOffset()) : lo;
          what = "copy and delete";
        } else {
          TextFormat format = DefaultTextFormat();
          format.attributes |= (rng() % 2 ? uint32_t(TEXT_BOLD) : 0u) | (rng() % 2 ? uint32_t(TEXT_ITALIC) : 0u);
          format.followSize = rng() % 2;
          format.attributes |= uint32_t(2 + rng() % 3) << TEXT_SIZE_SHIFT;
          format.lineSpacing = int32_t(rng() % 3);
          // A random subset of the four properties, possibly none.
          uint32_t mask = (FORMAT_BOLD | FORMAT_ITALIC | FORMAT_TEXT_SIZE | FORMAT_LINE_SPACING) & uint32_t(rng());
          if (op == 7) f->ClearSelection();  // the word at the caret
          f->ApplyTextFormat(format, mask);
          f->ApplyParagraphFormat(ParagraphFormat{int32_t(rng() % 4), int32_t(rng() % 3)},
                                  rng() % 2 ? FORMAT_LIST_LEVEL : FORMAT_PARAGRAPH_ALIGNMENT);
          f->ClearSelection();
          // Formatting must not alter the text, so the string stays as it is and only the caret is
          // read again.
          caret = size_t(f->CursorTextOffset());
          what = "format";
        }
      } else if (op == 9) {
        Units units = Serialized(f->root);
        CEqw5Node* back = Read(units);
        ASSERT_NE(back, nullptr) << "seed " << seed << " step " << step;
        EXPECT_EQ(Serialized(back), units);
        // The formula takes over the tree read back. The caret has to be placed again, since the
        // cursor pointed into the old nodes.
        f->ReplaceRoot(back);
        PlaceCaret(*f, caret);
        what = "stored";
      } else {
        PlaceCaret(*f, rng() % (text.size() + 1));
        caret = size_t(f->CursorTextOffset());
        what = "place";
      }
      // Lines are wrapped anew first, so the checks see the tree as laid out. They are assertions
      // because one divergence would make every later step fail as well.
      Relayout(*f);
      ASSERT_EQ(CheckFormula(*f), "") << "seed " << seed << " step " << step << " " << what << "\n" << Spell(*f);
      ASSERT_TRUE(TextForm(f->root) == text) << Utf8Of(TextForm(f->root)) << "|vs|" << Utf8Of(text) << " seed " << seed << " step " << step << " " << what << "\n"
                                             << Spell(*f);
      ASSERT_EQ(size_t(f->CursorTextOffset()), caret) << "seed " << seed << " step " << step << " " << what << "\n"
                                                      << Spell(*f);
    }
  }
}

}  // namespace
}  // namespace eqwtest
