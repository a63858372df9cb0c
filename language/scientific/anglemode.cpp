// Kept apart: the printer's settings header and the trigonometric engine header both name the
// angle modes.
#include "language/printer/printservices.h"
#include "language/scientific/scientific.h"

namespace scientific {

int AngleMode() { return CurrentPrintSettings().angleMode; }

}  // namespace scientific

namespace scientific {

int DefaultRoundDigits() {
  PrintSettings s = CurrentPrintSettings();
  return s.formatMode == 0 ? 12 : static_cast<int>(s.digits);
}

}  // namespace scientific
