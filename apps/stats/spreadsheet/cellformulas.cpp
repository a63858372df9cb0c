/*
 * Rewrites the cell references inside a compiled formula: filling in the missing row or column of
 * an inherited one, shifting relative ones, or putting an app name before them. Each public
 * function sets up a NameRule and runs the same recursive Walk, which asks the rule about each
 * name it meets. Trees are not changed in place: nodes on the way to a changed name are copied and
 * the rest is shared. The same pointer coming back therefore means that nothing changed, and
 * callers compare pointers to tell. Running out of memory comes back as an error value.
 */
#include "apps/stats/spreadsheet/cellformulas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/stats/spreadsheet/cellrefs.h"
#include "core/stringutil.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"

namespace spreadsheet {

namespace {

constexpr uint32_t TEXT_UNITS = NAME_VALUE_MAX_UNITS + 24;

// What a walk does with the text of one name: false when the name stays as it is; otherwise the
// new text in out (terminated).
struct NameRule {
  // Holds the settings of one walk. Each public function sets the fields of one mode only, and
  // Rewrite tests inherit first, so the deltas play no part in an inheriting walk.
  const CSpreadsheetCells* cells;
  int32_t rowDelta = 0, columnDelta = 0;  // shifting
  int32_t n = 0;                          // inheriting: the cell's row or column
  bool inherit = false, forColumn = false;
  bool foundRelative = false;             // set by a read-only walk
  const char16_t* qualifier = nullptr;    // qualifying: the app name put before references

