// Matrix commands: constructors, the numeric functions over the matrix engine, and the editing
// commands that change a matrix held in a variable.
#pragma once

#include "language/cmds/commandentry.h"

// The shared start and end of the commands that change a matrix named by their unevaluated
// argument 1 (continuation protocol, phase byte 0, 1, 2).
// Initial call: false, *out a continuation for argument 1. Next call: true with *out the
// evaluated matrix, or false with error 24 when it is none. Later calls: false, *out the result
// of the store.
bool EvaluateMatrixArgument(CalcValue** args, int32_t count, CalcValue** out);
// The new matrix as the command's result: itself when argument 1 was a matrix value, otherwise a
// continuation that stores it into argument 1 through := (the store's result becomes the result).
CalcValue* StoreMatrixBack(CalcValue** args, int32_t count, CalcValue* matrix);

CalcValue* RunCross(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDet(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDot(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunIdenMat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMakeMat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRank(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunRref(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTrace(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunTrn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAddCol(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunAddRow(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDelCol(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDelRow(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEditMat(const CommandEntry* entry, CalcValue** args, int32_t count);
// The matrix editor run modally on home matrix slot k (M1-M9 slots 0-8, M0 slot 9); the home
// screen installs it. Without one EDITMAT only answers the variable's value.
using MatrixEditorOpener = void (*)(int32_t slot);
void InstallMatrixEditorOpener(MatrixEditorOpener opener);
CalcValue* RunRedim(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunScale(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunScaleAdd(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSwapCol(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSwapRow(const CommandEntry* entry, CalcValue** args, int32_t count);
