// Calculator values to CAS values and back.
#include "language/cas/engine/casinternal.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cas/casentries.h"
#include "language/compiledform.h"
#include "language/errors.h"
#include "language/units/unitexpr.h"
#include "language/units/unittable.h"
#include "numbers/containers.h"
#include "numbers/conversions.h"
#include "numbers/dcboperationsc.h"
#include "numbers/matrixvalues.h"
#include "numbers/numbertext.h"
#include "numbers/valueconversions.h"
#include "numbers/vars.h"

namespace casbridge {

namespace {

// Deepest value tree converted either way; the parser builds no deeper one.
constexpr uint32_t MAX_DEPTH = 512;
// A real with a decimal exponent below this becomes a CAS integer when the context asks for them.
constexpr int32_t CAS_INTEGER_EXPONENT_LIMIT = 14;

// Three bytes for each UTF-16 unit is the worst case, since a surrogate pair takes four bytes for
// its two units. The string is then cut to the length the encoder reports.
std::string Utf8Of(const char16_t* text, size_t units) {
  std::string s;
  if (!text || units == 0) return s;
  s.resize(units * 3 + 1);
  size_t n = Utf8Encode(text, text + units, s.data(), s.size(), 1);
  s.resize(n);
  return s;
}

// A UTF-8 byte never yields more than one UTF-16 unit, so the byte count plus one is enough room
// before the string is cut to its real length.
std::u16string WideOf(const std::string& s) {
  std::u16string w(s.size() + 1, u'\0');
  size_t n = Utf8Decode(s.data(), s.data() + s.size(), w.data(), w.data() + w.size(), 1);
  w.resize(n);
  return w;
}

}  // namespace

std::string Utf8Text(const char16_t* text) { return Utf8Of(text, WideLengthSafe(text)); }
std::u16string WideText(const char* utf8) { return WideOf(utf8 ? std::string(utf8) : std::string()); }

namespace {

// Building a gen from text runs the library's parser, which may throw. The result is then the
// integer 0, so callers always get a usable value.
giac::gen Parsed(const char* text) {
  try {
    return giac::gen(text, Context());
  } catch (...) {
    return giac::gen(0);
  }
}
giac::gen PlusInfinity() { return Parsed("+infinity"); }
giac::gen MinusInfinity() { return Parsed("-infinity"); }

bool IsInfinityName(const giac::gen& g) {
  return g.type == giac::_IDNT && std::strcmp(g._IDNTptr->id_name, "infinity") == 0;
}
// +1 for +infinity, -1 for -infinity, 0 otherwise.
int InfinitySign(const giac::gen& g) {
  // A signed infinity is the plus or negation operator applied to the identifier "infinity". The
  // bare identifier has no sign and gives 0 here; Back handles it among the identifiers.
  if (g.type != giac::_SYMB || !IsInfinityName(g._SYMBptr->feuille)) return 0;
  if (g._SYMBptr->sommet == giac::at_plus) return 1;
  if (g._SYMBptr->sommet == giac::at_neg) return -1;
  return 0;
}

giac::gen Sequence(const giac::vecteur& v) { return giac::gen(v, giac::_SEQ__VECT); }

// A single argument becomes the operand itself, while several are wrapped in one sequence.
// IsArgumentVector relies on this difference when the call is taken apart again.
giac::gen Apply(const giac::unary_function_ptr* f, const giac::vecteur& args) {
  if (args.size() == 1) return giac::symbolic(*f, args.front());
  return giac::symbolic(*f, Sequence(args));
}

// Complex numbers and fractions count as numbers here. A caller that needs an ordering, such as
// IsNegativeNumber, has to exclude the complex ones itself.
bool IsCasNumber(const giac::gen& g) {
  switch (g.type) {
    case giac::_INT_: case giac::_DOUBLE_: case giac::_ZINT: case giac::_CPLX: case giac::_FLOAT_: case giac::_FRAC:
    case giac::_REAL:
      return true;
    default:
      return false;
  }
}

bool IsCasInteger(const giac::gen& g) { return g.type == giac::_INT_ || g.type == giac::_ZINT; }

// ---- Calculator names and the library's operators ----

struct OperatorName {
  const char16_t* name;
  // The address of the library's pointer, not its value, so the function is looked up when the
  // table is searched and the table does not depend on the library being initialised first.
  const giac::unary_function_ptr* const* function;
};

// The calculator's operator entries by the library function they stand for. In the reverse
// direction the first row of a function wins.
const OperatorName kOperators[] = {
    {u"+", &giac::at_plus},        {u"*", &giac::at_prod},          {u"^", &giac::at_pow},
    {u"NEG", &giac::at_neg},       {u"\uE004", &giac::at_inv},      {u"√", &giac::at_sqrt},
    {u"=", &giac::at_equal},       {u"==", &giac::at_same},         {u"≠", &giac::at_different},
    {u"<>", &giac::at_different},  {u"<", &giac::at_inferieur_strict}, {u">", &giac::at_superieur_strict},
    {u"≤", &giac::at_inferieur_egal}, {u"<=", &giac::at_inferieur_egal}, {u"≥", &giac::at_superieur_egal},
    {u">=", &giac::at_superieur_egal}, {u"AND", &giac::at_and},     {u"OR", &giac::at_ou},
    {u"XOR", &giac::at_xor},       {u"NOT", &giac::at_not},         {u"MOD", &giac::at_irem},
    {u"∫", &giac::at_integrate},   {u"∂", &giac::at_derive},        {u"|", &giac::at_subst},
};

const giac::unary_function_ptr* OperatorFunction(const char16_t* name) {
  for (const OperatorName& op : kOperators)
    if (WideLength(name) == WideLength(op.name) && std::memcmp(name, op.name, WideLength(name) * 2) == 0)
      return *op.function;
  return nullptr;
}

const char16_t* OperatorNameOf(const giac::unary_function_ptr& f) {
  // The order of the rows decides the spelling: at_different comes back as ≠ and not <>, and
  // at_inferieur_egal as ≤ and not <=. Adding an alias above its main row would change what
  // results look like.
  for (const OperatorName& op : kOperators)
    if (**op.function == f) return op.name;
  return nullptr;
}

// The library function of that name, or null.
const giac::unary_function_ptr* CasFunctionNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  // The first pass tries the name as written, the second with its ASCII capitals lowered, so SIN
  // is also tried as sin. A name without capitals ends after one pass. An exception from the
  // parser only means this spelling is no function.
  for (int pass = 0; pass < 2; ++pass) {
    std::string n = name;
    if (pass == 1) {
      for (char& c : n) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (n == name) break;
    }
    try {
      giac::gen f(n, Context());
      if (f.type == giac::_FUNC) return f._FUNCptr;
    } catch (...) {
    }
  }
  return nullptr;
}

// ---- Calculator to CAS ----

bool Fail(CasConverter* c, giac::gen* out, int32_t status = CONVERT_NONE) {
  // The output is set to 0 so that no half-built expression is left in it. Callers that pass
  // c->status keep the status a nested conversion has set, where the default would replace it.
  c->status = status;
  *out = giac::gen(0);
  return false;
}

bool ConvertCall(giac::gen* out, const CalcValue* value, CasConverter* c);
bool Convert(giac::gen* out, const CalcValue* value, CasConverter* c);

// The CAS unit operator on the number and the product of the factors, each the identifier of
// "_", prefix and unit name, raised to the factor's exponent when that is not 1.
bool ConvertUnits(giac::gen* out, const CalcValue* value, CasConverter* c) {
  const UnitValue* u = AsUnits(value);
  giac::gen number;
  if (!Convert(&number, u->value, c)) return Fail(c, out, c->status);
  const int8_t* factors = UnitFactors(value);
  giac::gen product;
  bool any = false;
  // A factor takes three bytes: prefix, unit and signed exponent. The condition stops before an
  // incomplete factor, so the reads at f + 1 and f + 2 stay inside the array.
  for (uint32_t f = 0; f + 3 <= u->factorBytes; f += 3) {
    const UnitRecord* unit = UnitRecordAt(static_cast<uint8_t>(factors[f + 1]));
    if (!unit) return Fail(c, out);
    std::u16string name = u"_";
    if (const UnitPrefix* prefix = UnitPrefixAt(factors[f])) name += prefix->symbol;
    name += unit->name;
    giac::gen id{giac::identificateur(Utf8Of(name.data(), name.size()))};
    int8_t exponent = factors[f + 2];
    // Exponent 1 leaves the bare identifier, so kilometres per second squared becomes the product
    // of _km and _s to the power -2. Division is held as a negative exponent, not as an inverse.
    giac::gen term = exponent == 1 ? id : giac::symbolic(giac::at_pow, Sequence(giac::makevecteur(id, giac::gen(exponent))));
    product = any ? giac::symbolic(giac::at_prod, Sequence(giac::makevecteur(product, term))) : term;
    any = true;
  }
  // A units value without factors has no product to attach to the number, so it cannot be
  // converted.
  if (!any) return Fail(c, out);
  *out = giac::symbolic(giac::at_unit, Sequence(giac::makevecteur(number, product)));
  return true;
}

bool Convert(giac::gen* out, const CalcValue* value, CasConverter* c) {
  if (!value) return Fail(c, out);
  if (++c->depth > MAX_DEPTH) return Fail(c, out);
  struct Leave {
    CasConverter* c;
    ~Leave() { --c->depth; }
  } leave{c};
  switch (ValueTypeOf(value)) {
    case VALUE_REAL: {
      const BcdReal* x = AsReal(value);
      if (x->kind == BCD_KIND_PLUS_INFINITY) {
        *out = PlusInfinity();
        return true;
      }
      if (x->kind == BCD_KIND_MINUS_INFINITY) {
        *out = MinusInfinity();
        return true;
      }
      *out = BcdToGen(x);
      return true;
    }
    case VALUE_INTEGER: {
      const IntegerValue* n = AsInteger(value);
      int8_t width = IntegerWidth(value);
      if (width < 0) {  // signed: sign-extend from the width
        // The shift moves the value's own sign bit to bit 63, and the signed shift back copies it
        // down. With width -8 and bits 0xFF, 56 places left and right give -1.
        int bits = -width;
        int64_t v = static_cast<int64_t>(n->bits << (64 - bits)) >> (64 - bits);
        *out = giac::gen(static_cast<long long>(v));
      } else if (n->bits >> 63) {  // the unsigned value needs the library's big integers
        // Each 32-bit half fits a signed long long, where the whole would turn negative. For
        // 0x8000000000000001 the halves are 2147483648 and 1, and high times 4294967296 plus low
        // restores the value.
        giac::gen high(static_cast<long long>(n->bits >> 32));
        giac::gen low(static_cast<long long>(n->bits & 0xFFFFFFFFu));
        *out = high * giac::gen(static_cast<long long>(4294967296LL)) + low;
      } else {
        *out = giac::gen(static_cast<long long>(n->bits));
      }
      return true;
    }
    case VALUE_STRING: {
      const StringValue* s = AsString(value);
      *out = giac::string2gen(Utf8Of(s->text, s->length), false);
      return true;
    }
    case VALUE_COMPLEX: {
      const BcdComplex* z = AsComplex(value);
      *out = giac::gen(BcdToGen(&z->re), BcdToGen(&z->im));
      return true;
    }
    case VALUE_MATRIX: {
      const MatrixValue* m = AsMatrix(value);
      bool complex = MatrixIsComplex(value);
      // Reads one cell as a CAS number, complex or real according to the whole matrix, so the two
      // loops below need not know which kind they are copying.
      auto element = [&](uint32_t r, uint32_t col) {
        if (complex) {
          BcdComplex z;
          Matrix::GetAt(value, r, col, &z);
          return giac::gen(BcdToGen(&z.re), BcdToGen(&z.im));
        }
        BcdReal x;
        Matrix::GetRealAt(value, r, col, &x);
        return BcdToGen(&x);
      };
      // Shape 1 is a vector and becomes one flat row of values. Any other shape becomes a vector
      // of rows marked as a matrix. BackVector uses the shapes 1 and 2 in the same way.
      if (m->shape == 1) {
        giac::vecteur row;
        for (uint32_t col = 0; col < m->columns; ++col) row.push_back(element(0, col));
        *out = giac::gen(row);
      } else {
        giac::vecteur rows;
        for (uint32_t r = 0; r < m->rows; ++r) {
          giac::vecteur row;
          for (uint32_t col = 0; col < m->columns; ++col) row.push_back(element(r, col));
          rows.push_back(giac::gen(row));
        }
        *out = giac::gen(rows, giac::_MATRIX__VECT);
      }
      return true;
    }
    case VALUE_ERROR: {
      // An error value converts successfully, as the text of its message. It does not make the
      // conversion fail, even inside a list or a call.
      const char16_t* message = ErrorMessage(ErrorCodeOf(value));
      *out = giac::string2gen(Utf8Of(message, WideLengthSafe(message)), false);
      return true;
    }
    case VALUE_LIST: {
      const ListValue* list = AsList(value);
      giac::vecteur items;
      for (uint32_t i = 0; i < list->itemCount; ++i) {
        giac::gen item;
        // One item that fails abandons the whole list, and the item's own status is handed on.
        if (!Convert(&item, list->items[i], c)) return Fail(c, out, c->status);
        items.push_back(item);
      }
      *out = giac::gen(items, giac::_LIST__VECT);
      return true;
    }
    case VALUE_NAME: {
      const char16_t* name = NameValueName(value);
      *out = giac::gen(giac::identificateur(Utf8Of(name, WideLengthSafe(name))));
      return true;
    }
    case VALUE_CALL:
      return ConvertCall(out, value, c);
    // A CAS value already carries its expression, which is used as it is. This is the counterpart
    // of Kept wrapping a result with WrapCasValue.
    case VALUE_CAS:
      *out = CasValueGen(reinterpret_cast<const CasValue*>(value));
      return true;
    case VALUE_UNITS:
      return ConvertUnits(out, value, c);
    default:
      return Fail(c, out);
  }
}

bool SameName(const char16_t* a, const char16_t* b) {
  size_t n = WideLengthSafe(a);
  return n == WideLengthSafe(b) && std::memcmp(a, b, n * 2) == 0;
}

// Entries with a special meaning are recognised first, before their arguments are converted. Then
// the arguments are converted and the call is chosen by name: subtraction, division, square and
// assignment, then the operator table, then the library's functions. A name that none of these
// knows becomes an identifier applied to the arguments, so it is never a failure.
bool ConvertCall(giac::gen* out, const CalcValue* value, CasConverter* c) {
  const CallNodeValue* call = AsCall(value);
  const CommandEntry* entry = call->entry;
  uint32_t count = value->count;
  // Brackets leave no trace in the CAS expression, because the shape of the tree already holds the
  // grouping.
  if (entry && entry == CasBuiltinEntry(CasEntry::Paren) && count == 1) return Convert(out, call->args[0], c);
  if (entry && count == 0) {
    // The library has the constant as exp(1), so it stays exact and does not turn into a decimal.
    if (SameName(entry->name, u"e")) {
      *out = giac::symbolic(giac::at_exp, giac::gen(1));
      return true;
    }
    if (SameName(entry->name, u"i") || SameName(entry->name, u"\uE003")) {
      *out = giac::gen(giac::gen(0), giac::gen(1));
      return true;
    }
    if (SameName(entry->name, u"π")) {
      *out = Parsed("pi");
      return true;
    }
  }
  // An arrow function is the CAS function of its parameters (one, or a list of them).
  if (entry && entry == CasBuiltinEntry(CasEntry::Arrow) && count == 2) {
    giac::gen parameters, body;
    if (!Convert(&parameters, call->args[0], c) || !Convert(&body, call->args[1], c)) return Fail(c, out, c->status);
    // A list of parameters is retagged as a sequence, while a single parameter stays bare. The
    // program then holds parameters, 0 and body in that order, and BackSymbolic counts on those
    // positions.
    if (parameters.type == giac::_VECT) parameters = giac::gen(*parameters._VECTptr, giac::_SEQ__VECT);
    *out = giac::symbolic(giac::at_program, giac::makesequence(parameters, 0, body));
    return true;
  }
  if (entry && SameName(entry->name, u"EVALLIST")) {  // a list written in braces
    // Braces around one list are that list. Without this test {1,2} held as a single list argument
    // would come out as a list inside a list.
    if (count == 1 && call->args[0] && ValueTypeOf(call->args[0]) == VALUE_LIST) return Convert(out, call->args[0], c);
    giac::vecteur items;
    for (uint32_t i = 0; i < count; ++i) {
      giac::gen a;
      if (!Convert(&a, call->args[i], c)) return Fail(c, out, c->status);
      items.push_back(a);
    }
    *out = giac::gen(items, giac::_LIST__VECT);
    return true;
  }
  giac::vecteur args;
  for (uint32_t i = 0; i < count; ++i) {
    giac::gen a;
    if (!Convert(&a, call->args[i], c)) return Fail(c, out, c->status);
    args.push_back(a);
  }
  // The function's name: the entry's, or the qualified name of a call by name.
  std::u16string name;
  if (entry) {
    name = entry->name;
  } else if (call->name && ValueTypeOf(call->name) == VALUE_NAME) {
    // A qualified name is joined with the decimal mark in use, so qualifier A and name B give
    // "A.B" when the mark is a point.
    const char16_t* q = NameValueQualifier(call->name);
    if (q && *q) {
      name = q;
      name += DecimalMarkChar();
    }
    name += NameValueName(call->name);
  } else {
    return Fail(c, out);
  }
  if (name == u"-" || name == u"−") {
    // The difference a-b becomes a sum. A positive number or a symbolic b is wrapped in a
    // negation, so x-3 is x plus NEG(3). A negative number is negated at once, so x-(-3) is x+3,
    // and zero stays zero.
    if (args.size() == 2) {
      giac::gen b = args[1];
      bool symbolicNegation = !IsCasNumber(b) || giac::is_strictly_positive(b, Context());
      giac::gen negated = symbolicNegation ? giac::symbolic(giac::at_neg, b) : -b;
      *out = giac::symbolic(giac::at_plus, Sequence(giac::makevecteur(args[0], negated)));
      return true;
    }
    // With one argument the sign is a negation, which the operator table finds under this name
    // further down.
    name = u"NEG";
  }
  if (name == u"/" && args.size() == 2) {
    // Two integers make an exact fraction in lowest terms: 6/4 gives 3/2 and 6/3 gives 2. A zero
    // divisor is left out here and stays symbolic, as a product with the inverse of 0.
    if (IsCasInteger(args[0]) && IsCasInteger(args[1]) && !giac::is_zero(args[1])) {
      *out = giac::fraction(args[0], args[1]).normal();
      return true;
    }
    *out = giac::symbolic(giac::at_prod, Sequence(giac::makevecteur(args[0], giac::symbolic(giac::at_inv, args[1]))));
    return true;
  }
  // The square is written as a power with exponent 2, and a missing operand counts as 0.
  if (name == u"²") {
    *out = giac::symbolic(giac::at_pow, Sequence(giac::makevecteur(args.empty() ? giac::gen(0) : args[0], giac::gen(2))));
    return true;
  }
  if (name == u":=" && args.size() == 2) {  // the library stores value into name
    *out = giac::symbolic(giac::at_sto, Sequence(giac::makevecteur(args[1], args[0])));
    return true;
  }
  // The operator table is asked before the library, so a name in the table, such as MOD, always
  // gets the function listed there, whatever the library would make of that spelling.
  const giac::unary_function_ptr* f = OperatorFunction(name.c_str());
  std::string narrow = Utf8Of(name.data(), name.size());
  if (!f) f = CasFunctionNamed(narrow);
  // Without arguments the result is the function object itself, not a call of it. Back returns
  // such an object as the text of its name.
  if (f) {
    *out = args.empty() ? giac::gen(*f) : Apply(f, args);
    return true;
  }
  // An unknown name stays symbolic. Without arguments it is the plain identifier; with them it is
  // at_of on the identifier and its argument, or on a sequence of several, the form BackSymbolic
  // turns back into a call by name.
  giac::gen id{giac::identificateur(narrow)};
  if (args.empty()) {
    *out = id;
  } else {
    *out = giac::symbolic(giac::at_of, Sequence(giac::makevecteur(id, args.size() == 1 ? args[0] : Sequence(args))));
  }
  return true;
}

// ---- CAS to calculator ----

CalcValue* Back(const giac::gen& g, CasConverter* c, bool element);

// The last resort for an expression with no calculator form. It is wrapped whole when the CAS form
// is wanted and otherwise printed into a string. The status tells the caller that the result was
// kept and not converted.
CalcValue* Kept(const giac::gen& g, CasConverter* c) {
  c->status = CONVERT_KEPT;
  if (c->keepCasForm) return WrapCasValue(g);
  std::u16string text = WideOf(GenToUtf8(g));
  return NewStringFromTextN(text.c_str(), static_cast<int32_t>(text.size()), false);
}

CalcValue* NumberValue(const BcdReal* x) { return BcdToObjectRounded(x, 0); }

CalcValue* CallOf(const CommandEntry* entry, std::vector<CalcValue*>& args) {
  return MakeCallNode(entry, args.data(), static_cast<int32_t>(args.size()));
}

void ReleaseAll(std::vector<CalcValue*>& values) {
  for (CalcValue* v : values) ValueDestroyIfUnused(v);
  values.clear();
}

// Converts the items; false (all released) when one fails.
bool BackAll(const giac::vecteur& items, CasConverter* c, std::vector<CalcValue*>* out) {
  for (const giac::gen& item : items) {
    CalcValue* v = Back(item, c, true);
    // A null or an error that is not on the heap means the conversion failed, while an error on
    // the heap passes as an ordinary value. The other converters below use the same test on their
    // operands.
    if (!v || (ValueIsError(v) && !ValueIsHeap(v))) {
      // Everything in the vector is released, not only what this call added, so callers hand in an
      // empty one.
      ReleaseAll(*out);
      return false;
    }
    out->push_back(v);
  }
  return true;
}

CalcValue* NameCall(const std::string& name, std::vector<CalcValue*>& args) {
  std::u16string w = WideOf(name);
  CalcValue* n = NewNameValue(w.c_str(), static_cast<int32_t>(w.size()));
  if (ValueIsError(n)) {
    ReleaseAll(args);
    return n;
  }
  CalcValue* v = NewCallValue(n, args.data(), static_cast<int32_t>(args.size()));
  if (ValueIsError(v)) ValueDestroyIfUnused(n);
  return v;
}

// A call of entry, left-nested when a two-argument entry gets more.
CalcValue* EntryCall(const CommandEntry* entry, std::vector<CalcValue*>& args) {
  // An entry that takes exactly two arguments is applied step by step from the left, so a, b, c
  // become (a op b) op c. Library operators may hold any number of operands in one node.
  if (entry->minArgs == 2 && entry->maxArgs == 2 && args.size() > 2) {
    CalcValue* acc = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
      CalcValue* next = MakeCallNode2(entry, acc, args[i]);
      if (ValueIsError(next)) {
        // At this point the earlier arguments already hang under acc and only those from i on are
        // loose. Releasing acc and then the loose ones covers each value once.
        ValueDestroyIfUnused(acc);
        for (size_t j = i; j < args.size(); ++j) ValueDestroyIfUnused(args[j]);
        return next;
      }
      acc = next;
    }
    return acc;
  }
  CalcValue* v = CallOf(entry, args);
  if (ValueIsError(v) && !ValueIsHeap(v)) ReleaseAll(args);
  return v;
}

