// The auto-run update package carried at the end of the tool's own program file.
#pragma once

inline constexpr int RESULT_ILLEGAL_AUTO_RUN_FILE = 120;

// Loads the item table, marker, seed and code version from the running program's package; 0 or a
// result code (the caller does not use it).
int LoadPackage();
