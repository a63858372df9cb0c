/*
 * Maps error codes and numeric status values to the objects and texts shown to the user. MakeError
 * decides between the shared constant and an own object, and BcdResultToValue goes through it for
 * failing statuses.
 */
#include "language/errors.h"

#include "core/langtext.h"
#include "core/startup/startupservices.h"
#include "numbers/valueconversions.h"

CalcValue* MakeError(uint8_t code) {
  if (code != ERROR_INTERRUPTED) return ErrorConstant(code);
  // BREAK and CONTINUE write their level into the object, so it cannot be the shared one.
  auto* error = static_cast<ErrorObject*>(ValueAlloc(sizeof(ErrorObject)));
  if (!error) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  ValueInitHeader(&error->head, VALUE_ERROR);
  error->head.count = ERROR_INTERRUPTED;
  error->level = 0;
  return &error->head;
}

CalcValue* BcdResultToValue(int status, const BcdReal* x) {
  if (status == 0 || status == 1) return BcdToObject(x, 0, 0);
  // The range is tested before the narrowing cast, which would turn a status of 300 into 44,
  // another error.
  if (status < 0 || status >= ERROR_CODE_COUNT) return ErrorConstant(ERROR_INVALID_INPUT);
  return MakeError(static_cast<uint8_t>(status));
}

const char16_t* ErrorMessage(uint8_t code) {
  if (code >= ERROR_CODE_COUNT) return nullptr;
  return GetLangString(LANG_ERROR_MESSAGE_BASE + code);
}

void ShowError(uint8_t code) {
  const char16_t* message = ErrorMessage(code);
  if (message && Startup().showTextMessageBox) Startup().showTextMessageBox(message);
}
