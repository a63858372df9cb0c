/*
 * Serves reads and stores of cell ranges, both for compiled references and for calls that pass a
 * row and a column. Either way the entry and its arguments first become a Plan, whose cells are
 * then visited by one running index k. A read takes each cell from its attribute, its content, the
 * cache or an inherited formula. What must be evaluated is handed to the interpreter, with the
 * progress kept in words of the loop frame until the getter is called again. Each cell pushed on
 * the sheet's evaluation stack has to be popped once its formula ends, since that stack is how
 * circular references are found.
 */
#include "apps/stats/spreadsheet/cellaccess.h"

#include <algorithm>
#include <cstring>

#include "apps/stats/spreadsheet/cellformulas.h"
#include "apps/stats/spreadsheet/cellrefs.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/interpreter/loopframe.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace spreadsheet {

namespace {

// Words above the result slot: the cell being evaluated, the list being filled, the range.
const LoopFrameOperations kCellFrame = {6};
// Offsets from frame->index. They carry k, the list being filled and the two packed corners from
// one call of the getter to the next.
constexpr int32_t WORD_INDEX = 2, WORD_RESULT = 3, WORD_FIRST = 4, WORD_LAST = 5;
// Applied to each level of a result separately, so a range of 999 by 999 cells still passes.
constexpr int32_t LIST_LIMIT = 999;

CAppInstance* OwnerOf(const CommandEntry* entry) {
  return entry ? static_cast<CAppInstance*>(const_cast<void*>(entry->owner)) : nullptr;
}

// A reference keeps its packed last cell in extra. Whole column A still counts as one: row 0 and
// column 1 pack to 65,536, not 0.
bool IsReference(const CommandEntry* entry) { return entry->extra != 0; }

// The cells one read or store covers. Once MakePlan returns Ready the corners are inclusive, count
// from 1 and are in order, which the divisions in CellAt and NewSkeleton rely on.
struct Plan {
  CAppInstance* app = nullptr;
  CSpreadsheetCells* cells = nullptr;
  int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  bool wholeRows = false;
  bool hasAttribute = false;
  int32_t attribute = 0;

