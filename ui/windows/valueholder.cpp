/*
 * Owns one reference; Set stores the new value before releasing the old.
 */
#include "ui/windows/valueholder.h"


ValueHolder::ValueHolder() : value_(EmptyValue()) {}

ValueHolder::~ValueHolder() { ValueRelease(value_); }

void ValueHolder::Set(CalcValue* value) {
  CalcValue* old = value_;
  value_ = value;
  ValueRelease(old);
}