// The factors of a CAS unit product: identifiers "_" + unit text, powers of them by integers,
// products and inverses; false for anything else or a unit the units layer cannot read.
bool UnitFactorsOf(const giac::gen& g, int32_t exponent, std::vector<int8_t>* factors, uint32_t depth = 0) {
  // Exponents are multiplied on the way down, so each identifier gets its final one. For the
  // inverse of _s to the power 2, the start value 1 becomes -1 at the inverse and -2 at the power,
  // and _s is stored with -2. An exponent of 0 is refused.
  if (depth > 64 || exponent == 0) return false;
  if (g.type == giac::_IDNT) {
    std::string name = g._IDNTptr->id_name;
    if (name.size() < 2 || name[0] != '_') return false;
    std::u16string text = WideOf(name.substr(1));
    int8_t read[UNIT_FACTOR_BYTES_MAX];
    int32_t bytes = 0;
    // The scan must use up the whole text and yield exactly one factor of three bytes. A name that
    // is only partly a unit, or that reads as several, is refused.
    if (ScanUnitExpression(text.c_str(), read, &bytes, sizeof read) != text.size() || bytes != 3) return false;
    // The exponent is stored in a single signed byte, so anything beyond 127 either way is refused
    // and not wrapped round.
    int32_t e = read[2] * exponent;
    if (e < -127 || e > 127) return false;
    factors->insert(factors->end(), {read[0], read[1], static_cast<int8_t>(e)});
    return true;
  }
  if (g.type != giac::_SYMB) return false;
  const giac::unary_function_ptr& f = g._SYMBptr->sommet;
  const giac::gen& leaf = g._SYMBptr->feuille;
  if (f == giac::at_inv) return UnitFactorsOf(leaf, -exponent, factors, depth + 1);
  if (leaf.type != giac::_VECT) return false;
  const giac::vecteur& parts = *leaf._VECTptr;
  if (f == giac::at_pow && parts.size() == 2 && parts[1].type == giac::_INT_) {
    // The exponent of the power may be any 32-bit integer, so the product is formed in 64 bits and
    // checked before it is narrowed for the next level.
    int64_t e = static_cast<int64_t>(parts[1].val) * exponent;
    if (e < -127 || e > 127) return false;
    return UnitFactorsOf(parts[0], static_cast<int32_t>(e), factors, depth + 1);
  }
  if (f != giac::at_prod) return false;
  for (const giac::gen& part : parts)
    if (!UnitFactorsOf(part, exponent, factors, depth + 1)) return false;
  return true;
}

