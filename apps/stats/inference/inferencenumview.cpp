/*
 * Shows the results of the current inference method as a two-column numeric view and supplies the
 * same rows to other code through hooks. CreateView gives the view a list of plain row numbers;
 * when a cell is painted, its number goes through ResultRowEntry to an entry of the method's map,
 * and name and value are then read from the live state. Hidden entries are skipped, so row numbers
 * and map indices can differ. g_view holds the one open view: OpenInferNumView returns it if
 * present, and CloseInferNumView deletes it and gives keys and focus back.
 */
#include "apps/stats/inference/inferencenumview.h"

#include <new>
#include <string>

#include "apps/framework/viewhooks.h"
#include "apps/stats/inference/inferencetexts.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/services/focusactions.h"

namespace inference {
namespace {

constexpr int32_t NAME_WIDTH = 100;
constexpr uint32_t VIEW_FLAGS = 0x404000;
CInferNumView* g_view = nullptr;

bool TwoSidedOrInterval(const void* state) {
  return IsInterval(state) || AlternativeOf(state) == INFERENCE_ALTERNATIVE_TWO_SIDED;
}

// Entries without a label never show; the second critical value only where there are two.
bool Shown(const void* state, const InferenceRow& entry) {
  return entry.textId != 0 && (entry.kind != INFERENCE_ROW_UPPER || TwoSidedOrInterval(state));
}

// Works on its own copy, so the rounding to 12 digits does not reach the caller's value.
std::u16string Formatted(BcdReal value) {
  BcdRound12(0, &value, 0);
  char16_t text[40] = {};
  FormatAppReal(text, &value, 40, 0);
  return text;
}

void OkAction(const SoftKey*, int32_t) { CloseInferNumView(); }
const SoftKey KEY_OK{nullptr, 0, {u'O', u'K'}, OkAction, nullptr};
// Built on the first call and kept for good, since the menu bar is handed a pointer to it.
const SoftKeySet* ResultKeys() {
  static SoftKeySet keys = [] {
    SoftKeySet s;
    s.keys[5] = &KEY_OK;
    return s;
  }();
  return &keys;
}

// The table passes to the view, whose destructor frees it, once a view has been made.
Cwindow* CreateView(uint32_t* table) {
  const void* state = InferenceState();
  if (!state || !gDesktop) return nullptr;
  // The row count is fixed here, while the cell texts are read from the state at each painting.
  const uint32_t rows = ResultRowCount(state);
  auto* setup = new (std::nothrow) NumSetup;
  auto* values = static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * rows));
  if (!setup || !values) {
    delete setup;
    MemFree(values);
    return nullptr;
  }
  // The values are just 0, 1, 2 and so on; the cell methods turn them back into rows, so the real
  // results are never copied into the setup.
  for (uint32_t r = 0; r < rows; ++r) {
    const BcdReal x = IntToBcdValue(int32_t(r));
    values[r] = PackedReal{BcdToPacked(&x)};
  }
  setup->type = NUM_TYPE_OWN;
  setup->ownCount = int32_t(rows);
  setup->ownValues = values;
  // The template takes the address of this pointer, not the bitmap itself; being static, it stays
  // valid after the function returns.
  static Cbitmap* parent = nullptr;
  parent = gDesktop;
  BitmapTemplate placement{&parent, 0, 0, gDesktop->width, Grapher::PLOT_FULL_RECT.height};
  auto* view = new (std::nothrow) CInferNumView(placement, setup, table);
  if (!view) {
    MemFree(values);
    delete setup;
    return nullptr;
  }
  g_view = view;
  return view;
}

void CloseCurrentNumView() { CloseInferNumView(); }

}  // namespace

uint32_t ResultRowCount(const void* state) {
  if (!state) return 0;
  const InferenceMethodRow& method = CurrentMethodRow(state);
  uint32_t n = 0;
  for (uint32_t i = 0; i < method.entryCount; ++i) n += Shown(state, method.map.rows[i]) ? 1 : 0;
  return n;
}

// The row is counted down on shown entries alone, as the && skips the decrement for hidden ones.
// With entries shown, hidden, shown, row 1 drops to 0 at entry 0, passes entry 1 and returns 2.
int32_t ResultRowEntry(const void* state, uint32_t row) {
  if (!state) return -1;
  const InferenceMethodRow& method = CurrentMethodRow(state);
  for (uint32_t i = 0; i < method.entryCount; ++i)
    if (Shown(state, method.map.rows[i]) && row-- == 0) return int32_t(i);
  return -1;
}

const char16_t* ResultRowName(const void* state, uint32_t row) {
  const int32_t i = ResultRowEntry(state, row);
  if (i < 0) return u"";
  const InferenceRow& entry = CurrentMethodRow(state).map.rows[i];
  uint32_t id = entry.textId;
  // Entry 0 is the heading row, and its name depends on interval or test, not on the map's text.
  if (i == 0) id = IsInterval(state) ? TEXT_INTERVAL_NAME : TEXT_TEST_NAME;
  // With two bounds or critical values the lower one needs a name of its own, found two ids after
  // the single one.
  if (entry.kind == INFERENCE_ROW_LOWER && TwoSidedOrInterval(state)) id = entry.textId + 2;
  const char16_t* text = GetLangString(id);
  return text ? text : u"";
}

