// The unhandled-key filter over the stand-in window system: a focused window that leaves every
// key unhandled and takes text events, and recording doubles behind every action the filter
// reaches (view switches, menus, the context menu, the "Views" chooser, the define form).
#pragma once

#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/keyboard/globalkeys.h"
#include "core/keyboard/menukeys.h"
#include "core/keyboard/unhandledkeys.h"
#include "core/programs/appinstance.h"
#include "eventloop_fixture.h"

namespace looptest {

struct FilterRecord {
  std::vector<const void*> switches;  // the records given to SwitchViewAction (null = home)
  std::vector<std::pair<int32_t, uint32_t>> menus;  // openKeyMenu (menu, page)
  std::vector<std::pair<int32_t, int32_t>> contextMenus;
  std::vector<CAppInstance*> viewsChoosers;
  int32_t defineForms = 0;
  int32_t cancels = 0;
  int32_t menuAnswer = 1;                 // what openKeyMenu answers
  bool anchor = false;                    // the focused window asks for its context menu at (anchorX, anchorY)
  int32_t anchorX = 0, anchorY = 0;
};
FilterRecord& Recorded();

// Rows of the system view table: view code i at index i; those in noHook have no open hook.
const AppViewEntry* SystemRow(int32_t viewCode);
extern std::vector<int32_t> gRowsWithoutHook;

class FilterTest : public LoopTest {
 protected:
  FakeWindow focus{"focus"};
  AppRecord record{};
  AppViewEntry appViews[8]{};
  CAppInstance app{};

  void SetUp() override;
  void TearDown() override;
  // Posts the code to the focus and dispatches it through the hook and the filter → handled.
  int32_t Key(uint32_t code, uint32_t word1 = 0);
  std::vector<std::u16string> texts;  // the texts the focus got, in order
  std::vector<WindowEvent> TextEvents();
};

}  // namespace looptest
