// STAT1, REGRS, PredY and PredX: the number engine's one-variable statistics and fits on the
// columns of a range, written as a block, and the fitted models evaluated and solved.
#include <cstring>

#include "apps/stats/spreadsheet/sheetblock.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "language/errors.h"
#include "language/scientific/scientific.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/stats.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {

namespace {

constexpr int32_t PREDICT_STEP_LIMIT = 2000;

// ---- Rows for the engine ----

struct Rows {
  // x is the value; y is the second variable, the frequency or weight, or 1 when there is no
  // second column.
  std::vector<StatPoint> points;
  // Lives as long as the rows, so RankAt can return a pointer to it.
  StatPoint scratch;
};

// There is no range check: index must be from 0 to the number of points less one. The pointer
// leads into the vector itself, so a later swap changes what it shows.
const StatPoint* RowAt(void* context, const void*, int32_t, int32_t index) {
  return &static_cast<Rows*>(context)->points[static_cast<size_t>(index)];
}
// Whole points are exchanged, so a frequency stays with its value. The rows are a copy made by
// MakeRows, so the gathered columns keep their order.
void SwapRows(void* context, int32_t, int32_t i, int32_t j) {
  auto& p = static_cast<Rows*>(context)->points;
  std::swap(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)]);
}
// The value at a rank that counts each row as often as its frequency.
const StatPoint* RankAt(void* context, const void*, int32_t, int32_t index) {
  auto* rows = static_cast<Rows*>(context);
  // With frequencies 2, 3, 1 and index 4, the first row takes 2 and leaves 2, which is less than
  // 3, so the second row is the answer. Index 6 uses up all three rows and gives the undefined
  // value. Each call walks from the first row, so the ranks follow the current order of the
  // points.
  int32_t left = index;
  for (const StatPoint& p : rows->points) {
    const int32_t f = BcdToInt(&p.y);
    if (left < f) return &p;
    left -= f;
  }
  rows->scratch.x = kBcdUndefined;
  return &rows->scratch;
}

// A given y must be at least as long as x, because it is indexed by x's size; both commands
// compare the sizes first.
Rows MakeRows(const DataColumn& x, const DataColumn* y) {
  Rows rows;
  rows.points.resize(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    rows.points[i].x = LoadPackedReal(x[i]);
    rows.points[i].y = y ? LoadPackedReal((*y)[i]) : kBcdOne;
  }
  return rows;
}

// Status 1 counts as success along with 0, so the results are kept; only codes from 2 up become
// errors.
bool Failed(int status) { return status > 1; }

// ---- STAT1 ----

const char16_t* const kStat1Labels[15] = {u"\uE000", u"ΣX", u"ΣX²",  u"sX",  u"sX²", u"σX",  u"σX²", u"serrX",
                                          u"Σ(Xi-\uE000)²", u"n", u"Min", u"Q1", u"Med", u"Q3", u"Max"};
// The names after H and h, the labels and the result slots r[0] to r[14] share one order; Stat1Set
// must fill the slots to match, for example n in r[9] and the median in r[12].
const ResultTable kStat1 = {u"H h \uE000 Σ Σ² s s² σ σ² serr sqd n min q1 med q3 max", kStat1Labels, 15};

// mode 1 to 4 (the engine's modes X, frequency, weight, product).
int Stat1Set(const DataColumn& x, const DataColumn* y, int32_t mode, BcdReal* r) {
  Rows rows = MakeRows(x, y);
  const int32_t count = static_cast<int32_t>(rows.points.size());
  StatSummaryOutputs o;
  o.mean = &r[0];
  o.sum = &r[1];
  o.sumOfSquares = &r[2];
  o.sampleDeviation = &r[3];
  o.sampleVariance = &r[4];
  o.populationDeviation = &r[5];
  o.populationVariance = &r[6];
  o.standardError = &r[7];
  o.squaredDeviations = &r[8];
  int status = StatSummary(&rows, nullptr, count, RowAt, mode, o, &r[9]);
  if (Failed(status)) return status;
  // Ranks count frequencies in the frequency mode; otherwise each row once.
  const bool byFrequency = mode == STAT_MODE_FREQUENCY;
  // In the frequency mode n is read back from r[9], so StatSummary has to run first. Frequencies
  // 2, 3, 1 give 6 ranks over 3 rows, which is why RankAt then replaces RowAt for looking up
  // ranks.
  const int32_t n = byFrequency ? BcdToInt(&r[9]) : count;
  // The outputs are passed as minimum, maximum, median, first and third quartile, which is not the
  // order of the table; hence the jumping indexes.
  status = StatOrderSummary(&rows, nullptr, count, RowAt, SwapRows, n, byFrequency ? RankAt : RowAt, nullptr,
                            byFrequency ? RowAt : nullptr, &r[10], &r[14], &r[12], &r[11], &r[13]);
  // Status 1 is turned into 0 because Stat1Command stores this return value directly as the set's
  // error.
  return Failed(status) ? status : 0;
}

