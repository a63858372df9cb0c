// Documents as a user edits them: paragraphs joined and unindented by the deletions, text forms
// and their offsets, caret moves and taps across lines and paragraphs, the selection's range
// (highlight, delete, copy, format uniformity, formatting) and the note formula's formats.
#include <gtest/gtest.h>

#include <functional>

#include "core/memory.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/tree_checker.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/bitmap.h"

namespace eqwtest {
namespace {

// Spells the tree after editing calls on formulas whose root is a document and compares it with
// the expected line. A test builds a note, reaches its runs by their number through the whole note
// and its paragraphs by their place under the root, then moves the caret, selects or formats.
// After a selection or formatting call comes a relayout, and only then is the result read. In the
// spelling P2R is list level 2 aligned right, an underscore is the space a run holds after it, a
// slash parts lines, a bar is the caret, square brackets bound the selection and braces name
// styles.
TextFormat Bold() {
  TextFormat f = DefaultTextFormat();
  f.attributes |= TEXT_BOLD;
  return f;
}

class DocumentTest : public NoteTest {
 public:
  // The index counts paragraphs, not lines. The cast holds only while the root is a document, so
  // it must not be used after document mode is left.
  CEqw5NodeParagraph* Paragraph(CFormula& f, int n) {
    return static_cast<CEqw5NodeParagraph*>(f.root->ChildAt(n));
  }
  // The selection is anchored where the caret stands when it starts, so the caret is set twice,
  // and it is left at the far end. Tests rely on that: the formats reported for a selection are
  // those of the run given last.
  void Select(CFormula& f, int fromRun, int32_t fromOffset, int toRun, int32_t toOffset) {
    f.ClearSelection();
    f.cursor.Set(Run(f, fromRun), fromOffset);
    f.StartSelection();
    f.cursor.Set(Run(f, toRun), toOffset);
    f.SetSelectionEndAtCaret();
    Relayout(f);
  }
  // Null both without a selection and when the selection's range is of another kind, so a test
  // that needs a document range can tell it did not get one.
  DocumentRange* Range(CFormula& f) {
    return f.selection ? dynamic_cast<DocumentRange*>(f.selection->range) : nullptr;
  }
};

TEST_F(DocumentTest, BackspaceUnindentsThenJoinsParagraphs) {
  auto f = Note(u"ab \ncd");
  Paragraph(*f, 1)->format = ParagraphFormat{2, 2};
  ASSERT_EQ(Spell(*f), "P0L: \"ab\"_ \"\"\nP2R: \"cd|\"\n");
  // Each Backspace at the start of an indented paragraph takes one list level and leaves the
  // alignment alone. From level 2 that is two presses, and only the third joins the paragraph to
  // the one before.
  f->cursor.Set(Run(*f, 2), 0);
  Backspace(*f);
  EXPECT_EQ(Spell(*f), "P0L: \"ab\"_ \"\"\nP1R: \"|cd\"\n");
  Backspace(*f);
  EXPECT_EQ(Spell(*f), "P0L: \"ab\"_ \"\"\nP0R: \"|cd\"\n");
  // The empty glued run at the junction joins "cd"; the paragraph keeps its own format.
  Backspace(*f);
  EXPECT_EQ(Spell(*f), "P0R: \"ab\"_ \"|cd\"\n");
  // Now only the space held after "ab" stands between the runs. Removing it leaves two touching
  // runs of equal format, which become the single run "abcd".
  Backspace(*f);
  EXPECT_EQ(Spell(*f), "P0R: \"ab|cd\"\n");
  // At the start of the first paragraph nothing is left to join.
  f->cursor.Set(Run(*f, 0), 0);
  Backspace(*f);
  EXPECT_EQ(Spell(*f), "P0R: \"|abcd\"\n");
}

TEST_F(DocumentTest, JoiningParagraphsMergesOnlyEqualGluedWords) {
  struct Case {
    bool bold;
    bool forward;
    const char* spelled;
  };
  // Bold "cd" stays a run of its own because its format differs. The caret then rests at the end
  // of "ab" rather than at the start of "cd", even when Backspace began in the bold run.
  const Case cases[] = {
      {false, false, "P0L: \"ab|cd\"\n"},
      {true, false, "P0L: \"ab|\" \"cd\"{B}\n"},
      {false, true, "P1C: \"ab|cd\"\n"},
      {true, true, "P1C: \"ab|\" \"cd\"{B}\n"},
  };
  for (const Case& c : cases) {
    auto f = Note(u"ab\ncd");
    // Delete joins from the first paragraph, so that one gets level 1 and centring: P1C in the
    // result shows that the paragraph holding the caret gives the joined one its format.
    Paragraph(*f, 0)->format = ParagraphFormat{c.forward ? 1 : 0, c.forward ? 1 : 0};
    if (c.bold) Run(*f, 1)->format = Bold();
    if (c.forward) {
      // Offset -1 stands for the end of the run, here 2.
      f->cursor.Set(Run(*f, 0), -1);
      Delete(*f);
    } else {
      f->cursor.Set(Run(*f, 1), 0);
      Backspace(*f);
    }
    EXPECT_EQ(Spell(*f), c.spelled) << c.bold << c.forward;
    // At the end of the last paragraph Delete finds nothing to join.
    f->CaretToEnd();
    std::string before = Spell(*f);
    Delete(*f);
    EXPECT_EQ(Spell(*f), before);
  }
}

TEST_F(DocumentTest, TextFormCountsTheLineFeeds) {
  auto f = Note(u"a\nb\n");
  EXPECT_EQ(TextForm(f->root), u"a\nb\n");
  f->cursor.Set(Run(*f, 1), 0);
  EXPECT_EQ(f->CursorTextOffset(), 2);
  EXPECT_EQ(f->FormulaTextLength(), 4);
  // The five targets are the places before and after "a", before and after "b", and the empty last
  // paragraph at 4. Each offset is turned into a position and back, so a line feed counted in one
  // direction but not in the other would show.
  for (uint32_t target = 0; target <= 4; ++target) {
    EqwCursor c;
    c.Init(nullptr, 0);
    int32_t count = 0;
    ASSERT_EQ(f->root->LocateTextOffset(target, &count, &c), 1) << target;
    f->cursor.Set(c.node, int32_t(c.offset));
    EXPECT_EQ(f->CursorTextOffset(), int32_t(target));
  }
}

TEST_F(DocumentTest, MovesAcrossLinesAndParagraphs) {
  // Lines: "ab" "cd" / "efgh" in the first paragraph, "xyz" in the second.
  auto f = Note(u"ab cd efgh\nxyz", 30);
  ASSERT_EQ(SpellTree(f->root), "P0L: \"ab\"_ \"cd\"_ / \"efgh\"\nP0L: \"xyz\"\n");
  struct Step {
    char key;
    int answer;
    const char* spelled;
  };
  f->cursor.Set(Run(*f, 0), 1);
  // The steps are one walk, each starting where the last one ended, so their order matters. The
  // answer is 1 when the caret moved and 0 when there was no line or position that way. Up and
  // Down keep the horizontal place, while Left from the start of "efgh" crosses the wrapped space
  // in a single move to the end of "cd".
  const Step steps[] = {
      {'U', 0, "P0L: \"a|b\"_ \"cd\"_ / \"efgh\"\nP0L: \"xyz\"\n"},
      {'D', 1, "P0L: \"ab\"_ \"cd\"_ / \"e|fgh\"\nP0L: \"xyz\"\n"},
      {'D', 1, "P0L: \"ab\"_ \"cd\"_ / \"efgh\"\nP0L: \"x|yz\"\n"},
      {'D', 0, "P0L: \"ab\"_ \"cd\"_ / \"efgh\"\nP0L: \"x|yz\"\n"},
      {'L', 1, "P0L: \"ab\"_ \"cd\"_ / \"efgh\"\nP0L: \"|xyz\"\n"},
      {'L', 1, "P0L: \"ab\"_ \"cd\"_ / \"efgh|\"\nP0L: \"xyz\"\n"},
      {'R', 1, "P0L: \"ab\"_ \"cd\"_ / \"efgh\"\nP0L: \"|xyz\"\n"},
      {'U', 1, "P0L: \"ab\"_ \"cd\"_ / \"|efgh\"\nP0L: \"xyz\"\n"},
      {'L', 1, "P0L: \"ab\"_ \"cd|\"_ / \"efgh\"\nP0L: \"xyz\"\n"},
      {'R', 1, "P0L: \"ab\"_ \"cd\"_ / \"|efgh\"\nP0L: \"xyz\"\n"},
  };
  int i = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(Move(*f, s.key), s.answer) << "step " << i;
    EXPECT_EQ(Spell(*f), s.spelled) << "step " << i++;
  }
  f->cursor.Set(Run(*f, 3), -1);
  EXPECT_EQ(Move(*f, 'R'), 0);
  f->cursor.Set(Run(*f, 0), 0);
  EXPECT_EQ(Move(*f, 'L'), 0);
}

TEST_F(DocumentTest, TapsFindTheNearestLine) {
  auto f = Note(u"ab cd efgh\nxyz", 30);
  struct Tap {
    int32_t x, y;
    int run;
    uint32_t offset;
  };
  // Each line is 16 high: 0-16, 16-32, 32-48; a boundary goes to the earlier line.
  const Tap taps[] = {{0, -40, 0, 0}, {100, 16, 1, 2}, {100, 17, 2, 4}, {4, 30, 2, 1}, {1, 200, 3, 0}, {6, 40, 3, 2}};
  // For the tap at 6, 40 the height picks the third line, 32-48, and x 6 lies closest to offset 2
  // of "xyz" at x 7. Taps above the first line or below the last still land on those lines, as -40
  // and 200 show.
  for (const Tap& t : taps) {
    EqwCursor c;
    c.Init(nullptr, 0);
    int32_t best = EQW_FAR;
    f->root->FindNearestPosition(t.x, t.y, &c, &best);
    EXPECT_TRUE(c.node == Run(*f, t.run) && c.offset == t.offset) << t.x << "," << t.y;
  }
}

TEST_F(DocumentTest, HighlightOfOneLineAndOfSeveral) {
  auto f = Note(u"ab cd efgh\nxyz", 30);
  struct Case {
    int fromRun;
    int32_t fromOffset;
    int toRun;
    int32_t toOffset;
    int32_t extent[4];
    std::vector<std::array<int32_t, 4>> rectangles;
  };
  // "efgh" from 1 to 3: 4 to 15; "cd" from 1 (x 23) to "xyz" at 2 (x 7).
  const Case cases[] = {
      {2, 1, 2, 3, {4, 16, 12, 16}, {{4, 16, 12, 16}}},
      {1, 1, 3, 2, {0, 0, 27, 48}, {{23, 0, 4, 16}, {0, 16, 23, 16}, {0, 32, 8, 16}}},
  };
  for (const Case& c : cases) {
    Select(*f, c.fromRun, c.fromOffset, c.toRun, c.toOffset);
    DocumentRange* r = Range(*f);
    ASSERT_NE(r, nullptr);
    int32_t e[4];
    // The extent is the box around all rectangles. In the second case they reach right to 27, 23
    // and 8 and down to 48, which gives 0, 0, 27, 48. A rectangle ends one pixel past its end
    // position: 4 + 12 is 16 for x 15.
    r->Extent(&e[0], &e[1], &e[2], &e[3]);
    EXPECT_EQ(std::vector<int32_t>(e, e + 4), std::vector<int32_t>(c.extent, c.extent + 4));
    EqwPaintList items;
    r->HighlightItems(0, 0, &items);
    std::vector<std::array<int32_t, 4>> got;
    for (const EqwPaintItem& i : items) {
      EXPECT_EQ(i.kind, EqwPaintItem::INVERT);
      got.push_back({i.x, i.y, i.width, i.height});
    }
    EXPECT_EQ(got, c.rectangles);
    // Drawn twice the highlight leaves the pixels as they were.
    auto pattern = [](int32_t x, int32_t y) { return uint16_t((x * 977 + y * 31) & 0x7FFF); };  // RGB555
    Cbitmap bitmap(64, 64);
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) bitmap.SetPixel(x, y, pattern(x, y));
    // The origin 3, 2 is not zero, so a highlight that ignored it would miss the pixels checked
    // below.
    r->Paint(&bitmap, 3, 2);
    for (const auto& rect : c.rectangles) {
      // The last pixel inside the rectangle must change and its right neighbour must not, which
      // pins the edge exactly. For 4, 16, 12, 16 that is 15, 31 in the note, so 18, 33 in the
      // bitmap, with 19, 33 untouched.
      int32_t x = rect[0] + rect[2] - 1, y = rect[1] + rect[3] - 1;
      EXPECT_NE(bitmap.GetPixel(x + 3, y + 2), pattern(x + 3, y + 2)) << "inverted";
      EXPECT_EQ(bitmap.GetPixel(x + 4, y + 2), pattern(x + 4, y + 2)) << "beside";
    }
    r->Paint(&bitmap, 3, 2);
    bool same = true;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) same = same && bitmap.GetPixel(x, y) == pattern(x, y);
    EXPECT_TRUE(same);
  }
}