  int32_t Rows() const { return r2 - r1 + 1; }
  int32_t Columns() const { return c2 - c1 + 1; }
  int32_t Total() const { return Rows() * Columns(); }
  bool Single() const { return r1 == r2 && c1 == c2; }
  // Ranges run column by column unless they are whole rows, so B2:D2 is nested too: three lists of
  // one item each. Only a single column, or a single whole row, gives a flat list.
  bool Nested() const { return wholeRows ? Rows() > 1 : Columns() > 1; }
  int32_t Inner() const { return wholeRows ? Columns() : Rows(); }
  // Maps k to a cell, the inner direction running fastest. In B2:C9 there are 8 rows, so k = 9
  // gives row 2 + 9 % 8 = 3 and column 2 + 9 / 8 = 3, which is C3.
  void CellAt(int32_t k, int32_t* row, int32_t* column) const {
    if (wholeRows) {
      *row = r1 + k / Columns();
      *column = c1 + k % Columns();
    } else {
      *row = r1 + k % Rows();
      *column = c1 + k / Rows();
    }
  }
};

// The attribute argument: null when fine, else the error.
CalcValue* ReadAttribute(CalcValue* arg, Plan* p) {
  int32_t n;
  if (!ObjectToInt(arg, &n, false)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // Both ends are accepted. The plan is written only after this check, so a refused argument
  // leaves hasAttribute false.
  if (n < -1 || n > 12) return MakeError(ERROR_INVALID_INPUT);
  p->hasAttribute = true;
  p->attribute = n;
  return nullptr;
}

// Empty means that the request is well formed but covers no cell: the getter answers it with the
// empty value, the setter with an error. The failure pointer is set only along with Failed.
enum class PlanOutcome { Ready, Empty, Failed };

// Steps 1 and 2 of a read or a store.
PlanOutcome MakePlan(const CommandEntry* entry, CalcValue** args, int32_t count, Plan* p, CalcValue** failure) {
  CAppInstance* app = OwnerOf(entry);
  p->app = app;
  p->cells = CellsOf(app);
  if (!p->cells) {
    *failure = MakeError(ERROR_INVALID_INPUT);
    return PlanOutcome::Failed;
  }
  // Only noted at first and acted on after the attribute is read, so a bad attribute is reported
  // even when the cell lies outside the sheet.
  bool outside = false;
  int32_t attributeArg = -1;
  if (IsReference(entry)) {
    uint32_t first = static_cast<uint32_t>(entry->parameter), last = entry->extra;
    // Undoes PackCell: the row is in the low 16 bits, the column in the high ones. C9 is
    // 0x00030009, giving row 9 and column 3.
    p->r1 = static_cast<int32_t>(first & 0xFFFF);
    p->c1 = static_cast<int32_t>(first >> 16);
    p->r2 = static_cast<int32_t>(last & 0xFFFF);
    p->c2 = static_cast<int32_t>(last >> 16);
    // Must be taken before the zeros are replaced below, because column 0 is the only sign of a
    // whole-row reference.
    p->wholeRows = p->c1 == 0;
    if (count >= 1) attributeArg = 0;
  } else {
    if (count < 2) {
      *failure = MakeError(ERROR_BAD_ARGUMENT_COUNT);
      return PlanOutcome::Failed;
    }
    int32_t row, column;
    if (!ObjectToInt(args[0], &row, false) || !ObjectToInt(args[1], &column, false)) {
      *failure = MakeError(ERROR_INVALID_INPUT);
      return PlanOutcome::Failed;
    }
    outside = row < 1 || row > MAX_ROWS || column < 1 || column > MAX_COLUMNS;
    p->r1 = p->r2 = row;
    p->c1 = p->c2 = column;
    if (count >= 3) attributeArg = 2;
  }
  if (attributeArg >= 0) {
    if (CalcValue* e = ReadAttribute(args[attributeArg], p)) {
      *failure = e;
      return PlanOutcome::Failed;
    }
  }
  if (outside) return PlanOutcome::Empty;
  // A zero marks an open side, which is filled with the first or the last row or column of the
  // sheet. If LastRow gives 0, column A becomes rows 1 to 0 and the test below turns it into
  // Empty.
  if (p->r1 == 0) p->r1 = 1;
  if (p->r2 == 0) p->r2 = p->cells->LastRow();
  if (p->c1 == 0) p->c1 = 1;
  if (p->c2 == 0) p->c2 = p->cells->LastColumn();
  if (p->r2 < p->r1 || p->c2 < p->c1) return PlanOutcome::Empty;
  return PlanOutcome::Ready;
}

// Other types, lists among them, are taken as finished values and returned without going through
// the interpreter.
bool NeedsEvaluation(const CalcValue* v) {
  uint8_t t = ValueTypeOf(v);
  return t == VALUE_CALL || t == VALUE_UNITS || t == VALUE_BLOCK;
}

// The name the instance answers to after an app qualifier: a built-in one's English name (its
// mark left out), spaces written "_".
void QualifierOf(const CAppInstance* app, char16_t* out) {
  const char16_t* name = app->name[0] == APP_BUILT_IN_MARK ? app->name + 1 : app->name;
  uint32_t n = 0;
  // Stops one unit short of the buffer's size so that the terminator fits; a longer name is cut.
  for (; n + 1 < APP_INSTANCE_NAME_UNITS && name[n]; ++n) out[n] = name[n] == u' ' ? u'_' : name[n];
  out[n] = 0;
}

// One cell: 0 with *value ready (an error ends the read), 1 with *target to be evaluated (the
// cell pushed on the evaluation stack).
int ReadOne(const Plan& p, int32_t row, int32_t column, CalcValue** value, CalcValue** target) {
  CSpreadsheetCells* cells = p.cells;
  CellRecord* record = FindRecord(cells, TableKind::Cells, row, column, false);
  // Attribute reads end here with or without a record, so they never suspend the getter. That is
  // why the attribute need not be saved in the frame.
  if (p.hasAttribute) {
    *value = record ? GetAttribute(record, p.attribute) : IntToObject(-1, 0);
    return 0;
  }
  CalcValue* expression = nullptr;
  if (record) {
    expression = record->Content();
    // A cell with a record of its own does not inherit, even when its content is empty: the
    // column, row and sheet are asked only when there is no record.
    if (IsEmptyCellValue(expression)) {
      *value = CellEmptyValue();
      return 0;
    }
  }
  if (CalcValue* cached = CacheLookup(cells, row, column)) {
    *value = cached;
    return 0;
  }
  // The first formula found wins: the column's, then the row's, then the sheet's. Column and row
  // formulas are rewritten for this cell, the column's with the row number and the row's with the
  // column number; the sheet's is taken as it stands.
  if (!record) {
    const CellRecord* columnRecord = FindRecord(cells, TableKind::Columns, 0, column, false);
    if (columnRecord && !IsEmptyCellValue(columnRecord->Content()))
      expression = RewriteInheritedFormula(cells, columnRecord->Content(), row, true);
    if (IsEmptyCellValue(expression)) {
      const CellRecord* rowRecord = FindRecord(cells, TableKind::Rows, row, 0, false);
      if (rowRecord && !IsEmptyCellValue(rowRecord->Content()))
        expression = RewriteInheritedFormula(cells, rowRecord->Content(), column, false);
    }
    if (IsEmptyCellValue(expression)) expression = cells->Sheet()->Content();
    if (IsEmptyCellValue(expression)) {
      *value = CellEmptyValue();
      return 0;
    }
  }
  if (ValueIsError(expression) || !NeedsEvaluation(expression)) {
    *value = expression;
    return 0;
  }
  // References in a formula are names bound in the current app: from another app they must
  // still name this sheet.
  if (p.app && gCalcState && gCalcState->currentApp != p.app) {
    char16_t qualifier[APP_INSTANCE_NAME_UNITS];
    QualifierOf(p.app, qualifier);
    CalcValue* qualified = QualifyReferences(cells, expression, qualifier);
    if (qualified != expression) {
      // Destroying the expression here matters for one that was rewritten above and that nobody
      // holds yet.
      if (!qualified || ValueIsError(qualified)) {
        ValueDestroyIfUnused(expression);
        *value = MakeError(ERROR_INSUFFICIENT_MEMORY);
        return 0;
      }
      // The extra reference keeps the new tree alive while the old one goes, and is then given
      // back without destroying the tree.
      ValueAddRef(qualified);
      ValueDestroyIfUnused(expression);
      ValueDecRef(qualified);
      expression = qualified;
    }
  }
  bool cycle = false;
  // Fails for two reasons. If A1 reads B1 and B1 reads A1, the second push of A1 reports a cycle,
  // and the whole stack is emptied because the error ends the read. Otherwise memory ran out.
  if (!PushEvaluating(cells, row, column, &cycle)) {
    ValueDestroyIfUnused(expression);
    if (cycle) ClearEvaluating(cells);
    *value = MakeError(cycle ? ERROR_CIRCULAR_REFERENCE : uint8_t{ERROR_INSUFFICIENT_MEMORY});
    return 0;
  }
  *target = expression;
  return 1;
}

// The lists a range reads into, every item empty; null for a single cell.
CalcValue* NewSkeleton(const Plan& p) {
  if (p.Single()) return nullptr;
  // For B2:C9 inner is 8 and outer is 16 / 8 = 2, so the result is two lists of eight items.
  int32_t inner = p.Inner(), outer = p.Total() / inner;
  if (inner > LIST_LIMIT || outer > LIST_LIMIT) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  if (!p.Nested()) return NewList(inner);
  CalcValue* list = NewList(outer);
  if (!list || ValueIsError(list)) return list ? list : MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (int32_t i = 0; i < outer; ++i) {
    CalcValue* item = NewList(inner);
    if (!item || ValueIsError(item)) {
      ValueDestroyIfUnused(list);
      return MakeError(ERROR_INSUFFICIENT_MEMORY);
    }
    ListReplaceItem(list, static_cast<uint32_t>(i), item);
  }
  return list;
}

// Uses the same order as CellAt, so the two must change together: with inner 8, k = 9 goes to item
// 1 of list 1, counted from 0.
void Place(const Plan& p, CalcValue* list, int32_t k, CalcValue* value) {
  if (!p.Nested()) {
    ListReplaceItem(list, static_cast<uint32_t>(k), value);
    return;
  }
  int32_t inner = p.Inner();
  ListReplaceItem(AsList(list)->items[k / inner], static_cast<uint32_t>(k % inner), value);
}

// Whether the reading below this frame is itself a cell's: otherwise cells left on the
// evaluation stack by an abandoned evaluation are stale.
bool GetterBelow(CEvalContext* context) {
  // The test looks only at the function the entry runs, not at which sheet it reads.
  for (EvalWord* f = CEvalContext::FrameAt(context, context->topFrame); f; f = CEvalContext::FrameAt(context, f)) {
    if (ValueTypeOf(FrameObject(f)) != VALUE_CALL) continue;
    const CommandEntry* e = FrameEntry(f);
    if (e && e->run == CellGetter) return true;
  }
  return false;
}

// Views an argument slot as a plain integer, so the same slots can hold numbers and the list
// pointer.
intptr_t& Word(LoopFrame* frame, int32_t w) {
  return reinterpret_cast<intptr_t&>(frame->args[frame->index + w]);
}

// Gives back the getter's own reference without destroying the list, so the caller receives it as
// a fresh result.
CalcValue* Finish(CalcValue* list) {
  ValueDecRef(list);
  return list;
}

// Drops the partly filled list along with the getter's reference. For a single cell the list is
// null and only the error is passed on.
CalcValue* Abandon(CalcValue* list, CalcValue* error) {
  if (list) ValueRelease(list);
  return error;
}

}  // namespace

// When there is no getter below, row and column are left untouched.
bool CellUnderEvaluation(CEvalContext* context, const CSpreadsheetCells* cells, int32_t* row, int32_t* column) {
  if (!context || !cells || !GetterBelow(context)) return false;
  return TopEvaluating(cells, row, column);
}

// Runs once to plan and then once more for each formula handed to the interpreter. A call either
// returns the next formula to evaluate, with its state saved in the frame, or the finished value,
// list or error.
CalcValue* CellGetter(const CommandEntry* entry, CalcValue** args, int32_t count) {
  LoopFrame frame;
  LoopFrameInit(&frame, args, count, &kCellFrame);
  const int32_t n = frame.index;
  Plan p;
  CalcValue* failure = nullptr;
  CalcValue* list = nullptr;
  int32_t k = 0;
  const bool again = frame.context && (frame.flags & LOOP_FLAG_CALLED_BEFORE);
  if (!again) {
    PlanOutcome outcome = MakePlan(entry, args, n, &p, &failure);
    if (outcome == PlanOutcome::Failed) return failure;
    if (outcome == PlanOutcome::Empty) return CellEmptyValue();
    // Must come before the first push: a pair left by an abandoned read would otherwise be taken
    // for a circular reference. Without a context nothing can be told about the frames below, so
    // the stack is left alone.
    if (EvaluatingCount(p.cells) > 0 && frame.context && !GetterBelow(frame.context)) ClearEvaluating(p.cells);
    list = NewSkeleton(p);
    if (list && ValueIsError(list)) return list;
    // This reference keeps the list alive while formulas run between calls; Finish or Abandon
    // gives it up.
    if (list) ValueAddRef(list);
  } else {
    // The range comes from the saved words, not from a new MakePlan: a formula could have changed
    // the sheet's last row meanwhile, and k would then point at another cell.
    p.app = OwnerOf(entry);
    p.cells = CellsOf(p.app);
    if (!p.cells) return MakeError(ERROR_INVALID_INPUT);
    k = static_cast<int32_t>(Word(&frame, WORD_INDEX));
    list = reinterpret_cast<CalcValue*>(Word(&frame, WORD_RESULT));
    uint32_t first = static_cast<uint32_t>(Word(&frame, WORD_FIRST)), last = static_cast<uint32_t>(Word(&frame, WORD_LAST));
    p.r1 = static_cast<int32_t>(first & 0xFFFF);
    p.c1 = static_cast<int32_t>(first >> 16);
    p.r2 = static_cast<int32_t>(last & 0xFFFF);
    p.c2 = static_cast<int32_t>(last >> 16);
    // Has to come from the entry, since in the saved corners an open column 0 has already become
    // 1.
    p.wholeRows = IsReference(entry) && (static_cast<uint32_t>(entry->parameter) >> 16) == 0;
    Word(&frame, WORD_RESULT) = 0;
    // Matches the push in ReadOne and comes before the error test, so a failed formula leaves the
    // stack as well.
    PopEvaluating(p.cells);
    CalcValue* got = (frame.flags & LOOP_FLAG_ERROR) ? LoopFramePassError(&frame) : *LoopFrameVariableSlot(&frame);
    if (ValueIsError(got)) return Abandon(list, (frame.flags & LOOP_FLAG_ERROR) ? got : MakeError(ErrorCodeOf(got)));
    int32_t row, column;
    p.CellAt(k, &row, &column);
    // Stored before the value is used, so a later read of this cell can end at the cache lookup.
    CacheStore(p.cells, row, column, got);
    if (!list) return got;
    Place(p, list, k, got);
    ++k;
  }
  // Shared by the first call, which starts at k = 0, and later ones, which go on after the cell
  // just placed. Cells that need no evaluation are placed without leaving the loop.
  for (const int32_t total = p.Total(); k < total; ++k) {
    int32_t row, column;
    p.CellAt(k, &row, &column);
    CalcValue* value = nullptr;
    CalcValue* target = nullptr;
    if (ReadOne(p, row, column, &value, &target) == 1) {
      if (!frame.context) {
        // No interpreter frames to lend (a caller outside evaluation): evaluated here.
        ValueAddRef(target);
        value = EvaluateObject(target);
        // The result may be part of the formula's own tree, so it is held before the tree is
        // released.
        ValueAddRef(value);
        ValueRelease(target);
        ValueDecRef(value);
        PopEvaluating(p.cells);
        CacheStore(p.cells, row, column, value);
      } else {
        LoopFrameSetPhase(&frame, 1);
        CalcValue* next = LoopFrameSetVariable(&frame, target);
        // The formula will not run, so there will be no later call to pop its cell: the push is
        // undone here.
        if (ValueIsError(next)) {
          ValueDestroyIfUnused(target);
          PopEvaluating(p.cells);
          return Abandon(list, next);
        }
        Word(&frame, WORD_INDEX) = k;
        Word(&frame, WORD_RESULT) = reinterpret_cast<intptr_t>(list);
        // These are the resolved corners, with open sides already filled in.
        Word(&frame, WORD_FIRST) = static_cast<intptr_t>(PackCell(p.r1, p.c1));
        Word(&frame, WORD_LAST) = static_cast<intptr_t>(PackCell(p.r2, p.c2));
        return next;
      }
    }
    if (!value) return Abandon(list, MakeError(ERROR_INSUFFICIENT_MEMORY));
    // One failing cell ends the whole read; no partial list is returned.
    if (ValueIsError(value)) return Abandon(list, value);
    if (!list) return value;
    Place(p, list, k, value);
  }
  return list ? Finish(list) : CellEmptyValue();
}

// ---- Storing ----

namespace {

// Item i of a list value, the empty value past its end.
CalcValue* ItemOf(CalcValue* value, int32_t i) {
  // A value that is not a list answers for every index, which is how one number fills a whole
  // range.
  if (ValueTypeOf(value) != VALUE_LIST) return value;
  const ListValue* list = AsList(value);
  return i >= 0 && i < list->itemCount ? list->items[i] : CellEmptyValue();
}

// Picks the part of the value that belongs to one cell. Storing the flat list {5, 6} in B2:C9 puts
// 5 in all of column B and 6 in all of column C, because each outer item is itself no list. A
// single cell takes a list whole.
CalcValue* ItemFor(const Plan& p, CalcValue* value, int32_t rowOffset, int32_t columnOffset) {
  if (p.Single() || ValueTypeOf(value) != VALUE_LIST) return value;
  if (p.Nested()) {
    CalcValue* outer = ItemOf(value, p.wholeRows ? rowOffset : columnOffset);
    return ItemOf(outer, p.wholeRows ? columnOffset : rowOffset);
  }
  return ItemOf(value, p.wholeRows ? columnOffset : rowOffset);
}

}  // namespace

CalcValue* CellSetter(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  Plan p;
  CalcValue* failure = nullptr;
  PlanOutcome outcome = MakePlan(entry, args, count, &p, &failure);
  if (outcome == PlanOutcome::Failed) return failure;
  if (outcome == PlanOutcome::Empty) return MakeError(ERROR_INVALID_INPUT);  // no cell there to take it
  CSpreadsheetCells* cells = CellsForChange(OwnerOf(entry));
  if (!cells || !value) return MakeError(ERROR_INVALID_INPUT);
  // No attribute and attribute 0 both mean the content.
  int32_t attribute = p.hasAttribute && p.attribute != 0 ? p.attribute : ATTRIBUTE_CONTENT;
  for (int32_t k = 0, total = p.Total(); k < total; ++k) {
    int32_t row, column;
    p.CellAt(k, &row, &column);
    const int32_t rowOffset = row - p.r1, columnOffset = column - p.c1;
    CalcValue* item = ItemFor(p, value, rowOffset, columnOffset);
    CalcValue* shifted = nullptr;
    // The first cell takes the formula as written and the others shift it by their distance from
    // it: a relative A1 stored in B2:B4 becomes A2 in B3 and A3 in B4.
    if (attribute == ATTRIBUTE_CONTENT && k > 0 && HasRelativeReference(cells, item)) {
      shifted = ShiftReferences(cells, item, rowOffset, columnOffset);
      if (!shifted || ValueIsError(shifted)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
      // When nothing moved, the same pointer comes back. It belongs to the caller's value and must
      // not be destroyed below.
      if (shifted == item) shifted = nullptr;
      else item = shifted;
    }
    bool ok = true;
    // An empty item never creates a record; it only clears or removes one that exists.
    if (IsEmptyCellValue(item)) {
      CellRecord* record = FindRecord(cells, TableKind::Cells, row, column, false);
      if (record && attribute == ATTRIBUTE_ALL) RemoveRecord(cells, TableKind::Cells, record);
      else if (record) ok = SetAttribute(cells, record, attribute, item);
    } else {
      CellRecord* record = GetRecord(cells, row, column, true);
      ok = record && SetAttribute(cells, record, attribute, item);
      if (!record) {
        if (shifted) ValueDestroyIfUnused(shifted);
        return MakeError(ERROR_INSUFFICIENT_MEMORY);
      }
    }
    if (shifted) ValueDestroyIfUnused(shifted);
    // Stops at the first refusal; cells before this one keep what they were just given.
    if (!ok) return IntToObject(0, 0);
  }
  return value;
}

// ---- Names met while parsing ----

namespace {

const char16_t kCellEntryName[] = u"Cell";

CommandEntry* NewReferenceEntry(CAppInstance* app, const CellRange& r) {
  CommandEntry* e = NewDynamicEntry(kCellEntryName, CellGetter, CellSetter, 0, 1, 0, 0);
  if (!e) return nullptr;
  CommandEntry fresh{};
  fresh.name = kCellEntryName;
  fresh.run = CellGetter;
  fresh.store = CellSetter;
  fresh.minArgs = 0;
  fresh.maxArgs = 1;
  fresh.evaluateMask = 0xFFFF;
  // Called back on errors too, so that a cell whose formula failed leaves the evaluation stack.
  fresh.kindFlags = CMD_RUNTIME | CMD_CONTROL | CMD_NOT_LISTED;
  fresh.owner = app;
  // Corners may be written in any order: C9:B2 becomes B2:C9, as MakePlan expects.
  int32_t r1 = std::min(r.firstRow, r.lastRow), r2 = std::max(r.firstRow, r.lastRow);
  int32_t c1 = std::min(r.firstColumn, r.lastColumn), c2 = std::max(r.firstColumn, r.lastColumn);
  fresh.parameter = static_cast<int32_t>(PackCell(r1, c1));
  fresh.extra = PackCell(r2, c2);
  *e = fresh;
  return e;
}

}  // namespace

int32_t CellNameHook(const char16_t* name, CommandEntry** outEntry, CAppInstance* instance) {
  const CSpreadsheetCells* cells = CellsOf(instance);
  if (!cells || !name) return 0;
  CellRange r{};
  // May be shorter than the name, as only the units that form a reference are counted and
  // returned. Without outEntry the text is only measured and no entry is made.
  uint32_t units = ParseCellRange(cells, name, &r);
  if (units == 0) return 0;
  if (outEntry) {
    *outEntry = NewReferenceEntry(instance, r);
    if (!*outEntry) return 0;
  }
  return static_cast<int32_t>(units);
}

CalcValue* EvaluateCell(CAppInstance* app, int32_t row, int32_t column) {
  if (row <= 0 || column <= 0 || row > MAX_ROWS || column > MAX_COLUMNS || !CellsOf(app)) return CellEmptyValue();
  // An entry of this call's own: the frame that runs it must not free it.
  CommandEntry entry{};
  entry.name = kCellEntryName;
  entry.run = CellGetter;
  entry.store = CellSetter;
  entry.maxArgs = 1;
  entry.evaluateMask = 0xFFFF;
  entry.kindFlags = CMD_CONTROL | CMD_NOT_LISTED;
  entry.owner = app;
  entry.parameter = static_cast<int32_t>(PackCell(row, column));
  entry.extra = PackCell(row, column);
  // Equal corners make a plan of a single cell, so the getter returns the bare value and no list.
  CalcValue* call = MakeCallNode(&entry, nullptr, 0);
  if (!call || ValueIsError(call)) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  ValueAddRef(call);
  CalcValue* result = EvaluateObject(call);
  // The call must be released before returning, since its entry lives in this function's stack
  // frame. The result is held meanwhile in case the call's tree shares it.
  ValueAddRef(result);
  ValueRelease(call);
  ValueDecRef(result);
  return result;
}

}  // namespace spreadsheet
