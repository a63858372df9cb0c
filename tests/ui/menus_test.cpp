// The command menus, units and constants menus, program templates and the toolbox pop-up: menus
// built from a small fake command table and from the system's own group tables, the texts that
// picks type, exam mode, and the menus opened in a desktop and driven with keys.
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "apps/framework/appvargroups.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "core/eventloop/corelinks.h"
#include "core/entry/typetext.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/persistentblock.h"
#include "language/cmds/commandtable.h"
#include "language/compiledform.h"
#include "language/interpreter/evalcontext.h"
#include "language/program/program.h"
#include "language/units/unittable.h"
#include "ui/choosers/choosers.h"
#include "ui/forms/formservices.h"
#include "ui/forms/popups.h"
#include "ui/fonts/fontengine.h"
#include "ui/menubar/menubar.h"
#include "tests/support/oracle.h"
#include "host/frame.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/imageset_data.h"
#include "ui/services/textservices.h"
#include "ui/menus/appmenus.h"
#include "ui/menus/menurecords.h"
#include "ui/menus/editormenus.h"
#include "ui/menus/casvarsmenu.h"
#include "ui/menus/chatlayout.h"
#include "ui/menus/colourmenus.h"
#include "ui/menus/debugvariables.h"
#include "ui/menus/keymenus.h"
#include "ui/menus/commandmenu.h"
#include "ui/menus/formatmenus.h"
#include "ui/menus/menutables.h"
#include "ui/menus/numviewmenu.h"
#include "ui/menus/palettes.h"
#include "ui/menus/programcommands.h"
#include "ui/menus/toolboxpopup.h"
#include "ui/menus/unitsmenu.h"
#include "ui/menus/usermenus.h"
#include "numbers/vars.h"
#include "ui/windows/keycodes.h"
#include "plotviews_doubles.h"
#include "window_fixture.h"

namespace {

constexpr uint8_t ENTER_KEY = 30;

// The transcribed tables in the include below are read through these row types, so they stand
// before it. Each holds just the fields the table test compares.
struct FixtureGroup {
  uint16_t textId, help, category, parent;
  uint32_t sort;
};
struct FixtureUnitCategory {
  uint32_t textId, width, height, rows, columns;
};
struct FixtureConstant {
  uint32_t textId;
  const char16_t *symbol, *value, *unit;
};
struct FixtureTemplate {
  const char16_t *label, *text;
  int32_t caret;
  uint32_t help;
};
#include "menu_tables_fixture.inc"

// Both handlers give null; what counts is their address. FAKE_TABLES names FakeListRun as the
// handler of list variables, and a row that carries it is typed as a bare word although it takes
// arguments: L1, not L1().
CalcValue* FakeRun(const CommandEntry*, CalcValue**, int32_t) { return nullptr; }
CalcValue* FakeListRun(const CommandEntry*, CalcValue**, int32_t) { return nullptr; }

CommandEntry Entry(const char16_t* name, uint8_t category, uint8_t second, uint8_t minArgs, uint8_t maxArgs,
                   uint16_t position, RunHandler run = FakeRun, uint16_t feature = 0) {
  // Value-initialised first, so fields not named here are zero. The fixed help topic 700 lets a
  // test see that a menu entry passes on its command's topic; feature lands in commandNumber, the
  // number that exam mode looks up in its bitmap.
  CommandEntry e{};
  e.name = name;
  e.run = run;
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.category = category;
  e.secondCategory = second;
  e.menuPosition = position;
  e.commandNumber = feature;
  e.helpTopic = 700;
  return e;
}

// Entry 0 is the operator word AND (entries up to 0 are operator words here).
const CommandEntry FAKE_BUILTIN[] = {
    Entry(u"AND", 1, 0, 2, 2, 0),
    Entry(u"SIN", 2, 0, 1, 1, 30, FakeRun, 77),
    Entry(u"PI", 2, 0, 0, 0, 10),
    Entry(u"L1", 3, 0, 0, 2, 0, FakeListRun),
    Entry(u"COS", 0, 2, 1, 1, 20),  // category 2 in the high byte
    Entry(u"\u221Aroot", 4, 0, 1, 1, 0),
    Entry(u"abs", 4, 0, 1, 1, 0),
    Entry(u"Zeta", 4, 0, 1, 1, 0),
    Entry(u"VERYLONGCOMMANDNAMETHATGOESONANDON", 5, 0, 1, 1, 0),
    Entry(u"", 0, 0, 0, 0, 0),
    Entry(u"KW", 2, 0, 0, 0, 5),  // keyword table: still walked
    Entry(u"", 0, 0, 0, 0, 0),
    Entry(u"HIDDEN", 2, 0, 0, 0, 0),  // past the second end: never listed
};
// Two rows of category 6, closed by an empty name. Sorted by number SOLVE comes before factor, the
// reverse of the table order, so the sort shows.
const CasCommandEntry FAKE_CAS[] = {
    {u"factor", 6, 2, 1, 0, 1, 0, 901, 0},
    {u"SOLVE", 6, 1, 1, 0, 0, 0, 902, 0},
    {u"", 0, 0, 0, 0, 0, 0, 0, 0},
};
// SOLVE is the one name kept in capitals: typed as CAS.SOLVE() outside CAS mode, but as solve()
// within it.
int32_t FakeUpperCase(const char16_t* name) { return std::u16string(name) == u"SOLVE" ? 1 : 0; }

CommandMenuTables FakeTables() {
  CommandMenuTables t;
  t.builtin = FAKE_BUILTIN;
  t.cas = FAKE_CAS;
  t.upperCaseName = FakeUpperCase;
  t.listVariableRun = FakeListRun;
  // Makes AND alone an operator word, which a pick types between spaces and without brackets.
  t.lastOperatorWord = 0;
  return t;
}
const CommandMenuTables FAKE_TABLES = FakeTables();

// A missing text becomes a visible one, so a comparison fails with a message where a null pointer
// would be undefined behaviour in the string constructor.
std::u16string Str(const char16_t* s) { return s ? s : u"(null)"; }

// Desktop with a soft-key bar and a focused window beneath the menus. A test opens a menu or
// builds its data, drives it with Key, and then reads from the receiver what the pick typed. Data
// blocks made through Build belong to the fixture.
class Menus : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    CoreLinks links = Links();
    // Focus and event delivery go to the test desktop through these two links, so a text event
    // sent by the core reaches whichever window has the focus, the receiver once the menu has
    // closed. Without a desktop or a window they answer null and 0.
    links.getFocus = [] { return gDesktop ? gDesktop->GetFocus(0) : nullptr; };
    links.handleEvent = [](Cwindow* w, QueueMessage* m) { return w ? w->HandleEvent(m) : 0; };
    InstallCoreLinks(links);
    bar = new Cmenu(desktop);
    core->menuBar = bar;
    view = new Receiver(desktop);
    view->Raise();
    desktop->SetFocus(view);
  }
  void TearDown() override {
    // Open menus go while the window and the bar they were opened over still exist.
    CloseFocusedChoosers();
    delete view;
    delete bar;
    WindowTest::TearDown();
  }
  // The window that records the text events it receives.
  struct Receiver : Cwindow {
    // With this flag set the toolbox refuses both "Get from" entries for the window, so it is
    // cleared here and set again by the test that needs the refusal.
    explicit Receiver(Cbitmap* parent) : Cwindow(parent, 0, 0, 320, 219) { flags &= ~TOOLBOX_OWNER_NO_GET; }
    int32_t OnText(WindowEvent* e) override {
      texts.push_back(EventText(*e));
      insertions.push_back(e->words[1]);
      // The cursor displacement is signed but travels in an event word; the cast to 16 bits
      // restores the sign, so 0xFFFF is read as -1.
      adjusts.push_back(int16_t(e->words[2]));
      return 1;
    }
    int32_t OnKey(WindowEvent* e) override {
      keys.push_back(EventKeyCode(*e));
      return 1;
    }
    std::vector<std::u16string> texts;
    std::vector<uint8_t> keys;
    std::vector<uint32_t> insertions;
    std::vector<int16_t> adjusts;
  };
  CommandMenuData* Build(const MenuGroup* groups, int32_t n, CommandMenuOptions o = {}) {
    // Falls back on the fake tables unless the caller brought its own, and remembers the block for
    // the destructor, so a test must not free it.
    if (!o.tables) o.tables = &FAKE_TABLES;
    CommandMenuData* d = BuildCommandMenuData(1, 2, groups, n, o);
    blocks.push_back(d);
    return d;
  }
  std::vector<std::u16string> Names(const CommandMenuData* d, int32_t group) {
    // Group -1 is the top level. A link to a nested group is listed by that group's title.
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < MenuGroupEntryCount(d, group); ++i) out.push_back(Str(CommandMenuText(d, group, i, false)));
    return out;
  }
  void Key(uint8_t code) {
    // The key goes straight to the OnKey of the window that has the focus at this moment. Since
    // the focus is looked up anew each time, a row of calls walks through submenus as they open,
    // and with no focus the key is dropped.
    WindowEvent e;
    e.type = EVENT_KEY;
    e.words[0] = code;
    if (Cwindow* f = desktop->GetFocus(0)) f->OnKey(&e);
  }
  // GoogleTest destroys the fixture after TearDown, so the blocks outlive the menus closed there.
  ~Menus() override {
    for (CommandMenuData* d : blocks) MemFree(d);
  }
  Cmenu* bar = nullptr;
  Receiver* view = nullptr;
  std::vector<CommandMenuData*> blocks;
};

// The third and fourth numbers are a group's own category and its parent's: the last row has
// parent 2, the category of the first, and so appears as a link at the end of that group.
const MenuGroup GROUPS[] = {
    {10, 11, 2, 0, 0, 0, 0, 0, MENU_SORT_BY_NUMBER},  // SIN, PI, COS, KW
    {12, 13, 4, 0, 0, 0, 0, 0, MENU_SORT_BY_NAME},    // √root, abs, Zeta
    {14, 15, 6, 2, 0, 0, 0, 0, MENU_SORT_BY_NUMBER},  // the CAS rows, inside group 0
};

TEST_F(Menus, GroupsListTheirCategoryOnceSortedAndLinkNestedGroups) {
  CommandMenuData* d = Build(GROUPS, 3);
  ASSERT_NE(d, nullptr);
  // Two groups at the top level: three groups, no leading entries, one link.
  EXPECT_EQ(d->description.count, 2u);
  EXPECT_EQ(MenuGroupEntryCount(d, -1), 2);
  // Sort numbers 5, 10, 20, 30; COS is in category 2 by its second byte and is listed once; the
  // nested group follows as a link.
  EXPECT_EQ(Names(d, 0), (std::vector<std::u16string>{u"KW", u"PI", u"COS", u"SIN", Str(GetLangString(14))}));
  // Alphabetically without case, "√" skipped before "root".
  EXPECT_EQ(Names(d, 1), (std::vector<std::u16string>{u"abs", u"\u221Aroot", u"Zeta"}));
  EXPECT_EQ(Names(d, 2), (std::vector<std::u16string>{u"SOLVE", u"factor"}));
  uint16_t code = 0;
  // A link returns 0 but still writes its code, the link mark with the index of the nested group.
  // A 0 is therefore no proof that the index is past the end; the last check of this test gets the
  // same 0 with an index that has no entry.
  EXPECT_EQ(MenuEntryCode(d, 0, 4, &code), 0);
  EXPECT_EQ(code, MENU_CODE_LINK | 2);
  EXPECT_EQ(MenuEntryCode(d, 2, 0, &code), 1);
  EXPECT_EQ(code, MENU_CODE_CAS | 1);  // SOLVE: no library-function mark
  EXPECT_EQ(MenuEntryCode(d, 2, 1, &code), 1);
  EXPECT_EQ(code, MENU_CODE_CAS | MENU_CODE_CAS_FUNCTION | 0);
  EXPECT_EQ(MenuEntryCode(d, 0, 3, &code), 1);
  EXPECT_EQ(code, 1);  // SIN is entry 1 of the table
  EXPECT_EQ(MenuEntryCode(d, 0, 5, &code), 0);  // past the group
}

