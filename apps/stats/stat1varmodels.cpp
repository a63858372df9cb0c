/*
 * Prepares the data behind each one-variable plot and answers what the plot windows ask about it.
 * CheckPlottable runs the virtual PrepareData; an override calls the base version first, which
 * picks the analysis to draw and resets the trace, and then fills its own bins, boxes, points,
 * items or bar offsets. The histogram, box, normal and Pareto versions of PrepareAutoscale read
 * those results, so PrepareData must run before them, while the line and bar charts read their
 * values straight from the app's state block. The trace settings in gCalcState are shared by all
 * the models. A status of 2 or more means failure throughout; lower ones let the work go on.
 */
#include "apps/stats/stat1varmodels.h"

#include <algorithm>
#include <cstring>

#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "apps/stats/statistics1var/statsview.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "numbers/probacalc.h"
#include "numbers/roundedops.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/gotoview.h"

namespace {

using rounded::Add;
using rounded::Div;
using rounded::Mul;
using rounded::Sub;

constexpr uint32_t CURTAIN_FLAGS = 0x0C;
constexpr int32_t MESSAGE_UNITS = 128;
// The bins array grows by this many entries at a time, so most new bins need no reallocation.
constexpr uint32_t BIN_BLOCK = 16;

// Null unless the one-variable app is the current one. The accessors below then fall back to zero,
// false or null instead of reading another app's state block.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == statistics::STAT1VAR_APP ? app : nullptr;
}
void* State() {
  CAppInstance* app = App();
  return app ? CAppInstance::State(app) : nullptr;
}
const statistics::StatLayout& Layout() { return *statistics::StatLayoutOf(statistics::STAT1VAR_APP); }

// Copied bytewise, so the offset need not be aligned for a BcdReal. Without a state block the
// result is the zero-initialised value.
BcdReal StateReal(const void* state, uint32_t offset) {
  BcdReal v{};
  if (state) std::memcpy(&v, static_cast<const uint8_t*>(state) + offset, sizeof v);
  return v;
}
void SetStateReal(void* state, uint32_t offset, const BcdReal& v) {
  if (state) std::memcpy(static_cast<uint8_t*>(state) + offset, &v, sizeof v);
}

BcdReal Int(int32_t n) { return IntToBcdValue(n); }

const BcdReal ZERO = IntToBcdValue(0);
// Undefined equals nothing, not even itself. BuildBins relies on this to open its first bin.
bool Equal(const BcdReal& a, const BcdReal& b) { return !BcdIsUndefined(&a) && !BcdIsUndefined(&b) && !BcdLess(&a, &b) && !BcdLess(&b, &a); }

// floor(a / b) and the remainder's sign, for b > 0.
BcdReal FloorOf(const BcdReal& a, const BcdReal& b, bool* exact = nullptr) {
  // For 7 and 2 the quotient is 3 and exact is false; for 6 and 2 it is 3 and exact is true.
  // Callers add 1 when exact is false to round the quotient up.
  BcdReal q{}, r{};
  BcdDivMod(&a, &b, &q, &r);
  if (exact) *exact = BcdIsZero(&r);
  return q;
}

// The trace on, on item 0 of the analysis drawn.
void ResetTrace(int32_t analysis, bool on) {
  // Replaces only the TRACE_ON bit of the trace word and keeps the others, the autoscale request
  // among them. An analysis of −1 is stored as curve 0, since tracedCurve is used as an index.
  if (!gCalcState) return;
  gCalcState->traceWord = (gCalcState->traceWord & ~Grapher::TRACE_ON) | (on ? Grapher::TRACE_ON : 0);
  gCalcState->tracedCurve = analysis < 0 ? 0 : analysis;
  gCalcState->lastTracedX = BcdReal{};
}

}  // namespace

// ---- The base ----

const FormPage* Stat1VarPlotModel::FormDescription(int32_t kind) {
  return kind == STAT_PLOT_GO_TO_FORM && type == STAT_TYPE_HISTOGRAM ? &Grapher::kGoToPointForm : nullptr;
}

