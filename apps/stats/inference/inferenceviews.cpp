// The Inference app's record as the app fills it at start-up: its views (the Symbolic form, the
// distribution plot, the input form), its variable groups, its commands and its default block.
#include "apps/framework/appinstance_records.h"  // DefaultViewSaveHook
#include "apps/framework/apphooks.h"
#include "apps/framework/apprecord.h"
#include "apps/framework/appvargroups.h"
#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/inference/inferencenumview.h"

namespace inference {
namespace {

constexpr int32_t APP = int32_t(INFERENCE_APP_INDEX);
constexpr uint32_t HELP_INFERENCE = 301, HELP_PLOT = 303;

constexpr AppViewEntry Row(int32_t view, uint32_t caption, AppViewOpenHook open = nullptr,
                           AppViewLeaveHook leave = nullptr, uint32_t help = VIEW_HELP_NONE) {
  return {open, leave, DefaultViewSaveHook, APP, view, nullptr, caption, help, nullptr, 0};
}

const AppViewEntry VIEWS[] = {
    Row(0, 1340, OpenSymbolicForm, LeaveInferenceForm, HELP_INFERENCE),
    Row(1, 1341, OpenInferencePlot, LeaveInferencePlot, HELP_PLOT),
    {OpenNumericForm, LeaveInferenceForm, SaveNumericViewState, APP, 2, RestoreNumericViewState, 1342, HELP_INFERENCE,
     nullptr, 0},
    Row(3, 1343), Row(4, 1344), Row(5, 1345),
};

constexpr AppVarGroup COMMAND_GROUP = {APP_GROUP_COMMANDS, 13, INFERENCE_COMMAND_ENTRIES, 0};

}  // namespace

void InstallInferenceApp() {
  // Built on the first call, not at load time: the firmware installs from a static constructor.
  static const AppVarGroup groups[4] = {
      {APP_GROUP_RESULTS, 8, INFERENCE_RESULT_ENTRIES, 0},
      {APP_GROUP_SYMBOLIC, 3, INFERENCE_SYMBOLIC_ENTRIES, 0},
      {APP_GROUP_NUMERIC, 15, INFERENCE_NUMERIC_ENTRIES, 0},
      APP_MODES_GROUP,
  };
  AppHooks hooks;
  hooks.varGroupCount = 4;
  hooks.varGroups = groups;
  hooks.commandGroup = &COMMAND_GROUP;
  hooks.defaultState = InferenceDefaultBlock();
  if (!InstallAppHooks(INFERENCE_APP_INDEX, hooks)) return;
  // The framework keeps the built-in records writable for their apps.
  auto* record = const_cast<AppRecord*>(BUILT_IN_APP_HEADERS[INFERENCE_APP_INDEX]->record);
  if (!record) return;
  record->views = VIEWS;
  record->viewCount = sizeof VIEWS / sizeof VIEWS[0];
  record->nameHook = InferenceNameHook;
  InstallInferenceRowHooks();
}

}  // namespace inference
