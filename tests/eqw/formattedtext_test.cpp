// Word runs: the stored format record, format equality and applying formats by mask, the run's
// serialized form, typing with spaces and line breaks, deletion and merging across runs, the
// caret at run boundaries, and words.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "tests/eqw/support/document_support.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"

namespace eqwtest {
namespace {

// Checks word runs from the stored format record up to edits in a laid-out note. The first tests
// compare formats and single runs by bytes or units; the later ones build a note from text, place
// the caret, type, delete, move or apply a format, and compare what Spell returns. A space is not
// a character of a run but its spaceAfter flag, so many cases turn on whether neighbouring runs
// are apart or glued.
std::vector<uint8_t> Bytes(const TextFormat& f) {
  std::vector<uint8_t> b(TEXT_FORMAT_BYTES);
  EncodeTextFormat(f, b.data());
  return b;
}

TextFormat Bold() {
  TextFormat f = DefaultTextFormat();
  f.attributes |= TEXT_BOLD;
  return f;
}

class FormattedTextTest : public NoteTest {};

TEST_F(FormattedTextTest, FormatRecordIsLittleEndianSixteenBytes) {
  // After the two 32-bit words, the values 1, 0, 1, 0 take one byte each at offsets 8 to 11; the 2
  // stands at offset 12, with zeros up to 16 bytes.
  TextFormat f{0x12345678, 0xF800001F, 1, 0, 1, 0, 2};
  const std::vector<uint8_t> expected = {0x78, 0x56, 0x34, 0x12, 0x1F, 0x00, 0x00, 0xF8,
                                         0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00};
  EXPECT_EQ(Bytes(f), expected);
  TextFormat back;
  DecodeTextFormat(expected.data(), &back);
  EXPECT_EQ(Bytes(back), expected);
  TextFormat d = DefaultTextFormat();
  EXPECT_EQ(d.attributes, 0x1FE001FFu);
  EXPECT_EQ(d.colours, 0u);
  EXPECT_TRUE(d.followSize && d.followTextColour && d.followBackground);
  EXPECT_EQ(d.lineSpacing, 0);
}

TEST_F(FormattedTextTest, EqualityComparesEffectiveStylesAndFollowFlags) {
  uint16_t themeText = DesktopThemeColour(305);
  struct Case {
    const char* what;
    std::function<void(TextFormat*)> change;
    bool equal;
  };
  // Stored size and colour bits count only while their follow flag is 0. The flag itself counts
  // even where both formats give the same size or colour now, and it is compared as zero or
  // non-zero, so 7 equals 1.
  const Case cases[] = {
      {"the same", [](TextFormat*) {}, true},
      {"size bits under a follow flag", [](TextFormat* f) { f->attributes |= 5u << TEXT_SIZE_SHIFT; }, true},
      {"colour bits under the follow flags", [](TextFormat* f) { f->colours = 0x12345678; }, true},
      {"a fixed size equal to the setting",
       [](TextFormat* f) {
         f->followSize = 0;
         f->attributes |= uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT;
       },
       false},
      {"the theme's text colour without the flag",
       [&](TextFormat* f) {
         f->followTextColour = 0;
         f->colours = themeText;
       },
       false},
      {"bold", [](TextFormat* f) { f->attributes |= TEXT_BOLD; }, false},
      {"line spacing", [](TextFormat* f) { f->lineSpacing = 1; }, false},
      {"a follow flag of another non-zero value", [](TextFormat* f) { f->followBackground = 7; }, true},
  };
  for (const Case& c : cases) {
    TextFormat a = DefaultTextFormat(), b = DefaultTextFormat();
    c.change(&b);
    EXPECT_EQ(TextFormatsEqual(a, b), c.equal) << c.what;
    EXPECT_EQ(TextFormatsEqual(b, a), c.equal) << c.what;
  }
}

TEST_F(FormattedTextTest, ApplyFormatChangesOnlyWhatTheMaskSelects) {
  TextFormat fixed = DefaultTextFormat();
  fixed.followSize = fixed.followTextColour = fixed.followBackground = 0;
  fixed.attributes = (fixed.attributes & ~TEXT_SIZE_MASK) | 5u << TEXT_SIZE_SHIFT | TEXT_BOLD | TEXT_ITALIC |
                     TEXT_UNDERLINE | TEXT_STRIKE | TEXT_MONO;
  // The low half is the text colour 0xF800, the high half the background 0x07E0; the two colour
  // masks below each take one half.
  fixed.colours = 0x07E0F800;
  fixed.lineSpacing = 2;
  struct Case {
    uint32_t mask;
    std::function<void(TextFormat*)> expect;  // on the default format
  };
  // A size or colour taken from a fixed source also clears its follow flag, or the new value would
  // stay hidden. The bits of the last row select nothing in a run's format.
  const Case cases[] = {
      {FORMAT_TEXT_SIZE,
       [](TextFormat* f) {
         f->followSize = 0;
         f->attributes |= 5u << TEXT_SIZE_SHIFT;
       }},
      {FORMAT_MONOSPACE, [](TextFormat* f) { f->attributes |= TEXT_MONO; }},
      {FORMAT_BOLD, [](TextFormat* f) { f->attributes |= TEXT_BOLD; }},
      {FORMAT_ITALIC, [](TextFormat* f) { f->attributes |= TEXT_ITALIC; }},
      {FORMAT_UNDERLINE, [](TextFormat* f) { f->attributes |= TEXT_UNDERLINE; }},
      {FORMAT_STRIKE, [](TextFormat* f) { f->attributes |= TEXT_STRIKE; }},
      {FORMAT_TEXT_COLOUR,
       [](TextFormat* f) {
         f->followTextColour = 0;
         f->colours = 0xF800;
       }},
      {FORMAT_BACKGROUND_COLOUR,
       [](TextFormat* f) {
         f->followBackground = 0;
         f->colours = 0x07E00000;
       }},
      {FORMAT_LINE_SPACING, [](TextFormat* f) { f->lineSpacing = 2; }},
      {0xFF | FORMAT_PARAGRAPH_BITS | 0x80000, [](TextFormat*) {}},
  };
  for (const Case& c : cases) {
    CEqw5NodeFormattedText run(DefaultTextFormat(), 0);
    run.ApplyFormat(fixed, c.mask);
    TextFormat expected = DefaultTextFormat();
    c.expect(&expected);
    // Bytes are compared because TextFormatsEqual passes over values under a set follow flag.
    EXPECT_EQ(Bytes(run.format), Bytes(expected)) << std::hex << c.mask;
    EXPECT_EQ(TextFormatDifferences(run.format, fixed, c.mask), 0u) << std::hex << c.mask;
  }
  // A source that follows the settings sets the follow flags and keeps the stored values.
  CEqw5NodeFormattedText run(fixed, 0);
  run.ApplyFormat(DefaultTextFormat(), FORMAT_TEXT_SIZE | FORMAT_TEXT_COLOUR | FORMAT_BACKGROUND_COLOUR);
  EXPECT_TRUE(run.format.followSize && run.format.followTextColour && run.format.followBackground);
  EXPECT_EQ(run.format.colours, fixed.colours);
}

TEST_F(FormattedTextTest, SerializedFormAndReader) {
  CEqw5NodeFormattedText spaced(DefaultTextFormat(), 1, u"ab");
  // Kind 24, the 16-byte format as 8 units with the low byte first, a space if one follows the run
  // or x if it is glued, the length as low and high half, then the characters: 1 + 8 + 1 + 2 + 2 =
  // 14 units.
  EXPECT_EQ(Serialized(&spaced), (Units{24, 0x01FF, 0x1FE0, 0, 0, 0x0101, 0x0001, 0, 0, u' ', 2, 0, u'a', u'b'}));
  CEqw5NodeFormattedText glued(Bold(), 0);
  EXPECT_EQ(Serialized(&glued), (Units{24, 0x05FF, 0x1FE0, 0, 0, 0x0101, 0x0001, 0, 0, u'x', 0, 0}));
  CEqw5Node* back = Read(Serialized(&spaced));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Serialized(back), Serialized(&spaced));
  delete back;
  const Units refused[] = {
      {24, 0x01FF, 0x1FE0, 0, 0, 0x0101, 0x0001, 0, 0, u' ', 2},        // the count cut
      {24, 0x01FF, 0x1FE0, 0, 0, 0x0101, 0x0001, 0, 0, u' ', 3, 0, u'a'},  // characters missing
      {24, 0x01FF, 0x1FE0, 0, 0},                                          // the format cut
  };
  for (const Units& u : refused) EXPECT_EQ(Read(u), nullptr) << u.size();
}

TEST_F(FormattedTextTest, TypingSpacesAndLineBreaks) {
  struct Case {
    const char16_t* typed;
    const char* spelled;
  };
  // In the spelled form _ after a run is its space, | is the caret and each line is a paragraph. A
  // typed space ends the run, so two in a row leave an empty run between them, and one before a
  // break leaves an empty run at the paragraph's end.
  const Case cases[] = {
      {u"ab cd", "P0L: \"ab\"_ \"cd|\"\n"},
      {u"a  b", "P0L: \"a\"_ \"\"_ \"b|\"\n"},
      {u"ab\ncd", "P0L: \"ab\"\nP0L: \"cd|\"\n"},
      {u"x \n", "P0L: \"x\"_ \"\"\nP0L: \"|\"\n"},
  };
  for (const Case& c : cases) {
    auto f = Note(c.typed);
    EXPECT_EQ(Spell(*f), c.spelled) << "typed text";
    EXPECT_EQ(TextForm(f->root), c.typed);
    // Typed in two halves through the caret, the result is the same.
    auto g = Note(u"");
    std::u16string t = c.typed;
    // For "ab cd" the cut falls after 2 units, so the second half begins with the space and must
    // start the new run at the caret.
    Type(*g, t.substr(0, t.size() / 2).c_str());
    Type(*g, t.substr(t.size() / 2).c_str());
    EXPECT_EQ(Spell(*g), c.spelled) << "typed in halves";
  }
}

TEST_F(FormattedTextTest, LineBreakInsideAParagraphSplitsIt) {
  // At 30 each word wraps to its own line, which Spell shows as a slash.
  auto f = Note(u"aaa bbb ccc", 30);
  CEqw5NodeParagraph* p = ParagraphOf(Run(*f, 0));
  // A format unlike the default shows that both paragraphs carry it after the split.
  p->format = ParagraphFormat{1, 1};
  for (int i = 0; i < 3; ++i) Run(*f, i)->format = Bold();
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P1C: \"aaa\"_{B} / \"bbb\"_{B} / \"ccc|\"{B}\n");
  // The caret stands after the first b: x completes "bx" before the break, and y joins "bb" after
  // it.
  f->cursor.Set(Run(*f, 1), 1);
  Type(*f, u"x\ny");
  EXPECT_EQ(Spell(*f), "P1C: \"aaa\"_{B} / \"bx\"{B}\nP1C: \"y|bb\"_{B} / \"ccc\"{B}\n");
  EXPECT_EQ(TextForm(f->root), u"aaa bx\nybb ccc");
}