const Grapher::PlotModelView* Stat1VarPlotModel::ModelView(int32_t id) {
  // Kinds without a Go To form must answer null here as well; otherwise the base would be asked
  // for a view that has no form behind it.
  if (id == STAT_PLOT_GO_TO_FORM && !FormDescription(id)) return nullptr;
  return CPlotModel::ModelView(id);
}
void Stat1VarPlotModel::SetupXRange(PlotRange* out) { PlotSetupXRange(out); }
void Stat1VarPlotModel::SetupXStep(BcdReal* out) { PlotSetupXStep(out); }

uint16_t Stat1VarPlotModel::PlotType(int32_t plot) {
  const void* state = State();
  // The 0 given without a state block is also STAT_TYPE_HISTOGRAM, so callers test PlotChecked,
  // which is false in that case, before they trust the type.
  return state ? Statistics1Var::PlotType(state, plot) : 0;
}

bool Stat1VarPlotModel::PlotChecked(int32_t plot) {
  const void* state = State();
  // Bit k of the check word belongs to analysis k, so bit 0 is H1.
  return state && plot >= 0 && plot < STAT_PLOT_COUNT && (StateWordAt(state, statistics::STAT_CHECK_WORD) >> plot & 1);
}

uint32_t Stat1VarPlotModel::DataCount(int32_t plot) {
  const void* state = State();
  if (!state || plot < 0 || plot >= STAT_PLOT_COUNT) return 0;
  const statistics::StatColumnRef ref = statistics::ReadStatColumnRef(state, Layout(), plot);
  // A column reference without a first part counts as empty, whatever its count field holds.
  return ref.first ? ref.count : 0;
}

BcdReal Stat1VarPlotModel::DataValue(int32_t plot, uint32_t i) {
  // This one test also covers a missing state block and a plot number out of range, because
  // DataCount is 0 for both.
  if (i >= DataCount(plot)) return rounded::Undefined();
  return LoadPackedReal(statistics::StatColumnEntry(State(), plot, int32_t(i)));
}

uint16_t Stat1VarPlotModel::PlotColour(int32_t plot) {
  CAppInstance* app = App();
  if (!app) return 0;
  const uint32_t rgb = ColourWordToRgb(EntryColour(app, plot));
  // Keeps the top five bits of each 8-bit channel and packs them as 5-5-5 with red highest. For
  // example 0xFF8000 gives 31, 16 and 0, which is 0x7E00.
  return uint16_t((rgb >> 19 & 0x1F) << 10 | (rgb >> 11 & 0x1F) << 5 | (rgb >> 3 & 0x1F));
}

const char16_t* Stat1VarPlotModel::PlotEntryText(int32_t plot, int32_t part, int32_t raw) {
  CAppInstance* app = App();
  return app ? ::EntryText(app, plot, part, raw) : nullptr;
}

void Stat1VarPlotModel::HistogramSettings(BcdReal* width, BcdReal* minimum, BcdReal* maximum) {
  const void* state = State();
  *width = StateReal(state, Statistics1Var::HWIDTH_OFFSET);
  *minimum = StateReal(state, Statistics1Var::HMIN_OFFSET);
  *maximum = StateReal(state, Statistics1Var::HMAX_OFFSET);
}

void Stat1VarPlotModel::FailureText(int32_t status, int32_t failing, char16_t* out, int32_t capacity) {
  Statistics1Var::StatsFailureText(status, failing, out, capacity);
}

int32_t Stat1VarPlotModel::PrepareData(int32_t* failing) {
  *failing = -1;
  // The trace goes off before anything can fail, so an early return leaves no trace on a plot that
  // has no data.
  if (gCalcState) gCalcState->traceWord &= ~Grapher::TRACE_ON;
  const int32_t status = Statistics1Var::FindStatAnalysisForColumn(type, failing);
  if (status >= 2) return status;
  drawn = -1;
  // The first checked analysis of this type that has rows wins. With H1 unchecked and H2 and H3
  // both suitable, drawn becomes 1. If none qualifies, drawn stays −1 and the result is still 0,
  // so the overrides test drawn before they use it.
  for (int32_t a = 0; a < STAT_PLOT_COUNT && drawn < 0; ++a)
    if (PlotChecked(a) && PlotType(a) == type && DataCount(a) > 0) drawn = a;
  ResetTrace(drawn, true);
  return 0;
}

