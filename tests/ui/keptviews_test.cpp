// The records of the views left: a row that can restore its state gets back what its save hook gave
// when it opens again; default-hook records are copies; another app drops the app rows' records.
#include "core/keptviews.h"

#include <cstring>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/memory.h"
#include "ui/services/uilinks.h"
#include "ui/services/viewswitch.h"
#include "window_fixture.h"

namespace {

std::vector<std::string> g_keptLog;
int g_keptSaved = 0;  // the heap records handed out

// Declared ahead because the hooks log row names, while the rows that it compares are initialised
// with those hooks.
const char* KeptNameOf(const AppViewEntry* row);

int32_t KeptOpen(const AppViewEntry* row) {
  g_keptLog.push_back(std::string("open ") + KeptNameOf(row));
  return 1;
}
void KeptLeave(const AppViewEntry*) {}

// A heap record of the row's name and the number of the save.
void KeptHeapSave(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  // The number is raised first, so the first record reads "settings #1". It tells later records of
  // the same row apart.
  const std::string text = std::string(KeptNameOf(row)) + " #" + std::to_string(++g_keptSaved);
  // The buffer is handed over with the record and not freed here. It has no terminator, so readers
  // must use the length.
  auto* out = static_cast<char*>(MemAlloc(text.size()));
  std::memcpy(out, text.data(), text.size());
  *length = uint32_t(text.size());
  *buffer = out;
  g_keptLog.push_back("save " + text);
}
// The default hook's shape: the row's own app and view index.
void KeptRowSave(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  *length = 8;
  *buffer = &row->appIndex;
  g_keptLog.push_back(std::string("save ") + KeptNameOf(row) + " (row words)");
}
void KeptNothingSave(const AppViewEntry* row, uint32_t* length, const void** buffer) {
  *length = 0;
  *buffer = nullptr;
  g_keptLog.push_back(std::string("save ") + KeptNameOf(row) + " (nothing)");
}
void KeptRestore(const AppViewEntry* row, const void* buffer, uint32_t length) {
  const auto* b = static_cast<const uint8_t*>(buffer);
  std::string text;
  // The length alone tells row words from text. A text of exactly 8 bytes, such as "plot #10",
  // would be taken for words, so save numbers must stay small.
  if (length == 8) {
    int32_t words[2];
    std::memcpy(words, b, 8);
    text = std::to_string(words[0]) + "," + std::to_string(words[1]);
  } else {
    text.assign(reinterpret_cast<const char*>(b), length);
  }
  g_keptLog.push_back(std::string("restore ") + KeptNameOf(row) + " <" + text + ">");
}

// The home row has neither a save nor a restore hook, so leaving it adds nothing to the log or the
// records.
AppViewEntry g_keptHome{KeptOpen, KeptLeave, nullptr, -1, 0, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
AppViewEntry g_keptSettings{KeptOpen, KeptLeave, KeptHeapSave, -1, 1, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};
AppViewEntry g_keptCatalog{KeptOpen, KeptLeave, KeptHeapSave, -1, 5, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};
// App index 0 makes this an app's row, while -1 marks the system rows. Changing the app treats the
// two kinds differently.
AppViewEntry g_keptAppPlot{KeptOpen, KeptLeave, KeptHeapSave, 0, 1, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};
AppViewEntry g_keptAppWords{KeptOpen, KeptLeave, KeptRowSave, 0, 4, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};
// It has a save hook but no restore hook, to show that the save is then not even called.
AppViewEntry g_keptNoRestore{KeptOpen, KeptLeave, KeptHeapSave, 0, 2, nullptr, 0, VIEW_HELP_NONE, nullptr, 0};
AppViewEntry g_keptEmpty{KeptOpen, KeptLeave, KeptNothingSave, -1, 7, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};
// A row whose open hook goes on to the home row.
int32_t KeptOpenThenHome(const AppViewEntry* row);
AppViewEntry g_keptJumper{KeptOpenThenHome, KeptLeave, KeptHeapSave, -1, 9, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};
// Another table's row under the settings row's numbers.
AppViewEntry g_keptTwin{KeptOpen, KeptLeave, KeptHeapSave, -1, 1, KeptRestore, 0, VIEW_HELP_NONE, nullptr, 0};

// Rows are told apart by address, since the settings row and its twin carry the same app and view
// numbers.
const char* KeptNameOf(const AppViewEntry* row) {
  if (row == &g_keptHome) return "home";
  if (row == &g_keptSettings) return "settings";
  if (row == &g_keptCatalog) return "catalog";
  if (row == &g_keptAppPlot) return "plot";
  if (row == &g_keptAppWords) return "words";
  if (row == &g_keptNoRestore) return "norestore";
  if (row == &g_keptEmpty) return "empty";
  if (row == &g_keptTwin) return "twin";
  if (row == &g_keptJumper) return "jumper";
  return "?";
}

int32_t KeptOpenThenHome(const AppViewEntry* row) {
  KeptOpen(row);
  // This switch runs inside the one that is opening the jumper. The jumper is saved and left
  // before its own opening has finished, so the outer switch must not restore it afterwards.
  CalcState::SwitchViewAction(gCalcState, &g_keptHome);
  return 1;
}

class KeptViews : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    g_keptLog.clear();
    g_keptSaved = 0;
    UiLinks ui = GetUiLinks();
    // Only this link is replaced, so that the home view is the test's own row; the others keep
    // their present values.
    ui.homeViewRecord = [] { return static_cast<const AppViewEntry*>(&g_keptHome); };
    InstallUiLinks(ui);
    InstallViewSwitch();
  }
  void TearDown() override {
    // Must run while the core object still exists. Passing true drops the system rows' records
    // too, as the empty count below confirms.
    DropKeptViewRecords(core.get(), true);
    EXPECT_EQ(core->keptViews.count, 0);
    EXPECT_EQ(core->keptViews.records, nullptr);
    WindowTest::TearDown();
  }
  // The rows opened one after the other; the log of the saves, opens and restores.
  std::vector<std::string> Visit(const std::vector<const AppViewEntry*>& rows) {
    // Only the log is cleared. Kept records and the save number carry over from one visit to the
    // next.
    g_keptLog.clear();
    for (const AppViewEntry* row : rows) EXPECT_EQ(CalcState::SwitchViewAction(core.get(), row), 1);
    return g_keptLog;
  }
};