TEST_F(Menus, NestedOnlyTableShowsTheLeadingCategoryEntries) {
  // Both groups name category 2 as their parent and neither has that category itself, so the top
  // level shows the commands of category 2 given by the filter. They keep table order: their
  // positions 30, 10, 20 and 5 play no part.
  const MenuGroup nested[] = {{10, 11, 4, 2, 0, 0, 0, 0, 1}, {12, 13, 6, 2, 0, 0, 0, 0, 1}};
  CommandMenuOptions o;
  o.categoryFilter = 2;
  CommandMenuData* d = Build(nested, 2, o);
  EXPECT_EQ(d->leadingCount, 4);  // SIN, PI, COS, KW in table order
  EXPECT_EQ(Names(d, -1), (std::vector<std::u16string>{u"SIN", u"PI", u"COS", u"KW"}));
  TChooseItem* e = CommandMenuEntry(d, -1, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Kind(), ITEM_TEXT);
  EXPECT_EQ(e->HelpTopic(), 700u);
  EXPECT_EQ(CommandMenuEntry(d, -1, 4), nullptr);
}

TEST_F(Menus, GridGroupsGiveCellsAndTheirGridBytesByName) {
  // The row lists columns 3, rows 2, width 40, height 30, while the item packs width in the lowest
  // byte and columns in the highest: 0x03021E28.
  const MenuGroup grid[] = {{10, 11, 4, 0, 3, 2, 40, 30, 2}};
  CommandMenuData* d = Build(grid, 1);
  TChooseItem* g = CommandMenuEntry(d, -1, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Kind(), ITEM_GRID);
  EXPECT_EQ(g->TextId(), 10u);
  // The three commands of category 4, not the three columns.
  EXPECT_EQ(g->count, 3u);
  // The description's order: cell width, cell height, visible rows, columns.
  EXPECT_EQ(g->extra, uintptr_t(40) | uintptr_t(30) << 8 | uintptr_t(2) << 16 | uintptr_t(3) << 24);
  EXPECT_EQ(CommandMenuEntry(d, 0, 0)->Kind(), ITEM_CELL);
}

// One pick and what it should type. Group and index select the entry, text is the expected content
// of the core's text buffer, and adjust moves the cursor back from the end of the text: -1 puts it
// between the brackets.
struct PickCase {
  int32_t group, index;
  int32_t casMode;
  const char16_t* text;
  uint32_t flags;
  int16_t adjust;
};

TEST_F(Menus, PickTextsFollowTheCommandKind) {
  // Sort kind 0 leaves a group in table order, so index 0 of category 2 is SIN, not KW as under
  // the sort by number.
  const MenuGroup all[] = {{1, 1, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 3, 0, 0, 0, 0, 0, 0},
                           {1, 1, 5, 0, 0, 0, 0, 0, 0}, {1, 1, 6, 0, 0, 0, 0, 0, 0}};
  // Brackets and the step back go together, and PI, which takes no argument, has neither. The long
  // name has 34 letters and is cut to 31, which makes 33 units with its brackets: the cut is made
  // on the name, so both brackets survive.
  const PickCase cases[] = {
      {1, 0, 0, u"SIN()", TEXT_INSERT_BRACKETS | TEXT_INSERT_COMMAND_WORD, -1},
      {1, 1, 0, u"PI", TEXT_INSERT_COMMAND_WORD, 0},
      {2, 0, 0, u"L1", TEXT_INSERT_COMMAND_WORD, 0},
      {0, 0, 0, u" AND ", 0, 0},
      {4, 0, 0, u"CAS.factor()", TEXT_INSERT_BRACKETS | TEXT_INSERT_COMMAND_WORD, -1},
      {4, 0, 1, u"factor()", TEXT_INSERT_BRACKETS | TEXT_INSERT_COMMAND_WORD, -1},
      {4, 1, 0, u"CAS.SOLVE()", TEXT_INSERT_BRACKETS | TEXT_INSERT_COMMAND_WORD, -1},
      {4, 1, 1, u"solve()", TEXT_INSERT_BRACKETS | TEXT_INSERT_COMMAND_WORD, -1},
      {3, 0, 0, u"VERYLONGCOMMANDNAMETHATGOESONAN()", TEXT_INSERT_BRACKETS | TEXT_INSERT_COMMAND_WORD, -1},
  };
  for (const PickCase& c : cases) {
    CommandMenuOptions o;
    o.casMode = c.casMode;
    CommandMenuData* d = Build(all, 5, o);
    uint16_t code = 0;
    ASSERT_EQ(MenuEntryCode(d, c.group, c.index, &code), 1);
    CommandPickText pick;
    ASSERT_EQ(BuildCommandPickText(d, code, core.get(), &pick), 1);
    EXPECT_EQ(std::u16string(core->textBuffer), c.text);
    EXPECT_EQ(pick.flags, c.flags) << int(c.group) << "," << int(c.index);
    EXPECT_EQ(pick.cursorAdjust, c.adjust);
  }
}

TEST_F(Menus, FixedArgumentFlagOnlyInRpnEntryOutsideCas) {
  const MenuGroup g[] = {{1, 1, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 3, 0, 0, 0, 0, 0, 0}};
  // The flag needs several conditions at once: entry mode 2, no CAS mode, equal minimum and
  // maximum argument counts, and a current view other than 10 and 12. Each false row breaks one of
  // them; SIN takes exactly 1 argument, L1 takes 0 to 2.
  struct {
    uint32_t entryMode;
    int32_t casMode, group, view;  // the current system view, -1 none
    bool fixed;
  } cases[] = {{2, 0, 0, -1, true},  {1, 0, 0, -1, false}, {2, 1, 0, -1, false},
               {2, 0, 1, -1, false} /* L1: 0 to 2 */,   {2, 0, 0, 10, false}, {2, 0, 0, 12, false},
               {2, 0, 0, 11, true}};
  AppViewEntry row{};
  row.appIndex = -1;
  for (const auto& c : cases) {
    row.viewIndex = c.view;
    core->viewAction = c.view >= 0 ? &row : nullptr;
    core->persistent.flags = (core->persistent.flags & ~FLAGS_ENTRY_MASK) | c.entryMode << FLAGS_ENTRY_SHIFT;
    CommandMenuOptions o;
    o.casMode = c.casMode;
    CommandMenuData* d = Build(g, 2, o);
    uint16_t code = 0;
    MenuEntryCode(d, c.group, 0, &code);
    CommandPickText pick;
    BuildCommandPickText(d, code, core.get(), &pick);
    EXPECT_EQ((pick.flags & TEXT_INSERT_FIXED_ARGS) != 0, c.fixed) << c.entryMode << c.casMode << c.group << c.view;
  }
  // row is a local, so the core must not keep its address.
  core->viewAction = nullptr;
}

// File-level, since an action is a plain function pointer. Nothing resets the counter, so the
// check for 1 holds as long as a single test lets an action run.
int g_actionRuns = 0;
intptr_t g_actionArgument = 0;
void CountAction(intptr_t a) {
  ++g_actionRuns;
  g_actionArgument = a;
}

TEST_F(Menus, PickInTheDesktopTypesIntoTheOpenerOrRunsTheAction) {
  CommandMenuOptions o;
  o.tables = &FAKE_TABLES;
  o.categoryFilter = 2;
  // A group count of 0 leaves just the commands of the filter category, in table order, so the
  // first row is SIN.
  CChoose2* c = CreateCommandMenu(1, 2, GROUPS, 0, o);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->flags & CH_BAR_STYLE);
  Key(ENTER_KEY);  // SIN
  ASSERT_EQ(view->texts.size(), 1u);
  EXPECT_EQ(view->texts[0], u"SIN()");
  EXPECT_EQ(view->adjusts[0], -1);
  EXPECT_EQ(GetFocusedChooser(), nullptr);

  // Of the two actions only the second has the group's category 2, so it heads that group and
  // hands its argument 6 to CountAction; the one for category 9 has no group to appear in.
  const MenuAction actions[] = {{20, 21, 9, CountAction, 5}, {22, 23, 2, CountAction, 6}};
  o.actions = actions;
  o.categoryFilter = 0;
  const MenuGroup g[] = {{1, 1, 2, 0, 0, 0, 0, 0, 0}};
  ASSERT_NE(CreateCommandMenu(1, 2, g, 1, o), nullptr);
  Key(ENTER_KEY);  // the group
  Key(ENTER_KEY);  // its one action
  EXPECT_EQ(g_actionRuns, 1);
  EXPECT_EQ(g_actionArgument, 6);
  EXPECT_EQ(view->texts.size(), 1u);  // nothing typed
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_TRUE(bar->flags & WINDOW_REDRAW);
}

TEST_F(Menus, ExamModeDisablesFeaturesAndEveryCasCommandButNoAction) {
  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  // Feature n is bit n % 8 of byte n / 8 in the bitmap: 77 is bit 5 of byte 9.
  auto setBit = [&](uint32_t n) { core->examBlock[EXAM_BLOCK_BITMAP + n / 8] |= uint8_t(1u << (n % 8)); };
  setBit(77);
  setBit(EXAM_FEATURE_CAS_GROUP);
  const MenuGroup g[] = {{1, 1, 2, 0, 0, 0, 0, 0, 1}, {1, 1, 6, 0, 0, 0, 0, 0, 1}};
  CommandMenuData* d = Build(g, 2);
  // Sort kind 1 orders by number, which puts KW, PI, COS and SIN at indices 0 to 3. PI has command
  // number 0 and stays enabled, while the single CAS group bit disables both CAS rows.
  EXPECT_TRUE(CommandMenuEntry(d, 0, 3)->item & ITEM_DISABLED);   // SIN, feature 77
  EXPECT_FALSE(CommandMenuEntry(d, 0, 1)->item & ITEM_DISABLED);  // PI
  EXPECT_TRUE(CommandMenuEntry(d, 1, 0)->item & ITEM_DISABLED);
  EXPECT_TRUE(CommandMenuEntry(d, 1, 1)->item & ITEM_DISABLED);
  // This action sits in the same category as the disabled SIN, to show that the bitmap does not
  // reach it.
  const MenuAction actions[] = {{20, 21, 2, CountAction, 5}};
  CommandMenuOptions o;
  o.actions = actions;
  CommandMenuData* a = Build(g, 1, o);
  EXPECT_FALSE(CommandMenuEntry(a, 0, 0)->item & ITEM_DISABLED);
  // A disabled pick flashes the error icon and types nothing.
  o = {};
  o.tables = &FAKE_TABLES;
  o.categoryFilter = 6;
  ASSERT_NE(CreateCommandMenu(1, 2, g, 0, o), nullptr);
  const int32_t before = Doubles().errorFlashes;
  Key(ENTER_KEY);
  EXPECT_EQ(Doubles().errorFlashes, before + 1);
  EXPECT_TRUE(view->texts.empty());
}

template <class Row>
void ExpectGroups(const MenuGroup* code, const Row* fixture, size_t n) {
  // The caller has checked that both tables have n rows. The last comparison has no fixture field:
  // these groups are lists, so their column count is 0, where a grid group would name its columns.
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(code[i].textId, fixture[i].textId) << i;
    EXPECT_EQ(code[i].helpTopic, fixture[i].help) << i;
    EXPECT_EQ(code[i].category, fixture[i].category) << i;
    EXPECT_EQ(code[i].parentCategory, fixture[i].parent) << i;
    EXPECT_EQ(code[i].sortKind, fixture[i].sort) << i;
    EXPECT_EQ(code[i].columns, 0) << i;
  }
}

