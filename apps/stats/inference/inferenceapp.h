// The Inference app: the six hypothesis tests and six confidence intervals for one or two means or
// proportions from summary statistics, over a 376-byte state block of 23 reals and two flag bytes.
// The formulas are the number engine's (numbers/inference.h); this app passes them its inputs,
// stores what they return, shows the results and draws the sampling distribution.
#pragma once

#include <cstdint>

#include "eqw/views/inferencerows.h"
#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"

struct AppViewEntry;
struct CAppInstance;

namespace inference {

constexpr uint32_t INFERENCE_APP_INDEX = 4;
constexpr uint32_t INFERENCE_STATE_BYTES = 376;
constexpr uint16_t INFERENCE_FEATURE = 106;
constexpr uint32_t INFERENCE_SLOT_COUNT = 23;

// The state block's 16-byte slots.
enum InferenceSlot : uint8_t {
  SLOT_MEAN1 = 0, SLOT_MEAN2, SLOT_N1, SLOT_N2, SLOT_SIGMA1, SLOT_SIGMA2, SLOT_S1, SLOT_S2, SLOT_X1, SLOT_X2,
  SLOT_PI0, SLOT_MU0, SLOT_CONF, SLOT_ALPHA,
  SLOT_TEST_SCORE, SLOT_TEST_VALUE, SLOT_PROB, SLOT_CRIT_SCORE, SLOT_CRIT_VAL1, SLOT_CRIT_VAL2,
  SLOT_SCALE,  // standard units to the statistic's own, for the plot
  SLOT_DF, SLOT_RESULT,
};
static_assert(SLOT_RESULT == INFERENCE_SLOT_REJECTION);

// Flag byte 0 (368) and byte 1 (369, the alternative).
constexpr uint32_t FLAGS_BYTE = INFERENCE_STATE_METHOD_BYTE;
constexpr uint32_t ALTERNATIVE_BYTE = INFERENCE_STATE_ALTERNATIVE_BYTE;
constexpr uint8_t FLAG_UP_TO_DATE = 0x01;
constexpr uint8_t FLAG_POOLED = 0x02;
constexpr uint8_t FLAG_INTERVAL = INFERENCE_FLAG_INTERVAL;
constexpr uint8_t KIND_SHIFT = 3, KIND_MASK = 0x78;
constexpr uint32_t KIND_COUNT = 6;
enum InferenceKind : uint8_t { KIND_Z1_MEAN = 0, KIND_Z2_MEAN, KIND_Z1_PROP, KIND_Z2_PROP, KIND_T1_MEAN, KIND_T2_MEAN };
constexpr uint32_t ALTERNATIVE_COUNT = 3;

// The defaults: the inputs of the data model's table, results 0, both flag bytes 0.
const uint8_t* InferenceDefaultBlock();

BcdReal SlotValue(const void* state, uint32_t slot);
void SetSlot(void* state, uint32_t slot, const BcdReal& x);
BcdReal DefaultSlotValue(uint32_t slot);

bool IsInterval(const void* state);
uint32_t KindOf(const void* state);
uint32_t AlternativeOf(const void* state);
bool IsPooled(const void* state);
bool IsUpToDate(const void* state);
void SetFlagBits(void* state, uint8_t bits, bool on);
void SetMethodAndKind(void* state, bool interval, uint32_t kind);
inline bool IsTKind(uint32_t kind) { return kind >= KIND_T1_MEAN; }
inline bool IsProportionKind(uint32_t kind) { return kind == KIND_Z1_PROP || kind == KIND_Z2_PROP; }

// Names shown in the Symbolic view.
const char16_t* KindName(bool interval, uint32_t kind);
const char16_t* AlternativeText(uint32_t kind, uint32_t alternative);

// ---- The method rows ----
// A result-map entry: the row table's label, slot and role (eqw/views/inferencerows.h).
struct InferenceMethodRow {
  uint8_t entryCount;          // header included
  InferenceRowTable map;       // the results view's rows
  uint8_t valueCount;          // values the routine returns
};
const InferenceMethodRow& MethodRow(bool interval, uint32_t kind);
const InferenceMethodRow& CurrentMethodRow(const void* state);

// The routine of the method and kind on explicit inputs (the state's, or a command's): status,
// the record rounded to 12 digits and ordered by role (a Z interval's lower bound before its upper).
struct InferenceInputs {
  BcdReal mean1{}, mean2{}, n1{}, n2{}, sigma1{}, sigma2{}, s1{}, s2{}, x1{}, x2{}, pi0{}, mu0{}, conf{}, alpha{};
  int alternative = 0;
  bool pooled = false;
};
InferenceInputs InputsOf(const void* state);
int ComputeInference(bool interval, uint32_t kind, const InferenceInputs& in, BcdReal* values);
// Computes the state's method and kind into its result slots; the state is unchanged on failure.
// Does not touch the up-to-date bit. → the routine's status (0 or 1 success).
int RunInference(void* state);
inline constexpr auto InferenceCalculate = &RunInference;
// RunInference when the results are not up to date, setting the bit on success; a failure shows
// "Error: " and the status's message. → true when the results are up to date.
bool EnsureInferenceResults(CAppInstance* app);
// The error message box of a failing status.
void ShowInferenceError(int status);

// The current app when it is the Inference app, else null.
CAppInstance* InferenceApp();
const void* InferenceState();
void* InferenceStateForWrite();

// ---- Variables and commands ----
extern const CommandEntry INFERENCE_RESULT_ENTRIES[8];
extern const CommandEntry INFERENCE_SYMBOLIC_ENTRIES[3];
extern const CommandEntry INFERENCE_NUMERIC_ENTRIES[15];
extern const CommandEntry INFERENCE_COMMAND_ENTRIES[13];
CalcValue* RunDoInference(const CommandEntry* entry, CalcValue** args, int32_t count);
// The app's own reading of names the language also knows ("Type").
int32_t InferenceNameHook(const char16_t* text, CommandEntry** outEntry, CAppInstance* instance);

// ---- Views ----
int32_t OpenSymbolicForm(const AppViewEntry* row);
int32_t OpenNumericForm(const AppViewEntry* row);
void LeaveInferenceForm(const AppViewEntry* next);
// The Numeric view's state with the results view or the import dialog open over the form.
void SaveNumericViewState(const AppViewEntry* row, uint32_t* length, const void** buffer);
void RestoreNumericViewState(const AppViewEntry* row, const void* buffer, uint32_t length);
int32_t OpenInferencePlot(const AppViewEntry* row);
void LeaveInferencePlot(const AppViewEntry* next);
// "Calc": computes when needed and opens the results view over the form.
int32_t CalcAndShowResults();

void InstallInferenceApp();

}  // namespace inference
