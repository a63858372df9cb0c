#include "core/keptviews.h"

#include <cstring>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/memory.h"

namespace {

KeptViewRecord* Find(KeptViewRecords& kept, int32_t appIndex, int32_t viewIndex) {
  for (int32_t i = 0; i < kept.count; ++i)
    if (kept.records[i].appIndex == appIndex && kept.records[i].viewIndex == viewIndex) return &kept.records[i];
  return nullptr;
}

void Remove(KeptViewRecords& kept, KeptViewRecord* record) {
  MemFree(record->data);
  *record = kept.records[--kept.count];
  if (kept.count == 0) {
    MemFree(kept.records);
    kept.records = nullptr;
  }
}

// The save hook's record as a block of our own: a record inside the row itself is the row's words.
void* OwnedCopy(const AppViewEntry* row, const void* buffer, uint32_t length) {
  const auto* at = static_cast<const uint8_t*>(buffer);
  const auto* begin = reinterpret_cast<const uint8_t*>(row);
  if (at < begin || at >= begin + sizeof(AppViewEntry)) return const_cast<void*>(buffer);
  if (length > sizeof(AppViewEntry) - size_t(at - begin)) return nullptr;
  void* copy = MemAlloc(length);
  if (copy) std::memcpy(copy, buffer, length);
  return copy;
}

}  // namespace

void KeepViewRecord(CalcState* core, const AppViewEntry* row) {
  if (!core || !row || !row->saveHook || !row->restoreHook) return;
  KeptViewRecords& kept = core->keptViews;
  if (KeptViewRecord* old = Find(kept, row->appIndex, row->viewIndex)) Remove(kept, old);
  uint32_t length = 0;
  const void* buffer = nullptr;
  row->saveHook(row, &length, &buffer);
  if (!buffer) return;
  void* data = OwnedCopy(row, buffer, length);
  if (!data) return;
  auto* grown = static_cast<KeptViewRecord*>(HeapRealloc(kept.records, sizeof(KeptViewRecord) * size_t(kept.count + 1)));
  if (!grown) {
    // The view opens afresh next time.
    MemFree(data);
    return;
  }
  kept.records = grown;
  kept.records[kept.count++] = KeptViewRecord{row, row->appIndex, row->viewIndex, length, data};
}

void RestoreKeptViewRecord(CalcState* core, const AppViewEntry* row) {
  if (!core || !row) return;
  KeptViewRecords& kept = core->keptViews;
  KeptViewRecord* found = Find(kept, row->appIndex, row->viewIndex);
  if (!found) return;
  // Taken out of the list first: the hook may switch views and keep records itself.
  const KeptViewRecord record = *found;
  found->data = nullptr;
  Remove(kept, found);
  // Another row with the same numbers (another views table) gets nothing: the record is stale.
  if (record.row == row && row->restoreHook) row->restoreHook(row, record.data, record.length);
  MemFree(record.data);
}

void DropKeptViewRecords(CalcState* core, bool all) {
  if (!core) return;
  KeptViewRecords& kept = core->keptViews;
  for (int32_t i = kept.count - 1; i >= 0; --i)
    if (all || kept.records[i].appIndex >= 0) Remove(kept, &kept.records[i]);
}
