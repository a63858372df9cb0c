/*
 * Computes the checked analyses of a statistics app into result records and serves the commands
 * and variables built on them. An app registers a descriptor, found again through the instance's
 * app index, which supplies the compute callback and the place of the results cache. Storing a
 * definition drops that analysis's prepared columns and clears the results-current bit; the next
 * request for results prepares the columns again and then computes. That order is needed because
 * point counts and buffers are read from the prepared column records. A status of 2 or more is a
 * failure, a lower one counts as success.
 */
#include "apps/stats/statistics/statanalyses.h"

#include <cstring>
#include <string>

#include "apps/framework/apphooks.h"
#include "apps/framework/appvars.h"
#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statcolumns.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/numbertext.h"
#include "numbers/stats.h"
#include "numbers/valueconversions.h"

namespace statistics {

namespace {

// A status is added to this number to find its message, so status 5 reads language text 652.
constexpr uint32_t TEXT_ERROR_BASE = 647;
// The descriptors are borrowed, not copied, so a registered one must stay alive as long as lookups
// can reach it.
const StatAnalysisApp* gApps[2] = {};

bool ResultsCurrent(const void* state) { return StateWordAt(state, STAT_FLAGS_WORD) & STAT_RESULTS_CURRENT; }
CalcValue* EmptyString() { return NewStringFromTextN(u"", 0, false); }
// A store can answer null as well as an error value; a caller that has to hand back an error must
// replace the null itself.
bool Failed(const CalcValue* answer) { return !answer || ValueIsError(answer); }

}  // namespace

// Takes the first slot that is free or already holds this app index, so registering again replaces
// the descriptor. With both slots held by other apps the new one is not kept.
void RegisterStatAnalysisApp(const StatAnalysisApp* app) {
  for (const StatAnalysisApp*& slot : gApps)
    if (!slot || slot->appIndex == app->appIndex) {
      slot = app;
      return;
    }
}

void InstallStatAnalysisApp(const StatAnalysisApp* app, const AppVarGroup* groups, const AppVarGroup* commands) {
  RegisterStatAnalysisApp(app);
  AppHooks hooks;
  hooks.varGroupCount = STAT_VAR_GROUP_COUNT;
  hooks.varGroups = groups;
  hooks.commandGroup = commands;
  InstallAppHooks(app->appIndex, hooks);
}

// Null stands both for a null instance and for an app without a descriptor, so callers need one
// test.
const StatAnalysisApp* StatAnalysisAppOf(const CAppInstance* instance) {
  if (!instance) return nullptr;
  for (const StatAnalysisApp* app : gApps)
    if (app && app->appIndex == instance->header.appIndex) return app;
  return nullptr;
}

// Goes over the check bits twice: first comparing point counts, then computing. A shortage is thus
// reported before memory is taken or the cache is touched. The analyses must be prepared
// beforehand, since the counts come from their column records.
int32_t ComputeCheckedStatAnalyses(CAppInstance* instance, uint8_t** records, int32_t* count, int32_t* failing) {
  *records = nullptr;
  *count = 0;
  *failing = -1;
  const StatAnalysisApp* app = StatAnalysisAppOf(instance);
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  void* state = app && layout ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state) return STAT_ERR_INVALID_INPUT;
  const uint32_t check = StateWordAt(state, STAT_CHECK_WORD);
  int32_t checked = 0;
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    if (!((check >> a) & 1)) continue;
    if (ReadStatColumnRef(state, *layout, a).count < static_cast<uint32_t>(app->minimumPoints(state, a))) {
      *failing = a;
      return STAT_ERR_INSUFFICIENT_DATA;
    }
    ++checked;
  }
  // Leaving here also keeps the allocation below from having size zero.
  if (checked == 0) return STAT_ERR_NONE_CHECKED;
  auto* array = static_cast<uint8_t*>(MemAlloc(app->recordBytes * static_cast<size_t>(checked)));
  if (!array) return STAT_INSUFFICIENT_MEMORY;
  // A failure leaves what the cache and the bit said before.
  uint8_t* cache = static_cast<uint8_t*>(state) + app->resultsCache;
  // Record 0 goes into the cache as it is computed, so a later analysis can fail after the cache
  // has changed; hence the copy of its bytes and of the flags word.
  std::basic_string<uint8_t> savedCache(cache, app->recordBytes);
  const uint32_t savedFlags = StateWordAt(state, STAT_FLAGS_WORD);
  // Counts records, not analyses: with analyses 2 and 4 checked, they land in records 0 and 1 and
  // the count is 2.
  int32_t k = 0;
  for (int32_t a = 0; a < ANALYSIS_COUNT; ++a) {
    if (!((check >> a) & 1)) continue;
    const int32_t status = app->compute(instance, a, k, array);
    if (status >= 2) {
      // *records is still null at this point, so the caller has nothing to free after a failure.
      MemFree(array);
      std::memcpy(cache, savedCache.data(), app->recordBytes);
      SetStateWordAt(state, STAT_FLAGS_WORD, savedFlags);
      *failing = a;
      return status;
    }
    ++k;
  }
  *records = array;
  *count = k;
  return 0;
}

