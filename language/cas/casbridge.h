// The CAS bridge: calculator values evaluated by the CAS library and converted back, the CAS
// settings copied from the calculator, the CAS-side parts of some commands, and the CAS state kept
// across power cycles. No CAS library type appears here; the library is reached only from the
// bridge's own sources. Everything here runs on the CAS thread (the firmware's main thread, see
// CasClaimCurrentThread); from any other thread it refuses (error 24, or nothing done), except the
// interrupt.
#pragma once

#include <cstdint>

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
// CAS text parsed and evaluated; keepCasForm keeps results with no exact calculator form as
// type-14 values (the CAS entry line's form).
CalcValue* CasEvaluateText(const char16_t* text, bool keepCasForm);
// A value converted to the CAS and straight back, unevaluated.
CalcValue* CasConvertThrough(const CalcValue* value, bool keepCasForm);

// ---- CAS names ----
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

// ---- Commands ----
// The CAS step of ∫ on an expression whose app functions are expanded: the answer (a real), an
// error value to return (24 for a result of no usable form, 65 for an interrupt), or null when the
// integral must be computed numerically.
CalcValue* CasDefiniteIntegral(const CalcValue* expression, const CalcValue* variable, const CalcValue* lower,
                               const CalcValue* upper);
// The CAS library's binomial and Poisson inverse distributions on real arguments.
CalcValue* CasBinomialIcdf(const BcdReal* n, const BcdReal* p, const BcdReal* q);
CalcValue* CasPoissonIcdf(const BcdReal* lambda, const BcdReal* p);
// The rank and the reduced row echelon form of a matrix value, through the CAS.
CalcValue* CasMatrixRank(const CalcValue* matrix);
// RREF: parts below the threshold (when there is one) become 0, and near-integers are cleaned
// before the 12-digit packing.
CalcValue* CasMatrixRref(const CalcValue* matrix, bool hasThreshold, int32_t threshold);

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
// The CAS history and set-up list from and to "cas.settings".
void LoadCasSettingsOnce(CalcState* core);
void SaveCasSettings(CalcState* core);
// The ON key: asks a running CAS evaluation to stop (any thread).
void CasRequestInterrupt();
// True when the library's interrupt flags are both clear.
bool CasInterruptClear();
// Installs the bridge's services into the value stream, the printer, start-up and exam mode again
// (linking the bridge installs them once).
void InstallCasBridge();
