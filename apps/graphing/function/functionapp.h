// The Function app's part above the framework: its views' open hooks and its command table, put
// in place in the app's record at start-up.
#pragma once

namespace functionapp {

void InstallFunctionApp();

}  // namespace functionapp
