/*
 * Turns text into values and reals in up to three steps: parse, evaluate, convert. ParseEntry
 * reports syntax errors itself and still returns the error value, so its callers pass that on
 * without a second message, while evaluation errors are shown by the function that meets them. The
 * real-valued variants all finish in TakeReal, which releases the value and leaves a defined real
 * even on failure.
 */
#include "core/entry/entryevaluation.h"

#include <cstring>

#include "core/calcstate.h"
#include "core/entry/entrylinks.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace {

const char16_t* EntryText() {
  const char16_t* text = GetEntryLinks().text ? GetEntryLinks().text() : nullptr;
  return text ? text : u"";
}

// The entry text parsed; a syntax error moves the cursor to it and shows its message.
CalcValue* ParseEntry(const char16_t* text) {
  const char16_t* errorAt = nullptr;
  CalcValue* parsed = ParseText(text, &errorAt, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
  if (!ValueIsError(parsed)) return parsed;
  // The parser's pointer lies inside text, so the difference is the cursor position in UTF-16
  // units.
  if (errorAt && GetEntryLinks().setCursor) GetEntryLinks().setCursor(int32_t(errorAt - text));
  ShowError(ErrorCodeOf(parsed));
  return parsed;
}

// v's real, the value destroyed unless someone holds it; false when it does not convert.
bool TakeReal(CalcValue* v, BcdReal* out) {
  bool ok = v && !ValueIsError(v) && ObjectToBcd(v, out);
  if (v) ValueDestroyIfUnused(v);
  // Overwrites whatever a failed conversion may have left in out.
  if (!ok) StoreUndefinedReal(out);
  return ok;
}

}  // namespace

void StoreUndefinedReal(BcdReal* out) { std::memset(out, 0, sizeof *out); }

CalcValue* CalcState::EvaluateEditLine(CalcState* core, int32_t push) {
  CalcValue* parsed = ParseEntry(EntryText());
  if (ValueIsError(parsed)) return parsed;
  CalcValue* result = EvaluateReleasing(parsed);
  if (ValueIsError(result)) ShowError(ErrorCodeOf(result));
  else if (push) PushRecentText(core);
  return result;
}

CalcValue* EvaluateEditLineList(CalcState* core, int32_t push) {
  CalcValue* parsed = ParseEntry(EntryText());
  if (ValueIsError(parsed)) return parsed;
  // Pushed before any item runs, so the text is remembered even when a statement fails.
  if (push) CalcState::PushRecentText(core);
  if (ValueTypeOf(parsed) != VALUE_BLOCK) return parsed;
  auto* block = reinterpret_cast<ListValue*>(parsed);
  // This reference keeps the block and its items alive while statements are evaluated.
  ValueAddRef(parsed);
  CalcValue* result = nullptr;
  int32_t count = block->itemCount;
  // Stops short of the last item: of 3 items, 0 and 1 are evaluated and item 2 is returned. An
  // error becomes the result and ends the loop.
  for (int32_t i = 0; i + 1 < count && !result; ++i) {
    CalcValue* v = EvaluateObject(block->items[i]);
    if (ValueIsError(v)) {
      ShowError(ErrorCodeOf(v));
      result = v;
    } else {
      ValueDestroyIfUnused(v);
    }
  }
  if (!result) {
    // A block without items yields the empty value.
    result = count > 0 ? block->items[count - 1] : EmptyValue();
    if (ValueIsError(result)) ShowError(ErrorCodeOf(result));
  }
  // The result may be an item of the block: it is held across the block's release.
  ValueAddRef(result);
  ValueRelease(parsed);
  // Gives up the hold without destroying the value, which goes to the caller.
  ValueDecRef(result);
  return result;
}

int32_t EvaluateEditLineToReal(BcdReal* out, CalcState* core, int32_t push) {
  // Called without push, so the text is remembered only once a real has been obtained. An error's
  // message has already been shown by then.
  CalcValue* v = CalcState::EvaluateEditLine(core, 0);
  if (ValueIsError(v)) {
    ValueDestroyIfUnused(v);
    StoreUndefinedReal(out);
    return 0;
  }
  // The result is evaluated once more before conversion; an error from this second pass shows as
  // invalid input, not with its own message.
  if (!TakeReal(EvaluateReleasing(v), out)) {
    ShowError(ERROR_INVALID_INPUT);
    return 0;
  }
  if (push) CalcState::PushRecentText(core);
  return 1;
}

int32_t EvaluateRpnEntryToReal(BcdReal* out) {
  // Stored first so that each early return leaves a defined real.
  StoreUndefinedReal(out);
  if (!gCalcState || !CalcState::IsRpnEntryActive(gCalcState) || !GetEntryLinks().takeRpnEntry) return 0;
  CalcValue* entry = GetEntryLinks().takeRpnEntry();
  if (!entry) return 0;
  if (ValueIsError(entry)) {
    ValueDestroyIfUnused(entry);
    return 0;
  }
  if (!TakeReal(EvaluateReleasing(entry), out)) {
    ShowError(ERROR_INVALID_INPUT);
    return 0;
  }
  return 1;
}

int32_t EvaluateTextToReal(BcdReal* out, CalcState*, const char16_t* text) {
  // A null text takes the failure path of TakeReal and returns 0.
  return TakeReal(text ? ParseAndEvaluate(text) : nullptr, out) ? 1 : 0;
}

int32_t SetFromText(const ValueSetter& setter, const char16_t* text) {
  // A null return means success; otherwise the error value is released here, unseen by the caller.
  CalcValue* error = ParseTextInto(setter, text);
  if (!error) return 1;
  ValueDestroyIfUnused(error);
  return 0;
}
