// Indexed element access: L(i) reads item i of a list, M(i,j) an element of a matrix, and the
// same forms on the left of an assignment store into the element. Every kind of variable (locals,
// program variables, the home lists and matrices, app lists) uses these, so a variable that holds
// a list goes on holding a list and one that holds a matrix a matrix.
#pragma once

#include <cstdint>

#include "language/cmds/commandentry.h"
#include "numbers/values.h"

// Indices are the evaluated call arguments; a usable one lies in −65536 … 65536.
constexpr int64_t INDEX_LIMIT = 65536;
// Growing a matrix by more rows × more columns than this at once is refused.
constexpr uint64_t MATRIX_GROWTH_LIMIT = 512;

// ---- Reading ----
// A list or a matrix read at the indices; no index gives the value itself; another kind of value
// with indices error 24.
CalcValue* GetIndexed(CalcValue* value, CalcValue* const* indices, int32_t count);
CalcValue* ListGetIndexed(CalcValue* list, CalcValue* const* indices, int32_t count);
// One index: element of a vector, row i (i > 0) or column −i (i < 0) of a matrix as a new vector;
// two: element (i, j) of a matrix (error 45 on a vector).
CalcValue* MatrixGetIndexed(CalcValue* matrix, CalcValue* const* indices, int32_t count);

// ---- Storing ----
// Into the value held by slot; the result is the stored value or an error (the slot keeps what
// the steps before the failing one made of it).
CalcValue* StoreIndexed(CalcValue** slot, CalcValue* value, CalcValue* const* indices, int32_t count);
// Index 0 means one past the last item; a list grows with zeros up to an index past its end.
// Without index the slot takes value as a list.
CalcValue* ListStoreIndexed(CalcValue** slot, CalcValue* value, CalcValue* const* indices, int32_t count);
// A number at (i, j) (or at i of a vector), a row (i > 0) or a column (i < 0) from a vector; the
// matrix grows to include the place. Without index the slot takes value as a matrix.
CalcValue* ConvertMatrixListValue(CalcValue** slot, CalcValue* value, CalcValue* const* indices, int32_t count);
// A new list: list with n items of the constant 0 inserted before item at (1-based; 0: at the end).
CalcValue* ListInsertZeros(CalcValue* list, int32_t at, int32_t n);

// ---- Variable entries ----
// Locals: the entry's owner is the address of the value slot (in the local group of a block).
CalcValue* LocalVarRun(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* LocalVarStore(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
// Program variables: the entry's owner is the program record, its parameter the variable's index.
CalcValue* ProgramVarRun(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* ProgramVarStore(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);
