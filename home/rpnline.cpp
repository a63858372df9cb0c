/*
 * Runs a line of RPN text on a private stack and answers a copy of the value left on top.
 * EvaluateRpnLine parses the text and sends each item either to RpnCallItem, which lets
 * RpnApplyNode take arguments from the stack, or to RpnPushItem. The first failed call ends the
 * run.
 */
#include "home/rpnline.h"

#include "core/calcstate.h"
#include "home/commandline.h"
#include "home/homeerrorbox.h"
#include "language/errors.h"
#include "language/interpreter/interpreter.h"
#include "language/parser/parser.h"
#include "numbers/containers.h"
#include "numbers/errorobject.h"
#include "numbers/values.h"

namespace HomeScreen {

RpnWorkingStack::~RpnWorkingStack() { Clear(); }

CalcValue* RpnWorkingStack::Level(int32_t index) {
  if (index < 0 || index >= Depth()) return nullptr;
  // Index 0 is the back: with three values, index 0 reads values_[2] and index 2 reads values_[0].
  return values_[values_.size() - 1 - size_t(index)];
}

void RpnWorkingStack::DropLevel1() {
  if (values_.empty()) return;
  CalcValue* v = values_.back();
  // Popped before the release, so the vector never holds a released value.
  values_.pop_back();
  ValueRelease(v);
}

void RpnWorkingStack::Push(CalcValue* value) {
  if (!value) return;
  ValueAddRef(value);
  values_.push_back(value);
}

void RpnWorkingStack::Clear() {
  while (!values_.empty()) DropLevel1();
}

void RpnPushItem(RpnWorkingStack& stack, CalcValue* item) {
  if (!item) return;
  CalcValue* result = EvaluateObject(item);
  if (!result) return;
  stack.Push(result);
  // Evaluation can answer the item itself, which belongs to the parsed line; only a different
  // result is given up here, after the stack took its reference.
  if (result != item) ValueDestroyIfUnused(result);
}

int32_t RpnCallItem(CalcState* core, RpnWorkingStack& stack, CalcValue* item) {
  CalcValue* result = nullptr;
  switch (RpnApplyNode(core, stack, item, &result)) {
    case RpnApplyOutcome::Refused:
      ShowErrorCode(ERROR_BAD_ARGUMENT_COUNT);
      return 0;
    case RpnApplyOutcome::Failed:
      ShowValueError(result);
      if (result && result != item) ValueDestroyIfUnused(result);
      return 0;
    case RpnApplyOutcome::Done:
      stack.Push(result);
      if (result && result != item) ValueDestroyIfUnused(result);
      return 1;
  }
  return 0;
}

CalcValue* EvaluateRpnLine(CalcState* core, const char16_t* text) {
  if (!text) return nullptr;
  // An empty line has no items: no result, and no message.
  const char16_t* first = text;
  while (*first == u' ') ++first;
  if (!*first) return nullptr;
  const char16_t* at = nullptr;
  CalcValue* parsed = ParseText(text, &at, nullptr, nullptr, nullptr, PARSE_RPN);
  // A set error position is the sign of a parse failure; parsed then carries the error to show.
  if (at) {
    ShowValueError(parsed);
    if (parsed) ValueDestroyIfUnused(parsed);
    if (core && core->entryLine) core->entryLine->SetEditLineCursor(int32_t(at - text));
    return nullptr;
  }
  if (!parsed) return nullptr;
  // The line holds its items until it has run, whatever their outcome; released once, here.
  ValueAddRef(parsed);
  RpnWorkingStack stack;
  int32_t ok = 1;
  auto run = [&](CalcValue* item) {
    if (item && ValueTypeOf(item) == VALUE_CALL)
      ok = RpnCallItem(core, stack, item);
    else
      RpnPushItem(stack, item);
  };
  if (ValueTypeOf(parsed) == VALUE_BLOCK) {
    ListValue* items = AsList(parsed);
    // Stops at the first failed call, so later items are not evaluated.
    for (uint32_t i = 0; i < items->itemCount && ok; ++i) run(items->items[i]);
  } else {
    run(parsed);
  }
  // A line that consumed everything (or held nothing) has no result, as a failed call.
  CalcValue* result = ok && stack.Depth() > 0 ? ValueCopy(stack.Level(0)) : nullptr;
  // The result was copied above, so the stack and the line can be released before it is returned.
  stack.Clear();
  ValueRelease(parsed);
  return result;
}

}  // namespace HomeScreen
