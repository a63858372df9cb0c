// Calculator values for the equation-writer tests: literals through the language's parser, and
// call trees built as evaluation builds them (no "(" nodes). Every value made here is held by the
// pool and released when the pool goes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "numbers/values.h"

namespace eqwtest {

class ValuePool {
 public:
  ValuePool() = default;
  ValuePool(const ValuePool&) = delete;
  ValuePool& operator=(const ValuePool&) = delete;
  ~ValuePool();

  // Holds v and answers it.
  CalcValue* Hold(CalcValue* v);
  // The parsed text (a literal, or a call tree with "(" nodes where the text has brackets).
  CalcValue* Parse(const char16_t* text);
  // The value of the parsed text, evaluated.
  CalcValue* Eval(const char16_t* text);
  // A call of the built-in entry of that number, or by name (no entry) for a name not in the table.
  CalcValue* Op(uint32_t entryNumber, std::initializer_list<CalcValue*> args);
  CalcValue* Named(const char16_t* name, std::initializer_list<CalcValue*> args);
  CalcValue* Name(const char16_t* text);
  CalcValue* List(std::initializer_list<CalcValue*> items, uint8_t flags = 0);
  CalcValue* Complex(const char16_t* re, const char16_t* im, uint8_t flags = 0);

 private:
  std::vector<CalcValue*> held_;
};

}  // namespace eqwtest
