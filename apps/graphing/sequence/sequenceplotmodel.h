// The Sequence app's plot model: the checked sequences over N from Nmin to Nmax in steps of 1, as
// stairsteps (N, U(N)) or as a cobweb (U(N), U(N)) onto y = x, their terms read through the term
// cache; the split table shows the same terms.
#pragma once

#include <cstdint>

#include "apps/framework/plot/sequencesketch.h"
#include "ui/plotviews/curveevaluators.h"
#include "ui/plotviews/plotmodel.h"

struct DefinitionDescriptor;

namespace sequenceapp {

constexpr int32_t SEQUENCE_PLOT_HELP = 433;
constexpr uint32_t TEXT_NO_SEQUENCES_CHECKED = 2275;
constexpr uint32_t TEXT_N_RANGE = 1706;
constexpr uint32_t SEQUENCE_DECORATION_FLAGS = 0x200020;
constexpr uint32_t WORD_NMIN = 108, WORD_NMAX = 112;

class CSequencePlotModel : public Grapher::CPlotModel, public Grapher::SequenceSource {
 public:
  CSequencePlotModel() = default;
  ~CSequencePlotModel() override = default;

  const char16_t* IndependentVariable() override { return u"N"; }
  void StoreIndependent() override {}
  void RebuildList(const void* descriptor, uint32_t checkBits) override;
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  uint32_t NothingToPlotMessage() override { return TEXT_NO_SEQUENCES_CHECKED; }
  uint32_t ValidateSetup(uint32_t startFlags) override;
  uint32_t DecorationFlags() override { return CPlotModel::DecorationFlags() | SEQUENCE_DECORATION_FLAGS; }
  void SetupXRange(PlotRange* out) override;
  void SetupXStep(BcdReal* out) override { *out = IntToBcdValue(1); }
  void EvaluateItem(BcdReal* out, int32_t index, const BcdReal& n, CEvalContext* context) override;
  void EvaluateCurrent(BcdReal* out) override { *out = traceY; }
  // The item's points as it is plotted, stairsteps or cobweb, over the N range.
  void AutoscaleItem(int32_t index, Cwindow* progress) override;
  int32_t PlotHelpTopic() override { return SEQUENCE_PLOT_HELP; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }

  // The curve evaluator of list item i for the plot type in force: (N, U(N)) or (U(N), U(N));
  // owned by the model, valid until the next call.
  Grapher::CurveEvaluator* CurveEvaluatorOf(int32_t i);
  struct ItemTerm {
    CSequencePlotModel* model;
    int32_t item;
  };

  // What the plot window reads.
  uint32_t SequencePlotType() override;
  uint32_t CheckedSequences() override;
  void SequenceTerm(int32_t k, const BcdReal& n, BcdReal* out) override;
  uint32_t SequenceColour(int32_t k) override;
  const char16_t* SequenceText(int32_t k, int32_t part) override;

 private:
  ItemTerm itemTerm{this, 0};
  Grapher::StairstepsEvaluator stairsteps{nullptr, nullptr};
  Grapher::CobwebEvaluator cobweb{nullptr, nullptr};
};

// The definitions the plot list and the Numeric view's columns are made from: the general terms.
const DefinitionDescriptor* SequenceItemsDescriptor();

}  // namespace sequenceapp