void Stat1VarPlotModel::CheckPlottable(uint32_t startFlags) {
  int32_t failing = -1;
  // A virtual call: the override of the actual plot type runs, so its own errors reach the message
  // below too.
  const int32_t status = PrepareData(&failing);
  if (status < 2) return;
  ResetTrace(drawn, false);
  char16_t text[MESSAGE_UNITS];
  FailureText(status, failing, text, MESSAGE_UNITS);
  Grapher::ShowStartPlotCurtain(this, startFlags | CURTAIN_FLAGS, text, nullptr);
}

void Stat1VarPlotModel::PrepareAutoscale(void* result) {
  auto* r = static_cast<Grapher::AutoscaleResult*>(result);
  for (int32_t plot = 0; plot < STAT_PLOT_COUNT; ++plot) {
    if (!PlotChecked(plot) || PlotType(plot) != type) continue;
    const uint32_t n = DataCount(plot);
    Grapher::AutoscaleInclude(r, ZERO, ZERO);
    // Values 3 and 7 give the points (0, 3) and (0, 7), and the row count adds (2, 0), so the
    // extremes become 0 to 2 across and 0 to 7 up. Putting the values at X 0 is enough, as only
    // the extremes matter.
    for (uint32_t i = 0; i < n; ++i) Grapher::AutoscaleInclude(r, ZERO, DataValue(plot, i));
    Grapher::AutoscaleInclude(r, Int(int32_t(n)), ZERO);
  }
  Grapher::AutoscaleWiden(r, 20, 20, 10, 10);
}

int32_t Stat1VarPlotModel::SortedValues(PackedReal** values, PackedReal** weights, uint32_t* n, int32_t* failing) {
  *values = nullptr;
  // The outputs are cleared first, so after any failure the caller holds no array to free.
  if (weights) *weights = nullptr;
  *n = 0;
  CAppInstance* app = App();
  void* state = app && drawn >= 0 ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return statistics::STAT_ERR_INSUFFICIENT_DATA;
  uint8_t record[Statistics1Var::RESULT_RECORD_BYTES];
  int32_t* order = nullptr;
  // On success order receives a new array of row numbers in ascending order of value. It belongs
  // to this method, which frees it on both paths below.
  const int32_t status = Statistics1Var::ComputeColumnStats(state, drawn, 0, record, &order);
  const uint32_t count = DataCount(drawn);
  // One entry more than needed, so that an empty column still asks for a nonzero size and a null
  // result means only that the allocation failed.
  auto* sorted = status < 2 && order ? static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * (count + 1))) : nullptr;
  auto* weighted = sorted && weights ? static_cast<PackedReal*>(MemAlloc(sizeof(PackedReal) * (count + 1))) : nullptr;
  if (!sorted || (weights && !weighted)) {
    // The weights are allocated only after the values, and this branch is reached only without
    // them, so there is no weight array to release here.
    MemFree(sorted);
    MemFree(order);
    *failing = drawn;
    ResetTrace(drawn, false);
    return status >= 2 ? status : statistics::STAT_ERR_INSUFFICIENT_DATA;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // Values and frequencies are read through the same row number, which keeps each weight beside
    // its value after sorting.
    sorted[i] = statistics::StatColumnEntry(state, drawn, order[i]);
    if (weighted) weighted[i] = statistics::StatFreqEntry(state, drawn, order[i]);
  }
  MemFree(order);
  *values = sorted;
  if (weights) *weights = weighted;
  *n = count;
  return 0;
}

// ---- Histogram ----

StatHistogramModel::~StatHistogramModel() { MemFree(bins); }

Grapher::CSketch* StatHistogramModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarHistSketch(placement, this);
}
Grapher::CBaseCaption* StatHistogramModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarHistCaption(placement, this);
}

void StatHistogramModel::CheckPlottable(uint32_t startFlags) {
  BcdReal w, lo, hi;
  HistogramSettings(&w, &lo, &hi);
  const bool autoscale = gCalcState && (gCalcState->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED);
  // Hmin equal to Hmax is refused too. While an autoscale is requested the test is skipped,
  // because PrepareData then replaces the stored range with one computed from the data.
  if (!autoscale && !BcdLess(&lo, &hi)) {
    Grapher::ShowStartPlotCurtain(this, startFlags | CURTAIN_FLAGS, u"H rng minimum must be less than H rng maximum",
                                  nullptr);
    return;
  }
  Stat1VarPlotModel::CheckPlottable(startFlags);
}

