// Builders of template trees for the tests: rows of texts and nodes, and each template with its
// rows spelled as texts.
#pragma once

#include <initializer_list>

#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodecalculus.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodecasedefinition.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"

namespace eqwtest {

// Each builder returns a new node, so a result belongs in one place of one tree; a repeated part
// needs a second call.
inline CEqw5Node* T(const char16_t* s) { return new CEqw5NodeText(s); }
inline CEqw5Node* Br(int32_t type) { return new CEqw5NodeBracket(type); }
// Children are added in the order written. An empty list gives a row without children, whereas
// R(u"") gives a row holding one empty text.
inline CEqw5Node* L(std::initializer_list<CEqw5Node*> children) {
  auto* row = new CEqw5NodeLine();
  for (CEqw5Node* c : children) CEqw5Node::AddChild(c, row, -1);
  return row;
}
// A row of one text.
inline CEqw5Node* R(const char16_t* s) { return L({T(s)}); }
// node between texts before and after.
inline CEqw5Node* Around(const char16_t* before, CEqw5Node* node, const char16_t* after) {
  // Keeps all three children even when a text is empty, so the node has a text on both sides.
  return L({T(before), node, T(after)});
}
// The parts are rows, not bare texts: one half is Frac(R(u"1"), R(u"2")).
inline CEqw5Node* Frac(CEqw5Node* n, CEqw5Node* d) { return new CEqw5NodeFraction(n, d); }
inline CEqw5Node* Pow(CEqw5Node* e) { return new CEqw5NodePower(e); }
inline CEqw5Node* Sqrt(CEqw5Node* r) { return new CEqw5NodeRoot(r); }
inline CEqw5Node* NthRoot(CEqw5Node* i, CEqw5Node* r) { return new CEqw5NodeRoot(i, r); }
inline CEqw5Node* Logb(CEqw5Node* a, CEqw5Node* b) { return new CEqw5NodeLogb(a, b); }
// Each string becomes a row of its own, passed on in the order of the parameters; Sum and Limit
// work the same way.
inline CEqw5Node* Integral(const char16_t* e, const char16_t* v, const char16_t* l, const char16_t* u) {
  return new CEqw5NodeIntegral(R(e), R(v), R(l), R(u));
}
inline CEqw5Node* Sum(const char16_t* s, const char16_t* v, const char16_t* l, const char16_t* u) {
  return new CEqw5NodeSigma(R(s), R(v), R(l), R(u));
}
inline CEqw5Node* Limit(const char16_t* f, const char16_t* v, const char16_t* t, const char16_t* d) {
  return new CEqw5NodeLimit(R(f), R(v), R(t), R(d));
}

}  // namespace eqwtest
