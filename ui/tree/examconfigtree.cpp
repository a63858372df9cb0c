/*
 * Builds and shows a tree of the apps, features and commands that an exam configuration can
 * switch, with check states taken from the configuration's bitmap. BuildExamConfigTree makes the
 * items from the given sources and settles the categories last. OpenExamConfigTree hands the tree
 * to a control, and g_screen remembers that one open screen for the callbacks and for
 * CloseExamConfigTree. Toggling changes the tree items, not the configuration, which is passed in
 * as const.
 */
#include "ui/tree/examconfigtree.h"

#include <new>

#include "apps/framework/apprecord.h"
#include "core/calcstate.h"
#include "core/eventloop/corelinks.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/startup/startupservices.h"
#include "language/cmds/commandtable_data.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"
#include "ui/menubar/menubar.h"

// Order matters: a category that has a parent stands after the row of that parent (1, 18 or 11),
// because the builder looks the parent's item up while it walks the table. A child placed earlier
// would land directly under "Mathematics".
const CommandCategory COMMAND_CATEGORIES[COMMAND_CATEGORY_COUNT] = {
    {1788, 438, 17, 0, {}}, {1787, 438, 1, 0, {}},   {272, 438, 19, 0, {}},   {265, 438, 9, 0, {}},
    {269, 438, 18, 0, {}},  {193, 438, 10, 0, {}},   {194, 438, 11, 0, {}},   {1953, 438, 8, 0, {}},
    {191, 438, 2, 1, {}},   {1786, 438, 3, 1, {}},   {1140, 438, 4, 18, {}},  {1950, 438, 5, 18, {}},
    {1951, 438, 6, 18, {}}, {1952, 438, 7, 18, {}},  {1782, 438, 14, 11, {}}, {1955, 438, 13, 11, {}},
    {1784, 438, 15, 11, {}}, {1956, 438, 16, 11, {}}, {1954, 438, 12, 11, {}},
};