// The values must be in ascending order: a bin is extended only while consecutive values share it.
// With Hmin 0, Hmax 10 and width 5, the values 1, 4, 5 and 10 give two bins with upper edges 5 and
// 10 and a count of 2 each. Bins that no value falls into get no entry.
int32_t StatHistogramModel::BuildBins(const PackedReal* values, const PackedReal* weights, uint32_t n,
                                      const BcdReal& width, const BcdReal& minimum, const BcdReal& maximum) {
  binCount = 0;
  // A width that is not positive or an empty range gives no bins and no error. It also keeps the
  // divisions below away from a zero width.
  if (!BcdGreater(&width, &ZERO) || !BcdLess(&minimum, &maximum)) return 0;
  bool exact = false;
  const BcdReal span = Sub(maximum, minimum);
  BcdReal binTotal = FloorOf(span, width, &exact);
  // A partial last bin counts as a whole one: a span of 10 with width 4 makes 3 bins.
  if (!exact) binTotal = Add(binTotal, Int(1));
  BcdReal current = rounded::Undefined();
  for (uint32_t i = 0; i < n; ++i) {
    const BcdReal v = LoadPackedReal(values[i]);
    if (BcdLess(&v, &minimum) || BcdIsUndefined(&v)) continue;
    // The bin whose upper edge Hmin + k W lies above the value; Hmax itself in the last bin.
    BcdReal k = Add(FloorOf(Sub(v, minimum), width), Int(1));
    // With width 5 over 0 to 10, the value 10 computes to bin 3 of 2. As it equals Hmax it is
    // moved back to bin 2; other values past the last bin are dropped.
    if (BcdGreater(&k, &binTotal)) {
      if (!Equal(v, maximum)) continue;
      k = binTotal;
    }
    const BcdReal weight = weights ? LoadPackedReal(weights[i]) : Int(1);
    // The bin number differs from the last one, so a new entry starts. The undefined start value
    // of current makes this true for the first value counted.
    if (!Equal(k, current)) {
      if (binCount == binCapacity) {
        auto* grown = static_cast<StatBin*>(MemRealloc(bins, sizeof(StatBin) * (binCapacity + BIN_BLOCK)));
        // The old array and its capacity stay in the members, so the destructor still frees it.
        if (!grown) return statistics::STAT_ERR_INSUFFICIENT_DATA;
        bins = grown;
        binCapacity += BIN_BLOCK;
      }
      // The edge is computed from the bin number rather than by adding widths up, so rounding does
      // not build up over many bins.
      const BcdReal edge = Add(minimum, Mul(k, width));
      bins[binCount++] = StatBin{PackedReal{BcdToPacked(&edge)}, PackedReal{BcdToPacked(&weight)}};
      current = k;
    } else {
      const BcdReal sum = Add(LoadPackedReal(bins[binCount - 1].sum), weight);
      bins[binCount - 1].sum = PackedReal{BcdToPacked(&sum)};
    }
  }
  return 0;
}

