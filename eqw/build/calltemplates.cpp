/*
 * Turns a recognised function call into equation nodes at a cursor. CallTemplateOf picks the
 * template from name and argument count, and PlaceCallTemplate relies on that choice when it
 * indexes the rows, so a kind must be paired with the rows it was chosen for. Rows move into the
 * new nodes or are deleted, and the vector ends up empty in either case.
 */
#include "eqw/build/calltemplates.h"

#include <cstddef>
#include <utility>

#include "eqw/build/eqwtextparser.h"
#include "eqw/build/parsedtree.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodetemplate.h"

namespace {

// The name is given by length and needs no terminator. The final test refuses a mere prefix: "lim"
// matches the first three units of "limit" but then meets "i" instead of 0.
bool Named(const char16_t* name, uint32_t length, const char16_t* word) {
  uint32_t i = 0;
  for (; i < length; ++i)
    if (word[i] != name[i]) return false;
  return word[i] == 0;
}

CEqw5Node* WithRows(CEqw5Node* node, const std::vector<CEqw5Node*>& rows) {
  for (CEqw5Node* r : rows) CEqw5Node::AddChild(r, node, -1);
  return node;
}

// The argument bracketed when it is empty or binds more loosely than a postfix, then "!".
void PlaceFactorial(CEqw5Node* argument, EqwCursor* at) {
  // The argument is turned into text only to decide on brackets; the decision must be made before
  // the text is freed.
  EqwTextBuffer text;
  text.Init();
  argument->AppendText(&text, nullptr);
  bool bracket = text.IsEmpty() || TextBindingLevel(text.Data()) < 15;
  text.Free();
  if (bracket) InsertNodeAt(at, new CEqw5NodeBracket(BRACKET_OPEN_PAREN));
  InsertNodeAt(at, argument);
  if (bracket) InsertNodeAt(at, new CEqw5NodeBracket(BRACKET_CLOSE_PAREN));
  InsertCharsAt(at, u"!", 1);
}

}  // namespace

CallTemplate CallTemplateOf(const char16_t* name, uint32_t length, int32_t n) {
  // Accepts any argument count, even 0, since the placing step fills up missing rows.
  if (Named(name, length, u"PIECEWISE")) return CALL_PIECEWISE;
  if (n == 1 && (Named(name, length, u"ABS") || Named(name, length, u"abs"))) return CALL_ABS;
  if (n == 1 && Named(name, length, u"sqrt")) return CALL_SQRT;
  if (n == 1 && Named(name, length, u"factorial")) return CALL_FACTORIAL;
  if (n >= 1 && n <= 4 && (Named(name, length, u"\u222B") || Named(name, length, u"integrate"))) return CALL_INTEGRAL;
  if (n == 2 && Named(name, length, u"logb")) return CALL_LOGB;
  if (n == 2 && Named(name, length, u"\u2202")) return CALL_DERIVATIVE;
  if ((n == 3 || n == 4) && Named(name, length, u"limit")) return CALL_LIMIT;
  if (n == 4 && Named(name, length, u"\u2211")) return CALL_SUM;
  return CALL_NONE;
}

void PlaceCallTemplate(CallTemplate kind, std::vector<CEqw5Node*>* rows, EqwCursor* at) {
  std::vector<CEqw5Node*>& r = *rows;
  CEqw5Node* after = nullptr;  // a row placed after the template
  CEqw5Node* node = nullptr;
  switch (kind) {
    case CALL_PIECEWISE:
      if (r.empty()) r = {NewEmptySlot(), NewEmptySlot()};
      // An odd count means a last value without a condition. Rows c1, v1, e become c1, v1, empty,
      // e, and the swap below gives v1, c1, e, empty.
      if (r.size() % 2) r.insert(r.end() - 1, NewEmptySlot());
      // Arguments come as (condition, value) pairs; the rows stand as (value, condition).
      for (size_t i = 0; i + 1 < r.size(); i += 2) std::swap(r[i], r[i + 1]);
      node = WithRows(new CEqw5NodePiecewise(), r);
      break;
    case CALL_ABS: node = new CEqw5NodeAbs(r[0]); break;
    case CALL_SQRT: node = new CEqw5NodeRoot(r[0]); break;
    case CALL_FACTORIAL: PlaceFactorial(r[0], at); r.clear(); return;
    case CALL_INTEGRAL:
      // A third argument does not belong in the integral: it is taken out and later placed behind
      // it as "+ argument". The two rows left are then filled up to four with empty slots.
      if (r.size() == 3) {
        after = r[2];
        r.pop_back();
      }
      if (r.size() == 1) r.push_back(NewEmptySlot());
      while (r.size() < 4) r.push_back(NewEmptySlot());
      node = WithRows(new CEqw5NodeIntegral(), r);
      break;
    case CALL_LOGB: node = new CEqw5NodeLogb(r[0], r[1]); break;
    case CALL_DERIVATIVE: node = new CEqw5NodeDerivative(r[0], r[1]); break;
    case CALL_LIMIT:
      if (r.size() == 3) r.push_back(NewEmptySlot());
      node = WithRows(new CEqw5NodeLimit(), r);
      break;
    case CALL_SUM: node = WithRows(new CEqw5NodeSigma(), r); break;
    case CALL_NONE:
      // No node takes the rows here, so they are deleted.
      for (CEqw5Node* row : r) delete row;
      r.clear();
      return;
  }
  // The rows now belong to the node or to after; clearing the vector drops only the pointers.
  r.clear();
  InsertNodeAt(at, node);
  if (after) {
    InsertCharsAt(at, u"+", 1);
    InsertNodeAt(at, after);
  }
}
