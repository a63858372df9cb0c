/*
 * Reads and stores elements of lists and matrices through evaluated index arguments. The entry
 * handlers at the end find the slot that holds the variable's value, and GetIndexed or
 * StoreIndexed then takes the list or the matrix path by the type of the value held there. A store
 * changes a value in place only when no one else holds it; otherwise, or when it has to grow, the
 * slot first gets a new value. Indices count from 1 for the caller and from 0 in storage, and
 * failures come back as error objects that each step tests before going on.
 */
#include "language/indexed/indexed.h"

#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "language/program/program.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"

namespace {

// An index as an integer: 0 when it is one, else the error code (47).
uint8_t ReadIndex(const CalcValue* v, int64_t* out) {
  return ObjectToInt64(v, out, false) ? 0 : ERROR_BAD_ARGUMENT_TYPE;
}

bool IsNumber(const CalcValue* v) {
  uint8_t t = ValueTypeOf(v);
  return t == VALUE_REAL || t == VALUE_INTEGER || t == VALUE_COMPLEX;
}

// r and c count from 0 and must lie inside the matrix; the callers test the range or loop within
// it.
CalcValue* MatrixElementValue(const CalcValue* m, uint32_t r, uint32_t c) {
  if (MatrixIsComplex(m)) {
    BcdComplex z;
    Matrix::GetAt(m, r, c, &z);
    return NewComplex(&z, 0);
  }
  BcdReal x;
  Matrix::GetRealAt(m, r, c, &x);
  return BcdToObject(&x, 0, 0);
}

// Row r (from 0) or column c of a matrix as a new vector.
CalcValue* MatrixLine(const CalcValue* m, bool column, uint32_t at) {
  const MatrixValue* mv = AsMatrix(m);
  // A row is as long as the matrix is wide, a column as long as it is high: from a 2 × 3 matrix a
  // row gives 3 elements and a column 2.
  uint32_t n = column ? mv->rows : mv->columns;
  CalcValue* v = NewMatrixValue(MATRIX_SHAPE_VECTOR, 1, n, 0, MatrixIsComplex(m));
  if (!v) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t k = 0; k < n; ++k) MatrixCopyElement(v, 0, k, m, column ? k : at, column ? at : k);
  return v;
}

// The elements of a vector, or a one-row matrix, as numbers; null for any other value.
bool IsRowValue(const CalcValue* v) {
  if (ValueTypeOf(v) != VALUE_MATRIX) return false;
  const MatrixValue* m = AsMatrix(v);
  return m->shape == MATRIX_SHAPE_VECTOR || m->rows == 1;
}

// Bytes a matrix of that size keeps.
uint64_t MatrixBytes(uint64_t rows, uint64_t columns, bool complex) {
  // Six counted elements give 16 + 48 = 64 bytes when real and 16 + 96 = 112 when complex.
  return 16 + MatrixElementCount(rows, columns) * 8 * (complex ? 2 : 1);
}

// A matrix of the new size holding the old elements in their places, zeros elsewhere; null when
// it cannot be had or would not fit in user memory.
CalcValue* GrownMatrix(const CalcValue* m, uint64_t rows, uint64_t columns, bool complex) {
  const MatrixValue* old = AsMatrix(m);
  uint64_t oldBytes = MatrixBytes(old->rows, old->columns, MatrixIsComplex(m));
  uint64_t bytes = MatrixBytes(rows, columns, complex);
  if (rows > 0xFFFFFFFFu || columns > 0xFFFFFFFFu) return nullptr;
  // Only the increase is weighed against the free memory. The first comparison keeps the unsigned
  // subtraction from wrapping when the new size is not larger.
  if (bytes > oldBytes && bytes - oldBytes > FreeUserMemory()) return nullptr;
  // The old shape is kept, so a vector that grows stays a vector.
  CalcValue* grown = NewMatrixValue(old->shape, static_cast<uint32_t>(rows), static_cast<uint32_t>(columns), 1, complex);
  if (!grown) return nullptr;
  for (uint32_t r = 0; r < old->rows; ++r)
    for (uint32_t c = 0; c < old->columns; ++c) MatrixCopyElement(grown, r, c, m, r, c);
  return grown;
}

