/*
 * Answers chooser notifications by evaluating the entry's text for the preview, and lets the event
 * go on in every case.
 */
#include "ui/choosers/chooserpreview.h"

#include "core/calcstate.h"
#include "core/memory.h"
#include "numbers/previewtext.h"
#include "ui/choosers/chooser.h"

namespace {

bool PreviewEvent(int32_t event) { return event == CHOOSE_PICK || (event >= CHOOSE_LEFT && event <= CHOOSE_SHIFT_DOWN); }

}  // namespace

int32_t ChooserPreviewItem(CChoose2* chooser, int32_t event, int32_t index) {
  if (!chooser || !PreviewEvent(event) || !gCalcState || !gCalcState->scratchWord) return 1;
  const TChooseItem* item = chooser->EntryAt(index);
  if (!item || item->Kind() == ITEM_LIST || item->Kind() == ITEM_GRID) return 1;
  char16_t* text = EvaluatedPreviewText(chooser->EntryText(index));
  chooser->SetPreviewText(text);
  // The evaluated text is owned here and freed once handed over, after a pick or move only.
  MemFree(text);
  return 1;
}

int32_t ChooserPreviewVariableItem(CChoose2* chooser, int32_t event, int32_t index) {
  if (chooser && event == CHOOSE_CLOSING) {
    MemFree(chooser->ownedBuffer);
    chooser->ownedBuffer = nullptr;
    // Pointer and flag are cleared together so that the freed table no longer counts as owned.
    chooser->flags &= ~WINDOW_OWNS_BUFFER;
    return 1;
  }
  return ChooserPreviewItem(chooser, event, index);
}
