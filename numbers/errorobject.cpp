/*
 * Fills the whole table of error values on the first request, then hands out pointers into it, so
 * callers share entries.
 */
#include "numbers/errorobject.h"

namespace {

struct ErrorTable {
  ErrorObject entries[ERROR_CODE_COUNT];
  ErrorTable() {
    for (uint8_t code = 0; code < ERROR_CODE_COUNT; ++code) entries[code] = {{1, VALUE_ERROR, code}, 0};
  }
};

ErrorTable& Errors() {
  static ErrorTable table;
  return table;
}

}  // namespace

CalcValue* ErrorConstant(uint8_t code) {
  if (code >= ERROR_CODE_COUNT) code = ERROR_INVALID_INPUT;
  return &Errors().entries[code].head;
}
