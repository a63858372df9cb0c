/*
 * Reads the arguments of a spreadsheet command and collects its result table as cells around the
 * calling cell. ParseOutputOptions picks the headings and results, FindOrigin locates the calling
 * cell, and GatherColumns turns a list into packed columns with a heading for each. OutputBlock
 * queues values through its Put methods or Layout, and the sheet changes only in Finish. The first
 * queued item is returned as the formula's own result, while the later ones are stored in cells.
 * FindOrigin and GatherColumns find the evaluation context just past the last argument, so they
 * need the argument count from before ParseOutputOptions lowers it.
 */
#include "apps/stats/spreadsheet/sheetblock.h"

#include <string_view>

#include "apps/stats/spreadsheet/cellaccess.h"
#include "apps/stats/spreadsheet/cellrefs.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"

namespace spreadsheet {

namespace {

constexpr int32_t ATTRIBUTE_STRING_DISPLAY = 10;

bool IsBlank(char16_t c) { return c == u' '; }

// The tokens of text, blank-separated.
std::vector<std::u16string_view> Tokens(std::u16string_view text) {
  // The views point into text, so the string behind it must outlive the result.
  std::vector<std::u16string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Trailing blanks leave an empty stretch at the end, which is not a token: " a  b " gives just
    // "a" and "b".
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// The slot after the last argument holds the context, so count must be the full number of
// arguments of the call. A count already lowered for an options string would make this cast the
// string itself to a context.
CEvalContext* ContextOf(CalcValue** args, int32_t count) {
  return args ? reinterpret_cast<CEvalContext*>(args[count]) : nullptr;
}

// The unevaluated argument index of the call being run, or null.
const CalcValue* UnevaluatedArgument(CalcValue** args, int32_t count, int32_t index) {
  CEvalContext* context = ContextOf(args, count);
  if (!context || !context->topFrame) return nullptr;
  // The top frame still holds the call as it was written, whereas args holds evaluated values.
  // This is how a range's reference can be recovered after it has become a list.
  const CalcValue* object = FrameObject(context->topFrame);
  if (ValueTypeOf(object) != VALUE_CALL || index >= object->count) return nullptr;
  return AsCall(object)->args[index];
}

bool IsItem(const CalcValue* v) {
  uint8_t t = ValueTypeOf(v);
  return t == VALUE_REAL || t == VALUE_INTEGER;
}

// Appends the numbers of list to column: null, or error 24.
CalcValue* AddItems(const CalcValue* list, DataColumn* column) {
  const ListValue* l = AsList(list);
  for (uint32_t i = 0; i < l->itemCount; ++i) {
    const CalcValue* item = l->items[i];
    // Empty cells are skipped without leaving a gap, so columns gathered from equally long ranges
    // can end up with different lengths.
    if (IsEmptyCellValue(item)) continue;
    BcdReal x;
    if (!IsItem(item) || !ObjectToBcd(item, &x)) return MakeError(ERROR_INVALID_INPUT);
    column->push_back(PackedReal{BcdToPacked(&x)});
  }
  return nullptr;
}

std::u16string NumberText(int32_t n) {
  std::u16string s;
  for (char c : std::to_string(n)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// The header of column or row n of the reference's sheet: its record's name, else its letters
// (a column) or its number (a row).
std::u16string HeaderOf(CSpreadsheetCells* cells, int32_t n, bool row) {
  // A row's name is kept in the record at column 0 of that row, and a column's name in the record
  // at row 0 of that column.
  const CellRecord* record = cells ? FindRecord(cells, row ? TableKind::Rows : TableKind::Columns, row ? n : 0,
                                                row ? 0 : n, false)
                                   : nullptr;
  if (record && record->NameLength() > 0) {
    std::u16string s;
    for (uint32_t i = 0; i < record->NameLength(); ++i) s.push_back(record->NameUnit(i));
    return s;
  }
  if (row) return NumberText(n);
  char16_t letters[2];
  uint32_t units = ColumnLetters(n, letters);
  return std::u16string(letters, units);
}

}  // namespace

// Accepts only a call node without arguments, bound to an entry or still a bare name. On false,
// out is left as it was.
bool ReferenceOf(const CalcValue* node, Reference* out) {
  if (ValueTypeOf(node) != VALUE_CALL || node->count != 0) return false;
  const CallNodeValue* call = AsCall(node);
  const CommandEntry* entry = call->entry;
  // Set only when the hook builds an entry here. That entry belongs to this function and has to be
  // freed on each way out, while an entry taken from the node must not be.
  CommandEntry* made = nullptr;
  if (!entry && ValueTypeOf(call->name) == VALUE_NAME && call->name->count == 0) {
    // Bound when evaluated: the name (after its empty qualifier) is the reference's text in the
    // current app's sheet.
    CAppInstance* current = gCalcState ? gCalcState->currentApp : nullptr;
    const NameValue* name = reinterpret_cast<const NameValue*>(call->name);
    std::u16string text(name->text + 1, name->nameLength);
    if (!CellsOf(current)) return false;
    // The hook reports how many units it read. Anything short of the whole text means that the
    // name merely begins like a reference, so it is refused.
    const int32_t units = CellNameHook(text.c_str(), &made, current);
    if (!made || units != static_cast<int32_t>(text.size())) {
      if (made) Free64(made);
      return false;
    }
    entry = made;
  }
  const bool found = entry && entry->run == CellGetter && entry->extra != 0;
  if (found) {
    out->app = static_cast<CAppInstance*>(const_cast<void*>(entry->owner));
    // Each corner packs its column in the high half and its row in the low half: 0x00020003 is
    // column 2, row 3. The fields are copied out before a temporary entry is freed below.
    const uint32_t first = static_cast<uint32_t>(entry->parameter), last = entry->extra;
    out->r1 = static_cast<int32_t>(first & 0xFFFF);
    out->c1 = static_cast<int32_t>(first >> 16);
    out->r2 = static_cast<int32_t>(last & 0xFFFF);
    out->c2 = static_cast<int32_t>(last >> 16);
  }
  if (made) Free64(made);
  return found;
}

bool NumberArgument(const CalcValue* v, BcdReal* out) { return v && IsItem(v) && ObjectToBcd(v, out); }

bool IntegerArgument(const CalcValue* v, int32_t* out) { return v && IsItem(v) && ObjectToInt(v, out, false); }

// Selected results keep the order in which they were typed. With the table "H h a b c", the
// options "c H a" set header, leave labels off and give selected = {2, 0}.
CalcValue* ParseOutputOptions(CalcValue** args, int32_t* count, const ResultTable& table, OutputOptions* out) {
  *out = OutputOptions{};
  const std::vector<std::u16string_view> names = Tokens(table.tokens);  // "H", "h", then the results
  std::u16string_view given;
  bool hasOptions = false;
  // An empty string does not count as options, so it stays among the arguments and the full table
  // is chosen.
  if (*count > 0 && ValueTypeOf(args[*count - 1]) == VALUE_STRING && AsString(args[*count - 1])->length > 0) {
    const StringValue* s = AsString(args[*count - 1]);
    given = std::u16string_view(s->text, s->length);
    hasOptions = true;
    --*count;
  }
  if (!hasOptions) {
    out->header = out->labels = true;
    for (int32_t i = 0; i < table.count; ++i) out->selected[out->count++] = i;
    return nullptr;
  }
  for (std::u16string_view token : Tokens(given)) {
    int32_t found = -1;
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k] == token) found = static_cast<int32_t>(k);
    if (found < 0) return MakeError(ERROR_INVALID_INPUT);
    if (found == 0 || found == 1) {
      bool& flag = found == 0 ? out->header : out->labels;
      // A flag that is already set means its token came twice, which is refused just like a
      // repeated result.
      if (flag) return MakeError(ERROR_INVALID_INPUT);
      flag = true;
      continue;
    }
    // The first two names are the flags, so result indices start two places later: token 4 is
    // result 2.
    const int32_t index = found - 2;
    // Refusing repeats also bounds count by the number of result tokens in the table, which keeps
    // the writes to selected within MAX_RESULTS as long as the table does.
    for (int32_t k = 0; k < out->count; ++k)
      if (out->selected[k] == index) return MakeError(ERROR_INVALID_INPUT);
    out->selected[out->count++] = index;
  }
  return nullptr;
}

CalcValue* FindOrigin(CalcValue** args, int32_t count, CAppInstance** app, int32_t* row, int32_t* column) {
  CAppInstance* current = gCalcState ? gCalcState->currentApp : nullptr;
  CSpreadsheetCells* cells = CellsOf(current);
  if (!cells || !CellUnderEvaluation(ContextOf(args, count), cells, row, column)) return MakeError(ERROR_INVALID_INPUT);
  *app = current;
  return nullptr;
}

// {{1,2},{3,4}} gives two columns, {{1},{2},{3}} gives one column of three, and a flat {1,2,3}
// also gives one. A mix such as {1,{2}} is treated as flat and then fails on the inner list.
CalcValue* GatherColumns(CalcValue** args, int32_t count, int32_t index, GatheredData* out) {
  *out = GatheredData{};
  const CalcValue* data = args[index];
  if (ValueTypeOf(data) != VALUE_LIST) return MakeError(ERROR_INVALID_INPUT);
  const ListValue* list = AsList(data);
  // An empty list is not nested; it ends as one column without numbers.
  bool nested = list->itemCount > 0, oneItem = true;
  for (uint32_t i = 0; i < list->itemCount; ++i) {
    if (ValueTypeOf(list->items[i]) != VALUE_LIST) nested = false;
    else if (AsList(list->items[i])->itemCount != 1) oneItem = false;
  }
  // A single inner list such as {{5}} is left to the next branch, since with one item it does not
  // show a row direction.
  if (nested && oneItem && list->itemCount > 1) {
    // A range along one row: one column of its items.
    out->rowOriented = true;
    out->columns.emplace_back();
    for (uint32_t i = 0; i < list->itemCount; ++i)
      if (CalcValue* e = AddItems(list->items[i], &out->columns.back())) return e;
  } else if (nested) {
    for (uint32_t i = 0; i < list->itemCount; ++i) {
      out->columns.emplace_back();
      if (CalcValue* e = AddItems(list->items[i], &out->columns.back())) return e;
    }
  } else {
    out->columns.emplace_back();
    if (CalcValue* e = AddItems(data, &out->columns.back())) return e;
  }
  // Headers from the reference the argument was written as.
  Reference ref;
  // Here index and count must both refer to the original call, because they select the argument as
  // written.
  if (ReferenceOf(UnevaluatedArgument(args, count, index), &ref)) {
    CSpreadsheetCells* cells = CellsOf(ref.app);
    const bool wholeRows = ref.c1 == 0;
    const bool rows = wholeRows || out->rowOriented;
    for (size_t k = 0; k < out->columns.size(); ++k) {
      // An open start counts as 1. Whole rows give a column per row, so rows from 3 on are headed
      // 3, 4, 5; a range along one row has a single heading, that row's; otherwise the headings
      // move on from the first sheet column.
      const int32_t n = rows ? (ref.r1 == 0 ? 1 : ref.r1) + static_cast<int32_t>(wholeRows ? k : 0)
                             : (ref.c1 == 0 ? 1 : ref.c1) + static_cast<int32_t>(k);
      out->headers.push_back(HeaderOf(cells, n, rows));
    }
  } else {
    for (size_t k = 0; k < out->columns.size(); ++k) out->headers.push_back(NumberText(static_cast<int32_t>(k) + 1));
  }
  return nullptr;
}

// ---- The block writer ----

OutputBlock::~OutputBlock() {
  for (size_t i = 0; i < items_.size(); ++i) {
    // Finish has handed this pointer out, so the block gives up its reference without releasing
    // the value.
    if (i == 0 && returned_) ValueDecRef(items_[i].value);  // the caller has it now
    else ValueRelease(items_[i].value);
  }
}

// A null value marks the whole block as failed, and Finish then reports memory error 38 without
// touching the sheet.
void OutputBlock::Put(int32_t row, int32_t column, CalcValue* value, int32_t display) {
  if (!value) {
    failed_ = true;
    return;
  }
  // The reference is taken before the range check so that the release below can dispose of a newly
  // made value. A table that runs over the sheet's edge is cut off there without an error.
  ValueAddRef(value);
  if (row < 1 || row > MAX_ROWS || column < 1 || column > MAX_COLUMNS) {
    ValueRelease(value);
    return;
  }
  items_.push_back(Item{row, column, value, display});
}

void OutputBlock::PutText(int32_t row, int32_t column, const char16_t* text, int32_t display) {
  CalcValue* s = NewStringFromTextN(text, static_cast<int32_t>(std::u16string_view(text).size()), false);
  Put(row, column, s && !ValueIsError(s) ? s : nullptr, display);  // no memory: nothing is written
}

void OutputBlock::PutValue(int32_t row, int32_t column, CalcValue* value) {
  Put(row, column, value && !(ValueIsError(value) && ErrorCodeOf(value) == ERROR_INSUFFICIENT_MEMORY) ? value : nullptr,
      -1);
}

void OutputBlock::PutReal(int32_t row, int32_t column, const BcdReal& x) {
  // Only the memory error fails the block; other error values are ordinary results and go into the
  // cell.
  CalcValue* v = BcdToObjectRounded(&x, 1);  // an undefined result is its error value
  Put(row, column, v && !(ValueIsError(v) && ErrorCodeOf(v) == ERROR_INSUFFICIENT_MEMORY) ? v : nullptr, -1);
}

void OutputBlock::PutError(int32_t row, int32_t column, int code) {
  Put(row, column, MakeError(static_cast<uint8_t>(code)), -1);
}

CalcValue* OutputBlock::Finish() {
  if (failed_) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  if (items_.empty()) return CellEmptyValue();
  CSpreadsheetCells* cells = CellsOf(app_);
  if (!cells) return MakeError(ERROR_INVALID_INPUT);
  // A cell whose formula is still being read must keep its content: the interpreter walks it.
  for (size_t i = 1; i < items_.size(); ++i)
    if (IsEvaluating(cells, items_[i].row, items_[i].column)) return MakeError(ERROR_CIRCULAR_REFERENCE);
  // Asked for only after the checks above, so a refused block leaves the sheet unchanged.
  cells = CellsForChange(app_);
  // Starts at 1 because item 0 belongs to the cell whose formula is running; storing it would
  // overwrite that formula.
  for (size_t i = 1; i < items_.size(); ++i) {
    const Item& item = items_[i];
    CellRecord* record = GetRecord(cells, item.row, item.column, true);
    if (!record || !SetAttribute(cells, record, ATTRIBUTE_CONTENT, item.value))
      return MakeError(ERROR_INSUFFICIENT_MEMORY);
    if (item.display >= 0) SetAttribute(cells, record, ATTRIBUTE_STRING_DISPLAY, IntToObject(item.display, 0));
  }
  // Values cached before these writes may depend on the old contents.
  EmptyCache(cells);
  // Set only on success. On the error returns the destructor still releases the first item along
  // with the others.
  returned_ = true;
  return items_.front().value;
}

void OutputBlock::Layout(const char16_t* name, const ResultTable& table, const OutputOptions& options,
                         const std::vector<Set>& sets) {
  // With an origin at row 5, column 2, both headings on and two results, the name goes to (5,2),
  // labels to (6,2) and (7,2), set headers to row 5 from column 3, and results start at (6,3).
  int32_t top = row_, left = column_;
  if (options.header && options.labels) {
    PutText(row_, column_, name, 1);
    ++top;
    ++left;
  } else if (options.header) {
    ++top;
  } else if (options.labels) {
    ++left;
  }
  const int32_t firstDataRow = top, firstDataColumn = left;
  // Order matters from here on: with at least one set and one result, the first Put lands on the
  // origin for each mix of header and labels, so Finish returns the value meant for the calling
  // cell.
  if (options.labels)
    for (int32_t i = 0; i < options.count; ++i)
      PutText(firstDataRow + i, column_, table.labels[options.selected[i]], 1);
  if (options.header)
    for (size_t k = 0; k < sets.size(); ++k)
      PutText(row_, firstDataColumn + static_cast<int32_t>(k), sets[k].header.c_str(), 1);
  for (size_t k = 0; k < sets.size(); ++k) {
    const int32_t column = firstDataColumn + static_cast<int32_t>(k);
    // A failed set shows its error once, in the first result row, and the rest of its column is
    // not written.
    if (sets[k].error) {
      PutError(firstDataRow, column, sets[k].error);
      continue;
    }
    for (int32_t i = 0; i < options.count; ++i) PutReal(firstDataRow + i, column, sets[k].results[options.selected[i]]);
  }
}

}  // namespace spreadsheet
