#include "apps/graphing/function/functionapp.h"

#include "apps/graphing/function/functioncommands.h"
#include "apps/graphing/function/functionviews.h"

namespace functionapp {

void InstallFunctionApp() {
  InstallFunctionCommands();
  InstallFunctionViews();
}

}  // namespace functionapp
