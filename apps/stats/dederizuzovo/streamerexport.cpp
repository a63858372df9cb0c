/*
 * Turns the collected samples into list columns of a one- or two-variable statistics app. An
 * export cuts the marked range into intervals, reduces each channel to one reading per interval,
 * and stores whole lists; an event capture stores one element per column from the live readings
 * instead. Both collect their values under the link's lock and store after letting it go, since a
 * store goes through the parser and evaluator. The state bytes give each item its column and its
 * exclusion flag: item 0 is the time or the event's entry, items 1 to 4 are ports 0 to 3.
 */
#include "apps/stats/dederizuzovo/streamerexport.h"

#include <algorithm>
#include <mutex>

#include "apps/stats/dederizuzovo/sensortable.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "apps/stats/dederizuzovo/streamerplot.h"
#include "apps/stats/dederizuzovo/streamerstate.h"
#include "apps/stats/statistics/statcolumns.h"
#include "core/calcstate.h"
#include "core/entry/entryevaluation.h"
#include "core/programs/appinstance.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

uint8_t ItemColumn(const uint8_t* state, uint32_t item) { return state[item * STREAMER_ITEM_BYTES] % 10; }
bool ItemExcluded(const uint8_t* state, uint32_t item) {
  return state[item * STREAMER_ITEM_BYTES + 4] & EXPORT_ITEM_EXCLUDED;
}

// Seconds from a sample position: the model gives tenths of a millisecond, so 25000 becomes 2.5.
BcdReal TimeOf(const CStreamData& m, uint32_t position) {
  BcdReal tenths = IntToBcdValue(int32_t(m.SamplesToTenthsMs(position))), tenK = IntToBcdValue(10000), s;
  BcdDivRound(&tenths, &tenK, &s);
  return s;
}

const SensorInfo* InfoOf(const CSampleBuffer* c) { return c ? SensorInfoOf(uint32_t(c->sensorType)) : nullptr; }

// A channel's buffer for port p when it collects, else null.
CSampleBuffer* PortChannel(CStreamData& m, uint32_t port) {
  if (!m.link.PortHasSensor(port) || m.ChannelOfPort(port) == 255) return nullptr;
  CSampleBuffer* c = m.link.ChannelForPort(port);
  // A buffer whose sensor type has no table entry counts as no channel, which lets callers
  // dereference InfoOf of the result unchecked.
  return InfoOf(c) ? c : nullptr;
}

bool StoreList(const std::vector<BcdReal>& values, const std::u16string& name) {
  CalcValue* list = NewList(int32_t(values.size()));
  if (ValueIsError(list)) return false;
  for (uint32_t i = 0; i < values.size(); ++i) ListSetItem(list, i, BcdToObject(&values[i], 0, 1));
  return StoreToNamedVariable(list, name.c_str());
}

// An event writes the time item, and a channel item only while its port has a channel.
bool CapturesItem(CStreamData* m, const uint8_t* state, uint32_t item) {
  if (ItemExcluded(state, item)) return false;
  return item == 0 || (m && PortChannel(*m, item - 1));
}

// The size comes from evaluating the text SIZE(name); a failed evaluation yields the undefined
// value, which callers have to expect.
BcdReal ColumnSize(const std::u16string& name) {
  BcdReal size;
  const std::u16string text = u"SIZE(" + name + u")";
  if (!EvaluateTextToReal(&size, gCalcState, text.c_str())) size = kBcdUndefined;
  return size;
}

}  // namespace

std::u16string StreamerColumnName(const std::u16string& appName, bool oneVariable, uint32_t columnIndex) {
  std::u16string name = appName;
  std::replace(name.begin(), name.end(), u' ', u'_');
  name += u'.';
  name += oneVariable ? u'D' : u'C';
  // The digit runs 1 to 9 and then 0: index 0 gives 1, index 9 gives 0. With the app name "My
  // App", two variables and index 9 the result is My_App.C0.
  name += char16_t(u'0' + (columnIndex + 1) % 10);
  return name;
}

bool StoreToNamedVariable(CalcValue* value, const char16_t* name) {
  if (!value) return false;
  // Holds the value through parsing and evaluation; the matching release at the end also runs when
  // the name is null or doesn't parse, so a caller passing a fresh value has nothing left to free.
  ValueAddRef(value);
  bool stored = false;
  CalcValue* target = name ? ParseText(name, nullptr, nullptr, nullptr, nullptr, 0) : nullptr;
  // Held here too: the store node releases it when it goes.
  if (target) ValueAddRef(target);
  const CommandEntry* arrow = FindCommandEntry(u"\u25B6", CommandTable());
  // Only a name that parses to a call node is accepted as a target; anything else returns false
  // with nothing evaluated.
  if (target && ValueTypeOf(target) == VALUE_CALL && arrow) {
    CalcValue* store = MakeCallNode2(arrow, value, target);
    if (!ValueIsError(store)) {
      ValueAddRef(store);
      CalcValue* result = EvaluateObject(store);
      stored = !ValueIsError(result);
      // Evaluation may hand back the store node itself, which the release below already covers;
      // destroying it here as well would free it twice.
      if (result != store) ValueDestroyIfUnused(result);
      ValueRelease(store);
    }
  }
  if (target) ValueRelease(target);
  ValueRelease(value);
  return stored;
}