TEST_F(DocumentTest, FormatUniformityOfASelection) {
  auto f = Note(u"ab cd ef\ngh", 0);
  Run(*f, 1)->format = Bold();
  Relayout(*f);
  FormatState state;
  f->GetFormatState(&state);
  EXPECT_EQ(state.mask, 0x7FFFFu) << "at the caret every format is known";
  Select(*f, 0, 1, 2, 1);
  f->GetFormatState(&state);
  // The selection runs from "ab" through bold "cd" into "ef", so bold is the one format that is
  // not uniform and its bit drops out. The value reported beside it comes from "ef", where the
  // caret is.
  EXPECT_EQ(state.mask, 0x7FFFFu & ~uint32_t(FORMAT_BOLD));
  EXPECT_EQ(state.text.attributes & TEXT_BOLD, 0u) << "the formats are those at the caret";
  // A fixed size equal to the setting still differs from a size that follows it.
  Run(*f, 0)->format.followSize = 0;
  Run(*f, 0)->format.attributes |= uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT;
  Paragraph(*f, 1)->format.alignment = 2;
  Select(*f, 0, 1, 3, 1);
  FormatState uniform;
  Range(*f)->GetFormat(&uniform);
  // The range itself answers only for text and paragraph formats, so the low eight bits, which the
  // formula fills in, are missing from the start. Bold, size and alignment then drop out because
  // the selection mixes them.
  EXPECT_EQ(uniform.mask, 0x7FF00u & ~uint32_t(FORMAT_BOLD | FORMAT_TEXT_SIZE | FORMAT_PARAGRAPH_ALIGNMENT));
  // A cleared bit does not mean an empty value: the alignment is still that of the caret's
  // paragraph, the second one.
  EXPECT_EQ(uniform.paragraph.alignment, 2);
  // Without a caret shown only the context and wrap width are known.
  auto g = Note(u"ab", 50, 0);
  g->GetFormatState(&state);
  EXPECT_EQ(state.mask, 0xFFu);
  EXPECT_EQ(state.wrapWidth, 50);
}

