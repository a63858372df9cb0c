// List commands: building, reading and reordering lists, and the ones that evaluate an
// expression for each item through continuations.
#pragma once

#include "language/cmds/commandentry.h"

CalcValue* RunConcat(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDeltaList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunMakeList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunProductList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunPos(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunReverse(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSize(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSumList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSort(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEditList(const CommandEntry* entry, CalcValue** args, int32_t count);
// The list editor run modally on home list slot k (L1-L9 slots 0-8, L0 slot 9); the home screen
// installs it. Without one EDITLIST only answers the variable's value.
using ListEditorOpener = void (*)(int32_t slot);
void InstallListEditorOpener(ListEditorOpener opener);
CalcValue* RunExecOn(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunEvalList(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunDim(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunSub(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* RunReplace(const CommandEntry* entry, CalcValue** args, int32_t count);

// EDITLIST and EDITMAT: argument 1 must be a home variable named by letter and one digit (else
// error 24); the command's value is the variable's value (a continuation reads it).
CalcValue* EditorVariableValue(CalcValue** args, int32_t count, char16_t letter);
// Before the editor has run: the home slot (digits 1-9 slots 0-8, 0 slot 9) of the argument when
// it names letter and a digit; −1 otherwise or once the editor has run.
int32_t EditorVariableSlot(CalcValue** args, int32_t count, char16_t letter);
