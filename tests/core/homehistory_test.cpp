// The two value lists of the core object: packed ids, storing with the oldest dropped, deleting an
// entry and the entry numbering that survives clearing and a second start.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/calcstate.h"
#include "core/homehistory.h"
#include "numbers/containers.h"
#include "numbers/values.h"
#include "tests/support/oracle.h"

namespace {

// Values in the pools and on the heap.
uint32_t LiveValues() {
  ValuePoolCounts c = GetValuePoolCounts();
  return c.pool16InUse + c.pool64InUse + c.heapValues;
}

// Held once by the test; the list adds its own reference.
CalcValue* Text() {
  CalcValue* v = NewString(1);
  ValueAddRef(v);
  return v;
}

TEST(HistoryId, PackTable) {
  // Values worked out by hand: kind in bit 0, form in bits 1-2, number from bit 19.
  struct Case {
    uint32_t kind, form, number, id;
  } cases[] = {
      {0, 0, 0, 0x00000000}, {1, 0, 0, 0x00000001}, {0, 1, 0, 0x00000002}, {1, 2, 0, 0x00000005},
      {0, 3, 0, 0x00000006}, {1, 3, 8191, 0xFFF80007}, {0, 0, 8191, 0xFFF80000}, {1, 1, 5, 0x00280003},
      {0, 7, 8192, 0x00000006},  // form and number keep their own bits only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackHistoryId(c.kind, c.form, c.number), c.id) << c.kind << " " << c.form << " " << c.number;
    EXPECT_EQ(HistoryNumber(c.id), c.number & HISTORY_NUMBER_MASK);
  }
}

class HistoryLists : public ::testing::Test {
 protected:
  void SetUp() override {
    core_ = std::make_unique<CalcState>();
    before_ = LiveValues();
  }
  void TearDown() override {
    CalcState::ClearHistory(core_.get(), 0);
    CalcState::ClearHistory(core_.get(), 1);
    EXPECT_EQ(LiveValues(), before_) << "values left behind";
  }
  // Stores a fresh value with the id; the list holds the only reference afterwards.
  CalcValue* Add(HistoryId id, int32_t list) {
    CalcValue* v = Text();
    CalcState::AddHistoryEntry(core_.get(), v, id, list);
    ValueRelease(v);
    return v;
  }
  std::unique_ptr<CalcState> core_;
  uint32_t before_ = 0;
};

TEST_F(HistoryLists, NewestFirstScrollClearedOldestDroppedAt129) {
  for (int list : {HISTORY_LIST_HOME, HISTORY_LIST_RPN}) {
    SCOPED_TRACE(list);
    HistoryList h = CalcState::History(core_.get(), list);
    CalcValue* first = Add(PackHistoryId(0, 1, 0) | 0x7FFF8u, list);
    EXPECT_EQ(h.ids[0], PackHistoryId(0, 1, 0));  // bits 3-18 cleared
    EXPECT_EQ(h.values[0], first);
    for (uint32_t n = 1; n < 128; ++n) Add(PackHistoryId(0, 0, n), list);
    EXPECT_EQ(*h.count, 128);
    EXPECT_EQ(h.values[127], first);
    const uint32_t full = LiveValues();
    CalcValue* newest = Add(PackHistoryId(1, 0, 128), list);
    // The 129th releases the oldest: one value made, one gone.
    EXPECT_EQ(LiveValues(), full);
    EXPECT_EQ(*h.count, 128);
    EXPECT_EQ(h.values[0], newest);
    EXPECT_EQ(HistoryNumber(h.ids[0]), 128u);
    EXPECT_EQ(HistoryNumber(h.ids[127]), 1u);
  }
  EXPECT_EQ(core_->persistent.homeHistoryCount, 128);
  EXPECT_EQ(core_->persistent.rpnHistoryIds[0], PackHistoryId(1, 0, 128));
  EXPECT_EQ(core_->valueTable[VALUE_SLOT_RPN_HISTORY], CalcState::History(core_.get(), 1).values[0]);
}

TEST_F(HistoryLists, DeletingAnEntryMovesTheOlderOnesUp) {
  CalcValue* v[4];
  for (uint32_t n = 0; n < 4; ++n) v[n] = Add(PackHistoryId(0, 0, n), 0);  // v[3] newest, at 0
  HistoryList h = CalcState::History(core_.get(), 0);
  EXPECT_EQ(CalcState::DeleteHistoryEntry(core_.get(), 0, 4), 0);  // i = count: nothing
  EXPECT_EQ(CalcState::DeleteHistoryEntry(core_.get(), 0, -1), 0);
  EXPECT_EQ(*h.count, 4);
  const uint32_t live = LiveValues();
  EXPECT_EQ(CalcState::DeleteHistoryEntry(core_.get(), 0, 1), 1);
  EXPECT_EQ(LiveValues(), live - 1);
  EXPECT_EQ(*h.count, 3);
  EXPECT_EQ(h.values[0], v[3]);
  EXPECT_EQ(h.values[1], v[1]);
  EXPECT_EQ(h.values[2], v[0]);
  EXPECT_EQ(h.values[3], nullptr);
  EXPECT_EQ(HistoryNumber(h.ids[1]), 1u);
  EXPECT_EQ(HistoryNumber(h.ids[2]), 0u);
}

TEST_F(HistoryLists, NumberingTakesTheLargestOnceAndSurvivesClearing) {
  // An empty history starts at 0.
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 0), 0u);
  Add(PackHistoryId(0, 0, 0), 0);
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 0), 1u);
  CalcState::ClearHistory(core_.get(), 0);
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 0), 2u);  // no restart
  // A second start over a stored list continues from its largest number, once.
  core_->historyCounters[1] = -1;
  Add(PackHistoryId(1, 0, 40), 1);
  Add(PackHistoryId(1, 0, 7), 1);
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 1), 41u);
  Add(PackHistoryId(1, 0, 900), 1);
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 1), 42u);
  // Numbers are 13 bits: 8191 is followed by 0.
  core_->historyCounters[0] = 8190;
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 0), 8191u);
  EXPECT_EQ(CalcState::NextHistoryNumber(core_.get(), 0), 0u);
}

