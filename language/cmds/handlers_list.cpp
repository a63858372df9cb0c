/*
 * Carries out the commands that build, slice, search, reorder, sum and rewrite lists, some of
 * which also take matrices, vectors or strings. Many handlers finish in one call and answer a new
 * value, or an argument or list item itself where no new value is needed. Those that need the
 * interpreter to evaluate something run in phases: phase 0 checks the arguments and sets up,
 * RequestPart hands over an expression, and the handler is entered again in phase 1 to take the
 * result and ask for the next one. Locals are lost between entries, so progress lives in the
 * frame's reserved words and, where values must be kept, in a holder that takes over argument slot
 * 0. Errors are ordinary values here, so results are tested with ValueIsError before they are
 * stored or passed on.
 */
#include "language/cmds/handlers_list.h"

#include <string>
#include <vector>

#include "core/exammode.h"
#include "core/memory.h"
#include "language/cmds/commandtable.h"
#include "language/cmds/list_workstate.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/operators/operators.h"
#include "language/parser/parser.h"
#include "language/printer/printer.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"

namespace {

// These type tests answer false for null, so callers can use them on an absent argument.
bool IsList(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_LIST; }
bool IsMatrix(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_MATRIX; }
bool IsString(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_STRING; }
// A vector is a matrix with its own shape, so IsMatrix is true for it too; code that treats the
// two differently has to test IsVector first.
bool IsVector(const CalcValue* v) { return IsMatrix(v) && AsMatrix(v)->shape == MATRIX_SHAPE_VECTOR; }

CalcValue* BadType() { return MakeError(ERROR_BAD_ARGUMENT_TYPE); }
CalcValue* BadInput() { return MakeError(ERROR_INVALID_INPUT); }
CalcValue* NoMemory() { return MakeError(ERROR_INSUFFICIENT_MEMORY); }

// ItemCount and ElementCount do not check the type; the caller must have established it with
// IsList or IsMatrix.
uint32_t ItemCount(const CalcValue* list) { return AsList(list)->itemCount; }
uint32_t ElementCount(const CalcValue* m) {
  return static_cast<uint32_t>(MatrixElementCount(AsMatrix(m)->rows, AsMatrix(m)->columns));
}

// {row, column} of two integers, both at least 1.
bool ReadCorner(const CalcValue* v, int64_t* row, int64_t* column) {
  // The outputs may already be written when this answers false, so callers use them only after
  // true. The range tests come last because they read what the two conversions stored.
  if (!IsList(v) || ItemCount(v) != 2) return false;
  const ListValue* list = AsList(v);
  return ObjectToInt64(list->items[0], row, true) && ObjectToInt64(list->items[1], column, true) && *row >= 1 &&
         *column >= 1;
}

// Limits only from above: callers reject values below 1 before they clamp.
int64_t Clamp(int64_t v, int64_t limit) { return v > limit ? limit : v; }

// A new list of the count items from(k), k = 0 … count − 1.
template <typename From>
CalcValue* ListOf(uint32_t count, From from) {
  // When the list cannot be made, from is never called, so values the caller prepared beforehand
  // still belong to the caller, which must release them (see SizeOf).
  CalcValue* out = NewList(static_cast<int32_t>(count));
  if (ValueIsError(out)) return out;
  for (uint32_t k = 0; k < count; ++k) ListReplaceItem(out, k, from(k));
  return out;
}

// A new matrix of rows × columns (elements cleared) with the given complex flag; null when it
// cannot be made under the element limit.
CalcValue* NewBlock(uint32_t shape, uint32_t rows, uint32_t columns, bool complex) {
  return MatrixNewLimited(shape, rows, columns, 1, complex);
}

// Positions are 1-based and inclusive, and those past the end are pulled back to the last item.
// With 3 items, 2 to 9 becomes 2 to 3 and gives two items, while 5 to 9 becomes 3 to 3 and gives
// the last item.
CalcValue* SubList(CalcValue* list, CalcValue* startArg, CalcValue* endArg) {
  int32_t start = 0, end = 0;
  if (!ObjectToInt(startArg, &start, true) || !ObjectToInt(endArg, &end, true) || start < 1 || end < 1) return BadInput();
  uint32_t n = ItemCount(list);
  // Clamping to 0 would make s − 1 negative, so an empty list is answered as it is.
  if (n == 0) return list;
  int64_t s = Clamp(start, n), e = Clamp(end, n);
  // A reversed range of a list is an empty list; SubVector and SubMatrix answer invalid input for
  // it instead.
  if (s > e) return NewList(0);
  const ListValue* items = AsList(list);
  return ListOf(static_cast<uint32_t>(e - s + 1), [&](uint32_t k) { return items->items[s - 1 + k]; });
}

// Works like SubList on the elements of a vector, but a start behind the end is an error, so the
// block made below has at least one element.
CalcValue* SubVector(CalcValue* m, CalcValue* startArg, CalcValue* endArg) {
  int64_t start = 0, end = 0;
  if (!ObjectToInt64(startArg, &start, true) || !ObjectToInt64(endArg, &end, true) || start < 1 || end < 1)
    return BadInput();
  int64_t n = ElementCount(m);
  start = Clamp(start, n);
  end = Clamp(end, n);
  if (start > end) return BadInput();
  uint32_t length = static_cast<uint32_t>(end - start + 1);
  // The block takes the complex flag of the source, so that imaginary parts have room when the
  // elements are copied.
  CalcValue* out = NewBlock(MATRIX_SHAPE_VECTOR, 1, length, MatrixIsComplex(m));
  if (!out) return NoMemory();
  for (uint32_t k = 0; k < length; ++k) MatrixCopyElementAt(out, k, m, static_cast<uint32_t>(start - 1) + k);
  return FinishMatrixResult(out);
}

// The two corners are {row, column} pairs, 1-based and inclusive, each coordinate clamped to the
// source on its own. In a 3 × 3 matrix, {2,2} to {9,3} becomes {2,2} to {3,3}, a block of 2 × 2.
CalcValue* SubMatrix(CalcValue* m, CalcValue* startArg, CalcValue* endArg) {
  int64_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  if (!ReadCorner(startArg, &r0, &c0) || !ReadCorner(endArg, &r1, &c1)) return BadInput();
  const MatrixValue* src = AsMatrix(m);
  r0 = Clamp(r0, src->rows);
  r1 = Clamp(r1, src->rows);
  c0 = Clamp(c0, src->columns);
  c1 = Clamp(c1, src->columns);
  if (r0 > r1 || c0 > c1) return BadInput();
  uint32_t rows = static_cast<uint32_t>(r1 - r0 + 1), columns = static_cast<uint32_t>(c1 - c0 + 1);
  CalcValue* out = NewBlock(MATRIX_SHAPE_MATRIX, rows, columns, MatrixIsComplex(m));
  if (!out) return NoMemory();
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < columns; ++c)
      MatrixCopyElement(out, r, c, m, static_cast<uint32_t>(r0 - 1) + r, static_cast<uint32_t>(c0 - 1) + c);
  return FinishMatrixResult(out);
}

