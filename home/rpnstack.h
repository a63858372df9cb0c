// The step an RPN command takes on a stack: its placeholder arguments replaced by stack levels, the
// command evaluated, and on success the last-arguments list replaced and its levels dropped. The
// home screen's stack and a program's working stack both run it.
#pragma once

#include <cstdint>

class CalcState;
struct CalcValue;

namespace HomeScreen {

// Level 1 is index 0.
class RpnStack {
 public:
  virtual ~RpnStack() = default;
  virtual int32_t Depth() = 0;
  // Not held for the caller; null past the depth.
  virtual CalcValue* Level(int32_t index) = 0;
  virtual void DropLevel1() = 0;
};

enum class RpnApplyOutcome : uint8_t {
  Refused,  // fewer levels than the command takes: nothing changed
  Failed,   // the evaluation gave an error object: the stack unchanged
  Done,     // the levels taken and dropped, last arguments replaced
};

// The number of levels node takes: its argument count when it takes them from the stack, else 0.
int32_t RpnArgumentCount(const CalcValue* node);
// Runs node (a call node the caller keeps holding) on the stack. *result is the evaluation's result
// (an error object on Failed, null on Refused), as EvaluateObject answers it. Placeholders replaced
// stay in the node, each with its reference, until the node is released.
RpnApplyOutcome RpnApplyNode(CalcState* core, RpnStack& stack, CalcValue* node, CalcValue** result);

}  // namespace HomeScreen
