// The CAS command and the CAS steps of ∫, RANK, RREF, BINOMIAL_ICDF and POISSON_ICDF.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include "language/compiledform.h"
#include "language/errors.h"
#include "numbers/containers.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrixvalues.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

#include <vector>
#include "numbers/bcdcomplex.h"

using namespace casbridge;

namespace {

// Handed to CasEvalToTerminal by CasEvaluateText; the other entries evaluate through ProtectedEval
// and pass no level.
constexpr int EVALF_LEVEL = 25;
// Two approximations of an integral agree when they differ at least this many decimal places
// below the larger.
constexpr int32_t INTEGRAL_AGREEMENT_DIGITS = 9;

// Lets the library read the name and accepts it only when the result is a function value. *f is
// written on success only, and an exception from the library counts as not found.
bool Function(const char* name, giac::gen* f) {
  try {
    giac::gen g(name, Context());
    if (g.type != giac::_FUNC) return false;
    *f = g;
    return true;
  } catch (...) {
    return false;
  }
}

// name(args) evaluated and approximated; 0 with the result or the error code.
uint8_t CallCas(const char* name, const giac::gen& args, giac::gen* out) {
  giac::gen f;
  if (!Function(name, &f)) return ERROR_INVALID_INPUT;
  giac::gen call;
  // Building the call happens outside ProtectedEval, so a library exception has to be caught here.
  try {
    call = giac::symbolic(*f._FUNCptr, args);
  } catch (...) {
    return ERROR_INVALID_INPUT;
  }
  return ProtectedEval(call, out, true);
}

CalcValue* Result(const giac::gen& g, bool keepCasForm = false) { return GenToObject(g, keepCasForm); }

// What a CAS entry gives when its evaluation fails: the library's own message as text when it
// worded one, else the error of the code.
CalcValue* EntryFailure(uint8_t code) {
  const std::string& message = LastCasMessage();
  // Only the general ERROR_INVALID_INPUT gives way to the library's wording; any other code, such
  // as an interruption, keeps its own error.
  if (code != ERROR_INVALID_INPUT || message.empty()) return MakeError(code);
  return Result(giac::string2gen(message, false));
}

// Looks at the type tag alone, so a symbolic real such as √2 is refused. Callers therefore pass
// values that were already approximated.
bool IsReal(const giac::gen& g) {
  return g.type == giac::_INT_ || g.type == giac::_DOUBLE_ || g.type == giac::_ZINT || g.type == giac::_REAL ||
         g.type == giac::_FRAC;
}

CalcValue* IcdfOf(const char* name, const giac::vecteur& args) {
  giac::gen r;
  // The sequence subtype makes the library see separate arguments instead of one list.
  if (uint8_t code = CallCas(name, giac::gen(args, giac::_SEQ__VECT), &r)) return MakeError(code);
  // A call left symbolic or undefined becomes an error here and never reaches the caller as a CAS
  // expression.
  if (!IsReal(r)) return MakeError(ERROR_INVALID_INPUT);
  return Result(r);
}

}  // namespace

// A string is parsed as CAS text, while any other value is converted directly; both then take the
// same evaluation.
CalcValue* CasEvaluateValue(const CalcValue* argument) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen g;
  if (!argument) return MakeError(ERROR_INVALID_INPUT);
  if (ValueTypeOf(argument) == VALUE_STRING) {
    const StringValue* s = AsString(argument);
    std::u16string text(s->text, s->length);
    if (uint8_t code = ParseCasText(text.c_str(), &g)) return MakeError(code);
  } else if (!ObjectToGen(&g, argument)) {
    return MakeError(ERROR_INVALID_INPUT);
  }
  // Opened after parsing and held until the return, so it covers both the evaluation and the
  // conversion of the result.
  IndependentVariableScope variable;
  giac::gen r;
  if (uint8_t code = ProtectedEval(g, &r)) return EntryFailure(code);
  return Result(r);
}

CalcValue* CasEvaluateText(const char16_t* text, bool keepCasForm) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen g, r;
  if (uint8_t code = ParseCasText(text, &g)) return MakeError(code);
  if (uint8_t code = CasEvalToTerminal(&r, g, EVALF_LEVEL, Context())) return EntryFailure(code);
  return Result(r, keepCasForm);
}

// Parses without evaluating. *out stays null unless 0 is returned, and *error is cleared first so
// that a failure other than a syntax error leaves no stale position.
uint8_t CasParseToValue(const char16_t* text, CalcValue** out, CasSyntaxError* error) {
  *out = nullptr;
  *error = CasSyntaxError{};
  if (!OnCasThread()) return ERROR_INVALID_INPUT;
  giac::gen g;
  if (uint8_t code = ParseCasText(text, &g, error)) return code;
  CalcValue* v = WrapCasValue(g);
  // A failed wrap comes back as its code, so *out never receives an error value.
  if (ValueIsError(v)) return ErrorCodeOf(v);
  *out = v;
  return 0;
}

