// What the two statistics apps do alike with their analyses (H1 … H5, S1 … S5): computing every
// checked one into the results cache, the analysis names, the definition slots as the analysis
// variables and the Set… commands store them, the Do…Stats command and the failure texts.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"

struct AppVarGroup;
struct CAppInstance;

namespace statistics {

// One app's analyses and results.
struct StatAnalysisApp {
  uint32_t appIndex;
  char16_t letter;        // of the analysis names
  uint32_t resultsCache;  // byte of the cache in the state block
  uint32_t recordBytes;   // of a result record (byte 0 the analysis)
  uint16_t feature;       // exam feature of the rows
  // One prepared analysis into record `slot` of results (slot 0 also fills the cache) → status.
  int32_t (*compute)(CAppInstance* instance, int32_t analysis, int32_t slot, uint8_t* results);
  // The points analysis a needs.
  int32_t (*minimumPoints)(const void* state, int32_t analysis);
};

// The app's analyses registered and its variable groups (results, symbolic, plot, columns, modes)
// and command group installed.
constexpr int32_t STAT_VAR_GROUP_COUNT = 5;
void InstallStatAnalysisApp(const StatAnalysisApp* app, const AppVarGroup* groups, const AppVarGroup* commands);

// The app whose analyses the instance holds, or null.
const StatAnalysisApp* StatAnalysisAppOf(const CAppInstance* instance);
void RegisterStatAnalysisApp(const StatAnalysisApp* app);

// Every checked analysis in analysis order into a new array (*count records, freed by the caller
// with MemFree) → 0 or an error code; *failing the analysis to blame, or -1. On failure the cache
// and the up-to-date bit are as they were.
int32_t ComputeCheckedStatAnalyses(CAppInstance* instance, uint8_t** records, int32_t* count, int32_t* failing);
// Prepared and computed unless the results are current → 0 or an error code.
int32_t MakeStatResultsCurrent(CAppInstance* instance);

// The analysis number of an unevaluated name whose own part begins with letter and a digit 1 to
// 5 → 0-4, or -1.
int32_t StatAnalysisOfName(const CalcValue* name, char16_t letter);
// The lowest checked analysis, or -1.
int32_t LowestCheckedAnalysis(const void* state);

// The definition row of slot s of analysis a as the framework's definition handlers read it.
CommandEntry StatSlotEntry(CAppInstance* instance, int32_t analysis, int32_t slot);
// Slot s of analysis a stored as a store into the analysis variable stores it (a string's text
// kept, an empty string clearing and unchecking) → the language's answer.
CalcValue* StoreStatAnalysisSlot(CAppInstance* instance, int32_t analysis, int32_t slot, CalcValue* value);
// The analysis variable: its slots as a list of texts ("" for empty ones), or with an argument
// its colour.
CalcValue* RecallStatAnalysis(CAppInstance* instance, int32_t analysis, CalcValue** args, int32_t count);
// A store of one value (the first slot) or of a list of one to all slots.
CalcValue* StoreStatAnalysis(CAppInstance* instance, int32_t analysis, CalcValue* value, CalcValue** args,
                             int32_t count);
// SetSample, SetFreq, SetIndep, SetDepend: the name, then the expression or real for the slot.
CalcValue* RunSetStatSlot(CAppInstance* instance, CalcValue** args, int32_t count, int32_t slot);
// The results made current, then analysis a computed into the cache unless it is the one held
// there → 0 or an error code.
int32_t HoldStatAnalysis(CAppInstance* instance, int32_t analysis);
// Do1VStats, Do2VStats: the named analysis (default the lowest checked) into the cache → 1.
CalcValue* RunDoStats(CAppInstance* instance, CalcValue** args, int32_t count);

// The text of a failure: the letter + digit + " - " when an analysis is named, then the error
// message (language text 647 + code).
void StatFailureText(char16_t letter, int32_t status, int32_t analysis, char16_t* out, int32_t capacity);

}  // namespace statistics
