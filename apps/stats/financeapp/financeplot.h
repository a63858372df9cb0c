// The amortisation plot, the Finance app's Plot view: one bar per group of payments (a year of
// payments at first, more while the bars would be narrower than 4 pixels), a cursor on one bar
// and the selected group's amounts in two lines under the bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/dcboperationsc.h"
#include "ui/windows/window.h"

namespace financeapp {

struct FinanceBar {
  int32_t first = 0, last = 0;  // payments
  BcdReal amount{};    // loan: the group's principal; savings: its balance, in the future value's sign
  BcdReal interest{};
  int32_t top = 0;       // pixels below the bar area's top
  int32_t upperEnd = 0;  // end of the upper part (principal, or the interest earned)
};

class CFinancePlot : public Cwindow {
 public:
  // Full screen above the soft-key bar; built at once from the current Finance state.
  CFinancePlot();
  ~CFinancePlot() override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;
  void RefreshTitleArea() override;

  // 0, or the status that kept the plot from being built (its message is the caller's to show).
  int buildStatus = 0;
  int32_t plotHeight = -1;  // −1: not built
  int32_t barWidth = 0;
  int32_t selected = 0;
  int32_t groupSize = 1;
  bool loan = false;
  BcdReal scale{};  // pixels per currency unit
  std::vector<FinanceBar> bars;
  int32_t BarCount() const { return int32_t(bars.size()); }
  // The two lines under the bars as the last paint wrote them.
  std::u16string lines[2];

 private:
  int Build();
  void Select(int32_t index);
};

// The first failed check of the plot's opening (29 N, 25 I%YR, 23 P/YR or C/YR), 0 when it opens.
int FinancePlotCheck(const void* state);
CFinancePlot* OpenedFinancePlot();

}  // namespace financeapp