// A number with CAS units as a value with units; null when it is not one.
CalcValue* BackUnits(const giac::gen& g, CasConverter* c) {
  const giac::gen& leaf = g._SYMBptr->feuille;
  if (leaf.type != giac::_VECT || leaf._VECTptr->size() != 2) return nullptr;
  std::vector<int8_t> factors;
  // A false return may leave some factors in the vector. It is local, so they are dropped with it,
  // and the null makes BackSymbolic keep the expression whole.
  if (!UnitFactorsOf((*leaf._VECTptr)[1], 1, &factors) || factors.size() > UNIT_FACTOR_BYTES_MAX) return nullptr;
  CalcValue* number = Back((*leaf._VECTptr)[0], c, true);
  if (!number || (ValueIsError(number) && !ValueIsHeap(number))) return number;
  return NewUnitValue(nullptr, 0, factors.data(), static_cast<int32_t>(factors.size()), number);
}

// The library keeps the arguments of a call in a sequence, a sum's terms also in a sorted vector;
// for a sum or a product every vector is its list of terms.
bool IsArgumentVector(const giac::unary_function_ptr& f, const giac::gen& leaf) {
  if (leaf.type != giac::_VECT) return false;
  // A plain vector given to an ordinary function is one argument, so a function of [1,2] is not
  // mistaken for a function of 1 and 2.
  if (leaf.subtype == giac::_SEQ__VECT || leaf.subtype == giac::_SORTED__VECT) return true;
  return f == giac::at_plus || f == giac::at_prod;
}