  bool Rewrite(const char16_t* text, uint32_t length, char16_t* out) {
    char16_t plain[TEXT_UNITS];
    // A text this long leaves no room for the terminator, so it is kept as it is.
    if (length == 0 || length >= TEXT_UNITS) return false;
    std::memcpy(plain, text, length * sizeof(char16_t));
    plain[length] = 0;
    CellRange r{};
    // The whole text has to be a reference, not just its start. One written as a cell's name is
    // left alone, having no row or column in its text to rewrite.
    if (ParseCellRange(cells, plain, &r, inherit) != length || r.byName) return false;
    if (inherit) {
      if (forColumn) {
        // Only a lone column fits here: in a column's formula read for row 5, A becomes A5, while
        // A:B or A1 stays.
        if (r.firstRow != 0 || r.lastRow != 0 || r.firstColumn != r.lastColumn || r.firstColumn == 0) return false;
        r.firstRow = r.lastRow = n;
      } else {
        if (r.firstColumn != 0 || r.lastColumn != 0 || r.firstRow != r.lastRow || r.firstRow == 0) return false;
        r.firstColumn = r.lastColumn = n;
      }
      r.firstRowRelative = r.lastRowRelative = r.firstColumnRelative = r.lastColumnRelative = true;
      r.single = true;
      FormatCellRange(r, out);
      return true;
    }
    // An open side has the value 0 and cannot move, so it does not count as relative.
    bool relative = (r.firstRowRelative && r.firstRow) || (r.lastRowRelative && r.lastRow) ||
                    (r.firstColumnRelative && r.firstColumn) || (r.lastColumnRelative && r.lastColumn);
    if (relative) foundRelative = true;
    // foundRelative is set before this exit, which is what lets a walk without deltas serve as a
    // pure search.
    if (!relative || (rowDelta == 0 && columnDelta == 0)) return false;
    // Results are held within the sheet: row 1 moved by -3 gives max(-2, 1) = 1. Absolute parts
    // and open sides stay.
    auto move = [](int32_t& v, bool rel, int32_t d, int32_t high) {
      if (rel && v > 0) v = std::min(std::max(v + d, 1), high);
    };
    move(r.firstRow, r.firstRowRelative, rowDelta, MAX_ROWS);
    move(r.lastRow, r.lastRowRelative, rowDelta, MAX_ROWS);
    move(r.firstColumn, r.firstColumnRelative, columnDelta, MAX_COLUMNS);
    move(r.lastColumn, r.lastColumnRelative, columnDelta, MAX_COLUMNS);
    uint32_t k = FormatCellRange(r, out);
    // Holding a part at the edge can give back the same text, as with A1 moved up; reporting no
    // change then avoids a needless copy.
    return !(k == length && std::memcmp(out, text, k * sizeof(char16_t)) == 0);
  }
};

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The CAS command's text, its references rewritten; null when nothing changed.
CalcValue* RewriteCasText(NameRule& rule, const CalcValue* string, bool* failed) {
  const StringValue* s = AsString(string);
  const uint32_t length = s->length;
  // Each reference grows by a few units at most (a '$' or a digit more per part).
  std::u16string out;
  bool changed = false;
  for (uint32_t i = 0; i < length;) {
    // A reference may start only where no letter comes before, so the tail of a longer word is not
    // taken for one.
    bool wordStart = (i == 0 || !IsLetter(s->text[i - 1])) && (IsLetter(s->text[i]) || s->text[i] == u'$');
    if (wordStart) {
      char16_t piece[TEXT_UNITS];
      uint32_t k = 0;
      // ParseCellRange needs terminated text, so a window of at most TEXT_UNITS - 1 units is
      // copied out at each word start.
      while (k + 1 < TEXT_UNITS && i + k < length) {
        piece[k] = s->text[i + k];
        ++k;
      }
      piece[k] = 0;
      CellRange r{};
      uint32_t used = ParseCellRange(rule.cells, piece, &r);
      if (used) {
        char16_t rewritten[TEXT_UNITS];
        if (rule.Rewrite(piece, used, rewritten)) {
          out.append(rewritten);
          changed = true;
        } else {
          out.append(piece, used);
        }
        // Moves on by the length in the source, which can differ from that of the text appended:
        // A9 shifted one row down takes 2 units here but adds 3.
        i += used;
        continue;
      }
    }
    out.push_back(s->text[i]);
    ++i;
  }
  if (!changed) return nullptr;
  CalcValue* result = NewStringFromTextN(out.data(), static_cast<int32_t>(out.size()), false);
  if (!result || ValueIsError(result)) *failed = true;
  return result;
}

// The text a call node stands for when it is a reference candidate: its late-bound name, or (when
// inheriting) a letter variable of the command table written without arguments.
bool CallNameText(const CallNodeValue* call, bool inherit, const char16_t** text, uint32_t* length,
                  const char16_t** qualifier, uint32_t* qualifierLength) {
  *qualifier = nullptr;
  *qualifierLength = 0;
  // A name without an entry has not been bound to a command yet; its qualifier is handed back
  // separately so that only the name itself is parsed as a reference.
  if (call->name && !call->entry && ValueTypeOf(call->name) == VALUE_NAME) {
    *text = NameValueName(call->name);
    *length = AsName(call->name)->nameLength;
    *qualifierLength = call->name->count;
    if (*qualifierLength) *qualifier = NameValueQualifier(call->name);
    return true;
  }
  // A column such as A or AB may already have been bound to a command of that name, so when
  // inheriting, one or two letters without arguments count as candidates too.
  if (inherit && !call->name && call->entry && call->head.count == 0 && call->entry->name) {
    const char16_t* name = call->entry->name;
    uint32_t n = static_cast<uint32_t>(WideLength(name));
    if (n == 0 || n > 2) return false;
    for (uint32_t i = 0; i < n; ++i)
      if (!IsLetter(name[i])) return false;
    *text = name;
    *length = n;
    return true;
  }
  return false;
}

bool IsCasCall(const CallNodeValue* call) {
  return call->entry && call->entry->name && std::u16string_view(call->entry->name) == u"CAS" && call->head.count >= 1 &&
         call->args[0] && ValueTypeOf(call->args[0]) == VALUE_STRING;
}

CalcValue* OutOfMemory() { return MakeError(ERROR_INSUFFICIENT_MEMORY); }

// Releases the new children built so far.
void DropBuilt(CalcValue* const* built, CalcValue* const* original, uint32_t n) {
  // A slot equal to its original still belongs to the source tree and must not be destroyed.
  for (uint32_t i = 0; i < n; ++i)
    if (built[i] != original[i] && built[i]) ValueDestroyIfUnused(built[i]);
}

CalcValue* Walk(NameRule& rule, CalcValue* v);

// The children rewritten into out (n of them); false when memory ran out (nothing left built).
bool WalkChildren(NameRule& rule, CalcValue* const* children, uint32_t n, CalcValue** out, bool* changed) {
  for (uint32_t i = 0; i < n; ++i) {
    CalcValue* c = children[i];
    CalcValue* r = c ? Walk(rule, c) : nullptr;
    // An error value that was already part of the formula comes back as the same pointer and is
    // kept as a child; only a new error means that the walk failed.
    if (r && r != c && ValueIsError(r)) {
      DropBuilt(out, children, i);
      return false;
    }
    out[i] = r;
    if (r != c) *changed = true;
  }
  return true;
}

void CopyFlags(CalcValue* to, const CalcValue* from) {
  // Keeps the copy's own type bits and takes only the flag bits from the source.
  to->typeByte = static_cast<uint8_t>((to->typeByte & ~VALUE_FLAGS_MASK) | (from->typeByte & VALUE_FLAGS_MASK));
}

CalcValue* WalkCall(NameRule& rule, CalcValue* v) {
  CallNodeValue* call = AsCall(v);
  const bool store = (v->typeByte & CALL_FLAG_STORE) != 0;
  // A store node has one child more than head.count says, in the slot after the arguments. It is
  // walked like the others.
  const uint32_t n = call->head.count + (store ? 1 : 0);
  std::vector<CalcValue*> args(n ? n : 1, nullptr);
  bool changed = false;
  uint32_t first = 0;
  if (IsCasCall(call)) {
    bool failed = false;
    CalcValue* text = RewriteCasText(rule, call->args[0], &failed);
    if (failed) return OutOfMemory();
    args[0] = text ? text : call->args[0];
    changed = text != nullptr;
    // The CAS text is already done, so the walk starts at the second argument.
    first = 1;
  }
  if (!WalkChildren(rule, call->args + first, n - first, args.data() + first, &changed)) {
    // WalkChildren cleans up only what it built itself, so the rewritten text is dropped here.
    if (first && args[0] != call->args[0]) ValueDestroyIfUnused(args[0]);
    return OutOfMemory();
  }
  CalcValue* name = call->name;
  const char16_t* text;
  const char16_t* qualifier;
  uint32_t length, qualifierLength;
  bool renamed = false;
  if (rule.qualifier) {
    char16_t plain[TEXT_UNITS];
    CellRange r{};
    // Names that already have a qualifier are skipped, so none gets a second one.
    if (call->name && !call->entry && ValueTypeOf(call->name) == VALUE_NAME && call->name->count == 0 &&
        AsName(call->name)->nameLength < TEXT_UNITS) {
      uint32_t units = AsName(call->name)->nameLength;
      std::memcpy(plain, NameValueName(call->name), units * sizeof(char16_t));
      plain[units] = 0;
      // Unlike Rewrite, this also accepts a cell's own name, which means nothing in another app
      // without the qualifier either.
      if (ParseCellRange(rule.cells, plain, &r) == units) {
        std::u16string full = rule.qualifier;
        full.push_back(DecimalMarkChar());
        full.append(plain, units);
        name = NewNameValue(full.c_str(), static_cast<int32_t>(full.size()));
        if (!name || ValueIsError(name)) {
          DropBuilt(args.data(), call->args, n);
          return OutOfMemory();
        }
        renamed = true;
      }
    }
  } else if (CallNameText(call, rule.inherit, &text, &length, &qualifier, &qualifierLength)) {
    char16_t rewritten[TEXT_UNITS + NAME_VALUE_MAX_UNITS + 2];
    uint32_t k = 0;
    // An existing qualifier is copied unchanged, with its separator, and only the part after it is
    // rewritten.
    if (qualifierLength) {
      std::memcpy(rewritten, qualifier, qualifierLength * sizeof(char16_t));
      k = qualifierLength;
      rewritten[k++] = DecimalMarkChar();
    }
    if (rule.Rewrite(text, length, rewritten + k)) {
      name = NewNameValue(rewritten, -1);
      if (!name || ValueIsError(name)) {
        DropBuilt(args.data(), call->args, n);
        return OutOfMemory();
      }
      renamed = true;
    }
  }
  if (!changed && !renamed) return v;
  // A negative count marks a store: with 2 arguments it is -3, so even a store with none, -1,
  // differs from a plain call.
  int32_t count = store ? -static_cast<int32_t>(call->head.count) - 1 : call->head.count;
  // A renamed or still unbound node is built from its name, to be bound later; the others keep
  // their entry.
  CalcValue* copy = renamed || (call->name && !call->entry) ? NewCallValue(name, args.data(), count)
                                                          : MakeCallNode(call->entry, args.data(), count);
  if (!copy || ValueIsError(copy)) {
    DropBuilt(args.data(), call->args, n);
    if (renamed) ValueDestroyIfUnused(name);
    return OutOfMemory();
  }
  if (!renamed && call->name && call->entry) {
    // A node with both a name and an entry keeps both.
    AsCall(copy)->entry = call->entry;
  }
  // The extra child is put in by hand, and its reference is counted here to match.
  if (store) {
    AsCall(copy)->args[call->head.count] = args[n - 1];
    if (args[n - 1]) ValueAddRef(args[n - 1]);
  }
  CopyFlags(copy, v);
  return copy;
}

CalcValue* WalkItems(NameRule& rule, CalcValue* v) {
  ListValue* list = AsList(v);
  uint32_t n = list->itemCount;
  std::vector<CalcValue*> items(n ? n : 1, nullptr);
  bool changed = false;
  // On failure the children built so far are already dropped, so there is nothing to clean up
  // here.
  if (!WalkChildren(rule, list->items, n, items.data(), &changed)) return OutOfMemory();
  if (!changed) return v;
  CalcValue* copy = ValueTypeOf(v) == VALUE_BLOCK ? NewBlockFromItems(items.data(), static_cast<int32_t>(n))
                                                  : NewListFromItems(items.data(), static_cast<int32_t>(n));
  if (!copy || ValueIsError(copy)) {
    DropBuilt(items.data(), list->items, n);
    return OutOfMemory();
  }
  CopyFlags(copy, v);
  return copy;
}

// Types not listed come back as they are, so a string is rewritten only as the first argument of a
// CAS call.
CalcValue* Walk(NameRule& rule, CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case VALUE_CALL: return WalkCall(rule, v);
    case VALUE_LIST:
    case VALUE_BLOCK: return WalkItems(rule, v);
    case VALUE_UNITS: {
      const UnitValue* u = AsUnits(v);
      CalcValue* inner = u->value ? Walk(rule, u->value) : nullptr;
      // Also covers a unit without a value, where both pointers are null.
      if (inner == u->value) return v;
      if (ValueIsError(inner)) return inner;
      CalcValue* copy = NewUnitValue(u->text, v->count, UnitFactors(v), u->factorBytes, inner);
      if (!copy || ValueIsError(copy)) {
        ValueDestroyIfUnused(inner);
        return OutOfMemory();
      }
      return copy;
    }
    default: return v;
  }
}

}  // namespace

