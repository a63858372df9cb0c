/*
 * Runs the matrix commands: the numeric ones hand evaluated matrices to the engine and turn its
 * status and output into a value or an error, while the editing ones change a matrix given by an
 * unevaluated first argument. An editing command is called several times: EvaluateMatrixArgument
 * requests the argument, the next call edits the result, and StoreMatrixBack returns the matrix or
 * requests an assignment whose result a later call hands on. The frame's phase and the slot
 * args[count + 1] carry the state between these calls. MAKEMAT uses the same re-entry once per
 * element and keeps its state in a holder.
 */
#include "language/cmds/handlers_matrix.h"

#include "language/cmds/commandtable.h"
#include "language/cmds/handlers_list.h"
#include "language/cmds/list_workstate.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/interpreter/evalcontext.h"
#include "numbers/complex.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/valuetree.h"

namespace {

bool IsMatrix(const CalcValue* v) { return v && ValueTypeOf(v) == VALUE_MATRIX; }
// The matrix test must come first, because shape can be read only once the value is known to be a
// matrix.
bool IsVector(const CalcValue* v) { return IsMatrix(v) && AsMatrix(v)->shape == MATRIX_SHAPE_VECTOR; }

CalcValue* BadType() { return MakeError(ERROR_BAD_ARGUMENT_TYPE); }
CalcValue* BadInput() { return MakeError(ERROR_INVALID_INPUT); }
CalcValue* NoMemory() { return MakeError(ERROR_INSUFFICIENT_MEMORY); }

// Engine statuses of 2 and up serve as error numbers unchanged, so callers must filter out 0 and 1
// first.
CalcValue* StatusError(int status) { return MakeError(static_cast<uint8_t>(status)); }

// A matrix result of the engine: its status of 2 or more as the error, else the finished matrix.
CalcValue* MatrixOutcome(int status, CalcValue* out) {
  if (status >= 2) {
    // A failed engine call may have left a partial result in out; it is dropped here, since the
    // caller gets only the error.
    if (out) ValueDestroyIfUnused(out);
    return StatusError(status);
  }
  return FinishMatrixResult(out);
}

// Turns an engine number into a result value. Statuses 0 and 1 both count as success; the header
// fields are reset so that nothing left in them reaches the conversion.
CalcValue* RealOutcome(int status, BcdReal* x) {
  if (status >= 2) return StatusError(status);
  x->refCount = 0;
  x->typeByte = 0;
  return BcdToObject(x, 0, 0);
}

CalcValue* ComplexOutcome(int status, BcdComplex* z) {
  if (status >= 2) return StatusError(status);
  // A null from NewComplex becomes the memory error, so the handler has a value to return either
  // way.
  CalcValue* v = NewComplex(z, 0);
  return v ? v : NoMemory();
}

// A real, an integer or a complex number as a working complex number.
bool ReadComplex(const CalcValue* v, BcdComplex* z) {
  uint8_t type = ValueTypeOf(v);
  // The type is tested before the conversion, so a list, a matrix or an expression is refused
  // without being converted.
  if (type != VALUE_REAL && type != VALUE_INTEGER && type != VALUE_COMPLEX) return false;
  *z = BcdComplex{};
  if (!ValueToBcdComplex(v, z)) return false;
  z->re.refCount = z->im.refCount = 0;
  z->re.typeByte = z->im.typeByte = 0;
  return true;
}

// A 1-based position or index from 1 to limit, 0-based in *out.
bool ReadIndex(const CalcValue* v, int64_t limit, uint32_t* out) {
  int64_t n = 0;
  // The range is tested on the 64-bit number, before narrowing, so a huge value cannot wrap into a
  // valid index. With limit 3, an input of 3 gives 2, while 0 and 4 give false and leave *out
  // alone.
  if (!ObjectToInt64(v, &n, true) || n < 1 || n > limit) return false;
  *out = static_cast<uint32_t>(n - 1);
  return true;
}

uint32_t Rows(const CalcValue* m) { return AsMatrix(m)->rows; }
uint32_t Columns(const CalcValue* m) { return AsMatrix(m)->columns; }

// The phase names the last request made: none yet, the evaluation of argument 1, or the
// assignment. EDIT_START has to stay 0, the phase of the initial call.
enum EditPhase : uint32_t { EDIT_START = 0, EDIT_EVALUATED = 1, EDIT_STORED = 2 };

}  // namespace