TEST(MenuTables, EqualTheirTranscription) {
  // The size checks are assertions that end the test, because the loops after them index both
  // tables by the same count.
  ASSERT_EQ(std::size(FIXTURE_MATH), size_t(MATH_GROUP_COUNT));
  ASSERT_EQ(std::size(FIXTURE_CAS), size_t(CAS_GROUP_COUNT));
  ASSERT_EQ(std::size(FIXTURE_HOME_VARS), size_t(HOME_VARS_GROUP_COUNT));
  ASSERT_EQ(std::size(FIXTURE_CMDS), size_t(CMDS_GROUP_COUNT));
  ExpectGroups(MATH_GROUPS, FIXTURE_MATH, MATH_GROUP_COUNT);
  ExpectGroups(CAS_GROUPS, FIXTURE_CAS, CAS_GROUP_COUNT);
  ExpectGroups(HOME_VARS_GROUPS, FIXTURE_HOME_VARS, HOME_VARS_GROUP_COUNT);
  ExpectGroups(CMDS_GROUPS, FIXTURE_CMDS, CMDS_GROUP_COUNT);
  ASSERT_EQ(std::size(FIXTURE_UNIT_CATEGORIES), size_t(UNIT_CATEGORY_COUNT));
  for (int32_t i = 0; i < UNIT_CATEGORY_COUNT; ++i) {
    const auto& f = FIXTURE_UNIT_CATEGORIES[i];
    const UnitCategory& c = UNIT_CATEGORIES[i];
    EXPECT_EQ(c.textId, f.textId);
    EXPECT_EQ(c.cellWidth, f.width);
    EXPECT_EQ(c.cellHeight, f.height);
    EXPECT_EQ(c.visibleRows, f.rows);
    EXPECT_EQ(c.columns, f.columns);
  }
  ASSERT_EQ(std::size(FIXTURE_CONSTANTS), size_t(CONSTANT_COUNT));
  for (int32_t i = 0; i < CONSTANT_COUNT; ++i) {
    EXPECT_EQ(CONSTANTS[i].textId, FIXTURE_CONSTANTS[i].textId);
    EXPECT_EQ(std::u16string(CONSTANTS[i].symbol), FIXTURE_CONSTANTS[i].symbol);
    EXPECT_EQ(std::u16string(CONSTANTS[i].value), FIXTURE_CONSTANTS[i].value);
    EXPECT_EQ(std::u16string(CONSTANTS[i].unit), FIXTURE_CONSTANTS[i].unit);
  }
  ASSERT_EQ(std::size(FIXTURE_TEMPLATES), size_t(PROGRAM_COMMAND_COUNT));
  for (int32_t i = 0; i < PROGRAM_COMMAND_COUNT; ++i) {
    EXPECT_EQ(std::u16string(PROGRAM_COMMANDS[i].label), FIXTURE_TEMPLATES[i].label);
    EXPECT_EQ(std::u16string(PROGRAM_COMMANDS[i].text), FIXTURE_TEMPLATES[i].text);
    EXPECT_EQ(PROGRAM_COMMANDS[i].caretOffset, FIXTURE_TEMPLATES[i].caret);
    EXPECT_EQ(PROGRAM_COMMANDS[i].helpTopic, FIXTURE_TEMPLATES[i].help);
  }
  // Every title the tables name has a text.
  for (const MenuGroup& g : MATH_GROUPS) EXPECT_NE(GetLangString(g.textId), nullptr) << g.textId;
  for (const MenuGroup& g : CMDS_GROUPS) EXPECT_NE(GetLangString(g.textId), nullptr) << g.textId;
  EXPECT_EQ(std::u16string(GetLangString(1969)), u"Cart\u00E9sian");
}

TEST(MenuTables, TheSystemMenusCountTheirTopLevel) {
  // top counts the groups without a parent in the same table; nested ones are reached through a
  // link. The Cmds table has nine groups, two of them nested, which gives 7.
  struct {
    const MenuGroup* groups;
    int32_t n, top;
  } menus[] = {{MATH_GROUPS, MATH_GROUP_COUNT, 8}, {CAS_GROUPS, CAS_GROUP_COUNT, 7},
               {HOME_VARS_GROUPS, HOME_VARS_GROUP_COUNT, 6}, {CMDS_GROUPS, CMDS_GROUP_COUNT, 7}};
  for (const auto& m : menus) {
    CommandMenuData* d = BuildCommandMenuData(1, 1, m.groups, m.n, {});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(int32_t(d->description.count), m.top);
    MemFree(d);
  }
}

// The firmware's CAS table fills every group of the CAS menu, the named commands where the system
// puts them ("Algebra" simplify, "Solve" fsolve); approx and exact fit no group and only the
// catalogue lists them. Every group of the Math menu holds commands too.
TEST(MenuTables, TheCasMenuListsTheNamedCasCommandsInTheirGroups) {
  CommandMenuData* d = BuildCommandMenuData(1, 1, CAS_GROUPS, CAS_GROUP_COUNT, {});
  ASSERT_NE(d, nullptr);
  std::map<std::u16string, int32_t> groupOf;
  for (int32_t g = 0; g < CAS_GROUP_COUNT; ++g) {
    int32_t commands = 0;
    for (int32_t i = 0; i < MenuGroupEntryCount(d, g); ++i) {
      uint16_t code = 0;
      if (!MenuEntryCode(d, g, i, &code)) continue;
      EXPECT_EQ(code & (MENU_CODE_CAS | MENU_CODE_CAS_FUNCTION), MENU_CODE_CAS | MENU_CODE_CAS_FUNCTION);
      groupOf[CommandMenuText(d, g, i, false)] = g;
      ++commands;
    }
    EXPECT_GT(commands, 0) << "CAS group " << g;
  }
  EXPECT_EQ(groupOf[u"simplify"], 0);
  EXPECT_EQ(groupOf[u"fsolve"], 2);
  EXPECT_EQ(groupOf.count(u"approx"), 0u);
  MemFree(d);
  d = BuildCommandMenuData(1, 1, MATH_GROUPS, MATH_GROUP_COUNT, {});
  ASSERT_NE(d, nullptr);
  for (int32_t g = 0; g < MATH_GROUP_COUNT; ++g) {
    int32_t commands = 0, links = 0;
    for (int32_t i = 0; i < MenuGroupEntryCount(d, g); ++i) {
      // Links are counted apart from commands, since a group made of submenus alone has no command
      // of its own and must still not be empty.
      uint16_t code = 0;
      if (MenuEntryCode(d, g, i, &code))
        ++commands;
      else
        ++links;
    }
    // "Matrix" holds its five submenus only.
    EXPECT_GT(commands + links, 0) << "Math group " << g;
    if (!links) EXPECT_GT(commands, 0) << "Math group " << g;
  }
  MemFree(d);
  // Catalogue numbers from CAS_COMMAND_NUMBER_BASE upward are CAS commands, and the difference is
  // the row in the CAS table. Collected in a set, a name counts 0 or 1 times however often it is
  // listed.
  std::set<std::u16string> catalogue;
  for (uint32_t n : BuildCatalogueList(0, true))
    if (n >= CAS_COMMAND_NUMBER_BASE) catalogue.insert(CasCommandRows()[n - CAS_COMMAND_NUMBER_BASE].name);
  for (const char16_t* name : {u"approx", u"exact", u"simplify", u"fsolve", u"circle"})
    EXPECT_EQ(catalogue.count(name), 1u);
}

TEST_F(Menus, UnitsGridsComeFromTheUnitTable) {
  // Category 0 is the prefixes, from Y down to y: twenty cells, whose names are the twenty texts
  // from UNIT_PREFIX_FIRST_TEXT on.
  ASSERT_EQ(UnitCountOfCategory(0), 20);
  EXPECT_EQ(Str(UnitOfCategory(0, 0)), u"Y");
  EXPECT_EQ(Str(UnitOfCategory(0, 19)), u"y");
  EXPECT_EQ(std::u16string(GetLangString(UNIT_PREFIX_FIRST_TEXT)), u"yotta 10\u00B2\u2074");
  EXPECT_EQ(std::u16string(GetLangString(UNIT_PREFIX_FIRST_TEXT + 19)), u"yocto 10\u207B\u00B2\u2074");
  for (uint32_t id = 1639; id <= 1658; ++id) EXPECT_NE(GetLangString(id), nullptr) << id;
  // The n-th unit of a category is the n-th record of its group, from an independent scan.
  for (int32_t category = 1; category < UNIT_CATEGORY_COUNT; ++category) {
    // Records number their groups from 0, but category 0 is taken by the prefixes, so group g
    // appears as category g + 1.
    std::vector<std::u16string> expected;
    for (int32_t i = 0; i < UNIT_COUNT; ++i)
      if (UnitRecordAt(i)->group + 1 == category) expected.push_back(UnitRecordAt(i)->name);
    ASSERT_EQ(UnitCountOfCategory(category), int32_t(expected.size())) << category;
    for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(Str(UnitOfCategory(category, int32_t(n))), expected[n]);
    EXPECT_EQ(UnitOfCategory(category, int32_t(expected.size())), nullptr);
  }
  EXPECT_EQ(Str(UnitOfCategory(1, 0)), u"m");
  // Only an enclosing pair of brackets is removed: the inner ones of kg/(m*s²) stay, and a lone
  // opening bracket is left as it is.
  EXPECT_EQ(UnitCellText(u"(kg/(m*s\u00B2))"), u"kg/(m*s\u00B2)");
  EXPECT_EQ(UnitCellText(u"(m\u00B2)"), u"m\u00B2");
  EXPECT_EQ(UnitCellText(u"kg"), u"kg");
  EXPECT_EQ(UnitCellText(u"("), u"(");
}

std::vector<std::u16string> g_unitPicks;
int32_t RecordUnit(CalcState*, const char16_t* text) {
  g_unitPicks.push_back(text);
  return 1;
}

TEST_F(Menus, APickedUnitCellGoesToTheCallersCallback) {
  g_unitPicks.clear();
  ASSERT_NE(OpenUnitsMenu(1, RecordUnit), nullptr);
  Key(KEY_DOWN);   // Length
  Key(ENTER_KEY);  // its grid
  CChoose2* grid = GetFocusedChooser();
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(grid->IsGrid());
  EXPECT_EQ(grid->columns, 3);
  EXPECT_EQ(grid->cellWidth, 45);
  Key(KEY_RIGHT);  // "cm"
  Key(ENTER_KEY);
  EXPECT_EQ(g_unitPicks, std::vector<std::u16string>{u"cm"});
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_TRUE(view->texts.empty());
}

// The formula drawing the equation writer lends, recorded: every text measures 20 × 10.
struct FormulaDraw {
  std::u16string text;
  // Where and how the symbol was drawn: x and y are its upper left corner, the last four numbers
  // the clip rectangle.
  int32_t size, x, y, left, top, right, bottom;
  uint32_t colour;
};
std::vector<FormulaDraw> g_formulaDraws;

