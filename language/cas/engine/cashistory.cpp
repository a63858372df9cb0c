// The CAS history: entries pushed newest first with their ids, the CAS entry counter, the numbers
// rebuilt from the kind bits "cas.settings" keeps, and the history's stored size.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include "core/calcstate.h"
#include "core/filestore.h"

namespace casbridge {

// Allocated once and never deleted, so no destructor runs at exit; the functions below share this
// one object.
CasHistory& TheCasHistory() {
  static CasHistory* h = new CasHistory;
  return *h;
}

// Walks from the last index, the oldest entry, to index 0, so the running number grows with age
// order. For the kinds result, input, result, input the numbers come out as 2, 2, 1, 1.
std::vector<HistoryId> CasHistoryIdsFromKinds(const std::vector<bool>& kinds) {
  std::vector<HistoryId> ids(kinds.size());
  uint32_t number = 0;
  for (size_t i = kinds.size(); i-- > 0;) {
    const bool result = kinds[i];
    if (!result) ++number;
    ids[i] = PackHistoryId(result ? HISTORY_KIND_RESULT : HISTORY_KIND_INPUT, 0, number);
  }
  return ids;
}

namespace {

constexpr size_t CAS_HISTORY_CAPACITY = HISTORY_CAPACITY;

// The counter, taken once from the largest number the history holds (−1 while it is empty).
int32_t& Counter() {
  CasHistory& h = TheCasHistory();
  // While no id is held the counter stays −1 and the scan repeats on the next call; once set it is
  // no longer derived from the ids.
  if (h.counter == -1) {
    for (HistoryId id : h.ids)
      if (static_cast<int32_t>(HistoryNumber(id)) > h.counter) h.counter = static_cast<int32_t>(HistoryNumber(id));
  }
  return h.counter;
}

// Adding to a history not read yet would lose what "cas.settings" holds.
void EnsureRead() {
  CasHistory& h = TheCasHistory();
  if (h.count == -1) LoadCasSettingsOnce(gCalcState);
  // If the load left the count at −1, the history counts as read and empty from here on.
  if (h.count == -1) h.count = 0;
}

bool InHistory(int32_t index) {
  const CasHistory& h = TheCasHistory();
  return index >= 0 && h.count > 0 && static_cast<size_t>(index) < h.entries.size();
}

}  // namespace

}  // namespace casbridge

using namespace casbridge;

void CasHistoryPush(const CalcValue* expression, HistoryId id) {
  if (!expression || !OnCasThread()) return;
  EnsureRead();
  CasHistory& h = TheCasHistory();
  giac::gen g;
  try {
    if (ValueTypeOf(expression) == VALUE_CAS)
      g = CasValueGen(reinterpret_cast<const CasValue*>(expression));
    else
      ObjectToGen(&g, expression);
    // The oldest entry sits at the back; entries and ids are trimmed together because the same
    // index must address both. This comes after the conversion, so a conversion that throws drops
    // nothing.
    if (h.entries.size() >= CAS_HISTORY_CAPACITY) {
      h.entries.pop_back();
      h.ids.pop_back();
    }
    h.entries.insert(h.entries.begin(), g);
    h.ids.insert(h.ids.begin(), id);
  } catch (...) {
    return;
  }
  h.count = static_cast<int32_t>(h.entries.size());
}

// With kinds 2 the input is pushed before the result, which leaves the result at index 0 and its
// input at index 1. From counter 4 both get number 5, and a following call with kinds 1 gives its
// lone result 5 too.
void CasHistoryAdd(const CalcValue* result, const CalcValue* input, int32_t kinds) {
  if (!OnCasThread() || (kinds != 1 && kinds != 2)) return;
  EnsureRead();
  int32_t& counter = Counter();
  if (kinds == 2) {
    counter = static_cast<int32_t>((static_cast<uint32_t>(counter + 1)) & HISTORY_NUMBER_MASK);
    CasHistoryPush(input, PackHistoryId(HISTORY_KIND_INPUT, 0, static_cast<uint32_t>(counter)));
  }
  // A lone result before any input carries number 0.
  const uint32_t number = counter < 0 ? 0u : static_cast<uint32_t>(counter);
  CasHistoryPush(result, PackHistoryId(HISTORY_KIND_RESULT, 0, number));
}

uint32_t CasHistoryStorageSize() {
  const CasHistory& h = TheCasHistory();
  // Until the history is read, the size of the stored file stands in for the sum of archive sizes.
  if (h.count == -1) return FileSizeByName(FILE_SYSTEM, u"cas.settings");
  if (!OnCasThread()) return 0;
  uint32_t total = 0;
  for (const giac::gen& g : h.entries) total += GenArchiveSize(g);
  return total;
}

uint32_t CasHistorySize() { return CasHistoryStorageSize(); }

int32_t CasHistoryCount() { return TheCasHistory().count; }

HistoryId CasHistoryIdAt(int32_t index) { return InHistory(index) ? TheCasHistory().ids[static_cast<size_t>(index)] : 0; }

CalcValue* CasHistoryEntry(int32_t index) {
  if (!InHistory(index) || !OnCasThread()) return nullptr;
  return WrapCasValue(TheCasHistory().entries[static_cast<size_t>(index)]);
}

// Returns 1 when an entry was removed, else 0. The remaining ids keep their numbers, so gaps can
// appear.
int32_t CasHistoryDelete(int32_t index) {
  if (!InHistory(index) || !OnCasThread() || index >= TheCasHistory().count) return 0;
  CasHistory& h = TheCasHistory();
  h.entries.erase(h.entries.begin() + index);
  h.ids.erase(h.ids.begin() + index);
  h.count = static_cast<int32_t>(h.entries.size());
  return 1;
}

// A counter already taken is kept, so numbering continues after the clear.
void CasHistoryClear() {
  if (!OnCasThread()) return;
  EnsureRead();
  CasHistory& h = TheCasHistory();
  h.entries.clear();
  h.ids.clear();
  h.count = 0;
}

// The pointer goes straight into the id vector: use it before the next push, delete or clear,
// which can move or remove the element.
HistoryId* CasHistoryIdRef(int32_t index) {
  if (!InHistory(index) || index >= TheCasHistory().count) return nullptr;
  return &TheCasHistory().ids[static_cast<size_t>(index)];
}
