/*
 * Supplies the plot and table views with the sequences' terms, names, colours and N range. The
 * list is built from the general terms through the descriptor kItems, whose functions look up the
 * app anew on each call. Curves reach the terms by way of CurveEvaluatorOf, whose evaluator calls
 * Term, which leads back to EvaluateItem. The evaluators are kept in the model, so they must not
 * outlive it.
 */
#include "apps/graphing/sequence/sequenceplotmodel.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/numview/tableview.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/sequence/sequencevariables.h"
#include "apps/graphing/sequence/sequenceviews.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/roundedops.h"

namespace sequenceapp {

namespace {

// Null unless the current app is the Sequence app, so the callers never read another app's state
// by Sequence offsets.
CAppInstance* App() {
  CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  return app && app->header.appIndex == SEQUENCE_APP_INDEX ? app : nullptr;
}

BcdReal Rounded(BcdReal x) {
  BcdRound12(0, &x, 0);
  return x;
}

// The list's items are the general terms; names, colours and texts are the entries'.
const char16_t* ItemName(int32_t i, int32_t, Utf16TextWriter* w) {
  CAppInstance* app = App();
  return app ? EntryName(app, i, GENERAL_TERM, w) : nullptr;
}
const char16_t* ItemText(int32_t i, int32_t, int32_t raw) {
  CAppInstance* app = App();
  return app ? EntryText(app, i, GENERAL_TERM, raw) : nullptr;
}
CalcValue* ItemValue(int32_t i, int32_t) {
  CAppInstance* app = App();
  return app ? EntryValue(app, i, GENERAL_TERM) : nullptr;
}
uint32_t ItemColour(int32_t i) {
  CAppInstance* app = App();
  return app ? EntryColour(app, i) : 0;
}
void SetItemColour(int32_t i, uint32_t c) {
  if (CAppInstance* app = App()) SetEntryColour(app, i, c);
}

const DefinitionDescriptor kItems{0, ItemName, ItemText, ItemValue, nullptr, ItemColour, SetItemColour, 0, 0, u'N',
                                  0, 0};

// The evaluator calls a plain function, so model and item number travel together behind the
// untyped pointer, which must be an ItemTerm.
void Term(void* item, const BcdReal& n, BcdReal* out) {
  auto* t = static_cast<CSequencePlotModel::ItemTerm*>(item);
  t->model->EvaluateItem(out, t->item, n, nullptr);
}

}  // namespace

const DefinitionDescriptor* SequenceItemsDescriptor() { return &kItems; }

// The descriptor passed in is ignored; the list always comes from kItems.
void CSequencePlotModel::RebuildList(const void*, uint32_t checkBits) { CPlotModel::RebuildList(&kItems, checkBits); }

Grapher::CSketch* CSequencePlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CSequenceSketch(placement, this, this);
}

Grapher::CTable* CSequencePlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreateSplitTable(SEQUENCE_APP_INDEX, this, placement);
}

Grapher::CBaseCaption* CSequencePlotModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CSequenceCaption(placement, this, this);
}

uint32_t CSequencePlotModel::ValidateSetup(uint32_t startFlags) {
  PlotRange n;
  SetupXRange(&n);
  // Tested before the general checks. A range of one value, such as 5 to 5, passes; 6 to 5 is
  // refused.
  if (BcdGreater(&n.min, &n.max)) return TEXT_N_RANGE;
  return CPlotModel::ValidateSetup(startFlags);
}

void CSequencePlotModel::SetupXRange(PlotRange* out) {
  CAppInstance* app = App();
  const void* state = app ? CAppInstance::State(app) : nullptr;
  // Without the app's state the range is 1 to 1, so out is set in either case.
  out->min = state ? Rounded(StateReal(state, WORD_NMIN)) : IntToBcdValue(1);
  out->max = state ? Rounded(StateReal(state, WORD_NMAX)) : IntToBcdValue(1);
}

void CSequencePlotModel::EvaluateItem(BcdReal* out, int32_t index, const BcdReal& n, CEvalContext*) {
  // An index outside the list still writes out, so the caller never reads an unset number.
  if (index < 0 || index >= list.count) {
    *out = BcdReal{};
    return;
  }
  SequenceValueAt(out, index, n);
}

void CSequencePlotModel::AutoscaleItem(int32_t index, Cwindow* progress) {
  // Does nothing if the window is null or not an autoscaler, as the cast then gives null.
  auto* scaler = dynamic_cast<Grapher::CAutoscaler*>(progress);
  if (scaler && index >= 0 && index < list.count) Grapher::ScanCurveExtremes(scaler, CurveEvaluatorOf(index));
}

// Returns an evaluator owned by the model, the cobweb or the stairsteps one by plot type. There is
// a single itemTerm, so a second call redirects an evaluator obtained earlier; finish with one
// item before asking for the next.
Grapher::CurveEvaluator* CSequencePlotModel::CurveEvaluatorOf(int32_t i) {
  itemTerm = ItemTerm{this, i};
  Grapher::StairstepsEvaluator* e = SequencePlotType() ? &cobweb : &stairsteps;
  e->term = Term;
  e->sequence = &itemTerm;
  return e;
}

uint32_t CSequencePlotModel::SequencePlotType() {
  CAppInstance* app = App();
  // Only the lowest bit counts, and without the app the answer is 0, which selects stairsteps.
  return app ? StateWordAt(CAppInstance::State(app), SEQUENCE_PLOT_TYPE) & 1 : 0;
}

uint32_t CSequencePlotModel::CheckedSequences() {
  uint32_t bits = 0;
  // Bits follow the sequence number, not the place in the list: items numbered 0 and 3 give 1 + 8
  // = 9.
  for (int32_t i = 0; i < list.count; ++i) bits |= 1u << list.FunctionNumber(i);
  return bits;
}

void CSequencePlotModel::SequenceTerm(int32_t k, const BcdReal& n, BcdReal* out) { SequenceTermAt(out, k, n); }

// The colour word is red low, as the plot windows take it.
uint32_t CSequencePlotModel::SequenceColour(int32_t k) { return ItemColour(k); }

const char16_t* CSequencePlotModel::SequenceText(int32_t k, int32_t part) {
  CAppInstance* app = App();
  const char16_t* text = app ? EntryText(app, k, part, 0) : nullptr;
  // Callers get an empty string instead of null, so they can use the text without a test.
  return text ? text : u"";
}

}  // namespace sequenceapp
