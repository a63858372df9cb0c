/*
 * Finds the extremes of the selected plot items and turns them into a new plot window.
 * RunAutoscaleNow is the installed runner: it has AutoscaleCollect scan the items under a progress
 * window, then applies the derived range to the open plot or stores it in the app's state and
 * starts the plot. Each function item goes through ScanCurveExtremes, which feeds points into the
 * shared AutoscaleResult. The item chooser at the end turns the picked row into the bit mask of
 * list entries that the runner takes.
 */
#include "apps/framework/plot/autoscaler.h"

#include <cstring>
#include <vector>

#include "apps/framework/plot/analysiscaptions.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/plotwindow.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "core/uishared/chooseitem.h"
#include "numbers/roundedops.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/lines.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/curvesamplers.h"
#include "ui/plotviews/pixelblock.h"
#include "ui/plotviews/plotmodelmenu.h"

namespace Grapher {

namespace {

constexpr uint32_t COLOUR_TEXT = 305, COLOUR_CELL_FILL = 307, COLOUR_CELL_BORDER = 312, COLOUR_SELECTION = 310;
constexpr int32_t TITLE_Y = 44, GRID_Y = 104, ROW_STEP = 24, COLUMN_STEP = 28, COLUMN_CENTRE = 34;

CPlotModel* Model() { return gCalcState ? gCalcState->plotModel : nullptr; }

bool Less(const BcdReal& a, const BcdReal& b) { return BcdLess(&a, &b); }
// Equality is built from two order tests: neither value is less than the other.
bool Equal(const BcdReal& a, const BcdReal& b) { return !BcdLess(&a, &b) && !BcdLess(&b, &a); }

// Each 5-bit component the mean of the two, rounded up.
uint16_t Average(uint16_t a, uint16_t b) {
  uint16_t out = 0;
  // Components 31 and 0 give 16; working per component keeps a carry from spilling into the
  // neighbouring colour.
  for (int32_t shift : {0, 5, 10}) out |= uint16_t((((a >> shift) & 31) + ((b >> shift) & 31) + 1) / 2) << shift;
  return out;
}

void DrawCentred(Cwindow* w, const char16_t* text, int32_t cx, int32_t baseline, uint16_t colour, uint16_t background) {
  const int32_t width = MeasureTextWidth(w, text, 0);
  TextStyle style = MakeTextStyle(0x18000, TEXT_WIDTH_TO_EDGE, colour, background, TEXT_NO_LIMIT);
  DrawText(w, text, cx - width / 2, baseline, style.attributes, style.colours);
}

int32_t EntriesPerItem(const CPlotModel* model, const int32_t grouping[3]) {
  (void)model;
  // At least 1, because AutoscaleCollect advances its index by this number and would never finish
  // with 0.
  return grouping[2] > 0 ? grouping[2] : 1;
}

}  // namespace

// ---- The progress window ----

CAutoscaler::CAutoscaler(CPlotModel* plotModel, int32_t mask, AutoscaleResult* out)
    : Cwindow(DesktopPlacement(AUTOSCALER_RECT), 0), model(plotModel), itemMask(mask), result(out) {
  plotting = new CPlottingCaption(DesktopPlacement(MESSAGE_CAPTION_RECT), model);
  plotting->Raise();
  // The grouping must be filled before Paint below, which lays out its cells from it.
  model->AutoscaleGrouping(grouping);
  breakScope.Arm();
  Raise();
  previousFocus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  if (gDesktop) gDesktop->SetFocus(this);
  // The pixels underneath are saved before the first Paint covers them, so that the destructor can
  // put them back.
  SaveBackground(&savedPixels, this);
  flags |= WINDOW_REDRAW;
  Paint();
}

CAutoscaler::~CAutoscaler() {
  if (gDesktop && previousFocus) gDesktop->SetFocus(previousFocus);
  RestoreBackground(&savedPixels, this);
  // The caption is owned here and goes last, as it was raised before the background was saved.
  delete plotting;
  plotting = nullptr;
}

void CAutoscaler::Paint() {
  flags &= ~WINDOW_REDRAW;
  const uint16_t background = GetThemeColor(), text = DesktopThemeColour(COLOUR_TEXT);
  Clear(background);
  DrawCentred(this, GetLangString(TEXT_AUTOSCALING), width / 2, TITLE_Y, text, background);
  if (grouping[0] <= 0) return;
  const int32_t rows = grouping[0], columns = grouping[1] > 0 ? grouping[1] : 1;
  // Several entries may share a cell. The first selected one draws it and the flag skips the
  // others; cells still unset at the end get a dot.
  std::vector<bool> drawn(size_t(rows * columns), false);
  for (int32_t i = 0; i < model->list.count; ++i) {
    int32_t row = 0, column = 0;
    if (!model->ItemGridPosition(i, &row, &column) || row < 0 || row >= rows || column < 0 || column >= columns)
      continue;
    if (!(uint32_t(itemMask) >> i & 1) || drawn[size_t(row * columns + column)]) continue;
    drawn[size_t(row * columns + column)] = true;
    const int32_t baseline = rows == 1 ? GRID_Y : GRID_Y + ROW_STEP * row;
    const int32_t cx = COLUMN_STEP * column + COLUMN_CENTRE, w = columns == 1 ? 28 : 20;
    DrawRect(cx - w / 2, baseline - 3, w, 17, DesktopThemeColour(COLOUR_CELL_BORDER), DesktopThemeColour(COLOUR_CELL_FILL));
    if (i == activeEntry || (doneMask >> i & 1)) {
      // The mark sits one pixel inside the cell border: in column 1 of several, the cell starts at
      // 62 - 10 = 52 and the mark at 53, 18 wide against 20. With a single column the figures are
      // 20 and 21, 26 wide against 28.
      const int32_t left = COLUMN_STEP * column + 25 - (columns == 1 ? 4 : 0);
      const uint16_t mark = (doneMask >> i & 1) ? Average(DesktopThemeColour(COLOUR_SELECTION), DesktopThemeColour(COLOUR_CELL_FILL))
                                                : DesktopThemeColour(COLOUR_SELECTION);
      DrawRect(left, baseline - 2, columns == 1 ? 26 : 18, 15, mark, mark);
    }
    char16_t name[20];
    Utf16TextWriter sink;
    sink.Init(name, 20);
    model->ItemName(i, &sink);
    DrawCentred(this, name, cx, baseline, text, DesktopThemeColour(COLOUR_CELL_FILL));
  }
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column)
      if (!drawn[size_t(row * columns + column)])
        DrawCentred(this, u"\u00B7", COLUMN_STEP * column + COLUMN_CENTRE, rows == 1 ? GRID_Y : GRID_Y + ROW_STEP * row,
                    text, background);
}