bool IsNegativeNumber(const giac::gen& g) {
  // Complex numbers have no order, so they are ruled out before the comparison. An exception from
  // the library counts as not negative.
  if (!IsCasNumber(g) || g.type == giac::_CPLX) return false;
  try {
    return giac::is_strictly_positive(-g, Context());
  } catch (...) {
    return false;
  }
}

// A term that reads as a subtraction: a negation, or a negative number; the magnitude to subtract.
bool NegatedTerm(const giac::gen& term, giac::gen* magnitude) {
  if (term.type == giac::_SYMB && term._SYMBptr->sommet == giac::at_neg) {
    *magnitude = term._SYMBptr->feuille;
    return true;
  }
  // For -3 the magnitude is 3. Zero and positive numbers are not negated terms and keep their plus
  // sign.
  if (!IsNegativeNumber(term)) return false;
  *magnitude = -term;
  return true;
}

// A factor that reads as a division: an inverse, or a fraction 1/n; the divisor.
bool InvertedFactor(const giac::gen& factor, giac::gen* divisor) {
  if (factor.type == giac::_SYMB && factor._SYMBptr->sommet == giac::at_inv) {
    *divisor = factor._SYMBptr->feuille;
    return true;
  }
  // Only a numerator of 1 counts, so 1/5 gives the divisor 5 while 2/3 stays an ordinary factor.
  if (factor.type == giac::_FRAC && factor._FRACptr->num == giac::gen(1)) {
    *divisor = factor._FRACptr->den;
    return true;
  }
  return false;
}

