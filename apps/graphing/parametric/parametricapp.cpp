/*
 * Describes the Parametric app to the shared curve app code through constant tables. The symbolic,
 * plot setup and num setup kinds come first, VIEWS gathers them with a factory for the plot model,
 * and InstallParametricApp hands VIEWS over. The three accessors wrap the same kinds as a list and
 * as form pages, so a change to a kind reaches both routes.
 */
#include "apps/graphing/parametric/parametricapp.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/equationviews.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/curveapp.h"
#include "apps/graphing/function/functionviews.h"
#include "apps/graphing/parametric/parametricplotmodel.h"

namespace parametricapp {

namespace {

constexpr uint32_t TEXT_INDEPENDENT_T = 1115;
// Offsets in the state block, four apart, following on from WORD_TSTEP at 94.
constexpr uint32_t WORD_NUM_START = 98, WORD_NUM_STEP = 102, WORD_NUM_ZOOM = 106;

// A definition is a pair, so this kind carries a second template for Y beside the one for X.
const SymbolicViewKind PARAMETRIC_KIND{
    PARAMETRIC_APP_INDEX, PARAMETRIC_DEFINITION_ENTRIES, u"X\u25C7(T)=", PARAMETRIC_SYMBOLIC_HELP, u"Y\u25C7(T)=", 20};

const CurvePlotSetupFields PLOT_SETUP_FIELDS(u'T', WORD_TMIN);
const PlotSetupKind PLOT_SETUP_KIND{PLOT_SETUP_FIELDS.fields, CurvePlotSetupFields::COUNT, PLOT_SETUP_FIELDS.words,
                                    ParametricPlotSetupRefusal, PARAMETRIC_PLOT_SETUP_HELP};

const uint32_t NUM_SETUP_WORDS[3] = {WORD_NUM_START, WORD_NUM_STEP, WORD_NUM_ZOOM};
const NumSetupKind NUM_SETUP_KIND{PARAMETRIC_APP_INDEX,    NUM_SETUP_START_STEP_ZOOM, 3, NUM_SETUP_WORDS,
                                  NumStartStepZoomRefusal, PARAMETRIC_NUM_SETUP_HELP};

const CurveAppViews VIEWS{PARAMETRIC_APP_INDEX,
                          &PARAMETRIC_KIND,
                          &PLOT_SETUP_KIND,
                          &NUM_SETUP_KIND,
                          NUM_START_WORD_PARAMETRIC,
                          u"T",
                          TEXT_INDEPENDENT_T,
                          []() -> Grapher::CPlotModel* { return new CParametricPlotModel(); },
                          {PARAMETRIC_SYMBOLIC_HELP, PARAMETRIC_PLOT_HELP, PARAMETRIC_NUMERIC_HELP, VIEW_HELP_NONE,
                           PARAMETRIC_PLOT_SETUP_HELP, PARAMETRIC_NUM_SETUP_HELP}};

}  // namespace

const EquationListDesc* ParametricSymbolicList() { return EquationSymbolicList(&PARAMETRIC_KIND); }
const FormPage* ParametricPlotSetupPage() { return PlotSetupPageOf(&PLOT_SETUP_KIND); }
const FormPage* ParametricNumSetupPage() { return NumSetupPageOf(&NUM_SETUP_KIND); }

// The T range fields 0 and 1 are accepted with any value; only the step, field 2, has a rule of
// its own. Later fields are shifted down by 3 to the Function app's numbering, so X Tick, field 7,
// is asked there as 4.
const char16_t* ParametricPlotSetupRefusal(uint32_t field, const BcdReal* value) {
  if (field == 2 && !IsPositiveReal(*value)) return u"T step must be positive";
  // The window's fields follow, as on the Function app's form.
  return field >= 3 ? functionapp::PlotSetupRefusal(field - 3, value) : nullptr;
}

void InstallParametricApp() { InstallCurveAppViews(&VIEWS); }

}  // namespace parametricapp
