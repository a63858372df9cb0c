// Documents in tests: a note formula on the synthetic font, edits as the keys make them, and a
// compact spelling of a document's paragraphs, lines and runs for expected results.
#pragma once

#include <memory>
#include <string>

#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "tests/eqw/support/eqw_fixture.h"

class CEqw5NodeFormattedText;

namespace eqwtest {

// An edited note context (document mode 1) at size 3, or a display-only one.
inline LayoutContext NoteContext(uint8_t edited = 1) { return LayoutContext{edited, edited, edited, 1, 0, 0, 3}; }
FormatState NoteState(int32_t wrapWidth, uint8_t edited = 1);

// One line a paragraph: "P<level><L|C|R>:", then its lines separated by " /", each child as
// "chars" (caret "|", selection anchor "[" and end "]"), "_" for a space after, a {format} tag
// (B I U S M, sN fixed size, lN line spacing, tXXXX text and gXXXX background colours) unless the
// format is the default one, and <text form> for an embedded row.
std::string Spell(const CFormula& formula);
std::string SpellTree(const CEqw5Node* root);

// The note formula fixture: every step laid out (on the synthetic font) and checked.
class NoteTest : public EqwTest {
 public:  // the tables of cases call the edits
  std::unique_ptr<CFormula> Note(const char16_t* text, int32_t wrapWidth = 0, uint8_t edited = 1);
  void Relayout(CFormula& f);
  void Type(CFormula& f, const char16_t* text);
  void Backspace(CFormula& f);
  void Delete(CFormula& f);
  // The caret's move by an arrow key: 'L', 'R', 'U', 'D'; the node's answer.
  int Move(CFormula& f, char direction);
  // The n-th run of the document (depth-first).
  CEqw5NodeFormattedText* Run(CFormula& f, int n);
};

}  // namespace eqwtest