struct Operand {
  giac::gen value;
  // Says that the operand is to be subtracted in a sum or divided by in a product.
  bool inverted;
};

// The operands left-nested with the direct operator, or the inverted one where they are inverted.
CalcValue* Chain(const std::vector<Operand>& operands, const CommandEntry* direct, const CommandEntry* inverted,
                 CasConverter* c) {
  // The flag of the first operand is not looked at, so the caller must put one that is not
  // inverted in front. The sum and product cases in BackSymbolic see to that.
  CalcValue* acc = Back(operands[0].value, c, true);
  if (!acc || (ValueIsError(acc) && !ValueIsHeap(acc))) return acc;
  for (size_t i = 1; i < operands.size(); ++i) {
    CalcValue* term = Back(operands[i].value, c, true);
    if (!term || (ValueIsError(term) && !ValueIsHeap(term))) {
      ValueDestroyIfUnused(acc);
      return term;
    }
    // The new node takes both operands. If it cannot be made, they are still separate and have to
    // be released one by one.
    CalcValue* next = MakeCallNode2(operands[i].inverted ? inverted : direct, acc, term);
    if (ValueIsError(next)) {
      ValueDestroyIfUnused(acc);
      ValueDestroyIfUnused(term);
      return next;
    }
    acc = next;
  }
  return acc;
}