// "left > right" by the order comparison: true orders left after right; a pair that cannot be
// compared counts as equal.
bool SortsAfter(CalcValue* left, CalcValue* right) {
  CalcValue* r = OrderCompare(left, right, 2);
  bool after = false;
  if (!ValueIsError(r)) {
    BcdReal x{};
    // An answer that does not convert to a number also leaves after false, so an undecided
    // comparison counts as equal, just as a failed one does.
    after = ObjectToBcd(r, &x) && !BcdIsZero(&x);
  }
  ValueDestroyIfUnused(r);
  return after;
}

// A stable bottom-up merge sort. It reads only inside its runs whatever the comparisons answer,
// so a comparison that is no strict weak ordering (failed ones count as equal) cannot take it
// out of bounds; it only decides where the incomparable items end up.
void MergeSort(std::vector<CalcValue*>& items) {
  size_t n = items.size();
  // Only pointers are moved and no references are taken; the list that owns the items must outlive
  // the sort.
  std::vector<CalcValue*> work(n);
  // Each pass merges neighbouring sorted runs of width items. With 5 items the widths are 1, 2 and
  // 4, and after the last pass a single run remains.
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      // Both bounds stop at n, so a last run without a partner gets mid = hi = n and is copied
      // over unchanged by the loops below.
      size_t mid = lo + width < n ? lo + width : n;
      size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) work[k++] = SortsAfter(items[i], items[j]) ? items[j++] : items[i++];
      while (i < mid) work[k++] = items[i++];
      while (j < hi) work[k++] = items[j++];
    }
    // The merged pass becomes the input of the next one, which also leaves the final order in
    // items.
    items.swap(work);
  }
}

// SIZE and DIM of one value.
CalcValue* SizeOf(CalcValue* v) {
  switch (ValueTypeOf(v)) {
    case VALUE_STRING:
      return IntToObject(AsString(v)->length, 0);
    case VALUE_LIST:
      return IntToObject(static_cast<int32_t>(ItemCount(v)), 0);
    case VALUE_MATRIX: {
      const MatrixValue* m = AsMatrix(v);
      // A vector answers a list of one number and a matrix a list of two: a vector of 3 elements
      // gives {3}, a 2 × 3 matrix {2,3}.
      if (m->shape == MATRIX_SHAPE_VECTOR) {
        CalcValue* n = IntToObject(static_cast<int32_t>(ElementCount(v)), 0);
        CalcValue* list = ListOf(1, [n](uint32_t) { return n; });
        // ListOf failed before it stored n, so no list refers to the number and it must be
        // released here. The two dimensions below are handled the same way.
        if (ValueIsError(list)) ValueDestroyIfUnused(n);
        return list;
      }
      CalcValue* dims[2] = {IntToObject(static_cast<int32_t>(m->rows), 0), IntToObject(static_cast<int32_t>(m->columns), 0)};
      CalcValue* list = ListOf(2, [&dims](uint32_t k) { return dims[k]; });
      if (ValueIsError(list)) {
        ValueDestroyIfUnused(dims[0]);
        ValueDestroyIfUnused(dims[1]);
      }
      return list;
    }
    case VALUE_ERROR:
      // An error given as the argument is passed on, not measured.
      return v;
    default:
      // A value of another type counts as a single item.
      return IntToObject(1, 0);
  }
}

