// The two-variable statistics app: its analyses S1 … S5 fitted into the results cache (the fit
// word, the fit-type table, the fitted equation's text), the predictions from the held fit, the
// result variables, its Symbolic variables and commands, and its start-up installation.
#pragma once

#include <cstdint>

#include "apps/stats/statistics/statanalyses.h"
#include "language/cmds/commandentry.h"
#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"

struct CAppInstance;

namespace Statistics2Var {

constexpr uint32_t APP_INDEX = 3;
constexpr int32_t RESULT_COUNT = 23;     // 18 published results and five coefficients
constexpr int32_t PUBLISHED_RESULTS = 18;
constexpr uint32_t RESULT_RECORD_BYTES = 192;  // index byte, 7 spare, 23 PackedReal
constexpr uint32_t RESULTS_CACHE = 440;
constexpr uint32_t FLAG_SHOW_FIT = 0x20000;  // bit 17 of the flags word: the fit drawn in the Plot view
constexpr uint32_t FLAG_CONNECT = 0x40000;   // bit 18: the data points joined

enum ResultIndex : int32_t {
  RESULT_MEAN_X = 0, RESULT_SX = 1, RESULT_SIGMA_X = 2, RESULT_SERR_X = 3, RESULT_SUM_X = 4, RESULT_SUM_X2 = 5,
  RESULT_MEAN_Y = 6, RESULT_SY = 7, RESULT_SIGMA_Y = 8, RESULT_SERR_Y = 9, RESULT_SUM_Y = 10, RESULT_SUM_Y2 = 11,
  RESULT_SUM_XY = 12, RESULT_SCOV = 13, RESULT_SIGMA_COV = 14, RESULT_CORR = 15, RESULT_COEF_DET = 16,
  RESULT_N = 17, RESULT_COEFFICIENTS = 18,
};

// ---- The fit word (first halfword of each analysis record) ----
constexpr uint16_t FIT_COMPUTED = 0x1;  // the fit slot holds the last fit's equation
constexpr uint16_t FIT_TYPED = 0x2;     // the fit slot holds an equation the user typed
constexpr inline int32_t FitTypeOfWord(uint16_t word) { return (word >> 2) & 0xF; }
constexpr inline int32_t MarkOfWord(uint16_t word) { return (word >> 6) & 0xF; }
constexpr inline uint16_t WithFitType(uint16_t word, int32_t type) {
  return static_cast<uint16_t>((word & ~0x3Fu) | (static_cast<uint32_t>(type) & 0xF) << 2);
}
constexpr inline uint16_t WithMark(uint16_t word, int32_t mark) {
  return static_cast<uint16_t>((word & ~0x3C0u) | (static_cast<uint32_t>(mark) & 0xF) << 6);
}

enum FitType : int32_t {
  FIT_LINEAR = 0, FIT_LOGARITHMIC = 1, FIT_EXPONENTIAL = 2, FIT_POWER = 3, FIT_EXPONENT = 4, FIT_INVERSE = 5,
  FIT_LOGISTIC = 6, FIT_QUADRATIC = 7, FIT_CUBIC = 8, FIT_QUARTIC = 9, FIT_TRIGONOMETRIC = 10,
  FIT_USER_DEFINED = 11,
};
constexpr int32_t FIT_TYPE_COUNT = 12;

struct FitTypeInfo {
  const char16_t* name;
  const char16_t* model;    // the display template
  int32_t minimumPoints;
  int32_t coefficients;     // results 18 … 18 + coefficients − 1
};
extern const FitTypeInfo FIT_TYPES[FIT_TYPE_COUNT];
// Degree of a polynomial fit type (2-4), else 0.
constexpr inline int32_t PolynomialDegree(int32_t type) {
  return type >= FIT_QUADRATIC && type <= FIT_QUARTIC ? type - 5 : 0;
}

uint16_t FitWordOf(const void* state, int32_t analysis);
void SetFitWord(void* state, int32_t analysis, uint16_t word);
// The fit type chosen for analysis a: written into the fit word, bits 0 and 1 cleared and the fit
// slot emptied; the results no longer current.
void SetFitType(CAppInstance* instance, int32_t analysis, int32_t type);
// The type S1Type … S5Type read (0-11): user defined while the typed bit is set.
int32_t ShownFitType(uint16_t word);

// ---- The fitted equation's text ----
// The options each coefficient is written with: the digit-group mark with a decimal comma.
uint32_t FitTextOptions();
// The equation of fit type `type` from coefficients (result 18 first) in out (capacity units,
// zero-filled), signs cleaned → its length. Type 11 gives the empty text.
int32_t BuildFitText(int32_t type, const BcdReal* coefficients, uint32_t options, char16_t* out, int32_t capacity);
// In place: "+" or "-" followed by "-" or "−" becomes one "-".
void CleanFitSigns(char16_t* text);

// ---- Computing ----
// Result i of a 192-byte record.
PackedReal ResultOf(const uint8_t* record, int32_t index);
BcdReal ResultValue(const uint8_t* record, int32_t index);
// One prepared analysis of the instance into record `slot` of results (slot 0 also fills the
// cache and sets the up-to-date bit); the fitted equation replaces the analysis' fit slot → 0 or
// an error code. A failure leaves the fit slot and the cache as they were.
int32_t ComputeFit2Var(CAppInstance* instance, int32_t analysis, int32_t slot, uint8_t* results);
// Prepared and computed unless the results are current → 0 or an error code.
int32_t Make2VarResultsCurrent(CAppInstance* instance);
// The analysis a two-variable plot draws for fit type `fitType` → 0, 61, 62 (with *analysis),
// the first preparing error (with *analysis) or 32; prepares the current app's analyses.
int32_t FindStatAnalysisForColumn(int32_t fitType, int32_t* analysis);

// ---- The held fit ----
// The model of the analysis in the cache at x (PredY) → 0 or an error code (24 for a user-defined
// fit, 31 for a result that is not finite).
int32_t PredictY(const uint8_t* cache, const void* state, const BcdReal* x, BcdReal* y);
// The x at which it gives y (PredX); 24 for the logistic, trigonometric and user-defined fits, 30
// when the root search is stopped by the On key waiting in the input queue.
int32_t PredictX(const uint8_t* cache, const void* state, const BcdReal* y, BcdReal* x);

// The analysis of an unevaluated name S1 … S5 → 0-4, or -1.
int32_t AnalysisOfName(const CalcValue* name);

// ---- The variable and command rows ----
CalcValue* RecallResult(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RecallAnalysis(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAnalysis(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RecallAnalysisType(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* StoreAnalysisType(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
CalcValue* RunPredX(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPredY(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunResid(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDo2VStats(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSetIndep(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSetDepend(const CommandEntry* entry, CalcValue** args, int32_t count);

// The app's analyses as the shared routines reach them.
extern const statistics::StatAnalysisApp ANALYSIS_APP;

// The app's groups, commands and view rows put in place (start-up, before any instance).
void InstallStatistics2VarApp();

}  // namespace Statistics2Var
