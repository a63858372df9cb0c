/*
 * Connects the names of the home settings, the time, the date and the last answer to the code that
 * reads and writes them. Reading goes through the Run handlers and assignment through the Store
 * handlers, which take the new value as an extra parameter ahead of the arguments. Settings and
 * the answer live in the global gCalcState, while time and date are reached without it. No handler
 * here checks a value or looks at its entry, arguments or count; the outcome of the called
 * function is returned as it is.
 */
#include "language/cmds/handlers_settings.h"

#include "numbers/timecalc.h"

#include "core/calcstate.h"
#include "language/errors.h"
#include "numbers/settingsvars.h"

namespace {

// Reads gCalcState at the moment of the call, so nothing is cached between two reads of a setting.
CalcValue* Run(HomeSetting s) { return RunHomeSettingVariable(gCalcState, s); }
// Any refusal of an unsuitable value comes from StoreHomeSettingVariable and reaches the caller as
// the return value.
CalcValue* Store(HomeSetting s, CalcValue* v) { return StoreHomeSettingVariable(gCalcState, s, v); }

}  // namespace

// Each reader has a Store partner below that must name the same HomeSetting; otherwise a variable
// would read one setting and write another.
CalcValue* RunHAngle(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Angle); }
CalcValue* RunHDigits(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Digits); }
CalcValue* RunHFormat(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Format); }
CalcValue* RunHComplex(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Complex); }
CalcValue* RunEntry(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Entry); }
CalcValue* RunBase(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Base); }
CalcValue* RunBits(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Bits); }
CalcValue* RunSigned(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Signed); }
CalcValue* RunLanguage(const CommandEntry*, CalcValue**, int32_t) { return Run(HomeSetting::Language); }
CalcValue* RunTimeVariable(const CommandEntry*, CalcValue**, int32_t) { return RecallTime(); }
CalcValue* RunDateVariable(const CommandEntry*, CalcValue**, int32_t) { return RecallDate(); }
// The last answer isn't a HomeSetting and has its own pair of functions, though it too is kept
// through gCalcState.
CalcValue* RunAns(const CommandEntry*, CalcValue**, int32_t) { return RunAnsVariable(gCalcState); }

CalcValue* StoreHAngle(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Angle, v); }
CalcValue* StoreHDigits(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Digits, v); }
CalcValue* StoreHFormat(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Format, v); }
CalcValue* StoreHComplex(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Complex, v); }
CalcValue* StoreEntry(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Entry, v); }
CalcValue* StoreBase(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Base, v); }
CalcValue* StoreBits(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Bits, v); }
CalcValue* StoreSigned(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Signed, v); }
CalcValue* StoreLanguage(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return Store(HomeSetting::Language, v); }
CalcValue* StoreTimeVariable(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return StoreTime(v); }
CalcValue* StoreDateVariable(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return StoreDate(v); }
CalcValue* StoreAns(const CommandEntry*, CalcValue* v, CalcValue**, int32_t) { return StoreAnsVariable(gCalcState, v); }
