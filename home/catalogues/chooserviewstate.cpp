/*
 * Passes one exchange function to both saving and restoring, so the two directions go through the
 * same chooser code and cannot come to disagree about the layout.
 */
#include "home/catalogues/chooserviewstate.h"

#include "ui/choosers/chooser.h"
#include "ui/windows/recordstream.h"

namespace {
void ExchangeChooserState(void* chooser, RecordStream* stream) { static_cast<CChoose2*>(chooser)->ExchangeState(stream); }
}  // namespace

void SaveChooserViewState(CChoose2* chooser, uint32_t* length, const void** buffer) {
  SaveStreamedState(ExchangeChooserState, chooser, length, buffer);
}

void RestoreChooserViewState(CChoose2* chooser, const void* buffer, uint32_t length) {
  RestoreStreamedState(ExchangeChooserState, chooser, buffer, length);
  if (chooser) chooser->flags |= WINDOW_REDRAW;
}
