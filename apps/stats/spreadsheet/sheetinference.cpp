// The six hypothesis tests and six confidence intervals on parameter sets given as numbers or as
// the columns of a range, one block column per set; the same routines as the Inference app.
#include "apps/stats/spreadsheet/sheetblock.h"
#include "apps/stats/spreadsheet/sheetcommands.h"
#include "language/errors.h"
#include "numbers/errorobject.h"
#include "numbers/inference.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {

namespace {

// ---- Tests ----

const char16_t* const kZMeanLabels[8] = {u"Reject/Fail Reject", u"Test Z",        u"Test \uE000", u"P",
                                         u"Crit. Z",            u"Critical \uE0001", u"Critical \uE0002", u"Std Dev"};
const char16_t* const kZ1PropLabels[8] = {u"Reject/Fail Reject", u"Test Z", u"Test \uE001", u"P",
                                          u"Crit. Z",            u"CP1",    u"CP2",          u"Std Dev"};
const char16_t* const kZ2PropLabels[8] = {u"Reject/Fail Reject", u"Test Z", u"Test \uE000", u"Crit. Δ\uE001",
                                          u"Crit. Z",            u"CP1",    u"CP2",          u"Std Dev"};
const char16_t* const kT1Labels[8] = {u"Reject/Fail Reject", u"Test T",           u"Test \uE000",      u"P",
                                      u"DF",                 u"Critical \uE0001", u"Critical \uE0002", u""};
const char16_t* const kT2Labels[9] = {u"Reject/Fail Reject", u"Test T", u"Test \uE000", u"P", u"DF",
                                      u"Xc1",                u"Xc2",    u"Std Dev",     u""};

// Indexed by test number, in step with kTestSizes, kTestNames and the cases of RunTest. After the
// leading H and h, each header string has one word per result, so its word count must match the
// label count beside it.
const ResultTable kTestTables[6] = {
    {u"H h acc tZ tM prob cZ cx1 cx2 std", kZMeanLabels, 8},
    {u"H h acc tZ tM prob cZ cx1 cx2 std", kZMeanLabels, 8},
    {u"H h acc tZ tP prob cZ cp1 cp2 std", kZ1PropLabels, 8},
    {u"H h acc tZ tdP prob cZ cp1 cp2 std", kZ2PropLabels, 8},
    {u"H h acc tT tM prob df cT cX1 cX2", kT1Labels, 8},
    {u"H h acc tT tM prob df cT cX1 cX2 stD", kT2Labels, 9},
};
// Numbers in one set, including the alternative at the end. HypZ1mean, for example, passes v[0] to
// v[4] to its routine and keeps v[5] for the alternative, which makes 6.
constexpr int32_t kTestSizes[6] = {6, 8, 5, 6, 6, 9};
const char16_t* const kTestNames[6] = {u"HypZ1mean", u"HypZ2mean", u"HypZ1prop",
                                       u"HypZ2prop", u"HypT1mean", u"HypT2mean"};

// One set v (its last number the alternative 1 … 3) → the record, or a status.
int RunTest(int32_t t, const BcdReal* v, BcdReal* record) {
  const int32_t last = kTestSizes[t] - 1;
  // Tested before the conversion, so 1.5 is refused instead of being turned into some whole
  // number.
  if (!BcdIsInteger(&v[last])) return ERROR_INVALID_INPUT;
  const int32_t alternative = BcdToInt(&v[last]);
  if (alternative < 1 || alternative > 3) return ERROR_INVALID_INPUT;
  // The user counts the alternatives from 1, the routines from 0: 3 is passed as 2.
  const int a = alternative - 1;
  switch (t) {
    case 0: return TestZ1Mean(&v[0], &v[1], &v[2], &v[3], &v[4], a, record);
    case 1: return TestZ2Mean(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], a, record);
    case 2: return TestZ1Prop(&v[0], &v[1], &v[2], &v[3], a, record);
    case 3: return TestZ2Prop(&v[0], &v[1], &v[2], &v[3], &v[4], a, record);
    case 4: return TestT1Mean(&v[0], &v[1], &v[2], &v[3], &v[4], a, record);
    // The two-sample T test has a ninth number: v[7] is the pooled flag, where whatever is not
    // zero means yes, and v[8] is the alternative.
    default: return TestT2Mean(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], !BcdIsZero(&v[7]), a, record);
  }
}

// ---- Intervals ----

const char16_t* const kZ1Labels[4] = {u"Z", u"Xlow", u"Xhigh", u"Std Dev"};
const char16_t* const kZ2Labels[5] = {u"Z", u"Xlow", u"Xhigh", u"Xmiddle", u"Std Dev"};
const char16_t* const kTInt1Labels[5] = {u"DF", u"T", u"Xlow", u"Xhigh", u"Std Dev"};
const char16_t* const kTInt2Labels[6] = {u"DF", u"T", u"Xlow", u"Xhigh", u"Xmiddle", u"Std Dev"};

// Same order as kIntervalSizes, kIntervalNames and the cases of RunInterval; a new interval has to
// take the same place in all of them.
const ResultTable kIntervalTables[6] = {
    {u"H h Z zXl zXh std", kZ1Labels, 4},          {u"H h Z zXl zXh zXm std", kZ2Labels, 5},
    {u"H h Z zXl zXh zXm std", kZ2Labels, 5},      {u"H h Z zXl zXh zXm std", kZ2Labels, 5},
    {u"H h DF T tXl tXh std", kTInt1Labels, 5},    {u"H h DF T tXl tXh tXm std", kTInt2Labels, 6},
};
// No alternative here, so each size is just the count of numbers that RunInterval reads, up to
// v[7] for the last one.
constexpr int32_t kIntervalSizes[6] = {4, 7, 3, 5, 4, 8};
const char16_t* const kIntervalNames[6] = {u"ConfZ1mean", u"ConfZ2mean", u"ConfZ1prop",
                                           u"ConfZ2prop", u"ConfT1mean", u"ConfT2mean"};
