/*
 * Binds the Polar app to the code it shares with the other curve apps. Its constants describe the
 * R definitions, the two setup forms and the help topics, and VIEWS points to them all.
 * InstallPolarApp passes VIEWS on, while the accessors give out the list and the pages built from
 * the same constants.
 */
#include "apps/graphing/polar/polarapp.h"

#include "apps/framework/equationtemplate.h"
#include "apps/framework/equationviews.h"
#include "apps/framework/viewhooks.h"
#include "apps/graphing/curveapp.h"
#include "apps/graphing/function/functionviews.h"
#include "apps/graphing/polar/polarplotmodel.h"

namespace polarapp {

namespace {

constexpr uint32_t TEXT_INDEPENDENT_THETA = 1116;
constexpr uint32_t WORD_NUM_START = 78, WORD_NUM_STEP = 82, WORD_NUM_ZOOM = 86;

// One template is enough, as a polar curve has a single definition; the members left out take
// their defaults.
const SymbolicViewKind POLAR_KIND{POLAR_APP_INDEX, POLAR_DEFINITION_ENTRIES, u"R\u25C7(\u03B8)=", POLAR_SYMBOLIC_HELP};

// Stands before PLOT_SETUP_KIND, which takes its fields and words; constants of one file are
// initialised in the order they are declared.
const CurvePlotSetupFields PLOT_SETUP_FIELDS(u'\u03B8', WORD_THETA_MIN);
const PlotSetupKind PLOT_SETUP_KIND{PLOT_SETUP_FIELDS.fields, CurvePlotSetupFields::COUNT, PLOT_SETUP_FIELDS.words,
                                    PolarPlotSetupRefusal, POLAR_PLOT_SETUP_HELP};

const uint32_t NUM_SETUP_WORDS[3] = {WORD_NUM_START, WORD_NUM_STEP, WORD_NUM_ZOOM};
const NumSetupKind NUM_SETUP_KIND{POLAR_APP_INDEX,         NUM_SETUP_START_STEP_ZOOM, 3, NUM_SETUP_WORDS,
                                  NumStartStepZoomRefusal, POLAR_NUM_SETUP_HELP};

const CurveAppViews VIEWS{POLAR_APP_INDEX,
                          &POLAR_KIND,
                          &PLOT_SETUP_KIND,
                          &NUM_SETUP_KIND,
                          NUM_START_WORD_POLAR,
                          u"\u03B8",
                          TEXT_INDEPENDENT_THETA,
                          []() -> Grapher::CPlotModel* { return new CPolarPlotModel(); },
                          {POLAR_SYMBOLIC_HELP, POLAR_PLOT_HELP, POLAR_NUMERIC_HELP, POLAR_SYMBOLIC_SETUP_HELP,
                           POLAR_PLOT_SETUP_HELP, POLAR_NUM_SETUP_HELP}};

}  // namespace

const EquationListDesc* PolarSymbolicList() { return EquationSymbolicList(&POLAR_KIND); }
const FormPage* PolarPlotSetupPage() { return PlotSetupPageOf(&PLOT_SETUP_KIND); }
const FormPage* PolarNumSetupPage() { return NumSetupPageOf(&NUM_SETUP_KIND); }

// Only a step that is zero or negative is refused here; the θ range ends, fields 0 and 1, pass
// unchecked. From field 3 on the Function app decides under its own numbers, so X Rng min, field
// 3, becomes its field 0.
const char16_t* PolarPlotSetupRefusal(uint32_t field, const BcdReal* value) {
  if (field == 2 && !IsPositiveReal(*value)) return u"\u03B8 step must be positive";
  // The window's fields follow, as on the Function app's form.
  return field >= 3 ? functionapp::PlotSetupRefusal(field - 3, value) : nullptr;
}

void InstallPolarApp() { InstallCurveAppViews(&VIEWS); }

}  // namespace polarapp
