// The Sequence definitions through whole language lines: U1 … U0 stored and recalled, the
// analysis of which recurrences can be evaluated, the term cache and its windows, and the terms
// against a Python decimal oracle.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/equationtemplate.h"
#include "apps/graphing/sequence/sequenceanalysis.h"
#include "apps/graphing/sequence/sequenceapp.h"
#include "apps/graphing/sequence/sequencecache.h"
#include "apps/graphing/sequence/sequencevariables.h"
#include "appvars_fixture.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"

namespace appvarstest {
namespace {

using namespace sequenceapp;

std::u16string Narrow16(int n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

class SequenceVariables : public AppVarsTest {
 protected:
  void SetUp() override {
    AppVarsTest::SetUp();
    InstallSequenceApp();
    app_ = MakeCurrent(u"Sequence");
  }
  // The definitions the app holds are given back first, so that what is left over is a leak.
  void TearDown() override {
    ClearAll();
    AppVarsTest::TearDown();
  }
  void ClearAll() {
    for (int k = 0; k < 10; ++k)
      for (int e = 0; e < 3; ++e) ClearEntry(app_, k, e);
  }
  uint8_t Flags(int32_t k) const {
    return static_cast<const uint8_t*>(CAppInstance::State(app_))[SEQUENCE_FLAG_BYTES + k];
  }
  bool Checked(int32_t k) const { return StateWordAt(CAppInstance::State(app_), EQ_CHECK_WORD) >> k & 1; }
  SequenceCache* Cache() const { return CacheOf(CAppInstance::StateForWrite(app_), false); }
  static std::string Line(const std::u16string& line) { return Narrow(Run(line)); }
  CAppInstance* app_ = nullptr;
};

TEST_F(SequenceVariables, StoreAndRecall) {
  RunCases({
      {u"U1:={\"2*U1(N-1)\",1}", u"{\"2*U1(N-1)\",1}"},
      {u"U1(10)", u"512"},
      {u"U1(COLOR)", u"#FF:24h"},
      {u"U1(COLOR):=#FF0000h", u"#FF0000h"},
      {u"U1(COLOR)", u"#FF0000:24h"},
      {u"U1(3):=1", u"error 24"},
      {u"U2(N):=\"N^2\"", u"\"N^2\""},
      {u"U2(1):=3", u"3"},
      {u"U2(5):=7", u"error 24"},
      {u"U2(5)", u"25"},
      {u"U2(0)", u"error 24"},
      {u"U2(40000)", u"error 24"},
      {u"U2(2.5)", u"error 24"},
      {u"U2(32767)", u"1073676289"},
      {u"U2(32768)", u"error 24"},
      {u"U3(4)", u"error 63"},
      {u"U3", u"error 63"},
      {u"U3:={1,2,3,4}", u"error 24"},
      {u"U2:=\"N^^2\"", u"error 24"},
      {u"U2(6)", u"36"},
      {u"U2", u"N^2"},
  });
}

TEST_F(SequenceVariables, EveryStoreEmptiesTheCache) {
  Run(u"U1:=\"N^2\"");
  Run(u"U1(7)");
  ASSERT_NE(Cache(), nullptr);
  for (const char16_t* line : {u"U2:=\"N+1\"", u"U1(1):=5", u"U3:={\"N\"}"}) {
    Run(u"U1(7)");
    ASSERT_NE(Cache(), nullptr);
    Run(line);
    EXPECT_EQ(Cache(), nullptr) << Narrow(line);
  }
  // A refused store changes nothing.
  Run(u"U1(7)");
  Run(u"U1:=\"N^^2\"");
  EXPECT_NE(Cache(), nullptr);
}

struct AnalysisCase {
  std::vector<std::u16string> lines;
  int32_t k;
  uint8_t flags;
};

TEST_F(SequenceVariables, AnalysisDecidesDepthAndEvaluability) {
  const std::vector<AnalysisCase> cases = {
      {{u"U1:=\"N^2\""}, 0, 0x03},
      {{u"U1:={\"U1(N-1)+1\",1}"}, 0, 0x07},
      {{u"U1:=\"U1(N-1)+1\""}, 0, 0x06},  // no U(1): not evaluable
      {{u"U1:={\"U1(N-1)+U1(N-2)\",1}"}, 0, 0x0A},
      {{u"U1:={\"U1(N-1)+U1(N-2)\",1,1}"}, 0, 0x0B},
      {{u"U1:=\"U1(N+1)\""}, 0, 0x08},
      {{u"U1:=\"U1(2*N)\""}, 0, 0x08},
      {{u"U1:=\"U1(N,2)\""}, 0, 0x08},
      {{u"U1:=\"N^2\"", u"U2:=\"U1(N)*2\""}, 1, 0x03},
      {{u"U1:=\"N^2\"", u"U2:=\"U1(N)*2\""}, 0, 0x03},
      // References at offset 0 that come back to their sequence.
      {{u"U1:=\"U1(N)+1\""}, 0, 0x08},
      {{u"U1:=\"U2(N)\"", u"U2:=\"U1(N)\""}, 0, 0x08},
      {{u"U1:=\"U2(N)\"", u"U2:=\"U1(N)\""}, 1, 0x08},
      // A reference to an invalid sequence leaves the referrer as it is.
      {{u"U1:=\"U1(N+1)\"", u"U2:=\"U1(N)+1\""}, 1, 0x03},
      // A recurrence on another sequence's earlier term makes that one a recurrence.
      {{u"U1:={\"U2(N-1)\",1}", u"U2:=\"U1(N)\""}, 0, 0x07},
      // … and the loop back raises the other one's depth as well: it needs its U(1) too.
      {{u"U1:={\"U2(N-1)\",1}", u"U2:=\"U1(N)\""}, 1, 0x06},
  };
  for (const AnalysisCase& c : cases) {
    ClearAll();
    for (const std::u16string& line : c.lines) Run(line);
    Run(u"CHECK(1)");
    Run(u"CHECK(2)");
    std::string what;
    for (const auto& l : c.lines) what += Narrow(l) + " ";
    EXPECT_EQ(int(Flags(c.k)), int(c.flags)) << what << "U" << c.k + 1;
    EXPECT_EQ(Checked(c.k), (c.flags & SEQUENCE_EVALUABLE) != 0) << what;
  }
}

TEST_F(SequenceVariables, AResolvedRecurrenceEvaluates) {
  RunCases({
      {u"U1:={\"U2(N-1)\",1}", u"{\"U2(N-1)\",1}"},
      {u"U2:={\"U1(N)+1\",2}", u"{\"U1(N)+1\",2}"},
      {u"U1(5)", u"5"},
      {u"U2(5)", u"6"},
  });
}

TEST_F(SequenceVariables, LaterTermsGoOnFromTheLastCachedOne) {
  Run(u"U1:={\"2*U1(N-1)\",1}");
  ASSERT_EQ(Line(u"U1(10)"), "512");
  // Terms 10 and 5 replaced behind the cache's back: U1(12) computes only terms 11 and 12, from
  // the cached term 10.
  void* state = CAppInstance::StateForWrite(app_);
  ASSERT_TRUE(StoreCachedTerm(state, 0, 10, IntToBcdValue(3)));
  ASSERT_TRUE(StoreCachedTerm(state, 0, 5, IntToBcdValue(999)));
  EXPECT_EQ(Line(u"U1(12)"), "12");
  EXPECT_EQ(Line(u"U1(5)"), "999");
  EXPECT_EQ(LastCachedIndex(Cache(), 0), 12);
  BcdReal x;
  ASSERT_TRUE(CachedTerm(Cache(), 0, 11, &x));
  EXPECT_EQ(BcdToInt(&x), 6);
}

// Run once more by CTest under a 256 KB stack: the iteration stays on the interpreter's frames.
TEST_F(SequenceVariables, DeepRecurrence) {
  Run(u"U1:={\"U1(N-1)+1\",1}");
  EXPECT_EQ(Line(u"U1(30000)"), "30000");
  EXPECT_EQ(Line(u"U1(29990)"), "29990");  // cached
  EXPECT_EQ(Line(u"U1(5)"), "5");          // below the window: from the start again
}

// A block from outside may claim any flag byte: a definition that needs itself ends with an error.
TEST_F(SequenceVariables, FlagBytesThatLieEndInAnError) {
  struct Case {
    const char16_t* store;
    uint8_t flags;
    const char16_t* line;
    const char* answer;
  };
  const Case cases[] = {
      {u"U1:=\"U1(N)+1\"", 0x03, u"U1(3)", "error 24"},        // claimed explicit
      {u"U1:=\"U1(N-1)+1\"", 0x03, u"U1(3)", "error 24"},      // down to U1(0)
      {u"U1:={\"U1(N+1)\",1}", 0x07, u"U1(3)", "error 24"},    // a recurrence that looks ahead
      {u"U1:={\"U1(N-1)+1\",1,2}", 0x0F, u"U1(3)", "3"},        // depth 3 is taken as 2
      {u"U1:={\"4\",1,\"U1(2)\"}", 0x08, u"U1(2)", "error 24"},     // a first term that needs itself
      {u"U1:={\"4\",\"U1(2)\",\"U1(1)\"}", 0x08, u"U1(1)", "error 24"},  // two that need each other
  };
  for (const Case& c : cases) {
    ClearAll();
    Run(c.store);
    static_cast<uint8_t*>(CAppInstance::StateForWrite(app_))[SEQUENCE_FLAG_BYTES] = c.flags;
    EXPECT_EQ(Line(c.line), c.answer) << Narrow(c.store);
  }
}

TEST_F(SequenceVariables, RowsShareTheCache) {
  const char16_t* lines[4] = {u"U1:=\"N\"", u"U2:=\"2*N\"", u"U3:=\"3*N\"", u"U4:=\"4*N\""};
  for (const char16_t* l : lines) Run(l);
  for (int k = 0; k < 4; ++k)
    for (int n = 1; n <= 60; ++n) Run(u"U" + std::u16string(1, char16_t(u'1' + k)) + u"(" + Narrow16(n) + u")");
  SequenceCache* cache = Cache();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->rowsInUse, 4);
  EXPECT_EQ(cache->rowCapacity, 50);
  // The first three rows were compacted to their first 50 terms; the fourth slid on to its last 50.
  for (uint32_t k = 0; k < 4; ++k) {
    const int32_t first = k < 3 ? 1 : 11;
    EXPECT_EQ(cache->firstIndex[k], first) << k;
    EXPECT_EQ(LastCachedIndex(cache, k), first + 49) << k;
    BcdReal x;
    ASSERT_TRUE(CachedTerm(cache, k, first, &x));
    EXPECT_EQ(BcdToInt(&x), int32_t(k + 1) * first);
  }
}

TEST_F(SequenceVariables, WindowsSlideBothWays) {
  void* state = CAppInstance::StateForWrite(app_);
  Run(u"U1:=\"N\"");
  state = CAppInstance::StateForWrite(app_);
  ASSERT_TRUE(StoreCachedTerm(state, 0, 100, IntToBcdValue(100)));
  SequenceCache* cache = Cache();
  // Beyond the window of 200 from 1: 100 is inside, 250 moves the window up so that it ends there.
  EXPECT_EQ(cache->firstIndex[0], 1);
  ASSERT_TRUE(StoreCachedTerm(state, 0, 250, IntToBcdValue(250)));
  EXPECT_EQ(cache->firstIndex[0], 51);
  BcdReal x;
  EXPECT_TRUE(CachedTerm(cache, 0, 100, &x));
  // Below it: the window begins at the new term, and what moved past its end is gone.
  ASSERT_TRUE(StoreCachedTerm(state, 0, 20, IntToBcdValue(20)));
  EXPECT_EQ(cache->firstIndex[0], 20);
  EXPECT_TRUE(CachedTerm(cache, 0, 100, &x));
  EXPECT_FALSE(CachedTerm(cache, 0, 250, &x));
  EXPECT_EQ(LastCachedIndex(cache, 0), 100);
  EXPECT_FALSE(StoreCachedTerm(state, 0, 0, IntToBcdValue(0)));
  EXPECT_FALSE(StoreCachedTerm(state, 0, 32768, IntToBcdValue(0)));
}

TEST_F(SequenceVariables, ValueAtReadsTheCheckedSequences) {
  Run(u"U1:=\"N^2\"");
  Run(u"U3:={\"U3(N-1)+1\",1}");
  Run(u"CHECK(3)");
  BcdReal x;
  SequenceValueAt(&x, 0, bcdtest::Num("2.7"));  // the first checked: U3
  EXPECT_EQ(BcdToInt(&x), 2);
  Run(u"CHECK(1)");
  SequenceValueAt(&x, 0, bcdtest::Num("7"));
  EXPECT_EQ(BcdToInt(&x), 49);
  SequenceValueAt(&x, 1, bcdtest::Num("9"));
  EXPECT_EQ(BcdToInt(&x), 9);
  for (const char* n : {"0", "70000", "-3"}) {
    SequenceValueAt(&x, 0, bcdtest::Num(n));
    EXPECT_TRUE(BcdIsUndefined(&x)) << n;
  }
  SequenceValueAt(&x, 2, bcdtest::Num("3"));  // no third checked sequence
  EXPECT_TRUE(BcdIsUndefined(&x));
  // A cached term is answered without evaluating: one planted in the cache comes back.
  ASSERT_TRUE(StoreCachedTerm(CAppInstance::StateForWrite(app_), 0, 8, IntToBcdValue(5)));
  SequenceValueAt(&x, 0, bcdtest::Num("8"));
  EXPECT_EQ(BcdToInt(&x), 5);
}

TEST_F(SequenceVariables, TermsAgreeWithTheOracle) {
  const std::string file = testsupport::TempCaseFile("sequence-terms");
  {
    std::ofstream out(file);
    out << "U1 halve 0 12\nU2 double 1 30\nU3 fib 1 50\nU4 power 0 15\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/graphing/oracles/sequence_terms.py", file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  Run(u"U1:={\"0.5*U1(N-1)+1\",0}");
  Run(u"U2:={\"2*U2(N-1)\",1}");
  Run(u"U3:={\"U3(N-1)+U3(N-2)\",1,1}");
  Run(u"U4:=\"0.9^N\"");
  std::istringstream in(r.output);
  std::string name, value;
  int n = 0, lines = 0;
  while (in >> name >> n >> value) {
    ++lines;
    std::u16string line(name.begin(), name.end());
    EXPECT_EQ(Line(line + u"(" + Narrow16(n) + u")"), value) << name << "(" << n << ")";
  }
  EXPECT_EQ(lines, 12 + 30 + 50 + 15);
}

}  // namespace
}  // namespace appvarstest