// When this returns false the caller must return *out at once, whether it is a request, an error
// or the final result. Editing commands therefore call it before they look at their other
// arguments.
bool EvaluateMatrixArgument(CalcValue** args, int32_t count, CalcValue** out) {
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  switch (FramePhase(frame)) {
    case EDIT_START:
      // The phase moves on before the request is returned; otherwise the next call would ask for
      // the same evaluation again.
      SetFramePhase(frame, EDIT_EVALUATED);
      *out = RequestPart(args, count, args[0]);
      return false;
    case EDIT_EVALUATED:
      *out = args[count + 1];
      if (IsMatrix(*out)) return true;
      *out = BadInput();
      return false;
    // Reached after the assignment requested by StoreMatrixBack: the slot now holds the
    // assignment's result, which passes through as the command's own.
    default:
      *out = args[count + 1];
      return false;
  }
}

CalcValue* StoreMatrixBack(CalcValue** args, int32_t count, CalcValue* matrix) {
  if (matrix->refCount == 0) matrix = FinishMatrixResult(matrix);  // a held matrix is finished already
  // An error from finishing the matrix leaves before an assignment is built. A matrix value as
  // argument 1 has no name to store to, so the new matrix is the answer.
  if (ValueIsError(matrix) || IsMatrix(args[0])) return matrix;
  CalcValue* store = MakeCallNode2(BuiltinEntry(CMD_ASSIGN), args[0], matrix);
  if (ValueIsError(store)) {
    // Frees a new matrix that has no holder yet; one that the result slot still holds stays alive.
    ValueDestroyIfUnused(matrix);
    return store;
  }
  // Without this phase the next call would take the assignment's result for the evaluated argument
  // and edit it a second time.
  SetFramePhase(HandlerContext(args, count)->topFrame, EDIT_STORED);
  return RequestPart(args, count, store);
}

