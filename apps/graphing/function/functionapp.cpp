#include "apps/graphing/function/functionapp.h"

#include "apps/graphing/function/functioncommands.h"

namespace functionapp {

void InstallFunctionApp() { InstallFunctionCommands(); }

}  // namespace functionapp
