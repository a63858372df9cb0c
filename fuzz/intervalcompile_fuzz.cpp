// Interval compiler: any text that parses compiles in both contexts to a tree or to nothing, and
// every tree, its clone and its exact fraction come and go without leaving a node behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/build/exactfraction.h"
#include "eqw/build/intervalcompiler.h"
#include "eqw/eqwservices.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace {

// Names an app would know, so that app functions, relations and the CAS names reach the compiler.
int32_t KnownNames(const char16_t* name, uint32_t length, void*) {
  if (length == 2 && std::u16string(u"FRXYV").find(name[0]) != std::u16string::npos) return 0 | (3 << 8);
  std::u16string n(name, length);
  if (n == u"gcd" || n == u"igcd" || n == u"logb") return 0 | (4 << 8);
  return -1;
}

void Exercise(const IntervalNode* tree) {
  if (!tree) return;
  IntervalNode* copy = CloneIntervalNode(tree);
  ExactFractionOf(copy);
  if (tree->kind == INTERVAL_NODE_OPERATION)
    for (uint16_t i = 0; i < tree->count; ++i) ExactFractionOf(tree->operands[i]);
  ReleaseIntervalTree(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (InstallEqwServices(), true);
  (void)installed;
  std::vector<char16_t> text(size + 1);
  size_t n = Utf8Decode(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size, text.data(),
                        text.data() + size, 1);
  text.resize(n);
  for (char16_t& c : text)
    if (c == 0) c = u' ';
  text.push_back(0);
  CalcValue* v = ParseText(text.data(), nullptr, nullptr, KnownNames, nullptr, PARSE_ALGEBRAIC);
  if (!v) std::abort();
  if (!ValueIsError(v)) {
    for (int context : {INTERVAL_CONTEXT_RELATION, INTERVAL_CONTEXT_VALUE}) {
      IntervalNode* tree = CompileForIntervals(v, context);
      Exercise(tree);
      ReleaseIntervalTree(tree);
    }
  }
  ValueDestroyIfUnused(v);
  if (IntervalNodePool()->handedOut != 0) std::abort();
  return 0;
}