int32_t StatHistogramModel::PrepareData(int32_t* failing) {
  // Only the count is reset; the array and its capacity are kept for the next BuildBins.
  binCount = 0;
  lastBin = 0;
  int32_t status = Stat1VarPlotModel::PrepareData(failing);
  if (status >= 2 || drawn < 0) return status;
  PackedReal *values = nullptr, *weights = nullptr;
  uint32_t n = 0;
  if ((status = SortedValues(&values, &weights, &n, failing)) >= 2) return status;
  void* state = CAppInstance::StateForWrite(App());
  BcdReal w, lo, hi;
  HistogramSettings(&w, &lo, &hi);
  if (gCalcState && (gCalcState->traceWord & Grapher::TRACE_AUTOSCALE_REQUESTED) && n > 0) {
    const BcdReal least = Div(Int(1), Int(1000));
    // A floor of 0.001 also replaces a zero or negative width, which the divisions below could not
    // use.
    if (BcdLess(&w, &least)) w = least;
    const BcdReal first = LoadPackedReal(values[0]), last = LoadPackedReal(values[n - 1]);
    lo = Mul(FloorOf(first, w), w);
    bool exact = false;
    BcdReal top = FloorOf(last, w, &exact);
    if (!exact) top = Add(top, Int(1));
    // Hmin and Hmax become multiples of the width, with one width more at the top. For width 5 and
    // data from 3 to 17, lo is 0, top is 4 and hi is 25. If the largest value is 15, it lies on an
    // edge, and the added width gives it the bin from 15 to 20.
    hi = Add(Mul(top, w), w);
    // The settings are written back to the app's state because HistogramSettings reads them from
    // there, so the autoscale and the plot windows see the same width and range as the bins.
    SetStateReal(state, Statistics1Var::HWIDTH_OFFSET, w);
    SetStateReal(state, Statistics1Var::HMIN_OFFSET, lo);
    SetStateReal(state, Statistics1Var::HMAX_OFFSET, hi);
  }
  // A constant frequency weighs nothing: the bins count the values.
  const bool constant = statistics::ReadStatColumnRef(state, Layout(), drawn).flags & statistics::REF_SECOND_CONSTANT;
  status = BuildBins(values, constant ? nullptr : weights, n, w, lo, hi);
  MemFree(values);
  MemFree(weights);
  return status;
}

// ---- Bar ----

Grapher::CSketch* StatBarModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarBarSketch(placement, this);
}
Grapher::CBaseCaption* StatBarModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBarCaption(placement, this);
}

// The n bars and the n + 1 gaps around them fill exactly one unit: n / (n + 1) for the bars and 1
// / (n + 1) for the gaps. For two analyses the width is 1/3 and the gap 1/9, so the bars start at
// 1/9 and 5/9.
void StatBarModel::LayOutBars(uint32_t checked) {
  barCount = 0;
  barPlots = 0;
  for (int32_t k = 0; k < STAT_PLOT_COUNT; ++k) barCount += (checked >> k) & 1;
  barWidth = Div(Int(1), Int(barCount + 1));
  barGap = Div(barWidth, Int(barCount + 1));
  BcdReal offset = barGap;
  for (int32_t k = 0; k < STAT_PLOT_COUNT; ++k) {
    if (!((checked >> k) & 1)) continue;
    // Offsets are stored by analysis number, not by bar order; the entries of unchecked analyses
    // keep old values, and barPlots tells which ones count.
    barOffsets[k] = offset;
    barPlots |= uint8_t(1u << k);
    offset = Add(Add(offset, barWidth), barGap);
  }
}

int32_t StatBarModel::PrepareData(int32_t* failing) {
  const int32_t status = Stat1VarPlotModel::PrepareData(failing);
  if (status >= 2) return status;
  uint32_t checked = 0;
  for (int32_t k = 0; k < STAT_PLOT_COUNT; ++k)
    if (PlotChecked(k) && PlotType(k) == STAT_TYPE_BAR) checked |= 1u << k;
  // The mask holds every checked bar analysis without asking for its row count, so an empty one
  // takes up a slot as well.
  LayOutBars(checked);
  return 0;
}

bool StatBarModel::BarPlacement(int32_t plot, BcdReal* start, BcdReal* width) {
  // The outputs are left untouched when the analysis has no bar.
  if (plot < 0 || plot >= STAT_PLOT_COUNT || !(barPlots >> plot & 1)) return false;
  *start = barOffsets[plot];
  *width = barWidth;
  return true;
}

// ---- Box and whisker ----

Grapher::CSketch* StatBoxWhiskerModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarBoxWhiskSketch(placement, this);
}
Grapher::CBaseCaption* StatBoxWhiskerModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarBoxWhiskCaption(placement, this);
}

