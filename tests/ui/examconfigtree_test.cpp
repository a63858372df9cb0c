// The exam configuration tree from a fake command table and app list: its items and opening states,
// the check hook, saving an untouched tree, the screen with its soft key, closing and painting.
#include "ui/tree/examconfigtree.h"

#include <map>
#include <string>
#include <vector>

#include "apps/framework/apprecord.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/testmodeconfiguration.h"
#include "language/cmds/commandentry.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "window_fixture.h"

namespace {

CommandEntry Command(const char16_t* name, uint8_t category, uint16_t number) {
  CommandEntry e{};
  e.name = name;
  e.category = category;
  e.commandNumber = number;
  return e;
}

// Bits of the configuration: the commands that open checked and two features.
constexpr uint16_t SET_BITS[] = {2, 7, 45, 300, 400, 410, 411, 430, 431, 432, 433};

class ExamTreeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseCore();
    InitExamConfig(&config, u"Exam");
    for (uint16_t bit : SET_BITS) config.bitmap[bit / 32] |= 1u << (bit % 32);
    appCommands = {Command(u"Do", 0, 300), Command(u"Again", 0, 300), Command(u"Zero", 0, 0),
                   Command(u"Off", 0, 301)};
    group = {122, uint32_t(appCommands.size()), appCommands.data(), 0};
    for (int i = 0; i < 18; ++i) {
      AppRecord r{};
      r.appIndex = uint32_t(i);
      r.examFeature = uint32_t(40 + i);  // app 5 (feature 45) is disabled
      r.nameTextId = 1151 + uint32_t(i);
      if (i == 0) {
        r.commandGroupCount = 1;
        r.commandGroup = &group;
      }
      records.push_back(r);
    }
    for (const AppRecord& r : records) recordPointers.push_back(&r);
    commands = {
        Command(u"ROUND", 17, 400), Command(u"FLOOR", 17, 401),               // Numbers: mixed
        Command(u"RE", 2, 410),     Command(u"IM", 2, 411),                   // Complex: checked
        Command(u"LN", 3, 420),                                               // Exponential: unchecked
        Command(u"COMB", 18, 433),  Command(u"RANDINT", 4, 430),              // Probability and its
        Command(u"NORMPDF", 5, 431), Command(u"NORMCDF", 6, 432),             // children, Inverse empty
        Command(u"ALSO", 10, 300),                                            // the app's command again
        Command(u"SIN", 19, 440),   Command(u"MAKEMAT", 14, 450),
        Command(u"OUTSIDE", 21, 460), Command(u"GONE", 20, 461),              // no category item
    };
    sources.apps = recordPointers.data();
    sources.appCount = int32_t(recordPointers.size());
    sources.commands = commands.data();
    sources.commandCount = int32_t(commands.size());
  }
  void TearDown() override {
    CloseExamConfigTree();
    if (root) {
      TreeItem::Destroy(root);
      MemFree(root);
    }
    delete view;
    MemFree(core->examConfigs);  // the list the save test filled
    core->examConfigs = nullptr;
    core->examConfigCount = 0;
    WindowTest::TearDown();
  }
  static TreeItem* Child(TreeItem* parent, const std::u16string& text) {
    for (TreeItem* c = parent->firstChild; c; c = c->nextSibling) {
      if (std::u16string(c->text) == text) return c;
    }
    return nullptr;
  }
  static std::vector<std::u16string> Children(const TreeItem* parent) {
    std::vector<std::u16string> out;
    for (TreeItem* c = parent->firstChild; c; c = c->nextSibling) out.emplace_back(c->text);
    return out;
  }
  static std::u16string Lang(uint32_t id) { return GetLangString(id); }
  static std::map<const TreeItem*, uint8_t> Flags(TreeItem* root) {
    std::map<const TreeItem*, uint8_t> out;
    for (TreeItem* p = root; p;) {
      out[p] = p->flags & ~TREE_ITEM_COLLAPSED;
      if (p->firstChild) {
        p = p->firstChild;
        continue;
      }
      while (p && !p->nextSibling) p = p->parent;
      if (p) p = p->nextSibling;
    }
    return out;
  }

  ExamConfig config{};
  std::vector<CommandEntry> appCommands;
  AppVarGroup group{};
  std::vector<AppRecord> records;
  std::vector<const AppRecord*> recordPointers;
  std::vector<CommandEntry> commands;
  ExamTreeSources sources;
  TreeItem* root = nullptr;
  Cwindow* view = nullptr;
};

