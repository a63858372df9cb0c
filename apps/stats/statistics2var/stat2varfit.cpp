// The fits of the two-variable app: the statistics of X, of Y and of the pair, the model of the
// fit type, the fitted equation's text, and the evaluation of the fit held in the results cache.
#include <cstring>

#include "apps/framework/equationtemplate.h"
#include "apps/stats/statistics/statcolumns.h"
#include "apps/stats/statistics/statformat.h"
#include "apps/stats/statistics2var/stat2var.h"
#include "core/calcstate.h"
#include "core/eventloop/messagequeue.h"
#include "core/keyboard/keystate.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "language/scientific/scientific.h"
#include "numbers/stats.h"

namespace Statistics2Var {

using namespace statistics;

// Indexed directly by FitType, so the rows must stay in the enum's order.
const FitTypeInfo FIT_TYPES[FIT_TYPE_COUNT] = {
    {u"Linear", u"M*X+B", 2, 2},
    {u"Logarithmic", u"M*LN(X)+B", 2, 2},
    {u"Exponential", u"B*e^(M*X)", 2, 2},
    {u"Power", u"B*X^M", 2, 2},
    {u"Exponent", u"B*M^X", 2, 2},
    {u"Inverse", u"M/X+B", 2, 2},
    {u"Logistic", u"L/(1+A*e^(-B*X))", 4, 3},
    {u"Quadratic", u"A*X\u00B2+B*X+C", 3, 3},
    {u"Cubic", u"A*X^3+B*X\u00B2+C*X+D", 4, 4},
    {u"Quartic", u"A*X^4+B*X^3+C*X\u00B2+D*X+E", 5, 5},
    {u"Trigonometric", u"A*SIN(B*X+C)+D", 4, 4},
    {u"User Defined", u"F1(X)", 2, 0},
};

namespace {

const StatLayout& Layout() { return *StatLayoutOf(APP_INDEX); }
constexpr int32_t FIT_SLOT = 2;
constexpr int32_t TEXT_UNITS = 256;

// An analysis owns three consecutive slots and the fit is the third: analysis 1 has slot 3*1+2 =
// 5, so its offset is STAT_SLOTS + 5*EQ_SLOT_BYTES.
uint32_t FitSlotOffset(int32_t analysis) {
  return STAT_SLOTS + EQ_SLOT_BYTES * static_cast<uint32_t>(3 * analysis + FIT_SLOT);
}

// Results start after the 8-byte head, 8 bytes apiece: RESULT_N (17) lies at byte 144, and the
// last one, 22, ends at byte 192, the record's size.
void SetResult(uint8_t* record, int32_t index, const BcdReal& x) {
  PackedRealToBytes(PackedReal{BcdToPacked(&x)}, record + 8 + 8 * index);
}

// The rows of one prepared analysis as the engine reads them (a constant series gives its one
// value for every row); order, when given, maps positions to rows.
struct PairRows {
  StatColumnRef ref;
  // Null means position equals row; SineTypeFit sets it for the length of its fit.
  int32_t* order = nullptr;
  StatPoint point;
};

// A constant series has one stored value, so the row must not be used as an index into it. A null
// series reads as undefined.
BcdReal SeriesEntry(const PackedReal* series, bool constant, int32_t row) {
  return series ? LoadPackedReal(series[constant ? 0 : row]) : kBcdUndefined;
}

// The returned pointer is to the single point inside rows, so the next call overwrites what the
// previous one returned.
const StatPoint* PairAt(void* context, const void*, int32_t, int32_t index) {
  auto* rows = static_cast<PairRows*>(context);
  const int32_t row = rows->order ? rows->order[index] : index;
  rows->point.x = SeriesEntry(rows->ref.first, rows->ref.flags & REF_FIRST_CONSTANT, row);
  rows->point.y = SeriesEntry(rows->ref.second, rows->ref.flags & REF_SECOND_CONSTANT, row);
  return &rows->point;
}

// Exchanges row numbers and leaves the data columns untouched; order must be set before this is
// called.
void SwapOrder(void* context, int32_t, int32_t i, int32_t j) {
  auto* rows = static_cast<PairRows*>(context);
  const int32_t t = rows->order[i];
  rows->order[i] = rows->order[j];
  rows->order[j] = t;
}

// Statuses 0 and 1 both count as success, and the fit helpers below turn either into 0; errors
// start at 2.
bool Failed(int status) { return status >= 2; }

// One summary pass (X, Y or product mode) into the given outputs.
int SummaryPass(PairRows* rows, int32_t n, int mode, const StatSummaryOutputs& out, BcdReal* count) {
  return StatSummary(rows, nullptr, n, PairAt, mode, out, count);
}

// The statistics of one series into the record: sum, sum of squares, mean, s, σ, s/√n.
int SeriesStatistics(PairRows* rows, int32_t n, int mode, uint8_t* record, const int32_t indices[6]) {
  // The values are laid out in the order that indices must follow: values[2] is the mean, so for X
  // it goes to X_INDICES[2], which is RESULT_MEAN_X. The count is dropped here because
  // ComputeFit2Var takes N from the product pass.
  BcdReal values[6], count;
  StatSummaryOutputs out;
  out.sum = &values[0];
  out.sumOfSquares = &values[1];
  out.mean = &values[2];
  out.sampleDeviation = &values[3];
  out.populationDeviation = &values[4];
  out.standardError = &values[5];
  const int status = SummaryPass(rows, n, mode, out, &count);
  if (Failed(status)) return status;
  for (int k = 0; k < 6; ++k) SetResult(record, indices[k], values[k]);
  return 0;
}

// Serves types 0 to 5, which share two coefficients. Slope goes to result 18 and intercept to 19,
// the order BuildFitText, PredictY and PredictX read them in; results 20 to 22 keep the record's
// initial zero bytes.
int LinearTypeFit(PairRows* rows, int32_t n, int32_t type, uint8_t* record) {
  BcdReal m, b, corr, det, scov, pcov;
  LinearFitOutputs out;
  out.slope = &m;
  out.intercept = &b;
  out.correlation = &corr;
  out.determination = &det;
  out.sampleCovariance = &scov;
  out.populationCovariance = &pcov;
  const int status = LinearFit(rows, nullptr, n, PairAt, type, out);
  if (Failed(status)) return status;
  // Sxx = 0 leaves the line undefined: no fit.
  if (BcdIsUndefined(&m) || BcdIsUndefined(&b)) return STAT_INSUFFICIENT_DATA;
  SetResult(record, RESULT_COEFFICIENTS, m);
  SetResult(record, RESULT_COEFFICIENTS + 1, b);
  SetResult(record, RESULT_CORR, corr);
  SetResult(record, RESULT_COEF_DET, det);
  SetResult(record, RESULT_SCOV, scov);
  SetResult(record, RESULT_SIGMA_COV, pcov);
  return 0;
}

void SetUndefined(uint8_t* record, int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) SetResult(record, i, kBcdUndefined);
}

// Coefficient k belongs to X^k, so result 18 holds the constant term. The engine may lower degree:
// if a quartic comes back with degree 2, results 18 to 20 take the fitted values and 21 and 22
// become 0, and the text and predictions still work with the chosen degree.
int PolynomialTypeFit(PairRows* rows, int32_t n, int32_t type, uint8_t* record) {
  const int wanted = PolynomialDegree(type);
  int degree = wanted;
  BcdReal coefficients[5], r2;
  const int status = PolynomialFit(rows, nullptr, n, PairAt, coefficients, &degree, &r2);
  if (Failed(status)) return status;
  // A lowered degree leaves the higher coefficients 0.
  for (int k = 0; k <= wanted; ++k) SetResult(record, RESULT_COEFFICIENTS + k, k <= degree ? coefficients[k] : kBcdZero);
  // Covers results 13 to 15, both ends included; 16 is left out because it takes r2 next.
  SetUndefined(record, RESULT_SCOV, RESULT_CORR);
  SetResult(record, RESULT_COEF_DET, r2);
  return 0;
}

int LogisticTypeFit(PairRows* rows, int32_t n, uint8_t* record) {
  BcdReal fit[4];
  const int status = LogisticFit(rows, nullptr, n, PairAt, fit);
  if (Failed(status)) return status;
  // Three of the four values are kept; PredictY puts zero in the fourth place when it rebuilds the
  // array for the evaluator.
  for (int k = 0; k < 3; ++k) SetResult(record, RESULT_COEFFICIENTS + k, fit[k]);
  SetUndefined(record, RESULT_SCOV, RESULT_COEF_DET);
  return 0;
}

int SineTypeFit(PairRows* rows, int32_t n, uint8_t* record) {
  // The sine fit rearranges points through SwapOrder, so it gets a private permutation starting as
  // 0, 1, 2 and so on; n is above zero because ComputeFit2Var has checked it.
  rows->order = static_cast<int32_t*>(MemAlloc(sizeof(int32_t) * static_cast<size_t>(n)));
  if (!rows->order) return STAT_INSUFFICIENT_MEMORY;
  for (int32_t i = 0; i < n; ++i) rows->order[i] = i;
  BcdReal fit[4];
  const int status = SineFit(rows, nullptr, n, PairAt, SwapOrder, fit, scientific::AngleMode());
  // Released before the status is looked at, so failure frees it too. The pointer must also be
  // cleared, or a later PairAt with these rows would read freed memory.
  MemFree(rows->order);
  rows->order = nullptr;
  if (Failed(status)) return status;
  for (int k = 0; k < 4; ++k) SetResult(record, RESULT_COEFFICIENTS + k, fit[k]);
  SetUndefined(record, RESULT_SCOV, RESULT_COEF_DET);
  return 0;
}

// The fit slot takes text (empty: emptied); the fit word's computed bit follows.
void StoreFitText(CAppInstance* instance, void* state, int32_t analysis, const char16_t* text, int32_t length) {
  // The old equation goes first, so if the copy cannot be made or stored the slot stays empty and
  // the computed bit stays clear.
  EquationEmptySlot(state, FitSlotOffset(analysis));
  uint16_t word = FitWordOf(state, analysis);
  // Drops the two state bits but keeps the fit type and the mark.
  word = static_cast<uint16_t>(word & ~(FIT_COMPUTED | FIT_TYPED));
  if (length > 0) {
    auto* copy = static_cast<char16_t*>(MemAlloc(sizeof(char16_t) * static_cast<size_t>(length + 1)));
    if (copy) {
      std::memcpy(copy, text, sizeof(char16_t) * static_cast<size_t>(length + 1));
      // On success the slot keeps the copy; on failure it is still ours and must be freed.
      if (SetEntrySourceText(instance, analysis, FIT_SLOT, copy))
        word |= FIT_COMPUTED;
      else
        MemFree(copy);
    }
  }
  SetFitWord(state, analysis, word);
}

// ---- Text ----
struct TextSink {
  char16_t* out;
  int32_t capacity;
  int32_t length = 0;
  // Writes no terminator: it stops one unit short of capacity and relies on BuildFitText having
  // zero-filled the buffer. Text that does not fit is cut without an error.
  void Put(const char16_t* s) {
    for (; *s && length < capacity - 1; ++s) out[length++] = *s;
  }
  void Number(const BcdReal& x, uint32_t options) {
    char16_t digits[TEXT_UNITS] = {};
    FormatRealForDisplay(&x, digits, options, TEXT_UNITS - 1);
    Put(digits);
  }
};

}  // namespace

