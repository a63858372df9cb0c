// The Memory Manager's keys and question as the screen uses them: the kind of an entry without
// user variables, "View" of each kind, the "Send" label, "delete all" and the two variable
// screens with their keys; with the picture build/pictures/u12-memory.png.
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/langtext.h"
#include "core/linkobjects/receiveobject.h"
#include "core/memory.h"
#include "core/programs/appinstance.h"
#include "core/programs/notes.h"
#include "core/startup/startupservices.h"
#include "core/stringutil.h"
#include "core/testmode.h"
#include "language/cas/casbridge.h"
#include "language/program/programrecord.h"
#include "ui/catalogues/catalogrows.h"
#include "ui/choosers/chooser.h"
#include "ui/menubar/softkeys.h"
#include "ui/messagebox/messagebox.h"
#include "ui/services/memoryactions.h"
#include "ui/services/uilinks.h"
#include "window_fixture.h"

namespace {

// View indices of the rows run so far, in order. The hooks below are plain functions and lambdas
// without captures, so what they record or answer lives in file-level variables.
std::vector<int32_t> g_opened;
int32_t Opened(const AppViewEntry* row) {
  g_opened.push_back(row->viewIndex);
  return 1;
}
// Fifteen rows that carry their own index, so the view code asked for comes back as the number
// recorded; Row answers null outside 0 to 14.
AppViewEntry g_rows[15];
const void* Row(int32_t index) { return index >= 0 && index < 15 ? &g_rows[index] : nullptr; }

// Read through the screen's hooks at the moment of the call, so a test can change the selection
// after SetUp.
int32_t g_selected = 0, g_userVariables = 0, g_purges = 0;
std::vector<int32_t> g_built;

VariableList* CasList(std::initializer_list<const char16_t*> names) {
  // count starts at zero and serves as the write position, so it ends at the number of names: with
  // f and g the second entry lands at index 1 and the count at 2. The list and its entries come
  // from MemAlloc, and each name is a WideDup copy of the literal.
  auto* list = static_cast<VariableList*>(MemAlloc(sizeof(VariableList)));
  *list = VariableList{0, 0, uint32_t(names.size()), nullptr};
  list->entries = static_cast<VariableListEntry*>(MemAlloc(sizeof(VariableListEntry) * names.size()));
  for (const char16_t* n : names)
    list->entries[list->count++] = VariableListEntry{WideDup(n), VARIABLE_KIND_CAS, 0, nullptr, 16, -1};
  return list;
}

class MemoryActions : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    core->flashSilenced = 1;
    for (int32_t i = 0; i < 15; ++i) g_rows[i] = AppViewEntry{Opened, nullptr, nullptr, -1, i, nullptr, 0, 0, nullptr, 0};
    // Kept by value, because the services outlast the test and TearDown has to put back what SetUp
    // overwrites.
    previous_ = *MutableStartupServices();
    MutableStartupServices()->specialViewRecord = Row;
    UiLinks ui = GetUiLinks();
    ui.homeViewRecord = []() -> const AppViewEntry* { return &g_rows[0]; };
    InstallUiLinks(ui);
    previousExam_ = ExamServices();
    MutableExamModeServices()->casPurgeVariables = [] { ++g_purges; };
    g_opened.clear();
    g_selected = g_userVariables = g_purges = 0;
    g_built.clear();
    // Each variable screen builds its own list: two CAS variables.
    SetMemoryManagerScreen({[] { return g_selected; }, [] { return g_userVariables; },
                            [](int32_t which) {
                              g_built.push_back(which);
                              return CasList({u"f", u"g"});
                            },
                            nullptr});
  }
  void TearDown() override {
    // The variable screen goes first, while the hooks that built its list are still installed.
    LeaveVariableScreen(nullptr);
    SetMemoryManagerScreen({});
    SetLinkObjectServices(nullptr);
    *MutableExamModeServices() = previousExam_;
    *MutableStartupServices() = previous_;
    WindowTest::TearDown();
  }
  // The core's notes, programs and apps for a test (its own arrays; null ones to give them back).
  void UseStores(NoteEntry* notes, int32_t noteCount, ProgramRecord** programs, int32_t programCount,
                 CAppInstance** apps, int32_t appCount) {
    // The core keeps these pointers, not copies, so a test that passes local arrays has to hand
    // back nulls before it returns.
    core->notes = notes;
    core->noteCount = noteCount;
    core->programs = programs;
    core->programCount = programCount;
    core->appInstances = apps;
    core->persistent.appEntryCount = appCount;
  }
  StartupServices previous_;
  ExamModeServices previousExam_;
};