int32_t StatBoxWhiskerModel::PrepareData(int32_t* failing) {
  boxCount = 0;
  // Cleared before anything can fail, so Box returns null for an analysis not computed in this
  // run.
  std::fill(std::begin(boxOf), std::end(boxOf), int8_t(-1));
  int32_t status = Stat1VarPlotModel::PrepareData(failing);
  if (status >= 2) return status;
  CAppInstance* app = App();
  void* state = app ? CAppInstance::StateForWrite(app) : nullptr;
  if (!state) return statistics::STAT_ERR_INVALID_INPUT;
  // Unlike the plots that prepare only the drawn analysis, this one computes each checked box
  // analysis, since they are shown together. The first that fails ends the whole preparation and
  // is named in failing.
  for (int32_t k = 0; k < STAT_PLOT_COUNT; ++k) {
    if (!PlotChecked(k) || PlotType(k) != STAT_TYPE_BOX) continue;
    uint8_t record[Statistics1Var::RESULT_RECORD_BYTES];
    status = Statistics1Var::ComputeColumnStats(state, k, 0, record, nullptr);
    if (status >= 2) {
      *failing = k;
      ResetTrace(drawn, false);
      return status;
    }
    using namespace Statistics1Var;
    boxes[boxCount] = StatBoxRecord{ResultOf(record, RESULT_MIN), ResultOf(record, RESULT_Q1),
                                    ResultOf(record, RESULT_MEDIAN), ResultOf(record, RESULT_Q3),
                                    ResultOf(record, RESULT_MAX)};
    // Boxes are packed without holes. With H2 and H4 checked, boxOf[1] is 0, boxOf[3] is 1 and
    // boxCount is 2.
    boxOf[k] = int8_t(boxCount++);
  }
  return 0;
}

const StatBoxRecord* StatBoxWhiskerModel::Box(int32_t plot) {
  if (plot < 0 || plot >= STAT_PLOT_COUNT || boxOf[plot] < 0) return nullptr;
  // The pointer leads into the model's own array, and the next PrepareData overwrites the record.
  return &boxes[boxOf[plot]];
}

// ---- Normal probability ----

StatNormalProbabilityModel::~StatNormalProbabilityModel() { MemFree(points); }

Grapher::CSketch* StatNormalProbabilityModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarNPPSketch(placement, this);
}
Grapher::CBaseCaption* StatNormalProbabilityModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarNPPCaption(placement, this);
}

int32_t StatNormalProbabilityModel::PrepareData(int32_t* failing) {
  MemFree(points);
  // Pointer and count are cleared along with the array, so NormalPoints never hands out freed
  // memory if a later step fails.
  points = nullptr;
  pointCount = 0;
  int32_t status = Stat1VarPlotModel::PrepareData(failing);
  if (status >= 2 || drawn < 0) return status;
  PackedReal* values = nullptr;
  uint32_t n = 0;
  if ((status = SortedValues(&values, nullptr, &n, failing)) >= 2) return status;
  points = static_cast<StatNormalPoint*>(MemAlloc(sizeof(StatNormalPoint) * (n + 1)));
  if (!points) {
    MemFree(values);
    ResetTrace(drawn, false);
    return statistics::STAT_ERR_INSUFFICIENT_DATA;
  }
  // Point i: the i-th smallest value and the standard normal quantile of (i + 1 − 0.5) / n.
  const BcdReal mean = Int(0), variance = Int(1);
  for (uint32_t i = 0; i < n; ++i) {
    // Taking off one half keeps p strictly between 0 and 1, where the quantile is finite. Four
    // values get 0.125, 0.375, 0.625 and 0.875.
    const BcdReal p = Div(Sub(Int(int32_t(i) + 1), Div(Int(1), Int(2))), Int(int32_t(n)));
    BcdReal z{};
    NormalIcdf(&mean, &variance, &p, &z);
    points[i] = StatNormalPoint{values[i], PackedReal{BcdToPacked(&z)}};
  }
  // Set only once all the points are filled in.
  pointCount = n;
  MemFree(values);
  return 0;
}

// ---- Line ----

Grapher::CSketch* StatLineModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarLineSketch(placement, this);
}
Grapher::CBaseCaption* StatLineModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarLineCaption(placement, this);
}

// ---- Pareto ----

StatParetoModel::~StatParetoModel() { MemFree(items); }

Grapher::CSketch* StatParetoModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStat1VarParetoSketch(placement, this);
}
Grapher::CBaseCaption* StatParetoModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStat1VarParetoCaption(placement, this);
}

