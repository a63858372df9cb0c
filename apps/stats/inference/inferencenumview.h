// The Inference results view: a numeric view titled "Results" whose rows are the shown entries of
// the current method's result map, opened over the input form by "Calc".
#pragma once

#include <cstdint>

#include "apps/stats/inference/inferenceapp.h"
#include "ui/plotviews/numviewcreate.h"

class Cdialog;

namespace inference {

class CInferNumView : public CNumView {
 public:
  CInferNumView(const BitmapTemplate& placement, NumSetup* setup, uint32_t* table);
  ~CInferNumView() override;

  const char16_t* TitleText() override { return u"Results"; }
  int32_t DataColumnCount() override { return 1; }
  const char16_t* DataColumnHeader(int32_t) override { return u""; }
  const char16_t* FixedColumnHeader(int32_t) override { return u""; }
  const char16_t* FixedCellText(NumCellPainter* painter, int32_t index) override;
  const char16_t* DataCellText(NumCellPainter* painter, int32_t column) override;
  const char16_t* FixedColumnEchoText(int32_t) override { return u""; }
  NumColumnWidths ColumnWidths() override;
  // The slot value of row r's entry (Result for row 0 of a test).
  int32_t CellValue(BcdReal* out, int32_t column, const BcdReal* first, NumEvalContext* context) override;

  uint32_t* table;  // the core's current-view table, owned
  NumSetup* ownSetup;

 private:
  char16_t text_[64] = {};
};

// The shown rows of a state's result map: their count, the map entry of shown row r (-1 past the
// end), its name and its value text (into out, of capacity units).
uint32_t ResultRowCount(const void* state);
int32_t ResultRowEntry(const void* state, uint32_t row);
const char16_t* ResultRowName(const void* state, uint32_t row);
void ResultRowValue(const void* state, uint32_t row, char16_t* out, int32_t capacity);

// The view over the focused form (null when it could not be made) and its close ("OK", on, esc).
CInferNumView* OpenInferNumView();
CInferNumView* ShownInferNumView();
void CloseInferNumView();
// The results hooks of the equation writer's row routines, filled from this app.
void InstallInferenceRowHooks();

Cdialog* InferenceForm();
void RestoreNumericKeys();

}  // namespace inference