uint16_t FitWordOf(const void* state, int32_t analysis) { return ReadStatColumnRef(state, Layout(), analysis).other; }

void SetFitWord(void* state, int32_t analysis, uint16_t word) {
  // Read, change one field and write back, so the column pointers, count and flags held in the
  // same reference survive.
  StatColumnRef ref = ReadStatColumnRef(state, Layout(), analysis);
  ref.other = word;
  WriteStatColumnRef(state, Layout(), analysis, ref);
}

void SetFitType(CAppInstance* instance, int32_t analysis, int32_t type) {
  void* state = CAppInstance::StateForWrite(instance);
  if (!state || analysis < 0 || analysis >= ANALYSIS_COUNT || type < 0 || type >= FIT_TYPE_COUNT) return;
  EquationEmptySlot(state, FitSlotOffset(analysis));
  // Bits 0 to 5 are replaced and the mark above them stays: word 0xC1 with type 7 becomes 0xC0 |
  // 7<<2 = 0xDC.
  SetFitWord(state, analysis, WithFitType(FitWordOf(state, analysis), type));
  ClearResultsCurrent(instance);
}

int32_t ShownFitType(uint16_t word) { return (word & FIT_TYPED) ? FIT_USER_DEFINED : FitTypeOfWord(word); }

uint32_t FitTextOptions() { return DecimalCommaChosen() ? 0x1408 : 0x1400; }