// REPLACE on strings: overwriting from position p, or every occurrence of a pattern.
CalcValue* ReplaceAt(const StringValue* s, int64_t p, const StringValue* r) {
  // Position p is 1-based and the result grows when the new text reaches past the end. "AB" with
  // "X" at 4 has reach 3 + 1 = 4, so the result is "AB X", the gap filled with a space. The caller
  // must have checked that p is from 1 to STRING_MAX_UNITS.
  uint64_t length = s->length;
  // The sum is made in 64 bits, so it cannot wrap before it is compared with the limit.
  uint64_t reach = static_cast<uint64_t>(p - 1) + r->length;
  if (reach > length) length = reach;
  if (length > STRING_MAX_UNITS) return NoMemory();
  CalcValue* out = NewString(static_cast<uint32_t>(length));
  if (ValueIsError(out)) return out;
  char16_t* text = AsString(out)->text;
  for (uint64_t i = 0; i < length; ++i) text[i] = i < s->length ? s->text[i] : u' ';
  for (uint32_t i = 0; i < r->length; ++i) text[p - 1 + i] = r->text[i];
  return out;
}

CalcValue* ReplacePattern(const StringValue* s, const StringValue* pattern, const StringValue* r) {
  // An empty pattern would match everywhere without moving i, and the loop would never end.
  if (pattern->length == 0) return BadInput();
  std::u16string out;
  out.reserve(1024);
  // Scans once from left to right. A match is skipped as a whole and the inserted text is not
  // searched again: replacing "AA" by "B" in "AAA" gives "BA".
  for (uint32_t i = 0; i < s->length;) {
    // The length test comes first, so that the comparison does not read behind the end of s.
    bool hit = i + pattern->length <= s->length &&
               std::char_traits<char16_t>::compare(s->text + i, pattern->text, pattern->length) == 0;
    if (hit) {
      out.append(r->text, r->length);
      i += pattern->length;
    } else {
      out.push_back(s->text[i++]);
    }
  }
  if (out.size() > STRING_MAX_UNITS) return NoMemory();
  CalcValue* v = NewStringFromTextN(out.data(), static_cast<int32_t>(out.size()), false);
  return v ? v : NoMemory();
}

// The list keeps its length, and replacement items that would fall behind its end are dropped:
// {1,2,3,4} with {8,9,10} at 3 gives {1,2,8,9}. A position behind the end answers the list itself.
CalcValue* ReplaceList(CalcValue* list, CalcValue* position, CalcValue* replacement) {
  int32_t p = 0;
  if (!ObjectToInt(position, &p, true) || p < 1 || !IsList(replacement)) return BadInput();
  uint32_t n = ItemCount(list);
  if (static_cast<uint32_t>(p) > n) return list;
  const ListValue* own = AsList(list);
  const ListValue* repl = AsList(replacement);
  uint32_t from = static_cast<uint32_t>(p - 1);
  return ListOf(n, [&](uint32_t k) {
    // The test k >= from must come first: the numbers are unsigned, and k − from would wrap for
    // the items before the position.
    return (k >= from && k - from < repl->itemCount) ? repl->items[k - from] : own->items[k];
  });
}

CalcValue* ReplaceMatrix(CalcValue* m, CalcValue* position, CalcValue* replacement) {
  const MatrixValue* target = AsMatrix(m);
  int64_t row = 1, column = 1;
  // A vector takes a plain number as position, with row staying 1, and a matrix takes a {row,
  // column} pair. A matrix position outside the target is an error, but a vector position behind
  // the end passes, and the clipped copy below then changes nothing.
  if (target->shape == MATRIX_SHAPE_VECTOR) {
    if (!ObjectToInt64(position, &column, true) || column < 1) return BadInput();
  } else if (!ReadCorner(position, &row, &column) || row > target->rows || column > target->columns) {
    return BadInput();
  }
  if (!IsMatrix(replacement)) return BadType();
  // One complex operand is enough to make the result complex, since elements of both are copied
  // into it.
  bool complex = MatrixIsComplex(m) || MatrixIsComplex(replacement);
  CalcValue* out = NewBlock(target->shape, target->rows, target->columns, complex);
  if (!out) return NoMemory();
  // The whole target is copied first and the replacement then laid over it, so the argument itself
  // stays unchanged.
  for (uint32_t r = 0; r < target->rows; ++r)
    for (uint32_t c = 0; c < target->columns; ++c) MatrixCopyElement(out, r, c, m, r, c);
  // Both matrices as rows of columns (a vector is one row); the replacement clipped to the target.
  const MatrixValue* src = AsMatrix(replacement);
  for (uint32_t r = 0; r < src->rows && row - 1 + r < target->rows; ++r)
    for (uint32_t c = 0; c < src->columns && column - 1 + c < target->columns; ++c)
      MatrixCopyElement(out, static_cast<uint32_t>(row - 1) + r, static_cast<uint32_t>(column - 1) + c, replacement, r, c);
  return FinishMatrixResult(out);
}

// ---- EXECON ----

struct ExecRef {
  uint32_t list;    // argument index of the referenced list or matrix (1 …)
  uint32_t offset;  // from the current position
};

// One element's printed text; false when no memory.
bool AppendElementText(std::u16string* out, const CalcValue* container, uint32_t index) {
  CalcValue* element = nullptr;
  if (IsList(container)) {
    // A list item is borrowed from its list, while a matrix element has to be wrapped in a new
    // object; that is why only the latter is released after printing.
    element = AsList(container)->items[index];
  } else {
    BcdComplex z{};
    Matrix::GetComplex(container, index, &z);
    z.re.refCount = z.im.refCount = 0;
    z.re.typeByte = z.im.typeByte = 0;
    element = MatrixIsComplex(container) ? NewComplex(&z, 0) : BcdToObject(&z.re, 0, 1);
    if (!element || ValueIsError(element)) return false;
  }
  char16_t* text = ObjectToText(element, -1, -1, -1);
  if (!IsList(container)) ValueDestroyIfUnused(element);
  if (!text) return false;
  out->push_back(u'(');
  out->append(text);
  out->push_back(u')');
  MemFree(text);
  return true;
}