// A round trip through the CAS form with no evaluation in between; only the two conversions can
// change the value.
CalcValue* CasConvertThrough(const CalcValue* value, bool keepCasForm) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen g;
  if (!ObjectToGen(&g, value)) return MakeError(ERROR_INVALID_INPUT);
  return GenToObject(g, keepCasForm);
}

CalcValue* CasDerivative(const CalcValue* expression, const CalcValue* variable) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen e, v;
  if (!ObjectToGen(&e, expression) || !ObjectToGen(&v, variable)) return MakeError(ERROR_INVALID_INPUT);
  giac::gen call, result;
  try {
    call = giac::symbolic(giac::at_derive, giac::gen(giac::makevecteur(e, v), giac::_SEQ__VECT));
  } catch (...) {
    return MakeError(ERROR_INVALID_INPUT);
  }
  uint8_t code = ProtectedEval(call, &result);
  if (code) return MakeError(code);
  return GenToObject(result, false);
}

void CasDerivativeSlot(CalcValue** out, CalcValue* const* expression, CalcValue* const* variable) {
  if (!out) return;
  CalcValue* e = expression ? *expression : nullptr;
  // An error already in the expression goes to the slot unchanged, so its code is not replaced by
  // one from the differentiation.
  if (e && ValueIsError(e)) {
    AssignValueRef(out, e);
    return;
  }
  AssignValueRef(out, CasDerivative(e, variable ? *variable : nullptr));
}

// Has three outcomes: a number, an error value, or null when the CAS offers no usable answer (a
// part does not convert, the variable is no identifier, the library fails, or its approximations
// disagree). Callers must handle null apart from errors.
CalcValue* CasDefiniteIntegral(const CalcValue* expression, const CalcValue* variable, const CalcValue* lower,
                               const CalcValue* upper) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen parts[4];
  const CalcValue* values[4] = {expression, variable, lower, upper};
  for (int i = 0; i < 4; ++i)
    if (!ObjectToGen(&parts[i], values[i])) return nullptr;
  if (parts[1].type != giac::_IDNT) return nullptr;
  giac::gen call, exact, approx;
  try {
    call = giac::symbolic(giac::at_integrate, giac::gen(giac::makevecteur(parts[0], parts[1], parts[2], parts[3]), giac::_SEQ__VECT));
  } catch (...) {
    return nullptr;
  }
  uint8_t code = ProtectedEval(call, &exact);
  // Tested before the general failure, otherwise an interruption would turn into null and look
  // like an integral the library cannot do.
  if (code == ERROR_INTERRUPTED) return MakeError(code);
  if (code) return nullptr;  // the library cannot integrate it
  // The second pass approximates the exact result instead of integrating again.
  code = ProtectedEval(exact, &approx, true);
  if (code == ERROR_INTERRUPTED) return MakeError(code);
  if (code || giac::is_undef(approx)) return nullptr;
  BcdReal x{};
  if (IsReal(approx) && GenToBcd(approx, &x)) return BcdToObject(&x, 0, 0);
  if (approx.type == giac::_VECT) {
    const giac::vecteur& v = *approx._VECTptr;
    // Nested lists are opened one level, so [a, b] and [[a, b]] both end up as two numbers.
    giac::vecteur flat;
    for (const giac::gen& e : v) {
      if (e.type == giac::_VECT) {
        for (const giac::gen& x : *e._VECTptr) flat.push_back(x);
      }
      else flat.push_back(e);
    }
    BcdReal a{}, b{};
    if (flat.size() == 2 && IsReal(flat[0]) && IsReal(flat[1]) && GenToBcd(flat[0], &a) && GenToBcd(flat[1], &b)) {
      BcdReal d{};
      BcdSubRound(&a, &b, &d);
      int32_t larger = a.exponent > b.exponent ? a.exponent : b.exponent;
      // With a = 1.23456789012 and b = 1.23456789013 the difference has exponent −11, not above 0
      // − 9, so a is returned; a difference of 1E−8 gives null. Zero is tested separately because
      // its exponent does not measure closeness.
      if (BcdIsZero(&d) || d.exponent <= larger - INTEGRAL_AGREEMENT_DIGITS) return BcdToObject(&a, 0, 0);
      return nullptr;  // the approximations disagree
    }
  }
  // Reached by a symbolic or complex result, or a list that does not flatten to two convertible
  // reals: an error, not null.
  return MakeError(ERROR_INVALID_INPUT);
}

CalcValue* CasBinomialIcdf(const BcdReal* n, const BcdReal* p, const BcdReal* q) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  return IcdfOf("binomial_icdf", giac::makevecteur(BcdToGen(n), BcdToGen(p), BcdToGen(q)));
}

