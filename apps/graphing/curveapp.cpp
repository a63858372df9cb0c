/*
 * Serves several equation apps with one set of view hooks. InstallCurveAppViews records an app's
 * description in gApps and registers the hooks under its index; when a view opens, its hook looks
 * the description up again through ViewsOf and passes the matching parts to the framework. A hook
 * returns 0 when no description fits. CurvePlotSetupFields separately builds the setup form's
 * fields for a given parameter letter.
 */
#include "apps/graphing/curveapp.h"

#include "apps/framework/apprecord.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plotsetup.h"
#include "apps/framework/viewhooks.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "ui/forms/dialog.h"

namespace {

// Raise this before adding a fifth app: one that finds no slot is never found by ViewsOf, and its
// views would not open.
constexpr int32_t MAX_APPS = 4;
const CurveAppViews* gApps[MAX_APPS] = {};

// The description of the row's app when it is the current app.
const CurveAppViews* ViewsOf(const AppViewEntry* row) {
  const CAppInstance* app = gCalcState ? gCalcState->currentApp : nullptr;
  // The row must belong to the running app, since the views work on the current app's data.
  if (!row || !app || app->header.appIndex != uint32_t(row->appIndex)) return nullptr;
  for (const CurveAppViews* v : gApps)
    if (v && v->appIndex == uint32_t(row->appIndex)) return v;
  return nullptr;
}

int32_t OpenSymbolic(const AppViewEntry* row) {
  const CurveAppViews* v = ViewsOf(row);
  return v ? OpenEquationSymbolicView(v->symbolic) : 0;
}

int32_t OpenPlot(const AppViewEntry* row) {
  const CurveAppViews* v = ViewsOf(row);
  if (!v) return 0;
  // A model is made on every opening, and the row's view index is passed on, so one hook can serve
  // several plot layouts.
  Grapher::OpenPlotModel(v->makeModel(), row->viewIndex, false);
  return 1;
}

int32_t OpenNumeric(const AppViewEntry* row) {
  const CurveAppViews* v = ViewsOf(row);
  return v && OpenAppNumView(v->numStartWord, v->letter, v->independentText, v->helpTopics[APP_VIEW_NUMERIC]) ? 1 : 0;
}

int32_t OpenPlotSetup(const AppViewEntry* row) {
  const CurveAppViews* v = ViewsOf(row);
  return v && OpenViewForm(PlotSetupPageOf(v->plotSetup)) ? 1 : 0;
}

int32_t OpenNumSetup(const AppViewEntry* row) {
  const CurveAppViews* v = ViewsOf(row);
  return v && OpenViewForm(NumSetupPageOf(v->numSetup)) ? 1 : 0;
}

}  // namespace

CurvePlotSetupFields::CurvePlotSetupFields(char16_t letter, uint32_t firstWord) {
  const std::u16string l(1, letter);
  // The texts must be complete before the table below takes their c_str() pointers, because
  // changing a string later may invalidate them. For the letter T the first two read "T Rng" and
  // "T Step".
  texts[0] = l + u" Rng", texts[1] = l + u" Step";
  texts[2] = u"Enter minimum " + l + u" value", texts[3] = u"Enter maximum " + l + u" value";
  texts[4] = u"Enter " + l + u" step value";
  const FormEditField f[COUNT] = {
      SetupNumberField(110, 24, 100, texts[0].c_str(), texts[2].c_str()),
      SetupNumberField(215, 24, 100, nullptr, texts[3].c_str()),
      SetupNumberField(110, 50, 100, texts[1].c_str(), texts[4].c_str()),
      SetupNumberField(110, 76, 100, u"X Rng", u"Enter minimum horizontal value"),
      SetupNumberField(215, 76, 100, nullptr, u"Enter maximum horizontal value"),
      SetupNumberField(110, 102, 100, u"Y Rng", u"Enter minimum vertical value"),
      SetupNumberField(215, 102, 100, nullptr, u"Enter maximum vertical value"),
      SetupNumberField(110, 128, 100, u"X Tick", u"Enter horizontal tick spacing"),
      SetupNumberField(110, 154, 100, u"Y Tick", u"Enter vertical tick spacing"),
  };
  // The parameter's reals are four words apart: a firstWord of 20 gives 20, 24 and 28.
  const uint32_t w[COUNT] = {firstWord, firstWord + 4, firstWord + 8, 0, 0, 0, 0, PLOT_XTICK, PLOT_YTICK};
  for (uint32_t k = 0; k < COUNT; ++k) fields[k] = f[k], words[k] = w[k];
}

void InstallCurveAppViews(const CurveAppViews* views) {
  if (!views) return;
  for (const CurveAppViews*& slot : gApps)
    if (!slot || slot->appIndex == views->appIndex) {
      slot = views;
      break;
    }
  EquationViewHooks hooks{OpenSymbolic, OpenPlot, OpenNumeric, OpenPlotSetup, OpenNumSetup, {}};
  for (int32_t k = 0; k < 6; ++k) hooks.helpTopics[k] = views->helpTopics[k];
  InstallEquationViews(views->appIndex, hooks);
}