TEST_F(Menus, UnitCellsDrawTheirSymbolAsAFormulaCentredAndClippedToTheCell) {
  MenuFormulaLinks links;
  links.measure = [](const char16_t*, int32_t, int32_t* w, int32_t* h) {
    *w = 20, *h = 10;
    return int32_t(1);
  };
  links.draw = [](const char16_t* text, int32_t size, Cwindow*, int32_t x, int32_t y, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, uint32_t colour) {
    g_formulaDraws.push_back({text, size, x, y, left, top, right, bottom, colour});
  };
  InstallMenuFormulaLinks(links);
  g_formulaDraws.clear();
  CChoose2* list = OpenUnitsMenu(1, RecordUnit);
  ASSERT_NE(list, nullptr);
  list->SetSelection(11);  // Pressure: cells of 53 × 60
  list->Notify(CHOOSE_PICK, 11);
  CChoose2* grid = GetFocusedChooser();
  ASSERT_TRUE(grid && grid->IsGrid());
  // Emptied again right before the paint, so index 0 is the first cell it draws.
  g_formulaDraws.clear();
  desktop->PaintTree();
  ASSERT_FALSE(g_formulaDraws.empty());
  const FormulaDraw& first = g_formulaDraws[0];
  EXPECT_EQ(first.text, u"kg/(m*s\u00B2)");  // without its outer brackets
  EXPECT_EQ(first.size, 2);
  EXPECT_EQ(first.colour, 305u);
  EXPECT_EQ(first.right - first.left, 53);
  EXPECT_EQ(first.bottom - first.top, 60);
  // Centred with whole-number halves: 53 / 2 is 26, less half the text width of 20 gives left +
  // 16; 60 / 2 less 5 gives top + 25.
  EXPECT_EQ(first.x, first.left + 53 / 2 - 10);
  EXPECT_EQ(first.y, first.top + 60 / 2 - 5);
  EXPECT_EQ(g_formulaDraws[1].text, u"Pa");
  EXPECT_EQ(g_formulaDraws[1].left, first.left + 53);
  // The installed links outlast the test, so the next one must not find these lambdas in them.
  InstallMenuFormulaLinks({});
}

// Holds the addresses themselves: the callback receives the table's own record, so picks are
// compared with &CONSTANTS[n].
std::vector<const ConstantRecord*> g_constantPicks;
int32_t RecordConstant(CalcState*, const ConstantRecord* c) {
  g_constantPicks.push_back(c);
  return 1;
}

TEST_F(Menus, ConstantsShowSymbolAndValueAndHandTheRecordOn) {
  // The second argument asks for a decimal comma: 22.41410 becomes 22,41410, while 299792458 has
  // no point to replace.
  EXPECT_EQ(ConstantEntryText(CONSTANTS[2], false), u"Vm:22.41410");
  EXPECT_EQ(ConstantEntryText(CONSTANTS[2], true), u"Vm:22,41410");
  EXPECT_EQ(ConstantEntryText(CONSTANTS[7], true), u"c:299792458");
  EXPECT_EQ(ConstantEntryText(CONSTANTS[26], true), u"\u03BB\u20800:1,23984246739E3");
  g_constantPicks.clear();
  ASSERT_NE(OpenConstantsMenu(2, RecordConstant), nullptr);
  Key(KEY_DOWN);
  Key(KEY_DOWN);   // Quantum
  Key(ENTER_KEY);
  Key(KEY_DOWN);   // hbar
  Key(ENTER_KEY);
  ASSERT_EQ(g_constantPicks.size(), 1u);
  EXPECT_EQ(g_constantPicks[0], &CONSTANTS[13]);
  // The toolbox's pick: the value, and its unit while the value flag is set.
  core->valueFlag = 0;
  ToolboxConstantPick(core.get(), &CONSTANTS[14]);
  core->valueFlag = 1;
  ToolboxConstantPick(core.get(), &CONSTANTS[14]);
  ToolboxConstantPick(core.get(), &CONSTANTS[19]);  // no unit
  EXPECT_EQ(view->texts, (std::vector<std::u16string>{u"1.602176487E-19", u"1.602176487E-19_C", u"7.2973525376E-3"}));
}

TEST_F(Menus, ProgramTemplatesKeepTheCaretInside) {
  // Steps back from the end of the text: 15 characters less 12 is 3, between the two spaces after
  // IF where the condition goes. The longer template below has 21 and goes back 18, to the same
  // place.
  const WindowEvent e = ProgramCommandEvent(3);
  EXPECT_EQ(std::u16string(EventText(e)), u"IF  THEN\n\nEND;\n");
  EXPECT_EQ(int16_t(e.words[2]), -12);
  // Neighbouring values bound a submenu: Branch, the second, starts at template 3, which is IF
  // THEN, so one step down in it is template 4.
  EXPECT_EQ((std::vector<int32_t>(PROGRAM_COMMAND_SPLITS, PROGRAM_COMMAND_SPLITS + 6)),
            (std::vector<int32_t>{0, 3, 8, 16, 18, 21}));
  ASSERT_NE(OpenProgramCommandsMenu(1), nullptr);
  Key(KEY_DOWN);   // Branch
  Key(ENTER_KEY);
  Key(KEY_DOWN);   // IF THEN ELSE
  Key(ENTER_KEY);
  ASSERT_EQ(view->texts.size(), 1u);
  EXPECT_EQ(view->texts[0], u"IF  THEN\n\nELSE\n\nEND;\n");
  EXPECT_EQ(view->adjusts[0], -18);
}

int32_t g_casEntries = 0;

TEST_F(Menus, ToolboxPopupEntriesAndTheirRefusals) {
  ToolboxPopupLinks links;
  links.casHistoryEntries = [] { return g_casEntries; };
  links.examName = [] { return u"Exam A"; };
  InstallToolboxPopupLinks(links);
  // Items the window beneath brings along. The popup lists them after its own fixed rows, so two
  // more entries appear in the counts below.
  TChooseItem extraItems[2];
  const TChooseItem* extraList[2] = {&extraItems[0], &extraItems[1]};
  TChooseItem owned;
  owned.item = ITEM_LIST;
  owned.entries = extraList;
  owned.count = 2;
  view->toolboxItems = &owned;

  // Empty histories: both "Get from" entries refused; "Messages" only while the chat is open.
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_GET_FROM_HOME), 1);
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_GET_FROM_CAS), 1);
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_MESSAGES), 0);
  core->persistent.homeHistoryCount = 1;
  g_casEntries = 2;
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_GET_FROM_HOME), 0);
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_GET_FROM_CAS), 0);
  view->flags |= TOOLBOX_OWNER_NO_GET;
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_GET_FROM_HOME), 1);
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_GET_FROM_CAS), 1);
  view->flags &= ~TOOLBOX_OWNER_NO_GET;
  gChatWindow = view;
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_MESSAGES), 1);
  gChatWindow = nullptr;

  // Its own key set is pushed over the bar's and popped when it closes.
  const SoftKey mine{nullptr, 0, {u'k'}, nullptr, nullptr};
  SoftKeySet own;
  own.keys[0] = &mine;
  bar->SetKeySet(&own, 0);
  // Empties the history again so that the first row, the one that gets from Home, is a disabled
  // one.
  core->persistent.homeHistoryCount = 0;
  CChoose2* c = OpenToolboxPopup(view, 5, 5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(bar->KeySet().keys[0], nullptr);
  EXPECT_NE(bar->KeySet().keys[5], nullptr);
  // A disabled entry flashes the error icon and stays open.
  const int32_t flashes = Doubles().errorFlashes;
  Key(ENTER_KEY);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 1);
  EXPECT_EQ(GetFocusedChooser(), c);
  delete c;
  EXPECT_EQ(bar->KeySet().keys[0], &mine);
  core->persistent.homeHistoryCount = 1;
  c = OpenToolboxPopup(view, 5, 5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Count(), 3 + 2);
  EXPECT_EQ(Str(c->EntryText(0)), Str(GetLangString(1745)));
  EXPECT_EQ(Str(c->EntryText(2)), u"Messages");
  EXPECT_TRUE(c->flags & CH_BAR_STYLE);
  WindowEvent key13;
  key13.type = EVENT_KEY;
  key13.words[0] = 13;
  EXPECT_EQ(c->Notify(CHOOSE_KEY, reinterpret_cast<intptr_t>(&key13)), 0);  // consumed
  delete c;
  // Only the address matters here: a non-null table adds the fourth fixed row, the exam name. It
  // points at a local, so it is cleared again below.
  int bindings = 0;  // with a settings-form table the file menus show four fixed rows
  core->settingsBindings = &bindings;
  c = OpenToolboxPopup(view, 5, 5);
  EXPECT_EQ(c->Count(), 4 + 2);
  EXPECT_EQ(Str(c->EntryText(3)), u"Exam A");
  delete c;
  core->settingsBindings = nullptr;
  // owned ends with this test, but the window lives on until TearDown.
  view->toolboxItems = nullptr;
  InstallToolboxPopupLinks({});
}

}  // namespace