// The matrix held by slot, of at least that size and complex when asked, held by the slot alone.
// Error 38 when it cannot be had.
CalcValue* PrepareMatrix(CalcValue** slot, uint64_t rows, uint64_t columns, bool complex) {
  CalcValue* m = *slot;
  const MatrixValue* mv = AsMatrix(m);
  // A size below the present one never shrinks the matrix: a 3 × 3 matrix asked for 1 × 5 becomes
  // 3 × 5. In the same way a complex matrix stays complex when a real one would do.
  rows = rows > mv->rows ? rows : mv->rows;
  columns = columns > mv->columns ? columns : mv->columns;
  complex = complex || MatrixIsComplex(m);
  if (rows == mv->rows && columns == mv->columns && complex == MatrixIsComplex(m)) {
    // A count of 1 is the slot's own hold. With more holders, writing in place would change their
    // value too, so the slot gets a copy.
    if (m->refCount <= 1) return m;
    CalcValue* copy = ValueCopy(m);
    if (ValueIsError(copy)) return copy;
    AssignValueRef(slot, copy);
    return copy;
  }
  CalcValue* grown = GrownMatrix(m, rows, columns, complex);
  if (!grown) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  // The slot lets go of the old matrix here, so callers must go on with the returned pointer and
  // not with one they read from the slot earlier.
  AssignValueRef(slot, grown);
  return grown;
}

bool ComplexNumber(const CalcValue* v, BcdComplex* z) { return ValueToBcdComplex(v, z); }

bool HasImaginaryPart(const BcdComplex* z) { return !BcdIsZero(&z->im); }

// On a real matrix the imaginary part is dropped, so the matrix must have been made complex before
// a number with an imaginary part is stored.
void SetElement(CalcValue* m, uint32_t r, uint32_t c, const BcdComplex* z) {
  if (MatrixIsComplex(m))
    Matrix::SetComplexAt(m, r, c, z);
  else
    Matrix::SetRealAt(m, r, c, &z->re);
}

