// What the views that take numbers or expressions do with the entry line's text: parse it, put the
// cursor on a syntax error, evaluate it, show an error value's message and remember the text among
// the recent entries. CalcState::EvaluateEditLine and CalcState::PushRecentText are the core
// object's own (core/calcstate.h).
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/valuetree.h"

class CalcState;
struct CalcValue;

// The text as a sequence of expressions; a syntax error as for EvaluateEditLine. With push the text
// goes to the recent entries at once. A single expression comes back as parsed; of a statement
// block every item but the last is evaluated, the earliest error shown and returned; otherwise the
// last item, unevaluated (its message shown when it is an error). The caller owns the result.
CalcValue* EvaluateEditLineList(CalcState* core, int32_t push);
// The entry line as a real: 1 with the real (the text pushed with push); 0 with the undefined real,
// after "Error: Invalid input" when a result did not convert.
int32_t EvaluateEditLineToReal(BcdReal* out, CalcState* core, int32_t push);
// The RPN entry of the entry line, evaluated, as a real. No entry (outside RPN entry) or an error
// entry gives the undefined real silently; a result that does not convert shows "Error: Invalid
// input". Nothing is pushed. 1 when a real was stored.
int32_t EvaluateRpnEntryToReal(BcdReal* out);
// A text parsed and evaluated as a real, the undefined real when it is none; no message.
int32_t EvaluateTextToReal(BcdReal* out, CalcState* core, const char16_t* text);
// 1 when the text's parsed value was handed to the setter and accepted; else 0.
int32_t SetFromText(const ValueSetter& setter, const char16_t* text);

// Sixteen zero bytes: the undefined real of the views.
void StoreUndefinedReal(BcdReal* out);