void ResultRowValue(const void* state, uint32_t row, char16_t* out, int32_t capacity) {
  if (capacity <= 0) return;
  out[0] = 0;
  const int32_t i = ResultRowEntry(state, row);
  if (i < 0) return;
  const InferenceRow& entry = CurrentMethodRow(state).map.rows[i];
  BcdReal value = SlotValue(state, entry.slot);
  std::u16string text;
  // The level is stored as a fraction: 0.95 becomes 95 and is shown as 95%.
  if (i == 0 && IsInterval(state)) {
    const BcdReal hundred = IntToBcdValue(100);
    BcdReal percent;
    BcdMul(&value, &hundred, &percent);
    text = Formatted(percent) + u"%";
  } else if (i == 0) {
    // The verdict comes from the result slot, where zero selects TEXT_REJECT; the entry's own
    // value is appended to it.
    const BcdReal result = SlotValue(state, SLOT_RESULT);
    const char16_t* verdict = GetLangString(BcdIsZero(&result) ? TEXT_REJECT : TEXT_NO_REJECT);
    text = std::u16string(verdict ? verdict : u"") + Formatted(value);
  } else if (entry.kind == INFERENCE_ROW_CRITICAL_SCORE && TwoSidedOrInterval(state)) {
    // One row stands for both signs, so a stored -1.96 is shown as ±1.96.
    BcdAbs(&value);
    text = u"\u00B1" + Formatted(value);
  } else {
    text = Formatted(value);
  }
  // Longer text is cut to leave room for the terminator; out is already an empty string when the
  // row does not exist.
  const size_t n = std::min(text.size(), size_t(capacity - 1));
  text.copy(out, n);
  out[n] = 0;
}

CInferNumView::CInferNumView(const BitmapTemplate& placement, NumSetup* setup, uint32_t* resultTable)
    : CNumView(placement, setup, static_cast<NumDataSource*>(nullptr), 0, VIEW_FLAGS),
      table(resultTable),
      ownSetup(setup) {
  paintState.visibleDataColumns = 1;
  SyncPaintState();
  selectedColumn = 1;
}

CInferNumView::~CInferNumView() {
  // Covers a view deleted by some other way than CloseInferNumView, which clears the pointer
  // beforehand.
  if (g_view == this) g_view = nullptr;
  // The calculator state may still refer to this table, so the reference is reset before the
  // memory goes.
  if (gCalcState && gCalcState->viewData.entry == table) gCalcState->viewData = CurrentViewData{};
  MemFree(table);
  if (ownSetup) {
    // The values came from MemAlloc and the setup from new, so each is released its own way, the
    // values first because the setup holds their pointer.
    MemFree(ownSetup->ownValues);
    delete ownSetup;
  }
}

const char16_t* CInferNumView::FixedCellText(NumCellPainter* painter, int32_t) {
  return ResultRowName(InferenceState(), uint32_t(BcdToInt(&painter->values[0])));
}

// The text lives in a member buffer, so the pointer holds until the next data cell is asked for.
const char16_t* CInferNumView::DataCellText(NumCellPainter* painter, int32_t) {
  ResultRowValue(InferenceState(), uint32_t(BcdToInt(&painter->values[0])), text_, int32_t(std::size(text_)));
  return text_;
}

NumColumnWidths CInferNumView::ColumnWidths() { return {NAME_WIDTH, width - NAME_WIDTH}; }

// Gives the raw slot, not the shown text: an interval's level stays 0.95 where the cell reads 95%.
// A row without an entry returns 1 and leaves out unset.
int32_t CInferNumView::CellValue(BcdReal* out, int32_t, const BcdReal* first, NumEvalContext*) {
  const void* state = InferenceState();
  const int32_t i = ResultRowEntry(state, uint32_t(BcdToInt(first)));
  if (i < 0) return 1;
  *out = SlotValue(state, i == 0 && !IsInterval(state) ? uint32_t(SLOT_RESULT) : CurrentMethodRow(state).map.rows[i].slot);
  return 0;
}

CInferNumView* OpenInferNumView() {
  if (g_view) return g_view;
  // The links must be in place before the view is opened, because CreateView is reached through
  // them and sets g_view.
  SetInferenceViewLinks({CreateView, CloseCurrentNumView});
  if (!OpenInferenceNumView()) return nullptr;
  if (Cmenu* bar = MenuBar()) bar->SetKeySet(ResultKeys(), 1);
  return g_view;
}

CInferNumView* ShownInferNumView() { return g_view; }

void CloseInferNumView() {
  CInferNumView* view = g_view;
  if (!view) return;
  // Read before the delete, as the focus to return to is stored in the view itself.
  Cwindow* under = view->previousFocus;
  // Cleared before the delete, so a nested call to this function returns at once and does not
  // delete twice.
  g_view = nullptr;
  delete view;
  // Takes off the OK key set put on at opening; the numeric keys are restored after that and the
  // focus is moved last.
  if (Cmenu* bar = MenuBar()) bar->PopKeySet(0);
  RestoreNumericKeys();
  if (gDesktop && under) gDesktop->SetFocus(under);
}

// The hooks look up the state at each call, so they follow later changes. Without a state,
// rowTable gives null and resultValue gives zero.
void InstallInferenceRowHooks() {
  InferenceViewHooks* h = MutableInferenceViewHooks();
  h->rowTable = [] { return InferenceState() ? &CurrentMethodRow(InferenceState()).map : nullptr; };
  h->stateBlock = [] { return static_cast<const uint8_t*>(InferenceState()); };
  h->resultValue = [](uint8_t slot, BcdReal* out) {
    const void* state = InferenceState();
    *out = state ? SlotValue(state, slot) : kBcdZero;
  };
  h->formatNumber = [](const BcdReal* value, char16_t* out, size_t capacity) {
    BcdReal x = *value;
    BcdRound12(0, &x, 0);
    FormatAppReal(out, &x, int32_t(capacity), 0);
  };
}

}  // namespace inference