CalcValue* BackSymbolic(const giac::gen& g, CasConverter* c) {
  const giac::unary_function_ptr& f = g._SYMBptr->sommet;
  if (f == giac::at_unit) {
    if (CalcValue* v = BackUnits(g, c)) return v;
    return Kept(g, c);
  }
  const giac::gen& leaf = g._SYMBptr->feuille;
  giac::vecteur parts;
  // From here on the operands are in parts, whether the library held a sequence of arguments or
  // one bare operand. It is a copy, so the swap below leaves the expression alone.
  if (IsArgumentVector(f, leaf)) parts = *leaf._VECTptr;
  else parts.push_back(leaf);
  // The library's store has the value first and the name second, the calculator's assignment the
  // other way round. This undoes the exchange ConvertCall makes for :=.
  if (f == giac::at_sto && parts.size() == 2) std::swap(parts[0], parts[1]);
  if (f == giac::at_of && parts.size() == 2 && parts[0].type == giac::_IDNT) {
    giac::vecteur callArgs;
    if (parts[1].type == giac::_VECT && parts[1].subtype == giac::_SEQ__VECT) callArgs = *parts[1]._VECTptr;
    else callArgs.push_back(parts[1]);
    std::vector<CalcValue*> args;
    if (!BackAll(callArgs, c, &args)) return nullptr;
    return NameCall(parts[0]._IDNTptr->id_name, args);
  }
  // Sums with negated terms and products with inverted factors read as differences and quotients.
  if (f == giac::at_plus && parts.size() >= 2) {
    std::vector<Operand> terms;
    for (size_t i = 0; i < parts.size(); ++i) {
      giac::gen magnitude;
      // The first term keeps its sign, since there is nothing to subtract it from. The terms x and
      // -3 read x-3, but -3 and x read -3+x.
      bool negated = i > 0 && NegatedTerm(parts[i], &magnitude);
      terms.push_back({negated ? magnitude : parts[i], negated});
    }
    return Chain(terms, CasBuiltinEntry(CasEntry::Plus), CasBuiltinEntry(CasEntry::Minus), c);
  }
  if (f == giac::at_prod && parts.size() >= 2) {
    // The factors first, then the divisors: 1/5*x reads x/5.
    std::vector<Operand> factors, divisors;
    for (const giac::gen& p : parts) {
      giac::gen divisor;
      if (InvertedFactor(p, &divisor)) divisors.push_back({divisor, true});
      else factors.push_back({p, false});
    }
    // A product of nothing but inverses needs a numerator, so the inverses of x and y read 1/x/y.
    if (factors.empty()) factors.push_back({giac::gen(1), false});
    factors.insert(factors.end(), divisors.begin(), divisors.end());
    return Chain(factors, CasBuiltinEntry(CasEntry::Times), CasBuiltinEntry(CasEntry::Divide), c);
  }
  // The inverse of an integer is the exact fraction 1/n.
  if (f == giac::at_inv && parts.size() == 1 && IsCasInteger(parts[0]))
    return Chain({{giac::gen(1), false}, {parts[0], true}}, CasBuiltinEntry(CasEntry::Times),
                 CasBuiltinEntry(CasEntry::Divide), c);
  // A square root comes back as √(…), as the parser reads it: the library holds it as the power 1/2.
  if (f == giac::at_pow && parts.size() == 2 && parts[1].type == giac::_FRAC &&
      parts[1]._FRACptr->num == giac::gen(1) && parts[1]._FRACptr->den == giac::gen(2)) {
    // The radicand is put in brackets before the root is applied, so the tree has the same shape
    // as one that was typed in.
    std::vector<CalcValue*> radicand;
    if (!BackAll(giac::makevecteur(parts[0]), c, &radicand)) return nullptr;
    CalcValue* bracketed = EntryCall(CasBuiltinEntry(CasEntry::Paren), radicand);
    if (!bracketed || ValueIsError(bracketed)) return bracketed;
    std::vector<CalcValue*> argument{bracketed};
    return EntryCall(IsReservedName(u"\u221A"), argument);
  }
  // In the CAS's own form a CAS function keeps its arrow: its parameters, then its body.
  if (c->keepCasForm && f == giac::at_program && parts.size() == 3) {
    std::vector<CalcValue*> function;
    // The middle part of the program is skipped; it is the 0 that ConvertCall places between the
    // parameters and the body.
    if (!BackAll(giac::makevecteur(parts[0], parts[2]), c, &function)) return nullptr;
    return EntryCall(CasBuiltinEntry(CasEntry::Arrow), function);
  }
  std::vector<CalcValue*> args;
  if (!BackAll(parts, c, &args)) return nullptr;
  const CommandEntry* entry = nullptr;
  if (f == giac::at_interval) entry = CasBuiltinEntry(CasEntry::Range);
  else if (f == giac::at_sto) entry = CasBuiltinEntry(CasEntry::Assign);
  else if (const char16_t* op = OperatorNameOf(f)) entry = IsReservedName(op);
  // The library's own name for the function, empty when it has none. It serves to find a reserved
  // entry if the operator table gave none, and otherwise to name the call.
  std::string printed = f.ptr()->s ? f.ptr()->s : "";
  if (!entry && !printed.empty()) {
    std::u16string w = WideOf(printed);
    entry = IsReservedName(w.c_str());
  }
  // An entry is used only when it accepts this number of arguments, or when it takes exactly two
  // and can be nested for more. In all other cases the result is a call by the printed name, so no
  // call with a wrong argument count is built.
  if (entry && args.size() >= entry->minArgs && args.size() <= entry->maxArgs) return EntryCall(entry, args);
  if (entry && entry->minArgs == 2 && entry->maxArgs == 2 && args.size() > 2) return EntryCall(entry, args);
  return NameCall(printed, args);
}

CalcValue* BackVector(const giac::gen& g, CasConverter* c, bool element) {
  const giac::vecteur& v = *g._VECTptr;
  // A sequence of one value stands for that value, not for a list with one item.
  if (g.subtype == giac::_SEQ__VECT && v.size() == 1) return Back(v[0], c, element);
  if (!c->keepCasForm && g.subtype != giac::_LIST__VECT && !v.empty()) {
    // Two readings are tested together: numbers means a flat row of plain numbers, rows means
    // equally long rows of them. [1,2,3] is the first, [[1,2],[3,4]] the second, and [[1,2],[3]]
    // neither, so it becomes a list.
    bool numbers = true, rows = true;
    size_t columns = 0;
    for (const giac::gen& e : v) {
      if (e.type == giac::_VECT) {
        numbers = false;
        if (columns == 0) columns = e._VECTptr->size();
        // The first row sets the width. A row of another length, or an empty one, rules out a
        // matrix.
        if (e._VECTptr->size() != columns || columns == 0) rows = false;
        for (const giac::gen& x : *e._VECTptr)
          if (!(x.type == giac::_INT_ || x.type == giac::_DOUBLE_ || x.type == giac::_ZINT || x.type == giac::_REAL ||
                x.type == giac::_CPLX || x.type == giac::_FRAC))
            rows = false;
      } else {
        rows = false;
        if (!(e.type == giac::_INT_ || e.type == giac::_DOUBLE_ || e.type == giac::_ZINT || e.type == giac::_REAL ||
              e.type == giac::_CPLX || e.type == giac::_FRAC))
          numbers = false;
      }
    }
    if (numbers || rows) {
      uint32_t r = numbers ? 1 : static_cast<uint32_t>(v.size());
      uint32_t cols = numbers ? static_cast<uint32_t>(v.size()) : static_cast<uint32_t>(columns);
      bool complex = false;
      // The cells are gathered before the matrix is made, because one imaginary part that is not
      // zero makes the whole matrix complex and that is known only at the end.
      std::vector<BcdComplex> cells;
      for (uint32_t i = 0; i < r && (numbers || rows); ++i) {
        for (uint32_t j = 0; j < cols; ++j) {
          giac::gen e = numbers ? v[j] : (*v[i]._VECTptr)[j];
          BcdComplex z{};
          giac::gen re = giac::re(e, Context()), im = giac::im(e, Context());
          if (!GenToBcd(re, &z.re) || !GenToBcd(im, &z.im)) {
            // Clearing both flags ends the outer loop as well and skips building the matrix. The
            // vector is then converted item by item as a list.
            numbers = rows = false;
            break;
          }
          if (!BcdIsZero(&z.im)) complex = true;
          cells.push_back(z);
        }
      }
      if (numbers || rows) {
        CalcValue* m = NewMatrixValue(numbers ? 1 : 2, r, cols, 1, complex);
        if (!m) {
          c->status = CONVERT_NO_MEMORY;
          return MakeError(ERROR_INSUFFICIENT_MEMORY);
        }
        // The cells lie row by row: with 3 columns, the cell at row 1, column 2 is number 1*3+2 =
        // 5.
        for (uint32_t i = 0; i < r; ++i)
          for (uint32_t j = 0; j < cols; ++j) {
            const BcdComplex& z = cells[i * cols + j];
            if (complex) Matrix::SetComplexAt(m, i, j, &z);
            else Matrix::SetRealAt(m, i, j, &z.re);
          }
        return m;
      }
    }
  }
  std::vector<CalcValue*> items;
  if (!BackAll(v, c, &items)) return nullptr;
  CalcValue* list = NewListFromItems(items.data(), static_cast<int32_t>(items.size()));
  if (ValueIsError(list)) {
    ReleaseAll(items);
    c->status = CONVERT_NO_MEMORY;
    return list;
  }
  return list;
}

