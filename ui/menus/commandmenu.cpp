/*
 * Turns a group table and the categories of commands or action rows into nested menus, and a pick
 * into typed text or a function call. BuildCommandMenuData resolves the categories once into
 * 16-bit codes held in one block. The chooser callbacks then map a group and an index back to a
 * code and fill the core's shared record from it. A submenu knows its group from the number in its
 * record, so it can work on the same block. CommandMenuPick reads the selected code, takes what it
 * needs from the block, closes the choosers and only then acts.
 */
#include "ui/menus/commandmenu.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/calcstate.h"
#include "core/entry/typetext.h"
#include "core/exammode.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cmds/commandtable.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/services/uilinks.h"
#include "ui/gfx/bitmap.h"
#include "ui/windows/windowflags.h"

namespace {

constexpr int32_t PICK_NAME_UNITS = 31;  // prefix and name together
constexpr int32_t VIEW_CODE_CAS_HOME = 15;
constexpr int32_t FORMULA_SIZE = 3;
constexpr uint32_t C_TEXT = 305, C_ROW = 308, C_SELECTED = 309;

// Holds null pointers until InstallMenuFormulaLinks copies a set in; the formula row functions
// test them on each call and return 0 without them.
MenuFormulaLinks g_formulaLinks;

// Groups are told apart in their records by this field, so submenus know which group they show.
int32_t GroupOfRecord(const TChooseItem* d) { return d ? int32_t(d->reserved2) - 1 : -1; }

const CommandMenuTables* TablesOf(const CommandMenuData* data) {
  return data && data->tables ? data->tables : &FirmwareCommandTables();
}

// An action's category word carries two categories, one in each byte: 0x0305 belongs to 5 and to
// 3. A category above 255 can therefore match no action.
bool InCategory(uint16_t word, uint16_t c) { return (word & 0xFF) == c || (word >> 8) == c; }

bool BuiltinInCategory(const CommandEntry& e, uint16_t c) { return e.category == c || e.secondCategory == c; }

// Every built-in entry up to the table's second empty entry, and every CAS row.
template <class F>
void ForEachCommand(const CommandMenuTables& t, F visit) {
  // The first empty entry is stepped over but still counted by i, so the codes after it remain
  // true row numbers in the table.
  int32_t empties = 0;
  for (size_t i = 0; i < t.builtin.size(); ++i) {
    if (EntryIsEnd(&t.builtin[i])) {
      if (++empties == 2) break;
      continue;
    }
    visit(uint16_t(i));
  }
  for (size_t i = 0; i < t.cas.size() && t.cas[i].name && t.cas[i].name[0]; ++i) {
    // The row sits in the low 13 bits and the kind above it: row 5 that is a library function
    // becomes 0x6005. Rows of either table must stay below 0x2000, or they would be read as flag
    // bits.
    uint16_t code = uint16_t(MENU_CODE_CAS | i);
    if (t.cas[i].casFunction) code |= MENU_CODE_CAS_FUNCTION;
    visit(code);
  }
}

// The codes of category c: action rows, else built-in then CAS commands, in table order.
std::vector<uint16_t> CategoryCodes(const CommandMenuTables& t, std::span<const MenuAction> actions, uint16_t c) {
  std::vector<uint16_t> out;
  if (!actions.empty()) {
    for (size_t i = 0; i < actions.size(); ++i)
      if (InCategory(actions[i].category, c)) out.push_back(uint16_t(i));
    return out;
  }
  ForEachCommand(t, [&](uint16_t code) {
    if (code & MENU_CODE_CAS) {
      if (CasEntryInCategory(t.cas[code & MENU_CODE_CAS_INDEX_MASK], c)) out.push_back(code);
    } else if (BuiltinInCategory(t.builtin[code], c)) {
      out.push_back(code);
    }
  });
  return out;
}

const char16_t* CodeName(const CommandMenuTables& t, uint16_t code) {
  if (code & MENU_CODE_CAS) return t.cas[code & MENU_CODE_CAS_INDEX_MASK].name;
  return t.builtin[code].name;
}

uint32_t SortNumber(const CommandMenuTables& t, uint16_t code) {
  if (code & MENU_CODE_CAS) return t.cas[code & MENU_CODE_CAS_INDEX_MASK].sort;
  return t.builtin[code].menuPosition;
}

// Names compared without case, a leading unit above 127 skipped when another unit follows.
const char16_t* SortName(const char16_t* name) {
  if (name && name[0] > 127 && name[1]) return name + 1;
  return name ? name : u"";
}

void SortCodes(const CommandMenuTables& t, bool actions, uint32_t kind, uint16_t* first, uint16_t* last) {
  // Action codes are row numbers of the caller's table, which the sort keys below cannot look up,
  // so actions stay in table order.
  if (actions) return;
  if (kind == MENU_SORT_BY_NUMBER) {
    // The stable sort leaves commands with equal numbers in table order.
    std::stable_sort(first, last, [&](uint16_t a, uint16_t b) { return SortNumber(t, a) < SortNumber(t, b); });
  } else if (kind == MENU_SORT_BY_NAME) {
    std::stable_sort(first, last, [&](uint16_t a, uint16_t b) {
      return CompareTextNoCase(SortName(CodeName(t, a)), SortName(CodeName(t, b))) > 0;
    });
  }
}

// A group's codes: after the leading codes and the count slots, past the groups before it.
const uint16_t* GroupCodes(const CommandMenuData* d, int32_t group) {
  // With 2 leading codes and groups of 3 and 1 entries, the array is 2 codes, the slots 3 and 1,
  // then 3 codes and 1 code. Group 1 therefore starts at 2 + 2 + 3 = 7.
  const uint16_t* p = d->GroupSlots() + d->groupCount;
  for (int32_t g = 0; g < group; ++g) p += d->GroupSlots()[g];
  return p;
}

int32_t TopLevelGroupCount(const CommandMenuData* d) {
  int32_t n = 0;
  for (int32_t g = 0; g < d->groupCount; ++g)
    if (d->groups[g].parentCategory == 0) ++n;
  return n;
}

// The n-th top-level group (the table lists them first).
int32_t TopLevelGroup(const CommandMenuData* d, int32_t n) {
  for (int32_t g = 0; g < d->groupCount; ++g)
    if (d->groups[g].parentCategory == 0 && n-- == 0) return g;
  return -1;
}

const CommandMenuData* DataOf(CChoose2* chooser) { return static_cast<const CommandMenuData*>(ChooserData(chooser)); }

const char16_t* EntryTextCallback(CChoose2* chooser, int32_t index, int32_t) {
  return CommandMenuText(DataOf(chooser), CommandMenuGroupOf(chooser), index, true);
}

TChooseItem* GroupEntryCallback(CChoose2* chooser, int32_t index) {
  return CommandMenuEntry(DataOf(chooser), CommandMenuGroupOf(chooser), index);
}

int32_t GroupCountCallback(CChoose2* chooser, const TChooseItem* d) {
  return MenuGroupEntryCount(DataOf(chooser), GroupOfRecord(d));
}

// The group record of group g in the shared record.
TChooseItem* GroupRecord(const CommandMenuData* d, int32_t g) {
  // There is one shared record, so the pointer returned here is good only until the next entry is
  // built.
  TChooseItem& r = gCalcState->menuItem;
  const MenuGroup& mg = d->groups[g];
  if (mg.columns) {
    r.InitGrid();
    // Four byte-wide fields are packed into one number: cells of 60 by 20, with 5 visible rows and
    // 4 columns, give 0x0405143C. A value above 255 would spill into the next field.
    r.extra = uintptr_t(mg.cellWidth) | uintptr_t(mg.cellHeight) << 8 | uintptr_t(mg.visibleRows) << 16 |
              uintptr_t(mg.columns) << 24;
  } else {
    r.InitList();
  }
  r.item = (r.item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) | (uint32_t(mg.textId) << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (uint32_t(mg.helpTopic) << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
  r.count = uint32_t(d->GroupSlots()[g]);
  r.getEntry = GroupEntryCallback;
  r.getCount = GroupCountCallback;
  // Stored one higher than the group number, because 0 marks the top level; GroupOfRecord takes
  // the one off again and so gives -1 there.
  r.reserved2 = uint32_t(g + 1);
  return &r;
}

// CAS commands stand or fall together under one exam feature, while a built-in command is disabled
// when either of its two numbers is. A zero number means there is nothing to ask about, and
// actions are never disabled here.
bool CodeDisabled(const CommandMenuData* d, uint16_t code) {
  if (d->actions) return false;
  if (code & MENU_CODE_CAS) return IsDisabledByExamMode(EXAM_FEATURE_CAS_GROUP) != 0;
  const CommandEntry& e = TablesOf(d)->builtin[code];
  return (e.commandNumber && IsDisabledByExamMode(e.commandNumber)) ||
         (e.secondCommandNumber && IsDisabledByExamMode(e.secondCommandNumber));
}

uint32_t CodeHelp(const CommandMenuData* d, uint16_t code) {
  if (d->actions) return d->actions[code].helpTopic;
  if (code & MENU_CODE_CAS) return TablesOf(d)->cas[code & MENU_CODE_CAS_INDEX_MASK].helpTopic;
  return TablesOf(d)->builtin[code].helpTopic;
}

bool DescriptiveSetting() { return gCalcState && (gCalcState->FlagWord() & FLAGS_DESCRIPTIVE_NAMES); }

TChooseItem* CommandRecord(const CommandMenuData* d, int32_t group, uint16_t code) {
  TChooseItem& r = gCalcState->menuItem;
  // The group test must come first: leading entries are shown with group -1, which has no place in
  // the group table.
  const bool cell = group >= 0 && d->groups[group].columns != 0;
  if (cell) r.InitCell();
  else r.InitText();
  r.entryText = EntryTextCallback;
  r.item = (r.item & ~ITEM_HELP_MASK) | (CodeHelp(d, code) << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
  if (CodeDisabled(d, code)) r.item |= ITEM_DISABLED;
  // Only list rows of CAS library functions are drawn as formulas, and only with descriptive names
  // on; grid cells keep the ordinary cell ops.
  if (!cell && !d->actions && (code & MENU_CODE_CAS_FUNCTION) && DescriptiveSetting()) r.ops = &FORMULA_ROW_OPS;
  return &r;
}

// ---- Formula rows ----

int32_t MeasureFormulaRow(CChoose2* chooser, const TChooseItem* entry, int32_t* width, int32_t* height, int32_t,
                          int32_t index) {
  const MenuFormulaLinks& l = g_formulaLinks;
  int32_t w = 0, h = 0;
  // Room for the shortcut label is added unless the chooser has CH_MANY; DrawFormulaRow makes the
  // matching choice from PAINT_MANY, so change the two together.
  if (!l.measure || !l.measure(MenuItemText(entry, chooser, index), FORMULA_SIZE, &w, &h)) return 0;
  *width = w + 4 + ((chooser && (chooser->flags & CH_MANY)) ? 0 : CHOOSER_SHORTCUT_WIDTH);
  *height = h + 8;
  return 1;
}

int32_t DrawFormulaRow(const TChooseItem* entry, CChoose2* chooser, int32_t x, int32_t y, int32_t w, int32_t h,
                       uint32_t pf, int32_t index) {
  const MenuFormulaLinks& l = g_formulaLinks;
  const char16_t* text = MenuItemText(entry, chooser, index);
  int32_t fw = 0, fh = 0;
  // Measuring comes before any painting, so a return of 0 leaves the row untouched.
  if (!l.draw || !l.measure || !l.measure(text, FORMULA_SIZE, &fw, &fh)) return 0;
  FillRect(chooser, x, y, w, h, DesktopThemeColour((pf & PAINT_SELECTED) ? C_SELECTED : C_ROW));
  int32_t left = x;
  if (!(pf & PAINT_MANY)) {
    DrawShortcutLabel(chooser, x, y, CHOOSER_SHORTCUT_WIDTH, h, index);
    left += CHOOSER_SHORTCUT_WIDTH;
  }
  // Centres the formula in what the label leaves free. Without a label, a formula 40 by 12 in a
  // row at 10, 30 of size 100 by 20 starts at 10 + 50 - 20 = 40 and 30 + 10 - 6 = 34.
  const int32_t fx = left + (x + w - left) / 2 - fw / 2, fy = y + h / 2 - fh / 2;
  l.draw(text, FORMULA_SIZE, chooser, fx, fy, x, y, x + w, y + h, C_TEXT);
  return 1;
}

}  // namespace

const ChooseItemOps FORMULA_ROW_OPS = {MeasureFormulaRow, DrawFormulaRow, nullptr, nullptr};

const MenuFormulaLinks& GetMenuFormulaLinks() { return g_formulaLinks; }
void InstallMenuFormulaLinks(const MenuFormulaLinks& links) { g_formulaLinks = links; }

const CommandMenuTables& FirmwareCommandTables() {
  // Made at the first call and kept for good, so menus may hold on to references into it.
  static const CommandMenuTables tables = [] {
    CommandMenuTables t;
    t.builtin = BuiltinEntries();
    t.cas = CasCommandTable();
    t.upperCaseName = CasIsUpperCaseCommandName;
    const CommandEntry* l0 = FindCommandEntry(u"L0", CommandTable());
    const CommandEntry* m0 = FindCommandEntry(u"M0", CommandTable());
    // One name stands for its whole family, since picks compare run handlers and not names. If the
    // lookup fails the handler stays null, which matches no command because a null run is ruled
    // out before the comparison.
    t.listVariableRun = l0 ? l0->run : nullptr;
    t.matrixVariableRun = m0 ? m0->run : nullptr;
    // The comparison in BuildCommandPickText includes this number, hence the minus one. It relies
    // on the operator words being the first rows of the table.
    t.lastOperatorWord = OPERATOR_WORD_COUNT - 1;
    return t;
  }();
  return tables;
}

int32_t CoreCasMode(const CalcState* core) {
  if (!core) return 0;
  return (core->persistent.casFlag || CalcState::IsCurrentViewAction(core, VIEW_CODE_CAS_HOME)) ? 1 : 0;
}

// Collects the codes in vectors first, because the block's size depends on their number, then
// writes them out in a single allocation. The groups, the actions and any tables given in the
// options are only pointed to, so they must outlive the menu. The CAS flag is also settled here
// and does not follow later changes of the core's mode.
CommandMenuData* BuildCommandMenuData(uint16_t titleId, uint16_t helpTopic, const MenuGroup* groups, int32_t groupCount,
                                      const CommandMenuOptions& o) {
  const CommandMenuTables& t = o.tables ? *o.tables : FirmwareCommandTables();
  const bool actions = !o.actions.empty();
  // 1. Count: the leading entries, one slot per group, each group's commands and links.
  std::vector<uint16_t> leading;
  // Leading entries are not sorted; they keep the order CategoryCodes finds them in.
  if (o.categoryFilter) leading = CategoryCodes(t, o.actions, o.categoryFilter);
  // A negative count would turn into a huge size without the clamp.
  std::vector<std::vector<uint16_t>> members(size_t(std::max(groupCount, 0)));
  size_t total = leading.size() + members.size();
  for (int32_t g = 0; g < groupCount; ++g) {
    members[size_t(g)] = CategoryCodes(t, o.actions, groups[g].category);
    // Sorting has to happen before the links are added. A link code names a group, not a table
    // row, so the sort keys would read outside the built-in table; it also puts submenus after the
    // commands.
    SortCodes(t, actions, groups[g].sortKind, members[size_t(g)].data(),
              members[size_t(g)].data() + members[size_t(g)].size());
    for (int32_t k = 0; k < groupCount; ++k)
      if (groups[k].parentCategory != 0 && groups[k].parentCategory == groups[g].category)
        members[size_t(g)].push_back(uint16_t(MENU_CODE_LINK | k));
    total += members[size_t(g)].size();
  }
  // 2. The block, cleared.
  const size_t bytes = sizeof(CommandMenuData) + sizeof(uint16_t) * total;
  // The block is released with MemFree, so CommandMenuData must not gain members that need a
  // destructor. Its size already includes one code, which leaves one unit spare.
  void* raw = MemAlloc(bytes);
  if (!raw) return nullptr;
  std::memset(raw, 0, bytes);
  auto* d = new (raw) CommandMenuData;
  d->groups = groups;
  d->groupCount = groupCount;
  d->leadingCount = int32_t(leading.size());
  d->actions = actions ? o.actions.data() : nullptr;
  d->actionCount = int32_t(o.actions.size());
  d->tables = o.tables;
  d->codeCount = int32_t(total);
  // 3. The CAS flag.
  d->casMode = uint8_t(o.casMode == -1 ? CoreCasMode(gCalcState) : (o.casMode == 1 ? 1 : 0));
  // 4. Leading codes, the count slots, then every group's codes.
  uint16_t* p = d->codes;
  for (uint16_t c : leading) *p++ = c;
  // These slots are the lengths GroupCodes adds up, so they must be in the same order as the code
  // runs that follow.
  for (const auto& m : members) *p++ = uint16_t(m.size());
  for (const auto& m : members)
    for (uint16_t c : m) *p++ = c;
  // 5. The description.
  TChooseItem& r = d->description;
  r.InitList();
  r.item = (r.item & ~(ITEM_TEXT_ID_MASK | ITEM_HELP_MASK)) | ITEM_HAS_TITLE |
           (uint32_t(titleId) << ITEM_TEXT_ID_SHIFT & ITEM_TEXT_ID_MASK) |
           (uint32_t(helpTopic) << ITEM_HELP_SHIFT & ITEM_HELP_MASK);
  // Nested groups are reached only through their parents: the top level leaves every one out, also
  // one whose parent is not in the table.
  r.count = uint32_t(d->leadingCount + TopLevelGroupCount(d));
  r.getEntry = GroupEntryCallback;
  r.reserved2 = 0;
  return d;
}

CChoose2* CreateCommandMenu(uint16_t titleId, uint16_t helpTopic, const MenuGroup* groups, int32_t groupCount,
                            const CommandMenuOptions& o) {
  if (!gCalcState || !gDesktop) return nullptr;
  CommandMenuData* d = BuildCommandMenuData(titleId, helpTopic, groups, groupCount, o);
  if (!d) return nullptr;
  // The chooser takes the block over through WINDOW_OWNS_BUFFER, so it must not be freed
  // separately once the menu exists.
  const uint32_t flags = WINDOW_OWNS_BUFFER | (o.withoutBarStyle ? 0 : CH_BAR_STYLE);
  return CChoose2MenuSelection::Create(gDesktop, &d->description, o.owner ? o.owner : CommandMenuPick, o.softKey,
                                       o.initialSelection,
                                       d, flags);
}

int32_t MenuGroupEntryCount(const CommandMenuData* d, int32_t group) {
  if (!d) return 0;
  if (group < 0) return int32_t(d->description.count);
  if (group >= d->groupCount) return 0;
  return d->GroupSlots()[group];
}

// For a link the code is written although the result is 0; when there is no entry, code is left
// alone. Callers therefore start with 0 and test MENU_CODE_LINK to tell a submenu from nothing. At
// the top level groups follow the leading codes: with 2 of those, index 3 is the second top-level
// group.
int32_t MenuEntryCode(const CommandMenuData* d, int32_t group, int32_t index, uint16_t* code) {
  if (!d || index < 0) return 0;
  uint16_t c = 0;
  if (group < 0) {
    if (index < d->leadingCount) {
      c = d->codes[index];
    } else {
      const int32_t g = TopLevelGroup(d, index - d->leadingCount);
      if (g < 0) return 0;
      c = uint16_t(MENU_CODE_LINK | g);
    }
  } else {
    if (group >= d->groupCount || index >= d->GroupSlots()[group]) return 0;
    c = GroupCodes(d, group)[index];
  }
  if (code) *code = c;
  return (c & MENU_CODE_LINK) ? 0 : 1;
}

const char16_t* CommandMenuText(const CommandMenuData* d, int32_t group, int32_t index, bool descriptive) {
  uint16_t code = 0;
  if (!d) return nullptr;
  if (!MenuEntryCode(d, group, index, &code)) {
    // Links are settled before actions are looked at, since a menu of actions can have submenus
    // too and a link code is no action row.
    if (!(code & MENU_CODE_LINK)) return nullptr;
    return GetLangString(d->groups[code & ~MENU_CODE_LINK].textId);
  }
  if (d->actions) return GetLangString(d->actions[code].textId);
  const CommandMenuTables& t = *TablesOf(d);
  const bool useLabel = descriptive && DescriptiveSetting();
  if (code & MENU_CODE_CAS) {
    const CasCommandEntry& e = t.cas[code & MENU_CODE_CAS_INDEX_MASK];
    const char16_t* label = useLabel && e.descriptiveText ? GetLangString(e.descriptiveText) : nullptr;
    // A command without a descriptive text, or whose text is not found, falls back to its name.
    return label ? label : e.name;
  }
  const CommandEntry& e = t.builtin[code];
  const char16_t* label = useLabel && e.menuLabel ? GetLangString(e.menuLabel) : nullptr;
  return label ? label : e.name;
}

TChooseItem* CommandMenuEntry(const CommandMenuData* d, int32_t group, int32_t index) {
  if (!d || !gCalcState || index < 0 || index >= MenuGroupEntryCount(d, group)) return nullptr;
  uint16_t code = 0;
  if (MenuEntryCode(d, group, index, &code)) return CommandRecord(d, group, code);
  if (!(code & MENU_CODE_LINK)) return nullptr;
  return GroupRecord(d, code & ~MENU_CODE_LINK);
}

int32_t CommandMenuGroupOf(const CChoose2* chooser) { return chooser ? GroupOfRecord(chooser->description) : -1; }

// Builds prefix, name and brackets or closing space in a local string, then copies it to the
// core's buffer. Outside CAS mode a CAS command factor that takes an argument becomes
// "CAS.factor()" with the cursor moved back one, between the brackets; the operator AND becomes "
// AND " with no brackets.
int32_t BuildCommandPickText(const CommandMenuData* d, uint16_t code, CalcState* core, CommandPickText* out) {
  if (!d || !core || !out || d->actions || (code & MENU_CODE_LINK)) return 0;
  const CommandMenuTables& t = *TablesOf(d);
  *out = {};
  char16_t* buffer = core->textBuffer;
  std::u16string text;
  const bool cas = (code & MENU_CODE_CAS) != 0;
  const CommandEntry* builtin = nullptr;
  const char16_t* name = nullptr;
  bool operatorWord = false;
  if (cas) {
    const size_t i = code & MENU_CODE_CAS_INDEX_MASK;
    // Codes can also arrive through TypeCommandPick from other callers, so the row is checked here
    // and not taken for granted.
    if (i >= t.cas.size()) return 0;
    name = t.cas[i].name;
    if (!d->casMode) text = u"CAS.";
  } else {
    if (code >= t.builtin.size()) return 0;
    builtin = &t.builtin[code];
    name = builtin->name;
    operatorWord = code <= t.lastOperatorWord;
    if (operatorWord) text = u" ";
  }
  if (!name) return 0;
  // Prefix and name cut together; in CAS mode the library's upper-case spellings go lower case.
  std::u16string n = name;
  if (d->casMode && t.upperCaseName && t.upperCaseName(name))
    for (char16_t& c : n)
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  text += n;
  // The cut comes before the brackets so that they are never lost: 31 units plus "()" make 33.
  // With the "CAS." prefix, 27 units are left for the name.
  if (text.size() > size_t(PICK_NAME_UNITS)) text.resize(PICK_NAME_UNITS);
  const uint32_t entryMode = (core->FlagWord() & FLAGS_ENTRY_MASK) >> FLAGS_ENTRY_SHIFT;
  if (entryMode == ENTRY_MODE_RPN && !d->casMode && !CalcState::IsCurrentViewAction(core, VIEW_CODE_PROGRAM_EDITOR) &&
      !CalcState::IsCurrentViewAction(core, VIEW_CODE_NOTE_EDITOR)) {
    const CommandEntry* found = FindCommandEntry(name, t.builtin.data());
    // Equal minimum and maximum mean a fixed number of arguments. The lookup goes by name, so a
    // CAS command that shares a built-in's name can get the flag as well.
    if (found && found->minArgs == found->maxArgs) out->flags |= TEXT_INSERT_FIXED_ARGS;
  }
  bool brackets = false;
  // A CAS row says itself whether it takes an argument. A built-in gets brackets if it accepts
  // arguments, unless it is an operator word or has the run handler of the list or matrix
  // variables.
  if (cas) brackets = t.cas[code & MENU_CODE_CAS_INDEX_MASK].argument != 0;
  else
    brackets = !operatorWord && builtin->maxArgs != 0 &&
               !(builtin->run && (builtin->run == t.listVariableRun || builtin->run == t.matrixVariableRun));
  if (brackets) {
    text += u"()";
    out->flags |= TEXT_INSERT_BRACKETS;
    out->cursorAdjust = -1;
  }
  if (operatorWord) text += u" ";
  else out->flags |= TEXT_INSERT_COMMAND_WORD;
  WideCopyN(buffer, text.c_str(), CORE_TEXT_BUFFER_UNITS);
  return 1;
}

// Returns code unchanged when it does not act on it, and 0 once a pick has been carried out.
int32_t CommandMenuPick(CChoose2* chooser, int32_t code, intptr_t) {
  if (!chooser || !gCalcState) return code;
  const TChooseItem* e = chooser->CurrentItem();
  if (!e) return code;
  const uint32_t kind = e->Kind();
  const bool pick = code == CHOOSE_PICK && (kind == ITEM_TEXT || kind == ITEM_CELL || kind == ITEM_STRING);
  // Right counts as a pick in text rows but not in grid cells.
  const bool right = code == CHOOSE_RIGHT && (kind == ITEM_TEXT || kind == ITEM_STRING);
  if (!pick && !right) return code;
  const CommandMenuData* d = DataOf(chooser);
  uint16_t entry = 0;
  if (!MenuEntryCode(d, CommandMenuGroupOf(chooser), chooser->Selection(), &entry)) return code;
  if (d->actions) {
    // Copied before the choosers close, because the block d points to belongs to the menu and may
    // go with it.
    const MenuAction action = d->actions[entry];
    CloseChoosers(chooser);
    if (action.function) action.function(action.argument);
    if (gCalcState->menuBar) gCalcState->menuBar->MarkForRedraw();
    return 0;
  }
  return TypeCommandPick(chooser, d, entry) ? 0 : code;
}

int32_t TypeCommandPick(CChoose2* chooser, const CommandMenuData* d, uint16_t entry) {
  CommandPickText text;
  if (!gCalcState || !BuildCommandPickText(d, entry, gCalcState, &text)) return 0;
  // The text is complete before the menu closes; from here on only the core's buffer and local
  // values are used, not d. Without a window to receive it the text is dropped, and the result is
  // still 1.
  WindowEvent ev = MakeTextEvent(gCalcState->textBuffer, text.flags, text.cursorAdjust);
  Cwindow* target = CloseChoosers(chooser);
  if (target) target->OnText(&ev);
  return 1;
}