TEST_F(DocumentTest, BoldThenNotBoldRestoresTheNote) {
  auto f = Note(u"abc def ghi\njkl", 0);
  // The serialized form is kept because it would also show runs left split after the formatting is
  // undone.
  Units before = Serialized(f->root);
  Select(*f, 0, 1, 2, 2);
  f->ApplyTextFormat(Bold(), FORMAT_BOLD);
  Relayout(*f);
  // The anchor at the start of the bold part is the end of the glued "a".
  EXPECT_EQ(Spell(*f), "P0L: \"a[\" \"bc\"_{B} \"def\"_{B} \"gh]|\"{B} \"i\"\nP0L: \"jkl\"\n");
  // The mask limits the change to bold, and the selection still covers exactly the bold part. With
  // equal formats again, "a" and "bc" merge, as do "gh" and "i".
  f->ApplyTextFormat(DefaultTextFormat(), FORMAT_BOLD);
  Relayout(*f);
  EXPECT_EQ(Serialized(f->root), before);
  // Across paragraphs, ending at the start of a run: that run keeps its format.
  Select(*f, 1, 0, 3, 0);
  f->ApplyTextFormat(Bold(), FORMAT_BOLD);
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P0L: \"abc\"_ \"[def\"_{B} \"ghi\"{B}\nP0L: \"]|jkl\"\n");
}