// Writing in place works because the output never gets ahead of the input; a joined pair takes two
// units and gives one.
void CleanFitSigns(char16_t* text) {
  char16_t* to = text;
  for (const char16_t* from = text; *from; ++from) {
    if ((*from == u'+' || *from == u'-') && (from[1] == u'-' || from[1] == u'\u2212')) {
      *to++ = u'-';
      ++from;
      continue;
    }
    *to++ = *from;
  }
  *to = 0;
}

// The cases always write "+" between terms and leave negative values to the clean-up: M = 2 and B
// = -3 give "2*X+-3", which ends as "2*X-3".
int32_t BuildFitText(int32_t type, const BcdReal* c, uint32_t options, char16_t* out, int32_t capacity) {
  if (capacity <= 0) return 0;
  std::memset(out, 0, sizeof(char16_t) * static_cast<size_t>(capacity));
  TextSink s{out, capacity};
  const BcdReal& m = c[0];
  const BcdReal& b = c[1];
  switch (type) {
    case FIT_LINEAR: s.Number(m, options), s.Put(u"*X+"), s.Number(b, options); break;
    case FIT_LOGARITHMIC: s.Number(m, options), s.Put(u"*LN(X)+"), s.Number(b, options); break;
    case FIT_EXPONENTIAL: s.Number(b, options), s.Put(u"*e^("), s.Number(m, options), s.Put(u"*X)"); break;
    case FIT_POWER: s.Number(b, options), s.Put(u"*X^"), s.Number(m, options); break;
    case FIT_EXPONENT: s.Number(b, options), s.Put(u"*"), s.Number(m, options), s.Put(u"^X"); break;
    case FIT_INVERSE: s.Number(m, options), s.Put(u"/X+"), s.Number(b, options); break;
    case FIT_LOGISTIC:
      // The model evaluated is L/(1+A·e^(B·x)): the text shows it for either sign of B.
      s.Number(c[0], options), s.Put(u"/(1+"), s.Number(c[1], options), s.Put(u"*e^(");
      s.Number(c[2], options), s.Put(u"*X))");
      break;
    case FIT_QUADRATIC:
    case FIT_CUBIC:
    case FIT_QUARTIC:
      // Runs from the highest power down: c = {3, 2, 1} for a quadratic gives "1*X^2+2*X+3". The
      // power is written as one digit, which suffices for degrees up to 4.
      for (int32_t k = PolynomialDegree(type); k >= 0; --k) {
        s.Number(c[k], options);
        if (k >= 2) {
          const char16_t power[] = {u'*', u'X', u'^', static_cast<char16_t>(u'0' + k), 0};
          s.Put(power);
        } else if (k == 1) {
          s.Put(u"*X");
        }
        if (k > 0) s.Put(u"+");
      }
      break;
    case FIT_TRIGONOMETRIC:
      s.Number(c[0], options), s.Put(u"*SIN("), s.Number(c[1], options), s.Put(u"*X+"), s.Number(c[2], options);
      s.Put(u")+"), s.Number(c[3], options);
      break;
    default: break;
  }
  CleanFitSigns(out);
  // Counted after the clean-up, which can shorten the text.
  int32_t n = 0;
  while (out[n]) ++n;
  return n;
}