// A number at (row, column), both from 1, growing the matrix to include it.
CalcValue* StoreMatrixNumber(CalcValue** slot, CalcValue* value, int64_t row, int64_t column) {
  BcdComplex z;
  if (!ComplexNumber(value, &z)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  const MatrixValue* mv = AsMatrix(*slot);
  // row and column are at least 1 here, tested by the caller, so the casts to unsigned keep their
  // values.
  uint64_t addRows = static_cast<uint64_t>(row) > mv->rows ? static_cast<uint64_t>(row) - mv->rows : 0;
  uint64_t addColumns = static_cast<uint64_t>(column) > mv->columns ? static_cast<uint64_t>(column) - mv->columns : 0;
  // The product counts only when both directions grow. From 2 × 2, a store at (30, 20) adds 28 ×
  // 18 = 504 and passes, while (30, 21) adds 28 × 19 = 532 and is refused. Growth in one direction
  // gives 0 and passes this test.
  if (addRows * addColumns > MATRIX_GROWTH_LIMIT) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  // Complex storage is asked for only when the imaginary part is not zero, so a complex value
  // without one leaves a real matrix real.
  CalcValue* m = PrepareMatrix(slot, static_cast<uint64_t>(row), static_cast<uint64_t>(column), HasImaginaryPart(&z));
  if (ValueIsError(m)) return m;
  SetElement(m, static_cast<uint32_t>(row - 1), static_cast<uint32_t>(column - 1), &z);
  return value;
}

// A row (at > 0) or a column (at < 0) of a matrix from a vector or a one-row matrix.
CalcValue* StoreMatrixLine(CalcValue** slot, CalcValue* value, int64_t at) {
  if (!IsRowValue(value)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  uint32_t length = AsMatrix(value)->columns;
  bool column = at < 0;
  // The sign only chooses between row and column. Storing 3 elements at −4 into a 2 × 2 matrix
  // means column 4, so the matrix is prepared as 3 × 4 and the fixed index becomes 3.
  uint64_t line = static_cast<uint64_t>(column ? -at : at);
  uint64_t rows = column ? length : line;
  uint64_t columns = column ? line : length;
  CalcValue* m = PrepareMatrix(slot, rows, columns, MatrixIsComplex(value));
  if (ValueIsError(m)) return m;
  uint32_t places = column ? AsMatrix(m)->rows : AsMatrix(m)->columns;
  auto fixed = static_cast<uint32_t>(line - 1);
  BcdComplex zero = {};
  zero.re = kBcdZero;
  zero.im = kBcdZero;
  // The whole line is rewritten, not just the part the value covers: 2 elements stored into a row
  // of 4 set the last 2 places to zero.
  for (uint32_t k = 0; k < places; ++k) {
    uint32_t r = column ? k : fixed;
    uint32_t c = column ? fixed : k;
    if (k < length) {
      MatrixCopyElement(m, r, c, value, 0, k);
    } else {
      SetElement(m, r, c, &zero);
    }
  }
  return value;
}

// A value without indices as a matrix: a number 1 × 1, a list of numbers a vector, a list of
// equal-length lists of numbers a matrix; null for anything else.
CalcValue* ValueAsMatrix(CalcValue* value) {
  BcdComplex z;
  if (IsNumber(value)) {
    if (!ComplexNumber(value, &z)) return nullptr;
    CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 1, 1, HasImaginaryPart(&z));
    if (m) SetElement(m, 0, 0, &z);
    return m ? m : MakeError(ERROR_INSUFFICIENT_MEMORY);
  }
  // Null says that the value has no matrix form, an error object that memory ran out; the caller
  // has to tell the two apart.
  if (ValueTypeOf(value) != VALUE_LIST) return nullptr;
  const ListValue* list = AsList(value);
  uint32_t n = list->itemCount;
  // This test must come before the first item is looked at, which an empty list does not have.
  if (n == 0) return nullptr;
  // The first item decides the form for the whole list: {1,2,3} becomes a vector, {{1,2},{3,4}} a
  // 2 × 2 matrix, and {{1,2},3} gives null because its second row is no list.
  bool nested = ValueTypeOf(list->items[0]) == VALUE_LIST;
  uint32_t columns = nested ? AsList(list->items[0])->itemCount : n;
  uint32_t rows = nested ? n : 1;
  if (columns == 0) return nullptr;
  bool complex = false;
  // The first pass checks every item and learns whether any is complex, so that nothing is
  // allocated for an unsuitable list and the matrix gets its element kind once.
  for (uint32_t r = 0; r < rows; ++r) {
    const CalcValue* row = nested ? list->items[r] : value;
    if (ValueTypeOf(row) != VALUE_LIST || AsList(row)->itemCount != columns) return nullptr;
    for (uint32_t c = 0; c < columns; ++c) {
      const CalcValue* item = AsList(row)->items[c];
      if (!IsNumber(item) || !ComplexNumber(item, &z)) return nullptr;
      complex = complex || HasImaginaryPart(&z);
    }
  }
  CalcValue* m = NewMatrixValue(nested ? MATRIX_SHAPE_MATRIX : MATRIX_SHAPE_VECTOR, rows, columns, 1, complex);
  if (!m) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t r = 0; r < rows; ++r) {
    const CalcValue* row = nested ? list->items[r] : value;
    for (uint32_t c = 0; c < columns; ++c) {
      // The result needs no test, since the same conversion succeeded in the first pass.
      ComplexNumber(AsList(row)->items[c], &z);
      SetElement(m, r, c, &z);
    }
  }
  return m;
}

