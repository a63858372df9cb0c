// The record hooks of an app whose state block holds no heap data: the block is record 0 of its
// file, whole, and nothing else is stored. Also the default save hook of view rows.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"

// Record 0 of exactly the app's block size becomes the state block; any other length is refused.
// Later records are not the app's and are dropped.
int32_t ReadPlainStateRecord(int32_t recordNumber, void* data, uint32_t length, AppHeader* header);
// Record 0: the state block, its size; then the end.
int32_t WritePlainStateRecord(uint32_t* outLength, void** outData, int32_t recordNumber, AppHeader* header);
// Bytes of the plain state block of that app (its record's reset storage size); 0 for none.
uint32_t PlainStateBytes(const AppHeader* header);

// A view that keeps no state: its own app and view index, 8 bytes pointing into the row.
void DefaultViewSaveHook(const AppViewEntry* row, uint32_t* outLength, const void** outBuffer);