PackedReal ResultOf(const uint8_t* record, int32_t index) { return PackedRealFromBytes(record + 8 + 8 * index); }
BcdReal ResultValue(const uint8_t* record, int32_t index) { return LoadPackedReal(ResultOf(record, index)); }

int32_t ComputeFit2Var(CAppInstance* instance, int32_t analysis, int32_t slot, uint8_t* results) {
  void* state = instance ? CAppInstance::StateForWrite(instance) : nullptr;
  if (!state || analysis < 0 || analysis >= ANALYSIS_COUNT) return STAT_ERR_INVALID_INPUT;
  PairRows rows;
  rows.ref = ReadStatColumnRef(state, Layout(), analysis);
  const auto n = static_cast<int32_t>(rows.ref.count);
  if (n <= 0 || !rows.ref.first || !rows.ref.second) return STAT_ERR_INSUFFICIENT_DATA;
  // Everything is gathered in this local record and copied out at the end, so an early return
  // leaves the caller's results and the cache untouched.
  uint8_t record[RESULT_RECORD_BYTES] = {};
  record[0] = static_cast<uint8_t>(analysis);
  static constexpr int32_t X_INDICES[6] = {RESULT_SUM_X, RESULT_SUM_X2, RESULT_MEAN_X, RESULT_SX, RESULT_SIGMA_X,
                                           RESULT_SERR_X};
  static constexpr int32_t Y_INDICES[6] = {RESULT_SUM_Y, RESULT_SUM_Y2, RESULT_MEAN_Y, RESULT_SY, RESULT_SIGMA_Y,
                                           RESULT_SERR_Y};
  int status = SeriesStatistics(&rows, n, STAT_MODE_X, record, X_INDICES);
  if (!Failed(status)) status = SeriesStatistics(&rows, n, STAT_MODE_Y, record, Y_INDICES);
  if (Failed(status)) return status;
  BcdReal sumXY, count;
  StatSummaryOutputs pair;
  pair.sum = &sumXY;
  // The product pass yields the sum of x*y, and its count becomes N.
  status = SummaryPass(&rows, n, STAT_MODE_PRODUCT, pair, &count);
  if (Failed(status)) return status;
  SetResult(record, RESULT_SUM_XY, sumXY);
  SetResult(record, RESULT_N, count);
  const uint16_t word = FitWordOf(state, analysis);
  const int32_t type = FitTypeOfWord(word);
  // A typed equation or the user-defined type has no model to fit; the summaries above are still
  // stored, with results 13 to 16 undefined.
  const bool fitted = !(word & FIT_TYPED) && type != FIT_USER_DEFINED;
  if (fitted) {
    if (type <= FIT_INVERSE)
      status = LinearTypeFit(&rows, n, type, record);
    else if (type == FIT_LOGISTIC)
      status = LogisticTypeFit(&rows, n, record);
    else if (type == FIT_TRIGONOMETRIC)
      status = SineTypeFit(&rows, n, record);
    else if (PolynomialDegree(type))
      status = PolynomialTypeFit(&rows, n, type, record);
    else
      status = STAT_ERR_INVALID_INPUT;
    if (Failed(status)) return status;
  } else {
    SetUndefined(record, RESULT_SCOV, RESULT_COEF_DET);
  }
  if (fitted || type == FIT_USER_DEFINED) {
    // A typed equation is left alone. Type 11 without the typed bit passes length 0 and so empties
    // the slot; a fitted type stores its new text.
    if (!(word & FIT_TYPED)) {
      BcdReal coefficients[5];
      // Read back from the packed record, so the text is built from the same stored values that
      // PredictY uses.
      for (int k = 0; k < 5; ++k) coefficients[k] = ResultValue(record, RESULT_COEFFICIENTS + k);
      char16_t text[TEXT_UNITS];
      const int32_t length = fitted ? BuildFitText(type, coefficients, FitTextOptions(), text, TEXT_UNITS) : 0;
      if (!fitted) text[0] = 0;
      StoreFitText(instance, state, analysis, text, length);
    }
  }
  // The caller's buffer must reach past this slot: slot 2 starts at byte 384 and needs 576 bytes.
  std::memcpy(results + RESULT_RECORD_BYTES * static_cast<uint32_t>(slot), record, RESULT_RECORD_BYTES);
  // The cache holds one analysis, the one computed into slot 0; its index in byte 0 tells HeldType
  // whose fit word to read.
  if (slot == 0) {
    std::memcpy(static_cast<uint8_t*>(state) + RESULTS_CACHE, record, RESULT_RECORD_BYTES);
    SetStateWordAt(state, STAT_FLAGS_WORD, StateWordAt(state, STAT_FLAGS_WORD) | STAT_RESULTS_CURRENT);
  }
  return 0;
}

