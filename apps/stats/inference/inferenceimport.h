// The import of sample statistics into the Inference app's Numeric view: the statistics apps'
// columns that hold entries, the "Import Sample Statistics" dialog of the kind, and the summary
// its "OK" stores.
#pragma once

#include <cstdint>
#include <vector>

#include "numbers/dcboperationsc.h"

class Cdialog;
struct FormPage;

namespace inference {

// One statistics app instance with data (every field 8-bit, in this order).
struct ImportSource {
  uint8_t oneVariable;    // 1 for the one-variable app or a copy, 0 for the two-variable one
  uint8_t listPosition;   // the instance's position in the app list
  uint8_t columns[10];    // the indices of its columns with entries, ascending
  uint8_t columnCount;
};
static_assert(sizeof(ImportSource) == 13);

// Mean, sample standard deviation and number of entries of sample 1, then of sample 2.
struct ImportSummary {
  BcdReal values[6];
};

// The source list of the statistics apps' columns with entries; the current app is the same
// before and after, whichever way the walk ends. → false when an instance could not be read.
bool BuildImportSources(std::vector<ImportSource>* sources);
// A column's mean, sample deviation (undefined for one entry) and count, rounded to 12 digits,
// read with the source's app current. → false when the column could not be read.
bool ComputeImportSample(const ImportSource& source, uint32_t columnPosition, BcdReal* mean, BcdReal* deviation,
                         BcdReal* n);

// "Import": the dialog of the current kind over the Numeric view (the error icon for the
// proportion kinds, and with no data anywhere). → the dialog, or null.
Cdialog* OpenImportDialog();
// The dialog's close operation: the Inference app current again, the summary stored when
// accepted, the dialog destroyed and the input form reloaded. → 0 (the dialog is gone).
int32_t CloseImportDialog(Cdialog* dialog, int32_t accept);
Cdialog* ImportDialog();
// The dialogs by kind (null for the proportion kinds).
const FormPage* ImportStatsForm(uint32_t kind);
const ImportSummary* CurrentImportSummary();
// The dialog's event callback.
int32_t ImportDialogEvents(Cdialog* dialog, int32_t event, intptr_t a, intptr_t b);

// The names the other layers use for the same operations.
inline constexpr auto BuildStatDataSources = &BuildImportSources;
inline constexpr auto OpenImportStatsForm = &OpenImportDialog;

}  // namespace inference