std::u16string StreamerAppName(const CAppInstance* app) {
  std::u16string name = app ? app->name : u"";
  if (!name.empty() && name[0] == APP_BUILT_IN_MARK) name.erase(0, 1);
  return name;
}

std::vector<CAppInstance*> StreamerTargetApps() {
  std::vector<CAppInstance*> apps;
  if (!gCalcState || !gCalcState->appInstances) return apps;
  for (int32_t i = 0; i < gCalcState->persistent.appEntryCount; ++i) {
    CAppInstance* app = gCalcState->appInstances[i];
    if (app && (app->header.appIndex == statistics::STAT1VAR_APP || app->header.appIndex == statistics::STAT2VAR_APP))
      apps.push_back(app);
  }
  return apps;
}

// The first pass looks for the chosen name. If no statistics app matches, the choice itself is
// reset to the default and the second pass looks for that, so a mere lookup can change the stored
// target name. Null means the default is not there either.
CAppInstance* StreamerTargetApp() {
  const std::vector<CAppInstance*> apps = StreamerTargetApps();
  for (int pass = 0; pass < 2; ++pass) {
    for (CAppInstance* app : apps)
      if (CAppInstance::MatchesName(app, StreamerTargetName().c_str())) return app;
    SetStreamerTargetName(STREAMER_DEFAULT_TARGET);
  }
  return nullptr;
}

std::u16string StreamerItemColumnName(const uint8_t* state, uint32_t item) {
  const CAppInstance* app = StreamerTargetApp();
  if (!app || !state || item >= EXPORT_ITEMS) return u"";
  return StreamerColumnName(StreamerAppName(app), app->header.appIndex == statistics::STAT1VAR_APP,
                            ItemColumn(state, item));
}

// Excluded items take part in the comparison too, and columns are compared after the modulo, so
// bytes 3 and 13 collide.
bool StreamerDuplicateColumns(const uint8_t* state) {
  for (uint32_t a = 0; a < EXPORT_ITEMS; ++a)
    for (uint32_t b = a + 1; b < EXPORT_ITEMS; ++b)
      if (ItemColumn(state, a) == ItemColumn(state, b)) return true;
  return false;
}

bool StreamerMarkedRange(CStreamData& m, uint32_t* start, uint32_t* span) {
  const uint32_t from = m.plot.markFrom, to = m.plot.markTo, stored = m.StoredCount();
  if (from == NO_MARK || to == NO_MARK || stored == 0) return false;
  // The marks may lie in either order, and the end is exclusive. Marks 80 and 20 with 50 samples
  // stored give start 20 and span 30; equal marks give an empty range and false.
  const uint32_t a = std::min({from, to, stored - 1}), b = std::min(std::max(from, to), stored);
  if (b <= a) return false;
  *start = a;
  *span = b - a;
  return true;
}

uint32_t StreamerExportPoints(CStreamData& m, uint32_t span) {
  const uint32_t chosen = std::clamp<uint32_t>(m.plot.exportCount, EXPORT_COUNT_MIN, EXPORT_COUNT_MAX);
  // Never more points than samples: a chosen count of 50 over a span of 30 gives 30.
  return std::max<uint32_t>(1, std::min(chosen, span));
}

// Splits the span into n adjoining intervals, each end being the next one's first; n must not be
// 0. With start 100, span 10, n 4 and i 1 the interval is 102 to 105, end exclusive, and its
// middle 103. The products are 64-bit because span times i can exceed 32 bits.
void ExportInterval(uint32_t start, uint32_t span, uint32_t n, uint32_t i, uint32_t* first, uint32_t* end,
                    uint32_t* middle) {
  *first = start + uint32_t(uint64_t(span) * i / n);
  *end = start + uint32_t(uint64_t(span) * (i + 1) / n);
  if (*end <= *first) *end = *first + 1;
  *middle = start + uint32_t(uint64_t(span) * (2 * i + 1) / (2 * uint64_t(n)));
}

int32_t ExportReduce(CStreamData& m, CSampleBuffer* c, uint32_t first, uint32_t end, uint32_t middle) {
  const uint32_t filter = m.exportFilter, stored = m.StoredCount();
  // Once the ring has wrapped, the next slot to be written holds the oldest sample, so positions
  // count from there; before that they count from slot 0.
  const uint32_t origin = c->wrapped ? c->writeIndex.load(std::memory_order_acquire) : 0;
  const uint32_t capacity = c->wrapped ? uint32_t(m.capacity) : 0;
  end = std::min(end, stored);
  if (filter == 5) {
    // What the plot column that holds the middle shows.
    const int64_t start = m.plot.windowStart, length = std::max<uint32_t>(1, m.plot.windowLength);
    const int64_t x = (int64_t(middle) - start) * TRACE_COLUMNS / length - (int64_t(middle) < start ? 1 : 0);
    first = uint32_t(std::clamp<int64_t>(start + length * x / TRACE_COLUMNS, 0, stored ? stored - 1 : 0));
    // These bounds need at least one stored sample, which ExportRun ensures by calling
    // StreamerMarkedRange first.
    end = uint32_t(std::clamp<int64_t>(start + length * (x + 1) / TRACE_COLUMNS, first + 1, stored));
  }
  // Filters 0 to 3 are reduction modes themselves; higher ones use the model's current mode.
  const uint32_t mode = filter <= 3 ? filter : uint32_t(m.reductionMode);
  return ReduceSamples(c, first, end, mode, origin, capacity);
}