namespace {

constexpr uint32_t TEXT_SYSTEM_APPS = 433;
constexpr uint32_t TEXT_MATHEMATICS = 438;

struct FeatureItem {
  uint32_t textId;
  int16_t id;
};
// Each id is both the item's id in the tree and the number of its bit in the configuration.
constexpr FeatureItem FEATURE_ITEMS[] = {
    {432, 1}, {415, 2}, {431, 3}, {855, 4}, {601, 5}, {191, 6}, {213, 7}, {423, 8}, {434, 9}, {435, 10},
};

// The open screen: the configuration it shows and its control.
struct ExamTreeScreen {
  // Points at the caller's configuration; no copy is made.
  const ExamConfig* config = nullptr;
  CTreeControl* control = nullptr;
  // Set when opening really pushed a key set, so that closing pops no set that belongs to someone
  // else.
  bool pushedKeys = false;
};
ExamTreeScreen g_screen;

// The bitmap is made of 32-bit words: n = 37 reads bit 5 of word 1. Numbers outside the bitmap,
// negative ones included, read as 0. Callers pass the result straight on as the item's check
// state.
int32_t FeatureBit(const ExamConfig& config, int32_t n) {
  if (n < 0 || uint32_t(n) >= EXAM_FEATURE_BITS) return 0;
  return (config.bitmap[n / 32] >> (n % 32)) & 1;
}

// An item of the heap linked under parent; false when memory runs out.
TreeItem* NewItem(const char16_t* text, TreeItem* parent, int16_t id, int32_t state) {
  auto* item = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
  if (!item) return nullptr;
  TreeItem::Init(item, text ? text : u"", parent, id, state);
  return item;
}

// A space and the name after the item's text, within its 40 units.
// The item that already lists a command of this id, whose name then joins it. Command number 0
// is no feature of its own (it cannot be disabled alone): id 0 is "System Apps", never joined.
TreeItem* SameCommandItem(TreeItem* under, int16_t id) { return id == 0 ? nullptr : TreeItem::FindById(under, id); }

// Turns "sin" and "cos" into "sin cos". A name that does not fit is cut, and when all 40 units are
// used no closing zero is written, so readers of the text must also stop at TREE_ITEM_TEXT_UNITS.
void AppendName(TreeItem* item, const char16_t* name) {
  int32_t n = 0;
  while (n < TREE_ITEM_TEXT_UNITS && item->text[n]) ++n;
  if (n < TREE_ITEM_TEXT_UNITS) item->text[n++] = u' ';
  for (int32_t i = 0; name && name[i] && n < TREE_ITEM_TEXT_UNITS; ++i) item->text[n++] = name[i];
  if (n < TREE_ITEM_TEXT_UNITS) item->text[n] = 0;
}

// Category items are known by the table, not by their ids: categories 1 and 2 carry the ids of the
// root and of "Mathematics".
struct CategoryItems {
  TreeItem* items[COMMAND_CATEGORY_LIMIT] = {};
  bool Holds(const TreeItem* item) const {
    // Entries for numbers without an item are null and are passed over. The comparison is by
    // address, so it also works for ids that occur twice.
    for (TreeItem* c : items) {
      if (c && c == item) return true;
    }
    return false;
  }
};

// Children first: a category without commands goes, then each category takes the common state of
// its children. An empty child category thus never makes its parent mixed.
void SettleCategories(TreeItem* item, const CategoryItems& categories) {
  for (TreeItem* child = item->firstChild; child;) {
    // Taken before the recursion, which may free child.
    TreeItem* next = child->nextSibling;
    if (categories.Holds(child)) SettleCategories(child, categories);
    child = next;
  }
  // "Mathematics" itself is not in the table, so it is neither removed when empty nor given a
  // state.
  if (!categories.Holds(item)) return;
  if (!item->firstChild) {
    // The table keeps the address of a freed category. No items may be created after this pass
    // with the same table, since a new one could get that address and be taken for a category.
    TreeItem::Destroy(item);
    MemFree(item);
    return;
  }
  int32_t state = TreeItem::CheckState(item->firstChild);
  // Children checked, checked, unchecked give mixed. Once mixed, the state stays so: a differing
  // child sets it again and a mixed child leaves it alone.
  for (TreeItem* child = item->firstChild->nextSibling; child; child = child->nextSibling) {
    if (TreeItem::CheckState(child) != state) state = TREE_MIXED;
  }
  // Replaces just the check bits; the item's other flags keep their values.
  item->flags = uint8_t((item->flags & ~TREE_ITEM_CHECK_MASK) | (state << TREE_ITEM_CHECK_SHIFT));
}

void CloseFromCore() { CloseExamConfigTree(); }

// The tree window is already deleted when this answers 1, so the code that called it must not use
// the window afterwards.
int32_t CancelScreen(Cwindow*) {
  CloseExamConfigTree();
  return 1;
}

// Acts on whichever tree control has the focus, which need not be the one of this screen.
void CollapseFocused(int32_t level) {
  if (CTreeControl* control = FocusedTreeControl()) control->CollapseToLevel(level);
}

}  // namespace

ExamTreeSources BuiltInExamTreeSources() {
  // Static because the answer points into it; a later call fills the same array again. Headers
  // without a record leave no gap: if just headers 0 and 2 have one, they become entries 0 and 1.
  static const AppRecord* records[BUILT_IN_APP_COUNT];
  ExamTreeSources sources;
  const AppHeader* const* headers = Startup().appHeaders;
  int32_t count = 0;
  for (int32_t i = 0; headers && i < BUILT_IN_APP_COUNT; ++i) {
    if (headers[i] && headers[i]->record) records[count++] = headers[i]->record;
  }
  sources.apps = records;
  sources.appCount = count;
  sources.commands = kBuiltinEntries;
  sources.commandCount = BUILTIN_ENTRY_COUNT;
  return sources;
}