// A value without indices as a list: a vector its elements, a matrix its rows as lists, anything
// else a one-item list.
CalcValue* ValueAsList(CalcValue* value) {
  // The list itself is handed back, not a copy, so the slot and other holders may come to share
  // it.
  if (ValueTypeOf(value) == VALUE_LIST) return value;
  if (ValueTypeOf(value) != VALUE_MATRIX) {
    CalcValue* list = NewList(1);
    if (!ValueIsError(list)) ListSetItem(list, 0, value);
    return list;
  }
  const MatrixValue* m = AsMatrix(value);
  bool vector = m->shape == MATRIX_SHAPE_VECTOR;
  CalcValue* list = NewList(static_cast<int32_t>(vector ? m->columns : m->rows));
  if (ValueIsError(list)) return list;
  for (uint32_t r = 0; r < (vector ? 1u : m->rows); ++r) {
    // For a vector, row and list are the same object and the elements go straight into the result;
    // for a matrix each row gets a list of its own.
    CalcValue* row = vector ? list : NewList(static_cast<int32_t>(m->columns));
    if (ValueIsError(row)) {
      ValueDestroyIfUnused(list);
      return row;
    }
    for (uint32_t c = 0; c < m->columns; ++c) {
      CalcValue* element = MatrixElementValue(value, r, c);
      if (ValueIsError(element)) {
        // A vector's row is the result list itself, which must not be destroyed twice.
        if (row != list) ValueDestroyIfUnused(row);
        ValueDestroyIfUnused(list);
        return element;
      }
      ListReplaceItem(row, c, element);
    }
    if (!vector) ListReplaceItem(list, r, row);
  }
  return list;
}

// Takes value into the slot (the old value released).
CalcValue* TakeWhole(CalcValue** slot, CalcValue* value, CalcValue* made) {
  AssignValueRef(slot, made);
  return made == value ? value : made;
}

}  // namespace

CalcValue* GetIndexed(CalcValue* value, CalcValue* const* indices, int32_t count) {
  switch (ValueTypeOf(value)) {
    case VALUE_LIST:
      return ListGetIndexed(value, indices, count);
    case VALUE_MATRIX:
      return MatrixGetIndexed(value, indices, count);
    default:
      return count > 0 ? MakeError(ERROR_INVALID_INPUT) : value;
  }
}

CalcValue* ListGetIndexed(CalcValue* list, CalcValue* const* indices, int32_t count) {
  // Each index goes one level deeper: with L = {{1,2},{3,4}}, L(2,1) steps to {3,4} and then to 3.
  // Without indices the list itself is the result.
  CalcValue* at = list;
  for (int32_t k = 0; k < count; ++k) {
    // A matrix met on the way takes all remaining indices: if item 3 is a matrix, L(3,1,2) reads
    // its element (1,2).
    if (ValueTypeOf(at) == VALUE_MATRIX) return MatrixGetIndexed(at, indices + k, count - k);
    if (ValueTypeOf(at) != VALUE_LIST) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    int64_t i;
    if (uint8_t e = ReadIndex(indices[k], &i)) return MakeError(e);
    if (i < 1 || i > AsList(at)->itemCount) return MakeError(ERROR_INVALID_INPUT);
    at = AsList(at)->items[i - 1];
  }
  // This is the item itself, still held by its list, whereas a matrix read builds a new value.
  return at;
}

CalcValue* MatrixGetIndexed(CalcValue* matrix, CalcValue* const* indices, int32_t count) {
  if (count == 0) return matrix;
  const MatrixValue* m = AsMatrix(matrix);
  bool vector = m->shape == MATRIX_SHAPE_VECTOR;
  if (count > 2 || (count == 2 && vector)) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  int64_t i, j = 0;
  if (uint8_t e = ReadIndex(indices[0], &i)) return MakeError(e);
  if (count == 2) {
    if (uint8_t e = ReadIndex(indices[1], &j)) return MakeError(e);
    if (i < 1 || i > m->rows || j < 1 || j > m->columns) return MakeError(ERROR_INVALID_INPUT);
    return MatrixElementValue(matrix, static_cast<uint32_t>(i - 1), static_cast<uint32_t>(j - 1));
  }
  if (vector) {
    if (i < 1 || i > m->columns) return MakeError(ERROR_INVALID_INPUT);
    return MatrixElementValue(matrix, 0, static_cast<uint32_t>(i - 1));
  }
  if (i > 0 && i <= m->rows) return MatrixLine(matrix, false, static_cast<uint32_t>(i - 1));
  // M(-2) reads column 2, at storage index 1. Index 0 matches neither test and ends in the error
  // below.
  if (i < 0 && -i <= m->columns) return MatrixLine(matrix, true, static_cast<uint32_t>(-i - 1));
  return MakeError(ERROR_INVALID_INPUT);
}