ExportResult ExportRun(CStreamData& m, const uint8_t* state) {
  if (!state) return EXPORT_NOTHING;
  if (StreamerDuplicateColumns(state)) return EXPORT_DUPLICATE;
  std::vector<std::pair<std::u16string, std::vector<BcdReal>>> columns;
  {
    Guard guard(m.link.Lock());
    uint32_t start = 0, span = 0;
    if (!StreamerMarkedRange(m, &start, &span)) return EXPORT_NOTHING;
    const uint32_t n = StreamerExportPoints(m, span), stored = m.StoredCount();
    if (!ItemExcluded(state, 0)) {
      std::vector<BcdReal> times(n);
      // Counting from 1, this is the same middle ExportInterval computes for i - 1, so row k of
      // the time column belongs to row k of each channel column.
      for (uint32_t i = 1; i <= n; ++i)
        times[i - 1] = TimeOf(m, std::min<uint32_t>(start + uint32_t((2 * uint64_t(i) - 1) * span / (2 * uint64_t(n))),
                                                     stored - 1));
      columns.emplace_back(StreamerItemColumnName(state, 0), std::move(times));
    }
    for (uint32_t port = 0; port < 4; ++port) {
      CSampleBuffer* c = PortChannel(m, port);
      if (!c || ItemExcluded(state, port + 1)) continue;
      std::vector<BcdReal> values(n);
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t first, end, middle;
        ExportInterval(start, span, n, i, &first, &end, &middle);
        CStreamData::ConvertReading(InfoOf(c)->conversion, ExportReduce(m, c, first, end, middle), &values[i]);
      }
      columns.emplace_back(StreamerItemColumnName(state, port + 1), std::move(values));
    }
  }
  // The stores run the language, outside the link's lock.
  for (const auto& [name, values] : columns)
    if (name.empty() || !StoreList(values, name)) return EXPORT_STORE_FAILED;
  return EXPORT_DONE;
}

// Readings and names are gathered in one locked pass, so a channel that CapturesItem has just
// found is still there when its conversion is looked up. A failed store ends the capture but
// leaves the elements already stored.
ExportResult CaptureEvent(CStreamData& m, const uint8_t* state, const BcdReal& entry) {
  if (!state) return EXPORT_NOTHING;
  std::vector<std::pair<std::u16string, BcdReal>> row;
  {
    Guard guard(m.link.Lock());
    for (uint32_t item = 0; item < EXPORT_ITEMS; ++item) {
      if (!CapturesItem(&m, state, item)) continue;
      BcdReal v = entry;
      if (item > 0)
        CStreamData::ConvertReading(InfoOf(PortChannel(m, item - 1))->conversion, m.liveValue[item - 1], &v);
      // The index makes the store address an element of the column, where StoreList replaces the
      // whole list.
      row.emplace_back(StreamerItemColumnName(state, item) + u"(0)", v);
    }
  }
  for (const auto& [name, v] : row)
    if (!StoreToNamedVariable(BcdToObject(&v, 0, 1), name.c_str())) return EXPORT_STORE_FAILED;
  return row.empty() ? EXPORT_NOTHING : EXPORT_DONE;
}

BcdReal StreamerNextEventNumber(const uint8_t* state) {
  BcdReal size = ColumnSize(StreamerItemColumnName(state, 0)), next;
  // A column whose size can't be read counts as empty, so numbering begins at 1; a size of 7 gives
  // 8.
  if (!BcdIsFinite(&size)) size = kBcdZero;
  const BcdReal one = IntToBcdValue(1);
  BcdAdd(&size, &one, &next, Subtract::No);
  return next;
}

// Comparing each captured column with the one before is enough to prove all equal. With one
// captured item or none there is nothing to compare and the answer is true.
bool StreamerCaptureColumnsAgree(CStreamData* m, const uint8_t* state) {
  bool first = true;
  BcdReal size{};
  for (uint32_t item = 0; item < EXPORT_ITEMS; ++item) {
    if (!CapturesItem(m, state, item)) continue;
    const BcdReal s = ColumnSize(StreamerItemColumnName(state, item));
    if (!first && BcdNotEqual(&s, &size)) return false;
    size = s;
    first = false;
  }
  return true;
}

bool StreamerClearCaptureColumns(CStreamData* m, const uint8_t* state) {
  bool cleared = true;
  for (uint32_t item = 0; item < EXPORT_ITEMS; ++item)
    if (CapturesItem(m, state, item))
      cleared = StoreList({}, StreamerItemColumnName(state, item)) && cleared;
  return cleared;
}