TEST_F(ExamTreeTest, BuildsAppsFeaturesAndCategoriesWithTheirOpeningStates) {
  root = BuildExamConfigTree(config, sources);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->id, -1);
  EXPECT_EQ(root->depth, -1);
  EXPECT_FALSE(TreeItem::HasCheckBox(root));
  const std::vector<std::u16string> top = {Lang(433), Lang(432), Lang(415), Lang(431), Lang(855), Lang(601),
                                           Lang(191), Lang(213), Lang(423), Lang(434), Lang(435), Lang(438)};
  EXPECT_EQ(Children(root), top);
  const int16_t featureIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int n = 0;
  for (TreeItem* f = root->firstChild->nextSibling; f && f->id >= 0; f = f->nextSibling, ++n) {
    EXPECT_EQ(f->id, featureIds[n]);
    EXPECT_EQ(f->depth, 0);
    EXPECT_EQ(TreeItem::CheckState(f), (f->id == 2 || f->id == 7) ? 1 : 0) << f->id;
  }
  EXPECT_EQ(n, 10);

  // "System Apps": the 18 apps with their feature bits; app 0's commands below it.
  TreeItem* system = root->firstChild;
  EXPECT_EQ(system->id, 0);
  EXPECT_FALSE(TreeItem::HasCheckBox(system));
  int apps = 0;
  for (TreeItem* app = system->firstChild; app; app = app->nextSibling, ++apps) {
    EXPECT_EQ(app->id, 40 + apps);
    EXPECT_EQ(std::u16string(app->text), Lang(1151 + apps));
    EXPECT_EQ(TreeItem::CheckState(app), apps == 5 ? 1 : 0);
  }
  EXPECT_EQ(apps, 18);
  TreeItem* app0 = system->firstChild;
  // The same id twice: one item with both names, and the table's later "ALSO" appended too. Each
  // opens with the configuration's bit, whatever its command number.
  const std::vector<std::u16string> app0Commands = {u"Do Again ALSO", u"Zero", u"Off"};
  EXPECT_EQ(Children(app0), app0Commands);
  EXPECT_EQ(TreeItem::CheckState(app0->firstChild), 1);               // bit 300 set
  EXPECT_EQ(TreeItem::CheckState(app0->firstChild->nextSibling), 0);  // command number 0, bit 0 clear
  EXPECT_EQ(TreeItem::CheckState(app0->firstChild->nextSibling->nextSibling), 0);  // bit 301 clear

  // "Mathematics": categories with commands only, under their parents, children settled first.
  TreeItem* maths = root->firstChild;
  while (maths->nextSibling) maths = maths->nextSibling;
  EXPECT_EQ(maths->id, -2);
  EXPECT_FALSE(TreeItem::HasCheckBox(maths));
  const std::vector<std::u16string> categories = {Lang(1788), Lang(1787), Lang(272), Lang(269), Lang(194)};
  EXPECT_EQ(Children(maths), categories);
  TreeItem* numbers = Child(maths, Lang(1788));
  EXPECT_EQ(numbers->id, -17);
  EXPECT_EQ(TreeItem::CheckState(numbers), TREE_MIXED);
  TreeItem* arithmetic = Child(maths, Lang(1787));
  EXPECT_EQ(Children(arithmetic), (std::vector<std::u16string>{Lang(191), Lang(1786)}));
  EXPECT_EQ(TreeItem::CheckState(Child(arithmetic, Lang(191))), TREE_CHECKED);
  EXPECT_EQ(TreeItem::CheckState(Child(arithmetic, Lang(1786))), TREE_UNCHECKED);
  EXPECT_EQ(TreeItem::CheckState(arithmetic), TREE_MIXED);  // its children differ
  // Probability: its own command first, then Random, Density and Cumulative, all checked; the empty
  // Inverse is gone before the state is taken, so Probability is checked, not mixed.
  TreeItem* probability = Child(maths, Lang(269));
  EXPECT_EQ(Children(probability), (std::vector<std::u16string>{Lang(1140), Lang(1950), Lang(1951), u"COMB"}));
  EXPECT_EQ(TreeItem::CheckState(probability), TREE_CHECKED);
  TreeItem* matrix = Child(maths, Lang(194));
  EXPECT_EQ(Children(matrix), (std::vector<std::u16string>{Lang(1782)}));
  EXPECT_EQ(TreeItem::CheckState(matrix), TREE_UNCHECKED);
  EXPECT_EQ(Child(maths, Lang(265)), nullptr);  // Hyperbolic has no command
  EXPECT_EQ(TreeItem::FindById(root, 460), nullptr);
  EXPECT_EQ(TreeItem::FindById(root, 461), nullptr);  // category 20 has no item
}

