#include "tools/pcflasher/auto_run_package.h"

#include "tools/pcflasher/update_set.h"

// The package format is not read yet: no program file is taken for a package, so the set stays
// empty, as for a file that does not carry one.
int LoadPackage() {
  SetUpdateItemCount(0);
  return RESULT_ILLEGAL_AUTO_RUN_FILE;
}