CalcValue* Back(const giac::gen& g, CasConverter* c, bool element) {
  if (++c->depth > MAX_DEPTH) {
    // The guard that lowers the depth does not exist yet at this point, so the count is taken back
    // by hand before returning.
    --c->depth;
    c->status = CONVERT_NONE;
    return nullptr;
  }
  struct Leave {
    CasConverter* c;
    ~Leave() { --c->depth; }
  } leave{c};
  BcdReal x{};
  switch (g.type) {
    case giac::_INT_:
    case giac::_ZINT:
      // A whole result that is an integer stays a CAS value when the CAS form is wanted, so long
      // integers keep all their digits. Inside a list or an expression it becomes a calculator
      // number.
      if (c->keepCasForm && !element) return Kept(g, c);
      if (!GenToBcd(g, &x)) return nullptr;
      return NumberValue(&x);
    case giac::_DOUBLE_:
    case giac::_REAL:
    case giac::_FLOAT_:
      if (!GenToBcd(g, &x)) return nullptr;
      return NumberValue(&x);
    case giac::_CPLX: {
      BcdComplex z{};
      if (GenToBcd(*g._CPLXptr, &z.re) && GenToBcd(*(g._CPLXptr + 1), &z.im)) {
        BcdRound12(0, &z.re, 0);
        BcdRound12(0, &z.im, 0);
        CalcValue* v = NewComplex(&z, 0);
        return v;
      }
      // When a part does not fit a calculator number, the value is written as real part plus
      // imaginary part times i. That i has the parts 0 and 1, which do convert, so it does not
      // come back to this line.
      giac::gen sum = giac::symbolic(giac::at_plus, Sequence(giac::makevecteur(*g._CPLXptr, giac::symbolic(giac::at_prod, Sequence(giac::makevecteur(*(g._CPLXptr + 1), giac::gen(giac::gen(0), giac::gen(1))))))));
      return Back(sum, c, element);
    }
    case giac::_IDNT: {
      std::string name = g._IDNTptr->id_name;
      std::vector<CalcValue*> none;
      if (name == "pi") return CallOf(IsReservedName(u"π"), none);
      if (name == "infinity") {
        // An infinity without a sign keeps its own name in the CAS form. Otherwise it reads as
        // plus infinity, the nearest value a calculator number can hold.
        if (c->keepCasForm) return NameCall("±∞", none);
        x.kind = BCD_KIND_PLUS_INFINITY;
        return BcdToObject(&x, 0, 1);
      }
      std::u16string w = WideOf(name);
      const CommandEntry* entry = IsReservedName(w.c_str());
      // Only a reserved entry with store set comes back as that entry. Any other identifier,
      // reserved or not, becomes a call by name without arguments.
      if (entry && entry->store) return CallOf(entry, none);
      return NameCall(name, none);
    }
    case giac::_VECT:
      return BackVector(g, c, element);
    case giac::_SYMB:
      if (int sign = InfinitySign(g)) {  // before the negation: −∞ is the negation of ∞
        x.kind = sign > 0 ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
        return BcdToObject(&x, 0, 1);
      }
      // The negation of an infinity never gets here, because the sign test above has already
      // returned it as one number.
      if (g._SYMBptr->sommet == giac::at_neg) {
        CalcValue* a = Back(g._SYMBptr->feuille, c, true);
        if (!a || (ValueIsError(a) && !ValueIsHeap(a))) return a;
        CalcValue* v = MakeCallNode(CasBuiltinEntry(CasEntry::Negate), &a, 1);
        if (ValueIsError(v)) ValueDestroyIfUnused(a);
        return v;
      }
      return BackSymbolic(g, c);
    // The fraction stays a division of its two integers, so 3/4 remains exact and is not turned
    // into 0.75.
    case giac::_FRAC: {
      CalcValue* n = Back(g._FRACptr->num, c, true);
      if (!n || (ValueIsError(n) && !ValueIsHeap(n))) return n;
      CalcValue* d = Back(g._FRACptr->den, c, true);
      if (!d || (ValueIsError(d) && !ValueIsHeap(d))) {
        ValueDestroyIfUnused(n);
        return d;
      }
      CalcValue* v = MakeCallNode2(CasBuiltinEntry(CasEntry::Divide), n, d);
      if (ValueIsError(v)) {
        ValueDestroyIfUnused(n);
        ValueDestroyIfUnused(d);
      }
      return v;
    }
    case giac::_STRNG: {
      std::u16string w = WideOf(*g._STRNGptr);
      return NewStringFromTextN(w.c_str(), static_cast<int32_t>(w.size()), false);
    }
    case giac::_FUNC: {
      // A function object has no calculator value of its own, so it comes back as the text of its
      // name, or as an empty string if it has none.
      std::u16string w = WideOf(g._FUNCptr->ptr()->s ? g._FUNCptr->ptr()->s : "");
      return NewStringFromTextN(w.c_str(), static_cast<int32_t>(w.size()), false);
    }
    default:
      return Kept(g, c);
  }
}

}  // namespace