namespace {

// A chat window double over the window services' chat entries: it keeps the layout.
struct ChatDouble : Cwindow {
  ChatDouble(Cbitmap* parent, int32_t x, int32_t y, int32_t w, int32_t h) : Cwindow(parent, x, y, w, h) {}
  // Frees the wrapped lines and clears the global if it points here, so the toolbox does not take
  // a deleted window for an open chat.
  ~ChatDouble() override {
    ClearChatLayout(&layout);
    if (gChatWindow == this) gChatWindow = nullptr;
  }
  ChatLayout layout;
};
const SoftKeySet CHAT_DOUBLE_KEYS{};

TEST_F(Menus, TheMessagesWindowLaysTheChatOutInWrappedLineSets) {
  const FormServices saved = GetFormServices();
  FormServices s = saved;
  // OpenChat gets its window through this link, so the window passed to layoutChatMessages in this
  // test is a ChatDouble and the cast below holds.
  s.newChatWindow = [](Cbitmap* d, int32_t x, int32_t y, int32_t w, int32_t h) -> Cwindow* {
    return new ChatDouble(d, x, y, w, h);
  };
  s.chatKeySet = &CHAT_DOUBLE_KEYS;
  s.layoutChatMessages = [](Cwindow* w) { LayoutChatList(w, &static_cast<ChatDouble*>(w)->layout); };
  InstallFormServices(s);
  // Wrapped at 7/8 of the window's width in the default size: a text that fits the full width
  // takes two lines.
  const int32_t size = GetDefaultFontSize(), lineHeight = GetLineHeight(size);
  // Counts the lines WrapText makes at a width; the line array is allocated by it and freed here,
  // since just the number is needed.
  auto linesAt = [&](const std::u16string& text, int32_t width) {
    int32_t n = 0;
    TextLine* lines = nullptr;
    WrapText(view, text.c_str(), &lines, &n, width, size, 0, 0, 0);
    MemFree(lines);
    return n;
  };
  const int32_t width = desktop->Width();
  // Grown by one short word at a time until it just no longer fits 7/8 of the width; for a width
  // of 320 that is 280. The assertion after the loop makes sure it still fits the full width, or
  // two lines would prove nothing about the 7/8.
  std::u16string longText = u"ab";
  while (linesAt(longText, width * 7 / 8) == 1) longText += u" ab";
  ASSERT_EQ(linesAt(longText, width), 1);
  const int32_t lines78 = linesAt(longText, width * 7 / 8);
  ASSERT_EQ(lines78, 2);
  core->chatMessages[0] = WideDup(longText.c_str());
  core->chatMessages[1] = WideDup(u"hello");
  core->chatCount = 2;
  auto* chat = static_cast<ChatDouble*>(OpenChat());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(gChatWindow, chat);
  EXPECT_EQ(chat->width, width);
  // Set i belongs to message i, and a set beyond the last message has no lines.
  EXPECT_EQ(chat->layout.sets[0].count, lines78);
  EXPECT_EQ(chat->layout.sets[1].count, 1);
  EXPECT_EQ(chat->layout.sets[2].lines, nullptr);
  EXPECT_EQ(chat->layout.scrollMax, 0) << "few lines: nothing to scroll";

  // A full log of 32 messages, laid out again when the chat opens over itself.
  for (int32_t i = 2; i < CHAT_MESSAGE_COUNT; ++i) core->chatMessages[i] = WideDup(u"ok");
  core->chatCount = CHAT_MESSAGE_COUNT;
  // Far past the end on purpose: laying out again must pull the scroll back to the maximum. The
  // second OpenChat returns the same window instead of a new one.
  chat->layout.scroll = 100000;
  EXPECT_EQ(OpenChat(), chat);
  // The first message takes two lines and the other 31 one each: 33.
  EXPECT_EQ(chat->layout.lineCount, lines78 + CHAT_MESSAGE_COUNT - 1);
  // The height of the laid-out lines less the window's, plus 20.
  EXPECT_EQ(chat->layout.scrollMax, lineHeight * chat->layout.lineCount - chat->height + 20);
  EXPECT_EQ(chat->layout.scroll, chat->layout.scrollMax);
  EXPECT_EQ(ToolboxEntryDisabled(view, TOOLBOX_MESSAGES), 1);

  delete chat;
  for (char16_t*& m : core->chatMessages) MemFree(m), m = nullptr;
  core->chatCount = 0;
  InstallFormServices(saved);
}

// ---- The numeric views' column menu ----

const TChooseItem* g_columnMenu = nullptr;
std::vector<int32_t> g_columnPicks;
// Answers by index and gives null outside 0 to 3; the four rows share one item, so the text is the
// only thing that differs.
const char16_t* ColumnCountText(CChoose2*, int32_t index, int32_t) {
  static const char16_t* const texts[] = {u"1", u"2", u"3", u"4"};
  return index >= 0 && index < 4 ? texts[index] : nullptr;
}

TEST_F(Menus, TheNumericViewColumnMenuOpensTheViewsMenuAboveTheKey) {
  // Static so that the lambda without captures can return its address.
  static TChooseItem entry;
  entry.item = ITEM_TEXT;
  entry.entryText = ColumnCountText;
  TChooseItem menu;
  menu.item = ITEM_LIST;
  menu.count = 4;
  menu.getEntry = [](CChoose2*, int32_t index) -> TChooseItem* { return index >= 0 && index < 4 ? &entry : nullptr; };
  NumViewMenuLinks links;
  links.columnMenu = [](ABCNumView*) { return g_columnMenu; };
  links.menuPick = [](CChoose2* c, int32_t code, intptr_t) -> int32_t {
    // Other codes go back unchanged. For a pick the selection is read before the choosers are
    // closed, because the chooser is not to be used after that; 0 says the pick is done.
    if (code != CHOOSE_PICK) return code;
    g_columnPicks.push_back(c->Selection());
    CloseChoosers(c);
    return 0;
  };
  InstallNumViewMenuLinks(links);
  g_columnPicks.clear();
  Cbitmap* parent = desktop;
  auto* numView = new FakeNumView(BitmapTemplate{&parent, 0, 0, 320, 219}, 1, 2, 0);

  // A view without a column menu opens nothing.
  g_columnMenu = nullptr;
  EXPECT_EQ(OpenNumViewColumnMenu(numView, 5), nullptr);
  EXPECT_EQ(OpenNumViewColumnMenu(nullptr, 5), nullptr);

  g_columnMenu = &menu;
  CChoose2* c = OpenNumViewColumnMenu(numView, 5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetFocusedChooser(), c);
  EXPECT_EQ(c->softKey, 5);
  EXPECT_EQ(c->Selection(), 0);
  EXPECT_EQ(c->Count(), 4);
  EXPECT_EQ(ChooserData(c), nullptr);
  c->SetSelection(2);
  Key(30);
  EXPECT_EQ(g_columnPicks, std::vector<int32_t>{2});
  EXPECT_EQ(GetFocusedChooser(), nullptr);

  InstallNumViewMenuLinks({});
  g_columnMenu = nullptr;
  delete numView;
}

TEST(PaletteColours, EachMapsToItselfAndTiesGoToTheHigherIndex) {
  // This also shows that no colour stands twice in the palette: a tie goes to the higher index, so
  // the lower of two equal entries would fail.
  for (int32_t i = 0; i < PALETTE_COLOUR_COUNT; ++i) EXPECT_EQ(NearestPaletteColour(PALETTE_COLOURS[i]), i);
  // Halfway between black (0) and 0x0010 (17, blue 16): blue 8 is 64 from both.
  EXPECT_EQ(NearestPaletteColour(0x0008), 17);
  // Halfway between 0x4000 (13, red 16) and 0x4010 (18, red 16 blue 16).
  EXPECT_EQ(NearestPaletteColour(0x4008), 18);
}

TEST(PaletteColours, RandomColoursAgreeWithABruteForceSearch) {
  // The fixed seed makes each run test the same 400 colours; the mask keeps the 15 colour bits.
  std::mt19937 random(52);
  std::vector<uint16_t> colours;
  for (int i = 0; i < 400; ++i) colours.push_back(uint16_t(random() & 0x7FFF));
  const std::string cases = testsupport::TempCaseFile("palette");
  {
    // The inner block closes the file, and so flushes it, before the oracle reads it.
    std::ofstream out(cases);
    for (uint16_t c : colours) out << std::hex << c << "\n";
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/ui/palette_oracle.py", cases);
  // Removed before the exit code is checked, so a failing oracle leaves no file behind.
  std::remove(cases.c_str());
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream expected(r.output);
  for (uint16_t c : colours) {
    // If the oracle prints too few numbers, a read at the end leaves -1, which is no palette
    // index, and the comparison fails.
    int32_t index = -1;
    expected >> index;
    EXPECT_EQ(NearestPaletteColour(c), index) << std::hex << c;
  }
}

TEST_F(Menus, TheValueToggleKeyFlipsTheFlagAndItsLabel) {
  core->valueFlag = 0;
  // The dot stands while the flag is 0 and goes when the key sets it to 1; a second press returns
  // to 0.
  EXPECT_EQ(std::u16string(SoftKey::Label(&VALUE_TOGGLE_KEY)), u"Value\u2022");
  SoftKey::Run(&VALUE_TOGGLE_KEY, VALUE_TOGGLE_KEY_INDEX);
  EXPECT_EQ(core->valueFlag, 1);
  EXPECT_EQ(std::u16string(SoftKey::Label(&VALUE_TOGGLE_KEY)), u"Value");
  SoftKey::Run(&VALUE_TOGGLE_KEY, VALUE_TOGGLE_KEY_INDEX);
  EXPECT_EQ(core->valueFlag, 0);
  EXPECT_EQ(VALUE_TOGGLE_STATE_BIT, 1u << 11);
}

}  // namespace

namespace {

TEST_F(Menus, PalettesGiveTheirCellsTextsAndHelp) {
  // Expected shape of each palette; the item packs width, height, rows and columns into extra from
  // the lowest byte up. For the relations 40, 35, 3 and 4 give 0x04032328.
  struct {
    const TChooseItem* palette;
    uint32_t count, help, width, height, rows, columns;
  } palettes[] = {{&RELATION_PALETTE, 10, 1110, 40, 35, 3, 4},
                  {&SPECIAL_CHAR_PALETTE, 24, 1109, 30, 35, 3, 8},
                  {&TEMPLATE_PALETTE, 17, 1108, 38, 36, 3, 6}};
  for (const auto& p : palettes) {
    EXPECT_EQ(p.palette->Kind(), ITEM_GRID);
    EXPECT_EQ(p.palette->count, p.count);
    EXPECT_EQ(p.palette->HelpTopic(), p.help);
    EXPECT_EQ(p.palette->extra, uintptr_t(p.width) | uintptr_t(p.height) << 8 | uintptr_t(p.rows) << 16 |
                                    uintptr_t(p.columns) << 24);
  }
  const std::vector<std::u16string> relations = {u"<", u"\u2264", u">", u"\u2265", u"==",
                                                 u"\u2260", u" AND ", u" OR ", u" NOT ", u" XOR "};
  const uint32_t helps[] = {1177, 1171, 1175, 1173, 1176, 1172, 721, 942, 937, 1174};
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(Str(RelationPaletteText(i)), relations[size_t(i)]);
    EXPECT_EQ(RelationPaletteItem(nullptr, i)->HelpTopic(), helps[i]);
  }
  EXPECT_EQ(RelationPaletteItem(nullptr, 10), nullptr);
  const std::u16string specials = u"!\u2192\u221E\u00B0\u2032\u2033&\u00C5\u03B1\u03B2\u03B3\u0394\u03B4\u03B5"
                                  u"\u03B8\u03BB\u03BC\u03C1\u03A3\u03C3\u03C4\u03C6\u03C7\u03A9";
  // Each of the 24 characters is a single UTF-16 unit, so cell i is unit i of the string.
  for (int32_t i = 0; i < SPECIAL_CHAR_COUNT; ++i) EXPECT_EQ(Str(SpecialCharText(i)), specials.substr(size_t(i), 1));
  // These cells have no topic of their own, unlike the relations, and point to the palette's.
  EXPECT_EQ(SpecialCharItem(nullptr, 0)->HelpTopic(), ITEM_HELP_FROM_OWNER);

  // A picked cell goes into the window beneath as typed text.
  CChoose2* c = OpenPalette(&RELATION_PALETTE, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->columns, 4);
  // From cell 0 a step down adds 4, two to the right add 2: cell 6.
  Key(KEY_DOWN);   // a row of four down: "=="
  Key(KEY_RIGHT);
  Key(KEY_RIGHT);  // " AND "
  Key(ENTER_KEY);
  ASSERT_EQ(view->texts.size(), 1u);
  EXPECT_EQ(view->texts[0], u" AND ");
  EXPECT_EQ(GetFocusedChooser(), nullptr);
}

TEST_F(Menus, TemplatePaletteTypesTemplatesAndPaintsTheirIcons) {
  // Typed text, cursor step from its end, and icon size. The step leads to the first place to fill
  // in: "[[,],[,]]" has 9 characters, and 9 - 7 puts the cursor at 2, right after the opening
  // brackets.
  struct {
    std::u16string text;
    int16_t cursor;
    int32_t width, height;
  } rows[] = {{u"/", 0, 14, 25},           {u"^", 0, 14, 16},         {u"|", -1, 18, 16},
              {u"\u2202()", -1, 13, 19},   {u"PIECEWISE()", -1, 24, 21}, {u"[[,],[,]]", -7, 18, 22},
              {u"\u221A", 0, 20, 16},      {u" NTHROOT ", 0, 22, 16},  {u"limit()", -1, 24, 19},
              {u"\u222B()", -1, 24, 23},   {u"[[,]]", -3, 18, 13},     {u"[[],[]]", -5, 11, 21},
              {u"ABS()", -1, 16, 16},      {u"+/", -1, 24, 17},        {u"\u2211()", -1, 19, 21},
              {u"logb(,)", -2, 23, 14},    {u"\u00B0\u2032\u2033", -2, 29, 10}};
  for (int32_t i = 0; i < TEMPLATE_PALETTE_COUNT; ++i) {
    EXPECT_EQ(Str(TemplateInsertText(i)), rows[i].text) << i;
    EXPECT_EQ(TemplateCursorDisplacement(i), rows[i].cursor) << i;
    for (int32_t theme = 0; theme < 2; ++theme) {
      // Each template has two icons in a row, one per theme, of equal size: template i has 2 * i
      // and 2 * i + 1.
      EXPECT_EQ(IMAGE_TEMPLATE_ICONS[2 * i + theme].width, rows[i].width) << i;
      EXPECT_EQ(IMAGE_TEMPLATE_ICONS[2 * i + theme].height, rows[i].height) << i;
    }
    const TChooseItem* item = TemplatePaletteItem(nullptr, i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind(), ITEM_CELL);
    EXPECT_EQ(Str(item->entryText(nullptr, i, i)), u"");
    ASSERT_NE(item->ops, nullptr);
  }
  EXPECT_EQ(TemplatePaletteItem(nullptr, 17), nullptr);

  // A cell: the selection colour, its lines, and the icon of the theme centred (offsets halved down).
  CChoose2* c = OpenPalette(&TEMPLATE_PALETTE, 0);
  ASSERT_NE(c, nullptr);
  for (uint8_t theme : {uint8_t(1), uint8_t(0)}) {
    core->persistent.themeAccent = theme;
    c->Clear(0x1234);
    // With six columns cell 12 stands in column 0 of the third and last row, which is why its
    // pixel at the bottom edge has the colour of the cell itself.
    EXPECT_EQ(PaintTemplateIcon(c, 0, 0, 38, 36, PAINT_SELECTED, 12), 1);  // ABS: first row, column 0
    EXPECT_EQ(c->GetPixel(0, 0), DesktopThemeColour(309));
    EXPECT_EQ(c->GetPixel(37, 5), DesktopThemeColour(311)) << "the line right of an even cell";
    EXPECT_EQ(c->GetPixel(5, 35), DesktopThemeColour(309)) << "the last row has no bottom line";
    const TBitmap& icon = IMAGE_TEMPLATE_ICONS[24 + theme];
    int32_t mismatches = 0;
    for (int32_t y = 0; y < icon.height; ++y)
      for (int32_t x = 0; x < icon.width; ++x) {
        const uint16_t p = ReadPixel(&icon, x, y);
        // Bit 15 marks a transparent pixel, which is left out of the comparison. The 16 by 16 icon
        // is centred in the 38 by 36 cell, at (38 - 16) / 2 = 11 and (36 - 16) / 2 = 10.
        if (!(p & 0x8000)) mismatches += c->GetPixel(11 + x, 10 + y) != p;
      }
    EXPECT_EQ(mismatches, 0) << "theme " << int(theme);
    // The bar of ABS is stroke colour: dark on the light theme, light on the dark one.
    EXPECT_EQ(c->GetPixel(12, 10), theme ? (27 << 10 | 27 << 5 | 29) : (4 << 10 | 4 << 5 | 6));
  }
  c->Clear(0x1234);
  PaintTemplateIcon(c, 0, 0, 38, 36, 0, 1);  // an odd cell of the first row, unselected
  EXPECT_EQ(c->GetPixel(0, 0), DesktopThemeColour(308));
  EXPECT_EQ(c->GetPixel(37, 5), DesktopThemeColour(310)) << "the line right of an odd cell";
  EXPECT_EQ(c->GetPixel(5, 35), DesktopThemeColour(311));

  // Cell 0, down a row of six, then three to the right: cell 9.
  Key(KEY_DOWN);   // "√" below "/"
  Key(KEY_RIGHT);
  Key(KEY_RIGHT);
  Key(KEY_RIGHT);  // "∫()"
  Key(ENTER_KEY);
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"\u222B()"});
  EXPECT_EQ(view->adjusts, std::vector<int16_t>{-1});
  EXPECT_EQ(GetFocusedChooser(), nullptr);
}