TEST_F(DocumentTest, DeletingASelection) {
  struct Case {
    const char16_t* text;
    int32_t wrap;
    int fromRun;
    int32_t fromOffset;
    int toRun;
    int32_t toOffset;
    const char* spelled;
  };
  // In turn: inside one run, across a wrapped line, across a whole paragraph that disappears, and
  // from the end of one run to the start of the next, where the space is all there is to delete.
  // In the third, "c" and "h" join while the space after "gh" survives.
  const Case cases[] = {
      {u"abcdef", 0, 0, 1, 0, 4, "P0L: \"a|ef\"\n"},
      {u"ab cd efgh", 30, 0, 1, 2, 2, "P0L: \"a|gh\"\n"},
      {u"ab cd\nef\ngh ij", 0, 1, 1, 3, 1, "P0L: \"ab\"_ \"c|h\"_ \"ij\"\n"},
      {u"ab cd", 0, 0, 2, 1, 0, "P0L: \"ab|cd\"\n"},
  };
  for (const Case& c : cases) {
    auto f = Note(c.text, c.wrap);
    Select(*f, c.fromRun, c.fromOffset, c.toRun, c.toOffset);
    // A second tracked position after the range keeps its place in the text.
    EqwCursor after;
    after.Init(Run(*f, c.toRun), -1);
    // The character is read before the deletion because the run may be merged into another one.
    // Afterwards the tracked position may name a different node and offset but must still stand
    // behind the same character.
    char16_t last = Run(*f, c.toRun)->text.Data()[after.offset - 1];
    EqwEditContext edit;
    // The edit context carries the positions that the deletion has to move along: the caret, the
    // selection and the extra cursor. One left out could keep pointing into a run that is gone.
    edit.Init(&f->cursor, f->selection);
    edit.AddCursor(&after);
    f->selection->Lock();
    f->selection->range->Delete(&edit);
    f->selection->Release();
    f->ClearSelection();
    Relayout(*f);
    EXPECT_EQ(Spell(*f), c.spelled) << c.fromRun << "-" << c.toRun;
    EXPECT_EQ(AsText(after.node)->text.Data()[after.offset - 1], last);
  }
}

