// The two shared rows the statistics columns give the menus: the chooser of the two-variable app's
// columns that hold more than one value, and the reset of one column record.
#pragma once

#include <cstdint>

#include "apps/stats/statistics/statcolumns.h"

class CChoose2;
struct CAppInstance;

namespace statistics {

// The columns (0-9 = C1 … C0) of the two-variable instance that hold more than one value, in that
// order, into out → their number.
int32_t StatColumnsWithData(CAppInstance* twoVar, int32_t out[COLUMN_COUNT]);
// The chooser of those columns over the desktop, opened on currentColumn when it is one of them
// (else on the first); null when no column holds more than one value.
CChoose2* OpenStatColumnChooser(int32_t currentColumn);
// The column listed at position index of the open chooser, or -1.
int32_t StatColumnChooserColumn(int32_t index);
// Column k of the instance emptied (count 0, buffer freed) and the persistent block's column flags
// (offset 1588) given the bits 0xFF000 and bit 0 from argument.
void ResetStatColumn(CAppInstance* instance, int32_t column, int32_t argument);

}  // namespace statistics
