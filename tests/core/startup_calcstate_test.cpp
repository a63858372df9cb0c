// The core object at construction and its small services.
#include <cstring>
#include <memory>

#include "core/calcstate.h"
#include "core/currentsettings.h"
#include "core/persistentblock.h"
#include "numbers/containers.h"
#include "numbers/values.h"
#include "startup_fixture.h"
#include "tests/support/viewrows.h"

namespace coretest {
namespace {

using CoreObject = StartupTest;

TEST_F(CoreObject, ConstructionZeroesAllButTheDefaultsAndTaps) {
  auto core = std::make_unique<CalcState>();
  uint8_t block[PERSISTENT_BLOCK_BYTES], defaults[PERSISTENT_BLOCK_BYTES];
  // The blocks are compared as encoded images, since padding bytes inside the structs could differ
  // without meaning anything.
  EncodePersistentBlock(core->persistent, block);
  EncodePersistentBlock(DefaultPersistentBlock(), defaults);
  EXPECT_EQ(std::memcmp(block, defaults, PERSISTENT_BLOCK_BYTES), 0);
  EXPECT_EQ(core->loopDepth, 0);
  EXPECT_EQ(core->casContext, nullptr);
  EXPECT_EQ(core->ans, nullptr);
  EXPECT_EQ(core->menuBar, nullptr);  // no window system installed
  EXPECT_EQ(core->entryLine, nullptr);
  EXPECT_EQ(core->terminal, nullptr);
  for (CalcValue* v : core->valueTable) EXPECT_EQ(v, nullptr);
  for (CalcValue* v : core->matrices) EXPECT_EQ(v, nullptr);
  EXPECT_EQ(core->textBuffer[0], 0);
  EXPECT_EQ(core->pendingExamBlock[0], 0);  // its in-force byte
  for (const IndicatorGenerator& g : core->indicators) {
    EXPECT_EQ(g.state, 0u);
    EXPECT_EQ(g.taps[0], 31);  // every generator feeds back from its top bit
    // Taps are bit numbers with 31 as the top bit, so 32 or more would name no bit.
    for (uint8_t t : g.taps) EXPECT_LT(t, 32);
  }
  EXPECT_NE(std::memcmp(core->indicators[0].taps, core->indicators[1].taps, 4), 0);
  EXPECT_EQ(sizeof core->textBuffer / sizeof core->textBuffer[0], 34u);
  EXPECT_EQ(sizeof core->examBlock, 176u);
}

TEST_F(CoreObject, TheCurrentLanguageFollowsTheCore) {
  auto core = std::make_unique<CalcState>();
  core->persistent.language = 4;
  core->persistent.numberFormatWord = 0x30;
  // gCalcState is not set by this test yet, so the language and format word arrive through this
  // call alone.
  CalcState::PublishSettings(core.get());
  EXPECT_EQ(CurrentLanguage(), 4u);
  EXPECT_EQ(CurrentNumberFormatWord(), 0x30u);
  // From here the setters write through to the core's own block as well.
  gCalcState = core.get();
  SetCurrentLanguage(3);
  SetCurrentNumberFormatWord(0);
  EXPECT_EQ(core->persistent.language, 3);
  EXPECT_EQ(core->persistent.numberFormatWord, 0u);
  // Cleared before the core is destroyed at the end of the test; otherwise the next setter would
  // write through a dangling pointer.
  gCalcState = nullptr;
  SetCurrentLanguage(1);
}

TEST_F(CoreObject, StatisticsWordBitAndField) {
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  // The field sits in bits 1 to 3 and the flag is bit 0. Field 5 gives 5 << 1 = 0xA, 8 loses its
  // only bit and gives 0, and -1 fills all three bits: 0x11 becomes 0x1F. Bits outside the field
  // stay as they were.
  struct Case {
    uint32_t word;
    int32_t field;
    uint32_t after;
    int32_t flag;
  } cases[] = {
      {0xFFFFFFFF, 0, 0xFFFFFFF1, 1}, {0, 5, 0xA, 0}, {0, 8, 0, 0}, {0, 15, 0xE, 0}, {0x11, -1, 0x1F, 1},
  };
  for (const Case& c : cases) {
    core->persistent.statsWord = c.word;
    SetStatsSettingsField(c.field);
    EXPECT_EQ(core->persistent.statsWord, c.after) << c.field;
    EXPECT_EQ(StatsSettingsFlag(), c.flag);
  }
  gCalcState = nullptr;
  // Without a core the flag reads as 0.
  EXPECT_EQ(StatsSettingsFlag(), 0);
  SetStatsSettingsField(3);  // no core: nothing to change
}

TEST_F(CoreObject, ClearHistoryReleasesOnlyTheCountedSlots) {
  auto core = std::make_unique<CalcState>();
  // Taken before any value is made, so that equal counts at the end prove the values were freed
  // and not just dropped from their slots.
  ValuePoolCounts before = GetValuePoolCounts();
  auto hold = [](CalcValue** slot) {
    *slot = NewString(3);
    // Gives the slot a reference of its own, which ClearHistory has to release.
    ValueAddRef(*slot);
  };
  for (int i = 0; i < 3; ++i) hold(&core->valueTable[VALUE_SLOT_HOME_HISTORY + i]);
  for (int i = 0; i < 2; ++i) hold(&core->valueTable[VALUE_SLOT_RPN_HISTORY + i]);
  // ClearHistory goes by these counts, not by looking for filled slots, so they must match what
  // was stored above.
  core->persistent.homeHistoryCount = 3;
  core->persistent.rpnHistoryCount = 2;
  // 1 selects the RPN history and 0 the home history; clearing one leaves the other alone.
  CalcState::ClearHistory(core.get(), 1);
  EXPECT_EQ(core->persistent.rpnHistoryCount, 0);
  EXPECT_EQ(core->valueTable[VALUE_SLOT_RPN_HISTORY], nullptr);
  EXPECT_NE(core->valueTable[VALUE_SLOT_HOME_HISTORY], nullptr);
  CalcState::ClearHistory(core.get(), 0);
  EXPECT_EQ(core->persistent.homeHistoryCount, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(core->valueTable[VALUE_SLOT_HOME_HISTORY + i], nullptr);
  EXPECT_EQ(GetValuePoolCounts().heapValues, before.heapValues);
  EXPECT_EQ(GetValuePoolCounts().pool16InUse, before.pool16InUse);
  // A count beyond the slots is bounded by them.
  core->persistent.homeHistoryCount = 100000;
  // The slots are already empty here, so this checks that a huge count neither runs past the table
  // nor survives the call.
  CalcState::ClearHistory(core.get(), 0);
  EXPECT_EQ(core->persistent.homeHistoryCount, 0);
}

TEST_F(CoreObject, RpnEntryIsActiveOnlyInRpnModeOutsideTheEditors) {
  auto core = std::make_unique<CalcState>();
  // Entry is active with entry bits 2, busy 0 and a view code other than 10 and 12. Code 11
  // between them is allowed, so the test is not for a range.
  struct Case {
    uint32_t entryBits;
    uint8_t busy;
    int32_t viewCode;  // −2: no current view
    int32_t active;
  } cases[] = {
      {2, 0, -2, 1}, {2, 0, 0, 1},  {2, 0, 11, 1}, {2, 0, 10, 0}, {2, 0, 12, 0},
      {2, 1, 0, 0},  {1, 0, 0, 0},  {0, 0, 0, 0},  {3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    AppViewEntry view = testviews::Row(0, c.viewCode, false);
    // Only the entry bits are replaced; the other flags keep their defaults.
    core->persistent.flags = (DefaultPersistentBlock().flags & ~FLAGS_ENTRY_MASK) | c.entryBits << FLAGS_ENTRY_SHIFT;
    core->byte19 = c.busy;
    core->viewAction = c.viewCode == -2 ? nullptr : &view;
    EXPECT_EQ(CalcState::IsRpnEntryActive(core.get()), c.active) << c.entryBits << " " << int(c.busy) << " " << c.viewCode;
  }
  // The last case left this pointing at a view local to the loop, which no longer exists.
  core->viewAction = nullptr;
}

}  // namespace
}  // namespace coretest
