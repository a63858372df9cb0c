// The table of tests/language/programs/semantics.txt: lines typed on the home screen, in order,
// over semantics.prgm, each with its printed result. Side effects show through the trail the
// program keeps. A line marked "held:" runs with the ON key down from its start; one marked
// "pressed:" has the key pressed and released again and again until it ends.
#include "programs_support.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "core/keyboard/keystate.h"
#include "core/stringutil.h"
#include "runner/langrunner.h"

namespace langtest {
namespace {

struct SemanticsRow {
  std::string key;  // "", "held" or "pressed"
  std::string line;
  std::string result;
};

std::string TrimSpaces(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  size_t e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<SemanticsRow> SemanticsTable() {
  std::ifstream in(std::string(DEVICEFW_SOURCE_DIR) + "/tests/language/programs/semantics.txt");
  std::vector<SemanticsRow> rows;
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    size_t bar = row.find('|');
    SemanticsRow r{"", TrimSpaces(row.substr(0, bar)), TrimSpaces(row.substr(bar + 1))};
    size_t colon = r.line.find(':');
    if (colon != std::string::npos && (r.line.compare(0, colon, "held") == 0 || r.line.compare(0, colon, "pressed") == 0)) {
      r.key = r.line.substr(0, colon);
      r.line = TrimSpaces(r.line.substr(colon + 1));
    }
    rows.push_back(r);
  }
  return rows;
}

std::string RunRow(const SemanticsRow& row) {
  std::u16string line = FromUtf8(row.line);
  if (row.key == "held") {
    MarkKeyHeld(KEY_ON);
    std::string result = ToUtf8(RunLanguageLine(line));
    MarkKeyReleased(KEY_ON);
    return result;
  }
  if (row.key == "pressed") return WithOnKeyPresses([&line] { return ToUtf8(RunLanguageLine(line)); });
  return ToUtf8(RunLanguageLine(line));
}

class ProgramSemantics : public ProgramTest {};

TEST_F(ProgramSemantics, TableGivesTheRecordedResultsInOrder) {
  int32_t compiled = 0;
  AddProgram(u"semantics", ProgramFile("semantics.prgm"), 0, &compiled);
  ASSERT_EQ(compiled, 1) << "syntax error in line " << core_->hookArgument;
  core_->perTurnHook = nullptr;
  std::vector<SemanticsRow> rows = SemanticsTable();
  ASSERT_GE(rows.size(), 40u);
  for (const SemanticsRow& row : rows) {
    std::string got = RunRow(row);
    EXPECT_EQ(got, row.result) << (row.key.empty() ? "" : row.key + ": ") << row.line;
    // Whatever way a line ends, the entries bound while it ran are given back.
    EXPECT_EQ(GetValuePoolCounts().pool64InUse, start_.pool64InUse) << row.line;
    core_->userAbort = 0;
  }
}

}  // namespace
}  // namespace langtest

namespace langtest {
namespace {

// Heap requests of the value layer while line runs, with every 64-byte pool block taken first so
// that a bound entry would come from the heap and be counted.
uint64_t HeapRequestsOf(const char16_t* line, std::string* result) {
  uint64_t before = GetValuePoolCounts().heapRequests;
  *result = ToUtf8(RunLanguageLine(line));
  return GetValuePoolCounts().heapRequests - before;
}

TEST_F(ProgramSemantics, LoopTurnsAfterTheFirstAllocateNothing) {
  AddProgram(u"semantics", ProgramFile("semantics.prgm"));
  std::vector<void*> taken;
  for (uint64_t start = GetValuePoolCounts().heapRequests; GetValuePoolCounts().heapRequests == start;)
    taken.push_back(Alloc64());
  const struct {
    const char16_t* few;
    const char16_t* many;
    const char* fewResult;
    const char* manyResult;
  } loops[] = {{u"SUMFOR(2)", u"SUMFOR(2000)", "5", "2668667000"},
               {u"SUMWHILE(2)", u"SUMWHILE(2000)", "−2", "664999"},
               {u"SUMREPEAT(2)", u"SUMREPEAT(2000)", "3", "2001000"}};
  for (const auto& loop : loops) {
    std::string few, many;
    uint64_t fewRequests = HeapRequestsOf(loop.few, &few);
    EXPECT_EQ(HeapRequestsOf(loop.many, &many), fewRequests) << ToUtf8(loop.many);
    EXPECT_EQ(few, loop.fewResult);
    EXPECT_EQ(many, loop.manyResult);
    // The heap itself: the budget the short loop needs is enough for the long one.
    int64_t budget = 0;
    for (;; ++budget) {
      mirel::host::FailHeapAfter(budget);
      bool ran = ToUtf8(RunLanguageLine(loop.few)) == loop.fewResult;
      mirel::host::FailHeapAfter(-1);
      if (ran) break;
      ASSERT_LT(budget, 10000);
    }
    mirel::host::FailHeapAfter(budget);
    EXPECT_EQ(ToUtf8(RunLanguageLine(loop.many)), loop.manyResult) << "budget " << budget;
    mirel::host::FailHeapAfter(-1);
  }
  for (void* block : taken) Free64(block);
}

// A command (no control statement) that asks for its argument again and again, as MAKELIST asks
// for its items: the ON key stops it between two parts.
CalcValue* RunPartsForever(const CommandEntry*, CalcValue** args, int32_t count) {
  return RequestPart(args, count, args[0]);
}
const CommandEntry kPartsForever{u"PARTS", RunPartsForever, nullptr, 1, 1, 0, 0, 0, nullptr, 0, 0, 0, 0,
                                 0, 0, nullptr, nullptr, 0, 0, 0};

TEST_F(ProgramSemantics, OnKeyStopsACommandBetweenTwoParts) {
  CalcValue* call = Call(&kPartsForever, {Call(Op(u"+"), {Real(1), Real(2)})});
  CalcValue* r = WithOnKeyPresses([call] { return EvalTree(call); });
  EXPECT_TRUE(IsErrorCode(r, ERROR_INTERRUPTED));
  Drop(r);
  ValueDestroyIfUnused(call);
}

}  // namespace
}  // namespace langtest
