#include "apps/framework/implicit/implicitservices.h"

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/iareport.h"
#include "core/intervallinks.h"
#include "ui/plotviews/plotmodehandlers.h"

void InstallIntervalPrograms() {
  IaConstants();  // the constant block is filled at start-up
  IntervalProgramLinks links;
  links.compileExpression = CompileExpression;
  links.releaseIaProgram = DeleteIaProgram;
  InstallIntervalProgramLinks(links);
  // Key 18 on a plot whose definition starts with the report code opens the self-test report.
  Grapher::PlotToolOperations tools = Grapher::PlotTools();
  tools.reportCode = IA_REPORT_CODE;
  tools.openReport = [](Grapher::CPlotModel*) { OpenIAReport(); };
  Grapher::InstallPlotToolOperations(tools);
}