// Needs a list or a matrix: whatever is not a list is read as a matrix.
uint32_t ContainerLength(const CalcValue* v) { return IsList(v) ? ItemCount(v) : ElementCount(v); }

bool IsDigit19(char16_t c) { return c >= u'1' && c <= u'9'; }

// The reference whose & is at t[*i]: false unless a digit 1 to 9 follows; *i moves to its last
// unit. With one list, &k is list 1 at offset k − 1.
bool ReadReference(const StringValue* t, uint32_t* i, uint32_t lists, ExecRef* ref) {
  // With two lists, "&21" is list 2 at offset 0 and "&12" is list 1 at offset 1, while "&3" names
  // a list that is not there and fails. With one list, "&3" is its item at offset 2. A 0 does not
  // belong to a reference, so "&10" is "&1" followed by the text "0".
  uint32_t at = *i;
  if (at + 1 >= t->length || !IsDigit19(t->text[at + 1])) return false;
  ref->list = t->text[at + 1] - u'0';
  ref->offset = 0;
  if (at + 2 < t->length && IsDigit19(t->text[at + 2])) {
    ref->offset = t->text[at + 2] - u'1';
    *i = at + 2;
  } else {
    *i = at + 1;
    if (lists == 1) {
      ref->offset = ref->list - 1;
      ref->list = 1;
    }
  }
  return ref->list <= lists;
}

// The references of the template; false on a bad one, else true with *n the result length.
bool ScanTemplate(const StringValue* t, CalcValue** args, int32_t count, uint32_t* n) {
  // Argument 0 is the template, so the lists are arguments 1 to count − 1. At least one must be
  // there, because args[1] is read at once.
  uint32_t lists = static_cast<uint32_t>(count - 1);
  // The result is at most as long as the first list, and each reference can shorten it by its
  // offset. For {1,4,9,16} and "&2-&1", &2 leaves 4 − 1 = 3 places, so three values result: 3, 5
  // and 7. A template without references is evaluated once for each item of the first list.
  uint64_t length = ContainerLength(args[1]);
  for (uint32_t i = 0; i < t->length; ++i) {
    if (t->text[i] != u'&') continue;
    ExecRef ref{};
    if (!ReadReference(t, &i, lists, &ref)) return false;
    uint64_t reach = ContainerLength(args[ref.list]);
    uint64_t available = reach > ref.offset ? reach - ref.offset : 0;
    if (available < length) length = available;
  }
  // An empty list, or an offset at or behind the end of its list, leaves no position to evaluate,
  // and the template is refused.
  if (length < 1) return false;
  *n = static_cast<uint32_t>(length);
  return true;
}

// The template at position j (0-based) with each reference replaced by its element's text; the
// template was scanned already.
bool ExpandTemplate(const StringValue* t, CalcValue** args, int32_t count, uint32_t j, std::u16string* out) {
  uint32_t lists = static_cast<uint32_t>(count - 1);
  out->clear();
  out->reserve(128);
  for (uint32_t i = 0; i < t->length; ++i) {
    if (t->text[i] != u'&') {
      out->push_back(t->text[i]);
      continue;
    }
    ExecRef ref{};
    // The length found by ScanTemplate keeps j + offset inside the container. References are read
    // with the same function in both passes, so they cannot disagree about where one ends.
    if (!ReadReference(t, &i, lists, &ref) || !AppendElementText(out, args[ref.list], j + ref.offset)) return false;
  }
  return true;
}

// The values stored so far in a matrix result, as a list of n items.
CalcValue* MatrixResultAsList(const CalcValue* m, uint32_t stored, uint32_t n) {
  CalcValue* list = NewList(static_cast<int32_t>(n));
  if (ValueIsError(list)) return list;
  // Only the elements already computed are copied; the caller fills the places from stored to n −
  // 1 later.
  for (uint32_t k = 0; k < stored; ++k) {
    BcdComplex z{};
    Matrix::GetComplex(m, k, &z);
    z.re.refCount = z.im.refCount = 0;
    z.re.typeByte = z.im.typeByte = 0;
    CalcValue* v = MatrixIsComplex(m) ? NewComplex(&z, 0) : BcdToObject(&z.re, 0, 1);
    if (!v || ValueIsError(v)) {
      // Releasing the list also gives up the items stored in it so far.
      ValueDestroyIfUnused(list);
      return NoMemory();
    }
    ListReplaceItem(list, k, v);
  }
  return list;
}

const CommandEntry* PlusEntry() { return BuiltinEntry(CMD_PLUS); }

}  // namespace

CalcValue* RunConcat(const CommandEntry*, CalcValue** args, int32_t count) {
  uint32_t n = 0;
  // Only the outer level of a list argument is opened: {1,2}, 3 and {4,{5}} give {1,2,3,4,{5}}.
  for (int32_t i = 0; i < count; ++i) n += IsList(args[i]) ? ItemCount(args[i]) : 1;
  CalcValue* out = NewList(static_cast<int32_t>(n > 1000 ? 1000 : n));
  if (ValueIsError(out)) return out;
  uint32_t k = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (IsList(args[i])) {
      for (uint32_t j = 0; j < ItemCount(args[i]); ++j) ListReplaceItem(out, k++, AsList(args[i])->items[j]);
    } else {
      ListReplaceItem(out, k++, args[i]);
    }
  }
  return out;
}

