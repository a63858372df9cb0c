/*
 * Registers the three explorer apps with the framework. InstallExplorerApps passes the parts of
 * each explorer to InstallExplorer, which installs the app's hooks first and then the open and
 * leave hooks of its Plot row.
 */
#include "apps/graphing/explorerapps.h"

#include "apps/framework/apphooks.h"
#include "apps/graphing/linexplore/linexplore.h"
#include "apps/graphing/quadexplorer/quadexplorer.h"
#include "apps/graphing/trigexplorer/trigexplorer.h"

namespace {

// These are the keys under which both the app hooks and the view rows are filed, so they must
// agree with the framework's app numbering.
constexpr uint32_t DIZAZI_INDEX = 11, RAVUVIREV_INDEX = 12, RUDI_INDEX = 13;

// Each explorer is one window, opened as its Plot view (view 3 is the framework's Symbolic Setup).
void InstallExplorer(uint32_t index, AppStartHook start, const AppVarGroup* commands, const uint8_t* defaults,
                     AppViewOpenHook open, AppViewLeaveHook leave, uint32_t plotHelp) {
  AppHooks hooks;
  hooks.startHook = start;
  hooks.commandGroup = commands;
  hooks.defaultState = defaults;
  InstallAppHooks(index, hooks);
  SetViewRowHooks(index, APP_VIEW_PLOT, open, leave, plotHelp);
}

}  // namespace

void InstallExplorerApps() {
  InstallExplorer(DIZAZI_INDEX, linexapp::LinExpStart, &linexapp::LIN_EXP_COMMAND_GROUP, linexapp::LIN_EXP_DEFAULT,
                  linexapp::OpenLinExp, linexapp::LeaveLinExp, 413);
  InstallExplorer(RAVUVIREV_INDEX, quadexapp::QuadExpStart, &quadexapp::QUAD_EXP_COMMAND_GROUP,
                  quadexapp::QUAD_EXP_DEFAULT, quadexapp::OpenQuadExp, quadexapp::LeaveQuadExp, 365);
  // This explorer passes no command group, so its commandGroup hook stays null.
  InstallExplorer(RUDI_INDEX, trigex::TrigExpStart, nullptr, trigex::TRIG_EXP_DEFAULT, trigex::OpenTrigExp,
                  trigex::LeaveTrigExp, 370);
}