// Command number 0 is no feature that can be disabled alone: such commands never join "System
// Apps" (id 0) or one another, each keeps an item of its own.
TEST_F(ExamTreeTest, CommandsNumberedZeroKeepTheirOwnItems) {
  appCommands.insert(appCommands.begin() + 3, Command(u"Nought", 0, 0));
  group.entryCount = uint32_t(appCommands.size());
  group.entries = appCommands.data();
  commands.insert(commands.begin(), {Command(u"NORMALD", 17, 0), Command(u"NORMALD_CDF", 17, 0)});
  sources.commands = commands.data();
  sources.commandCount = int32_t(commands.size());
  root = BuildExamConfigTree(config, sources);
  ASSERT_NE(root, nullptr);
  TreeItem* system = root->firstChild;
  EXPECT_EQ(std::u16string(system->text), Lang(433));
  EXPECT_EQ(Children(system->firstChild), (std::vector<std::u16string>{u"Do Again ALSO", u"Zero", u"Nought", u"Off"}));
  TreeItem* maths = root->firstChild;
  while (maths->nextSibling) maths = maths->nextSibling;
  EXPECT_EQ(Children(Child(maths, Lang(1788))),
            (std::vector<std::u16string>{u"NORMALD", u"NORMALD_CDF", u"ROUND", u"FLOOR"}));
}

TEST_F(ExamTreeTest, AppendedNamesStayWithinTheItemText) {
  std::u16string longName(38, u'x');
  appCommands[1].name = longName.c_str();
  root = BuildExamConfigTree(config, sources);
  ASSERT_NE(root, nullptr);
  TreeItem* item = root->firstChild->firstChild->firstChild;
  EXPECT_EQ(std::u16string(item->text), u"Do " + std::u16string(37, u'x'));
  EXPECT_EQ(item->text[TREE_ITEM_TEXT_UNITS], 0);
}

TEST_F(ExamTreeTest, CheckingWalksUpThroughCategoriesOnlyAndCasChangesNothingElse) {
  root = BuildExamConfigTree(config, sources);
  ASSERT_NE(root, nullptr);
  TreeItem* maths = root->firstChild;
  while (maths->nextSibling) maths = maths->nextSibling;
  TreeItem* numbers = Child(maths, u"" + Lang(1788));
  TreeItem* floor = Child(numbers, u"FLOOR");
  ExamTreeItemCallback(floor, TREE_CALLBACK_CHECK);
  EXPECT_EQ(TreeItem::CheckState(floor), 1);
  EXPECT_EQ(TreeItem::CheckState(numbers), 1);  // recomputed; "Mathematics" (−2) passed on the way up
  ExamTreeItemCallback(floor, TREE_CALLBACK_ACTIVATE);  // activation is no check
  EXPECT_EQ(TreeItem::CheckState(floor), 1);

  // Under an app the walk stops at the app item: its state stays.
  TreeItem* app0 = root->firstChild->firstChild;
  TreeItem* off = app0->firstChild->nextSibling->nextSibling;
  ExamTreeItemCallback(off, TREE_CALLBACK_CHECK);
  EXPECT_EQ(TreeItem::CheckState(off), 1);
  EXPECT_EQ(TreeItem::CheckState(app0), 0);
  EXPECT_EQ(ExamTreeCheckHook(app0, 1), 1);
  EXPECT_EQ(ExamTreeCheckHook(maths, 1), 0);
  EXPECT_EQ(ExamTreeCheckHook(numbers, 1), 0);

  // "CAS" toggles alone.
  TreeItem* cas = TreeItem::FindById(root, 7);
  auto before = Flags(root);
  ExamTreeItemCallback(cas, TREE_CALLBACK_CHECK);
  auto after = Flags(root);
  EXPECT_EQ(TreeItem::CheckState(cas), 0);
  for (const auto& [item, flags] : before) {
    if (item != cas) {
      EXPECT_EQ(after[item], flags) << std::u16string(item->text).size();
    }
  }
}