TEST_F(KeptViews, ARowGetsItsOwnRecordBackWhenItOpensAgain) {
  struct Case {
    const char* name;
    std::vector<const AppViewEntry*> rows;
    std::vector<std::string> log;
  };
  // Logs assume a start from home. In the first case the second home in a row adds nothing, as
  // that view is already open. In the last, the settings row gets back neither its own #1 nor the
  // twin's #2.
  const std::vector<Case> cases = {
      {"a heap record, handed back once",
       {&g_keptSettings, &g_keptHome, &g_keptSettings, &g_keptHome, &g_keptHome},
       {"open settings", "save settings #1", "open home", "open settings", "restore settings <settings #1>",
        "save settings #2", "open home"}},
      {"two rows keep their records apart",
       {&g_keptSettings, &g_keptCatalog, &g_keptHome, &g_keptCatalog, &g_keptSettings},
       {"open settings", "save settings #1", "open catalog", "save catalog #2", "open home", "open catalog",
        "restore catalog <catalog #2>", "save catalog #3", "open settings", "restore settings <settings #1>"}},
      {"a newer record replaces the older one",
       {&g_keptSettings, &g_keptHome, &g_keptSettings, &g_keptHome, &g_keptSettings},
       {"open settings", "save settings #1", "open home", "open settings", "restore settings <settings #1>",
        "save settings #2", "open home", "open settings", "restore settings <settings #2>"}},
      {"a row without restore hook is not saved",
       {&g_keptNoRestore, &g_keptHome, &g_keptNoRestore},
       {"open norestore", "open home", "open norestore"}},
      {"the row's own words are copied",
       {&g_keptAppWords, &g_keptHome, &g_keptAppWords},
       {"open words", "save words (row words)", "open home", "open words", "restore words <0,4>"}},
      {"a save that gives nothing keeps nothing",
       {&g_keptEmpty, &g_keptHome, &g_keptEmpty},
       {"open empty", "save empty (nothing)", "open home", "open empty"}},
      {"an open hook that goes on elsewhere gets nothing restored",
       {&g_keptJumper, &g_keptJumper},
       {"open jumper", "save jumper #1", "open home", "open jumper", "save jumper #2", "open home"}},
      {"a record is never handed to another row",
       {&g_keptSettings, &g_keptHome, &g_keptTwin, &g_keptHome, &g_keptSettings},
       {"open settings", "save settings #1", "open home", "open twin", "save twin #2", "open home", "open settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at home keeps the last row of the previous case from being saved into this log.
    core->viewAction = &g_keptHome;
    g_keptSaved = 0;
    // Records left by an earlier case would otherwise be restored here, and the numbers in the
    // expected logs count from 1 for each case.
    DropKeptViewRecords(core.get(), true);
    EXPECT_EQ(Visit(c.rows), c.log);
  }
}

TEST_F(KeptViews, AnotherAppDropsTheAppRowsRecordsAndKeepsTheSystemRows) {
  // Leaves plot #1 and settings #2 behind; home gives no record, hence the count of 2.
  Visit({&g_keptAppPlot, &g_keptSettings, &g_keptHome});
  ASSERT_EQ(core->keptViews.count, 2);
  CalcState::SetCurrentApp(core.get(), nullptr, 0);
  ASSERT_EQ(core->keptViews.count, 1);
  EXPECT_EQ(core->keptViews.records[0].appIndex, -1);
  // The plot row opens with nothing to restore, while settings still gets #2. The new save is #3
  // because the numbering goes on from the first visit.
  EXPECT_EQ(Visit({&g_keptAppPlot, &g_keptSettings}),
            (std::vector<std::string>{"open plot", "save plot #3", "open settings", "restore settings <settings #2>"}));
}

}  // namespace
