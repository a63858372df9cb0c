// The Sequence app's views: the Symbolic view (three rows a sequence: U(1), U(2) and the general
// term, enabled as the definition needs them), the Plot view and the two split views over the
// Sequence plot model, the Numeric view of the checked sequences' terms, the Plot Setup form with
// its N range and "Seq Plot" chooser and the Num Setup form; their hooks go into the views table.
#pragma once

#include <cstdint>

struct AppViewEntry;

namespace sequenceapp {

constexpr int32_t SEQUENCE_SYMBOLIC_HELP = 432;
constexpr int32_t SEQUENCE_PLOT_SETUP_HELP = 434;
constexpr int32_t SEQUENCE_NUMERIC_HELP = 435;
constexpr int32_t SEQUENCE_NUM_SETUP_HELP = 436;
constexpr uint32_t SEQUENCE_DISPLAY_BYTES = 520;  // the Symbolic view's three bytes
constexpr uint32_t SEQUENCE_PLOT_TYPE = 424;      // "Seq Plot": 0 Stairstep, 1 Cobweb

// The rows of sequence k in the open Symbolic view: the general term always, U(1) and U(2) as given.
void EnableSequenceRows(int32_t k, bool first, bool second);

int32_t OpenSequenceSymbolicView(const AppViewEntry* row);
void LeaveSequenceSymbolicView(const AppViewEntry* next);
int32_t OpenSequencePlotView(const AppViewEntry* row);
int32_t OpenSequenceNumericView(const AppViewEntry* row);
int32_t OpenSequencePlotSetup(const AppViewEntry* row);
int32_t OpenSequenceNumSetup(const AppViewEntry* row);

void InstallSequenceViews();

}  // namespace sequenceapp