TEST_F(Menus, TemplateMenuChoiceAsksForAKeyOnTheOwnersFirstItem) {
  // Function-local statics built once by a lambda: the item tree holds pointers, so its parts must
  // stay alive while a menu shows them.
  static const TChooseItem keyItem = [] {
    TChooseItem e;
    e.item = ITEM_TEXT;
    e.entryText = [](CChoose2*, int32_t, int32_t) -> const char16_t* { return u"KEY"; };
    return e;
  }();
  static const TChooseItem* const entries[] = {&keyItem};
  static const TChooseItem items = [] {
    TChooseItem d;
    d.item = ITEM_LIST;
    d.entries = entries;
    d.count = 1;
    return d;
  }();
  view->toolboxItems = &items;
  // Indices below this are the popup's own rows; the first of the owner's items has exactly this
  // index, and of the two picks tried it alone leads to the key prompt.
  const int32_t fixed = FileMenuFixedCount();
  for (int32_t pick : {0, fixed}) {
    CChoose2* c = OpenToolboxPopup(view, 5, 5);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Count(), fixed + 1);
    c->SetSelection(pick);
    EXPECT_EQ(TemplateMenuChoice(c, CHOOSE_PICK, 0), 0);
    EXPECT_EQ(GetFocusedChooser(), nullptr);
    Cwindow* focus = desktop->GetFocus(0);
    EXPECT_EQ(focus != view, pick == fixed) << "the key prompt opens only for the owner's first item";
    // The prompt is a window of its own, deleted here so the next popup opens over the receiver.
    if (focus != view) delete focus;
  }
  CChoose2* c = OpenToolboxPopup(view, 5, 5);
  EXPECT_EQ(TemplateMenuChoice(c, CHOOSE_KEY, 0), CHOOSE_KEY);  // other statuses are passed on
  CloseFocusedChoosers();
  view->toolboxItems = nullptr;
}

// The three palettes in both themes, side by side: build/pictures/u8-palettes.png.
TEST_F(Menus, PalettesPicture) {
  const TChooseItem* palettes[] = {&RELATION_PALETTE, &SPECIAL_CHAR_PALETTE, &TEMPLATE_PALETTE};
  // Two themes of 320 pixels across, three palettes of 240 down. Row y of palette p starts at (p *
  // 240 + y) * 640, plus 320 for the second theme: row 0 of the last palette on that theme is at
  // 307520.
  std::vector<uint16_t> sheet(640 * 720);
  for (uint32_t theme = 0; theme < 2; ++theme) {
    core->persistent.themeAccent = uint8_t(theme);
    std::copy_n(ThemeColourTable(theme), THEME_COLOUR_COUNT, core->persistent.colours);
    for (int32_t p = 0; p < 3; ++p) {
      ASSERT_NE(OpenPalette(palettes[p], 2), nullptr);
      desktop->PaintTree();
      const std::vector<uint16_t> frame = RootPixels(desktop);
      for (int32_t y = 0; y < 240; ++y)
        std::copy_n(frame.begin() + y * 320, 320, sheet.begin() + (p * 240 + y) * 640 + theme * 320);
      CloseFocusedChoosers();
    }
  }
  core->persistent.themeAccent = 0;
  std::copy_n(ThemeColourTable(0), THEME_COLOUR_COUNT, core->persistent.colours);
  EXPECT_EQ(devicefw_host::WritePng(PicturePath("u8-palettes.png"), sheet, 640, 720), "");
}

}  // namespace

namespace {

struct AppliedFormat {
  Cwindow* editor;
  uint32_t mask, value;
};
std::vector<AppliedFormat> g_applied;
uint32_t g_currentValue = 0;

TEST_F(Menus, FormatMenusShowTheCurrentValueAndApplyTheirField) {
  FormatMenuLinks links;
  links.current = [](Cwindow*, uint32_t, uint32_t* value) -> int32_t {
    *value = g_currentValue;
    return 1;
  };
  links.apply = [](Cwindow* editor, uint32_t mask, uint32_t value) { g_applied.push_back({editor, mask, value}); };
  InstallFormatMenuLinks(links);
  g_applied.clear();
  // shown is the row selected on opening: the value itself for alignment, one less for the font
  // size, and the nearest palette entry for a colour. applied is the value behind the picked row,
  // so size 4 shows row 3 and one step down applies 5.
  struct {
    uint32_t mask, current;
    int32_t shown;
    bool down;  // one entry further before the pick
    uint32_t applied;
  } cases[] = {
      {FORMAT_MASK_ALIGNMENT, 2, 2, false, 2},
      {FORMAT_MASK_ALIGNMENT, 0, 0, true, 1},
      {FORMAT_MASK_FONT_SIZE, 4, 3, true, 5},
      {FORMAT_MASK_TEXT_COLOUR, 0x4008, 18, false, 0x4010},  // halfway: the higher index
      {FORMAT_MASK_BACKGROUND, 0x7FFF, 1, false, 0x7FFF},
  };
  for (const auto& c : cases) {
    g_currentValue = c.current;
    CChoose2* menu = OpenFormatMenu(c.mask, 2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Selection(), c.shown) << std::hex << c.mask;
    // Of the menus tried, only the alignment menu marks its current row, through the second
    // selection.
    EXPECT_EQ((menu->flags & CH_MARKS) != 0, c.mask == FORMAT_MASK_ALIGNMENT);
    if (c.mask == FORMAT_MASK_ALIGNMENT) {
      EXPECT_EQ(menu->state.secondSelection, c.shown);
    }
    if (c.down) Key(KEY_DOWN);
    Key(ENTER_KEY);
    ASSERT_FALSE(g_applied.empty());
    EXPECT_EQ(g_applied.back().editor, view);
    EXPECT_EQ(g_applied.back().mask, c.mask);
    EXPECT_EQ(g_applied.back().value, c.applied) << std::hex << c.mask;
    EXPECT_EQ(GetFocusedChooser(), nullptr);
  }
  EXPECT_EQ(g_applied.size(), std::size(cases));
  InstallFormatMenuLinks({});
}

}  // namespace

namespace {

TEST_F(Menus, UserFunctionsAndVariablesAreListedAndDeletedByKey) {
  // The value type decides the menu: the user-function type goes to one, and the other types here,
  // 0 and 6, go to the other.
  static CalcValue function{0, VALUE_TYPE_USER_FUNCTION, 0}, real{0, 0, 0}, list{0, 6, 0};
  ASSERT_EQ(StoreUserVariable(core.get(), u"F1", &function), 1);
  ASSERT_EQ(StoreUserVariable(core.get(), u"V1", &real), 1);
  ASSERT_EQ(StoreUserVariable(core.get(), u"F2", &function), 1);
  ASSERT_EQ(StoreUserVariable(core.get(), u"V2", &list), 1);
  EXPECT_EQ(UserEntryCount(core.get(), true), 2);
  EXPECT_EQ(UserEntryCount(core.get(), false), 2);
  // Functions and variables share one table in the order F1, V1, F2, V2, and the index returned is
  // the place in that table: the second function is at 2, the second variable at 3, and a third
  // gives -1.
  EXPECT_EQ(UserEntryIndex(core.get(), true, 1), 2);
  EXPECT_EQ(UserEntryIndex(core.get(), false, 1), 3);
  EXPECT_EQ(UserEntryIndex(core.get(), false, 2), -1);

  ASSERT_NE(OpenProgramFunctionsMenu(0), nullptr);
  Key(ENTER_KEY);  // "User Functions"
  CChoose2* group = GetFocusedChooser();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->level, 1);
  EXPECT_EQ(Str(group->EntryText(1)), u"F2");
  Key(19);  // F1 goes
  EXPECT_EQ(core->userVariableCount, 3);
  EXPECT_EQ(Str(GetFocusedChooser()->EntryText(0)), u"F2");
  Key(70);  // F2 goes: the group and the menu close, soft key 0 is posted
  EXPECT_EQ(UserEntryCount(core.get(), true), 0);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  // 210 is the code the receiver gets for soft key 0, posted once the last function is gone.
  EXPECT_EQ(view->keys, std::vector<uint8_t>{210});

  // With nothing to list the menu is empty and the delete key posts soft key 0.
  ASSERT_NE(OpenProgramFunctionsMenu(0), nullptr);
  EXPECT_EQ(GetFocusedChooser()->Count(), 0);
  Key(19);
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  EXPECT_EQ(view->keys.size(), 2u);

  ASSERT_NE(OpenProgramVariablesMenu(0), nullptr);
  Key(ENTER_KEY);
  Key(KEY_DOWN);
  Key(19);  // V2
  EXPECT_EQ(core->userVariableCount, 1);
  EXPECT_EQ(std::u16string(core->userVariables[0].name), u"V1");
  CloseFocusedChoosers();
  DeleteUserVariable(core.get(), 0);  // the table goes with its last entry
}

// ---- App menus ----

