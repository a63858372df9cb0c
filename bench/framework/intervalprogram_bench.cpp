// Evaluation of compiled relations per cell, as the implicit plotter runs them thousands of times.
#include <benchmark/benchmark.h>

#include <string>

#include "apps/framework/implicit/iaprogram.h"
#include "eqw/eqwservices.h"
#include "language/parser/parser.h"
#include "numbers/values.h"

namespace {

// Times setting the two intervals and evaluating, with parsing and compiling left outside the
// loop.
void EvaluateOverCells(benchmark::State& state, const char16_t* text) {
  InstallEqwServices();
  std::u16string source(text);
  CalcValue* relation = ParseText(source.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  IaProgram program;
  NewIaProgram(&program, relation, 0);
  double x = -3;
  for (auto _ : state) {
    // The cells lie along y = x/2: for the disc, the one at x = 1 is inside and the one at x = 2
    // outside, as 4 + 1 exceeds 4.
    const double x1 = x + 0.01, y0 = x * 0.5, y1 = y0 + 0.01;
    SetXInterval(&program, &x, &x1);
    SetYInterval(&program, &y0, &y1);
    benchmark::DoNotOptimize(EvaluateIntervalProgram(&program));
    x = x > 3 ? -3 : x + 0.001;
  }
  ReleaseIaProgram(&program);
  ValueDestroyIfUnused(relation);
}

void BM_Circle(benchmark::State& state) { EvaluateOverCells(state, u"X^2+Y^2<4"); }
void BM_Trigonometric(benchmark::State& state) { EvaluateOverCells(state, u"SIN(X)=COS(Y)"); }
// The walk from -3 to 3 takes the first branch for negative x and the second for positive; cells
// that straddle 0 meet both.
void BM_Branches(benchmark::State& state) { EvaluateOverCells(state, u"IFTE(X<0,Y=1/X,Y=FLOOR(X))"); }

BENCHMARK(BM_Circle);
BENCHMARK(BM_Trigonometric);
BENCHMARK(BM_Branches);

}  // namespace
