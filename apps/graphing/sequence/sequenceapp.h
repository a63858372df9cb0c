// The Sequence app's part above the framework: its start hook, its definition variables U1 … U0,
// the analysis behind the equation template and its views' hooks, put in place at start-up.
#pragma once

namespace sequenceapp {

void InstallSequenceApp();

}  // namespace sequenceapp