CalcValue* RunSub(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* v = args[0];
  if (IsList(v)) return SubList(v, args[1], args[2]);
  // This test must stand before IsMatrix, which is true for vectors as well and would make
  // SubMatrix expect corner pairs.
  if (IsVector(v)) return SubVector(v, args[1], args[2]);
  if (IsMatrix(v)) return SubMatrix(v, args[1], args[2]);
  return BadType();
}

CalcValue* RunReverse(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsList(args[0])) return BadType();
  const ListValue* list = AsList(args[0]);
  uint32_t n = list->itemCount;
  return ListOf(n, [list, n](uint32_t k) { return list->items[n - 1 - k]; });
}

CalcValue* RunSort(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsList(args[0])) return BadType();
  const ListValue* list = AsList(args[0]);
  // Sorts a copy of the item pointers, so the argument list keeps its order; the new list then
  // refers to the same items.
  std::vector<CalcValue*> items(list->items, list->items + list->itemCount);
  MergeSort(items);
  return ListOf(list->itemCount, [&items](uint32_t k) { return items[k]; });
}

// Answers the 1-based position of the first item that compares equal, or 0 when there is none.
CalcValue* RunPos(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsList(args[0])) return BadType();
  const ListValue* list = AsList(args[0]);
  for (uint32_t k = 0; k < list->itemCount; ++k)
    if (ValueCompare(list->items[k], args[1]) == 0) return IntToObject(static_cast<int32_t>(k + 1), 0);
  return IntToObject(0, 0);
}

CalcValue* RunSize(const CommandEntry*, CalcValue** args, int32_t) { return SizeOf(args[0]); }
CalcValue* RunDim(const CommandEntry*, CalcValue** args, int32_t) { return SizeOf(args[0]); }

// Phase 0 works out the item count, replaces the variable in the expression by a counter object
// and requests the first evaluation. Each later entry stores one result, moves the counter and
// requests the same expression again, until TOTAL items are stored.
CalcValue* RunMakeList(const CommandEntry*, CalcValue** args, int32_t count) {
  using namespace workstate;
  // Holder items: the list being filled, the substituted expression, the counter, the step.
  enum : uint32_t { RESULT, EXPRESSION, COUNTER, STEP, HELD };
  enum : int32_t { NEXT, TOTAL, WORDS };
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) == 0) {
    BcdReal start{}, end{}, step{};
    bool stepGiven = count >= 5 && args[4];
    if (!ObjectToBcd(args[2], &start) || !ObjectToBcd(args[3], &end)) return BadType();
    if (stepGiven) {
      if (!ObjectToBcd(args[4], &step)) return BadType();
    } else {
      IntToBcd(1, &step);
    }
    // BcdReal carries a reference count and a type byte beside its number. They are cleared so
    // that the new counter and step objects start from the bare number.
    start.refCount = end.refCount = step.refCount = 0;
    start.typeByte = end.typeByte = step.typeByte = 0;
    BcdReal span{}, quotient{};
    // A status of 2 or more is an error number and is answered as such; lower ones let the
    // calculation go on.
    int status = BcdSub(&end, &start, &span);
    if (status < 2) status = BcdDiv(&span, &step, &quotient);
    if (status >= 2) return MakeError(static_cast<uint8_t>(status));
    BcdReal zero{};
    IntToBcd(0, &zero);
    // Without a given step the direction follows the bounds: 5 to 1 gives a quotient of −4, so the
    // step becomes −1, the quotient 4, and the list has the five items from 5 down to 1.
    if (BcdLess(&quotient, &zero) && !stepGiven) {
      IntToBcd(-1, &step);
      BcdNegate(&quotient);
    }
    // The fraction is dropped, so the end is reached only when a step lands on it: 1 to 10 by 4
    // gives 9 / 4 = 2.25, two steps, and the counter values 1, 5 and 9.
    int32_t steps = BcdToInt(&quotient);  // the integer part
    // A given step that leads away from the end is no error; it gives an empty list.
    if (steps < 0) return NewList(0);
    if (steps >= LIST_MAX_ITEMS) return NoMemory();  // steps + 1 items would be 1,000 or more
    int32_t n = steps + 1;
    CalcValue* source = args[0];
    ValueAddRef(source);  // the holder takes the expression's slot
    CalcValue* holder = NewHolder(args, 0, HELD);
    CalcValue* failure = ValueIsError(holder) ? holder : nullptr;
    CalcValue* counter = nullptr;
    if (!failure) {
      // The three objects are made together and those that succeed go into the holder at once, so
      // after a failure nothing is left without an owner. The first failure is the one answered.
      CalcValue* made[3] = {NewList(n), BcdToObject(&start, 0, 1), BcdToObject(&step, 0, 1)};
      const uint32_t at[3] = {RESULT, COUNTER, STEP};
      for (int k = 0; k < 3; ++k) {
        if (ValueIsError(made[k])) {
          if (!failure) failure = made[k];
        } else {
          Hold(args, 0, at[k], made[k]);
        }
      }
      counter = Held(args, 0, COUNTER);
    }
    if (!failure) {
      // The variable is replaced by the counter object itself, not by a copy of its number. That
      // lets a later entry change the counter in place and evaluate the same expression again
      // without a new substitution.
      CalcValue* expression = ValueSubstitute(source, args[1], counter, false);
      if (ValueIsError(expression)) failure = expression;
      else Hold(args, 0, EXPRESSION, expression);
    }
    // Gives back the reference taken before the holder was made. It is done on success and on
    // failure alike, and only after the substitution, which still reads the source.
    ValueDecRef(source);
    ValueDestroyIfUnused(source);
    if (failure) return failure;
    // The words must be reserved before the first one is written.
    if (!ReserveWords(args, count, WORDS)) return NoMemory();
    Word(args, count, NEXT) = 0;
    Word(args, count, TOTAL) = n;
    SetFramePhase(frame, 1);
    return RequestPart(args, count, Held(args, 0, EXPRESSION));
  }
  CalcValue* counter = Held(args, 0, COUNTER);
  // Entered again: the result of the last requested evaluation becomes item number NEXT.
  CalcValue* item = PartResult(args, count);
  // Stored items must not change when the counter moves on.
  if (ValueContains(item, counter)) item = ValueUnshareSelf(item, counter);
  if (ValueIsError(item)) return item;
  intptr_t next = Word(args, count, NEXT);
  ListReplaceItem(Held(args, 0, RESULT), static_cast<uint32_t>(next), item);
  Word(args, count, NEXT) = ++next;
  // The counter moves only when another item is due, so it does not step past the last value.
  if (next >= Word(args, count, TOTAL)) return Held(args, 0, RESULT);
  BcdReal x{}, step{};
  ObjectToBcd(counter, &x);
  ObjectToBcd(Held(args, 0, STEP), &step);
  x.refCount = step.refCount = 0;
  x.typeByte = step.typeByte = 0;
  BcdAddAssign(&x, &step);
  // Changes the number inside the shared counter object, which the held expression sees at its
  // next evaluation.
  RealValueSetNumber(counter, &x);
  return RequestPart(args, count, Held(args, 0, EXPRESSION));
}

