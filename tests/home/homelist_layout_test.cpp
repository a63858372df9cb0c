// The group layout of the history list against an independent transcription of its rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/memory.h"
#include "home/historyaccess.h"
#include "home_fixture.h"
#include "tests/support/oracle.h"

namespace {

using HomeScreen::CHomeList;
using HomeScreen::HomeLine;

// A list over a fixed group: the lines' sizes are given, so only the placement is computed.
class FixedList : public CHomeList {
 public:
  FixedList(Cbitmap* parent, int32_t levels) : CHomeList(parent, 0, 0, 320, 195), levels_(levels) {}
  int32_t ShowsLevels() override { return levels_; }
  // An index outside the ids gives null, so a group at the end of the list has no next entry to
  // read.
  uint32_t* EntryIdRef(int32_t i) override { return i >= 0 && i < int32_t(ids.size()) ? &ids[size_t(i)] : nullptr; }
  int32_t EntryCount() override { return int32_t(ids.size()); }
  std::vector<uint32_t> ids;
  int32_t levels_;
};

struct Line {
  // 1 is a result and 0 an input, as in the history ids.
  uint32_t kind;
  int32_t width, height;
};
struct Case {
  const char* what;
  int32_t levels;
  std::vector<Line> lines;  // newest first, one group
};

// 320 × 230 / 256 = 287: a result beside an input of width 100 may be 187 wide.
const Case CASES[] = {
    {"short result on the input's row", 0, {{1, 40, 12}, {0, 100, 12}}},
    {"result exactly at the limit", 0, {{1, 187, 12}, {0, 100, 12}}},
    {"result one pixel wider goes below", 0, {{1, 188, 12}, {0, 100, 12}}},
    {"two short results beside a tall input", 0, {{1, 30, 10}, {1, 30, 10}, {0, 80, 40}}},
    {"results beside a tall input end level with its bottom", 0, {{1, 30, 10}, {0, 80, 40}}},
    {"a second result no longer fits beside", 0, {{1, 30, 12}, {1, 30, 12}, {0, 80, 20}}},
    {"a lone result", 0, {{1, 50, 12}}},
    {"lone results stacked", 0, {{1, 50, 12}, {1, 400, 14}}},
    {"a wide input pushes its result below", 0, {{1, 20, 12}, {0, 300, 12}}},
    {"levels: input at 24, results below moved left by 24", 1, {{1, 188, 12}, {0, 100, 12}}},
    {"levels: a lone result", 1, {{1, 50, 12}}},
};

TEST_F(HomeTest, GroupLayoutMatchesTheTranscription) {
  std::string file = testsupport::TempCaseFile("home-layout");
  // The records are copied out before each list is deleted; afterwards only their numbers are
  // read.
  std::vector<std::vector<HomeLine>> got;
  {
    // The inner block closes the stream, so the whole file is written before the oracle opens it.
    std::ofstream out(file);
    for (const Case& c : CASES) {
      auto* fixed = new FixedList(desktop, c.levels);
      const int32_t n = int32_t(c.lines.size());
      for (int32_t i = 0; i < n; ++i) {
        // Every line gets the same group number, 7, which makes the case a single group.
        fixed->ids.push_back(PackHistoryId(c.lines[size_t(i)].kind, 0, 7));
        HomeLine& l = fixed->lines[i];
        l.width = c.lines[size_t(i)].width;
        l.height = uint16_t(c.lines[size_t(i)].height);
        // Marking the line as laid out makes LayoutGroup keep the given width and height instead
        // of measuring a text.
        l.flags = HomeScreen::LINE_LAID_OUT;
      }
      EXPECT_EQ(fixed->LayoutGroup(0), n) << c.what;
      got.emplace_back(fixed->lines, fixed->lines + n);
      // Each case is a header of content width, levels and line count, then one row per line. The
      // first case has levels 0 and count 2, followed by the rows "1 40 12" and "0 100 12".
      out << fixed->ContentWidth() << ' ' << c.levels << ' ' << n << '\n';
      for (const Line& l : c.lines) out << l.kind << ' ' << l.width << ' ' << l.height << '\n';
      // In a group of one line, the same record must carry both the first and the last mark.
      EXPECT_TRUE(fixed->lines[0].flags & HomeScreen::LINE_GROUP_FIRST);
      EXPECT_TRUE(fixed->lines[n - 1].flags & HomeScreen::LINE_GROUP_LAST);
      delete fixed;
    }
  }
  testsupport::OracleResult r = testsupport::RunOracle("tests/home/oracles/layout_group.py", file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  // The oracle answers in the order the cases were written, four numbers for each line, so both
  // loops must keep that order.
  for (size_t k = 0; k < std::size(CASES); ++k) {
    for (const HomeLine& l : got[k]) {
      int32_t x, y, lines, height;
      // Output that ends early stops the test here, before unread values are compared.
      ASSERT_TRUE(expected >> x >> y >> lines >> height);
      EXPECT_EQ(l.x, x) << CASES[k].what;
      EXPECT_EQ(l.y, y) << CASES[k].what;
      // The group's line count and height are stored in each of its records, so they are checked
      // on every line, not just the first.
      EXPECT_EQ(l.groupLines, lines) << CASES[k].what;
      EXPECT_EQ(l.groupHeight, height) << CASES[k].what;
    }
  }
  std::remove(file.c_str());
}

// Plain display measures each line's text at the font-size setting: the short result of "2+3"
// sits on the input's row, right-aligned.
TEST_F(HomeTest, PlainLinesAreMeasuredAndTheResultSitsBesideItsInput) {
  Enter(u"2+3");
  // The group has two lines, the result at index 0 and the input at 1.
  ASSERT_EQ(list->LayoutGroup(0), 2);
  const HomeLine& result = list->lines[0];
  const HomeLine& input = list->lines[1];
  EXPECT_EQ(input.x, 0);
  EXPECT_EQ(input.y, 0);
  EXPECT_GT(result.width, 0);
  // The result's right edge meets the window's: a width of 10 would put it at x 310.
  EXPECT_EQ(result.x, 320 - result.width);
  EXPECT_EQ(result.y, 0);
  EXPECT_EQ(result.height, input.height);
  // The result shares the input's row and so adds nothing to the group's height.
  EXPECT_EQ(input.groupHeight, input.height);
}

}  // namespace
