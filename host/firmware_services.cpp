// The subsystems above the core fill their entries of the start-up services here, before the OS
// calls the firmware's entry: the host's counterpart of the firmware's static initialisers.
#include "apps/framework/applist.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/framework/implicit/implicitservices.h"
#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/areashade.h"
#include "apps/framework/plot/popupdefn.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plot/zoom.h"
#include "apps/geometry/geometryapp.h"
#include "apps/graphing/explorerapps.h"
#include "apps/graphing/function/functionapp.h"
#include "apps/graphing/implicit/implicitviews.h"
#include "apps/graphing/parametric/parametricapp.h"
#include "apps/graphing/polar/polarapp.h"
#include "apps/graphing/solveapp/solveapp.h"
#include "apps/graphing/solverapps.h"
#include "apps/graphing/sequence/sequenceapp.h"
#include "apps/stats/dederizuzovo/streamerapp.h"
#include "apps/stats/financeapp/financeapp.h"
#include "apps/stats/inference/inferenceapp.h"
#include "apps/stats/spreadsheet/cellrecords.h"
#include "apps/stats/statistics1var/stat1var.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/startup/startupservices.h"
#include "eqw/eqwservices.h"
#include "home/commandline.h"
#include "language/interpreter/debugger.h"
#include "language/languageservices.h"
#include "language/stream/valuestream.h"
#include "link/linkmanager.h"
#include "link/mirel_event.h"
#include "link/pc_link_commands.h"
#include "link/chat.h"
#include "ui/debugger/debwindow.h"
#include "ui/display/display.h"

namespace {

struct FirmwareServices {
  FirmwareServices() {
    InstallDisplayStartup();
    InstallHomeStartup();
    InstallLinkStartup();
    InstallLinkStatusHooks();
    InstallNoticeListener();
    // The sensor interface's plug, behind the link's notice listener.
    InstallStreamerPlugWatch();
    InstallPcLink();
    // The classroom chat and polls behind the link's 0xF2 and 0xF3.
    InstallClassroom();
    InstallAppsStartup();
    spreadsheet::InstallSpreadsheetApp();
    financeapp::InstallFinanceApp();
    inference::InstallInferenceApp();
    InstallStreamerApp();
    Statistics1Var::InstallStatistics1VarApp();
    Statistics2Var::InstallStatistics2VarApp();
    InstallSolverApps();
    InstallExplorerApps();
    geometry::InstallGeometryApp();
    InstallLanguageServices();
    InstallAppVariables();
    InstallEquationTemplate();
    InstallEqwServices();
    InstallIntervalPrograms();
    sequenceapp::InstallSequenceApp();
    functionapp::InstallFunctionApp();
    solveapp::InstallSolveApp();
    implicitapp::InstallImplicitApp();
    parametricapp::InstallParametricApp();
    polarapp::InstallPolarApp();
    // The plot views' -, + and Shift+5 zoom keys.
    Grapher::InstallPlotDirectZoomKeys();
    // The function plot's analysis tools behind their handler tables.
    Grapher::InstallAnalysisTools();
    // The zoom (its keys, menu actions and box tool).
    Grapher::InstallPlotZoom();
    // The Zoom and View menus' autoscale.
    Grapher::InstallAutoscaler();
    // The signed area's shading.
    Grapher::InstallAreaShading();
    // The definition pop-up behind its handler table.
    Grapher::InstallPopupDefn();
    // The interpreter stops at the debugger window of the window system.
    SetDebuggerWindow(RunDebuggerStop);
    // Stored lists, histories, Ans and user variables come back through the value stream.
    MutableStartupServices()->valueFromImage = ValueFromImage;
  }
};

const FirmwareServices g_firmwareServices;

}  // namespace