CalcValue* RunDeltaList(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsList(args[0])) return BadType();
  const ListValue* list = AsList(args[0]);
  // A difference needs two neighbours; n items give n − 1 differences, each item minus the one
  // before it: {1,4,9} gives {3,5}.
  if (list->itemCount < 2) return MakeError(ERROR_INVALID_DIMENSION);
  CalcValue* out = NewList(list->itemCount - 1);
  if (ValueIsError(out)) return out;
  for (uint32_t k = 0; k + 1 < list->itemCount; ++k) {
    CalcValue* d = OperatorMinus(list->items[k + 1], list->items[k]);
    if (ValueIsError(d)) {
      // The partly filled list is dropped, and the error becomes the answer of the whole command.
      ValueDestroyIfUnused(out);
      return d;
    }
    ListReplaceItem(out, k, d);
  }
  return out;
}

namespace {
// The sum of a list of reals, added by the engine at once: the interpreter's + would map nothing
// and keep nothing symbolic. Null when an item is no real, or when exam mode locks + (the
// interpreter then refuses it).
CalcValue* SumOfReals(CalcValue* list) {
  const ListValue* items = AsList(list);
  if (IsDisabledByExamMode(PlusEntry()->commandNumber)) return nullptr;
  for (uint32_t k = 0; k < items->itemCount; ++k)
    if (ValueTypeOf(items->items[k]) != VALUE_REAL) return nullptr;
  // Needs at least one item. The first sum is the list's own item, which the release below leaves
  // alone because the list still refers to it; only intermediate sums disappear.
  CalcValue* sum = items->items[0];
  for (uint32_t k = 1; k < items->itemCount; ++k) {
    CalcValue* next = OperatorPlus(sum, items->items[k]);
    // The operator may answer its left operand itself, and that must then not be released.
    if (next != sum) ValueDestroyIfUnused(sum);
    if (ValueIsError(next)) return next;
    sum = next;
  }
  return sum;
}
}  // namespace

// Tries the direct sum of reals first, then lets the interpreter run one addition per entry. For
// {a,b,c} it requests a + b and stores 2, then requests that sum plus c and stores 3, and on the
// next entry answers the total. The list stays in argument 0, so no holder is needed.
CalcValue* RunSumList(const CommandEntry*, CalcValue** args, int32_t count) {
  using namespace workstate;
  enum : int32_t { NEXT, WORDS };
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  CalcValue* v = args[0];
  CalcValue* sum;
  uint32_t next;
  if (FramePhase(frame) == 0) {
    // A value that is no list is its own sum.
    if (!IsList(v)) return v;
    if (ItemCount(v) == 0) return MakeError(ERROR_INVALID_DIMENSION);
    if (ItemCount(v) == 1) return AsList(v)->items[0];
    // Null only means that the direct way does not apply; an error from an addition is not null
    // and is answered here.
    if (CalcValue* total = SumOfReals(v)) return total;
    if (!ReserveWords(args, count, WORDS)) return NoMemory();
    SetFramePhase(frame, 1);
    sum = AsList(v)->items[0];
    next = 1;
  } else {
    sum = PartResult(args, count);
    next = static_cast<uint32_t>(Word(args, count, NEXT));
    // The last item was already part of the requested addition, so its result is the total.
    if (next >= ItemCount(v)) return sum;
  }
  // The interpreter runs each + so that list items are mapped and symbolic sums stay symbolic.
  CalcValue* add = MakeCallNode2(PlusEntry(), sum, AsList(v)->items[next]);
  if (ValueIsError(add)) return add;
  // Stored before the request, because the next entry reads from it which item follows.
  Word(args, count, NEXT) = next + 1;
  return RequestPart(args, count, add);
}