// A long run of stores, deletions, clearings, numbers and restarts, against the model of the lists
// in history_model.py: every answer, every released value and each list after every operation.
TEST_F(HistoryLists, AgreeWithTheModelOfTheLists) {
  std::ostringstream ops;
  uint32_t seed = 12345;
  auto random = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int tag = 0;
  for (int step = 0; step < 700; ++step) {
    const uint32_t l = random(2), what = random(100);
    if (what < 70) {
      // Numbers near both ends, any form, sometimes a scroll offset.
      const uint32_t number = random(4) == 0 ? 8180 + random(12) : random(300);
      const uint32_t scroll = random(3) == 0 ? random(0x10000) << 3 : 0;
      ops << "add " << l << " " << (PackHistoryId(random(2), random(4), number) | scroll) << " v" << tag++ << "\n";
    } else if (what < 85) {
      ops << "del " << l << " " << int(random(140)) - 4 << "\n";
    } else if (what < 95) {
      ops << "next " << l << "\n";
    } else if (what < 98) {
      ops << "clear " << l << "\n";
    } else {
      ops << "restart\n";
    }
  }
  const std::string file = testsupport::TempCaseFile("history-model");
  std::ofstream(file) << ops.str();

  std::map<const CalcValue*, std::string> tags;
  std::vector<CalcValue*> held;  // one reference each until the end
  std::ostringstream ours;
  std::istringstream in(ops.str());
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string op;
    int32_t l = 0;
    w >> op;
    if (op == "restart") {
      core_->historyCounters[0] = core_->historyCounters[1] = -1;
      ours << "restart\n";
      continue;
    }
    w >> l;
    // The values the list holds now: a release drops one of them to the test's own reference.
    HistoryList h = CalcState::History(core_.get(), l);
    std::vector<CalcValue*> before(h.values, h.values + h.Size());
    int64_t answer = 0;
    if (op == "add") {
      uint32_t id = 0;
      std::string name;
      w >> id >> name;
      CalcValue* v = Text();
      held.push_back(v);
      tags[v] = name;
      answer = CalcState::AddHistoryEntry(core_.get(), v, id, l);
    } else if (op == "del") {
      int32_t i = 0;
      w >> i;
      answer = CalcState::DeleteHistoryEntry(core_.get(), l, i);
    } else if (op == "clear") {
      CalcState::ClearHistory(core_.get(), l);
      answer = 1;
    } else {
      answer = CalcState::NextHistoryNumber(core_.get(), l);
    }
    // Released from the oldest position first, as the model lists them.
    for (auto it = before.rbegin(); it != before.rend(); ++it)
      if ((*it)->refCount == 1) ours << "released " << tags[*it] << "\n";
    ours << line << " -> " << answer << " | " << h.Size() << " ";
    for (int32_t i = 0; i < h.Size(); ++i) ours << (i ? " " : "") << std::hex << h.ids[i] << std::dec << ":" << tags[h.values[i]];
    ours << "\n";
    // A released value leaves the list for good: drop the test's reference to it too.
    for (CalcValue*& v : held)
      if (v && v->refCount == 1) {
        ValueRelease(v);
        v = nullptr;
      }
  }
  auto model = testsupport::RunOracle("tests/core/oracles/history_model.py", file);
  std::remove(file.c_str());
  ASSERT_EQ(model.exitCode, 0) << model.output;
  std::istringstream a(ours.str()), b(model.output);
  int n = 0;
  for (std::string x, y; std::getline(b, y);) {
    ASSERT_TRUE(bool(std::getline(a, x))) << "ours ends before line " << n;
    ASSERT_EQ(x, y) << "line " << n;
    ++n;
  }
  EXPECT_GT(n, 700);
  for (CalcValue* v : held)
    if (v) ValueRelease(v);  // still in a list: the lists keep theirs until the teardown
}

}  // namespace