namespace {

// The matrix to change in place: the evaluated one when nothing else holds it, else a copy that
// the result slot holds; *copied tells which (a copy is stored back).
CalcValue** WritableMatrix(CalcValue** args, int32_t count, bool* copied) {
  // The slot itself accounts for one reference, so a count above 1 means that another holder, such
  // as a variable, would see an in-place change. A value outside the heap is copied as well.
  CalcValue** slot = &args[count + 1];
  *copied = (*slot)->refCount > 1 || !ValueIsHeap(*slot);
  if (*copied) {
    CalcValue* copy = MatrixCopy(*slot);
    if (!copy) return nullptr;
    AssignValueRef(slot, copy);
  }
  return slot;
}

CalcValue* FinishEdit(CalcValue** args, int32_t count, CalcValue** slot, bool copied) {
  // An uncopied matrix was held by the slot alone, so there is no variable to update and it is the
  // result as it stands.
  if (!copied) return *slot;
  return StoreMatrixBack(args, count, *slot);
}

// A real matrix in the slot becomes complex when z has a nonzero imaginary part.
bool WidenFor(CalcValue** slot, const BcdComplex& z) {
  // Nothing needs to change when the matrix is complex already or z is real. Otherwise the slot
  // may receive another matrix, so callers must read *slot again afterwards.
  if (MatrixIsComplex(*slot) || BcdIsZero(&z.im)) return true;
  return MatrixMakeComplex(slot) == 0;
}

// A new matrix (count 0) made complex; false when that failed (the matrix is then gone).
bool WidenNew(CalcValue** out) {
  if (MatrixIsComplex(*out)) return true;
  // The matrix is given a holder for the length of the conversion. ValueDecRef then brings the
  // count back to 0 without freeing it, which StoreMatrixBack relies on to recognise a matrix that
  // is still to be finished.
  ValueAddRef(*out);
  int widened = MatrixMakeComplex(out);
  ValueDecRef(*out);
  if (widened == 0) return true;
  ValueDestroyIfUnused(*out);
  return false;
}

// Inserts at a 1-based position and moves what follows. For a vector, both commands insert a
// single element and the column flag plays no part; for a matrix, a vector or a one-row matrix
// supplies the new row or column.
CalcValue* AddRowOrColumn(CalcValue** args, int32_t count, bool column) {
  CalcValue* m;
  if (!EvaluateMatrixArgument(args, count, &m)) return m;
  CalcValue* v = args[1];
  int64_t n = 0;
  if (!ObjectToInt64(args[2], &n, true) || n < 1 || n > 65536) return BadInput();
  uint32_t at = static_cast<uint32_t>(n - 1);
  CalcValue* out = nullptr;
  if (IsVector(m)) {
    BcdComplex z{};
    uint32_t length = Rows(m) * Columns(m);
    // One past the end is allowed and appends: a vector of 3 takes position 4 but not 5.
    if (n > static_cast<int64_t>(length) + 1 || !ReadComplex(v, &z)) return BadType();
    // The ranges are half-open: at to at + 1 adds one element, and 0 to 0 adds nothing.
    int status = MatrixInsertRowsCols(m, at, at + 1, 0, 0, &out);
    if (status >= 2) return MatrixOutcome(status, out);
    if (!BcdIsZero(&z.im) && !WidenNew(&out)) return NoMemory();
    // The matrix decides the form of the write, not the value: a real number put into a complex
    // vector must be written as complex too.
    if (MatrixIsComplex(out)) {
      Matrix::SetComplex(out, at, &z);
    } else {
      MatrixSetElementFromBcd(out, at, &z.re);
    }
    return StoreMatrixBack(args, count, out);
  }
  if (!IsMatrix(v) || (!IsVector(v) && Rows(v) != 1)) return BadType();
  // An index equal to the current count is accepted and appends a row or column after the last
  // one.
  if (at > (column ? Columns(m) : Rows(m))) return BadInput();
  int status = column ? MatrixInsertRowsCols(m, 0, 0, at, at + 1, &out) : MatrixInsertRowsCols(m, at, at + 1, 0, 0, &out);
  if (status >= 2) return MatrixOutcome(status, out);
  // Widening comes before the copying, so that the imaginary parts of v have somewhere to go.
  if (MatrixIsComplex(v) && !WidenNew(&out)) return NoMemory();
  uint32_t length = column ? Rows(out) : Columns(out);
  uint32_t given = Rows(v) * Columns(v);
  // The shorter length decides. With 3 columns and 2 values given, the third new element keeps
  // what the insertion put there; with 5 values the last two are ignored.
  for (uint32_t k = 0; k < length && k < given; ++k) {
    if (column) {
      MatrixCopyElement(out, k, at, v, 0, k);
    } else {
      MatrixCopyElement(out, at, k, v, 0, k);
    }
  }
  return StoreMatrixBack(args, count, out);
}

// Builds a smaller matrix rather than shrinking the old one. It is stored back only when the
// evaluated matrix has another holder or lies outside the heap.
CalcValue* DeleteRowOrColumn(CalcValue** args, int32_t count, bool column) {
  CalcValue* m;
  if (!EvaluateMatrixArgument(args, count, &m)) return m;
  uint32_t at = 0;
  // A vector is one row: its elements are its columns.
  uint32_t limit = column || IsVector(m) ? Columns(m) : Rows(m);
  // A vector has a single row, so the row form accepts only index 1.
  if (IsVector(m) && !column) limit = 1;
  if (!ReadIndex(args[1], limit, &at)) return BadInput();
  CalcValue* out = nullptr;
  int32_t a = static_cast<int32_t>(at);
  int status;
  if (IsVector(m)) {
    status = column ? MatrixDeleteRowsCols(m, a, a + 1, 0, 0, &out) : MatrixDeleteRowsCols(m, 0, 0, 0, 0, &out);
  } else {
    // For a matrix the first pair is the row range and the second the column range; the direction
    // that stays whole is passed as -1, 0. A vector's element range goes in the first pair
    // instead.
    status = column ? MatrixDeleteRowsCols(m, -1, 0, a, a + 1, &out) : MatrixDeleteRowsCols(m, a, a + 1, -1, 0, &out);
  }
  if (status >= 2) return MatrixOutcome(status, out);
  // Nothing else holds the evaluated matrix: the smaller one is the result, with no store.
  if (m->refCount == 1 && ValueIsHeap(m)) return FinishMatrixResult(out);
  return StoreMatrixBack(args, count, out);
}

CalcValue* SwapRowsOrColumns(CalcValue** args, int32_t count, bool column) {
  CalcValue* m;
  if (!EvaluateMatrixArgument(args, count, &m)) return m;
  uint32_t limit = column ? Columns(m) : Rows(m);
  uint32_t i = 0, j = 0;
  // Both indices are checked before WritableMatrix, so a wrong one costs no copy and changes
  // nothing.
  if (!ReadIndex(args[1], limit, &i) || !ReadIndex(args[2], limit, &j)) return BadInput();
  bool copied;
  CalcValue** slot = WritableMatrix(args, count, &copied);
  if (!slot) return NoMemory();
  if (column) {
    MatrixSwapCols(*slot, i, j);
  } else {
    MatrixSwapRows(*slot, i, j);
  }
  return FinishEdit(args, count, slot, copied);
}

// row := value × row (+ the added row when given), element by element.
CalcValue* ScaleRow(CalcValue** args, int32_t count, const CalcValue* valueArg, uint32_t row, const uint32_t* added) {
  BcdComplex z{};
  if (!ReadComplex(valueArg, &z)) return BadInput();
  bool copied;
  CalcValue** slot = WritableMatrix(args, count, &copied);
  if (!slot || !WidenFor(slot, z)) return NoMemory();
  // Read only after WidenFor, which may have put another matrix into the slot.
  CalcValue* m = *slot;
  for (uint32_t c = 0; c < Columns(m); ++c) {
    int status;
    if (MatrixIsComplex(m)) {
      BcdComplex e{}, product{};
      Matrix::GetAt(m, row, c, &e);
      status = ComplexMul(&z, &e, &product);
      if (added && status < 2) {
        BcdComplex other{};
        Matrix::GetAt(m, *added, c, &other);
        status = BcdComplexAdd(&product, &other, &product);
      }
      // Earlier columns may be changed already, but only in the slot's own matrix; the variable
      // keeps its old value because no store has been requested.
      if (status >= 2) return StatusError(status);
      Matrix::SetComplexAt(m, row, c, &product);
    } else {
      BcdReal e{}, product{};
      Matrix::GetRealAt(m, row, c, &e);
      // Using only the real part of z loses nothing: WidenFor has made the matrix complex if the
      // imaginary part was nonzero.
      status = BcdMulRound(&z.re, &e, &product);
      if (added && status < 2) {
        BcdReal other{};
        Matrix::GetRealAt(m, *added, c, &other);
        status = BcdAddAssign(&product, &other);
      }
      if (status >= 2) return StatusError(status);
      Matrix::SetRealAt(m, row, c, &product);
    }
  }
  return FinishEdit(args, count, slot, copied);
}

// ---- MAKEMAT ----

const CommandEntry* LetterEntry(const char16_t* name) { return FindCommandEntry(name, IdentifierTable()); }

}  // namespace