// Multiplies from left to right with the operator directly, without continuations. Unlike
// RunSumList it refuses a list of one item.
CalcValue* RunProductList(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsList(args[0])) return BadType();
  const ListValue* list = AsList(args[0]);
  if (list->itemCount < 2) return MakeError(ERROR_INVALID_DIMENSION);
  CalcValue* product = list->items[0];
  for (uint32_t k = 1; k < list->itemCount; ++k) {
    CalcValue* next = OperatorTimes(product, list->items[k]);
    // As in SumOfReals, an intermediate product is released unless the operator answered that same
    // object; items of the list survive because the list refers to them.
    if (next != product) ValueDestroyIfUnused(product);
    if (ValueIsError(next)) return next;
    product = next;
  }
  return product;
}

// Requests the evaluation of one item per entry and stores each result at the same index of a
// second list. A value that is no list is answered as it is.
CalcValue* RunEvalList(const CommandEntry*, CalcValue** args, int32_t count) {
  using namespace workstate;
  // Holder items: the source list, the result list.
  enum : uint32_t { SOURCE, RESULT, HELD };
  enum : int32_t { NEXT, WORDS };
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) == 0) {
    CalcValue* v = args[0];
    if (!IsList(v)) return v;
    if (ItemCount(v) == 0) return NewList(0);
    CalcValue* result = NewList(static_cast<int32_t>(ItemCount(v)));
    if (ValueIsError(result)) return result;
    // The holder takes over argument slot 0 and keeps the source list as its first item, so later
    // entries must read the source from the holder and not from args[0].
    CalcValue* holder = NewHolderKeeping(args, 0, HELD, result);
    if (ValueIsError(holder)) return holder;
    if (!ReserveWords(args, count, WORDS)) return NoMemory();
    Word(args, count, NEXT) = 0;
    SetFramePhase(frame, 1);
    return RequestPart(args, count, AsList(v)->items[0]);
  }
  CalcValue* source = Held(args, 0, SOURCE);
  CalcValue* result = Held(args, 0, RESULT);
  uint32_t next = static_cast<uint32_t>(Word(args, count, NEXT));
  // NEXT still names the item that was requested last, so the result is stored there before the
  // index moves on.
  ListReplaceItem(result, next, PartResult(args, count));
  Word(args, count, NEXT) = ++next;
  if (next >= ItemCount(source)) return result;
  return RequestPart(args, count, AsList(source)->items[next]);
}

CalcValue* RunReplace(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* v = args[0];
  CalcValue* position = args[1];
  CalcValue* replacement = args[2];
  if (IsList(v)) return ReplaceList(v, position, replacement);
  if (IsMatrix(v)) return ReplaceMatrix(v, position, replacement);
  if (IsString(v) && IsString(replacement)) {
    // The type of the position chooses the meaning: a string is a pattern to search for, a number
    // is the place to overwrite.
    if (IsString(position)) return ReplacePattern(AsString(v), AsString(position), AsString(replacement));
    int64_t p = 0;
    if (ObjectToInt64(position, &p, true) && p >= 1 && p <= STRING_MAX_UNITS)
      return ReplaceAt(AsString(v), p, AsString(replacement));
    // A position above the string limit is reported as lack of memory, while one below 1 falls
    // through to the bad type error.
    if (ObjectToInt64(position, &p, true) && p > STRING_MAX_UNITS) return NoMemory();
  }
  return BadType();
}