TEST_F(MemoryActions, WithoutUserVariablesEntriesFromSevenNameTheNextKind) {
  // With no user variables their kind, 7, is skipped: entry 7 means 8, while with one variable
  // entry 7 stays 7.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(MemoryKindOfEntry(i, 0), i < 7 ? i : 8) << i;
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(MemoryKindOfEntry(i, 1), i) << i;
}

TEST_F(MemoryActions, ViewOpensEachKindAndTheHistoriesSetTheCasByte) {
  struct Case {
    int32_t entry;
    int32_t view;
    int cas;  // −1: not touched
  };
  for (const Case& c : {Case{0, VIEW_CODE_APP_LIBRARY, -1}, Case{2, VIEW_CODE_NOTES_CHOOSER, -1},
                        Case{4, VIEW_CODE_LIST_CATALOG, -1}, Case{5, 0, 0}, Case{6, 0, 1}}) {
    core->viewAction = nullptr;
    // 7 is neither of the values the histories write, so a case that leaves the byte alone is told
    // apart from one that stores 0 or 1.
    core->persistent.casFlag = 7;
    g_opened.clear();
    g_selected = c.entry;
    MemoryViewAction(nullptr, 5);
    EXPECT_EQ(g_opened, (std::vector<int32_t>{c.view})) << c.entry;
    EXPECT_EQ(int(core->persistent.casFlag), c.cas < 0 ? 7 : c.cas) << c.entry;
  }
  // The last entry: the CAS-variable screen, titled "Memory Manager".
  g_selected = 7;
  MemoryViewAction(nullptr, 5);
  CChoose2* c = VariableScreenChooser();
  ASSERT_NE(c, nullptr);
  // The list was built once, for the CAS kind: entry 7 without user variables.
  EXPECT_EQ(g_built, (std::vector<int32_t>{MEMORY_LIST_CAS}));
  EXPECT_EQ(c->Count(), 2);
  EXPECT_EQ(c->description->TextId(), TEXT_MEMORY_MANAGER);
  EXPECT_EQ(std::u16string(GetLangString(c->description->TextId())), u"Memory Manager");
  EXPECT_EQ(c->GetHelpTopic(), int32_t(MEMORY_MANAGER_HELP));
  desktop->PaintTree();
  EXPECT_EQ(DumpPng(desktop, "u12-memory.png"), "");
}

TEST_F(MemoryActions, SendShowsForAppsToListsOnly) {
  const SoftKey send{nullptr, 119, {}, nullptr, nullptr};
  for (int32_t i = 0; i < 9; ++i) {
    g_selected = i;
    const char16_t* label = MemorySendLabel(&send);
    // Entries 0 to 4 must give the very pointer SendKeyLabel returns, since these operands compare
    // by address; from 5 on there is no label.
    const char16_t* expected = i > 4 ? nullptr : SendKeyLabel(&send);
    EXPECT_EQ(label, expected) << i;
  }
}

TEST_F(MemoryActions, AConfirmedDeleteAllErasesTheSelectedKind) {
  g_selected = 7;  // no user variables: the CAS variables
  // Cancel goes first, so a purge on the wrong answer would show as a count of 1 here.
  MemoryDeleteAllAnswered(nullptr, MESSAGE_CANCEL, nullptr);
  EXPECT_EQ(g_purges, 0);
  MemoryDeleteAllAnswered(nullptr, MESSAGE_OK, nullptr);
  EXPECT_EQ(g_purges, 1);
}