// Only the types are tested here. Whether the sizes fit is left to the engine, and MatrixOutcome
// turns its status into the error.
CalcValue* RunCross(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsMatrix(args[0]) || !IsMatrix(args[1])) return BadType();
  CalcValue* out = nullptr;
  int status = MatrixCross(args[0], args[1], &out);
  return MatrixOutcome(status, out);
}

CalcValue* RunDet(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* m = args[0];
  if (!IsMatrix(m)) return BadType();
  // The way the matrix is stored chooses the engine function and the kind of result, not the
  // values of its elements.
  if (MatrixIsComplex(m)) {
    BcdComplex z{};
    return ComplexOutcome(MatrixDetComplex(m, &z, 1), &z);
  }
  BcdReal x{};
  return RealOutcome(MatrixDet(m, &x, 1), &x);
}

CalcValue* RunDot(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* a = args[0];
  CalcValue* b = args[1];
  if (!IsMatrix(a) || !IsMatrix(b)) return BadType();
  // One complex operand is enough to need the complex product.
  if (MatrixIsComplex(a) || MatrixIsComplex(b)) {
    BcdComplex z{};
    return ComplexOutcome(MatrixDotComplex(a, b, &z), &z);
  }
  BcdReal x{};
  return RealOutcome(MatrixDot(a, b, &x), &x);
}

