// The bridge's own view of the CAS library: included only by the bridge's sources, never by a
// header outside this folder. Every call into the library made through here is behind a firewall
// that turns an exception into the language's error value.
#pragma once

#include <giac/config.h>
#include <giac/giac.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/homehistory.h"
#include "language/cas/casbridge.h"
#include "numbers/values.h"

namespace casbridge {

// The context the core keeps (made on first use when the core has none yet).
giac::context* Context();

// Conversion state of one ObjectToGen or GenToObject.
struct CasConverter {
  int32_t state = 1;
  int32_t status = 0;  // 0 exact; 2 nothing convertible; 3 parts kept in CAS form or printed; 1 no memory
  bool keepCasForm = false;
  uint32_t depth = 0;
};

constexpr int32_t CONVERT_EXACT = 0;
constexpr int32_t CONVERT_NO_MEMORY = 1;
constexpr int32_t CONVERT_NONE = 2;
constexpr int32_t CONVERT_KEPT = 3;

// Calculator value to CAS value; on failure *out is the CAS integer 0 and the status 2.
bool ObjectToGen(giac::gen* out, const CalcValue* value, CasConverter* converter);
bool ObjectToGen(giac::gen* out, const CalcValue* value);
// CAS value to calculator value (count 0); the constant error 24 when nothing could be made.
CalcValue* GenToObject(const giac::gen& g, CasConverter* converter);
CalcValue* GenToObject(const giac::gen& g, bool keepCasForm);
// A type-14 value holding a copy of g.
CalcValue* WrapCasValue(const giac::gen& g);
// The expression a type-14 value holds.
const giac::gen& CasValueGen(const CasValue* value);
// The library's text of g in the current context, as new UTF-16 text (MemFree it); null when the
// heap is full.
char16_t* GenToText(const giac::gen& g);
// The library's printed text of g as UTF-8 (empty when the printer throws).
std::string GenToUtf8(const giac::gen& g);

// Bytes of the library's archive of g; 0 when it cannot be archived.
uint32_t GenArchiveSize(const giac::gen& g);

// Real of a CAS number (integer, double, big integer, multi-precision real), rounded to 12 digits.
bool GenToBcd(const giac::gen& g, BcdReal* out, bool round = true);
giac::gen BcdToGen(const BcdReal* x);

// The CAS function of that name, else the CAS identifier of that name; with onlyAssigned an
// identifier that holds no value in the context is not found.
bool CasLookupName(const char16_t* name, giac::gen* out, bool onlyAssigned);

// Text across the bridge: UTF-16 to UTF-8 and back (lenient, for names and CAS text).
std::string Utf8Text(const char16_t* text);
std::u16string WideText(const char* utf8);

// The CAS's access to the calculator's names by (app name or null, variable name), resolved as
// the calculator resolves them without the CAS: 1 with the value (arguments: null for none, else
// the CAS value or sequence the name is applied to), 0 when the name does not resolve, −1 when a
// value cannot be converted. The CAS keeps the name as its own unless the answer is 1.
int CasReadAppVariable(const char* appName, const char* variableName, const giac::gen* arguments, giac::gen* out);
// The value evaluated once, converted and assigned by the interpreter: 1, 0 or −1 as above.
int CasStoreAppVariable(const char* appName, const char* variableName, const giac::gen& value);
// The CAS variable an app works in: X for the Function app, T for the Parametric app, θ for the
// Polar app (by app index); null for every other app.
constexpr uint32_t FUNCTION_APP_INDEX = 0;
constexpr uint32_t PARAMETRIC_APP_INDEX = 5;
constexpr uint32_t POLAR_APP_INDEX = 6;
const char* AppVariableOf(uint32_t appIndex);
// Makes the library ask those two for the identifiers it evaluates and stores.
void InstallCalculatorNames();

// The CAS runs on the CAS thread only (CasClaimCurrentThread); calls from any other thread are refused.
bool OnCasThread();
// The CAS context's settings accessors installed for the "CAS Settings" screen.
void InstallContextSettings();

// For its lifetime the CAS's current independent variable follows the current app (X for Function,
// T for Parametric, θ for Polar); other apps leave it as it is.
class IndependentVariableScope {
 public:
  IndependentVariableScope();
  ~IndependentVariableScope();
  IndependentVariableScope(const IndependentVariableScope&) = delete;
  IndependentVariableScope& operator=(const IndependentVariableScope&) = delete;

 private:
  giac::gen* saved_ = nullptr;
};

// Protected evaluation at level 25 in the core's context: 0 with the result, or the error code
// (24 for a library error, 65 for an interrupt). Both interrupt flags are clear afterwards.
uint8_t ProtectedEval(const giac::gen& g, giac::gen* out, bool approximate = false);
// The same at another level (the Geometry app evaluates its assignments at level 1).
uint8_t ProtectedEvalAtLevel(const giac::gen& g, int level, bool approximate, giac::gen* out);
// The stream that hands the library's print output to the core's Terminal, made on first use;
// null off the CAS thread.
std::ostream* CasTerminalStream();
// The protected evaluation with the library's print output going to the core's Terminal, in the
// context and at the level given; the output is dropped again afterwards. 0 or the error code, as
// ProtectedEval.
uint8_t CasEvalToTerminal(giac::gen* result, const giac::gen& expression, int level, giac::context* ctx);
// Text parsed in the current context (the bridge's separators translated): 0, or the error code (24
// when it does not parse, 65 for an interrupt during the parse). Both interrupt flags are clear
// afterwards. With error, a parse that fails tells where (CasSyntaxError, casbridge.h).
uint8_t ParseCasText(const char16_t* text, giac::gen* out, CasSyntaxError* error = nullptr);
// The library's own message of the last evaluation that failed with it (its error value's text);
// empty when the last evaluation did not end that way.
const std::string& LastCasMessage();

// The CAS history kept in "cas.settings", newest first, and the CAS entry counter (never saved).
struct CasHistory {
  int32_t count = -1;  // −1 until "cas.settings" has been read
  std::vector<giac::gen> entries;
  std::vector<HistoryId> ids;
  int32_t counter = -1;  // −1 until first used
};
CasHistory& TheCasHistory();
// The ids of a history read back from its kind bits (true = result, index 0 the newest): inputs are
// numbered 1, 2, 3 … from the oldest, a result takes the number of the nearest older input (0 when
// none is older).
std::vector<HistoryId> CasHistoryIdsFromKinds(const std::vector<bool>& kinds);

}  // namespace casbridge
