#include "core/linkobjects/linkcommands.h"

#include "core/calcsettings.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/eventloop/messagequeue.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "core/memory.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/vars.h"

namespace {

constexpr uint32_t TEXT_USB_ERROR = 1361;

template <size_t N>
int32_t IndexIn(CalcValue* const (&slots)[N], CalcValue** slot) {
  for (size_t i = 0; i < N; ++i)
    if (&slots[i] == slot) return int32_t(i);
  return -1;
}

// The type an empty slot takes, from the family it belongs to; 0xFF for a slot of no family.
uint8_t FamilyType(CalcState* core, CalcValue** slot) {
  if (IndexIn(core->lists, slot) >= 0) return VALUE_LIST;
  if (IndexIn(core->matrices, slot) >= 0) return VALUE_MATRIX;
  CalcValue** reals = &core->valueTable[VALUE_SLOT_REAL_FIRST];
  if (slot >= reals && slot < reals + REAL_VARIABLE_COUNT) return VALUE_REAL;
  CalcValue** complexes = &core->valueTable[VALUE_SLOT_COMPLEX_FIRST];
  if (slot >= complexes && slot < complexes + COMPLEX_VARIABLE_COUNT) return VALUE_COMPLEX;
  return 0xFF;
}

uint32_t Get32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

int32_t LinkDeleteProgram(CalcState* core, int32_t n) {
  // An index past the end would delete every program: from the computer it names none.
  if (n >= 0 && n < core->programCount) CalcState::DeletePrograms(core, n, 0);
  return 1;
}

int32_t LinkDeleteProgramNamed(CalcState* core, const char16_t* name) {
  int32_t index = CalcState::FindProgramIndex(core, name);
  if (index >= 0) CalcState::DeletePrograms(core, index, 0);
  return 1;
}

int32_t LinkDeleteList(CalcState* core, int32_t n) {
  if (n < -1 || n >= HOME_LIST_COUNT) return 1;
  int32_t first = n < 0 ? 0 : n, last = n < 0 ? HOME_LIST_COUNT - 1 : n;
  for (int32_t i = first; i <= last; ++i) {
    CalcValue* list = NewList(0);
    if (!list || ValueIsError(list)) continue;
    ValueSlotRelease(&core->lists[i]);
    core->lists[i] = nullptr;
    ValueSlotSet(&core->lists[i], list);
    CalcState::MarkListChanged(core, i);
  }
  return 1;
}

int32_t LinkDeleteNote(CalcState* core, const char16_t* name) {
  DeleteNoteByName(core, name);
  return 1;
}

int32_t LinkStoreValue(CalcState* core, CalcValue** slot, CalcValue* value) {
  // A value the link could not rebuild is a refused object: the sender is told it failed.
  if (!value || !slot) {
    if (value) ValueDestroyIfUnused(value);
    return 0;
  }
  uint8_t type = *slot ? ValueTypeOf(*slot) : FamilyType(core, slot);
  if (ValueTypeOf(value) != type) {
    ValueDestroyIfUnused(value);  // dropped without a message; the slot keeps its value
    return 1;
  }
  CalcValue* old = *slot;
  *slot = nullptr;
  ValueSlotSet(slot, value);
  if (old) ValueRelease(old);
  CalcState::MarkListChanged(core, IndexIn(core->lists, slot));
  CalcState::MarkMatrixChanged(core, IndexIn(core->matrices, slot));
  return 1;
}

int32_t LinkStoreObject(CalcState* core, const uint8_t* message, size_t received) {
  ReceiveObject(core, message, received);
  return 1;
}

void LinkHeldDocumentReceived(CalcState* core, void* document, uint32_t size) {
  // The saved image is as long as the document's own length word says: it must lie within it.
  MemFree(core->heldDocument);
  core->heldDocument = nullptr;
  auto* bytes = static_cast<const uint8_t*>(document);
  bool keep = bytes && size >= HELD_DOCUMENT_LENGTH_OFFSET + 4 && Get32(bytes) != 0;
  if (keep) {
    uint32_t length = Get32(bytes + HELD_DOCUMENT_LENGTH_OFFSET);
    keep = length >= HELD_DOCUMENT_LENGTH_OFFSET + 4 && length <= size;
  }
  if (keep) {
    core->heldDocument = document;
  } else {
    MemFree(document);
  }
}

void LinkRequestDone(CalcState*) {
  if (Links().flashLinkIcon) Links().flashLinkIcon();
  if (gMessageQueue) MessageQueue::Flush(gMessageQueue);
}

void LinkCommandOutcome(CalcState* core, int32_t succeeded) {
  if (!core->linkRequestPending) return;
  if (succeeded) {
    LinkRequestDone(core);
  } else if (Startup().showTextMessageBox) {
    Startup().showTextMessageBox(GetLangString(LangTextId(0, TEXT_USB_ERROR)));
  }
  core->linkRequestPending = 0;
}