TEST_F(MemoryActions, TheVariableScreensKeysDeleteAndTheLastGoesBack) {
  g_selected = 7;
  MemoryViewAction(nullptr, 5);
  CChoose2* c = VariableScreenChooser();
  ASSERT_NE(c, nullptr);
  desktop->SetFocus(c);
  WindowEvent key;
  key.type = EVENT_KEY;
  // An unhandled key gives 0 and leaves the list alone; 19 and 70 each delete one variable, taking
  // the count from 2 to 1 and then to 0.
  key.words[0] = 42;
  EXPECT_EQ(VariableScreenKey(key), 0);
  key.words[0] = 19;
  EXPECT_EQ(VariableScreenKey(key), 1);
  EXPECT_EQ(c->Count(), 1);
  EXPECT_TRUE(g_opened.empty()) << "one left: the screen stays";
  key.words[0] = 70;
  EXPECT_EQ(VariableScreenKey(key), 1);
  // None left: the Memory Manager again, the screen closed with its list.
  EXPECT_EQ(g_opened, (std::vector<int32_t>{VIEW_CODE_MEMORY_MANAGER}));
  EXPECT_EQ(VariableScreenChooser(), nullptr);
}

// "Send" on apps, programs and notes hands each of them to the link under its name, with the
// report flag set once; nothing goes without the link's adapter.
TEST_F(MemoryActions, SendHandsEveryObjectOfTheSelectedKindToTheLink) {
  static std::string sent;
  sent.clear();
  LinkObjectServices link{};
  link.sendObject = [](const char16_t* name, uint32_t type, uint32_t timeout, int32_t report, int32_t noDefer) {
    // Each call adds name, type and timeout, then report and noDefer side by side: A1:2:5000:10 is
    // the app A1 with type 2, timeout 5000, report 1 and noDefer 0.
    for (const char16_t* u = name; *u; ++u) sent += char(*u);  // ASCII names
    sent += std::string(":") + std::to_string(type) + ":" + std::to_string(timeout) + ":" +
            std::to_string(report) + std::to_string(noDefer) + " ";
    return int32_t(1);
  };
  SetLinkObjectServices(&link);
  static int32_t adapter = 0;
  adapter = 0;
  MutableExamModeServices()->checkLinkAdapter = [] { return adapter; };
  NoteEntry notes[2] = {};
  WideCopyN(notes[0].name, u"N1", NOTE_NAME_UNITS);
  WideCopyN(notes[1].name, u"N2", NOTE_NAME_UNITS);
  ProgramRecord program{};
  WideCopyN(program.name, u"P1", PROGRAM_NAME_UNITS);
  ProgramRecord* programs[1] = {&program};
  CAppInstance app;
  WideCopyN(app.name, u"A1", APP_INSTANCE_NAME_UNITS);
  CAppInstance* apps[1] = {&app};
  UseStores(notes, 2, programs, 1, apps, 1);
  // Run with notes selected and present, so the empty result can come only from the missing
  // adapter.
  g_selected = 2;
  MemorySendAction(nullptr, 3);
  EXPECT_EQ(sent, "") << "no adapter";
  adapter = 1;
  for (int32_t entry : {0, 1, 2}) {
    g_selected = entry;
    // Cleared before each kind, so the 1 below was set by this send.
    core->linkRequestPending = 0;
    MemorySendAction(nullptr, 3);
    EXPECT_EQ(core->linkRequestPending, 1);
  }
  EXPECT_EQ(sent, "A1:2:5000:10 P1:6:5000:10 N1:5:5000:10 N2:5:5000:10 ");
  sent.clear();
  MemoryCloneAction(nullptr, 2);
  // The clone order: L0 to L9 as type 3, M0 to M9 as type 4, then programs, notes and last the
  // apps.
  std::string expected;
  for (const char* family : {"L", "M"})
    for (int d = 0; d < 10; ++d) expected += family + std::to_string(d) + (family[0] == 'L' ? ":3" : ":4") + ":5000:10 ";
  EXPECT_EQ(sent, expected + "P1:6:5000:10 N1:5:5000:10 N2:5:5000:10 A1:2:5000:10 ");
  UseStores(nullptr, 0, nullptr, 0, nullptr, 0);
}

}  // namespace