// The results-current bit decides whether work is needed, so code that changes a definition or a
// column has to clear it.
int32_t MakeStatResultsCurrent(CAppInstance* instance) {
  void* state = CAppInstance::State(instance);
  if (!state) return STAT_INSUFFICIENT_MEMORY;
  if (ResultsCurrent(state)) return 0;
  int32_t failing = -1;
  int32_t status = PrepareStatAnalyses(instance, &failing);
  if (status >= 2) return status;
  uint8_t* records = nullptr;
  int32_t count = 0;
  status = ComputeCheckedStatAnalyses(instance, &records, &count, &failing);
  // The cache is what this call is for; the array of records is only a by-product.
  MemFree(records);
  return status >= 2 ? status : 0;
}

// An unevaluated name may arrive as a call node or as a name node. A call with arguments is
// refused, since it would not be the plain analysis name.
int32_t StatAnalysisOfName(const CalcValue* name, char16_t letter) {
  const char16_t* text = nullptr;
  if (ValueTypeOf(name) == VALUE_CALL) {
    const CallNodeValue* call = AsCall(name);
    if (name->count != 0) return -1;
    text = call->entry ? call->entry->name : call->name ? NameValueName(call->name) : nullptr;
  } else if (ValueTypeOf(name) == VALUE_NAME) {
    text = NameValueName(name);
  }
  if (!text) return -1;
  // The name's own part: after an app prefix.
  for (const char16_t* p = text; *p; ++p)
    if (*p == u'.') text = p + 1;
  // The tests run left to right, so a one-letter text stops at its terminator. Nothing after the
  // digit is examined: both H3 and X.H3 give 2.
  if (text[0] != letter || text[1] < u'1' || text[1] > u'5') return -1;
  return text[1] - u'1';
}

int32_t LowestCheckedAnalysis(const void* state) {
  const uint32_t check = StateWordAt(state, STAT_CHECK_WORD);
  for (int32_t k = 0; k < ANALYSIS_COUNT; ++k)
    if ((check >> k) & 1) return k;
  return -1;
}

CommandEntry StatSlotEntry(CAppInstance* instance, int32_t analysis, int32_t slot) {
  const StatAnalysisApp* app = StatAnalysisAppOf(instance);
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  const int32_t slots = layout ? layout->slotsPerAnalysis : 2;
  // Slots are numbered through all analyses: with three slots each, slot 1 of analysis 2 is 2 * 3
  // + 1 = 7.
  const auto s = static_cast<uint32_t>(analysis * slots + slot);
  const char16_t* name = app && app->letter == u'S' ? u"S" : u"H";
  CommandEntry e = DefinitionEntry(name, static_cast<uint32_t>(analysis), 0, false, app ? app->feature : 0);
  // Packs four fields into one number: the check word's index, the analysis from bit 9, 35 plus
  // the analysis from bit 13, and the slot's word index from bit 22. A slot takes two words, so
  // slot number 7 lies 14 words after the first.
  e.parameter = static_cast<int32_t>(EQ_CHECK_WORD_INDEX | static_cast<uint32_t>(analysis) << 9 |
                                     (35 + static_cast<uint32_t>(analysis)) << 13 | (STAT_SLOTS / 4 + 2 * s) << 22);
  e.owner = instance;
  return e;
}

