// Seeded random events on formulas of every context, the invariant checker after each one.
#include <gtest/gtest.h>

#include "core/currentsettings.h"
#include "eqw/formula/formula.h"
#include "tests/eqw/support/event_script.h"
#include "tests/eqw/support/formula_events.h"
#include "tests/eqw/support/tree_checker.h"

namespace eqwtest {
namespace {

using RandomEventsTest = ScriptTest;

TEST_F(RandomEventsTest, FiftyThousandEventsKeepEveryFormulaWellFormed) {
  constexpr int SEQUENCES = 250, EVENTS = 200;  // 50,000 events
  for (int seed = 1; seed <= SEQUENCES; ++seed) {
    // One byte stream per seed feeds both the starting formula and its events, so the seed and
    // event index in a failure message are enough to find the failing step again.
    EventBytes bytes(static_cast<uint32_t>(seed));
    // Consecutive seeds cycle through the context kinds, wrapping by the remainder.
    auto kind = static_cast<FormulaContextKind>(seed % CONTEXT_KINDS);
    std::unique_ptr<CFormula> f = StartingFormula(kind, &bytes, window_.get());
    std::string last;
    for (int i = 0; i < EVENTS; ++i) {
      last = PlayRandomEvent(f.get(), window_.get(), &bytes);
      std::string problem = CheckFormula(*f);
      // Stops at the first broken tree, since later events would only play on the damage.
      ASSERT_EQ(problem, "") << "seed " << seed << " event " << i << ": " << last;
    }
  }
  // The number format lives outside the formulas, so it is set to 0 for later tests.
  SetCurrentNumberFormatWord(0);
}

}  // namespace
}  // namespace eqwtest
