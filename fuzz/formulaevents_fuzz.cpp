// Keys, typed text and touches as the keyboard, the menus, the screen and the computer link's
// remote input deliver them: every formula context stays well formed after each event, and ends
// with the nodes it started with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5node.h"
#include "ui/gfx/bitmap.h"
#include "ui/windows/window.h"
// The tests' event source and invariant checker, built into this program of its own.
#include "tests/eqw/support/formula_events.cpp"
#include "tests/eqw/support/tree_checker.cpp"
#include "tests/eqw/support/tree_dump.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static CalcState* core = [] {
    auto* c = new CalcState();
    gCalcState = c;
    return c;
  }();
  (void)core;
  Cbitmap screen(324, 124);
  Cwindow window(&screen, 2, 2, 320, 120);
  int64_t before = CEqw5Node::LiveNodeCount();
  {
    eqwtest::EventBytes bytes(data + 1, size - 1);
    auto kind = static_cast<eqwtest::FormulaContextKind>(data[0] % eqwtest::CONTEXT_KINDS);
    std::unique_ptr<CFormula> f = eqwtest::StartingFormula(kind, &bytes, &window);
    for (int i = 0; i < 400 && !bytes.Done(); ++i) {
      eqwtest::PlayRandomEvent(f.get(), &window, &bytes);
      if (!eqwtest::CheckFormula(*f).empty()) std::abort();
    }
  }
  SetCurrentNumberFormatWord(0);
  if (CEqw5Node::LiveNodeCount() != before) std::abort();
  return 0;
}