CalcValue* StoreIndexed(CalcValue** slot, CalcValue* value, CalcValue* const* indices, int32_t count) {
  // The value now in the slot decides, not the new one; this is what keeps a list variable a list
  // and a matrix variable a matrix.
  switch (ValueTypeOf(*slot)) {
    case VALUE_LIST:
      return ListStoreIndexed(slot, value, indices, count);
    case VALUE_MATRIX:
      return ConvertMatrixListValue(slot, value, indices, count);
    default:
      if (count > 0) return MakeError(ERROR_INVALID_INPUT);
      AssignValueRef(slot, value);
      return value;
  }
}

CalcValue* ListInsertZeros(CalcValue* list, int32_t at, int32_t n) {
  const ListValue* old = AsList(list);
  int32_t count = old->itemCount;
  if (at <= 0 || at > count + 1) at = count + 1;
  if (n < 0) n = 0;
  // The sum is formed in 64 bits, so that it cannot overflow before it is compared with the limit.
  if (static_cast<int64_t>(count) + n > LIST_MAX_ITEMS) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  CalcValue* made = NewList(count + n);
  if (ValueIsError(made)) return made;
  // Items before the insertion point keep their places and the others move up by n: {5,6,7} with
  // at 2 and n 2 becomes {5,0,0,6,7}.
  for (int32_t i = 0; i < count; ++i) ListSetItem(made, static_cast<uint32_t>(i < at - 1 ? i : i + n), old->items[i]);
  return made;  // the new places hold the constant 0 already
}

CalcValue* ListStoreIndexed(CalcValue** slot, CalcValue* value, CalcValue* const* indices, int32_t count) {
  if (count == 0) {
    CalcValue* list = ValueAsList(value);
    if (ValueIsError(list)) return list;
    return TakeWhole(slot, value, list);
  }
  int64_t places[16];
  if (count > 16) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  // All indices are read and checked before anything changes, so a bad index leaves the slot as it
  // was. Only later failures can leave part of the path already built.
  for (int32_t k = 0; k < count; ++k) {
    if (ReadIndex(indices[k], &places[k]) || places[k] < 0 || places[k] > INDEX_LIMIT)
      return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  }
  // holder is the place that holds the current level, first the slot and then an item inside its
  // parent list. Assigning through it puts a replaced list straight into its parent.
  CalcValue** holder = slot;
  for (int32_t k = 0; k < count; ++k) {
    CalcValue* at = *holder;
    int64_t i = places[k];
    // An item that is not a list gives way to an empty one, which then grows: with L = {1,5},
    // storing 7 at (2,3) gives {1,{0,0,7}}.
    if (ValueTypeOf(at) != VALUE_LIST) {
      CalcValue* list = NewList(0);
      if (ValueIsError(list)) return list;
      AssignValueRef(holder, list);
      at = list;
    }
    int32_t items = AsList(at)->itemCount;
    if (i == 0) i = items + 1;
    // The test is repeated at each level, because a copied list holds the same items as the
    // original and a nested list is then shared by both.
    if (at->refCount > 1) {
      // Shared with other holders: this holder gets its own list of the same items.
      CalcValue* copy = NewListFromItems(AsList(at)->items, items);
      if (ValueIsError(copy)) return copy;
      AssignValueRef(holder, copy);
      at = copy;
    }
    if (i > items) {
      CalcValue* grown = ListInsertZeros(at, 0, static_cast<int32_t>(i - items));
      if (ValueIsError(grown)) return grown;
      AssignValueRef(holder, grown);
      at = grown;
    }
    // The address is taken only after copying and growing, since either one replaces the list and
    // its items.
    holder = &AsList(at)->items[i - 1];
  }
  // A value that already lies inside the list would make it hold itself: store a copy.
  CalcValue* stored = value;
  if (ValueIsHeap(value) && ValueContains(*slot, value)) {
    stored = ValueCopy(value);
    if (ValueIsError(stored)) return stored;
  }
  AssignValueRef(holder, stored);
  return value;
}