CalcValue* StoreStatAnalysisSlot(CAppInstance* instance, int32_t analysis, int32_t slot, CalcValue* value) {
  const CommandEntry row = StatSlotEntry(instance, analysis, slot);
  CalcValue* answer = StoreDefinition(&row, value, nullptr, 0);
  if (!Failed(answer)) {
    const StatLayout* layout = StatLayoutOf(instance->header.appIndex);
    // The prepared columns came from the old definition, so they go once the store has succeeded;
    // a failed store leaves them in place.
    if (void* state = CAppInstance::StateForWrite(instance); state && layout)
      FreeStatColumnBuffers(state, *layout, analysis);
    ClearResultsCurrent(instance);
  }
  return answer;
}

// Without an argument the list has a fixed length, one item per slot, so a slot's position does
// not depend on which others are filled.
CalcValue* RecallStatAnalysis(CAppInstance* instance, int32_t a, CalcValue** args, int32_t count) {
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  if (!layout || a < 0 || a >= ANALYSIS_COUNT || count < 0) return MakeError(STAT_ERR_INVALID_INPUT);
  EnsureFirstDefinitions(instance);
  if (count >= 1) {
    // The colour form, as the other apps' definition variables answer it.
    const CommandEntry row = StatSlotEntry(instance, a, 0);
    return RecallDefinition(&row, args, count);
  }
  const int32_t slots = layout->slotsPerAnalysis;
  CalcValue* list = NewList(slots);
  if (ValueIsError(list)) return list;
  for (int32_t s = 0; s < slots; ++s) {
    CalcValue* item = EntryValue(instance, a, s);
    if (!item) item = EmptyString();
    if (ValueIsError(item)) {
      // The unfinished list is dropped here because the caller receives the error instead of it.
      ValueDestroyIfUnused(list);
      return item;
    }
    ListSetItem(list, static_cast<uint32_t>(s), item);
  }
  return list;
}

// A plain value goes to slot 0. A list fills the slots from 0 upwards, and slots beyond its end
// keep their definitions. Success answers the stored value itself, not the slot's answer.
CalcValue* StoreStatAnalysis(CAppInstance* instance, int32_t a, CalcValue* value, CalcValue** args, int32_t count) {
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  if (!layout || !value || a < 0 || a >= ANALYSIS_COUNT) return MakeError(STAT_ERR_INVALID_INPUT);
  EnsureFirstDefinitions(instance);
  if (count >= 1) {
    const CommandEntry row = StatSlotEntry(instance, a, 0);
    return StoreDefinition(&row, value, args, count);
  }
  if (ValueTypeOf(value) != VALUE_LIST) {
    CalcValue* answer = StoreStatAnalysisSlot(instance, a, 0, value);
    return Failed(answer) ? answer : value;
  }
  ListValue* list = AsList(value);
  if (list->itemCount == 0 || list->itemCount > static_cast<uint32_t>(layout->slotsPerAnalysis))
    return MakeError(STAT_ERR_INVALID_INPUT);
  for (uint32_t s = 0; s < list->itemCount; ++s) {
    CalcValue* answer = StoreStatAnalysisSlot(instance, a, static_cast<int32_t>(s), list->items[s]);
    if (Failed(answer)) return answer ? answer : MakeError(STAT_ERR_INVALID_INPUT);
  }
  return value;
}

