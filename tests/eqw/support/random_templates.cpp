/*
 * Builds random template trees by mutual recursion: a row holds templates, and a template fills
 * its parts with rows one level deeper. The caller's generator makes every choice, so a changed
 * draw changes all trees after it.
 */
#include "tests/eqw/support/random_templates.h"

#include <string>

#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodetext.h"

namespace eqwtest {

// One of the templates with rows, its rows random (empty ones too, so that placeholders and the
// optional parts show).
CEqw5Node* RandomTemplate(std::mt19937& rng, int depth) {
  auto row = [&] { return RandomTemplateRow(rng, depth + 1); };
  switch (rng() % 12) {
    case 0: return new CEqw5NodeFraction(row(), row());
    case 1: return new CEqw5NodePower(row());
    // The sum moves the pointer into the literal, giving "2n", "n" or "".
    case 2: return new CEqw5NodePowerText(u"2n"+ (rng() % 3), 9);
    case 3: return new CEqw5NodeRoot(row());
    case 4: return new CEqw5NodeRoot(row(), row());
    case 5: return new CEqw5NodeLogb(row(), row());
    case 6: return new CEqw5NodeIntegral(row(), row(), row(), row());
    case 7: return new CEqw5NodeSigma(row(), row(), row(), row());
    case 8: return new CEqw5NodeLimit(row(), row(), row(), row());
    case 9: return rng() % 2 ? new CEqw5NodeDerivative(row()) : new CEqw5NodeDerivative(row(), row());
    case 10: return new CEqw5NodeWhere(row());
    default: {
      auto* p = new CEqw5NodePiecewise(row(), row());
      // Up to two more pairs follow the first, so the node has two, four or six rows.
      for (uint32_t i = 0, n = rng() % 3; i < n; ++i) {
        CEqw5Node::AddChild(row(), p, -1);
        CEqw5Node::AddChild(row(), p, -1);
      }
      return p;
    }
  }
}

CEqw5Node* RandomTemplateRow(std::mt19937& rng, int depth) {
  auto* row = new CEqw5NodeLine();
  auto text = [&] {
    std::u16string s;
    // Texts have zero to two characters; an empty one is still added as a node.
    for (uint32_t i = 0, n = rng() % 3; i < n; ++i) s += char16_t(u"abxy12-"[rng() % 7]);
    CEqw5Node::AddChild(new CEqw5NodeText(s.c_str()), row, -1);
  };
  text();
  // From depth 3 on a row gets no nodes, which ends the recursion. Above that, n nodes stand
  // between n + 1 texts, so a row starts and ends with a text.
  for (uint32_t i = 0, n = depth < 3 ? rng() % 4 : 0; i < n; ++i) {
    if (rng() % 4 == 0)
      CEqw5Node::AddChild(new CEqw5NodeBracket(int32_t(rng() % 4)), row, -1);
    else if (depth == 2 && rng() % 2)
      // A fraction alone in its row: the bar one "0" wider.
      CEqw5Node::AddChild(new CEqw5NodeFraction(new CEqw5NodeLine(new CEqw5NodeText(u"1")),
                                                new CEqw5NodeLine(new CEqw5NodeText(u"2"))),
                          row, -1);
    else
      CEqw5Node::AddChild(RandomTemplate(rng, depth), row, -1);
    text();
  }
  return row;
}

}  // namespace eqwtest