CalcValue* RunIdenMat(const CommandEntry*, CalcValue** args, int32_t) {
  int32_t n = 0;
  if (!ObjectToInt(args[0], &n, true)) return BadType();
  // The order runs from 1 to 32; 0 or 33 is an invalid input, while an argument that is no integer
  // is a type error.
  if (n < 1 || n > 32) return BadInput();
  CalcValue* m = MatrixNewLimited(MATRIX_SHAPE_MATRIX, static_cast<uint32_t>(n), static_cast<uint32_t>(n), 2, false);
  return m ? FinishMatrixResult(m) : NoMemory();
}

CalcValue* RunMakeMat(const CommandEntry*, CalcValue** args, int32_t count) {
  using namespace workstate;
  // Holder items: the matrix being filled, the substituted expression, the counters I and J.
  enum : uint32_t { RESULT, EXPRESSION, COUNTER_I, COUNTER_J, HELD };
  // NEXT is the 0-based position, counted row by row, of the element whose value was requested
  // last.
  enum : int32_t { NEXT, WORDS };
  EvalWord* frame = HandlerContext(args, count)->topFrame;
  if (FramePhase(frame) == 0) {
    int32_t rows = 0, columns = 1;
    if (!ObjectToInt(args[1], &rows, true)) return BadType();
    if (count >= 3 && args[2] && !ObjectToInt(args[2], &columns, true)) return BadType();
    // Zero is tested before the sign, so 0 by -2 is a dimension error while -1 by 3 is a memory
    // error. The product is formed in 64 bits and cannot overflow.
    if (static_cast<int64_t>(rows) * columns == 0) return MakeError(ERROR_INVALID_DIMENSION);
    if (rows < 0 || columns < 0) return NoMemory();  // no such matrix can be made
    bool vector = count < 3 || !args[2];
    CalcValue* m = vector ? MatrixNewLimited(MATRIX_SHAPE_VECTOR, 1, static_cast<uint32_t>(rows), 1, false)
                          : MatrixNewLimited(MATRIX_SHAPE_MATRIX, static_cast<uint32_t>(rows),
                                             static_cast<uint32_t>(columns), 1, false);
    if (!m) return NoMemory();
    CalcValue* source = args[0];
    ValueAddRef(source);  // the holder takes the expression's slot
    CalcValue* holder = NewHolder(args, 0, HELD);
    CalcValue* failure = ValueIsError(holder) ? holder : nullptr;
    if (failure) {
      // Without a holder nothing owns the matrix yet, so it has to be freed here; after Hold the
      // holder owns it.
      ValueDestroyIfUnused(m);
    } else {
      Hold(args, 0, RESULT, m);
      CalcValue* made[2] = {IntToObject(1, 1), IntToObject(1, 1)};
      for (int k = 0; k < 2; ++k) {
        if (ValueIsError(made[k])) {
          if (!failure) failure = made[k];
        } else {
          Hold(args, 0, k == 0 ? COUNTER_I : COUNTER_J, made[k]);
        }
      }
    }
    if (!failure) {
      CalcValue* i = MakeCallNode(LetterEntry(u"I"), nullptr, 0);
      CalcValue* j = MakeCallNode(LetterEntry(u"J"), nullptr, 0);
      CalcValue* expression = ValueIsError(i) ? i : ValueIsError(j) ? j : source;
      if (!ValueIsError(expression)) {
        CalcValue* withI = ValueSubstitute(source, i, Held(args, 0, COUNTER_I), false);
        ValueAddRef(withI);
        expression = ValueIsError(withI) ? withI : ValueSubstitute(withI, j, Held(args, 0, COUNTER_J), false);
        if (!ValueIsError(expression)) Hold(args, 0, EXPRESSION, expression);
        ValueDecRef(withI);
        if (withI != expression) ValueDestroyIfUnused(withI);
      }
      if (ValueIsError(expression)) failure = expression;
      ValueDestroyIfUnused(i);
      ValueDestroyIfUnused(j);
    }
    // Gives back the reference taken before the holder replaced the argument; the original
    // expression goes if nothing else holds it.
    ValueDecRef(source);
    ValueDestroyIfUnused(source);
    if (failure) return failure;
    if (!ReserveWords(args, count, WORDS)) return NoMemory();
    Word(args, count, NEXT) = 0;
    SetFramePhase(frame, 1);
    return RequestPart(args, count, Held(args, 0, EXPRESSION));
  }
  CalcValue* m = Held(args, 0, RESULT);
  BcdReal x{};
  CalcValue* value = PartResult(args, count);
  // A value that is complex or does not convert to a real ends the command and becomes its result
  // in place of the matrix.
  if (ValueTypeOf(value) == VALUE_COMPLEX || !ObjectToBcd(value, &x)) return value;
  x.refCount = 0;
  x.typeByte = 0;
  uint32_t next = static_cast<uint32_t>(Word(args, count, NEXT));
  MatrixSetElementFromBcd(m, next, &x);
  Word(args, count, NEXT) = ++next;
  uint32_t columns = Columns(m);
  if (next >= Rows(m) * columns) return m;
  BcdReal i{}, j{};
  IntToBcd(static_cast<int32_t>(next / columns + 1), &i);
  IntToBcd(static_cast<int32_t>(next % columns + 1), &j);
  // The held counters must be changed in place: new objects would not be the ones inside the
  // substituted expression.
  RealValueSetNumber(Held(args, 0, COUNTER_I), &i);
  RealValueSetNumber(Held(args, 0, COUNTER_J), &j);
  return RequestPart(args, count, Held(args, 0, EXPRESSION));
}