TreeItem* BuildExamConfigTree(const ExamConfig& config, const ExamTreeSources& sources) {
  TreeItem* root = static_cast<TreeItem*>(MemAlloc(sizeof(TreeItem)));
  if (!root) return nullptr;
  TreeItem::Init(root, u"", nullptr, EXAM_TREE_ROOT_ID, TREE_NO_CHECK_BOX);
  root->flags &= ~TREE_ITEM_COLLAPSED;
  root->depth = -1;  // its children are drawn at depth 0
  bool ok = true;
  // Every item is linked under root as it is made, so destroying root releases a half-built tree.
  // The block of root itself is freed separately.
  auto fail = [&] {
    TreeItem::Destroy(root);
    MemFree(root);
    return nullptr;
  };

  TreeItem* system = NewItem(GetLangString(TEXT_SYSTEM_APPS), root, EXAM_TREE_SYSTEM_APPS_ID, TREE_NO_CHECK_BOX);
  if (!system) return fail();
  for (int32_t a = 0; a < sources.appCount && ok; ++a) {
    const AppRecord* record = sources.apps[a];
    if (!record) continue;
    const int16_t feature = int16_t(record->examFeature);
    TreeItem* app = NewItem(GetLangString(record->nameTextId), system, feature, FeatureBit(config, feature));
    if (!app) return fail();
    for (uint32_t g = 0; g < record->commandGroupCount && record->commandGroup; ++g) {
      const AppVarGroup& group = record->commandGroup[g];
      for (uint32_t e = 0; e < group.entryCount && group.entries; ++e) {
        const CommandEntry& command = group.entries[e];
        // An end entry closes this group's list early, whereas in the built-in table further down
        // it is merely skipped.
        if (EntryIsEnd(&command)) break;
        const int16_t id = int16_t(command.commandNumber);
        // Names that share a command number share one bit, so they also share one row. The search
        // begins at this app, so another app with the same command still gets a row of its own.
        if (TreeItem* same = SameCommandItem(app, id)) {
          AppendName(same, command.name);
        } else if (!NewItem(command.name, app, id, FeatureBit(config, id))) {
          return fail();
        }
      }
    }
  }
  for (const FeatureItem& feature : FEATURE_ITEMS) {
    if (!NewItem(GetLangString(feature.textId), root, feature.id, FeatureBit(config, feature.id))) return fail();
  }

  TreeItem* maths = NewItem(GetLangString(TEXT_MATHEMATICS), root, EXAM_TREE_MATHEMATICS_ID, TREE_NO_CHECK_BOX);
  if (!maths) return fail();
  CategoryItems found;
  TreeItem** categories = found.items;
  for (const CommandCategory& category : COMMAND_CATEGORIES) {
    // Parent 0 means directly under "Mathematics". The id made below is the negated number, such
    // as -17 for category 17, which keeps categories apart from features and commands.
    TreeItem* parent = category.parent == 0 ? maths : categories[category.parent];
    if (!parent) parent = maths;
    TreeItem* item = NewItem(GetLangString(category.nameTextId), parent, int16_t(-int32_t(category.number)),
                             TREE_UNCHECKED);
    if (!item) return fail();
    if (category.number < COMMAND_CATEGORY_LIMIT) categories[category.number] = item;
  }
  for (int32_t c = 0; c < sources.commandCount; ++c) {
    const CommandEntry& command = sources.commands[c];
    if (EntryIsEnd(&command)) continue;
    const uint32_t number = command.category & 0xFF;
    // Just the low byte names the category. Number 0 has no row in the table, so commands of
    // category 0 are left out, like those with a number at or above the limit.
    if (number >= COMMAND_CATEGORY_LIMIT || !categories[number]) continue;
    const int16_t id = int16_t(command.commandNumber);
    // Searches from the root rather than from the category, so a command that already has an item
    // elsewhere in the tree adds its name there instead of getting a second check box.
    if (TreeItem* same = SameCommandItem(root, id)) {
      AppendName(same, command.name);
    } else if (!NewItem(command.name, categories[number], id, FeatureBit(config, id))) {
      return fail();
    }
  }
  // Must come after the commands are in place: a category still without children would be removed.
  SettleCategories(maths, found);
  return root;
}