TEST_F(FormattedTextTest, DeletionAcrossRunBoundaries) {
  struct Case {
    const char* what;
    std::function<void(FormattedTextTest*, CFormula&)> edit;
    const char* spelled;
  };
  // Each case starts from a fresh "ab cd", two runs with a space after the first. Once the space
  // goes the runs touch: equal formats merge into one run, different ones stay two runs in one
  // word.
  const Case cases[] = {
      {"backspace after a space joins equal runs",
       [](FormattedTextTest* t, CFormula& f) {
         f.cursor.Set(t->Run(f, 1), 0);
         t->Backspace(f);
       },
       "P0L: \"ab|cd\"\n"},
      {"backspace after a space leaves unequal runs glued",
       [](FormattedTextTest* t, CFormula& f) {
         t->Run(f, 1)->format = Bold();
         f.cursor.Set(t->Run(f, 1), 0);
         t->Backspace(f);
       },
       "P0L: \"ab|\" \"cd\"{B}\n"},
      {"backspace at the start of a glued run takes the previous run's last character",
       [](FormattedTextTest* t, CFormula& f) {
         t->Run(f, 0)->spaceAfter = 0;
         // The run is emptied so that the caret can stay in it; at position 0 of a glued run with
         // text it would go to the end of the run before.
         t->Run(f, 1)->text.Erase(0, UINT32_MAX);
         f.cursor.Set(t->Run(f, 1), 0);
         t->Backspace(f);
       },
       "P0L: \"a|\" \"\"\n"},
      {"delete at the end of a glued run takes the next run's first character",
       [](FormattedTextTest* t, CFormula& f) {
         t->Run(f, 0)->spaceAfter = 0;
         t->Run(f, 1)->format = Bold();
         f.cursor.Set(t->Run(f, 0), -1);
         t->Delete(f);
       },
       "P0L: \"ab|\" \"d\"{B}\n"},
      {"delete before a space joins equal runs",
       [](FormattedTextTest* t, CFormula& f) {
         f.cursor.Set(t->Run(f, 0), -1);
         t->Delete(f);
       },
       "P0L: \"ab|cd\"\n"},
      {"delete before a space leaves unequal runs glued",
       [](FormattedTextTest* t, CFormula& f) {
         t->Run(f, 0)->format = Bold();
         f.cursor.Set(t->Run(f, 0), -1);
         t->Delete(f);
       },
       "P0L: \"ab|\"{B} \"cd\"\n"},
      {"backspace inside a run",
       [](FormattedTextTest* t, CFormula& f) {
         f.cursor.Set(t->Run(f, 1), 1);
         t->Backspace(f);
       },
       "P0L: \"ab\"_ \"|d\"\n"},
  };
  for (const Case& c : cases) {
    auto f = Note(u"ab cd");
    c.edit(this, *f);
    EXPECT_EQ(Spell(*f), c.spelled) << c.what;
  }
}