CalcValue* RunSetStatSlot(CAppInstance* instance, CalcValue** args, int32_t count, int32_t slot) {
  const StatAnalysisApp* app = StatAnalysisAppOf(instance);
  const StatLayout* layout = instance ? StatLayoutOf(instance->header.appIndex) : nullptr;
  if (!app || !layout || count < 2) return MakeError(STAT_ERR_INVALID_INPUT);
  const int32_t a = StatAnalysisOfName(args[0], app->letter);
  CalcValue* definition = args[1];
  const uint8_t type = ValueTypeOf(definition);
  // The null output makes this a mere test of whether the definition is a real number.
  const bool real = ObjectToBcd(definition, nullptr);
  if (a < 0 || (!real && type != VALUE_CALL && type != VALUE_NAME)) return MakeError(STAT_ERR_INVALID_INPUT);
  void* state = CAppInstance::StateForWrite(instance);
  if (!state) return MakeError(STAT_INSUFFICIENT_MEMORY);
  EnsureFirstDefinitions(instance);
  // Name and type have been checked by now, so a bad argument leaves the old definition in the
  // slot.
  EquationEmptySlot(state, STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(layout->slotsPerAnalysis * a + slot));
  CalcValue* answer = nullptr;
  if (real) {
    answer = StoreStatAnalysisSlot(instance, a, slot, definition);
  } else {
    // The expression is kept as its text and parsed afresh, so that it holds no binding of this call.
    char16_t* text = ValueToShortText(definition);
    CalcValue* string = text ? NewStringFromTextN(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)), false)
                             : MakeError(STAT_INSUFFICIENT_MEMORY);
    MemFree(text);
    if (ValueIsError(string)) return string;
    // This reference keeps the string alive through the store, whatever the store does with it.
    ValueAddRef(string);
    answer = StoreStatAnalysisSlot(instance, a, slot, string);
    ValueRelease(string);
  }
  if (Failed(answer)) return answer ? answer : MakeError(STAT_ERR_INVALID_INPUT);
  ClearResultsCurrent(instance);
  return SharedSmallInteger(1);
}

int32_t HoldStatAnalysis(CAppInstance* instance, int32_t a) {
  const StatAnalysisApp* app = StatAnalysisAppOf(instance);
  if (!app) return STAT_ERR_INVALID_INPUT;
  if (int32_t status = MakeStatResultsCurrent(instance); status >= 2) return status;
  void* state = CAppInstance::StateForWrite(instance);
  if (!state) return STAT_INSUFFICIENT_MEMORY;
  // The first byte of a cached record is its analysis number, which tells whether the wanted one
  // is already held.
  if (static_cast<uint8_t*>(state)[app->resultsCache] == a) return 0;
  // The records are made afresh: a check since the last preparation left this one empty.
  int32_t failing = -1;
  if (int32_t status = PrepareStatAnalyses(instance, &failing); status >= 2) return status;
  // Computing into slot 0 is what fills the cache; this record merely gives the callback somewhere
  // to write.
  std::basic_string<uint8_t> record(app->recordBytes, 0);
  const int32_t status = app->compute(instance, a, 0, record.data());
  return status >= 2 ? status : 0;
}

CalcValue* RunDoStats(CAppInstance* instance, CalcValue** args, int32_t count) {
  const StatAnalysisApp* app = StatAnalysisAppOf(instance);
  if (!app || count < 0) return MakeError(STAT_ERR_INVALID_INPUT);
  // Runs before the name is read, so a failing analysis is reported ahead of a bad argument.
  if (int32_t status = MakeStatResultsCurrent(instance); status >= 2) return MakeError(static_cast<uint8_t>(status));
  const void* state = CAppInstance::State(instance);
  int32_t a = -1;
  if (count >= 1) {
    a = StatAnalysisOfName(args[0], app->letter);
    if (a < 0) return MakeError(STAT_ERR_INVALID_INPUT);
  } else {
    a = LowestCheckedAnalysis(state);
    if (a < 0) return MakeError(STAT_ERR_NONE_CHECKED);
  }
  if (int32_t status = HoldStatAnalysis(instance, a); status >= 2) return MakeError(static_cast<uint8_t>(status));
  return SharedSmallInteger(1);
}

// Writes at most capacity - 1 characters and then the terminator, so capacity must be at least 1.
// Letter H with analysis 2 starts the text with "H3 - "; an analysis out of range leaves the
// prefix out.
void StatFailureText(char16_t letter, int32_t status, int32_t analysis, char16_t* out, int32_t capacity) {
  int32_t n = 0;
  auto put = [&](const char16_t* s) {
    for (; s && *s && n < capacity - 1; ++s) out[n++] = *s;
  };
  if (analysis >= 0 && analysis < ANALYSIS_COUNT) {
    const char16_t prefix[] = {letter, static_cast<char16_t>(u'1' + analysis), u' ', u'-', u' ', 0};
    put(prefix);
  }
  put(GetLangString(TEXT_ERROR_BASE + static_cast<uint32_t>(status)));
  out[n] = 0;
}

}  // namespace statistics
