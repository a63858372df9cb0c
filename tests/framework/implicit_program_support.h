// Relation texts parsed by the calculator's parser and compiled into interval programs.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "apps/framework/implicit/iaprogram.h"
#include "core/currentsettings.h"
#include "core/intervalstack.h"
#include "eqw/eqwservices.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "platform/mirel/mirel_host.h"

namespace implicittest {

// Names an app knows: its functions (F1 …) and the CAS names.
inline int32_t KnownNames(const char16_t* name, uint32_t length, void*) {
  // The name comes as a pointer and a length, so the string is built from both and nothing relies
  // on a closing zero.
  std::u16string n(name, length);
  if (n == u"F1") return 1 | (1 << 8);
  if (n == u"gcd" || n == u"logb") return 0 | (5 << 8);
  return -1;
}

// The pools' blocks in use: expression nodes and the four interval size classes.
inline std::vector<uint32_t> PoolUse() {
  // Callers compare these vectors as a whole, so the order must stay fixed: the node pool's two
  // counts, then two for each interval class. Chunk counts are included, so a pool that grew fails
  // the comparison even when all its blocks came back.
  std::vector<uint32_t> use{IntervalNodePool()->handedOut, IntervalNodePool()->chunks.count};
  for (uint32_t c = 0; c < INTERVAL_POOL_CLASSES; ++c) {
    use.push_back(IntervalStoragePool(c)->handedOut);
    use.push_back(IntervalStoragePool(c)->chunks.count);
  }
  return use;
}

// A fixture that owns what a test parses and compiles. Parse keeps a reference to each value and
// Program keeps each compiled program, so tests release nothing themselves; TearDown gives
// everything back and compares the pools with the count from SetUp.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    SetCurrentNumberFormatWord(0);
    InstallEqwServices();
    // Counted after the services are installed, so blocks they take belong to the baseline and are
    // not reported as left behind.
    pools_ = PoolUse();
  }
  void TearDown() override {
    // Programs and held values must both be gone before the pools are counted, or their own blocks
    // would show up as a leak.
    for (IaProgram& p : programs_) ReleaseIaProgram(&p);
    programs_.clear();
    for (CalcValue* v : held_) ValueRelease(v);
    EXPECT_EQ(PoolUse(), pools_) << "pool blocks left behind";
  }
  const CalcValue* Parse(const std::u16string& text) {
    texts_.push_back(text);
    const char16_t* at = nullptr;
    CalcValue* v = ParseText(texts_.back().c_str(), &at, nullptr, KnownNames, nullptr, PARSE_ALGEBRAIC);
    EXPECT_TRUE(v && !ValueIsError(v)) << std::string(text.begin(), text.end());
    // This is the fixture's own reference; TearDown drops it through held_.
    ValueAddRef(v);
    held_.push_back(v);
    return v;
  }
  IaProgram* Program(const std::u16string& text, int degrees = 0) {
    // A deque does not move its elements when it grows at the end, so program pointers handed out
    // earlier in a test stay valid.
    programs_.emplace_back();
    IaProgram* p = NewIaProgram(&programs_.back(), Parse(text), degrees);
    EXPECT_NE(p, nullptr);
    return p;
  }
  static std::vector<uint16_t> Words(const IaProgram* p) {
    return std::vector<uint16_t>(p->code.code, p->code.code + p->code.codeLength);
  }
  static int32_t Evaluate(IaProgram* p, double x0, double x1, double y0, double y1) {
    // Both intervals must be in place before the program runs, because the evaluation takes no
    // coordinates of its own.
    SetXInterval(p, &x0, &x1);
    SetYInterval(p, &y0, &y1);
    return EvaluateIntervalProgram(p);
  }

  std::vector<uint32_t> pools_;
  std::vector<std::u16string> texts_;
  std::vector<CalcValue*> held_;
  std::deque<IaProgram> programs_;
};

}  // namespace implicittest