// Record entry of each result: the Z intervals keep z*, then the upper bound before the lower one.
constexpr int32_t kZ1Order[4] = {0, 2, 1, 3};
constexpr int32_t kZ2Order[5] = {0, 2, 1, 3, 4};

int RunInterval(int32_t t, const BcdReal* v, BcdReal* record) {
  switch (t) {
    case 0: return IntervalZ1Mean(&v[0], &v[1], &v[2], &v[3], record);
    case 1: return IntervalZ2Mean(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], record);
    case 2: return IntervalZ1Prop(&v[0], &v[1], &v[2], record);
    case 3: return IntervalZ2Prop(&v[0], &v[1], &v[2], &v[3], &v[4], record);
    case 4: return IntervalT1Mean(&v[0], &v[1], &v[2], &v[3], record);
    // The cell's set ends with the level; the routine takes it before the pooled flag.
    default: return IntervalT2Mean(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[7], !BcdIsZero(&v[6]), record);
  }
}

using SetRoutine = int (*)(int32_t t, const BcdReal* v, BcdReal* results);

// A test's record already has the order of its table, so the routine writes straight into the
// set's results.
int TestResults(int32_t t, const BcdReal* v, BcdReal* results) { return RunTest(t, v, results); }

// Runs the interval into a local record first, because the order of its entries can differ from
// that of the output table.
int IntervalResults(int32_t t, const BcdReal* v, BcdReal* results) {
  BcdReal record[T2_INTERVAL_SIZE];
  const int status = RunInterval(t, v, record);
  // Only a status above 1 is a failure; 0 and 1 both leave a usable record, and RunSets applies
  // the same limit.
  if (status > 1) return status;
  const int32_t n = kIntervalTables[t].count;
  // Result i is fetched from entry order[i]. For the Z intervals result 1, the lower bound, comes
  // from entry 2 and result 2 from entry 1; the T intervals are copied as they are.
  for (int32_t i = 0; i < n; ++i) results[i] = record[t == 0 ? kZ1Order[i] : t <= 3 ? kZ2Order[i] : i];
  return 0;
}

// Both commands: the sets of the arguments, each run through routine, as one block.
CalcValue* RunSets(int32_t t, CalcValue** args, int32_t count, const ResultTable& table, const char16_t* name,
                   int32_t size, SetRoutine routine) {
  CAppInstance* app;
  int32_t row, column;
  if (CalcValue* e = FindOrigin(args, count, &app, &row, &column)) return e;
  // ParseOutputOptions can change count through its pointer, so the original number of arguments
  // is saved for GatherColumns.
  const int32_t slots = count;
  OutputOptions options;
  if (CalcValue* e = ParseOutputOptions(args, &count, table, &options)) return e;
  // With the options taken off, at least one argument must be left to supply data.
  if (count < 1) return MakeError(ERROR_INVALID_INPUT);
  GatheredData data;
  // A single list names a range and gives one set per column. Otherwise the arguments themselves
  // are the numbers of one set, headed 1.
  if (count == 1 && ValueTypeOf(args[0]) == VALUE_LIST) {
    if (CalcValue* e = GatherColumns(args, slots, 0, &data)) return e;
  } else {
    data.columns.emplace_back();
    data.headers.push_back(u"1");
    for (int32_t i = 0; i < count; ++i) {
      BcdReal x;
      if (!NumberArgument(args[i], &x)) return MakeError(ERROR_INVALID_INPUT);
      // Packed like the gathered columns, so the loop below can read both sources in the same way.
      data.columns.back().push_back(PackedReal{BcdToPacked(&x)});
    }
  }
  std::vector<OutputBlock::Set> sets;
  for (size_t k = 0; k < data.columns.size(); ++k) {
    OutputBlock::Set set;
    set.header = data.headers[k];
    // Hides the origin's column number inside this loop only; OutputBlock below gets the outer
    // one.
    const DataColumn& column = data.columns[k];
    // A set of the wrong length fails alone: its error is stored with it and the other sets are
    // still computed.
    if (static_cast<int32_t>(column.size()) != size) {
      set.error = ERROR_INVALID_INPUT;
    } else {
      // Room for the longest set, the 9 numbers of the two-sample T test.
      BcdReal v[10];
      for (int32_t i = 0; i < size; ++i) v[i] = LoadPackedReal(column[static_cast<size_t>(i)]);
      const int status = routine(t, v, set.results);
      if (status > 1) set.error = status;
    }
    // Failed sets are added too, which keeps one output column for each input column.
    sets.push_back(set);
  }
  OutputBlock block(app, row, column);
  block.Layout(name, table, options, sets);
  return block.Finish();
}

}  // namespace

CalcValue* TestCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  // The command entry's parameter picks the test and indexes the tables unchecked, so it must lie
  // between 0 and 5.
  const int32_t t = entry->parameter;
  return RunSets(t, args, count, kTestTables[t], kTestNames[t], kTestSizes[t], TestResults);
}

CalcValue* IntervalCommand(const CommandEntry* entry, CalcValue** args, int32_t count) {
  // Same indexing as in TestCommand, but into the interval tables and with IntervalResults to put
  // the record in order.
  const int32_t t = entry->parameter;
  return RunSets(t, args, count, kIntervalTables[t], kIntervalNames[t], kIntervalSizes[t], IntervalResults);
}

}  // namespace spreadsheet