TEST_F(FormattedTextTest, CaretAtRunBoundaries) {
  auto f = Note(u"ab cd");
  CEqw5NodeFormattedText* ab = Run(*f, 0);
  CEqw5NodeFormattedText* cd = Run(*f, 1);
  // The space is one linear position of its own.
  f->cursor.Set(cd, 0);
  // In "ab cd" offset 2 is the end of the first run and 3 the start of the second, with the space
  // between them.
  EXPECT_EQ(f->CursorTextOffset(), 3);
  EqwCursor located;
  located.Init(nullptr, 0);
  int32_t count = 0;
  ASSERT_EQ(f->root->LocateTextOffset(3, &count, &located), 1);
  EXPECT_TRUE(located.node == cd && located.offset == 0);
  count = 0;
  ASSERT_EQ(f->root->LocateTextOffset(2, &count, &located), 1);
  EXPECT_TRUE(located.node == ab && located.offset == 2);
  // Glued, position 0 of the second run is the end of the first.
  ab->spaceAfter = 0;
  Relayout(*f);
  f->cursor.Set(cd, 0);
  EXPECT_TRUE(f->cursor.node == ab && f->cursor.offset == 2);
  // The step must pass the c: position 0 of the second run is the same place as the end of the
  // first, so stopping there would be no move.
  EXPECT_EQ(Move(*f, 'R'), 1);
  EXPECT_EQ(Spell(*f), "P0L: \"ab\" \"c|d\"\n");
  EXPECT_EQ(Move(*f, 'L'), 1);
  EXPECT_EQ(Spell(*f), "P0L: \"ab|\" \"cd\"\n");
  // An empty glued run keeps its own position.
  cd->text.Erase(0, UINT32_MAX);
  Relayout(*f);
  f->cursor.Set(cd, 0);
  EXPECT_EQ(f->cursor.node, cd);
}

