// The function calls the text parser rebuilds as templates: the names, the argument counts each
// takes, and the nodes made from the arguments' rows.
#pragma once

#include <cstdint>
#include <vector>

class CEqw5Node;
struct EqwCursor;

enum CallTemplate : int32_t {
  CALL_NONE = 0,
  CALL_PIECEWISE,
  CALL_ABS,
  CALL_SQRT,
  CALL_FACTORIAL,
  CALL_INTEGRAL,
  CALL_LOGB,
  CALL_DERIVATIVE,
  CALL_LIMIT,
  CALL_SUM,
};

// CALL_NONE for any other name, or a listed one with another argument count.
CallTemplate CallTemplateOf(const char16_t* name, uint32_t length, int32_t arguments);
// Places what the call becomes at the cursor; the rows (one per argument, in order) are taken.
void PlaceCallTemplate(CallTemplate kind, std::vector<CEqw5Node*>* rows, EqwCursor* at);
