// The statistics apps' data columns (D1 … D0 of the one-variable app, C1 … C0 of the two-variable
// app) with their variables, and the per-analysis records that resolve an analysis' definitions
// into data: a borrowed column, an owned copy of an evaluated list, or one constant.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/packed.h"

struct CAppInstance;

namespace statistics {

constexpr uint32_t STAT1VAR_APP = 2;
constexpr uint32_t STAT2VAR_APP = 3;
constexpr int32_t COLUMN_COUNT = 10;
constexpr uint32_t COLUMN_MAX_ENTRIES = 999;
constexpr uint32_t COLUMN_BLOCK = 16;  // entries a buffer grows by
constexpr int32_t ANALYSIS_COUNT = 5;

// State block layout shared by the two apps.
constexpr uint32_t STAT_FLAGS_WORD = 128;
constexpr uint32_t STAT_RESULTS_CURRENT = 0x10000;  // bit 16: the results are up to date
constexpr uint32_t STAT_CHECK_WORD = 132;
constexpr uint32_t STAT_SLOTS = 160;
constexpr uint32_t STAT_REF_BYTES = 16;

// Flag bits of a record (the flags halfword).
constexpr uint16_t REF_FIRST_CONSTANT = 0x01;
constexpr uint16_t REF_SECOND_CONSTANT = 0x02;
constexpr uint16_t REF1_DATA_OWNED = 0x04;  // one-variable app
constexpr uint16_t REF1_FREQ_OWNED = 0x08;
constexpr uint16_t REF2_X_OWNED = 0x08;     // two-variable app
constexpr uint16_t REF2_Y_OWNED = 0x10;

// Language error codes the statistics apps answer.
constexpr uint8_t STAT_ERR_INVALID_INPUT = 24;
constexpr uint8_t STAT_ERR_INFINITE_RESULT = 31;
constexpr uint8_t STAT_ERR_INSUFFICIENT_DATA = 32;
constexpr uint8_t STAT_ERR_BAD_ARGUMENT = 47;
constexpr uint8_t STAT_ERR_BAD_WEIGHT = 60;
constexpr uint8_t STAT_ERR_NONE_CHECKED = 61;
constexpr uint8_t STAT_ERR_SIZE_NOT_EQUAL = 62;

// Where one app keeps its columns and records; null for any other app.
struct StatLayout {
  uint32_t appIndex;
  char16_t letter;           // the column letter
  uint32_t columns;          // byte of the ten {count, buffer} records
  uint32_t refs;             // byte of the five analysis records
  uint32_t flagsAt;          // offset of the flags halfword in a record
  uint16_t firstOwned, secondOwned;
  int32_t slotsPerAnalysis;  // 2 or 3
};
const StatLayout* StatLayoutOf(uint32_t appIndex);

// A record of the state block, decoded (the buffers are the blocks the handle words name).
struct StatColumnRef {
  uint16_t flags = 0;
  uint16_t other = 0;  // one-variable: plot type; two-variable: fit word
  uint32_t count = 0;
  PackedReal* first = nullptr;
  PackedReal* second = nullptr;
};
StatColumnRef ReadStatColumnRef(const void* state, const StatLayout& layout, int32_t analysis);
// The words of record `analysis` from ref; false when a handle could not be had (record cleared).
bool WriteStatColumnRef(void* state, const StatLayout& layout, int32_t analysis, const StatColumnRef& ref);
uint32_t StatColumnRefOffset(const StatLayout& layout, int32_t analysis);

// Column k (0 = D1 … 9 = D0): its count and entries.
uint32_t ColumnCount(const void* state, const StatLayout& layout, int32_t k);
PackedReal* ColumnEntries(const void* state, const StatLayout& layout, int32_t k);
// Column k's record set to buffer and n entries (the previous buffer is the caller's); false when
// the buffer could not be named (the column is then left empty).
bool SetColumnData(void* state, const StatLayout& layout, int32_t k, PackedReal* buffer, uint32_t n);
// Column k's buffer freed, its pointer and count zero.
void ClearColumnData(void* state, const StatLayout& layout, int32_t k);

// The results-up-to-date bit cleared (the block taken for writing).
void ClearResultsCurrent(CAppInstance* instance);

// ---- The column variables (parameter = column index; owner = the instance) ----
CalcValue* RecallStatColumn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreStatColumn(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
// The ten rows in keypad order, D7 D8 D9 D4 D5 D6 D1 D2 D3 D0 (C… for the two-variable app).
extern const CommandEntry STAT1VAR_COLUMN_ENTRIES[COLUMN_COUNT];
extern const CommandEntry STAT2VAR_COLUMN_ENTRIES[COLUMN_COUNT];

// ---- Records ----
// Series 1 of the one-variable record at row (entry 0 for a constant). No bound check.
PackedReal StatColumnEntry(const void* state, int32_t analysis, int32_t row);
// The frequency of that row: the second series (entry 0 for a constant), or 1 without one.
PackedReal StatFreqEntry(const void* state, int32_t analysis, int32_t row);
// Flags, count and both buffers zero; the plot type or fit word stays.
void ClearStatColumn(void* state, const StatLayout& layout, int32_t analysis);
// The owned buffers freed, then ClearStatColumn.
void FreeStatColumnBuffers(void* state, const StatLayout& layout, int32_t analysis);
// One series (1 or 2) of the record from a definition (null for none) → 0 or an error code.
int32_t ResolveStatColumn(void* state, const StatLayout& layout, int32_t analysis, CalcValue* definition, int32_t series,
                          bool defaultToOne);
// Both series of one analysis and its count → 0 or an error code.
int32_t PrepareStatAnalysis(CAppInstance* instance, int32_t analysis);
// Analyses 1-5 of the instance (the current app's when null), stopping at the first status of 2
// or more; *failing gets its index (0-4), or -1.
int32_t PrepareStatAnalyses(CAppInstance* instance, int32_t* failing);
// Mean, sample deviation and count of stored column k of the current app (every entry weight 1)
// → 0, or 32 for fewer than two entries.
int32_t StatColumnSummary(int32_t column, BcdReal* mean, BcdReal* deviation, BcdReal* n);

// The first definitions of a state whose definition texts were never built (H1 = D1; S1 = C1,
// C2), once: the text stamp is set with them.
void EnsureFirstDefinitions(CAppInstance* instance);

// The first analysis in use (checked, with a data definition) whose plot type (one-variable) or
// fit word's type (two-variable, low byte) equals attribute → its index, or -1.
int32_t FindStatEntryByAttribute(CAppInstance* instance, int32_t attribute);

// The column letter + digit (D1 … D0) of a text exactly, → column index 0-9; -1 otherwise.
int32_t ColumnOfText(const char16_t* text, char16_t letter);

}  // namespace statistics
