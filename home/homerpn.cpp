/*
 * Runs the home history as an RPN stack in which index 0 is level 1, the newest. A typed line
 * comes in through Execute, which pushes plain values and applies calls to the levels, while
 * operator and function keys reach the same path as text sent to the entry line. New levels go
 * through StoreResult, which adds the history entry and its line record together. Values, ids and
 * line records share one index, so whatever reorders or removes levels has to keep the three in
 * step. Soft keys and the stack chooser work on the selected level and refuse without one.
 */
#include "home/homerpn.h"

#include <algorithm>
#include <string_view>

#include "core/calcstate.h"
#include "core/keyboard/keytable.h"
#include "core/memory.h"
#include "home/commandline.h"
#include "home/entrylineaccess.h"
#include "home/historyaccess.h"
#include "home/homealg.h"
#include "home/homeerrorbox.h"
#include "home/hometexts.h"
#include "home/homeview.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"
#include "ui/choosers/choosers.h"
#include "ui/display/desktop.h"
#include "ui/menubar/softkeys.h"

namespace HomeScreen {
namespace {

constexpr int32_t STACK = HISTORY_LIST_RPN;
constexpr int32_t STACK_CHOOSER_KEY = 0;  // hangs above soft key 1

CalcValue* LevelValue(int32_t index) { return HistoryValue(gCalcState, STACK, index); }

// Null when the current home list is of another mode; the callers below test for that.
CHomeRPN* CurrentRpnList() { return dynamic_cast<CHomeRPN*>(CurrentHomeList()); }

// Turns a member function into a soft key callback. The list is looked up at each press rather
// than stored, and the action's result is dropped.
template <int32_t (CHomeRPN::*Action)()>
void RunOnList(const SoftKey*, int32_t) {
  if (CHomeRPN* list = CurrentRpnList()) (list->*Action)();
}

void ShowSelectedLevel(const SoftKey*, int32_t) {
  CHomeRPN* list = CurrentRpnList();
  if (!list) return;
  if (list->selection < 0) {
    ShowErrorCode(ERROR_BAD_ARGUMENT_COUNT);
    return;
  }
  HomeShowEntry(list, list->selection);
}

template <HomeTextId Id>
const char16_t* Label(const SoftKey*) {
  return HomeText(Id);
}

const SoftKey STACK_KEY{Label<HomeTextId::Stack>, 0, {}, RunOnList<&CHomeRPN::OpenStackChooser>, nullptr};
const SoftKey ROLL_UP_KEY{Label<HomeTextId::RollUp>, 0, {}, RunOnList<&CHomeRPN::RollUp>, nullptr};
const SoftKey ROLL_DOWN_KEY{Label<HomeTextId::RollDown>, 0, {}, RunOnList<&CHomeRPN::RollDown>, nullptr};
const SoftKey PICK_KEY{Label<HomeTextId::Pick>, 0, {}, RunOnList<&CHomeRPN::Pick>, nullptr};
const SoftKey SHOW_LEVEL_KEY{Label<HomeTextId::Show>, 0, {}, ShowSelectedLevel, nullptr};

const SoftKeySet NO_SELECTION_KEYS{{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, 0, nullptr};
const SoftKeySet SELECTION_KEYS{{&STACK_KEY, &ROLL_UP_KEY, &ROLL_DOWN_KEY, &PICK_KEY, nullptr, &SHOW_LEVEL_KEY}, 0,
                                nullptr};

// The stack chooser: its rows and the action of each.
constexpr HomeTextId STACK_ROWS[] = {HomeTextId::DropN, HomeTextId::DupN, HomeTextId::Echo, HomeTextId::ToList};
// The picked row indexes this table as well as STACK_ROWS, so both must keep the same order and
// length: row 2 is Echo in each.
constexpr int32_t (CHomeRPN::*STACK_ACTIONS[])() = {&CHomeRPN::DropN, &CHomeRPN::DupN, &CHomeRPN::Echo,
                                                     &CHomeRPN::ToList};

const char16_t* StackRowText(CChoose2*, int32_t index, int32_t) {
  return index >= 0 && index < int32_t(std::size(STACK_ROWS)) ? HomeText(STACK_ROWS[index]) : nullptr;
}

// One item serves for every row, as its text is worked out from the row index when asked for.
TChooseItem g_stackRow = [] {
  TChooseItem e;
  e.item = ITEM_TEXT;
  e.entryText = StackRowText;
  return e;
}();

TChooseItem* StackRow(CChoose2*, int32_t index) {
  return index >= 0 && index < int32_t(std::size(STACK_ROWS)) ? &g_stackRow : nullptr;
}

TChooseItem g_stackChooser = [] {
  TChooseItem d;
  d.item = ITEM_LIST;
  d.getEntry = StackRow;
  d.count = uint32_t(std::size(STACK_ROWS));
  return d;
}();

int32_t StackChooserOwner(CChoose2* chooser, int32_t code, intptr_t) {
  if (code != CHOOSE_PICK) return 1;
  // The row is read before the choosers are closed, while the chooser can still be asked.
  const int32_t row = chooser->Selection();
  CloseChoosers(chooser);
  CHomeRPN* list = CurrentRpnList();
  if (list && row >= 0 && row < int32_t(std::size(STACK_ACTIONS))) (list->*STACK_ACTIONS[row])();
  return 0;
}

// The command an operator or function key gives in RPN entry: its legend without brackets.
const char16_t* StackCommandOfKey(int32_t key) {
  static const char16_t* const OPERATORS[] = {u"+", u"-", u"*", u"/", u"^", u"\u00B2", u"\u221A"};
  const KeyLegend* legend = KeyTableEntry(key);
  const char16_t* text = legend ? KeyLabelText(legend, key) : nullptr;
  if (!text) return nullptr;
  // A function key passes with whatever legend it has; other keys pass only when the legend is one
  // of the seven operators, so digits and the like return null and are left to the caller.
  if (legend->flags & KEY_FUNCTION) return text;
  for (const char16_t* op : OPERATORS)
    if (std::u16string_view(text) == op) return text;
  return nullptr;
}

// The entry line takes the command as typed text and, with flag 8, runs the line at once.
int32_t SendCommand(const char16_t* command, uint32_t insertion) {
  Cwindow* line = HomeEntryLine();
  if (!line) return 0;
  WindowEvent e = MakeTextEvent(command, insertion);
  line->OnText(&e);
  return 1;
}

}  // namespace

// ---- The stack seen by the command step ----

int32_t HomeRpnStack::Depth() { return list_->EntryCount(); }

CalcValue* HomeRpnStack::Level(int32_t index) { return LevelValue(index); }

// Removes the line through the list, as DropN and ToList do, so that the line records stay in step
// with the history.
void HomeRpnStack::DropLevel1() { list_->DeleteLine(0); }

// ---- Mode operations ----

int32_t CHomeRPN::EntryCount() { return HistoryCount(gCalcState, STACK); }

uint32_t* CHomeRPN::EntryIdRef(int32_t index) { return HistoryIdRef(gCalcState, STACK, index); }

int32_t CHomeRPN::DeleteEntry(int32_t index) {
  return gCalcState ? CalcState::DeleteHistoryEntry(gCalcState, STACK, index) : 0;
}

char16_t* CHomeRPN::EntryText(int32_t index) { return ValueListEntryText(STACK, index); }

CFormula* CHomeRPN::MakeFormula(int32_t index) { return ValueListFormula(STACK, index, this); }

const SoftKeySet* CHomeRPN::MenuNoSelection() { return &NO_SELECTION_KEYS; }

const SoftKeySet* CHomeRPN::MenuSelection() { return &SELECTION_KEYS; }

int32_t CHomeRPN::BeginEdit(void* event) { return LendEntryLineToHome(this, static_cast<WindowEvent*>(event)); }

// Returns 0 so that an action can end with it directly. ModeKey ignores that value and returns 1,
// because a refused key is still used up.
int32_t CHomeRPN::Refuse() {
  ShowErrorCode(ERROR_BAD_ARGUMENT_COUNT);
  return 0;
}

// ---- Pushing and applying ----

void CHomeRPN::StoreResult(CalcValue* result) {
  CalcState* core = gCalcState;
  if (!core || !result) return;
  // A result someone else holds (a variable, the line's own value) is copied, so that later
  // changes there leave the level alone.
  CalcValue* stored = result->refCount != 0 ? ValueCopy(result) : result;
  // Without a copy nothing has been added yet, so the stack stays as it was.
  if (!stored) return;
  const uint32_t number = CalcState::NextHistoryNumber(core, STACK);
  CalcState::AddHistoryEntry(core, stored, PackHistoryId(HISTORY_KIND_RESULT, 0, number), STACK);
  InsertLines(1);
  LayoutGroup(0);
  flags |= WINDOW_REDRAW;
}

void CHomeRPN::Push(CalcValue* value) {
  if (!value) return;
  // The hold keeps the value alive during evaluation. It also makes StoreResult copy a value that
  // evaluates to itself: a fresh value with count 0 has count 1 here, so the level gets its own
  // copy and the release below ends only this hold.
  ValueAddRef(value);
  CalcValue* result = EvaluateObject(value);
  StoreResult(result);
  // When the result is the value itself, the release below deals with it; only a separate result
  // is cleared here.
  if (result && result != value) ValueDestroyIfUnused(result);
  ValueRelease(value);
}

// Unlike Push, this does not evaluate: a level that is duplicated or picked goes in as it stands.
void CHomeRPN::PushCopy(const CalcValue* value) {
  if (!value) return;
  CalcValue* copy = ValueCopy(value);
  StoreResult(copy);
  if (copy) ValueDestroyIfUnused(copy);
}

// Runs one call against the levels. The result is the new level on success and the error to show
// on failure. Only success returns 1, and a 0 ends the line in Execute.
int32_t CHomeRPN::Apply(CalcValue* node) {
  HomeRpnStack stack(this);
  CalcValue* result = nullptr;
  switch (RpnApplyNode(gCalcState, stack, node, &result)) {
    case RpnApplyOutcome::Refused: return Refuse();
    case RpnApplyOutcome::Failed:
      ShowValueError(result);
      if (result) ValueDestroyIfUnused(result);
      return 0;
    case RpnApplyOutcome::Done:
      StoreResult(result);
      if (result) ValueDestroyIfUnused(result);
      return 1;
  }
  return 0;
}

int32_t CHomeRPN::Execute(const char16_t* text, int32_t* errorPosition, int32_t, int32_t) {
  CalcState* core = gCalcState;
  if (!core || !text) return 0;
  const char16_t* at = nullptr;
  CalcValue* parsed = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_RPN);
  // A set position marks a parse error, and the parsed value is then the error to show. The caller
  // gets an offset in characters: an error at the fifth character gives 4.
  if (at) {
    ShowValueError(parsed);
    if (parsed) ValueDestroyIfUnused(parsed);
    if (errorPosition) *errorPosition = int32_t(at - text);
    return 0;
  }
  if (!parsed) return 0;
  // The line holds its items until it has run, whatever their outcome; released once, here.
  ValueAddRef(parsed);
  int32_t ok = 1;
  if (ValueTypeOf(parsed) == VALUE_BLOCK) {
    ListValue* items = AsList(parsed);
    // Items run from left to right, and the first call that is refused or fails stops the rest.
    // Levels pushed before it stay on the stack. A plain value does not stop the loop, and Push
    // ignores a null item.
    for (uint32_t i = 0; i < items->itemCount && ok; ++i) {
      CalcValue* item = items->items[i];
      if (item && ValueTypeOf(item) == VALUE_CALL)
        ok = Apply(item);
      else
        Push(item);
    }
  } else if (ValueTypeOf(parsed) == VALUE_CALL) {
    ok = Apply(parsed);
  } else {
    Push(parsed);
  }
  ValueRelease(parsed);
  return ok;
}

// ---- Keys ----

int32_t CHomeRPN::ModeKey(int32_t key, int32_t index) {
  // Returns 1 when the key is used up, also after a refusal, and 0 when it is left to the list.
  CalcState* core = gCalcState;
  if (!core) return 0;
  const int32_t depth = EntryCount();
  switch (key) {
    case K_ABC:
    case KS_ABC:
    case KS_MUL: return ValueListDisplayKey(STACK, key, index, this);
    case K_BKSP:
    case KS_BKSP:
      if (depth > 0) return 0;  // the list drops the level
      Refuse();
      return 1;
    case K_NEG: return SendCommand(u"NEG", INSERT_EXECUTE);
    case K_COMMA:
      if (depth < 2) {
        Refuse();
        return 1;
      }
      // Swaps levels 1 and 2: index 1 moves to 0, and the old index 0 takes its place.
      MoveLevel(1, 0);
      return 1;
    case K_ENTER:
      // With a selection, Enter copies that level's text to the entry line; without one it
      // duplicates level 1.
      if (selection >= 0) {
        CopyEntryToEntryLine(selection);
        return 1;
      }
      if (depth == 0) {
        Refuse();
        return 1;
      }
      PushCopy(LevelValue(0));
      return 1;
    case KS_ESC:
      CalcState::ClearHistory(core, CalcState::IsRpnEntryActive(core) ? 1 : 0);
      flags |= WINDOW_REDRAW;
      return 1;
    case KS_PLUS: {
      CalcValue* last = core->rpnAnsList;
      // With no stored list, or an empty one, the key is used up without a message.
      if (!last || ValueTypeOf(last) != VALUE_LIST || AsList(last)->itemCount == 0) return 1;
      // The items are copied first: the pushes must not see a list that changes under them.
      CalcValue* held = ValueCopy(last);
      if (!held) return 1;
      ValueAddRef(held);
      // Pushed in list order, so the last item ends up as level 1: a list of 1, 2, 3 leaves 3
      // there.
      for (uint32_t i = 0; i < AsList(held)->itemCount; ++i) PushCopy(AsList(held)->items[i]);
      ValueRelease(held);
      return 1;
    }
    default: return CommandKey(key);
  }
}

int32_t CHomeRPN::CommandKey(int32_t key) {
  // The operator and function keys act at once on the stack, on a value typed before them.
  const char16_t* command = StackCommandOfKey(key);
  return command ? SendCommand(command, INSERT_COMMAND_WORD | INSERT_EXECUTE) : 0;
}

// ---- Soft-key and chooser actions ----

void CHomeRPN::MoveLevel(int32_t from, int32_t to) {
  HistoryList h = CalcState::History(gCalcState, STACK);
  // Equal or out-of-range positions change nothing.
  if (from == to || from < 0 || to < 0 || from >= h.Size() || to >= h.Size()) return;
  CalcValue* value = h.values[from];
  const HistoryId id = h.ids[from];
  const HomeLine record = lines[from];
  // The levels between the two positions each move one place towards the gap. From 3 to 0, the
  // stack A B C D (level 1 first) becomes D A B C.
  const int32_t step = from > to ? -1 : 1;
  for (int32_t i = from; i != to; i += step) {
    h.values[i] = h.values[i + step];
    h.ids[i] = h.ids[i + step];
    lines[i] = lines[i + step];
  }
  h.values[to] = value;
  h.ids[to] = id;
  // The saved record goes back last, so each owned text pointer again sits in exactly one record.
  lines[to] = record;
  // The records in the moved range lose their laid-out mark, as their layout belonged to the old
  // order.
  for (int32_t i = std::min(from, to); i <= std::max(from, to); ++i) lines[i].flags &= uint8_t(~LINE_LAID_OUT);
  flags |= WINDOW_REDRAW;
}

int32_t CHomeRPN::RollUp() {
  if (selection < 0 || selection >= EntryCount()) return Refuse();
  // With the third level selected, A B C becomes C A B.
  MoveLevel(selection, 0);
  return 1;
}

int32_t CHomeRPN::RollDown() {
  if (selection < 0 || selection >= EntryCount()) return Refuse();
  // The reverse of RollUp: with the third level selected, A B C becomes B C A.
  MoveLevel(0, selection);
  return 1;
}

int32_t CHomeRPN::Pick() {
  if (selection < 0 || selection >= EntryCount()) return Refuse();
  PushCopy(LevelValue(selection));
  return 1;
}

int32_t CHomeRPN::DropN() {
  // Kept in a local, since the selection may change while lines are deleted.
  const int32_t n = selection;
  if (n < 0 || n >= EntryCount()) return Refuse();
  // Deleting from the deepest level down to 0 leaves the indexes still to be deleted unchanged.
  for (int32_t i = n; i >= 0; --i) DeleteLine(i);
  // The selection stays at the same depth where it can. With 5 levels and n = 2, three go and two
  // remain, so index 1 is selected; an emptied stack gives -1, no selection.
  Select(std::min(EntryCount() - 1, n), 0);
  return 1;
}

int32_t CHomeRPN::DupN() {
  const int32_t n = selection;
  if (n < 0 || n >= EntryCount()) return Refuse();
  // The index stays at n because each push shifts the levels by one, which brings the next one to
  // copy to n. For A B C and n = 2, the pushes are C, B, A and give A B C A B C.
  for (int32_t k = 0; k <= n; ++k) PushCopy(LevelValue(n));
  return 1;
}

int32_t CHomeRPN::Echo() {
  if (selection < 0 || selection >= EntryCount()) return Refuse();
  CopyEntryToEntryLine(selection);
  return 1;
}

int32_t CHomeRPN::ToList() {
  const int32_t n = selection;
  if (n < 0 || n >= EntryCount()) return Refuse();
  CalcValue* list = NewList(n + 1);
  // A failed allocation can come back as null or as a value that is not a list; it is shown as an
  // error before any level has been touched.
  if (!list || ValueTypeOf(list) != VALUE_LIST) {
    ShowValueError(list);
    return 0;
  }
  // The deepest level becomes the first item and level 1 the last: with n = 2, item 0 is read from
  // index 2 and item 2 from index 0. The list has to be filled before the levels are deleted
  // below.
  for (int32_t k = 0; k <= n; ++k) ListReplaceItem(list, uint32_t(k), LevelValue(n - k));
  // Held across the deletions and the push, and released once the level has been stored.
  ValueAddRef(list);
  for (int32_t i = n; i >= 0; --i) DeleteLine(i);
  Push(list);
  ValueRelease(list);
  return 1;
}

int32_t CHomeRPN::OpenStackChooser() {
  // Every row of the chooser needs a selected level, so the refusal comes before it opens.
  if (selection < 0 || selection >= EntryCount()) return Refuse();
  if (!gDesktop) return 0;
  return CChoose2MenuSelection::Create(gDesktop, &g_stackChooser, StackChooserOwner, STACK_CHOOSER_KEY, 0, nullptr, 0)
             ? 1
             : 0;
}

}  // namespace HomeScreen
