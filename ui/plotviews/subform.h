// The plot views' pop-up choosers (sub-forms): the record that says what each entry does, and the
// chooser's event handler that runs it.
#pragma once

#include <cstdint>

#include "core/uishared/chooseitem.h"

class CChoose2;

namespace Grapher {

class CPlotModel;

// What one entry of the sub-form does.
struct SubFormEntry {
  void (*action)(CPlotModel* model, int32_t index) = nullptr;
  void (*afterAction)(CPlotModel* model) = nullptr;
  void (*preview)(CPlotModel* model, int32_t index, int32_t final) = nullptr;
  bool (*enterAllowed)(CPlotModel* model, int32_t index) = nullptr;
  void (*rows)(CPlotModel* model, int32_t* count, int32_t* initial) = nullptr;
};

struct SubFormRecord {
  const TChooseItem* chooser = nullptr;
  bool (*accepts)(CPlotModel* model) = nullptr;  // run before the chooser opens
  void (*accepted)(CPlotModel* model) = nullptr;
  void (*opened)(CPlotModel* model, CChoose2* chooser) = nullptr;
  SubFormEntry entry;
};

// The running sub-form (the chooser's state word points at it).
struct SubFormState {
  const SubFormRecord* record = nullptr;
  CPlotModel* model = nullptr;
  bool closing = false;
  void (*close)(CChoose2* chooser) = nullptr;  // how the chooser goes; null: CloseChoosers
};

// The events the sub-form answers.
enum SubFormEventCode : int32_t {
  SUBFORM_CHOSEN = 1,
  SUBFORM_MOVED = 2,
  SUBFORM_ENTER_TEST = 14,
  SUBFORM_ROWS = 15,
};

// The row count and the row to select of SUBFORM_ROWS; −1 when the initial row lies beyond the count.
struct SubFormRows {
  int32_t count = 0;
  int32_t initial = -1;
};

// 1 chosen: the chooser closes, then the action with the index, the after-action callback and the
// preview with final 1; 2 moved: the preview with final 0 unless closing; 14: 1 when the entry may
// be entered (its test passes, or it has none); 15: the rows into *rows. Other events: 0.
int32_t SubFormEvent(SubFormState* state, CChoose2* chooser, int32_t event, int32_t index, SubFormRows* rows = nullptr);

// The acceptance test and callback before any chooser opens: false, with the error icon, when
// the test refuses.
bool AcceptSubForm(SubFormState* state);

}  // namespace Grapher
