// The two value lists of the core object: storing, deleting and numbering their entries.
#include "core/homehistory.h"

#include "core/calcstate.h"
#include "numbers/values.h"

// The pointers lead into core itself, so writes through them change the stored list. Any list
// number other than HISTORY_LIST_RPN selects the home list.
HistoryList CalcState::History(CalcState* core, int32_t list) {
  if (list == HISTORY_LIST_RPN)
    return {&core->persistent.rpnHistoryCount, core->persistent.rpnHistoryIds, core->valueTable + VALUE_SLOT_RPN_HISTORY};
  return {&core->persistent.homeHistoryCount, core->persistent.homeHistoryIds,
          core->valueTable + VALUE_SLOT_HOME_HISTORY};
}

int32_t CalcState::AddHistoryEntry(CalcState* core, CalcValue* value, HistoryId id, int32_t list) {
  HistoryList h = History(core, list);
  id &= ~HISTORY_SCROLL_MASK;
  int32_t count = h.Size();
  if (count == HISTORY_CAPACITY) {
    // A full list drops its oldest entry silently.
    if (h.values[HISTORY_CAPACITY - 1]) ValueRelease(h.values[HISTORY_CAPACITY - 1]);
    h.values[HISTORY_CAPACITY - 1] = nullptr;
  } else {
    ++count;
  }
  *h.count = count;
  // Both shifts run from the end down, so an entry is copied before its slot is overwritten.
  for (int32_t i = count - 1; i > 0; --i) h.values[i] = h.values[i - 1];
  for (int32_t i = count - 1; i > 0; --i) h.ids[i] = h.ids[i - 1];
  h.values[0] = value;
  // The list holds its own reference, which DeleteHistoryEntry or the drop from a full list gives
  // back.
  if (value) ValueAddRef(value);
  h.ids[0] = id;
  return 1;
}

int32_t CalcState::DeleteHistoryEntry(CalcState* core, int32_t list, int32_t index) {
  HistoryList h = History(core, list);
  const int32_t count = h.Size();
  if (index < 0 || index >= count) return 0;
  if (h.values[index]) ValueRelease(h.values[index]);
  for (int32_t i = index; i < count - 1; ++i) {
    h.values[i] = h.values[i + 1];
    h.ids[i] = h.ids[i + 1];
  }
  // After the shift the last two slots hold the same pointer for one reference; clearing the spare
  // prevents a second release.
  h.values[count - 1] = nullptr;
  *h.count = count - 1;
  return 1;
}

uint32_t CalcState::NextHistoryNumber(CalcState* core, int32_t list) {
  int32_t& counter = core->historyCounters[list == HISTORY_LIST_RPN ? 1 : 0];
  // An empty list leaves -1, so numbering starts at 0. A largest stored number of 41 gives 42, and
  // 8191 wraps to 0.
  if (counter == -1) {
    // Once per start: continue from the largest number of the stored list.
    HistoryList h = History(core, list);
    for (int32_t i = 0; i < h.Size(); ++i)
      if (int32_t(HistoryNumber(h.ids[i])) > counter) counter = int32_t(HistoryNumber(h.ids[i]));
  }
  counter = int32_t((uint32_t(counter + 1)) & HISTORY_NUMBER_MASK);
  return uint32_t(counter);
}