int32_t StatParetoModel::PrepareData(int32_t* failing) {
  MemFree(items);
  items = nullptr;
  itemCount = 0;
  int32_t status = Stat1VarPlotModel::PrepareData(failing);
  if (status >= 2 || drawn < 0) return status;
  PackedReal* values = nullptr;
  uint32_t n = 0;
  if ((status = SortedValues(&values, nullptr, &n, failing)) >= 2) return status;
  items = static_cast<StatParetoItem*>(MemAlloc(sizeof(StatParetoItem) * (n + 1)));
  if (!items) {
    MemFree(values);
    ResetTrace(drawn, false);
    return statistics::STAT_ERR_INSUFFICIENT_DATA;
  }
  // The largest first, each with the sum of the values up to it.
  BcdReal sum = Int(0);
  for (uint32_t i = 0; i < n; ++i) {
    // The sorted array is ascending, so it is read from the end. Values 2, 3 and 5 become the
    // items 5, 3 and 2 with running sums 5, 8 and 10.
    const PackedReal value = values[n - 1 - i];
    sum = Add(sum, LoadPackedReal(value));
    items[i] = StatParetoItem{value, PackedReal{BcdToPacked(&sum)}};
  }
  itemCount = n;
  MemFree(values);
  return 0;
}

// ---- Autoscale bounds ----

void StatHistogramModel::PrepareAutoscale(void* result) {
  auto* r = static_cast<Grapher::AutoscaleResult*>(result);
  BcdReal width{}, minimum{}, maximum{};
  HistogramSettings(&width, &minimum, &maximum);
  for (uint32_t i = 0; i < binCount; ++i) {
    const BcdReal edge = LoadPackedReal(bins[i].upperEdge);
    Grapher::AutoscaleInclude(r, edge, LoadPackedReal(bins[i].sum));
    // Each bin adds its top right corner and its bottom left one: edge 10, width 5 and sum 2 give
    // (10, 2) and (5, 0). The width must be the one the bins were built with.
    Grapher::AutoscaleInclude(r, Sub(edge, width), ZERO);
  }
  Grapher::AutoscaleWiden(r, 20, 20, 10, 10);
}

void StatBoxWhiskerModel::PrepareAutoscale(void* result) {
  auto* r = static_cast<Grapher::AutoscaleResult*>(result);
  for (int32_t i = 0; i < boxCount; ++i) {
    // Box i takes the heights from 2i to 2i + 3, so two boxes together need 0 to 5. The index is
    // the packed one, so unchecked analyses leave no empty band.
    Grapher::AutoscaleInclude(r, LoadPackedReal(boxes[i].minimum), Int(2 * i));
    Grapher::AutoscaleInclude(r, LoadPackedReal(boxes[i].maximum), Int(2 * i + 3));
  }
  Grapher::AutoscaleWiden(r, 20, 20, 20, 10);
}

void StatNormalProbabilityModel::PrepareAutoscale(void* result) {
  auto* r = static_cast<Grapher::AutoscaleResult*>(result);
  for (uint32_t i = 0; i < pointCount; ++i)
    Grapher::AutoscaleInclude(r, LoadPackedReal(points[i].x), LoadPackedReal(points[i].z));
  Grapher::AutoscaleWiden(r, 30, 30, 30, 30);
}

void StatParetoModel::PrepareAutoscale(void* result) {
  auto* r = static_cast<Grapher::AutoscaleResult*>(result);
  Grapher::AutoscaleInclude(r, ZERO, ZERO);
  // The last running sum is the total of all values, so for 5, 3 and 2 the far corner is (3, 10),
  // which leaves room for the cumulative sums as well as the single values.
  if (itemCount > 0) Grapher::AutoscaleInclude(r, Int(int32_t(itemCount)), LoadPackedReal(items[itemCount - 1].runningSum));
  Grapher::AutoscaleWiden(r, 20, 20, 10, 10);
}

// The caller owns the new model. It has no analysis chosen and no data until PrepareData has run.
Stat1VarPlotModel* NewStat1VarPlotModel(uint16_t plotType) {
  switch (plotType) {
    case STAT_TYPE_BOX: return new StatBoxWhiskerModel;
    case STAT_TYPE_NORMAL: return new StatNormalProbabilityModel;
    case STAT_TYPE_LINE: return new StatLineModel;
    case STAT_TYPE_BAR: return new StatBarModel;
    case STAT_TYPE_PARETO: return new StatParetoModel;
    default: return new StatHistogramModel;
  }
}
