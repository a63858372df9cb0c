// Programs of the language beside the same programs run by the CAS library's interpreter and by
// Python 3, in one run: a FOR loop, a WHILE loop with a local and an IF, a recursive Fibonacci, and
// a FOR loop calling a one-line function beside the same loop with the expression inlined. Each
// benchmark reports ns per loop turn (or per call) for each and the ratios ours / CAS and
// ours / Python, and ∑LIST over 999 items beside 999 additions of the number engine. Run by hand
// for the record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/calcstate.h"
#include "core/memory.h"
#include "language/cmds/commandtable.h"
#include "language/interpreter/interpreter.h"
#include "language/languageservices.h"
#include "language/operators/operators.h"
#include "language/parser/parser.h"
#include "language/parser/parserservices.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/valueconversions.h"
#include "program_speed_cas.h"

namespace {

const char16_t kProgram[] =
    u"EXPORT BFOR(n)\n"
    u"BEGIN\n"
    u"  LOCAL S := 0, I;\n"
    u"  FOR I FROM 1 TO n DO S := S + I * I; END;\n"
    u"  RETURN S;\n"
    u"END;\n"
    u"EXPORT BWHILE(n)\n"
    u"BEGIN\n"
    u"  LOCAL i := 0, s := 0;\n"
    u"  WHILE i < n DO\n"
    u"    i := i + 1;\n"
    u"    IF i MOD 3 == 0 THEN s := s + i; ELSE s := s - 1; END;\n"
    u"  END;\n"
    u"  RETURN s;\n"
    u"END;\n"
    u"EXPORT BFIB(n)\n"
    u"BEGIN\n"
    u"  IF n < 2 THEN RETURN n; END;\n"
    u"  RETURN BFIB(n - 1) + BFIB(n - 2);\n"
    u"END;\n"
    u"F(X)\n"
    u"BEGIN\n"
    u"  RETURN X^2 + 1;\n"
    u"END;\n"
    u"EXPORT BCALL(n)\n"
    u"BEGIN\n"
    u"  LOCAL S := 0, I;\n"
    u"  FOR I FROM 1 TO n DO S := S + F(I); END;\n"
    u"  RETURN S;\n"
    u"END;\n"
    u"EXPORT BINLINE(n)\n"
    u"BEGIN\n"
    u"  LOCAL S := 0, I;\n"
    u"  FOR I FROM 1 TO n DO S := S + (I^2 + 1); END;\n"
    u"  RETURN S;\n"
    u"END;\n";

// The core object with the benchmark program in its list, made once.
void SetUpLanguage() {
  static bool done = false;
  if (done) return;
  done = true;
  static CalcState* core = new CalcState;
  gCalcState = core;
  InstallLanguageServices();
  ParserServices services = CurrentParserServices();
  services.resolveName = ResolveNameLimits;
  SetParserServices(&services);
  static ProgramRecord* program = new ProgramRecord{};
  static ProgramRecord* list[1] = {program};
  std::u16string name = u"BENCH";
  name.copy(program->name, name.size());
  program->cachedSize = -1;
  ProgramResetNameTable(program);
  core->programs = list;
  core->programCount = 1;
  const size_t units = sizeof kProgram / sizeof kProgram[0];
  auto* text = static_cast<char16_t*>(MemAlloc(units * sizeof(char16_t)));
  std::char_traits<char16_t>::copy(text, kProgram, units);
  if (!CompileProgram(program, text, 0, 1, 0)) std::abort();
  benchcas::DefinePrograms();
}

// Seconds of one evaluation of line; *value its integer result (−1 when none).
double TimeLine(const std::u16string& line, int64_t* value) {
  CalcValue* tree = ParseText(line.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  ValueAddRef(tree);
  CEvalContext context;
  CEvalContext::Init(&context);
  auto start = std::chrono::steady_clock::now();
  CalcValue* result = Evaluate(tree, &context);
  auto end = std::chrono::steady_clock::now();
  CEvalContext::Destroy(&context);
  BcdReal x;
  *value = ObjectToBcd(result, &x) ? static_cast<int64_t>(BcdToDouble(&x)) : -1;
  if (result != tree) ValueDestroyIfUnused(result);
  ValueRelease(tree);
  return std::chrono::duration<double>(end - start).count();
}

std::u16string Line(const char* function, int64_t n) {
  std::string s = std::string(function) + "(" + std::to_string(n) + ")";
  return std::u16string(s.begin(), s.end());
}

// Calls made by a recursive Fibonacci of n.
int64_t FibCalls(int64_t n) { return n < 2 ? 1 : 1 + FibCalls(n - 1) + FibCalls(n - 2); }

// Median seconds of one call of Python 3's version of function on n over runs calls, with its
// value; a negative time when Python could not be run.
double TimePython(const char* function, int64_t n, int64_t runs, int64_t* value) {
  std::string command = std::string("python3 '") + PROGRAM_SPEED_PY + "' " + function + " " + std::to_string(n) +
                        " " + std::to_string(runs);
  FILE* pipe = popen(command.c_str(), "r");
  double seconds = -1;
  long long v = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%lf %lld", &seconds, &v) != 2) seconds = -1;
    if (pclose(pipe) != 0) seconds = -1;
  }
  *value = v;
  return seconds;
}

bool Agree(int64_t x, int64_t y) {
  const double a = static_cast<double>(x), b = static_cast<double>(y);
  return std::abs(a - b) <= 1e-9 * std::abs(b);
}

void Compare(benchmark::State& state, const char* ours, const char* theirs, int64_t n, int64_t units) {
  SetUpLanguage();
  double oursTime = 0, casTime = 0;
  int64_t oursValue = 0, casValue = 0;
  for (auto _ : state) {
    double t = TimeLine(Line(ours, n), &oursValue);
    oursTime += t;
    casTime += benchcas::TimeCall(theirs, n, &casValue);
    state.SetIterationTime(t);
  }
  int64_t pyValue = 0;
  const double pyTime = TimePython(theirs, n, static_cast<int64_t>(state.iterations()), &pyValue);
  // Twelve digits against exact integers: the results agree to the engine's precision.
  if (!Agree(oursValue, casValue)) state.SkipWithError("the two interpreters disagree");
  if (pyTime < 0 || !Agree(oursValue, pyValue)) state.SkipWithError("Python 3 did not give the same value");
  const double runs = static_cast<double>(state.iterations()) * static_cast<double>(units);
  state.counters["ours_ns"] = 1e9 * oursTime / runs;
  state.counters["cas_ns"] = 1e9 * casTime / runs;
  state.counters["py_ns"] = 1e9 * pyTime / static_cast<double>(units);
  state.counters["ratio"] = oursTime / casTime;
  state.counters["ratio_py"] = oursTime / (pyTime * static_cast<double>(state.iterations()));
}

void BM_ForLoop(benchmark::State& state) { Compare(state, "BFOR", "bfor", state.range(0), state.range(0)); }
void BM_WhileLoop(benchmark::State& state) { Compare(state, "BWHILE", "bwhile", state.range(0), state.range(0)); }
void BM_Fibonacci(benchmark::State& state) {
  Compare(state, "BFIB", "bfib", state.range(0), FibCalls(state.range(0)));
}
BENCHMARK(BM_ForLoop)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WhileLoop)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fibonacci)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A call of a one-line function from a FOR loop, then the same loop with its expression inlined:
// the call's cost is the first's ours_ns over the second's.
void BM_CallInLoop(benchmark::State& state) { Compare(state, "BCALL", "bcall", state.range(0), state.range(0)); }
void BM_InlinedLoop(benchmark::State& state) { Compare(state, "BINLINE", "binline", state.range(0), state.range(0)); }
BENCHMARK(BM_CallInLoop)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InlinedLoop)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A list of 999 reals with fractions (so that no addition is an integer shortcut).
CalcValue* ListOf999() {
  CalcValue* list = NewList(999);
  for (int32_t k = 0; k < 999; ++k) {
    BcdReal x;
    DoubleToBcd(k + 0.25, &x);
    ListReplaceItem(list, static_cast<uint32_t>(k), BcdToObject(&x, 0, 1));
  }
  ValueAddRef(list);
  return list;
}

