// An entry typed in RPN form evaluated on a working stack of its own (the cells of the matrix and
// list editors): values are pushed, commands take their arguments from the stack through the home
// screen's RPN step, and the value left on top is the line's result.
#pragma once

#include <cstdint>
#include <vector>

#include "home/rpnstack.h"

class CalcState;
struct CalcValue;

namespace HomeScreen {

// Level 1 is the back of the vector; every value is held once by the stack.
class RpnWorkingStack : public RpnStack {
 public:
  ~RpnWorkingStack() override;
  int32_t Depth() override { return int32_t(values_.size()); }
  CalcValue* Level(int32_t index) override;
  void DropLevel1() override;
  // The stack takes a reference of its own.
  void Push(CalcValue* value);
  void Clear();

 private:
  std::vector<CalcValue*> values_;
};

// An item that is not a call evaluated and its result (an error value too) pushed.
void RpnPushItem(RpnWorkingStack& stack, CalcValue* item);
// A call item run on the stack: too few values show "Error: Bad argument count", an error result
// its message; in both cases the stack is unchanged and 0 is answered.
int32_t RpnCallItem(CalcState* core, RpnWorkingStack& stack, CalcValue* item);
// text parsed in RPN form and run: a copy of the value left on top (count 0, the caller's), or null
// after a parse error (shown, the entry line's caret put on it), a failed call or an empty stack.
CalcValue* EvaluateRpnLine(CalcState* core, const char16_t* text);

}  // namespace HomeScreen