void CAutoscaler::MarkItem(int32_t entry, bool done) {
  const int32_t per = EntriesPerItem(model, grouping);
  for (int32_t k = 0; k < per; ++k) {
    // All entries of the item are marked together: entry 2 with two entries per item sets bits 2
    // and 3.
    if (done) doneMask |= 1u << (entry + k);
  }
  activeEntry = done ? -1 : entry;
  flags |= WINDOW_REDRAW;
  Paint();
}

// ---- Collecting ----

void AutoscaleInclude(AutoscaleResult* r, const BcdReal& x, const BcdReal& y) {
  // A point with either coordinate undefined is dropped whole, so an x without a y does not
  // stretch the x range.
  if (BcdIsUndefined(&x) || BcdIsUndefined(&y)) return;
  // The tests are independent rather than chained with else, since a single point may have to set
  // both the minimum and the maximum.
  if (Less(x, r->x.min)) r->x.min = x;
  if (Less(r->x.max, x)) r->x.max = x;
  if (Less(y, r->y.min)) r->y.min = y;
  if (Less(r->y.max, y)) r->y.max = y;
}

namespace {
void WidenRange(PlotRange* range, int32_t low, int32_t high) {
  if (!PairFinite(range) || Less(range->max, range->min)) return;
  // The width is taken before either end moves, so both margins refer to the original range. The
  // arguments are divisors: 0 to 20 with low 10 and high 5 becomes -2 to 24, and a divisor of 0
  // leaves its end in place.
  const BcdReal width = rounded::Sub(range->max, range->min);
  if (low > 0) range->min = rounded::Sub(range->min, rounded::Div(width, IntToBcdValue(low)));
  if (high > 0) range->max = rounded::Add(range->max, rounded::Div(width, IntToBcdValue(high)));
}
}  // namespace

void AutoscaleWiden(AutoscaleResult* r, int32_t xLow, int32_t xHigh, int32_t yLow, int32_t yHigh) {
  WidenRange(&r->x, xLow, xHigh);
  WidenRange(&r->y, yLow, yHigh);
}

