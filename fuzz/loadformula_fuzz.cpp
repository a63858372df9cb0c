// Saved-formula strings as the entry line and the full-screen editor keep them: the loader stays
// inside the string, answers null or a well-formed formula whose caret stands in a text within its
// count and which saves and loads as itself, and keeps nothing when it fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/savedformula.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodetext.h"
// The tests' invariant checker, built into this program of its own.
#include "tests/eqw/support/tree_checker.cpp"
#include "tests/eqw/support/tree_dump.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The units and their terminator in a block of their own size, so that a read past it is caught.
  std::vector<char16_t> units(size / 2 + 1, 0);
  for (size_t i = 0; i + 1 < units.size(); ++i) {
    units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    if (units[i] == 0) units[i] = u'?';
  }
  int64_t before = CEqw5Node::LiveNodeCount();
  CFormula* formula = LoadFormula(units.data());
  if (formula) {
    if (!eqwtest::CheckFormula(*formula).empty()) std::abort();
    if (!formula->cursor.node || !formula->cursor.node->IsTextNode()) std::abort();
    if (formula->cursor.offset > TextCount(formula->cursor.node)) std::abort();
    char16_t* saved = SaveFormulaString(formula);
    CFormula* again = saved ? LoadFormula(saved) : nullptr;
    if (!again) std::abort();
    char16_t* second = SaveFormulaString(again);
    if (!second || std::u16string_view(saved) != std::u16string_view(second)) std::abort();
    MemFree(second);
    MemFree(saved);
    delete again;
    delete formula;
  }
  if (CEqw5Node::LiveNodeCount() != before) std::abort();
  return 0;
}
