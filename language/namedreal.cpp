/*
 * Wraps a real in a temporary value, stores it under the name and drops its own reference
 * afterwards.
 */
#include "language/namedreal.h"

#include "core/calcstate.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "numbers/vars.h"

void StoreNamedReal(const char16_t* name, const BcdReal& x) {
  if (!gCalcState || !name) return;
  CalcValue* value = BcdToObject(&x, 0, 1);
  if (!value) return;
  ValueAddRef(value);
  StoreUserVariable(gCalcState, name, value);
  ValueRelease(value);
}
