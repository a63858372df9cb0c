/*
 * Opens the Function plot's pop-up choosers and turns a picked row into work on the plot model.
 * FunctionSubForm maps a menu kind to a descriptor whose open function makes the chooser: the
 * function menu and the intersection chooser are the plotter's own windows with their owner
 * callback replaced, while the signed-area chooser is built from kAreaChooser. A pick callback
 * reads the row, closes the choosers and only then calls into the plotter. Callbacks look the
 * model up again through gCalcState, so a pick without a model does nothing.
 */
#include "apps/graphing/function/functionmenu.h"

#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/zoom.h"
#include "apps/graphing/function/functionplotmodel.h"
#include "core/calcstate.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "core/textwriter.h"
#include "ui/plotviews/plotmodelmenu.h"

namespace functionapp {

namespace {

constexpr int32_t AUTOSCALE_ITEMS_KIND = 4;

// The cast is unchecked: the callbacks rely on the installed plot model being a
// CFunctionPlotModel.
CFunctionPlotModel* Model() {
  return gCalcState ? static_cast<CFunctionPlotModel*>(gCalcState->plotModel) : nullptr;
}

// A pick closes the menu first and is answered here, so that the chooser does not go on to type
// the row's text into the plot; every other event is the chooser's own.
int32_t FunctionMenuPicked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  // The row is read while the chooser is still open; after CloseChoosers the pointer is not used
  // again.
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  if (CFunctionPlotModel* model = Model()) RunFunctionMenuRow(model, row);
  return 0;
}

int32_t IntersectionPicked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  CFunctionPlotModel* model = Model();
  // The traced curve has no row, so valid rows end at count - 2. With three curves that leaves
  // rows 0 and 1, and a negative selection is dropped too.
  if (!model || row < 0 || row >= model->list.count - 1) return 0;
  // The partner travels inside the tool number. With curve 1 traced, row 1 stands for curve 2 and
  // the tool is TOOL_INTERSECTION + 2.
  Grapher::RunAnalysisTool(model, Grapher::TOOL_INTERSECTION + PartnerOfRow(model, row));
  return 0;
}

// The signed-area chooser: "Below F1, above" and the other plotted functions (no x-axis row).
constexpr uint32_t TEXT_BELOW_ABOVE = 1385;
constexpr int32_t CENTRED_CHOOSER = 6;
constexpr int32_t TEXT_UNITS = 64;
// The text callbacks return pointers to these buffers, so the storage must outlive the call. The
// next call overwrites the text.
char16_t gAreaTitle[TEXT_UNITS];
char16_t gAreaRow[TEXT_UNITS];

const char16_t* AreaTitle(CChoose2*, int32_t, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gAreaTitle, TEXT_UNITS);
  if (CFunctionPlotModel* model = Model()) Grapher::AppendWithCurrentItemName(&sink, model, TEXT_BELOW_ABOVE);
  return gAreaTitle;
}
const char16_t* AreaRow(CChoose2*, int32_t row, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gAreaRow, TEXT_UNITS);
  if (CFunctionPlotModel* model = Model()) model->OtherItemTitle(&sink, row);
  return gAreaRow;
}
// One item serves all rows: AreaRow is given the row number and writes that row's name when asked.
TChooseItem gAreaRowItem = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = AreaRow;
  return e;
}();
const TChooseItem kAreaChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST | ITEM_HAS_TITLE;
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gAreaRowItem; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CFunctionPlotModel* model = Model();
    // The test on count keeps an empty list at 0 rows instead of -1.
    return model && model->list.count > 0 ? model->list.count - 1 : 0;
  };
  e.text = AreaTitle;
  return e;
}();
int32_t AreaPicked(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  // The row is passed on unconverted, just as AreaRow gives it to OtherItemTitle; PartnerOfRow is
  // not applied here.
  if (CFunctionPlotModel* model = Model()) Grapher::ChoosePartnerItem(model, row);
  return 0;
}
Cwindow* OpenAreaChooser(Grapher::CPlotModel*, int32_t row) {
  return CreateMenuChooser(&kAreaChooser, CENTRED_CHOOSER, AreaPicked, row == Grapher::PLOT_SUBFORM_NO_ROW ? -1 : row,
                           nullptr, 0);
}

// The owner is set after the window has been made, replacing whatever callback the plotter gave
// it. A null window, or one that is no CChoose2, passes through unchanged.
Cwindow* Opened(Cwindow* window, ChooserOwnerCallback owner) {
  if (auto* chooser = dynamic_cast<CChoose2*>(window)) chooser->owner = owner;
  return window;
}

Cwindow* OpenFunctionMenu(Grapher::CPlotModel* model, int32_t row) {
  return Opened(Grapher::kFcnSubForm.open(model, row), FunctionMenuPicked);
}
Cwindow* OpenIntersectionChooser(Grapher::CPlotModel* model, int32_t row) {
  return Opened(Grapher::kIntersectionSubForm.open(model, row), IntersectionPicked);
}

const Grapher::PlotSubForm kFunctionMenu{FUNCTION_MENU_KIND, nullptr, OpenFunctionMenu};
const Grapher::PlotSubForm kIntersectionChooser{INTERSECTION_CHOOSER_KIND, nullptr, OpenIntersectionChooser};
const Grapher::PlotSubForm kSignedAreaChooser{SIGNED_AREA_CHOOSER_KIND, nullptr, OpenAreaChooser};

}  // namespace

const Grapher::PlotSubForm* FunctionSubForm(int32_t kind) {
  switch (kind) {
    case FUNCTION_MENU_KIND: return &kFunctionMenu;
    case INTERSECTION_CHOOSER_KIND: return &kIntersectionChooser;
    case SIGNED_AREA_CHOOSER_KIND: return &kSignedAreaChooser;
    // The plotter's zoom menu and autoscale item chooser.
    case Grapher::ZOOM_SUBFORM: return &Grapher::kZoomSubForm;
    case AUTOSCALE_ITEMS_KIND: return &Grapher::kAutoscaleItemsSubForm;
    default: return nullptr;
  }
}

void RunFunctionMenuRow(CFunctionPlotModel* model, int32_t row) {
  const int32_t action = Grapher::FcnMenuAction(model, row);
  // "Tangent" is the model's own: with no curve it does nothing.
  if (action == Grapher::FCN_TANGENT)
    ToggleTangent(model);
  else
    Grapher::RunFcnMenuAction(model, action);
}

// Rows before the traced curve keep their number and later ones move up by one. With curve 1
// traced, rows 0, 1, 2 give curves 0, 2, 3.
int32_t PartnerOfRow(Grapher::CPlotModel* model, int32_t row) { return row >= model->CurrentItem() ? row + 1 : row; }

}  // namespace functionapp