// ---- REGRS ----

const char16_t* const kTwoParameterLabels[6] = {u"Slope", u"Intercept", u"Corr", u"CoefDet", u"SampCov", u"PopCov"};
const char16_t* const kLogisticLabels[3] = {u"L", u"a", u"b"};
const char16_t* const kPolynomialLabels[6] = {u"a", u"b", u"c", u"d", u"e", u"CoefDet"};
const char16_t* const kQuadraticLabels[4] = {u"a", u"b", u"c", u"CoefDet"};
const char16_t* const kCubicLabels[5] = {u"a", u"b", u"c", u"d", u"CoefDet"};
const char16_t* const kSineLabels[4] = {u"a", u"b", u"c", u"d"};

const ResultTable kFitTables[5] = {
    {u"H h sl int cor cd sCov pCov", kTwoParameterLabels, 6},
    {u"H h L a b", kLogisticLabels, 3},
    {u"H h a b c cd", kQuadraticLabels, 4},
    {u"H h a b c d cd", kCubicLabels, 5},
    {u"H h a b c d e cd", kPolynomialLabels, 6},
};
const ResultTable kSineTable = {u"H h a b c d", kSineLabels, 4};

// Model 11 is tested before the subtraction, since 11 - 6 = 5 would lie past the last table. Model
// 9 gives index 3, the cubic. The slots FitSet fills must agree with the table chosen here.
const ResultTable& FitTable(int32_t model) {
  if (model <= 6) return kFitTables[0];
  if (model == 7) return kFitTables[1];
  if (model == 11) return kSineTable;
  return kFitTables[model - 6];  // 8 quadratic, 9 cubic, 10 quartic
}

int FitSet(const DataColumn& x, const DataColumn& y, int32_t model, BcdReal* r) {
  Rows rows = MakeRows(x, &y);
  const int32_t count = static_cast<int32_t>(rows.points.size());
  if (model <= 6) {
    LinearFitOutputs o;
    o.slope = &r[0];
    o.intercept = &r[1];
    o.correlation = &r[2];
    o.determination = &r[3];
    o.sampleCovariance = &r[4];
    o.populationCovariance = &r[5];
    // Models 1 to 6 are numbered from 0 in the engine, so model 1 is passed as 0.
    return LinearFit(&rows, nullptr, count, RowAt, model - 1, o);
  }
  if (model == 7) {
    // The engine's record has four slots but the table only three; the fourth is dropped here, and
    // PredictCommand passes zero in its place.
    BcdReal record[4];
    const int status = LogisticFit(&rows, nullptr, count, RowAt, record);
    std::memcpy(r, record, 3 * sizeof(BcdReal));
    return status;
  }
  if (model == 11) return SineFit(&rows, nullptr, count, RowAt, SwapRows, r, scientific::AngleMode());
  const int wanted = model - 6;  // degree 2, 3, 4
  // Goes in as the degree asked for and comes back as the degree reached, which may be lower;
  // wanted keeps the original for the layout of the results.
  int degree = wanted;
  BcdReal coefficients[5], r2;
  const int status = PolynomialFit(&rows, nullptr, count, RowAt, coefficients, &degree, &r2);
  if (Failed(status)) return status;
  // Highest first; the degrees a lowered fit does not reach are 0.
  for (int i = 0; i <= wanted; ++i) {
    // Coefficients are indexed by power. If a quartic is lowered to degree 2, r[0] and r[1] are 0
    // and r[2] to r[4] take the powers 2, 1 and 0.
    const int power = wanted - i;
    r[i] = power <= degree ? coefficients[power] : kBcdZero;
  }
  // CoefDet follows the wanted + 1 coefficients even when the degree was lowered, so it stays
  // under its label: r[5] for a quartic.
  r[wanted + 1] = r2;
  return status;
}


}  // namespace