CommandEntry Named(const char16_t* name) {
  CommandEntry e{};
  e.name = name;
  return e;
}
// The group below gives a count of 3, but the empty third name ends the walk, so the menu shows
// two rows.
const CommandEntry ALPHA_VARS[] = {Named(u"Xmin"), Named(u"Xmax"), Named(u"")};
const CommandEntry ALPHA_MODES[] = {Named(u"AAngle"), Named(u"ADigits"), Named(u"AFormat")};
const CommandEntry ALPHA_COMMANDS[] = {Named(u"CHECK"), Named(u"UNCHECK")};
const AppVarGroup ALPHA_GROUPS[] = {{757, 3, ALPHA_VARS, 0}, {1129, 3, ALPHA_MODES, AppMenuGrid(2, 1)}};
const AppVarGroup ALPHA_COMMAND_GROUP = {122, 2, ALPHA_COMMANDS, 0};
const CommandEntry BETA_HOOK_VARS[] = {Named(u"GA")};
const AppVarGroup BETA_HOOK_GROUPS[] = {{760, 1, BETA_HOOK_VARS, 0}};
// Beta's record has groups of its own, but its catalogue hook answers first.
int32_t BetaCatalogue(CAppInstance*, int32_t query, const void** out, int32_t, const void*) {
  // Answers the variable query with its one group and returns the group count; -1 stands for a
  // query it does not know, upon which the record is asked.
  if (query == APP_CATALOGUE_VAR_GROUPS) {
    *out = BETA_HOOK_GROUPS;
    return 1;
  }
  return -1;
}
AppRecord MakeRecord(const AppVarGroup* vars, uint32_t varCount, const AppVarGroup* commands, AppCatalogueHook hook) {
  AppRecord r{};
  r.varGroups = vars;
  r.varGroupCount = varCount;
  r.commandGroup = commands;
  r.commandGroupCount = commands ? 1 : 0;
  r.catalogueHook = hook;
  return r;
}
const AppRecord ALPHA_RECORD = MakeRecord(ALPHA_GROUPS, 2, &ALPHA_COMMAND_GROUP, nullptr);
// Has Alpha's two groups as well, so a menu with one group proves that the hook was used.
const AppRecord BETA_RECORD = MakeRecord(ALPHA_GROUPS, 2, nullptr, BetaCatalogue);

// Puts two apps in the core's list: Alpha, whose menus come from its record, and Beta, whose hook
// answers first. The instances are members, so the earlier list is restored before they go.
class AppMenus : public Menus {
 protected:
  void SetUp() override {
    Menus::SetUp();
    std::char_traits<char16_t>::copy(alpha.name, u"Alpha", 6);
    std::char_traits<char16_t>::copy(beta.name, u"Beta", 5);
    alpha.header.record = &ALPHA_RECORD;
    beta.header.record = &BETA_RECORD;
    savedInstances = core->appInstances;
    savedCount = core->persistent.appEntryCount;
    core->appInstances = list;
    core->persistent.appEntryCount = 2;
  }
  void TearDown() override {
    // Closed while the app list their rows came from is still the test's own.
    CloseFocusedChoosers();
    core->appInstances = savedInstances;
    core->persistent.appEntryCount = savedCount;
    Menus::TearDown();
  }
  std::vector<std::u16string> Rows() {
    std::vector<std::u16string> out;
    CChoose2* c = GetFocusedChooser();
    for (int32_t i = 0; c && i < c->Count(); ++i) out.push_back(Str(c->EntryText(i)));
    return out;
  }
  CAppInstance alpha, beta;
  CAppInstance* list[2] = {&alpha, &beta};
  CAppInstance** savedInstances = nullptr;
  int32_t savedCount = 0;
};

TEST_F(AppMenus, AppVarsListAppsTheirGroupsAndVariables) {
  // The second argument is the row selected on opening: 0 is Alpha, and the 1 used further down is
  // Beta.
  ASSERT_NE(OpenAppVarsMenu(0, 0), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
  Key(ENTER_KEY);  // Alpha: its record's two groups
  EXPECT_EQ(GetFocusedChooser()->level, 1);
  EXPECT_EQ(GetFocusedChooser()->Count(), 2);
  Key(ENTER_KEY);  // the list group, walked to its empty entry
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Xmin", u"Xmax"}));
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"Xmax"});
  EXPECT_EQ(GetFocusedChooser(), nullptr);

  // A grid group takes its grid bytes from the group's word, ordered by name.
  ASSERT_NE(OpenAppVarsMenu(0, 0), nullptr);
  Key(ENTER_KEY);
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  CChoose2* grid = GetFocusedChooser();
  ASSERT_TRUE(grid->IsGrid());
  EXPECT_EQ(grid->columns, 2);
  EXPECT_EQ(grid->visibleRows, 1);
  EXPECT_EQ(grid->cellWidth, 30);
  EXPECT_EQ(grid->cellHeight, 30);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"AAngle", u"ADigits", u"AFormat"}));
  CloseFocusedChoosers();

  // Beta's catalogue hook is asked before its record's groups.
  ASSERT_NE(OpenAppVarsMenu(0, 1), nullptr);
  Key(ENTER_KEY);
  EXPECT_EQ(GetFocusedChooser()->Count(), 1);
  Key(ENTER_KEY);
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"GA"});
}

TEST_F(AppMenus, AppFunctionsListEachAppsCommandGroup) {
  TChooseItem* level = AppCommandsChooser();
  // The level lies inside the core itself, so it is shared and there is nothing to free.
  ASSERT_EQ(level, &core->menuItem);
  EXPECT_EQ(level->TextId(), 425u);
  EXPECT_EQ(ChooserItemCount(level, nullptr), 2);
  const AppVarGroup* groups = nullptr;
  EXPECT_EQ(AppMenuGroups(&alpha, true, &groups), 1);
  EXPECT_EQ(groups, &ALPHA_COMMAND_GROUP);
  // Beta's hook answers -1 and its record has no command group, so the count is 0 and the out
  // pointer is set to null, not left at Alpha's group.
  EXPECT_EQ(AppMenuGroups(&beta, true, &groups), 0);  // the hook knows no command query: the record has none
  EXPECT_EQ(groups, nullptr);

  // The menu keys' variant numbers (their header's names clash with the soft-key bar's).
  constexpr int32_t APP_FUNCTIONS_MENU = 2, APP_FUNCTIONS_VARIANT = 2;
  ASSERT_EQ(OpenKeyMenu(APP_FUNCTIONS_MENU, 0), 1);
  Key(ENTER_KEY);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"CHECK", u"UNCHECK"}));
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"UNCHECK"});
  // The key remembers the variant it used.
  EXPECT_EQ(core->persistent.menuState[MENU_STATE_TOOLBOX_VARIANT], APP_FUNCTIONS_VARIANT);
}

// An app whose hook builds one menu at a time, held until it is told to free it (as the Geometry
// app's): its command catalogue of several groups opens group by group, each menu opened anew
// asks for fresh rows, and the other kind is asked only after the one held is freed.
std::vector<int32_t> g_hookCalls;
const CommandEntry GAMMA_POINT_COMMANDS[] = {Named(u"point"), Named(u"midpoint")};
const CommandEntry GAMMA_LINE_COMMANDS[] = {Named(u"line"), Named(u"segment")};
const AppVarGroup GAMMA_COMMAND_GROUPS[] = {{255, 2, GAMMA_POINT_COMMANDS, 0}, {256, 2, GAMMA_LINE_COMMANDS, 0}};
int32_t GammaCatalogue(CAppInstance*, int32_t query, const void** out, int32_t, const void*) {
  // Each query is noted before it is answered, so a test can check which came and in what order.
  // The two group queries return the number of groups, the two free queries 1 and the rest -1.
  g_hookCalls.push_back(query);
  if (query == APP_CATALOGUE_COMMAND_GROUPS) *out = GAMMA_COMMAND_GROUPS;
  if (query == APP_CATALOGUE_VAR_GROUPS) *out = BETA_HOOK_GROUPS;
  if (query == APP_CATALOGUE_COMMAND_GROUPS) return 2;
  if (query == APP_CATALOGUE_VAR_GROUPS) return 1;
  return query == APP_CATALOGUE_FREE_VAR_GROUPS || query == APP_CATALOGUE_FREE_COMMAND_GROUPS ? 1 : -1;
}
const AppRecord GAMMA_RECORD = MakeRecord(nullptr, 0, nullptr, GammaCatalogue);

TEST_F(AppMenus, AHookThatHoldsItsMenuGivesItsCommandGroupsAndIsToldToFreeIt) {
  beta.header.record = &GAMMA_RECORD;
  g_hookCalls.clear();
  ASSERT_NE(OpenAppFunctionsMenu(0, 1), nullptr);
  Key(ENTER_KEY);  // Beta: its two command groups, then a group's commands
  EXPECT_EQ(GetFocusedChooser()->level, 1);
  EXPECT_EQ(GetFocusedChooser()->Count(), 2);
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"line", u"segment"}));
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"segment"});
  auto count = [](int32_t query) { return std::count(g_hookCalls.begin(), g_hookCalls.end(), query); };
  EXPECT_EQ(0, count(APP_CATALOGUE_FREE_COMMAND_GROUPS)) << "held while its menu is open";

  // The variables after the commands: the command menu is freed before the variables are built.
  ASSERT_NE(OpenAppVarsMenu(0, 1), nullptr);
  Key(ENTER_KEY);
  Key(ENTER_KEY);
  EXPECT_EQ(Rows(), std::vector<std::u16string>{u"GA"});
  // First occurrences: the free query has to come at a lower position than the variable query.
  const auto freed = std::find(g_hookCalls.begin(), g_hookCalls.end(), APP_CATALOGUE_FREE_COMMAND_GROUPS);
  const auto vars = std::find(g_hookCalls.begin(), g_hookCalls.end(), APP_CATALOGUE_VAR_GROUPS);
  ASSERT_NE(freed, g_hookCalls.end());
  EXPECT_LT(freed - g_hookCalls.begin(), vars - g_hookCalls.begin());
  CloseFocusedChoosers();

  // Opened again: the menu held is freed first, so the rows are built anew.
  ASSERT_NE(OpenAppVarsMenu(0, 1), nullptr);
  EXPECT_EQ(1, count(APP_CATALOGUE_FREE_VAR_GROUPS));
  CloseFocusedChoosers();

  // An app gone from the list since is not asked to free anything.
  g_hookCalls.clear();
  const AppVarGroup* groups = nullptr;
  // Makes Beta's variable menu the one held; lowering the count then takes Beta off the list, so
  // its hook must get no free query.
  ASSERT_EQ(1, AppMenuGroups(&beta, false, &groups));
  core->persistent.appEntryCount = 1;
  ASSERT_NE(OpenAppVarsMenu(0, 0), nullptr);
  EXPECT_EQ(0, count(APP_CATALOGUE_FREE_VAR_GROUPS));
  CloseFocusedChoosers();
  beta.header.record = &BETA_RECORD;
}

// The units key's Tools menu: the unit commands in table order, then "Constants" and "Units",
// which open those menus; units stay out while exam mode disables them.
TEST_F(AppMenus, TheToolsMenuTypesUnitCommandsAndOpensConstantsAndUnits) {
  constexpr int32_t TOOLS_MENU = 9, CONSTANTS_VARIANT = 2;
  const std::vector<std::u16string> commands = {u"MKSA", u"CONVERT", u"UFACTOR", u"USIMPLIFY"};
  // The second argument is the row to start on; 1 is CONVERT.
  ASSERT_EQ(OpenKeyMenu(TOOLS_MENU, 1), 1);
  std::vector<std::u16string> rows = commands;
  rows.insert(rows.end(), {u"Constants", u"Units"});
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(GetFocusedChooser()->Selection(), 1);  // the remembered page
  Key(ENTER_KEY);
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"CONVERT()"});
  EXPECT_EQ(view->adjusts, std::vector<int16_t>{-1});
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  // The page is kept in the upper four bits of the byte.
  EXPECT_EQ(core->persistent.menuState[MENU_STATE_CONSTANTS_TOOLS_PAGE] >> 4, 1);

  // Row 4 is the first after the four unit commands.
  ASSERT_EQ(OpenKeyMenu(TOOLS_MENU, 4), 1);
  Key(ENTER_KEY);  // "Constants": the constants menu takes its place and the key remembers it
  ASSERT_NE(GetFocusedChooser(), nullptr);
  EXPECT_EQ(GetFocusedChooser()->description, &CONSTANTS_MENU);
  CloseFocusedChoosers();
  EXPECT_EQ(core->persistent.menuState[MENU_STATE_UNITS_VARIANT], CONSTANTS_VARIANT);

  core->examBlock[EXAM_BLOCK_IN_FORCE] = 1;
  // The unit-group bit takes out the last row, Units, and leaves Constants and the commands in
  // place.
  core->examBlock[EXAM_BLOCK_BITMAP + EXAM_FEATURE_UNITS_GROUP / 8] |= uint8_t(1u << (EXAM_FEATURE_UNITS_GROUP % 8));
  ASSERT_EQ(OpenKeyMenu(TOOLS_MENU, 0), 1);
  rows.pop_back();
  EXPECT_EQ(Rows(), rows);
}

