/*
 * Recalls and stores the home variables kept in gCalcState, with the entry's parameter word
 * choosing which one. Letters and complex variables go through recall and store functions, while
 * lists and matrices are reached by the address of their slot, which is also what an indexed store
 * works on. Static initialisation of this code installs the callbacks through which the value
 * layer reaches the command language.
 */
#include "language/cmds/handlers_variables.h"

#include "core/calcstate.h"
#include "language/cmds/commandtable.h"
#include "language/errors.h"
#include "language/indexed/indexed.h"
#include "language/interpreter/evalcontext.h"
#include "language/operators/operators.h"
#include "numbers/vars.h"

namespace {

const CommandEntry* FindReservedName(const char16_t* name) { return FindCommandEntry(name, CommandTable()); }

// The value layer's variables reach the command table, the value comparison and the letter
// variables' run handler through these; any program that links the command table installs them.
struct InstallVariableServices {
  InstallVariableServices() {
    VariableLanguageServices s{FindReservedName, ValueCompare, RecallLetterVariable};
    SetVariableLanguageServices(&s);
    AddVariableMemorySource();
  }
};
// Its constructor runs during static initialisation, so no explicit call is needed. Static
// initialisers in other source files must not count on the services, because the order between
// source files is unspecified.
const InstallVariableServices g_installVariableServices;

// Turns the null of a variable without a value into an error value, so the recall handlers built
// on it do not return null.
CalcValue* Held(CalcValue* v) { return v ? v : MakeError(ERROR_INVALID_INPUT); }

}  // namespace

CalcValue* RecallLetterVariable(const CommandEntry* entry, CalcValue**, int32_t) {
  return Held(RecallLetterValue(gCalcState, entry->parameter));
}

CalcValue* RecallComplexVariable(const CommandEntry* entry, CalcValue**, int32_t) {
  return Held(RecallComplexValue(gCalcState, entry->parameter));
}

CalcValue* RecallListVariable(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CalcValue** slot = GetHomeListSlot(gCalcState, entry->parameter);
  // Two cases end here: the parameter has no slot, or the slot exists but holds nothing.
  if (!slot || !*slot) return MakeError(ERROR_INVALID_INPUT);
  return GetIndexed(*slot, args, count);
}

CalcValue* RecallMatrixVariable(const CommandEntry* entry, CalcValue** args, int32_t count) {
  CalcValue** slot = GetHomeMatrixSlot(gCalcState, entry->parameter);
  if (!slot || !*slot) return MakeError(ERROR_INVALID_INPUT);
  return GetIndexed(*slot, args, count);
}

CalcValue* RecallGraphicVariable(const CommandEntry*, CalcValue** args, int32_t count) {
  // args is tested first because the context is found from the slot array and its count.
  CEvalContext* context = args ? HandlerContext(args, count) : nullptr;
  if (!context || !context->topFrame) return MakeError(ERROR_INVALID_INPUT);
  return FrameObject(context->topFrame);
}

CalcValue* StoreLetterVariable(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreLetterValue(gCalcState, entry->parameter, value);
}

CalcValue* StoreComplexVariable(const CommandEntry* entry, CalcValue* value, CalcValue**, int32_t) {
  return StoreComplexValue(gCalcState, entry->parameter, value);
}

CalcValue* StoreListVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  CalcValue** slot = GetHomeListSlot(gCalcState, entry->parameter);
  // Unlike a recall, a store accepts an empty slot, since the store may be what fills it; a
  // missing slot is the error here.
  if (!slot) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* result = ListStoreIndexed(slot, value, args, count);
  // A changed list is written to its file at the next power-down.
  if (!ValueIsError(result)) CalcState::MarkListChanged(gCalcState, entry->parameter);
  return result;
}

CalcValue* StoreMatrixVariable(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  CalcValue** slot = GetHomeMatrixSlot(gCalcState, entry->parameter);
  if (!slot) return MakeError(ERROR_INVALID_INPUT);
  CalcValue* result = ConvertMatrixListValue(slot, value, args, count);
  // The mark has to wait for the result: a failed store leaves the matrix unmarked.
  if (!ValueIsError(result)) CalcState::MarkMatrixChanged(gCalcState, entry->parameter);
  return result;
}
