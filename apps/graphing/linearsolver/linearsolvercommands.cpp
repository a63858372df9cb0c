// Solve2x2, Solve3x3 and LinSolve, and the variables LSystem and LSolution.
#include <vector>

#include "apps/framework/appvars.h"
#include "apps/graphing/linearsolver/linearsolver.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "language/indexed/indexed.h"
#include "numbers/containers.h"
#include "numbers/matrixvalues.h"
#include "numbers/packed.h"
#include "numbers/valueconversions.h"

namespace {

constexpr uint8_t ERROR_NO_SOLUTION = 26;
constexpr uint8_t ERROR_MANY_SOLUTIONS = 28;

// The engine's code of a solve as the commands answer it; null for a unique solution.
CalcValue* SolveFailure(int code) {
  if (code == LINEAR_MANY) return MakeError(ERROR_MANY_SOLUTIONS);
  if (code == LINEAR_NONE) return MakeError(ERROR_NO_SOLUTION);
  if (code < 0) return MakeError(uint8_t(-code));
  return nullptr;
}

CalcValue* SolutionVector(const BcdReal* x, uint32_t n) {
  std::vector<PackedReal> packed(n);
  for (uint32_t i = 0; i < n; ++i) packed[i] = PackedReal{BcdToPacked(&x[i])};
  return NewRealVector(packed.data(), n);
}

// Solves m (n rows, n + 1 columns) into a vector of n values, or the error.
CalcValue* SolveToVector(const CalcValue* m) {
  const uint32_t n = AsMatrix(m)->rows;
  std::vector<BcdReal> out(size_t(n) * (n + 1) + 1);
  if (CalcValue* failure = SolveFailure(SolveLinearSystem(m, out.data(), 0))) return failure;
  return SolutionVector(out.data(), n);
}

// The state matrix of the entry's app: a new matrix, or the error.
CalcValue* StateMatrix(const CommandEntry* entry) {
  CAppInstance* app = AppOfEntry(entry);
  const void* state = app ? CAppInstance::State(app) : nullptr;
  if (!state) return MakeError(app ? ERROR_INSUFFICIENT_MEMORY : ERROR_INVALID_INPUT);
  CalcValue* m = LinearSystemToMatrix(state);
  return m ? m : MakeError(ERROR_INSUFFICIENT_MEMORY);
}

constexpr CommandEntry Entry(const char16_t* name, RunHandler run, StoreHandler store, uint8_t minArgs,
                             uint8_t maxArgs) {
  CommandEntry e = AppVarEntry(name, run, store, 0, LINEAR_SOLVER_FEATURE);
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.kindFlags &= ~CMD_LISTWISE;  // a list argument is refused, not mapped
  return e;
}

}  // namespace

CalcValue* LinearSolverCommand(const CommandEntry*, CalcValue** args, int32_t count) {
  if (count == 1) {
    const CalcValue* m = args[0];
    if (!m || ValueTypeOf(m) != VALUE_MATRIX || AsMatrix(m)->shape != 2 ||
        AsMatrix(m)->columns != AsMatrix(m)->rows + 1)
      return MakeError(ERROR_INVALID_INPUT);
    return SolveToVector(m);
  }
  const uint32_t n = count == 6 ? 2 : count == 12 ? 3 : 0;
  if (!n) return MakeError(ERROR_INVALID_INPUT);
  std::vector<BcdReal> entries(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    if (!args[i] || !ObjectToBcd(args[i], &entries[size_t(i)])) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  CalcValue* m = NewMatrixValue(2, n, n + 1, 1, false);
  if (!m) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (int32_t i = 0; i < count; ++i) AsMatrix(m)->elements[i] = PackedReal{BcdToPacked(&entries[size_t(i)])};
  CalcValue* result = SolveToVector(m);
  ValueDestroyIfUnused(m);
  return result;
}

CalcValue* RecallLSystem(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CalcValue* m = StateMatrix(entry);
  if (ValueIsError(m) || count <= 0) return m;
  ValueAddRef(m);
  CalcValue* element = MatrixGetIndexed(m, args, count);
  if (!ValueIsError(element)) ValueAddRef(element);
  ValueRelease(m);
  if (!ValueIsError(element)) ValueDecRef(element);
  return element;
}

CalcValue* StoreLSystem(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  CAppInstance* app = AppOfEntry(entry);
  if (!app) return MakeError(ERROR_INVALID_INPUT);
  if (count <= 0) {
    // Checked before the block is taken for writing, so that a refusal changes nothing.
    if (!value || ValueTypeOf(value) != VALUE_MATRIX || MatrixIsComplex(value) || AsMatrix(value)->shape != 2)
      return MakeError(ERROR_INVALID_INPUT);
    const MatrixValue* v = AsMatrix(value);
    if (!((v->rows == 2 && v->columns == 3) || (v->rows == 3 && v->columns == 4))) return MakeError(ERROR_INVALID_INPUT);
    void* state = CAppInstance::StateForWrite(app);
    if (!state) return MakeError(ERROR_INSUFFICIENT_MEMORY);
    WriteMatrixToLinearSystem(state, value);
    return value;
  }
  // An element: stored into a copy through the engine's element store, the copy written back
  // when it still has one of the two sizes.
  CalcValue* copy = StateMatrix(entry);
  if (ValueIsError(copy)) return copy;
  CalcValue* slot = nullptr;
  AssignValueRef(&slot, copy);
  CalcValue* stored = StoreIndexed(&slot, value, args, count);
  CalcValue* result = stored;
  if (!ValueIsError(stored)) {
    void* state = CAppInstance::StateForWrite(app);
    if (!state)
      result = MakeError(ERROR_INSUFFICIENT_MEMORY);
    else if (!WriteMatrixToLinearSystem(state, slot))
      result = MakeError(ERROR_INVALID_INPUT);
  }
  // The stored value outlives the copy: the caller gets it, not a part of the copy.
  if (result == stored && !ValueIsError(stored)) ValueAddRef(stored);
  ValueSlotRelease(&slot);
  if (result == stored && !ValueIsError(stored)) ValueDecRef(stored);
  return result;
}

CalcValue* RecallLSolution(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CalcValue* m = StateMatrix(entry);
  if (ValueIsError(m)) return m;
  const uint32_t n = AsMatrix(m)->rows;
  BcdReal out[LINEAR_SYSTEM_MAX_ENTRIES];
  const int code = SolveLinearSystem(m, out, 0);
  ValueDestroyIfUnused(m);
  if (CalcValue* failure = SolveFailure(code)) return failure;
  if (count <= 0) return SolutionVector(out, n);
  int32_t i = 0;
  if (!args[0] || !ObjectToInt(args[0], &i, false) || i < 1 || uint32_t(i) > n) return MakeError(ERROR_INVALID_INPUT);
  return BcdToObject(&out[i - 1], 0, 0);
}

const CommandEntry LINEAR_SOLVER_NUMERIC_ENTRIES[2] = {
    Entry(u"LSystem", RecallLSystem, StoreLSystem, 0, 2),
    Entry(u"LSolution", RecallLSolution, nullptr, 0, 1),
};

const CommandEntry LINEAR_SOLVER_COMMAND_ENTRIES[3] = {
    Entry(u"Solve2x2", LinearSolverCommand, nullptr, 6, 6),
    Entry(u"Solve3x3", LinearSolverCommand, nullptr, 12, 12),
    Entry(u"LinSolve", LinearSolverCommand, nullptr, 1, 1),
};