// ---- Editor menus ----

TEST_F(Menus, TheCmdsMenuOpensWithoutTheBarStyle) {
  CChoose2* c = OpenCmdsMenu(2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->description->TextId(), 1394u);
  EXPECT_EQ(c->description->HelpTopic(), 1187u);
  EXPECT_EQ(c->Count(), 7);  // nine groups, two of them inside "Drawing"
  EXPECT_EQ(c->flags & CH_BAR_STYLE, 0u);
  EXPECT_EQ(c->softKey, 2);
}

TEST_F(Menus, TheBackquotePickTypesAFormulaPairOnlyForTheFirstEntry) {
  static const TChooseItem rows = [] {
    TChooseItem d;
    d.item = ITEM_LIST;
    d.count = 2;
    d.getEntry = [](CChoose2*, int32_t) { return SharedTextEntry([](CChoose2*, int32_t, int32_t) { return u"x"; }); };
    return d;
  }();
  // The two runs share the receiver: had entry 1 typed anything, the list below would hold a
  // second text.
  for (int32_t pick : {1, 0}) {
    CChoose2* c = CChoose2MenuSelection::Create(desktop, &rows, BackquotePick, 0, pick, nullptr, 0);
    ASSERT_NE(c, nullptr);
    Key(ENTER_KEY);
    EXPECT_EQ(GetFocusedChooser(), nullptr);
  }
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"``"});
  EXPECT_EQ(view->adjusts, std::vector<int16_t>{-1});
}

// ---- CAS Vars ----

TEST_F(Menus, CasVarsTypeTheirNamesCutToTheTextBuffer) {
  char16_t longName[41];
  for (int i = 0; i < 40; ++i) longName[i] = char16_t(u'a' + i % 26);
  longName[40] = 0;
  char16_t* programs[] = {const_cast<char16_t*>(u"f")};
  char16_t* all[] = {const_cast<char16_t*>(u"f"), longName};
  const CasNameGroup groups[2] = {{u"Program", 1, programs}, {u"All", 2, all}};
  const CasVarsData data{groups, 2};
  ASSERT_NE(OpenCasVarsMenu(&data, 0, 0), nullptr);
  CChoose2* top = GetFocusedChooser();
  EXPECT_EQ(top->description->TextId(), 212u);
  EXPECT_EQ(Str(top->EntryText(0)), u"Program");
  EXPECT_EQ(Str(top->EntryText(1)), u"All");
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(GetFocusedChooser()->Count(), 2);
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  ASSERT_EQ(view->texts.size(), 1u);
  EXPECT_EQ(view->texts[0], std::u16string(longName, 33));  // 33 units, never more
  EXPECT_EQ(GetFocusedChooser(), nullptr);
}

// ---- Program exports ----

// A name table by its byte layout: counts, then each entry's kind and name and an empty text.
struct NameTableImage {
  std::vector<uint8_t> bytes;
  // The counts take 12 bytes: the variables as a low and a high half, the functions, then three
  // zero words. Each 16-bit value is written low byte first. An entry is its characters, a
  // terminator and the empty text's terminator, so 1A takes 8 bytes.
  NameTableImage(uint32_t variables, uint16_t functions, std::vector<std::u16string> entries) {
    auto u16 = [&](uint16_t v) { bytes.push_back(uint8_t(v)), bytes.push_back(uint8_t(v >> 8)); };
    u16(uint16_t(variables)), u16(uint16_t(variables >> 16)), u16(functions), u16(0), u16(0), u16(0);
    for (const std::u16string& e : entries) {
      for (char16_t c : e) u16(c);
      u16(0), u16(0);
    }
  }
};

TEST_F(Menus, ProgramSubmenusListTheirExportsAndSkipStart) {
  // The first character is the kind, 1 for exported and 0 for private. The first two entries are
  // the variables A and B, the other three functions; START is exported but not listed, which
  // leaves F1 and F2.
  NameTableImage table(2, 3, {u"1A", u"0B", u"1START", u"1F1", u"1F2"});
  ProgramRecord program{};
  // The bytes stay with the vector; the record borrows them, with a capacity equal to the size.
  program.nameTable = table.bytes.data();
  program.nameTableSize = program.nameTableCapacity = uint32_t(table.bytes.size());
  std::char_traits<char16_t>::copy(program.name, u"Prog", 5);
  ProgramRecord* programs[] = {&program};
  core->programs = programs;
  core->programCount = 1;

  EXPECT_FALSE(StartIsListed(&program));  // no app is current: no function of its name
  EXPECT_EQ(ProgramExportCount(&program, true), 2);
  EXPECT_EQ(Str(ProgramExportName(&program, true, 0)), u"F1");
  EXPECT_EQ(ProgramExportCount(&program, false), 1);  // B is private
  EXPECT_EQ(Str(ProgramExportName(&program, false, 0)), u"A");

  ASSERT_NE(OpenProgramFunctionsMenu(0), nullptr);
  EXPECT_EQ(Str(GetFocusedChooser()->EntryText(0)), u"Prog");
  EXPECT_EQ(GetFocusedChooser()->Count(), 1);  // no user function
  Key(ENTER_KEY);
  EXPECT_EQ(Str(GetFocusedChooser()->EntryText(1)), u"F2");
  // Both delete keys are tried, hence two flashes and an unchanged count of 2.
  const int32_t flashes = Doubles().errorFlashes;
  Key(19);  // exports are not deleted here: the error icon flashes
  Key(70);
  EXPECT_EQ(Doubles().errorFlashes, flashes + 2);
  EXPECT_EQ(GetFocusedChooser()->Count(), 2);
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  // A program's function comes with its brackets and the cursor between them.
  EXPECT_EQ(view->texts, std::vector<std::u16string>{u"F2()"});
  EXPECT_EQ(view->insertions.back(), TEXT_INSERT_BRACKETS);
  EXPECT_EQ(view->adjusts.back(), -1);

  // A program's variables: the three fixed rows, then its exported variable.
  ASSERT_NE(OpenProgramVariablesMenu(0), nullptr);
  Key(ENTER_KEY);
  CChoose2* vars = GetFocusedChooser();
  ASSERT_NE(vars, nullptr);
  ASSERT_EQ(vars->level, 1);
  ASSERT_EQ(vars->Count(), 4);
  EXPECT_EQ(Str(vars->EntryText(0)), u"Home Vars");
  // Compared by address: these rows show the language table's own text.
  EXPECT_EQ(vars->EntryText(1), GetLangString(237));
  EXPECT_EQ(vars->EntryText(2), GetLangString(312));
  EXPECT_EQ(Str(vars->EntryText(3)), u"A");
  const size_t typed = view->texts.size();
  Key(ENTER_KEY);  // a fixed row types nothing and the menu stays
  EXPECT_EQ(view->texts.size(), typed);
  EXPECT_EQ(GetFocusedChooser(), vars);
  for (int i = 0; i < 3; ++i) Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(view->texts.back(), u"A");
  EXPECT_EQ(view->insertions.back(), TEXT_INSERT_COMMAND_WORD);  // through the core's Vars pick
  EXPECT_EQ(GetFocusedChooser(), nullptr);
  // programs and program are locals, so the core lets go of them here.
  core->programs = nullptr;
  core->programCount = 0;
}

// ---- The debugger's variables ----

// A block frame with one group of locals, as the LOCAL statement leaves it.
void PushBlockWithLocals(CEvalContext* context, CalcValue* block, std::u16string names, uint32_t n, bool scope) {
  // The frame gets three argument slots, which hold the number of locals, their names as one block
  // of zero-ended strings, and the array of values.
  ASSERT_EQ(CEvalContext::PushFrame(context, block, 3, nullptr), 1);
  EvalWord* f = context->topFrame;
  auto* text = static_cast<char16_t*>(MemAlloc(sizeof(char16_t) * (names.size() + 1)));
  // The extra unit copies the closing zero: a and b arrive as a, 0, b, 0.
  std::char_traits<char16_t>::copy(text, names.c_str(), names.size() + 1);
  auto** values = static_cast<CalcValue**>(MemAlloc(sizeof(CalcValue*) * n));
  for (uint32_t i = 0; i < n; ++i) values[i] = EmptyValue();
  // A plain number kept in a pointer slot, hence the double cast.
  FrameArgs(f)[0] = reinterpret_cast<CalcValue*>(uintptr_t(n));
  FrameArgs(f)[1] = reinterpret_cast<CalcValue*>(text);
  FrameArgs(f)[2] = reinterpret_cast<CalcValue*>(values);
  SetBlockProgress(f, 0, 1);
  // The address in the binding slot marks the frame where the program begins and the walk over the
  // locals stops; the number behind it is not used here. The variable is static so that the
  // address stays valid after the return.
  static const int kProgram = 0;
  if (scope) f[FRAME_BINDING] = reinterpret_cast<EvalWord>(const_cast<int*>(&kProgram));
}

TEST_F(Menus, DebugVariablesListTheLocalsUpToTheProgramScope) {
  CEvalContext context;
  CEvalContext::Init(&context);
  CalcValue* block = NewBlockFromItems(nullptr, 0);
  // The test's own reference, released at the end, keeps the block alive beyond the frames that
  // refer to it.
  ValueAddRef(block);
  PushBlockWithLocals(&context, block, std::u16string(u"outside\0", 8), 1, false);  // beyond the scope
  PushBlockWithLocals(&context, block, std::u16string(u"a\0b", 3), 2, true);
  PushBlockWithLocals(&context, block, std::u16string(u"i", 1), 1, false);
  // Counted from the newest frame down to the scope frame and including it: i, then a and b. The
  // frame with outside lies below and is not reached, so index 3 has no slot.
  EXPECT_EQ(LocalCount(&context), 3);
  const char16_t* name = nullptr;
  EXPECT_EQ(LocalSlotAt(&context, 1, &name), FindLocalSlot(&context, u"a"));
  EXPECT_EQ(Str(name), u"a");
  EXPECT_EQ(LocalSlotAt(&context, 3, &name), nullptr);
  EXPECT_EQ(FindLocalSlot(&context, u"outside"), nullptr);

  // Static, because the callback is a lambda without captures; cleared since it outlives the test.
  static std::vector<int32_t> picked;
  picked.clear();
  CChoose2* c = DebugVariablesChooser(&context, [](CChoose2* c, int32_t code, intptr_t) {
    if (code != CHOOSE_PICK) return code;
    picked.push_back(c->Selection());
    CloseChoosers(c);
    return 0;
  });
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Count(), 3);
  EXPECT_EQ(Str(c->EntryText(0)), u"i");
  EXPECT_EQ(Str(c->EntryText(2)), u"b");
  Key(KEY_DOWN);
  Key(ENTER_KEY);
  EXPECT_EQ(picked, std::vector<int32_t>{1});
  EXPECT_TRUE(view->texts.empty());
  EXPECT_EQ(DebugVariablesChooser(nullptr, nullptr), nullptr);
  CEvalContext::Destroy(&context);
  ValueRelease(block);
}

}  // namespace
