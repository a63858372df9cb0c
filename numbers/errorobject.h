// Error values: type 5, the code in byte 3 and a level word. One constant per code is shared by
// everyone; only interrupt objects that carry a loop level are allocated.
#pragma once

#include <cstdint>

#include "numbers/values.h"

struct ErrorObject {
  CalcValue head;  // byte 3: the code, 0 … 66
  int32_t level;   // loops to leave (negative) or to skip to (positive) for code 65, else 0
};
static_assert(sizeof(ErrorObject) == 8);

constexpr uint32_t ERROR_MESSAGE_BASE = 647;  // text id of code n is 647 + n
constexpr uint8_t ERROR_CODE_COUNT = 67;

// The codes the value layer hands out itself.
enum ErrorCode : uint8_t {
  ERROR_INVALID_INPUT = 24,
  ERROR_INSUFFICIENT_MEMORY = 38,
  ERROR_BAD_ARGUMENT_TYPE = 47,
  ERROR_INVALID_OBJECT = 55,
  ERROR_UNDEFINED_RESULT = 56,
  ERROR_INVALID_DIMENSION = 57,
  ERROR_INTERRUPTED = 65,
};

// The shared constant error value of code (0 … 66; any other code gives the one of 24). Constants
// carry count 1 and no heap flag: reference operations leave them alone.
CalcValue* ErrorConstant(uint8_t code);

inline bool ValueIsError(const CalcValue* v) { return (v->typeByte & VALUE_TYPE_MASK) == VALUE_ERROR; }
inline uint8_t ErrorCodeOf(const CalcValue* v) { return v->count; }
