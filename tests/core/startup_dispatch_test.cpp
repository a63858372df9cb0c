// The entry's launch codes and the keys held at power-on.
#include <cstdint>
#include <memory>
#include <string>

#include "core/AppMain.h"
#include "core/calcstate.h"
#include "core/keyboard/keystate.h"
#include "core/startup/startup.h"
#include "startup_fixture.h"

namespace coretest {
namespace {

using Dispatch = StartupTest;

bool FrameBufferUntouched() {
  const uint16_t* p = mirel::host::FrameBuffer();
  for (int i = 0; i < mirel::host::SCREEN_WIDTH * mirel::host::SCREEN_HEIGHT; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST_F(Dispatch, ALaunchCodeAnswersWithoutStartingTheCalculator) {
  struct Case {
    uint32_t launchCode;
    int result;
  } cases[] = {{5, 3}, {1, 4}, {2, 4}, {6, 4}, {0xFFFFFFFF, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launchCode);
    mirel::host::SetTrace(true);
    ClearKeyMask();
    // Held keys given with the launch code are not marked either.
    EXPECT_EQ(AppMainDispatch(c.launchCode, 0, 0x00B1), c.result);
    EXPECT_EQ(GetKeyMask(), 0u);

    mirel::host::SetLaunchCode(c.launchCode);
    mirel::host::SetHeldKeys(0x00B1, 0);
    mirel::host::AppMainArguments args;
    mirel::host::BuildAppMainArguments(&args);
    EXPECT_EQ(AppMain(args.argc, args.argv), c.result);
    mirel::host::SetTrace(false);

    EXPECT_FALSE(mirel::host::DisplayStarted());
    EXPECT_TRUE(FrameBufferUntouched());
    EXPECT_EQ(gCalcState, nullptr);
    EXPECT_EQ(GetKeyMask(), 0u);
    std::string log = Log();
    EXPECT_EQ(log.find("thread create"), std::string::npos) << log;  // no timer thread, no pump
    EXPECT_EQ(log.find("profile"), std::string::npos) << log;        // PBITS is not touched
    EXPECT_EQ(AppResourceData().stream, 0);                          // closed again
  }
}

TEST_F(Dispatch, HeldKeysFromTheEntryArguments) {
  struct Case {
    uint32_t held;
    uint64_t mask;
  } cases[] = {
      {0x00000000, 0},
      {0x000000B1, 1ull << 0},                  // 177 → key 0; the high half 0 marks nothing
      {0x00B10000, 1ull << 0},                  // the same code in the high half
      {0x0000E047, 1ull << 5},                  // the one code above 191
      {0xE04700B1, 1ull << 0 | 1ull << 5},      // both halves
      {0x000D000C, 1ull << 30 | 1ull << 19},    // ENTER and the clean-start key
      {0x00000006, 0},                          // a code 0-191 outside the table
      {0x000000BF, 0},                          // 191
      {0x000000C0, 0},                          // 192
      {0x0000FFFF, 0},
      {0xE0460000, 0},                          // next to 0xE047
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    ClearKeyMask();
    MarkHeldKeys(c.held);
    EXPECT_EQ(GetKeyMask(), c.mask);
  }
  ClearKeyMask();
  ClearBreakFlag();
}

TEST_F(Dispatch, AppMainReadsItsThreeWordsOnlyWithFourArguments) {
  // Any other count: the path comes from the OS and the values are 0, so the calculator would
  // start; with four, a launch code answers at once.
  uint32_t launch = 5, noKeys = 0, held = 0;
  char path[] = "C:\\SYSTEM\\calc";
  char* argv[] = {path, reinterpret_cast<char*>(&launch), reinterpret_cast<char*>(&noKeys),
                  reinterpret_cast<char*>(&held), nullptr};
  EXPECT_EQ(AppMain(4, argv), 3);
  launch = 9;
  EXPECT_EQ(AppMain(4, argv), 4);
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

std::u16string g_shown;
int g_shownCount = 0;

TEST_F(Dispatch, AMemoryWarningIsShownOnceAtTheEarliestTurn) {
  struct Case {
    int32_t mode;
    const char16_t* text;  // null: no hook
  } cases[] = {{1, u"Warning: Memory full!"}, {2, u"Clearing memory…"}, {0, nullptr}, {3, nullptr}, {4, nullptr}};
  MutableStartupServices()->showTextMessageBox = [](const char16_t* text) {
    g_shown = text;
    ++g_shownCount;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto core = std::make_unique<CalcState>();
    g_shown.clear();
    g_shownCount = 0;
    InstallBootMessage(core.get(), c.mode);
    if (!c.text) {
      EXPECT_EQ(core->perTurnHook, nullptr);
      continue;
    }
    ASSERT_NE(core->perTurnHook, nullptr);
    gCalcState = core.get();
    core->perTurnHook(core->hookArgument);  // what the event loop does every turn while it is set
    gCalcState = nullptr;
    EXPECT_EQ(core->perTurnHook, nullptr);
    EXPECT_EQ(g_shown, c.text);
    EXPECT_EQ(g_shownCount, 1);
  }
}

}  // namespace
}  // namespace coretest
