/*
 * Measures the stored data by kind and presents it as screen rows. MemoryScreenRow checks the row
 * number, turns it into a kind and has KindBytes add up the sizes. Nothing is cached, so each call
 * sums afresh from the core's current tables. The two CAS sizes come through optional links and
 * are 0 when a link is not set.
 */
#include "core/menus/memoryrows.h"

#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/programs/programstore.h"
#include "numbers/vars.h"
#include "numbers/values.h"

namespace {

// The order must match LABELS, since a row number is cast straight to a Kind and also indexes the
// labels.
enum Kind { APPS, PROGRAMS, NOTES, MATRICES, LISTS, HISTORY, CAS, USER_VARIABLES, CAS_VARIABLES };
constexpr const char16_t* LABELS[MEMORY_ROW_COUNT] = {u"Apps",    u"Programs", u"Notes",
                                                      u"Matrices", u"Lists",    u"History",
                                                      u"CAS",     u"User Variables", u"CAS Vars"};

// Stops at 0 instead of wrapping: with 240 for empty, 300 gives 60 and 200 gives 0.
uint32_t Less(uint64_t bytes, uint32_t empty) { return bytes > empty ? uint32_t(bytes - empty) : 0; }

uint32_t ValuesSize(CalcValue* const* values, int32_t count) {
  uint64_t sum = 0;
  for (int32_t i = 0; i < count; ++i)
    if (values[i]) sum += ValueStorageSize(values[i]);
  return uint32_t(sum);
}

uint32_t KindBytes(CalcState* core, Kind kind) {
  uint64_t sum = 0;
  switch (kind) {
    case APPS: {
      // Without the instance table the stored entry count is ignored.
      int32_t count = core->appInstances ? core->persistent.appEntryCount : 0;
      for (int32_t i = 0; i < count; ++i)
        if (core->appInstances[i]) sum += CAppInstance::StorageSize(core->appInstances[i]);
      return uint32_t(sum);
    }
    case PROGRAMS:
      for (int32_t i = 0; i < core->programCount; ++i)
        if (core->programs[i]) sum += ProgramStorageSize(core->programs[i]);
      return uint32_t(sum);
    case NOTES:
      for (int32_t i = 0; i < core->noteCount; ++i) sum += core->notes[i].size;
      return uint32_t(sum);
    case MATRICES: return Less(ValuesSize(core->matrices, HOME_MATRIX_COUNT), EMPTY_MATRICES_BYTES);
    case LISTS: return Less(ValuesSize(core->lists, HOME_LIST_COUNT), EMPTY_LISTS_BYTES);
    case HISTORY: {
      int32_t n = core->persistent.homeHistoryCount;
      // The count is clamped because it bounds the walk through the history slots of valueTable.
      n = n < 0 ? 0 : n > HOME_HISTORY_SLOTS ? HOME_HISTORY_SLOTS : n;
      return ValuesSize(core->valueTable + VALUE_SLOT_HOME_HISTORY, n);
    }
    case CAS: return Links().casHistorySize ? Links().casHistorySize() : 0;
    case USER_VARIABLES:
      for (int32_t i = 0; i < core->userVariableCount; ++i)
        if (core->userVariables[i].value) sum += ValueStorageSize(core->userVariables[i].value);
      return uint32_t(sum);
    case CAS_VARIABLES: return Links().casVariablesSize ? Links().casVariablesSize() : 0;
  }
  return 0;
}

}  // namespace

int32_t MemoryScreenRowCount(const CalcState* core) {
  return core->userVariableCount > 0 ? MEMORY_ROW_COUNT : MEMORY_ROW_COUNT - 1;
}

int32_t MemoryScreenRow(CalcState* core, int32_t n, MemoryRow* row) {
  // A refused row leaves *row untouched.
  if (n < 0 || n >= MemoryScreenRowCount(core)) return 0;
  // Without user variables, row 7 becomes kind 8, so CAS Vars closes the gap; rows 0 to 6 keep
  // their numbers.
  int32_t kind = n >= USER_VARIABLES && core->userVariableCount <= 0 ? n + 1 : n;
  row->label = LABELS[kind];
  row->bytes = KindBytes(core, Kind(kind));
  return 1;
}