// Phase 0 finds the result length and makes the result; after that each entry stores one value,
// writes the template out for the next position, parses it and requests its evaluation.
CalcValue* RunExecOn(const CommandEntry*, CalcValue** args, int32_t count) {
  using namespace workstate;
  // Holder items: the template, the result (a matrix while every value is a number, else a list).
  enum : uint32_t { TEMPLATE, RESULT, HELD };
  enum : int32_t { NEXT, TOTAL, WORDS };
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  uint32_t next, n;
  if (FramePhase(frame) == 0) {
    if (!IsString(args[0])) return BadInput();
    bool allMatrices = true;
    for (int32_t i = 1; i < count; ++i) {
      if (!IsList(args[i]) && !IsMatrix(args[i])) return BadInput();
      // One list among the arguments is enough to make the result a list from the start.
      allMatrices = allMatrices && IsMatrix(args[i]);
    }
    if (!ScanTemplate(AsString(args[0]), args, count, &n)) return BadInput();
    CalcValue* result;
    if (allMatrices) {
      const MatrixValue* shape = AsMatrix(args[1]);
      // The result takes the shape of the first matrix only when it has just as many elements;
      // when an offset or a shorter argument reduces the count, it becomes a vector of n.
      bool same = ElementCount(args[1]) == n;
      result = same ? NewBlock(shape->shape, shape->rows, shape->columns, false)
                    : NewBlock(MATRIX_SHAPE_VECTOR, 1, n, false);
      if (!result) return NoMemory();
    } else {
      result = NewList(static_cast<int32_t>(n));
      if (ValueIsError(result)) return result;
    }
    CalcValue* holder = NewHolderKeeping(args, 0, HELD, result);
    if (ValueIsError(holder)) return holder;
    if (!ReserveWords(args, count, WORDS)) return NoMemory();
    Word(args, count, TOTAL) = n;
    SetFramePhase(frame, 1);
    next = 0;
  } else {
    next = static_cast<uint32_t>(Word(args, count, NEXT));
    n = static_cast<uint32_t>(Word(args, count, TOTAL));
    CalcValue* value = PartResult(args, count);
    // The slot itself is needed, not just its value, since the result may be replaced below by a
    // complex matrix or by a list.
    CalcValue** slot = HeldSlot(args, 0, RESULT);
    if (IsMatrix(*slot)) {
      BcdComplex z{};
      uint8_t type = ValueTypeOf(value);
      if (type == VALUE_COMPLEX) {
        // The result starts out real and is widened when the first complex value arrives; the
        // elements stored before are kept.
        if (!MatrixIsComplex(*slot) && MatrixMakeComplex(slot) != 0) return NoMemory();
        ValueToBcdComplex(value, &z);
        Matrix::SetComplex(*slot, next, &z);
      } else if (type == VALUE_REAL || type == VALUE_INTEGER) {
        ObjectToBcd(value, &z.re);
        z.re.refCount = 0;
        z.re.typeByte = 0;
        if (MatrixIsComplex(*slot)) {
          // The imaginary part of z is still zero here, so a real value goes correctly into a
          // matrix that has already become complex.
          Matrix::SetComplex(*slot, next, &z);
        } else {
          MatrixSetElementFromBcd(*slot, next, &z.re);
        }
      } else {
        // The first value that is no number turns the result into a list for good. The next
        // elements stored so far are carried over, and the value itself is stored by the list
        // branch below, which tests the slot anew.
        CalcValue* list = MatrixResultAsList(*slot, next, n);
        if (ValueIsError(list)) return list;
        AssignValueRef(slot, list);
      }
    }
    if (IsList(*slot)) ListReplaceItem(*slot, next, value);
    ++next;
    if (next >= n) return *slot;
  }
  Word(args, count, NEXT) = next;
  // Argument slot 0 now holds the holder: the template is its first item.
  std::u16string text;
  // The other arguments still stand in their slots, so references to list 1 and up read them
  // directly.
  if (!ExpandTemplate(AsString(Held(args, 0, TEMPLATE)), args, count, next, &text)) return NoMemory();
  CalcValue* tree = ParseText(text.c_str(), nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  // The parser gives null for text it cannot read, for instance when the template with its values
  // put in is no valid expression.
  if (!tree) return MakeError(ERROR_SYNTAX);
  if (ValueIsError(tree)) return tree;
  return RequestPart(args, count, tree);
}

CalcValue* EditorVariableValue(CalcValue** args, int32_t count, char16_t letter) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  // On the second entry the value of the variable requested below stands behind the arguments and
  // is the command's answer.
  if (FramePhase(frame) != 0) return args[count + 1];
  const CalcValue* name = args[0];
  const CommandEntry* entry = ValueTypeOf(name) == VALUE_CALL ? AsCall(name)->entry : nullptr;
  // A variable appears as a call without arguments, and its name must be letter and one more
  // character. Testing for the terminator at index 1 first keeps the read of index 2 inside the
  // name.
  if (!entry || name->count != 0 || !entry->name || entry->name[0] != letter || entry->name[1] == 0 ||
      entry->name[2] != 0)
    return BadInput();
  // The editor itself is the editors' to open; the command's value is the variable's.
  SetFramePhase(frame, 1);
  return RequestPart(args, count, args[0]);
}

namespace {
// One opener for the whole program, null until it is installed; a later installation replaces the
// earlier one.
ListEditorOpener g_listEditorOpener = nullptr;
}  // namespace

void InstallListEditorOpener(ListEditorOpener opener) { g_listEditorOpener = opener; }

int32_t EditorVariableSlot(CalcValue** args, int32_t count, char16_t letter) {
  const CalcValue* name = args[0];
  const CommandEntry* entry = ValueTypeOf(name) == VALUE_CALL ? AsCall(name)->entry : nullptr;
  // Any phase but 0 answers −1, so the editor does not open a second time when the command is
  // entered again for the value. The digit test also stops at a name of one character before index
  // 2 is read.
  if (FramePhase(HandlerContext(args, count)->topFrame) != 0 || !entry || name->count != 0 || !entry->name ||
      entry->name[0] != letter || entry->name[1] < u'0' || entry->name[1] > u'9' || entry->name[2] != 0)
    return -1;
  const int32_t digit = entry->name[1] - u'0';
  // The digit 0 comes after 9: 1 gives slot 0, 9 gives slot 8 and 0 gives slot 9.
  return digit == 0 ? 9 : digit - 1;
}

CalcValue* RunEditList(const CommandEntry*, CalcValue** args, int32_t count) {
  // The editor runs before the value is read, so the command answers the edited list.
  const int32_t slot = EditorVariableSlot(args, count, u'L');
  // With a bad name the slot is −1 and no editor opens; EditorVariableValue below then decides on
  // the error.
  if (g_listEditorOpener && slot >= 0) g_listEditorOpener(slot);
  return EditorVariableValue(args, count, u'L');
}
