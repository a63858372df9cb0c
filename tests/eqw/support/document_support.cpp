/*
 * Makes note formulas for tests, drives edits and caret moves through them, and spells the
 * resulting document as text to compare. The fixture's edits act on the node holding the caret or
 * on the formula itself, then end in Relayout, which lays out and checks the tree, so damage shows
 * at the step that caused it. Spell copies caret and selection into a set of marks and shares one
 * walker with SpellTree, which passes empty marks.
 */
#include "tests/eqw/support/document_support.h"

#include <cstdio>

#include "core/stringutil.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"
#include "ui/fonts/textstyle.h"

namespace eqwtest {

namespace {

// Three bytes a unit are enough: a surrogate pair needs four for its two units. The extra byte
// keeps the buffer from being empty for an empty string.
std::string Utf8(const std::u16string& s) {
  std::string out(3 * s.size() + 1, '\0');
  out.resize(Utf8Encode(s.data(), s.data() + s.size(), out.data(), out.size(), 1));
  return out;
}

std::string Hex(uint32_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

// Letters follow the table's order, so bold and italic always give "BI". Capitals are attributes
// and small letters carry values: strike is "S", a fixed size "s". Bold with line spacing 2 and
// the rest followed gives "{Bl2}".
std::string FormatTag(const TextFormat& f) {
  std::string tag;
  const std::pair<uint32_t, char> bits[] = {{TEXT_BOLD, 'B'},  {TEXT_ITALIC, 'I'}, {TEXT_UNDERLINE, 'U'},
                                            {TEXT_STRIKE, 'S'}, {TEXT_MONO, 'M'}};
  for (auto& b : bits)
    if (f.attributes & b.first) tag += b.second;
  if (!f.followSize) tag += "s" + std::to_string((f.attributes & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT);
  if (f.lineSpacing) tag += "l" + std::to_string(f.lineSpacing);
  if (!f.followTextColour) tag += "t" + Hex(f.colours);
  // One word holds both colours: text in the low half, background in the high half. Hex keeps only
  // the low 16 bits, hence the shift.
  if (!f.followBackground) tag += "g" + Hex(f.colours >> 16);
  return tag.empty() ? "" : "{" + tag + "}";
}

std::string SpellChild(const CEqw5Node* c, const DumpMarks& m) {
  auto* run = dynamic_cast<const CEqw5NodeFormattedText*>(c);
  if (!run) {
    std::u16string s = TextForm(const_cast<CEqw5Node*>(c));
    return "<" + Utf8(s) + ">";
  }
  std::string out = "\"" + MarkedChars(run, m) + "\"";
  if (run->spaceAfter > 0) out += "_";
  return out + FormatTag(run->format);
}

// Expects a document root, since its children are cast to paragraphs unchecked. A left-aligned
// paragraph at level 0 with the lines "ab" and "cd" gives P0L: "ab" / "cd" and a newline.
std::string SpellWithMarks(const CEqw5Node* root, const DumpMarks& m) {
  std::string out;
  if (!root) return out;
  for (const CEqw5Node* p = root->firstChild; p; p = p->next) {
    auto* paragraph = static_cast<const CEqw5NodeParagraph*>(p);
    out += "P" + std::to_string(paragraph->format.listLevel) + "LCR"[paragraph->format.alignment % 3] + ":";
    for (const CEqw5Node* l = p->firstChild; l; l = l->next) {
      if (l != p->firstChild) out += " /";
      for (const CEqw5Node* c = l->firstChild; c; c = c->next) out += " " + SpellChild(c, m);
    }
    out += "\n";
  }
  return out;
}

}  // namespace

FormatState NoteState(int32_t wrapWidth, uint8_t edited) {
  FormatState state = DefaultDocumentFormatState();
  state.context = NoteContext(edited);
  state.wrapWidth = wrapWidth;
  return state;
}

std::string SpellTree(const CEqw5Node* root) { return SpellWithMarks(root, DumpMarks{}); }

std::string Spell(const CFormula& f) {
  DumpMarks m;
  m.caretNode = f.cursor.node;
  m.caretOffset = f.cursor.offset;
  if (f.selection) {
    m.anchorNode = f.selection->anchor.node;
    m.anchorOffset = f.selection->anchor.offset;
    m.endNode = f.selection->end.node;
    m.endOffset = f.selection->end.offset;
  }
  return SpellWithMarks(f.root, m);
}

std::unique_ptr<CFormula> NoteTest::Note(const char16_t* text, int32_t wrapWidth, uint8_t edited) {
  auto f = std::make_unique<CFormula>(NoteState(wrapWidth, edited), text);
  Relayout(*f);
  return f;
}

void NoteTest::Relayout(CFormula& f) {
  f.Relayout(LayoutWindow());
  // A failed ASSERT_EQ leaves only this function; the calling edit carries on, with the test
  // already marked as failed.
  ASSERT_EQ(CheckFormula(f), "") << Spell(f);
}

void NoteTest::Type(CFormula& f, const char16_t* text) {
  InsertText(&f, text, -1, 0);
  Relayout(f);
}

void NoteTest::Backspace(CFormula& f) {
  EqwEditContext edit;
  edit.Init(&f.cursor, f.selection);
  f.cursor.node->DeleteBackward(nullptr, &edit);
  Relayout(f);
}

void NoteTest::Delete(CFormula& f) {
  EqwEditContext edit;
  edit.Init(&f.cursor, f.selection);
  f.cursor.node->DeleteForward(nullptr, &edit);
  Relayout(f);
}

// The start point, the caret's x and the node's baseline, is taken before the node moves the
// cursor. Any letter but L, R and U moves down.
int NoteTest::Move(CFormula& f, char direction) {
  CEqw5Node* node = f.cursor.node;
  int32_t x = AsText(node)->CharX(f.cursor.offset);
  int32_t y = node->baseline;
  int answer = 0;
  switch (direction) {
    case 'L': answer = node->LeaveLeft(nullptr, x, y, &f.cursor); break;
    case 'R': answer = node->LeaveRight(nullptr, x, y, &f.cursor); break;
    case 'U': answer = node->LeaveUp(nullptr, x, y, &f.cursor); break;
    default: answer = node->LeaveDown(nullptr, x, y, &f.cursor); break;
  }
  Relayout(f);
  return answer;
}

// Counts from 0 and passes over children that are not runs: with run, embedded row, run, number 1
// is the third child. Past the last run the result is null.
CEqw5NodeFormattedText* NoteTest::Run(CFormula& f, int n) {
  int seen = 0;
  for (CEqw5Node* c = CEqw5Node::FindFirstText(f.root); c; c = NextLineChild(c)) {
    if (CEqw5NodeFormattedText* run = AsRun(c)) {
      if (seen++ == n) return run;
    }
  }
  return nullptr;
}

}  // namespace eqwtest
