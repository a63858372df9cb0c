#include "apps/framework/implicit/implicitservices.h"

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/iaprogram.h"
#include "core/intervallinks.h"

void InstallIntervalPrograms() {
  IaConstants();  // the constant block is filled at start-up
  IntervalProgramLinks links;
  links.compileExpression = CompileExpression;
  links.releaseIaProgram = DeleteIaProgram;
  InstallIntervalProgramLinks(links);
}