// Answers 0 for the negative ids, which belong to the categories, "Mathematics" and the root, and
// 1 for features, apps and commands.
int32_t ExamTreeCheckHook(TreeItem* ancestor, int32_t) { return ancestor->id >= 0 ? 1 : 0; }

int32_t ExamTreeItemCallback(TreeItem* item, int32_t kind) {
  if (kind != TREE_CALLBACK_CHECK || !TreeItem::HasCheckBox(item)) return 0;
  TreeItem::SetCheck(item, TREE_TOGGLE, ExamTreeCheckHook);
  if (g_screen.control) MarkWindowTreeForRedraw(g_screen.control);
  return 1;
}

// Strikes through the name of a checked item; mixed and unchecked ones stay plain. With textX 30,
// a text 50 pixels wide, y 40 and a row height of 16 the line runs from 30 to 79 at row 48.
void ExamTreeRowHook(CTreeControl* control, TreeItem* item, int32_t phase, int32_t, int32_t, int32_t textX, int32_t y,
                     int32_t rowHeight) {
  // After the row: the text's own background would cover a line drawn before it.
  if (phase != 0 || TreeItem::CheckState(item) != TREE_CHECKED) return;
  int32_t width = 0;
  MeasureText(control, item->text, &width, nullptr, GetDefaultFontSize(), 0x7FFFFFFF, TREE_ITEM_TEXT_UNITS, 0, 0, 0);
  if (width > 0) control->DrawHLine(textX, textX + width - 1, y + rowHeight / 2, DesktopThemeColour(305));
}

void ExamTreeToggleSelected() {
  if (!g_screen.control || !g_screen.control->Selected()) return;
  ExamTreeItemCallback(g_screen.control->Selected(), TREE_CALLBACK_CHECK);
}

CTreeControl* OpenExamConfigTree(const ExamConfig& config, const ExamTreeSources& sources, const SoftKeySet* keys) {
  // One screen at a time: a second call answers null and leaves the open one as it is.
  if (!gDesktop || g_screen.control) return nullptr;
  TreeItem* root = BuildExamConfigTree(config, sources);
  if (!root) return nullptr;
  Cwindow* over = gDesktop->GetFocus(0);
  if (!over) over = gDesktop;
  CTreeControl* control = CTreeControl::Create(over, GetLangString(TEXT_EXAM_TREE_TITLE), ExamTreeItemCallback, root, 0);
  if (!control) {
    // The tree still belongs to this function when no control was made, so it is released here.
    TreeItem::Destroy(root);
    MemFree(root);
    return nullptr;
  }
  control->rowHook = ExamTreeRowHook;
  control->cancelHook = CancelScreen;
  g_screen = {&config, control, false};
  if (keys && gCalcState && gCalcState->menuBar) {
    gCalcState->menuBar->SetKeySet(keys, 1);
    g_screen.pushedKeys = true;
  }
  return control;
}

CTreeControl* ExamConfigTreeScreen() { return g_screen.control; }

void CloseExamConfigTree() {
  CTreeControl* control = g_screen.control;
  if (!control) return;
  const bool pushed = g_screen.pushedKeys;
  // Cleared before the control is deleted, so a close that arrives during the deletion finds no
  // control and returns instead of deleting it twice.
  g_screen = {};
  if (pushed && gCalcState && gCalcState->menuBar) gCalcState->menuBar->PopKeySet(1);
  delete control;
}

void InstallTreeLinks() {
  // Starts from the links in force and changes two of them, so that the entries set by other
  // modules survive the install.
  CoreLinks links = Links();
  links.closeExamConfigTree = CloseFromCore;
  links.collapseFocusedTree = CollapseFocused;
  InstallCoreLinks(links);
}