TEST_F(FormattedTextTest, WordsAndFormattingTheWordAtTheCaret) {
  auto f = Note(u"ab cd ef");
  // "ab" and "cd" glued into one word, "cd" italic.
  Run(*f, 0)->spaceAfter = 0;
  Run(*f, 1)->format.attributes |= TEXT_ITALIC;
  Relayout(*f);
  EqwCursor a, b;
  // Asked from the second run, the word reaches back over the glued boundary to the start of the
  // first.
  SelectWord(Run(*f, 1), &a, &b);
  EXPECT_TRUE(a.node == Run(*f, 0) && a.offset == 0 && b.node == Run(*f, 1) && b.offset == 2);
  SelectWord(Run(*f, 2), &a, &b);
  EXPECT_TRUE(a.node == Run(*f, 2) && b.node == Run(*f, 2) && b.offset == 2);
  f->cursor.Set(Run(*f, 0), 1);
  // With no selection, the whole word at the caret takes the format, both runs of it. The italics
  // of "cd" stay because the mask names bold alone.
  f->ApplyTextFormat(Bold(), FORMAT_BOLD);
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P0L: \"a|b\"{B} \"cd\"_{BI} \"ef\"\n");
  // Not bold again: the word's two runs stay apart by their italics.
  f->ApplyTextFormat(DefaultTextFormat(), FORMAT_BOLD);
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P0L: \"a|b\" \"cd\"_{I} \"ef\"\n");
  // Italic on the word joins it into one run.
  TextFormat italic = DefaultTextFormat();
  italic.attributes |= TEXT_ITALIC;
  // Both runs are now equal and glued, so they merge; the caret stays after the a, and the space
  // after "cd" passes to the joined run.
  f->ApplyTextFormat(italic, FORMAT_ITALIC);
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P0L: \"a|bcd\"_{I} \"ef\"\n");
  // In an empty word the run itself takes the format.
  auto g = Note(u"ab ");
  // The trailing space left an empty run at the caret. It keeps the bold, so the c typed next is
  // bold too.
  g->ApplyTextFormat(Bold(), FORMAT_BOLD);
  Relayout(*g);
  EXPECT_EQ(Spell(*g), "P0L: \"ab\"_ \"|\"{B}\n");
  Type(*g, u"c");
  EXPECT_EQ(Spell(*g), "P0L: \"ab\"_ \"c|\"{B}\n");
}

TEST_F(FormattedTextTest, TypedRunsTakeTheCaretRunsFormat) {
  auto f = Note(u"");
  // Only this first run is made bold; the runs begun by the space and by the line break must get
  // it from the run at the caret.
  Run(*f, 0)->format = Bold();
  Type(*f, u"p q\nr");
  EXPECT_EQ(Spell(*f), "P0L: \"p\"_{B} \"q\"{B}\nP0L: \"r|\"{B}\n");
}

}  // namespace
}  // namespace eqwtest