TEST_F(DocumentTest, CopyOfASelection) {
  auto f = Note(u"ab cd\nef gh\nij kl", 120);
  Paragraph(*f, 0)->format = ParagraphFormat{1, 0};
  Paragraph(*f, 2)->format = ParagraphFormat{0, 2};
  Run(*f, 5)->format = Bold();
  Select(*f, 0, 1, 5, 1);
  // The copy is a separate tree that the test must delete. It keeps the wrap width and each
  // paragraph's format, which is why the expected document is built with 120 as well.
  CEqw5Node* copy = f->CopySelectionTree();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(CheckTree(copy), "");
  // Written out by hand: the partial runs, the space after kept at the start, none at the end.
  auto* expected = new CEqw5NodeDocument(120);
  const struct {
    ParagraphFormat format;
    std::vector<std::tuple<const char16_t*, int32_t, bool>> runs;
  } paragraphs[] = {
      {{1, 0}, {{u"b", 1, false}, {u"cd", 0, false}}},
      {{0, 0}, {{u"ef", 1, false}, {u"gh", 0, false}}},
      {{0, 2}, {{u"ij", 1, false}, {u"k", 0, true}}},
  };
  for (const auto& p : paragraphs) {
    // Index -1 appends, so paragraphs and runs keep the order of the table.
    auto* paragraph = new CEqw5NodeParagraph(p.format);
    auto* line = new CEqw5NodeParagraphLine();
    CEqw5Node::AddChild(line, paragraph, -1);
    CEqw5Node::AddChild(paragraph, expected, -1);
    for (const auto& [chars, space, bold] : p.runs)
      CEqw5Node::AddChild(new CEqw5NodeFormattedText(bold ? Bold() : DefaultTextFormat(), space, chars), line, -1);
  }
  EXPECT_EQ(Serialized(copy), Serialized(expected));
  delete expected;
  delete copy;
  char16_t* text = f->SelectedText();
  EXPECT_EQ(std::u16string(text), u"b cd\nef gh\nij k");
  MemFree(text);
}