CalcValue* RunTrace(const CommandEntry*, CalcValue** args, int32_t) {
  CalcValue* m = args[0];
  if (!IsMatrix(m)) return BadType();
  if (MatrixIsComplex(m)) {
    BcdComplex z{};
    return ComplexOutcome(MatrixTraceComplex(m, &z), &z);
  }
  BcdReal x{};
  return RealOutcome(MatrixTrace(m, &x), &x);
}

CalcValue* RunTrn(const CommandEntry*, CalcValue** args, int32_t) {
  if (!IsMatrix(args[0])) return BadType();
  CalcValue* out = nullptr;
  int status = MatrixTranspose(args[0], &out);
  return MatrixOutcome(status, out);
}

CalcValue* RunAddCol(const CommandEntry*, CalcValue** args, int32_t count) { return AddRowOrColumn(args, count, true); }
CalcValue* RunAddRow(const CommandEntry*, CalcValue** args, int32_t count) { return AddRowOrColumn(args, count, false); }
CalcValue* RunDelCol(const CommandEntry*, CalcValue** args, int32_t count) { return DeleteRowOrColumn(args, count, true); }
CalcValue* RunDelRow(const CommandEntry*, CalcValue** args, int32_t count) { return DeleteRowOrColumn(args, count, false); }

namespace {
MatrixEditorOpener g_matrixEditorOpener = nullptr;
}  // namespace

