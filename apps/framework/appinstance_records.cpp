/*
 * Reads and writes an app's state as one block of fixed length, and lets a view row be saved as
 * its index pair.
 */
#include "apps/framework/appinstance_records.h"

#include <cstddef>

#include "core/memory.h"

// The two words are handed out as they lie in the row.
static_assert(offsetof(AppViewEntry, viewIndex) == offsetof(AppViewEntry, appIndex) + 4);

uint32_t PlainStateBytes(const AppHeader* header) {
  return header && header->record ? header->record->defaultStorageSize : 0;
}

int32_t ReadPlainStateRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header) {
  // The zero test is needed because PlainStateBytes gives 0 for a missing header, which would
  // equal a zero length.
  if (recordNumber != 0 || length == 0 || length != PlainStateBytes(header)) {
    // A refused block is freed here; an accepted one stays allocated.
    MemFree(data);
    return 0;
  }
  return 1;  // the framework made it the state block
}

int32_t WritePlainStateRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header) {
  if (recordNumber != 0 || !header->state) return APP_RECORD_END;
  *outLength = PlainStateBytes(header);
  *outData = header->state;
  return APP_RECORD_WRITE;
}

void DefaultViewSaveHook(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer) {
  *outLength = 2 * sizeof(int32_t);
  *outBuffer = &row->appIndex;
}
