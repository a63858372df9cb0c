// A shared, reference-counted slot for one value, used when list entries are compared: it starts
// out holding the shared value 0 and releases what it holds when the last reference goes.
#pragma once

#include "core/refcount.h"
#include "numbers/values.h"

class ValueHolder : public CRefCount {
 public:
  ValueHolder();
  ~ValueHolder() override;
  // Takes over the caller's reference to value; the one held before is released.
  void Set(CalcValue* value);
  CalcValue* value() const { return value_; }

 private:
  CalcValue* value_;
};