CalcValue* Stat1Command(const CommandEntry*, CalcValue** args, int32_t count) {
  CAppInstance* app;
  int32_t row, column;
  if (CalcValue* e = FindOrigin(args, count, &app, &row, &column)) return e;
  // ParseOutputOptions can change count, while GatherColumns is given the argument count as it was
  // on entry.
  const int32_t slots = count;
  OutputOptions options;
  if (CalcValue* e = ParseOutputOptions(args, &count, kStat1, &options)) return e;
  if (count < 1 || count > 3) return MakeError(ERROR_INVALID_INPUT);
  // 0 stands for a mode not given; a mode that is given must be 1 to 4.
  int32_t mode = 0;
  if (count >= 2 && (!IntegerArgument(args[1], &mode) || mode < 1 || mode > 4)) return MakeError(ERROR_INVALID_INPUT);
  BcdReal k;
  if (count >= 3 && (!NumberArgument(args[2], &k) || BcdIsZero(&k))) return MakeError(ERROR_INVALID_INPUT);
  GatheredData data;
  if (CalcValue* e = GatherColumns(args, slots, 0, &data)) return e;
  const size_t columns = data.columns.size();
  // Exactly two columns are read as values with frequencies. Any other number gives one set per
  // column, so four columns without a mode make four sets.
  if (mode == 0) mode = columns == 2 ? 2 : 1;
  if (mode > 1 && columns % 2 != 0) return MakeError(ERROR_INVALID_INPUT);
  std::vector<OutputBlock::Set> sets;
  const size_t step = mode == 1 ? 1 : 2;
  for (size_t c = 0; c + step <= columns; c += step) {
    OutputBlock::Set set;
    set.header = data.headers[c];
    const DataColumn* frequencies = nullptr;
    if (step == 2) {
      set.header += u"/" + data.headers[c + 1];
      frequencies = &data.columns[c + 1];
      // Unequal lengths spoil only this set; the others are still computed. The error also keeps
      // Stat1Set from reading past the end of the shorter column.
      if (frequencies->size() != data.columns[c].size()) set.error = ERROR_INVALID_INPUT;
    }
    if (!set.error) set.error = Stat1Set(data.columns[c], frequencies, mode, set.results);
    sets.push_back(set);
  }
  OutputBlock block(app, row, column);
  block.Layout(u"STAT1", kStat1, options, sets);
  return block.Finish();
}

CalcValue* RegressionCommand(const CommandEntry*, CalcValue** args, int32_t count) {
  CAppInstance* app;
  int32_t row, column;
  if (CalcValue* e = FindOrigin(args, count, &app, &row, &column)) return e;
  const int32_t slots = count;
  // The model chooses the tokens: it is read before the options.
  int32_t model = 1;
  int32_t given = count;
  // A trailing non-empty string is taken for options and left out of given, so a range followed by
  // options keeps model 1 instead of having the string read as a model. count itself is left for
  // ParseOutputOptions to adjust.
  if (given > 0 && ValueTypeOf(args[given - 1]) == VALUE_STRING && AsString(args[given - 1])->length > 0) --given;
  if (given >= 2 && (!IntegerArgument(args[1], &model) || model < 1 || model > 11))
    return MakeError(ERROR_INVALID_INPUT);
  const ResultTable& table = FitTable(model);
  OutputOptions options;
  if (CalcValue* e = ParseOutputOptions(args, &count, table, &options)) return e;
  if (count < 1 || count > 2) return MakeError(ERROR_INVALID_INPUT);
  GatheredData data;
  if (CalcValue* e = GatherColumns(args, slots, 0, &data)) return e;
  // Columns are used in pairs, x then y, and each pair becomes a set with its own fit and its own
  // error.
  if (data.columns.size() % 2 != 0) return MakeError(ERROR_INVALID_INPUT);
  std::vector<OutputBlock::Set> sets;
  for (size_t c = 0; c + 2 <= data.columns.size(); c += 2) {
    OutputBlock::Set set;
    set.header = data.headers[c] + u"/" + data.headers[c + 1];
    if (data.columns[c].size() != data.columns[c + 1].size()) set.error = ERROR_INVALID_INPUT;
    else if (int status = FitSet(data.columns[c], data.columns[c + 1], model, set.results); Failed(status))
      set.error = status;
    sets.push_back(set);
  }
  OutputBlock block(app, row, column);
  block.Layout(u"REGRS", table, options, sets);
  return block.Finish();
}