// ∑LIST as a program line runs it: a call node of the command on the list, evaluated.
void BM_SumList999(benchmark::State& state) {
  SetUpLanguage();
  CalcValue* list = ListOf999();
  const CommandEntry* entry = FindCommandEntry(u"∑LIST", CommandTable());
  CalcValue* call = MakeCallNode(entry, &list, 1);
  ValueAddRef(call);
  double sumTime = 0, addTime = 0;
  for (auto _ : state) {
    CEvalContext context;
    CEvalContext::Init(&context);
    auto start = std::chrono::steady_clock::now();
    CalcValue* result = Evaluate(call, &context);
    auto middle = std::chrono::steady_clock::now();
    ValueDestroyIfUnused(result);
    CEvalContext::Destroy(&context);
    // The same additions made by the engine directly.
    auto again = std::chrono::steady_clock::now();
    CalcValue* sum = IntToObject(0, 1);
    for (uint32_t k = 0; k < 999; ++k) {
      CalcValue* next = OperatorPlus(sum, AsList(list)->items[k]);
      ValueDestroyIfUnused(sum);
      sum = next;
    }
    auto end = std::chrono::steady_clock::now();
    ValueDestroyIfUnused(sum);
    const double t = std::chrono::duration<double>(middle - start).count();
    sumTime += t;
    addTime += std::chrono::duration<double>(end - again).count();
    state.SetIterationTime(t);
  }
  state.counters["sumlist_ns_per_item"] = 1e9 * sumTime / (999.0 * static_cast<double>(state.iterations()));
  state.counters["engine_add_ns"] = 1e9 * addTime / (999.0 * static_cast<double>(state.iterations()));
  state.counters["ratio"] = sumTime / addTime;
  ValueRelease(call);
  ValueRelease(list);
}
BENCHMARK(BM_SumList999)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