// Returns 0 when the result spans a real range in both directions, AUTOSCALE_CANCELLED after a
// break, or else the id of the text that explains why no window can be made. The result may hold
// partial extremes after a break.
int32_t AutoscaleCollect(CPlotModel* model, int32_t itemMask, AutoscaleResult* result) {
  model->CloseOverlays();
  if (gCalcState) gCalcState->plotInputHook = nullptr;
  EmptyInterval(result);
  auto* scaler = new CAutoscaler(model, itemMask, result);
  // Called after EmptyInterval, so anything the model puts into the result beforehand is not
  // wiped.
  model->PrepareAutoscale(result);
  const int32_t per = EntriesPerItem(model, scaler->grouping);
  while (scaler->index < model->list.count && !scaler->breakScope.Broken()) {
    const int32_t i = scaler->index;
    // Only the first entry's bit decides for the whole item, because the index moves on by a full
    // group.
    if (uint32_t(itemMask) >> i & 1) {
      scaler->MarkItem(i, false);
      model->AutoscaleItem(i, scaler);
      scaler->MarkItem(i, true);
    }
    scaler->index += per;
  }
  // The break state is read before End closes the scope, and it takes precedence over whatever
  // extremes were gathered so far.
  const bool cancelled = scaler->breakScope.Broken();
  scaler->index = cancelled ? 1 : 0;
  scaler->breakScope.End();
  int32_t outcome = 0;
  if (cancelled) {
    outcome = AUTOSCALE_CANCELLED;
  } else if (!PairFinite(&result->x) || !PairFinite(&result->y) || Less(result->x.max, result->x.min) ||
             Less(result->y.max, result->y.min)) {
    outcome = TEXT_NO_POINTS;
  } else if (Equal(result->x.min, result->x.max)) {
    // Equal x ends mean a single point if the y ends agree too, otherwise a vertical line; the
    // horizontal case is tested next.
    outcome = Equal(result->y.min, result->y.max) ? TEXT_ONE_POINT : TEXT_ONE_X;
  } else if (Equal(result->y.min, result->y.max)) {
    outcome = TEXT_ONE_Y;
  } else if (CSketch* receiver = model->secondSketch ? model->secondSketch : model->mainSketch) {
    receiver->flags |= SKETCH_JUST_RESCALED;
  }
  delete scaler;
  return outcome;
}

void RunAutoscaleNow(int32_t itemMask) {
  CPlotModel* model = Model();
  if (!model || !gCalcState) return;
  gCalcState->traceWord &= ~TRACE_AUTOSCALE_REQUESTED;
  AutoscaleResult extremes;
  // An empty mask counts as cancelled: an open plot stays as it is without a message, and a plot
  // not yet open starts with its stored range.
  const int32_t outcome = itemMask ? AutoscaleCollect(model, itemMask, &extremes) : AUTOSCALE_CANCELLED;
  PlotRangePair stored{};
  if (outcome == 0) PlotRangePairDerive(&stored, &extremes, model->IsSplit() ? 1 : 0);
  if (model->mainSketch) {
    if (outcome == 0)
      model->ApplyPlotWindow(stored, 1);
    else if (outcome != AUTOSCALE_CANCELLED)
      model->ShowModelMessage(TEXT_CANNOT_AUTOSCALE, uint32_t(outcome));
    return;
  }
  uint32_t pending = 0;
  // The flags for starting the plot wait in the first four bytes of the model's tool area; copying
  // them out avoids reading the raw area through another type.
  std::memcpy(&pending, model->toolArea, sizeof pending);
  if (outcome == 0 && gCalcState->currentApp) {
    void* state = CAppInstance::StateForWrite(gCalcState->currentApp);
    SetStateReal(state, PLOT_XMIN, stored.x.min);
    SetStateReal(state, PLOT_XMAX, stored.x.max);
    SetStateReal(state, PLOT_YMIN, stored.y.min);
    SetStateReal(state, PLOT_YMAX, stored.y.max);
  } else if (outcome != 0 && outcome != AUTOSCALE_CANCELLED) {
    ShowStartPlotCurtain(model, pending, GetLangString(TEXT_CANNOT_AUTOSCALE), GetLangString(uint32_t(outcome)));
    return;  // the curtain's confirmation starts the plot with the pending flags
  }
  model->StartPlot(pending);
}

