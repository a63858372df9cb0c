/*
 * Feeds the two-variable app's checked data sets to the plot window and opens that window full or
 * split. OpenStat2VarPlotView builds the model and starts it; CheckPlottable decides whether the
 * analyses can be drawn and refills the list of fits only when they succeed. Points take a
 * separate path through PlotRecord, which reads the app's state afresh on each call and also
 * serves autoscaling. CheckedSets filters both fits and points, so an unchecked or empty set
 * contributes neither.
 */
#include "apps/stats/stat2varplotmodel.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/stats/statplotmenus.h"
#include "apps/framework/viewhooks.h"
#include "apps/stats/statistics/statanalyses.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics2var/stat2varviews.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/curtain.h"
#include "ui/plotviews/gotoview.h"

namespace {

constexpr uint32_t CURTAIN_FLAGS = 0x0C;
constexpr int32_t MESSAGE_UNITS = 128;
constexpr int32_t FIT_SLOT = 2;

// Null unless the two-variable app is the current one, so the functions below never read another
// app's state with this layout.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == statistics::STAT2VAR_APP ? app : nullptr;
}
const statistics::StatLayout& Layout() { return *statistics::StatLayoutOf(statistics::STAT2VAR_APP); }

// The set's colour as the plot list gives it (24-bit, red low).
uint32_t SetColour(int32_t set) {
  CAppInstance* app = App();
  if (!app) return 0;
  // Red and blue trade places while green stays: 0x112233 becomes 0x332211.
  const uint32_t rgb = ColourWordToRgb(EntryColour(app, set));
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

}  // namespace

// Copies the two menu pointers, not the sets, so the sets must outlive the model. The list points
// at this object's own operations member, so a copied model's list would still refer to the
// original.
Stat2VarPlotModel::Stat2VarPlotModel(const SoftKeySet* const startMenus[2]) : menus{startMenus[0], startMenus[1]} {
  operations.colour = SetColour;
  list.operations = &operations;
}

Grapher::CSketch* Stat2VarPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CStatisticsSketch(placement, this, this);
}

Grapher::CBaseCaption* Stat2VarPlotModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CStatisticsCaption(placement, this, this);
}

const FormPage* Stat2VarPlotModel::FormDescription(int32_t kind) {
  if (kind != 14) return nullptr;
  const bool onFit = gCalcState && (gCalcState->traceWord & Grapher::TRACE_ON) &&
                     Grapher::CStatisticsSketch::OnFit(uint32_t(gCalcState->tracedCurve));
  return onFit ? &Grapher::kGoToForm : &Grapher::kGoToPointForm;
}

uint32_t Stat2VarPlotModel::CheckedSets() {
  CAppInstance* app = App();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return 0;
  uint32_t sets = 0;
  const uint32_t check = StateWordAt(state, statistics::STAT_CHECK_WORD);
  // Bit k is set only if set k is checked and has a count above zero: a check word of 5 with set 2
  // empty gives 1.
  for (int32_t k = 0; k < Grapher::STAT_SET_COUNT; ++k)
    if ((check >> k & 1) && statistics::ReadStatColumnRef(state, Layout(), k).count > 0) sets |= 1u << k;
  return sets;
}

// Refills the set's slot in records and returns its address, so the next call for the same set
// overwrites what the caller holds. A set missing from CheckedSets yields a blank record, not a
// null pointer. The index is not checked and must be below STAT_SET_COUNT.
const Grapher::StatPlotRecord* Stat2VarPlotModel::PlotRecord(int32_t set) {
  Grapher::StatPlotRecord& r = records[set];
  r = Grapher::StatPlotRecord{};
  CAppInstance* app = App();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state || !(CheckedSets() >> set & 1)) return &r;
  const statistics::StatColumnRef ref = statistics::ReadStatColumnRef(state, Layout(), set);
  r.attribute = ref.other;
  r.singleValue = uint8_t(((ref.flags & statistics::REF_FIRST_CONSTANT) ? 1 : 0) |
                          ((ref.flags & statistics::REF_SECOND_CONSTANT) ? 2 : 0));
  r.count = ref.count;
  r.x = ref.first;
  r.y = ref.second;
  return &r;
}

const char16_t* Stat2VarPlotModel::SetText(int32_t set, int32_t part) {
  CAppInstance* app = App();
  const char16_t* text = app ? EntryText(app, set, part, 0) : nullptr;
  return text ? text : u"";
}