TEST_F(ExamTreeTest, AnUntouchedTreeSavedChangesNoBit) {
  ASSERT_NE(AppendExamConfig(core.get(), config), nullptr);
  root = BuildExamConfigTree(config, sources);
  ASSERT_NE(root, nullptr);
  ExamConfigForm form;
  form.configuration = 0;
  ExamConfigSave(&form, root);
  const ExamConfig* saved = GetExamConfig(core.get(), 0);
  for (size_t w = 0; w < EXAM_BITMAP_WORDS; ++w) EXPECT_EQ(saved->bitmap[w], config.bitmap[w]) << w;
}

TEST_F(ExamTreeTest, TheScreenTogglesBySoftKeyStrikesCheckedItemsAndClosesFromTheCore) {
  view = NewWindow(desktop, 0, 0, 320, 219);
  desktop->SetFocus(view);
  InstallTreeLinks();
  CTreeControl* screen = OpenExamConfigTree(config, sources, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ExamConfigTreeScreen(), screen);
  EXPECT_EQ(OpenExamConfigTree(config, sources, nullptr), nullptr);  // one screen at a time
  EXPECT_EQ(desktop->GetFocus(0), screen);
  EXPECT_EQ(screen->width, 320);
  EXPECT_EQ(screen->height, 219);

  TreeItem* physics = TreeItem::FindById(screen->Root(), 2);
  TreeItem* help = TreeItem::FindById(screen->Root(), 3);
  ASSERT_EQ(screen->Select(help), 1);
  ExamTreeToggleSelected();
  EXPECT_EQ(TreeItem::CheckState(help), 1);
  ExamTreeToggleSelected();
  EXPECT_EQ(TreeItem::CheckState(help), 0);
  // A checked item's text is struck through at the row's middle; an unchecked one is not.
  TreeItem* maths = screen->Root()->firstChild;
  while (maths->nextSibling) maths = maths->nextSibling;
  ASSERT_EQ(screen->Select(Child(Child(maths, Lang(1788)), u"ROUND")), 1);
  screen->Select(Child(Child(maths, Lang(269)), u"COMB"));
  screen->Select(Child(Child(maths, Lang(1787)), Lang(1786)));
  screen->Select(physics);
  screen->Paint();
  const int32_t h = screen->RowHeight();
  auto struck = [&](const TreeItem* item) {
    for (int32_t i = 0; i < screen->RowCount(); ++i) {
      const TreeRow& row = screen->Rows()[i];
      if (row.item != item) continue;
      int32_t width = 0;
      MeasureText(screen, item->text, &width, nullptr, GetDefaultFontSize(), 0x7FFFFFFF, 40, 0, 0, 0);
      const int32_t textX = (item->depth + 2) * h;
      int32_t on = 0;
      for (int32_t x = textX; x < textX + width; ++x) on += screen->GetPixel(x, row.y + h / 2) == DesktopThemeColour(305);
      return on == width && width > 0;
    }
    ADD_FAILURE() << "not shown";
    return false;
  };
  EXPECT_TRUE(struck(physics));
  EXPECT_FALSE(struck(help));
  // The picture: the expanded categories, mixed ones among them, at the bottom of the tree.
  screen->Select(Child(Child(maths, Lang(1787)), Lang(1786))->firstChild);
  screen->Paint();
  EXPECT_EQ(DumpPng(desktop, "u10-exam.png"), "");

  // Escape on the screen closes it, as does the core's entry.
  Links().closeExamConfigTree();
  EXPECT_EQ(ExamConfigTreeScreen(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
  ASSERT_NE(OpenExamConfigTree(config, sources, nullptr), nullptr);
  ExamConfigTreeScreen()->Cancel(ExamConfigTreeScreen());
  EXPECT_EQ(ExamConfigTreeScreen(), nullptr);
  EXPECT_EQ(desktop->GetFocus(0), view);
}

}  // namespace
