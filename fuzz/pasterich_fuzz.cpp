// Rich clipboard objects as the clipboard keeps them (also when restored from the settings file):
// the paste answers 0, or 1 with a document that stays well formed, never reads outside the
// object's 12 + L bytes, and keeps nothing of a refused object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/richclipboard.h"
#include "eqw/nodes/eqw5node.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
// The tests' invariant checker, built into this program of its own.
#include "tests/eqw/support/tree_checker.cpp"
#include "tests/eqw/support/tree_dump.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  // The object in a block of its own size; its length word is what the clipboard guarantees.
  std::vector<uint8_t> object(data, data + size);
  uint32_t length = uint32_t(size - 12);
  for (int i = 0; i < 4; ++i) object[8 + i] = uint8_t(length >> (8 * i));
  FormatState state = DefaultDocumentFormatState();
  state.context = LayoutContext{1, 1, 1, 2, 0, 0, 3};
  int64_t before = CEqw5Node::LiveNodeCount();
  {
    CFormula formula(state, u"ab cd");
    int64_t tree = CEqw5Node::LiveNodeCount();
    int pasted = PasteRich(&formula, object.data());
    if (pasted != 0 && pasted != 1) std::abort();
    if (!pasted && CEqw5Node::LiveNodeCount() != tree) std::abort();
    if (!eqwtest::CheckFormula(formula).empty()) std::abort();
  }
  if (CEqw5Node::LiveNodeCount() != before) std::abort();
  return 0;
}