// The last opener installed replaces the one before; null switches the editor off.
void InstallMatrixEditorOpener(MatrixEditorOpener opener) { g_matrixEditorOpener = opener; }

CalcValue* RunEditMat(const CommandEntry*, CalcValue** args, int32_t count) {
  // The editor runs before the value is read, so the command answers the edited matrix.
  const int32_t slot = EditorVariableSlot(args, count, u'M');
  // A negative slot means there is no home matrix to edit, so the command goes straight to the
  // value.
  if (g_matrixEditorOpener && slot >= 0) g_matrixEditorOpener(slot);
  return EditorVariableValue(args, count, u'M');
}

// Takes n or {n} for a vector and {rows, columns} for a matrix. Elements keep their row and
// column, not their reading order: a vector of 5 resized to {2, 3} puts its first three elements
// in row 1 and loses the other two.
CalcValue* RunRedim(const CommandEntry*, CalcValue** args, int32_t count) {
  CalcValue* m;
  if (!EvaluateMatrixArgument(args, count, &m)) return m;
  CalcValue* size = args[1];
  int64_t sizes[2] = {0, 0};
  uint32_t given = 0;
  if (ValueTypeOf(size) == VALUE_LIST) {
    given = AsList(size)->itemCount;
    if (given < 1 || given > 2) return BadInput();
    for (uint32_t k = 0; k < given; ++k)
      if (!ObjectToInt64(AsList(size)->items[k], &sizes[k], true)) return BadInput();
  } else {
    given = 1;
    if (!ObjectToInt64(size, &sizes[0], true)) return BadInput();
  }
  for (uint32_t k = 0; k < given; ++k)
    if (sizes[k] < 1 || sizes[k] > 65536) return BadInput();
  // The new matrix takes over the complex form, so that imaginary parts survive the copy.
  bool complex = MatrixIsComplex(m);
  CalcValue* out = given == 1 ? MatrixNewLimited(MATRIX_SHAPE_VECTOR, 1, static_cast<uint32_t>(sizes[0]), 1, complex)
                              : MatrixNewLimited(MATRIX_SHAPE_MATRIX, static_cast<uint32_t>(sizes[0]),
                                                 static_cast<uint32_t>(sizes[1]), 1, complex);
  if (!out) return NoMemory();
  // Positions as rows and columns (a vector is one row).
  for (uint32_t r = 0; r < Rows(out) && r < Rows(m); ++r)
    for (uint32_t c = 0; c < Columns(out) && c < Columns(m); ++c) MatrixCopyElement(out, r, c, m, r, c);
  return StoreMatrixBack(args, count, out);
}

CalcValue* RunScale(const CommandEntry*, CalcValue** args, int32_t count) {
  CalcValue* m;
  if (!EvaluateMatrixArgument(args, count, &m)) return m;
  uint32_t row = 0;
  if (!ReadIndex(args[2], Rows(m), &row)) return BadInput();
  return ScaleRow(args, count, args[1], row, nullptr);
}

CalcValue* RunScaleAdd(const CommandEntry*, CalcValue** args, int32_t count) {
  CalcValue* m;
  if (!EvaluateMatrixArgument(args, count, &m)) return m;
  uint32_t row = 0, added = 0;
  // args[2] is the row that is scaled and overwritten; args[3] is the row added to it, which is
  // only read.
  if (!ReadIndex(args[2], Rows(m), &row) || !ReadIndex(args[3], Rows(m), &added)) return BadInput();
  return ScaleRow(args, count, args[1], row, &added);
}

CalcValue* RunSwapCol(const CommandEntry*, CalcValue** args, int32_t count) { return SwapRowsOrColumns(args, count, true); }
CalcValue* RunSwapRow(const CommandEntry*, CalcValue** args, int32_t count) { return SwapRowsOrColumns(args, count, false); }
