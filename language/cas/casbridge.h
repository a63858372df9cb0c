// The CAS bridge: calculator values evaluated by the CAS library and converted back, the CAS
// settings copied from the calculator, the CAS-side parts of some commands, and the CAS state kept
// across power cycles. No CAS library type appears here; the library is reached only from the
// bridge's own sources. Everything here runs on the CAS thread (the firmware's main thread, see
// CasClaimCurrentThread); from any other thread it refuses (error 24, or nothing done), except the
// interrupt.
#pragma once

#include <cstdint>

#include "core/homehistory.h"
#include "numbers/dcboperationsc.h"
#include "numbers/values.h"

class CalcState;
struct CommandEntry;

// ---- The CAS thread ----
// The calling thread becomes the CAS thread, the only one the CAS runs on. Start-up claims it on the
// firmware's thread before any other thread starts; never claimed, the first thread that makes a
// CAS context is taken.
void CasClaimCurrentThread();

// ---- Evaluation ----
// The CAS command's body: a string is parsed as CAS text (error 24 when it does not parse), any
// other value is converted; the result of the protected evaluation at level 25 comes back as a
// calculator value. An interrupt gives error 65.
CalcValue* CasEvaluateValue(const CalcValue* argument);
// CAS text parsed and evaluated, its print output going to the Terminal; keepCasForm keeps results
// with no exact calculator form as type-14 values (the CAS entry line's form).
CalcValue* CasEvaluateText(const char16_t* text, bool keepCasForm);
// Where CAS text failed to parse: the library's column of the offending token (the byte of the
// UTF-8 text, from 1; 0 when it names none) or the end of the text.
struct CasSyntaxError {
  int32_t column = 0;
  bool atEnd = false;
};
// CAS text parsed in the current context, unevaluated: 0 with *out a CAS value (type 14, count 0);
// else the error code (24 when it does not parse, with *error filled; 65 for an interrupt).
uint8_t CasParseToValue(const char16_t* text, CalcValue** out, CasSyntaxError* error);
// The CAS library's type code of a type-14 value's expression (what a parsed name is tested by);
// −1 for any other value.
int32_t CasValueKind(const CalcValue* value);
// A value converted to the CAS and straight back, unevaluated.
CalcValue* CasConvertThrough(const CalcValue* value, bool keepCasForm);

// ---- Expressions for the equation writer ----
// A type-14 value's expression as the CAS library prints it in casContext (null: no context), as
// new UTF-16 text (MemFree it); null for any other value or when printing fails.
char16_t* CasExpressionText(const CalcValue* value, void* casContext);
// A type-14 value's calculator value (count 0), or null when the expression has none.
CalcValue* CasExpressionToValue(const CalcValue* value);

