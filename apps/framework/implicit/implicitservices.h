// Start-up of the interval programs: the core's link table gets the compiler and the release.
#pragma once

void InstallIntervalPrograms();
