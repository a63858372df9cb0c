#include "apps/graphing/sequence/sequenceapp.h"

#include "apps/framework/apphooks.h"
#include "apps/framework/appvargroups.h"
#include "apps/framework/equationtemplate.h"
#include "apps/graphing/sequence/sequenceanalysis.h"
#include "apps/graphing/sequence/sequenceviews.h"
#include "apps/graphing/sequence/sequencevariables.h"

namespace sequenceapp {

namespace {

// The framework opens the first view when the hook answers non-zero.
int32_t SequenceStart(CAppInstance*) { return 1; }

const SequenceAnalysisServices SERVICES = {AnalyseSequenceDefinitions, RefreshSequenceFieldLayout};

}  // namespace

void InstallSequenceApp() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  static const AppVarGroup groups[4] = {
      {APP_GROUP_SYMBOLIC, 10, SEQUENCE_DEFINITION_ENTRIES, AppMenuGrid(3, 4)},
      SEQUENCE_VAR_GROUPS[0],  // Plot
      SEQUENCE_VAR_GROUPS[1],  // Numeric
      APP_MODES_GROUP};
  AppHooks hooks;
  hooks.startHook = SequenceStart;
  hooks.varGroupCount = 4;
  hooks.varGroups = groups;
  InstallAppHooks(SEQUENCE_APP_INDEX, hooks);
  SetSequenceAnalysisServices(&SERVICES);
  InstallSequenceViews();
}

}  // namespace sequenceapp