CalcValue* CasPoissonIcdf(const BcdReal* lambda, const BcdReal* p) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  return IcdfOf("poisson_icdf", giac::makevecteur(BcdToGen(lambda), BcdToGen(p)));
}

CalcValue* CasMatrixRank(const CalcValue* matrix) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen m, r;
  if (!ObjectToGen(&m, matrix)) return MakeError(ERROR_INVALID_INPUT);
  if (uint8_t code = CallCas("rank", m, &r)) return MakeError(code);
  return Result(r);
}

namespace {

// Of the 15 digits, the lowest eight: 999… becomes all nines and 000… all zeros, so that packing
// to 12 digits gives 1 for 0.999999999999 and 1.00000000001. With a threshold, a part below it is 0.
void CleanPart(BcdReal* x, bool hasThreshold, int32_t threshold) {
  if (x->kind != BCD_KIND_POSITIVE && x->kind != BCD_KIND_NEGATIVE) return;
  if (BcdIsZero(x)) return;
  // The exponent test serves both signs. If the largest exponent is 2, the threshold is −9: a part
  // with exponent −10 becomes zero, one with −9 stays. The kind is set to positive so that no
  // negative zero remains.
  if (hasThreshold && x->exponent < threshold) {
    *x = BcdReal{};
    x->kind = BCD_KIND_POSITIVE;
    return;
  }
  uint64_t low = x->mantissa & 0xFFFFFFFFull;
  // The mantissa holds one decimal digit per four bits, so this leaves digits 8 to 10 of the 15.
  // For 1.00000000001 the low word is 0x00001000 and lead is 0, so the word is cleared and the
  // value becomes exactly 1.
  uint64_t lead = low >> 20;
  // A low word of exactly 0x99900000 is left alone: a number such as 0.1234567999 really ends
  // there.
  if (lead == 0x999 && low != 0x99900000ull) x->mantissa |= 0xFFFFFFFFull & 0x99999999ull;
  else if (lead == 0) x->mantissa &= ~0xFFFFFFFFull;
}

}  // namespace

// Evaluates exactly, unlike CasMatrixRank, and rounds only when the cells are packed. A result
// that is no regular matrix of numbers is returned as the library gave it.
CalcValue* CasMatrixRref(const CalcValue* matrix, bool hasThreshold, int32_t threshold) {
  if (!OnCasThread()) return MakeError(ERROR_INVALID_INPUT);
  giac::gen m, r;
  if (!ObjectToGen(&m, matrix)) return MakeError(ERROR_INVALID_INPUT);
  giac::gen f, call;
  if (!Function("rref", &f)) return MakeError(ERROR_INVALID_INPUT);
  try {
    call = giac::symbolic(*f._FUNCptr, m);
  } catch (...) {
    return MakeError(ERROR_INVALID_INPUT);
  }
  if (uint8_t code = ProtectedEval(call, &r)) return MakeError(code);
  if (r.type != giac::_VECT || r._VECTptr->empty() || (*r._VECTptr)[0].type != giac::_VECT) return Result(r);
  const giac::vecteur& rows = *r._VECTptr;
  size_t columns = rows[0]._VECTptr->size();
  std::vector<BcdComplex> cells;
  bool complex = false;
  for (const giac::gen& row : rows) {
    // Checked for each row, because the cells are later addressed by a single column count.
    if (row.type != giac::_VECT || row._VECTptr->size() != columns) return Result(r);
    for (const giac::gen& e : *row._VECTptr) {
      BcdComplex z{};
      giac::gen re, im;
      try {
        re = giac::re(e, Context());
        im = giac::im(e, Context());
      } catch (...) {
        return Result(r);
      }
      if (!GenToBcd(re, &z.re, false) || !GenToBcd(im, &z.im, false)) return Result(r);
      CleanPart(&z.re, hasThreshold, threshold);
      CleanPart(&z.im, hasThreshold, threshold);
      // Tested after cleaning, so rounding noise in an imaginary part does not turn a real matrix
      // complex. One remaining non-zero part makes the whole matrix complex.
      if (!BcdIsZero(&z.im)) complex = true;
      cells.push_back(z);
    }
  }
  uint32_t nr = static_cast<uint32_t>(rows.size()), nc = static_cast<uint32_t>(columns);
  CalcValue* out = NewMatrixValue(2, nr, nc, 1, complex);
  if (!out) return MakeError(ERROR_INSUFFICIENT_MEMORY);
  for (uint32_t i = 0; i < nr; ++i)
    for (uint32_t j = 0; j < nc; ++j) {
      // Cells were collected row by row, so in a 2×3 matrix row 1, column 2 is cell 1·3 + 2 = 5.
      if (complex) Matrix::SetComplexAt(out, i, j, &cells[i * nc + j]);
      else Matrix::SetRealAt(out, i, j, &cells[i * nc + j].re);
    }
  return out;
}