// ---- The held fit ----
namespace {

bool Finite(const BcdReal& x) { return !BcdIsUndefined(&x) && !BcdIsInfinite(&x); }

// A successful status is not enough: an undefined or infinite value is turned into an error here.
int32_t Answer(int status, const BcdReal& result) {
  if (Failed(status)) return status;
  return Finite(result) ? 0 : STAT_ERR_INFINITE_RESULT;
}

// The coefficients come from the cache but the type from the state's present fit word, so the two
// agree only while the results are current; SetFitType clears that mark for this reason. An index
// out of range reads as user defined, which both predictions refuse.
int32_t HeldType(const uint8_t* cache, const void* state) {
  const int32_t a = cache[0];
  if (a >= ANALYSIS_COUNT) return FIT_USER_DEFINED;
  const uint16_t word = FitWordOf(state, a);
  return (word & FIT_TYPED) ? FIT_USER_DEFINED : FitTypeOfWord(word);
}

// The polynomial's coefficients highest first.
int32_t HighestFirst(const uint8_t* cache, int32_t degree, BcdReal* out) {
  // Reverses the stored order: a quadratic's results 18, 19, 20 land in out[2], out[1], out[0].
  // out needs degree + 1 places.
  for (int32_t k = 0; k <= degree; ++k) out[degree - k] = ResultValue(cache, RESULT_COEFFICIENTS + k);
  return degree + 1;
}

// The search stops when the On key waits in the input queue.
int StopOnKey(const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*, void*, int32_t) {
  if (!gMessageQueue) return 0;
  const int waiting = MessageQueue::WaitingCount(gMessageQueue);
  for (int i = 0; i < waiting; ++i) {
    // Peeks without removing, so the On key is still in the queue after the search has stopped.
    const QueueMessage* m = MessageQueue::PeekAt(gMessageQueue, i);
    if (m && m->event.type == EVENT_KEY && EventKeyCode(m->event) == KEY_ON) return 1;
  }
  return 0;
}

}  // namespace

