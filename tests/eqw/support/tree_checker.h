// The invariant checker run after every step of the equation-writer tests: the links agree, rows
// alternate text nodes and structures and begin and end with text, text nodes have no children,
// templates have their child counts, and a formula's caret and selection name live text nodes of
// its tree with the range that recomputing gives. Answers "" or what is wrong.
#pragma once

#include <cstdint>
#include <string>

class CEqw5Node;
class CFormula;

namespace eqwtest {

// The number of children (all rows) a template kind must have; later node classes add theirs.
void RequireChildCount(int32_t kind, int32_t minimum, int32_t maximum);

std::string CheckTree(const CEqw5Node* root);
std::string CheckFormula(const CFormula& formula);

}  // namespace eqwtest
