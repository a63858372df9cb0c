// The language text of a CAS value's type for the Memory Manager's CAS-variable rows.
#include "language/cas/engine/casinternal.h"

namespace {
constexpr uint32_t TEXT_INTEGER = 266, TEXT_REAL = 202, TEXT_COMPLEX = 191, TEXT_MATRIX = 194, TEXT_LIST = 193;
constexpr uint32_t TEXT_FUNCTION = 250, TEXT_STRING = 2519, TEXT_OTHER = 2431;

uint32_t TypeText(const giac::gen& g) {
  switch (g.type) {
    case giac::_INT_:
    case giac::_ZINT:
      return TEXT_INTEGER;
    case giac::_DOUBLE_:
    case giac::_REAL:
    case giac::_FLOAT_:
      return TEXT_REAL;
    case giac::_CPLX:
      return TEXT_COMPLEX;
    case giac::_VECT:
      // giac holds lists and matrices alike as _VECT, so the subtype decides: only a value marked
      // as a list gets the list text, and every other vector reads as a matrix.
      return g.subtype == giac::_LIST__VECT ? TEXT_LIST : TEXT_MATRIX;
    case giac::_POLY:
    case giac::_MOD:
      return TEXT_MATRIX;
    case giac::_SYMB:
    case giac::_FUNC:
      return TEXT_FUNCTION;
    case giac::_STRNG:
      return TEXT_STRING;
    default:
      return TEXT_OTHER;
  }
}
}  // namespace

// The pointer is cast without a check, so it must address a giac::gen; null gets the fallback
// text.
uint32_t CasValueTypeTextId(const void* cas) {
  return cas ? TypeText(*static_cast<const giac::gen*>(cas)) : TEXT_OTHER;
}