// For a column's formula n is the row of the cell being read, for a row's formula its column. A
// result other than expression is a new tree that the caller has to dispose of.
CalcValue* RewriteInheritedFormula(const CSpreadsheetCells* cells, CalcValue* expression, int32_t n, bool forColumn) {
  if (!expression) return expression;
  NameRule rule{cells};
  rule.inherit = true;
  rule.forColumn = forColumn;
  rule.n = n;
  return Walk(rule, expression);
}

CalcValue* ShiftReferences(const CSpreadsheetCells* cells, CalcValue* expression, int32_t rowDelta,
                           int32_t columnDelta) {
  if (!expression) return expression;
  NameRule rule{cells};
  rule.rowDelta = rowDelta;
  rule.columnDelta = columnDelta;
  return Walk(rule, expression);
}

CalcValue* QualifyReferences(const CSpreadsheetCells* cells, CalcValue* expression, const char16_t* qualifier) {
  if (!expression || !qualifier) return expression;
  NameRule rule{cells};
  rule.qualifier = qualifier;
  return Walk(rule, expression);
}

// With both deltas 0, Rewrite refuses each name after noting whether it is relative. Walk then
// returns the expression itself, so its result can be ignored and the const cast changes nothing.
bool HasRelativeReference(const CSpreadsheetCells* cells, const CalcValue* expression) {
  if (!expression) return false;
  NameRule rule{cells};  // no deltas: nothing is built, the walk only looks
  Walk(rule, const_cast<CalcValue*>(expression));
  return rule.foundRelative;
}

}  // namespace spreadsheet