void ScanCurveExtremes(CAutoscaler* autoscaler, CurveEvaluator* evaluator) {
  CPlotModel* model = autoscaler->model;
  PlotRange range;
  BcdReal step;
  model->TraceXRange(&range);
  model->TraceXStep(&step);
  // Sampling takes every fifth trace step: a trace step of 0.1 gives points 0.5 apart.
  const BcdReal h = rounded::Mul(step, IntToBcdValue(5));
  // A step that is zero, negative or not a number would never carry t towards the upper end, so
  // the scan is given up before any point is taken.
  if (h.kind != BCD_KIND_POSITIVE || BcdIsZero(&h) || autoscaler->breakScope.Broken()) return;
  BcdReal x, y;
  // Both ends are evaluated first, since the stepping below stops short of the maximum and might
  // not land on it.
  for (const BcdReal& end : {range.min, range.max}) {
    evaluator->Evaluate(end, &x, &y);
    AutoscaleInclude(autoscaler->result, x, y);
  }
  BcdReal t = range.min;  // not rounded: each evaluation takes it at 12 digits
  for (int32_t n = 1; n <= AUTOSCALE_SCAN_POINTS; ++n) {
    // The sum keeps its full precision and only the copy is rounded, so rounding errors do not
    // build up over the steps.
    BcdAdd(&t, &h, &t, Subtract::No);
    BcdReal at = t;
    BcdRoundCopy(&at, &t);
    if (!Less(at, range.max)) break;
    evaluator->Evaluate(at, &x, &y);
    AutoscaleInclude(autoscaler->result, x, y);
    // The break is polled after each point except the last permitted one, where the loop ends
    // anyway.
    if (n < AUTOSCALE_SCAN_POINTS && autoscaler->breakScope.Poll()) break;
  }
}

void AutoscaleFunctionItem(CPlotModel* model, int32_t index, Cwindow* progress) {
  auto* scaler = dynamic_cast<CAutoscaler*>(progress);
  // The unsigned comparison also turns away a negative index.
  if (!scaler || uint32_t(index) >= uint32_t(model->list.count)) return;
  FunctionEvaluator evaluator(model->list.definitions[index], model->IndependentVariable());
  ScanCurveExtremes(scaler, &evaluator);
}

// ---- The item chooser ----

int32_t AutoscaleItemMask(const CPlotModel* model, int32_t row) {
  int32_t grouping[3];
  const_cast<CPlotModel*>(model)->AutoscaleGrouping(grouping);
  const int32_t per = grouping[2] > 0 ? grouping[2] : 1;
  // The row after the last item stands for all items, and -1 has every bit set.
  if (row * per >= model->list.count) return -1;
  // With two entries per item, row 1 gives 3 shifted left by 2, which is 12: entries 2 and 3.
  return int32_t(((1u << per) - 1) << (row * per));
}

namespace {

// One buffer serves all rows, so a returned text holds only until the next call of ItemRowText.
char16_t gItemRow[64];

const char16_t* ItemRowText(CChoose2*, int32_t index, int32_t) {
  Utf16TextWriter sink;
  sink.Init(gItemRow, 64);
  CPlotModel* m = Model();
  if (!m) return gItemRow;
  int32_t grouping[3];
  m->AutoscaleGrouping(grouping);
  const int32_t per = grouping[2] > 0 ? grouping[2] : 1;
  if (index * per < m->list.count)
    m->ItemTitle(&sink, index * per);
  else
    sink.AppendString(GetLangString(m->AllItemsTitle()));
  return gItemRow;
}
TChooseItem gItemRowItem = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = ItemRowText;
  return e;
}();
const TChooseItem kItemChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST;
  // Every row shares this one entry; the index passed to ItemRowText tells the rows apart.
  e.getEntry = [](CChoose2*, int32_t) -> TChooseItem* { return &gItemRowItem; };
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CPlotModel* m = Model();
    if (!m) return 0;
    int32_t grouping[3];
    m->AutoscaleGrouping(grouping);
    // Six entries in groups of two give three items plus the row for all of them, four in total.
    return m->list.count / (grouping[2] > 0 ? grouping[2] : 1) + 1;
  };
  return e;
}();
int32_t ItemChosen(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  // The selection is read before CloseChoosers, after which the chooser should not be relied on.
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  if (CPlotModel* m = Model()) RunAutoscale(AutoscaleItemMask(m, row));
  return 0;
}
Cwindow* OpenItemChooser(CPlotModel* model, int32_t row) {
  if (!model->mainSketch) ShowStartPlotCurtain(model, 0, u"", nullptr);  // an empty curtain under the chooser
  return CreateMenuChooser(&kItemChooser, 0, ItemChosen, row, nullptr, 0);
}

}  // namespace

const PlotSubForm kAutoscaleItemsSubForm{AUTOSCALE_ITEMS_SUBFORM, nullptr, OpenItemChooser};

int32_t PlotAutoscaleRow(const AppViewEntry*) {
  if (!gCalcState) return 0;
  // The request is set before the plot view opens and stays set until RunAutoscaleNow clears it.
  gCalcState->traceWord |= TRACE_AUTOSCALE_REQUESTED;
  return CalcState::RunAppAction(gCalcState, APP_VIEW_PLOT, nullptr);
}

void InstallAutoscaler() { InstallAutoscaleRunner(RunAutoscaleNow); }

}  // namespace Grapher
