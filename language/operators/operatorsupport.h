// Helpers shared by the operator bodies.
#pragma once

#include <cstdint>

#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"

namespace operators {

// The operand pair key: right type × 256 + left type.
constexpr uint32_t Key(uint8_t left, uint8_t right) { return static_cast<uint32_t>(right) << 8 | left; }
inline uint32_t PairKey(const CalcValue* l, const CalcValue* r) { return Key(ValueTypeOf(l), ValueTypeOf(r)); }

inline bool IsNumber(const CalcValue* v) { return ValueTypeOf(v) == VALUE_REAL || ValueTypeOf(v) == VALUE_INTEGER; }
inline bool HasDmsTag(const CalcValue* v) {
  return ValueTypeOf(v) == VALUE_REAL && (v->typeByte & REAL_FLAG_DMS) != 0;
}
inline uint64_t Bits(const CalcValue* v) { return AsInteger(v)->bits; }
inline bool SignedWidth(const CalcValue* v) { return IntegerWidth(v) < 0; }

// A real or an integer read as a working real (the integer converted).
inline BcdReal ReadReal(const CalcValue* v) {
  BcdReal x{};
  ObjectToBcd(v, &x);
  x.refCount = 0;
  return x;
}

// A status of 2 or more is its error; otherwise the real, tagged for degree-minute-second display
// when dms is set. Undefined gives "Undefined result".
inline CalcValue* RealResult(int status, BcdReal* x, bool dms) {
  if (status >= 2) return MakeError(static_cast<uint8_t>(status));
  x->refCount = 0;
  x->typeByte = 0;
  return BcdToObject(x, dms ? TO_OBJECT_DMS : 0, 0);
}

inline CalcValue* Truth(bool b) { return SharedSmallInteger(b ? 1 : 0); }

}  // namespace operators