// Handles single real numbers only; complex values and expressions give false, as does any
// exception. The output may have been partly written by then, so it counts only when the result is
// true.
bool GenToBcd(const giac::gen& g, BcdReal* out, bool round) {
  *out = BcdReal{};
  try {
    switch (g.type) {
      case giac::_INT_:
        Int64ToBcd(static_cast<int64_t>(g.val), out);
        break;
      case giac::_DOUBLE_:
        DoubleToBcd(g._DOUBLE_val, out);
        break;
      case giac::_FRAC: {
        // A fraction goes through a double, so it is exact to about 15 digits and no further.
        giac::gen d = giac::evalf_double(g, 1, Context());
        if (d.type != giac::_DOUBLE_) return false;
        DoubleToBcd(d._DOUBLE_val, out);
        break;
      }
      case giac::_ZINT: {
        // The digits themselves: the printer's form depends on the context's display mode.
        char* digits = mpz_get_str(nullptr, 10, *g._ZINTptr);
        if (!digits) return false;
        int status = ParseBcdText(digits, out, nullptr, 1, '.', 0);
        // The digits were allocated by GMP with whatever allocator is installed, so they must go
        // back through its matching release function, which also wants the size, terminating zero
        // included.
        void (*release)(void*, size_t) = nullptr;
        mp_get_memory_functions(nullptr, nullptr, &release);
        release(digits, std::strlen(digits) + 1);
        if (status != 0) return false;
        break;
      }
      case giac::_REAL:
      case giac::_FLOAT_: {
        // Printed with enough digits, the library's exponent letter read as E and its minus sign
        // (U+2212 in the calculator's display mode) as '-'.
        int saved = giac::decimal_digits(Context());
        giac::decimal_digits(20, Context());
        std::string text;
        // The digit count is a setting of the shared context. It has to be put back on the
        // exception path too, or a failed print would leave the context at 20 digits.
        try {
          text = g.print(Context());
        } catch (...) {
          giac::decimal_digits(saved, Context());
          throw;
        }
        giac::decimal_digits(saved, Context());
        std::string ascii;
        for (size_t i = 0; i < text.size(); ++i) {
          // The minus sign is three bytes long: i moves on by 2 here and by 1 in the loop. The
          // text 1.5e−3 becomes 1.5E-3, which the number parser reads.
          if (text.compare(i, 3, "\xE2\x88\x92") == 0) {
            ascii += '-';
            i += 2;
          } else {
            ascii += text[i] == 'e' ? 'E' : text[i];
          }
        }
        text = ascii;
        if (ParseBcdText(text.c_str(), out, nullptr, 1, '.', 0) != 0) return false;
        break;
      }
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
  if (round) BcdRound12(0, out, 0);
  return true;
}

giac::gen BcdToGen(const BcdReal* x) {
  if (x->kind == BCD_KIND_PLUS_INFINITY) return PlusInfinity();
  if (x->kind == BCD_KIND_MINUS_INFINITY) return MinusInfinity();
  if (x->kind == BCD_KIND_UNDEFINED) return Parsed("undef");
  // The value is turned into an integer and back, and counts as whole only if it still matches its
  // rounded self: 3 passes, while 2.5 does not and becomes a double. The exponent limit keeps the
  // integer far inside the 64-bit range.
  if (giac::integer_mode(Context()) && x->exponent < CAS_INTEGER_EXPONENT_LIMIT) {
    BcdReal t = *x;
    int64_t n = BcdToInt64(&t);
    BcdReal back{};
    Int64ToBcd(n, &back);
    BcdReal rounded = *x;
    BcdRound12(0, &rounded, 0);
    if (BcdSameValue(&back, &rounded)) return giac::gen(static_cast<long long>(n));
  }
  return giac::gen(BcdToDouble(x));
}

bool ObjectToGen(giac::gen* out, const CalcValue* value, CasConverter* converter) {
  // The status starts as exact and is lowered only on the way, so a converter can be used again
  // without a stale result.
  converter->status = CONVERT_EXACT;
  try {
    return Convert(out, value, converter);
  } catch (...) {
    return Fail(converter, out);
  }
}

bool ObjectToGen(giac::gen* out, const CalcValue* value) {
  CasConverter c;
  return ObjectToGen(out, value, &c);
}

CalcValue* GenToObject(const giac::gen& g, CasConverter* converter) {
  converter->status = CONVERT_EXACT;
  CalcValue* v = nullptr;
  try {
    // Passing false marks the outermost value, the only place where a lone integer is kept in CAS
    // form.
    v = Back(g, converter, false);
  } catch (...) {
    v = nullptr;
  }
  if (!v) {
    converter->status = CONVERT_NONE;
    return ErrorConstant(ERROR_INVALID_INPUT);
  }
  // Both kinds of failure return the same invalid input error, so only the status tells a lack of
  // memory from an expression that has no calculator form. An error on the heap is a real result
  // and is returned below.
  if (ValueIsError(v) && !ValueIsHeap(v)) {
    if (ErrorCodeOf(v) == ERROR_INSUFFICIENT_MEMORY) converter->status = CONVERT_NO_MEMORY;
    else converter->status = CONVERT_NONE;
    return ErrorConstant(ERROR_INVALID_INPUT);
  }
  return v;
}

CalcValue* GenToObject(const giac::gen& g, bool keepCasForm) {
  CasConverter c;
  c.keepCasForm = keepCasForm;
  return GenToObject(g, &c);
}

std::string GenToUtf8(const giac::gen& g) {
  try {
    // The text follows the context's current display settings. That suits showing a result, but
    // GenToBcd cannot rely on it unaided for reading numbers.
    return g.print(Context());
  } catch (...) {
    return std::string();
  }
}

char16_t* GenToText(const giac::gen& g) {
  std::u16string w = WideOf(GenToUtf8(g));
  // The buffer belongs to the caller, who must release it through the same memory layer. A null
  // means there was no memory, whereas an expression that cannot be printed gives an empty text.
  auto* text = static_cast<char16_t*>(MemAlloc((w.size() + 1) * sizeof(char16_t)));
  if (!text) return nullptr;
  std::memcpy(text, w.data(), w.size() * sizeof(char16_t));
  text[w.size()] = 0;
  return text;
}

}  // namespace casbridge
