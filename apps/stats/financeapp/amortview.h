// The amortisation table: a numeric view over the "Time Value of Money" form whose rows are groups
// of payments (group size from the state) with their principal, interest and the balance after
// them. Each row is computed once, from the loan itself, whatever order its cells are asked in.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/plotviews/numview.h"

class Cdialog;

namespace financeapp {

struct AmortRow {
  BcdReal principal{}, interest{}, balance{};
  int status = -1;  // −1 not computed yet; else the range routine's status
};

class CAmortView : public ABCNumView {
 public:
  // Over form (its soft keys kept for its return); rows of groupSize payments of the state's loan.
  CAmortView(const BitmapTemplate& placement, NumSetup* setup, Cdialog* form);
  ~CAmortView() override;  // the view settings back into the state, the form shown again

  int32_t OnKey(WindowEvent* event) override;
  const char16_t* TitleText() override { return u"Amortization"; }
  int32_t DataColumnCount() override { return 3; }
  const char16_t* DataColumnHeader(int32_t column) override;
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;

  // Row k (from 0): payments k·G + 1 … min((k + 1)·G, N); computed on first use.
  const AmortRow& Row(int32_t k);
  int32_t RowCount() const { return rowCount_; }
  int32_t GroupSize() const { return groupSize_; }

 private:
  Cdialog* form_;
  int32_t rowCount_ = 0;
  int32_t groupSize_ = 1;
  int32_t places_ = 12;
  std::vector<AmortRow> rows_;
};

// The table over the form (the checks already passed); null when it could not be made.
CAmortView* OpenAmortView(Cdialog* form);
// The open table, deleted; nothing without one.
void CloseAmortView();
CAmortView* OpenedAmortView();

}  // namespace financeapp
