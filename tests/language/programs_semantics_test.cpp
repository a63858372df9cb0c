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
  if (row.key == "pressed") {
    std::atomic<bool> done{false};
    std::thread presser([&done] {
      while (!done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        MarkKeyHeld(KEY_ON);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        MarkKeyReleased(KEY_ON);
      }
    });
    std::string result = ToUtf8(RunLanguageLine(line));
    done = true;
    presser.join();
    MarkKeyReleased(KEY_ON);
    ClearBreakFlag();
    return result;
  }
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