namespace {

// Counts its calls through context: the first 2000 return 0, the next one returns 1.
int CountSteps(const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*, void* context, int32_t) {
  return ++*static_cast<int32_t*>(context) > PREDICT_STEP_LIMIT;
}

// Indexed directly by model, so entry 0 is only a filler and model must already be within 1 to 11.
// CoefDet is not counted: a quadratic has 3 coefficients though its table has 4 results.
int32_t CoefficientCount(int32_t model) {
  static constexpr int32_t kCounts[12] = {0, 2, 2, 2, 2, 2, 2, 3, 3, 4, 5, 4};
  return kCounts[model];
}

}  // namespace

// Evaluates a model at the given number, or with parameter 1 finds the x that gives it. The
// coefficients come in the order the fit writes them, either as one list or as separate arguments:
// model 8 takes three, so count is 3 with a list and 5 without.
CalcValue* PredictCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  const bool solve = entry->parameter == 1;
  int32_t model;
  BcdReal at;
  if (count < 2 || !IntegerArgument(args[0], &model) || model < 1 || model > 11 || !NumberArgument(args[1], &at))
    return MakeError(ERROR_INVALID_INPUT);
  BcdReal c[5];
  int32_t n = 0;
  const int32_t wanted = CoefficientCount(model);
  if (count == 3 && ValueTypeOf(args[2]) == VALUE_LIST) {
    const ListValue* list = AsList(args[2]);
    // The exact count is required before anything is stored, which keeps n within the five slots
    // of c.
    if (list->itemCount != wanted) return MakeError(ERROR_INVALID_INPUT);
    for (uint32_t i = 0; i < list->itemCount; ++i)
      if (!NumberArgument(list->items[i], &c[n++])) return MakeError(ERROR_INVALID_INPUT);
  } else {
    if (count - 2 != wanted) return MakeError(ERROR_INVALID_INPUT);
    for (int32_t i = 2; i < count; ++i)
      if (!NumberArgument(args[i], &c[n++])) return MakeError(ERROR_INVALID_INPUT);
  }
  BcdReal result = kBcdUndefined;
  int status;
  const int angle = scientific::AngleMode();
  if (model <= 6) {
    // Both calls place x before y: solving reads at as y and writes x, evaluating reads at as x
    // and writes y.
    status = solve ? RegressionInverseModel(model - 1, &c[0], &c[1], &result, &at)
                   : RegressionEvaluateModel(model - 1, &c[0], &c[1], &at, &result);
  } else if (model == 7) {
    BcdReal record[4] = {c[0], c[1], c[2], kBcdZero};
    status = solve ? LogisticInverse(record, &at, &result) : LogisticEvaluate(record, &at, &result);
  } else if (model == 11) {
    status = solve ? SineInverse(c, &at, &result, angle) : RegressionSineModel(c, &at, &result, angle);
  } else if (solve) {
    int32_t steps = 0;
    // The inverse takes the degree, while the Horner evaluation below takes the number of
    // coefficients: 4 and 5 for a quartic. CountSteps keeps its tally in steps, which starts at 0
    // for each command.
    status = PolynomialInverse(wanted - 1, c, &at, &result, CountSteps, &steps);
  } else {
    status = BcdHornerEvaluate(wanted, c, &at, &result);
  }
  if (Failed(status)) return MakeError(static_cast<uint8_t>(status));
  return BcdToObjectRounded(&result, 0);
}

}  // namespace spreadsheet