void Stat2VarPlotModel::RebuildList(const void*, uint32_t) {
  list.Release();
  list.operations = &operations;
  CAppInstance* app = App();
  for (int32_t k = 0; k < Grapher::STAT_SET_COUNT; ++k) {
    // Two set numbers share a byte, the even one in the low four bits: k = 3 clears the high half
    // of byte 1 and writes 0x30 there, keeping the 2 below it.
    uint8_t& byte = list.functionNumbers[k >> 1];
    byte = uint8_t((byte & ~(0xF << (k & 1) * 4)) | k << (k & 1) * 4);
    // A set without a fit still takes its place, only without a definition, so that entry k goes
    // on meaning set k.
    CalcValue* fit = app && (CheckedSets() >> k & 1) ? EntryValue(app, k, FIT_SLOT) : nullptr;
    if (fit) ValueSlotSet(&list.definitions[k], CompileDefinition(fit));
  }
  list.count = Grapher::STAT_SET_COUNT;
}

void Stat2VarPlotModel::CheckPlottable(uint32_t startFlags) {
  CAppInstance* app = App();
  int32_t failing = -1;
  int32_t status = statistics::PrepareStatAnalyses(app, &failing);
  // Computing starts only if the preparation gave a status below 2. The records are freed at once
  // because only the status matters here; RebuildList fetches the fits through EntryValue.
  if (status < 2) {
    uint8_t* records = nullptr;
    int32_t count = 0;
    status = statistics::ComputeCheckedStatAnalyses(app, &records, &count, &failing);
    MemFree(records);
  }
  // Either step may have failed. Returning here skips RebuildList, so the list is left as it was
  // behind the message.
  if (status >= 2) {
    viewMenu = menus[1];
    char16_t text[MESSAGE_UNITS];
    statistics::StatFailureText(u'S', status, failing, text, MESSAGE_UNITS);
    Grapher::ShowStartPlotCurtain(this, startFlags | CURTAIN_FLAGS, text, nullptr);
    return;
  }
  viewMenu = menus[0];
  RebuildList(nullptr, 0);
}

void Stat2VarPlotModel::PrepareAutoscale(void* result) {
  auto* r = static_cast<Grapher::AutoscaleResult*>(result);
  for (int32_t set = Grapher::STAT_SET_COUNT - 1; set >= 0; --set) {
    const Grapher::StatPlotRecord* record = PlotRecord(set);
    // PlotRecord leaves x and y null for a set that is not plotted, which makes this test the
    // filter.
    if (!record->x || !record->y) continue;
    const StatDataSet data{record->singleValue, record->x, record->y};
    for (uint32_t j = 0; j < record->count; ++j)
      Grapher::AutoscaleInclude(r, LoadPackedReal(DataSetX(&data, 0, j)), LoadPackedReal(DataSetY(&data, 0, j)));
  }
  Grapher::AutoscaleWiden(r, 30, 30, 30, 30);
}

// The statistics plot keys with the app's "Fit" in the fourth place.
static const SoftKeySet* Stat2VarPlotMenu(bool split) {
  // Built on the first call and kept until the program ends, since the model stores only pointers
  // to it. Each set is a copy, so replacing its fourth key leaves the shared statistics menu
  // unchanged.
  static const struct Menus {
    SoftKeySet sets[2];
    Menus() {
      for (int k = 0; k < 2; ++k) {
        sets[k] = *statistics::StatPlotMenu(k == 1, true);
        sets[k].keys[3] = Statistics2Var::FitSoftKey();
      }
    }
  } menus;
  return &menus.sets[split ? 1 : 0];
}

int32_t OpenStat2VarPlotView(const AppViewEntry* row) {
  if (!App() || !gDesktop) return 0;
  const bool split = row && row->viewIndex == 6;
  const SoftKeySet* const menus[2] = {Stat2VarPlotMenu(split), Grapher::PlotMenuOnly()};
  auto* model = new Stat2VarPlotModel(menus);
  CreatePlotModelBase(model);
  model->viewMenu = menus[0];
  model->StartPlot(split ? PLOT_START_DETAIL : PLOT_START_FULL);
  return 1;
}

void InstallStat2VarPlotViews() {
  SetViewRowHooks(statistics::STAT2VAR_APP, APP_VIEW_PLOT, OpenStat2VarPlotView, LeavePlotView, VIEW_HELP_NONE);
  SetViewRowHooks(statistics::STAT2VAR_APP, 6, OpenStat2VarPlotView, LeavePlotView, VIEW_HELP_NONE);
  SetViewRowHooks(statistics::STAT2VAR_APP, 7, Grapher::PlotAutoscaleRow, nullptr, VIEW_HELP_NONE);
}