// ---- CAS names ----
// 1 when the CAS library knows name as one of its upper-case spellings of a calculator command
// (its lower-case spelling names a CAS function); such names are typed in lower case in CAS mode.
int32_t CasIsUpperCaseCommandName(const char16_t* name);
// The interpreter's last name store: binds the name to a new run-time entry (the frame that uses
// it frees it) when the CAS has a function of that name or, with anyIdentifier, any identifier;
// without it only an identifier that holds a value in the CAS. 0 when nothing binds it (also while
// exam mode disables the CAS).
int CasBindName(const CalcValue* name, int32_t anyIdentifier, const CommandEntry** out);
// The handlers of those entries: the call of the CAS function or variable on the arguments
// (unevaluated; strings are CAS text, lists in braces are evaluated first), and a store into the
// CAS variable or, with indices, into its application to them.
CalcValue* CasNameRun(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* CasNameStore(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

// ---- Apps ----
struct CAppInstance;
// The app instance of that name (UTF-8) when it is an instance of app appIndex; without a name
// the current app when it is one; else null.
CAppInstance* CasFindApp(const char* appName, uint32_t appIndex);
// An app variable by name, looked up in the forward direction of the app's groups: with an app
// name in that app; without one, 2 when the name is an app's own name, else the current app, then
// every app that has its built-in name. 1 with the instance and the variable's value (a new value
// the caller owns), 2 with the instance, 0 when not found (both null).
int32_t ResolveAppVariable(const char16_t* appName, const char16_t* variableName, CalcValue** value,
                           CAppInstance** instance);

// ---- Commands ----
// The CAS step of ∫ on an expression whose app functions are expanded: the answer (a real), an
// error value to return (24 for a result of no usable form, 65 for an interrupt), or null when the
// integral must be computed numerically.
CalcValue* CasDefiniteIntegral(const CalcValue* expression, const CalcValue* variable, const CalcValue* lower,
                               const CalcValue* upper);
// The derivative of expression with respect to variable through the CAS (an error value when the
// CAS cannot give it); the graphing apps take derivatives in X and Y this way.
CalcValue* CasDerivative(const CalcValue* expression, const CalcValue* variable);
// On value slots: an error value in the expression slot is copied to the out slot, else the out
// slot receives the derivative. The out slot's old value is released.
void CasDerivativeSlot(CalcValue** out, CalcValue* const* expression, CalcValue* const* variable);
// The CAS library's binomial and Poisson inverse distributions on real arguments.
CalcValue* CasBinomialIcdf(const BcdReal* n, const BcdReal* p, const BcdReal* q);
CalcValue* CasPoissonIcdf(const BcdReal* lambda, const BcdReal* p);
// The rank and the reduced row echelon form of a matrix value, through the CAS.
CalcValue* CasMatrixRank(const CalcValue* matrix);
// RREF: parts below the threshold (when there is one) become 0, and near-integers are cleaned
// before the 12-digit packing.
CalcValue* CasMatrixRref(const CalcValue* matrix, bool hasThreshold, int32_t threshold);

// ---- Variable lists (the memory and variables menus) ----
constexpr int32_t VARIABLE_KIND_CAS = 1;     // a variable of the CAS context
constexpr int32_t VARIABLE_KIND_OTHER = -1;  // Ans, a user variable or a program's variable
constexpr uint32_t VARIABLE_LIST_GROWTH = 16;
struct VariableListEntry {
  char16_t* name;   // the list's own copy
  int32_t kind;     // the home variable's value type (0 real, 3 complex, 4 matrix, 6 list), or one above
  int32_t zero;
  void* value;      // CAS: the list's copy of the CAS value; otherwise the CalcValue* slot
  uint32_t size;    // bytes: the value's storage size, for a CAS value its archive size
  int32_t spare;    // −1
};
// The head {count, total size}, then the entries. The slots stay valid while no variable is
// created or removed; whoever holds the list frees it.
struct VariableList {
  uint32_t count;
  uint32_t totalSize;
  uint32_t capacity;
  VariableListEntry* entries;
};
// Every variable whose kind passes the filter (a value type among kinds, or with invert not among
// them): per kind the home variables (with withHome; digit families in the order 1…9, 0), Ans and
// the user variables whose value has that type, and unless skipPrograms the variables of every
// user program and of every app's program; then, with includeCas, the CAS variables (a CAS list
// counts as a list, any other CAS vector as a matrix, a CAS expression as type 14). Null when the
// heap is full.
VariableList* CasHomeVariable(int32_t kindCount, const int32_t* kinds, bool includeCas, bool skipPrograms,
                              bool invert = false, bool withHome = true);
// Appends a calculator variable (growing by 16), its size added to the total; false when the heap
// is full (the list is unchanged).
bool AddVariableListEntry(VariableList* list, const char16_t* name, int32_t kind, CalcValue** slot);
void FreeVariableList(VariableList* list);
// The type name of a CAS value (a variable list's copy) for the Memory Manager's rows: "Integer",
// "Real", "Complex", "Matrix" (polynomials, vectors and modular values), "List", "Function"
// (symbolic values and functions), "String", and "Other" for the rest and for null.
const char16_t* CasValueTypeName(const void* cas);
// Its language text identifier.
uint32_t CasValueTypeTextId(const void* cas);
// Entry n removed (its copies freed, its size taken off the total); later entries move up.
void VariableListRemove(VariableList* list, uint32_t n);

// ---- CAS vectors (the matrix editor's CAS objects) ----
// On CAS copies held as the variable lists hold them (VariableListEntry::value of kind 1). Every
// copy made here is the caller's and goes back through CasValueRelease.
// Elements of a CAS vector; −1 for any other value.
int32_t CasVectorCount(const void* cas);
// A copy of element i, or null outside the vector.
void* CasVectorElement(const void* cas, int32_t i);
// A copy without element i, or with the integer 0 inserted before element i (i = count appends).
void* CasVectorWithout(const void* cas, int32_t i);
void* CasVectorWithZero(const void* cas, int32_t i);
// A vector of count elements, copies of the given ones (null: the integer 0); matrix picks the
// matrix subtype, else a plain vector.
void* CasVectorBuild(int32_t count, const void* const* elements, bool matrix);
// Element i replaced by a copy of element (null: the integer 0); false outside the vector.
bool CasVectorSet(void* cas, int32_t i, const void* element);
void CasValueRelease(void* cas);
// The CAS printer's text of the value (MemFree it); null when printing fails.
char16_t* CasValueText(const void* cas);
// CAS text parsed and evaluated: a new copy, or null with the error code (24 with *error filled
// when the text does not parse, else the evaluation's code).
void* CasEvaluateToCopy(const char16_t* text, CasSyntaxError* error, uint8_t* code);
// The CAS variable of that name set to a copy of the value; false when the library refuses.
bool CasAssignVariable(const char16_t* name, const void* cas);

// The CAS variables for the program catalogue: groups[0] "Program" lists those whose value,
// evaluated, is a CAS program; groups[1] "All" lists every one. False with nothing allocated when
// the heap is full.
struct CasNameGroup {
  const char16_t* title;
  uint32_t count;
  char16_t** names;
};
bool CasProgramList(CasNameGroup groups[2]);
void FreeCasProgramList(CasNameGroup groups[2]);
// The CAS variable of that name removed from the context → 1; 0 when there is none.
int32_t CasVariableRemove(const char16_t* name);
// 1 when the CAS context has a variable of that name.
int32_t CasVariableExists(const char16_t* name);

// ---- Settings and state ----
// The angle, complex, digits and format settings in force for the current app into the CAS context.
void CopySettingsToCas(CalcState* core);
// The CAS setting variables: value −1 reads; any other value writes, then the settings are copied.
int32_t CasAngleVariable(int32_t value);    // HAngle + 1
int32_t CasFormatVariable(int32_t value);   // HFormat + 1
int32_t CasDigitsVariable(int32_t value);   // HDigits
int32_t CasComplexVariable(int32_t value);  // bit 0 of the flags word
// Every variable of the CAS context removed.
void CasPurgeVariables();
// Number of variables the CAS context holds.
uint32_t CasVariableCount();
// Bytes the CAS context's variables take: the sum of their archive sizes (the memory screen's row).
uint32_t CasVariablesStorageSize();
// The CAS history and set-up list from and to "cas.settings". A file that cannot be taken whole is
// renamed "cas.settings.bad" (what it held up to the fault is kept) and nothing escapes the call.
void LoadCasSettingsOnce(CalcState* core);
// Back to the start of a run: the next LoadCasSettingsOnce reads the file again and the CAS entry
// counter is unknown (tests).
void ForgetCasSettings();
void SaveCasSettings(CalcState* core);

// ---- The CAS history (index 0 the newest, at most 128 entries) ----
// A copy of the expression (a type-14 value; any other value is converted) becomes entry 0 with the
// id; a full history drops its oldest. A history not read yet is read from "cas.settings" first.
void CasHistoryPush(const CalcValue* expression, HistoryId id);
// kinds 2: the input and then the result, both under the next entry number; kinds 1: the result
// alone under the current number. Other kinds push nothing.
void CasHistoryAdd(const CalcValue* result, const CalcValue* input, int32_t kinds);
// Bytes: the size of "cas.settings" while the history is not read, else the sum of its entries'
// archive sizes. CasHistorySize is the memory screen's name for it.
uint32_t CasHistoryStorageSize();
uint32_t CasHistorySize();
// −1 until "cas.settings" has been read, else the entries in use.
int32_t CasHistoryCount();
// Entry i's id (0 outside the history) and its expression as a new type-14 value (null outside).
HistoryId CasHistoryIdAt(int32_t index);
CalcValue* CasHistoryEntry(int32_t index);

// The ON key: asks a running CAS evaluation to stop (any thread).
void CasRequestInterrupt();
// True when the library's interrupt flags are both clear.
bool CasInterruptClear();
// Installs the bridge's services into the value stream, the printer, start-up and exam mode again
// (linking the bridge installs them once).
void InstallCasBridge();

// ---- The CAS view's steps (on type-14 values; every new value has count 0) ----
// The library calls behind each step, named once: Approximate is what approx does, Exact what
// exact does, the minimum simplification the library's rational normal form, the full one its
// simplification.
enum class CasStep : uint8_t { Approximate, Exact, MinimumSimplify, FullSimplify };
// The expression evaluated with its print output going to the Terminal: 0 with *out, else the
// error code (24 for a library error, 65 after the ON key) and *out null.
uint8_t CasEvaluateToTerminal(const CalcValue* expression, CalcValue** out);
// The step applied to the expression and evaluated: 0 with *out, else the error code.
uint8_t CasApplyStep(const CalcValue* expression, CasStep step, CalcValue** out);
// The unevaluated call of the step's function on the expression (what the CAS view stores as the
// input of a step), null when it cannot be made.
CalcValue* CasStepCall(const CalcValue* expression, CasStep step);
// True when a floating number occurs anywhere inside the expression.
bool CasHoldsApproximate(const CalcValue* expression);
// Entry i removed (later entries move toward the newest): 1, or 0 when i is outside the history.
int32_t CasHistoryDelete(int32_t index);
// Every entry released and the count 0 (the counter goes on).
void CasHistoryClear();
// Entry i's id where the history keeps it (the list window keeps its scroll offset there); null
// outside the history.
HistoryId* CasHistoryIdRef(int32_t index);