int32_t PredictY(const uint8_t* cache, const void* state, const BcdReal* x, BcdReal* y) {
  const int32_t type = HeldType(cache, state);
  BcdReal c[5];
  for (int k = 0; k < 5; ++k) c[k] = ResultValue(cache, RESULT_COEFFICIENTS + k);
  *y = kBcdUndefined;
  int status;
  if (type <= FIT_INVERSE) {
    status = RegressionEvaluateModel(type, &c[0], &c[1], x, y);
  } else if (type == FIT_LOGISTIC) {
    const BcdReal record[4] = {c[0], c[1], c[2], kBcdZero};
    status = LogisticEvaluate(record, x, y);
  } else if (type == FIT_TRIGONOMETRIC) {
    status = RegressionSineModel(c, x, y, scientific::AngleMode());
  } else if (const int32_t degree = PolynomialDegree(type)) {
    BcdReal high[5];
    // HighestFirst fills high and returns the coefficient count while the arguments are evaluated,
    // hence before the evaluator reads the array.
    status = BcdHornerEvaluate(HighestFirst(cache, degree, high), high, x, y);
  } else {
    return STAT_ERR_INVALID_INPUT;
  }
  return Answer(status, *y);
}

int32_t PredictX(const uint8_t* cache, const void* state, const BcdReal* y, BcdReal* x) {
  const int32_t type = HeldType(cache, state);
  *x = kBcdUndefined;
  int status;
  if (type <= FIT_INVERSE) {
    const BcdReal m = ResultValue(cache, RESULT_COEFFICIENTS), b = ResultValue(cache, RESULT_COEFFICIENTS + 1);
    // Solves the two-coefficient model for x: a linear fit with M = 2 and B = 1 gives x = 3 for y
    // = 7.
    status = RegressionInverseModel(type, &m, &b, x, y);
  } else if (const int32_t degree = PolynomialDegree(type)) {
    BcdReal high[5];
    HighestFirst(cache, degree, high);
    // A polynomial is inverted by a search, which can take long enough to need StopOnKey.
    status = PolynomialInverse(degree, high, y, x, StopOnKey, nullptr);
  } else {
    return STAT_ERR_INVALID_INPUT;
  }
  return Answer(status, *x);
}

}  // namespace Statistics2Var