CalcValue* ConvertMatrixListValue(CalcValue** slot, CalcValue* value, CalcValue* const* indices, int32_t count) {
  if (count == 0) {
    // A matrix is taken as it is, while other values are converted first and the new matrix, not
    // the value passed in, is the result.
    if (ValueTypeOf(value) == VALUE_MATRIX) return TakeWhole(slot, value, value);
    CalcValue* m = ValueAsMatrix(value);
    if (!m) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
    if (ValueIsError(m)) return m;
    TakeWhole(slot, value, m);
    return m;
  }
  bool vector = AsMatrix(*slot)->shape == MATRIX_SHAPE_VECTOR;
  if (count > 2 || (count == 2 && vector)) return MakeError(ERROR_BAD_ARGUMENT_COUNT);
  int64_t i, j = 0;
  if (uint8_t e = ReadIndex(indices[0], &i)) return MakeError(e);
  if (count == 2 && ReadIndex(indices[1], &j)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  // Besides refusing 0, the bounds keep the negation and the narrowing to 32 bits in the store
  // helpers within range.
  if (i < -INDEX_LIMIT || i > INDEX_LIMIT || j < -INDEX_LIMIT || j > INDEX_LIMIT || i == 0)
    return MakeError(ERROR_INVALID_INPUT);
  if (count == 2) {
    if (j < 1 || i < 1) return MakeError(ERROR_INVALID_INPUT);
    return StoreMatrixNumber(slot, value, i, j);
  }
  if (vector) {
    if (i < 1) return MakeError(ERROR_INVALID_INPUT);
    // A vector is stored as a single row, so its index becomes the column and the row stays 1.
    return StoreMatrixNumber(slot, value, 1, i);
  }
  return StoreMatrixLine(slot, value, i);
}

CalcValue* LocalVarRun(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CalcValue** slot = static_cast<CalcValue**>(const_cast<void*>(entry->owner));
  CalcValue* value = *slot;
  // A local holding a function is run when the argument count matches the function's own, also
  // when both are 0. With another count it goes to GetIndexed, which gives an error if there are
  // arguments and otherwise the function itself.
  if (ValueTypeOf(value) == VALUE_FUNCTION && value->count == count)
    return RunFunctionInFrame(HandlerContext(args, count), value, nullptr, args, count);
  return GetIndexed(value, args, count);
}

CalcValue* LocalVarStore(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  return StoreIndexed(static_cast<CalcValue**>(const_cast<void*>(entry->owner)), value, args, count);
}

CalcValue* ProgramVarRun(const CommandEntry* entry, CalcValue** args, int32_t count) {
  auto* program = static_cast<ProgramRecord*>(const_cast<void*>(entry->owner));
  // The slot is looked up by index on each access; unlike a local's entry, this one does not hold
  // the slot's address.
  CalcValue** slot = ProgramVariableSlot(program, static_cast<uint32_t>(entry->parameter));
  if (!slot) return MakeError(ERROR_INVALID_INPUT);
  return GetIndexed(*slot, args, count);
}

CalcValue* ProgramVarStore(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  auto* program = static_cast<ProgramRecord*>(const_cast<void*>(entry->owner));
  CalcValue** slot = ProgramVariableSlot(program, static_cast<uint32_t>(entry->parameter));
  if (!slot) return MakeError(ERROR_INVALID_INPUT);
  // Both marks are set before the store, so they stand even if it fails part way, when an outer
  // list may already have grown.
  program->cachedSize = -1;
  program->flags |= PROGRAM_FLAG_CHANGED;
  return StoreIndexed(slot, value, args, count);
}