TEST_F(DocumentTest, StoredFormAndRefusedStreams) {
  auto f = Note(u"a\nb", 300);
  Paragraph(*f, 1)->format = ParagraphFormat{3, 2};
  const Units run = {0x01FF, 0x1FE0, 0, 0, 0x0101, 0x0001, 0, 0, u'x', 1, 0};
  // The units 21, 22, 23 and 24 open a document, a paragraph, a line and a run. Numbers take two
  // units, low one first, and a 0 closes a list of children. So the two zeros after "a" close its
  // line and paragraph, and the three after "b" close the document too.
  Units expected = {21, 300, 0, 22, 0, 0, 0, 0, 23, 24};
  expected.insert(expected.end(), run.begin(), run.end());
  expected.insert(expected.end(), {u'a', 0, 0, 22, 3, 0, 2, 0, 23, 24});
  expected.insert(expected.end(), run.begin(), run.end());
  expected.insert(expected.end(), {u'b', 0, 0, 0});
  EXPECT_EQ(Serialized(f->root), expected);
  CEqw5Node* back = Read(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(CheckTree(back), "");
  EXPECT_EQ(Serialized(back), expected);
  delete back;
  // This run has a character count of 0, so no characters follow it, while the run above has the
  // count 1 and then its letter.
  const Units runUnits = {24, 0x01FF, 0x1FE0, 0, 0, 0x0101, 0x0001, 0, 0, u'x', 0, 0};
  auto with = [&](Units head, Units tail) {
    head.insert(head.end(), runUnits.begin(), runUnits.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    Units units;
    const char* why;
  } refused[] = {
      {with({22, 4, 0, 0, 0, 23}, {0, 0}), "list level 4"},
      {with({22, 0xFFFF, 0xFFFF, 0, 0, 23}, {0, 0}), "list level -1"},
      {{22, 0, 0, 0, 0, 0}, "a paragraph without lines"},
      {{21, 0, 0, 0}, "a document without paragraphs"},
      {with({21, 0, 0, 23}, {0, 0}), "a line directly in a document"},
      {{23, 22, 0, 0, 0, 0, 0, 0}, "a paragraph in a line"},
      {with({1, 2, 0, 0}, {0}), "a run in a row"},
      {with({23, 2, 0, 0}, {0}), "a plain text in a line"},
      {with({21, 0, 0, 22, 0, 0, 0, 0, 23}, {0, 0}), "a document cut short"},
  };
  // Levels 0 to 3 are the valid ones, hence 4 and -1. The last stream has two closing zeros where
  // line, paragraph and document need three.
  for (const auto& r : refused) EXPECT_EQ(Read(r.units), nullptr) << r.why;
  // A line may hold rows between its runs.
  CEqw5Node* row = BuildRow(u"x");
  Units rowUnits = Serialized(row);
  delete row;
  // The tail is left empty so that the row can follow the run before the final 0 closes the line,
  // which makes two children.
  Units line = with({23}, {});
  line.insert(line.end(), rowUnits.begin(), rowUnits.end());
  line.push_back(0);
  back = Read(line);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ChildCount(), 2);
  delete back;
}

TEST_F(DocumentTest, NoteFormulaFormats) {
  auto f = Note(u"ab cd", 120);
  Paragraph(*f, 0)->format = ParagraphFormat{2, 1};
  Run(*f, 1)->format = Bold();
  f->cursor.Set(Run(*f, 1), 1);
  // A reset keeps the wrap width and the formats at the caret.
  f->Reset();
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P2C: \"|\"{B}\n");
  EXPECT_EQ(static_cast<CEqw5NodeDocument*>(f->root)->wrapWidth, 120);
  // Text set on a note is typed in with those formats.
  f->SetText(u"x y");
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P2C: \"x\"_{B} \"y|\"{B}\n");
  // A change of the text-form mode leaves document text alone.
  FormatState state;
  // The state is filled from the note first, so that a later call changes only what the test sets
  // and the mask selects.
  f->GetFormatState(&state);
  state.context.textFormMode = 1;
  f->ApplyFormatState(state, FORMAT_TEXT_FORM_MODE);
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P2C: \"x\"_{B} \"y|\"{B}\n");
  // Wrap width, paragraph and text formats through the state.
  state.wrapWidth = 7;
  state.paragraph = ParagraphFormat{0, 2};
  state.text.attributes |= TEXT_ITALIC;
  // The list level is 0 in the state but not in the mask, so the paragraph stays at level 2 and
  // only its alignment changes. Without a selection, italic goes to the caret's run "y" alone, and
  // width 7 puts "y" on a second line.
  f->ApplyFormatState(state, uint32_t(FORMAT_WRAP_WIDTH) | FORMAT_PARAGRAPH_ALIGNMENT | FORMAT_ITALIC);
  Relayout(*f);
  EXPECT_EQ(Spell(*f), "P2R: \"x\"_{B} / \"y|\"{BI}\n");
  EXPECT_EQ(static_cast<CEqw5NodeDocument*>(f->root)->wrapWidth, 7);
  // Leaving document mode makes an empty row; entering it an empty default note.
  state.context.documentMode = 0;
  f->ApplyFormatState(state, FORMAT_DOCUMENT_MODE);
  Relayout(*f);
  EXPECT_EQ(f->root->KindCode(), EQW_KIND_LINE);
  EXPECT_TRUE(f->IsEmpty());
  state.context.documentMode = 2;
  f->ApplyFormatState(state, FORMAT_DOCUMENT_MODE);
  Relayout(*f);
  // Unlike a reset, the way through a row drops everything: level, alignment, bold, italic and the
  // wrap width of 7.
  EXPECT_EQ(Spell(*f), "P0L: \"|\"\n");
  EXPECT_EQ(static_cast<CEqw5NodeDocument*>(f->root)->wrapWidth, 0);
  EXPECT_EQ(f->EntryKind(), 5);
}

}  // namespace
}  // namespace eqwtest
