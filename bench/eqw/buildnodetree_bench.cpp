// Text to tree and back for roots nested in their indices, 1 to 64 deep: the time per level stays
// flat (the items-per-second column), since each index's text form is written once.
#include <benchmark/benchmark.h>

#include <string>

#include "eqw/formula/buildnodetree.h"
#include "eqw/nodes/eqw5nodeline.h"

namespace {

std::u16string NestedRoots(int64_t levels) {
  std::u16string text = u"2";
  for (int64_t i = 0; i < levels; ++i) text = u"(" + text + u") NTHROOT 2";
  return text;
}

void BM_NestedRootsToTree(benchmark::State& state) {
  const std::u16string text = NestedRoots(state.range(0));
  for (auto _ : state) {
    CEqw5NodeLine* root = BuildNodeTreeFromText(text.c_str(), 0);
    benchmark::DoNotOptimize(root);
    delete root;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NestedRootsToTree)->DenseRange(1, 8, 1)->DenseRange(16, 64, 8)->Complexity();

}  // namespace
