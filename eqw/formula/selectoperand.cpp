#include "eqw/formula/selectoperand.h"

#include "core/stringutil.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace {

bool IsStopCharacter(char16_t c) {
  // With the comma as decimal mark the comma belongs to numbers.
  const char16_t* stops = DecimalMarkChar() == u',' ? u" ;=<>\u2264\u2260" : u" ,;=<>\u2264\u2260";
  for (const char16_t* s = stops; *s; ++s)
    if (*s == c) return true;
  return false;
}

// Steps back over the operand's characters in t from n; true when a character ended it.
bool BackOverCharacters(const CEqw5NodeText* t, uint32_t* n) {
  const char16_t* d = t->text.Data();
  while (*n > 0) {
    char16_t c = d[*n - 1];
    if (IsStopCharacter(c)) return true;
    if ((c == u'+' || c == u'-') && !(*n >= 2 && (d[*n - 2] == u'E' || d[*n - 2] == u'\u1D07'))) return true;
    --*n;
  }
  return false;
}

}  // namespace

void SelectOperandBefore(CFormula* formula, const EqwCursor& cursor) {
  CEqw5Node* t = cursor.node;
  if (!formula || !AsText(t)) return;
  uint32_t n = cursor.offset;
  bool whole = false;  // an unmatched closer takes in everything to the row's start
  while (!whole && !BackOverCharacters(AsText(t), &n)) {
    CEqw5Node* before = t->previous;
    while (before && !before->IsTextNode()) {
      CEqw5NodeBracket* b = AsBracket(before);
      if (b && IsOpeningBracket(b)) break;
      if (b) {
        CEqw5NodeBracket* match = MatchingBracket(b);
        if (!match) {
          whole = true;
          break;
        }
        before = match->previous;
      } else {
        before = before->previous;  // a structure joins the operand
      }
    }
    if (whole) {
      t = t->parent ? t->parent->firstChild : t;
      n = 0;
    } else if (!before || !before->IsTextNode()) {
      break;
    } else {
      t = before;
      n = TextCount(t);
    }
  }
  EqwCursor anchor;
  anchor.Init(t, static_cast<int32_t>(n));
  formula->StartSelection();
  formula->selection->SetEnds(anchor, cursor);
}
