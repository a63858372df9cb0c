// The Geometry app's operations on CAS values: lists, assignments, traces, evaluation in the core's
// context, points, the plot range and the app's answer for its names.
#include "language/cas/casgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"
#include "language/errors.h"

namespace casbridge {
namespace {

// Exposes giac values as untyped handles: Gen and GenRef cast a handle back, and NewGen puts a new
// heap copy behind each handle given out, so an answer is a separate object from its argument.
// Bodies run inside Guarded, which turns a wrong thread or a library exception into the entry's
// fallback, while evaluation reports an error code instead. Queries, builders and parsing share
// the one context from Context(), including its histories and syntax mode. The drawing part walks
// a value recursively and hands each piece or option to the caller's sink.
const giac::gen* Gen(const void* cas) { return static_cast<const giac::gen*>(cas); }
giac::gen* GenRef(void* cas) { return static_cast<giac::gen*>(cas); }

// A failed allocation of the handle gives null, not an exception. The copy shares giac's
// reference-counted payload with the source, so it is cheap even for a long list, and it is also
// why the list entries edit a private vector.
void* NewGen(const giac::gen& g) { return new (std::nothrow) giac::gen(g); }

// True for a vector of whatever subtype, so sequences, points and groups pass as well as plain
// lists; callers that care test the subtype themselves.
bool IsVector(const giac::gen* g) { return g && g->type == giac::_VECT && g->_VECTptr; }

// Runs body on the CAS thread behind the firewall; fallback off it or when the library throws.
template <typename T, typename Body>
T Guarded(T fallback, Body body) {
  // The test comes before body, so body never touches the library from another thread. The
  // fallback argument, however, has been evaluated by the caller before this line.
  if (!OnCasThread()) return fallback;
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// A function of the library by its name (trace is both the geometric and the matrix one there).
const giac::gen& FunctionNamed(const char* name) {
  // The parsed function is kept between calls, and the type test below parses again if an earlier
  // attempt gave no function. A name other than trace yields none, whose type is not _FUNC, and
  // CasGeoMakeTrace refuses it on that ground.
  static giac::gen trace, none;
  if (std::strcmp(name, "trace") == 0) {
    if (trace.type != giac::_FUNC) trace = giac::gen(std::string(name), Context());
    return trace.type == giac::_FUNC ? trace : none;
  }
  return none;
}

// Compares the operator's name string instead of its function pointer. Both the pointer and the
// string are tested first, because strcmp cannot take null.
bool IsSymbOf(const giac::gen& g, const char* name) {
  return g.type == giac::_SYMB && g._SYMBptr->sommet.ptr() && g._SYMBptr->sommet.ptr()->s &&
         std::strcmp(g._SYMBptr->sommet.ptr()->s, name) == 0;
}

// The size test is what lets callers read element 0 as the expression and element 1 as the name
// without checking again. A store operator with another shape is treated as an ordinary
// expression.
bool IsSto(const giac::gen& g) {
  return g.is_symb_of_sommet(giac::at_sto) && g._SYMBptr->feuille.type == giac::_VECT &&
         g._SYMBptr->feuille._VECTptr->size() == 2;
}

// A vector of one element. The library's own vecteur(1, x) writes its element over the pointer it
// keeps in the same inline storage, and the assignment then frees whatever that held.
giac::vecteur One(const giac::gen& element) {
  giac::vecteur v;
  v.push_back(element);
  return v;
}

// Only a sequence is spread into separate arguments. The call f(1,2) gives two elements, while
// f([1,2]) gives one, the list itself.
giac::vecteur ArgumentList(const giac::gen& feuille) {
  if (feuille.type == giac::_VECT && feuille.subtype == giac::_SEQ__VECT) return *feuille._VECTptr;
  return One(feuille);
}

}  // namespace
}  // namespace casbridge

using namespace casbridge;

// ---- Values and lists ----

void* CasGeoInteger(int32_t n) {
  return Guarded<void*>(nullptr, [&] { return NewGen(giac::gen(int(n))); });
}

void* CasGeoUndef() {
  return Guarded<void*>(nullptr, [&] { return NewGen(giac::undef); });
}

void* CasGeoIdentifier(const char* name) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!name || !*name) return nullptr;
    // Through the library's reader: its identifiers live in its symbol table, which the context's
    // variables are keyed by, so a variable outlives every copy of the name.
    giac::gen g(std::string(name), Context());
    // A name the library reads as a number, a function or a larger expression is refused. A
    // non-null answer is therefore an _IDNT, the type CasGeoMakeSto and CasGeoSubstitute insist
    // on.
    return g.type == giac::_IDNT ? NewGen(g) : nullptr;
  });
}

bool CasGeoIsLibraryName(const char* name) {
  // The fallback is true, so doubt counts as taken: the wrong thread, an exception and an empty
  // name all answer true, and a name is reported free only after the library has read it as an
  // ordinary identifier.
  return Guarded(true, [&] {
    if (!name || !*name) return true;
    giac::gen g(std::string(name), Context());
    // Its constants read as identifiers too.
    return g.type != giac::_IDNT || g == giac::cst_pi || g == giac::cst_euler_gamma || giac::lidnt(g).empty();
  });
}

// Accepts only giac's small integers; a big integer or a double such as 2.0 answers false and
// leaves out untouched. Passing null for out turns this into a plain type test.
bool CasGeoIntegerOf(const void* cas, int32_t* out) {
  return Guarded(false, [&] {
    const giac::gen* g = Gen(cas);
    if (!g || g->type != giac::_INT_) return false;
    if (out) *out = g->val;
    return true;
  });
}

bool CasGeoIsList(const void* cas) {
  return Guarded(false, [&] { return IsVector(Gen(cas)); });
}

bool CasGeoIsSequence(const void* cas) {
  return Guarded(false, [&] { return IsVector(Gen(cas)) && Gen(cas)->subtype == giac::_SEQ__VECT; });
}

// The list has exactly count elements whatever is passed: a null element becomes 0, and a null
// array gives count zeros. The sequence flag matters later, because ArgumentList spreads a
// sequence but keeps a plain list as one argument.
void* CasGeoList(int32_t count, const void* const* elements, bool sequence) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (count < 0) return nullptr;
    giac::vecteur v;
    v.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) v.push_back(elements && elements[k] ? *Gen(elements[k]) : giac::gen(0));
    return NewGen(giac::gen(v, sequence ? giac::_SEQ__VECT : 0));
  });
}

void* CasGeoZeros(int32_t count) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (count < 0) return nullptr;
    return NewGen(giac::gen(giac::vecteur(size_t(count), giac::gen(0)), 0));
  });
}

// Changes the handle's own value by assigning a rebuilt vector with the old subtype, so a sequence
// stays a sequence. A null element appends 0, whereas CasGeoListInsert refuses one.
bool CasGeoListAppend(void* list, const void* element) {
  return Guarded(false, [&] {
    giac::gen* g = GenRef(list);
    if (!IsVector(g)) return false;
    // The vector may share its storage with other copies: a private one is changed and put back.
    giac::vecteur v = *g->_VECTptr;
    v.push_back(element ? *Gen(element) : giac::gen(0));
    *g = giac::gen(v, g->subtype);
    return true;
  });
}

// The index counts from 0 and must name an existing element; otherwise the list stays as it was
// and the answer is false. Insertion is more lenient and clamps its index.
bool CasGeoListErase(void* list, int32_t i) {
  return Guarded(false, [&] {
    giac::gen* g = GenRef(list);
    if (!IsVector(g) || i < 0 || size_t(i) >= g->_VECTptr->size()) return false;
    giac::vecteur v = *g->_VECTptr;
    v.erase(v.begin() + i);
    *g = giac::gen(v, g->subtype);
    return true;
  });
}

bool CasGeoListInsert(void* list, int32_t i, const void* element) {
  return Guarded(false, [&] {
    giac::gen* g = GenRef(list);
    if (!IsVector(g) || !element) return false;
    giac::vecteur v = *g->_VECTptr;
    // Clamps the position to the list. With three elements, -5 inserts at 0 and 9 inserts at 3,
    // which is the end. The negative case is handled before the cast, since -5 as size_t would be
    // huge and land at the end.
    const size_t at = i < 0 ? 0 : std::min(size_t(i), v.size());
    v.insert(v.begin() + std::ptrdiff_t(at), *Gen(element));
    *g = giac::gen(v, g->subtype);
    return true;
  });
}

// Uses the library's equality in the shared context. A null on either side is unequal, even to
// another null.
bool CasGeoEqual(const void* a, const void* b) {
  return Guarded(false, [&] {
    if (!a || !b) return false;
    return giac::operator_equal(*Gen(a), *Gen(b), Context());
  });
}

// ---- Assignments, traces and points on curves ----

CasGeoKind CasGeoKindOf(const void* cas) {
  return Guarded(CasGeoKind::Other, [&] {
    const giac::gen* g = Gen(cas);
    if (!g) return CasGeoKind::Other;
    if (g->type == giac::_IDNT) return CasGeoKind::Identifier;
    // An assignment is reported as Sto whatever it assigns, even an element or a trace. To learn
    // the kind of the assigned expression, take part 0 with CasGeoPart and ask again.
    if (IsSto(*g)) return CasGeoKind::Sto;
    if (g->is_symb_of_sommet(giac::at_element)) return CasGeoKind::Element;
    if (IsSymbOf(*g, "trace")) return CasGeoKind::Trace;
    return CasGeoKind::Other;
  });
}

void* CasGeoMakeSto(const void* expression, const void* name) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    // The target must be a bare identifier. The pair is stored as expression first and name
    // second, the order that CasGeoFindAssignment and CasGeoTracedNames read; nothing is evaluated
    // or assigned here.
    if (!expression || !name || Gen(name)->type != giac::_IDNT) return nullptr;
    return NewGen(giac::symbolic(giac::at_sto, giac::gen(giac::makevecteur(*Gen(expression), *Gen(name)),
                                                       giac::_SEQ__VECT)));
  });
}

void* CasGeoMakeTrace(const void* argument) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen& f = FunctionNamed("trace");
    if (!argument || f.type != giac::_FUNC) return nullptr;
    return NewGen(giac::symbolic(*f._FUNCptr, *Gen(argument)));
  });
}

void* CasGeoMakeElement(const void* carrier, const void* parameter, const void* resolution) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!carrier || !parameter) return nullptr;
    // Two arguments, or three when a resolution is given, so CasGeoPart(cas, 2) finds something
    // only in the second case.
    giac::vecteur args = giac::makevecteur(*Gen(carrier), *Gen(parameter));
    if (resolution) args.push_back(*Gen(resolution));
    return NewGen(giac::symbolic(giac::at_element, giac::gen(args, giac::_SEQ__VECT)));
  });
}

// Parts count from 0. For an assignment, part 0 is the expression and part 1 the name; for
// element(C, t) they are C and t. A trace over a plain list has a single part, the list itself,
// because ArgumentList does not spread it.
void* CasGeoPart(const void* cas, int32_t i) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen* g = Gen(cas);
    if (!g || g->type != giac::_SYMB || i < 0) return nullptr;
    const bool sto = IsSto(*g);
    if (!sto && !g->is_symb_of_sommet(giac::at_element) && !IsSymbOf(*g, "trace")) return nullptr;
    giac::vecteur args = ArgumentList(g->_SYMBptr->feuille);
    if (size_t(i) >= args.size()) return nullptr;
    return NewGen(args[size_t(i)]);
  });
}

// Gives the argument as the symbolic stores it: several arguments come back as a sequence, a
// single one comes back bare. Assignments are refused here, while CasGeoCallArguments accepts any
// symbolic.
void* CasGeoArguments(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen* g = Gen(cas);
    if (!g || g->type != giac::_SYMB) return nullptr;
    if (!g->is_symb_of_sommet(giac::at_element) && !IsSymbOf(*g, "trace")) return nullptr;
    return NewGen(g->_SYMBptr->feuille);
  });
}

void* CasGeoCallArguments(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen* g = Gen(cas);
    return g && g->type == giac::_SYMB ? NewGen(g->_SYMBptr->feuille) : nullptr;
  });
}

// Answers the length without the terminator, or -1 with the buffer untouched. The capacity must
// include the terminator: the name AB needs 3 bytes and returns 2.
int32_t CasGeoNameOf(const void* cas, char* buffer, uint32_t capacity) {
  return Guarded<int32_t>(-1, [&]() -> int32_t {
    const giac::gen* g = Gen(cas);
    if (!g || g->type != giac::_IDNT || !g->_IDNTptr->id_name) return -1;
    const size_t n = std::strlen(g->_IDNTptr->id_name);
    if (!buffer || n + 1 > capacity) return -1;
    std::memcpy(buffer, g->_IDNTptr->id_name, n + 1);
    return int32_t(n);
  });
}

// The answer is a plain list, empty when the expression holds no identifiers, so null means a null
// input or a failure and not "none found".
void* CasGeoIdentifiersOf(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!cas) return nullptr;
    return NewGen(giac::gen(giac::lidnt(*Gen(cas)), 0));
  });
}

// Looks through an assignment first, then reads the trace's argument as one name or a list of
// names. So trace(A) gives [A], and trace([A, 3, B]) gives [A, B]. A definition that is not a
// trace gives an empty list, not null.
void* CasGeoTracedNames(const void* definition) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!definition) return nullptr;
    giac::gen e = *Gen(definition);
    if (IsSto(e)) e = e._SYMBptr->feuille._VECTptr->front();
    giac::vecteur names;
    if (IsSymbOf(e, "trace")) {
      const giac::gen& a = e._SYMBptr->feuille;
      if (a.type == giac::_IDNT)
        names.push_back(a);
      else if (a.type == giac::_VECT)
        for (const giac::gen& x : *a._VECTptr)
          if (x.type == giac::_IDNT) names.push_back(x);
    }
    return NewGen(giac::gen(names, 0));
  });
}

// Answers the position of the first assignment to this name. Entries that are not assignments are
// skipped but still counted, so the index fits CasGeoListErase on the same list: in [5, 1=>A], A
// is found at 1.
int32_t CasGeoFindAssignment(const void* definitions, const char* name) {
  return Guarded<int32_t>(-1, [&]() -> int32_t {
    const giac::gen* g = Gen(definitions);
    if (!IsVector(g) || !name) return -1;
    const giac::vecteur& v = *g->_VECTptr;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!IsSto(v[i])) continue;
      const giac::gen& n = (*v[i]._SYMBptr->feuille._VECTptr)[1];
      if (n.type == giac::_IDNT && n._IDNTptr->id_name && std::strcmp(n._IDNTptr->id_name, name) == 0)
        return int32_t(i);
    }
    return -1;
  });
}

void* CasGeoSubstitute(const void* expression, const void* from, const void* to) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!expression || !from || !to || Gen(from)->type != giac::_IDNT) return nullptr;
    // The true flag asks the library to substitute without evaluating the rebuilt expression, so
    // the definition keeps its form.
    return NewGen(giac::subst(*Gen(expression), *Gen(from), *Gen(to), true, Context()));
  });
}

// ---- Evaluation ----

uint8_t CasGeoEvaluate(const void* cas, int32_t level, bool approximate, void** out) {
  // Cleared before any test, so a failing call leaves no stale handle in out. Unlike the
  // neighbouring entries this one answers a code, with 0 for success, because the caller needs the
  // reason evaluation failed.
  if (out) *out = nullptr;
  if (!OnCasThread() || !cas || !out) return ERROR_INVALID_INPUT;
  giac::gen result;
  uint8_t code = ProtectedEvalAtLevel(*Gen(cas), level, approximate, &result);
  if (code) return code;
  *out = NewGen(result);
  return *out ? 0 : ERROR_INSUFFICIENT_MEMORY;
}

// A null or non-list argument leaves that history as it was and is not an error, so either one can
// be replaced alone. True only says that a context was there.
bool CasGeoSetHistories(const void* inputs, const void* outputs) {
  return Guarded(false, [&] {
    giac::context* ctx = Context();
    if (!ctx) return false;
    if (inputs && IsVector(Gen(inputs))) giac::history_in(ctx) = *Gen(inputs)->_VECTptr;
    if (outputs && IsVector(Gen(outputs))) giac::history_out(ctx) = *Gen(outputs)->_VECTptr;
    return true;
  });
}

bool CasGeoSetPlotXRange(double xMin, double xMax) {
  return Guarded(false, [&] {
    // Both ends are checked before either is stored, so a bad one leaves the whole range
    // unchanged. The two variables are globals of the library, not part of the context, so the
    // range holds for later plots in every context.
    if (!std::isfinite(xMin) || !std::isfinite(xMax)) return false;
    giac::gnuplot_xmin = xMin;
    giac::gnuplot_xmax = xMax;
    return true;
  });
}

int32_t CasGeoRemoveShortNames() {
  return Guarded<int32_t>(0, [&] {
    int32_t removed = 0;
    // Two characters and a terminator. The loops fill the middle one, trying GA to GZ and then Ga
    // to Gz, 52 names in all, and add up what CasVariableRemove answers.
    char16_t name[3] = {u'G', 0, 0};
    for (char16_t first : {u'A', u'a'})
      for (char16_t c = first; c < first + 26; ++c) {
        name[1] = c;
        removed += CasVariableRemove(name);
      }
    return removed;
  });
}

bool CasTextOutput() {
  return Guarded(false, [&] { return CasTerminalStream() != nullptr; });
}

// ---- Points ----

void* CasGeoMakePoint(double x, double y, double tolerance, bool direct) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
    // The direct form keeps the two doubles as they are in one complex number; the other path
    // makes exact coordinates.
    if (direct) return NewGen(giac::gen(x, y));
    giac::context* ctx = Context();
    // A tolerance that is zero, negative or not finite is replaced, because the rational search
    // needs a positive one.
    const double eps = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 1e-10;
    giac::gen ex = giac::float2rational(x, eps, ctx), ey = giac::float2rational(y, eps, ctx);
    const giac::gen i(giac::gen(0), giac::gen(1));  // 0 + 1i (the header's cst_i is not usable here)
    // Builds ex + ey·i from exact parts, so x = 0.5 and y = 0.25 give 1/2 + i/4 instead of
    // decimals.
    return NewGen(giac::operator_plus(ex, giac::operator_times(ey, i, ctx), ctx));
  });
}

void* CasGeoPlotAttributes(const void* arguments) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!arguments) return nullptr;
    giac::vecteur args = ArgumentList(*Gen(arguments));
    // ArgumentList would keep a plain list as one argument; here the list's own elements are the
    // arguments, so both forms of vector are read alike.
    if (Gen(arguments)->type == giac::_VECT && Gen(arguments)->subtype != giac::_SEQ__VECT)
      args = *Gen(arguments)->_VECTptr;
    // With no second argument there are no attributes, and the answer is the list [0], so callers
    // need no separate case for a plain object.
    if (args.size() < 2) return NewGen(giac::gen(One(giac::gen(0)), 0));
    // The attributes sit in the second argument. When that is itself a non-empty list, its last
    // element decides.
    giac::gen a = args[1];
    if (a.type == giac::_VECT && !a._VECTptr->empty()) a = a._VECTptr->back();
    if (a.type == giac::_INT_) return NewGen(giac::gen(One(a), 0));
    // Only the arguments of a symbolic attribute are kept, as a plain list, and its operator is
    // dropped: f(a, b) gives [a, b] and f(a) gives [a].
    if (a.type == giac::_SYMB) {
      const giac::gen& f = a._SYMBptr->feuille;
      if (f.type == giac::_VECT) return NewGen(giac::gen(*f._VECTptr, 0));
      return NewGen(giac::gen(One(f), 0));
    }
    return NewGen(giac::gen(One(a), 0));
  });
}

char16_t* CasGeoText(const void* cas) {
  return Guarded<char16_t*>(nullptr, [&]() -> char16_t* {
    if (!cas) return nullptr;
    const giac::gen* g = Gen(cas);
    // A string is copied by its content, since printing it would put quotes around it. Both this
    // branch and GenToText hand back a text, or null on failure.
    if (g->type == giac::_STRNG) {
      std::u16string wide = WideText(g->_STRNGptr->c_str());
      auto* out = static_cast<char16_t*>(MemAlloc((wide.size() + 1) * sizeof(char16_t)));
      if (!out) return nullptr;
      std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
      return out;
    }
    return GenToText(*g);
  });
}

// ---- Between the calculator and the CAS ----

CalcValue* CasGeoToObject(const void* cas) {
  // The wrong thread, an exception and a null handle all answer the same error constant, so a
  // failure is itself a calculator value. The opposite direction, CasGeoFromObject, answers null.
  return Guarded<CalcValue*>(ErrorConstant(ERROR_INVALID_INPUT), [&]() -> CalcValue* {
    if (!cas) return ErrorConstant(ERROR_INVALID_INPUT);
    // A point's calculator value is its complex position, without the plot object around it.
    return GenToObject(giac::remove_at_pnt(*Gen(cas)), false);
  });
}

void* CasGeoFromObject(const CalcValue* value) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!value) return nullptr;
    giac::gen g;
    if (!ObjectToGen(&g, value)) return nullptr;
    return NewGen(g);
  });
}

// No conversion happens here: a point keeps the plot object around it, which CasGeoToObject
// removes.
CalcValue* CasGeoWrap(const void* cas) {
  return Guarded<CalcValue*>(ErrorConstant(ERROR_INVALID_INPUT), [&]() -> CalcValue* {
    if (!cas) return ErrorConstant(ERROR_INVALID_INPUT);
    return WrapCasValue(*Gen(cas));
  });
}

// The type is tested before the cast, since only a VALUE_CAS value has the CasValue layout that
// CasValueGen reads.
void* CasGeoUnwrap(const CalcValue* value) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!value || ValueTypeOf(value) != VALUE_CAS) return nullptr;
    return NewGen(CasValueGen(reinterpret_cast<const CasValue*>(value)));
  });
}

// ---- Names ----

namespace {
// A single slot: installing a reader replaces the one before it, and null clears it.
CasGeoNameReader g_nameReader = nullptr;
}

void CasGeoInstallNameReader(CasGeoNameReader reader) { g_nameReader = reader; }
CasGeoNameReader CasGeoCurrentNameReader() { return g_nameReader; }

// ---- Plot objects as drawable pieces ----

namespace casbridge {
namespace {

// Finds the plane position of a value, evaluating it numerically when needed. A real counts as a
// point on the x axis, so 3 gives (3, 0), and 1+2i gives (1, 2). The outputs may be written before
// the finite test fails, so they are meaningful only on true.
bool NumericPoint(const giac::gen& g, double* x, double* y) {
  giac::gen v = g;
  if (v.type != giac::_DOUBLE_ && v.type != giac::_CPLX) v = giac::evalf_double(g, 1, Context());
  // A complex value can hold exact parts, as 1+2i does, so each part is evaluated on its own. The
  // type tests are then repeated below, because a part may still not be a double.
  if (v.type == giac::_CPLX && (v._CPLXptr[0].type != giac::_DOUBLE_ || v._CPLXptr[1].type != giac::_DOUBLE_))
    v = giac::gen(giac::evalf_double(v._CPLXptr[0], 1, Context()), giac::evalf_double(v._CPLXptr[1], 1, Context()));
  if (v.type == giac::_DOUBLE_) {
    *x = v._DOUBLE_val, *y = 0;
    return std::isfinite(*x);
  }
  if (v.type != giac::_CPLX || v._CPLXptr[0].type != giac::_DOUBLE_ || v._CPLXptr[1].type != giac::_DOUBLE_)
    return false;
  *x = v._CPLXptr[0]._DOUBLE_val, *y = v._CPLXptr[1]._DOUBLE_val;
  return std::isfinite(*x) && std::isfinite(*y);
}

// The real-only counterpart of NumericPoint: a complex or symbolic result is refused, and so is an
// infinity or NaN. As there, read the output only on true.
bool NumericDouble(const giac::gen& g, double* out) {
  const giac::gen v = g.type == giac::_DOUBLE_ ? g : giac::evalf_double(g, 1, Context());
  if (v.type != giac::_DOUBLE_) return false;
  *out = v._DOUBLE_val;
  return std::isfinite(*out);
}

std::string NameText(const giac::gen& g) {
  if (g.type == giac::_STRNG) return *g._STRNGptr;
  if (g.type == giac::_IDNT) return g.print(Context());
  return std::string();
}

// A function graph x + i·f(x) is y = f(x); any other curve [x, y] = [re, im].
std::string CurveEquation(const giac::gen& data) {
  // The curve data needs at least five entries with a nonzero fifth; otherwise there is no
  // equation and the text is empty. The expression and its parameter are entries 0 and 1.
  if (!IsVector(&data) || data._VECTptr->size() < 5 || giac::is_zero((*data._VECTptr)[4], Context())) return std::string();
  const giac::gen& expression = (*data._VECTptr)[0];
  const giac::gen& parameter = (*data._VECTptr)[1];
  const giac::gen re = giac::re(expression, Context()), im = giac::im(expression, Context());
  const giac::gen x(std::string("x"), Context()), y(std::string("y"), Context());
  // A real part equal to the parameter marks a function graph, and the parameter is then renamed
  // to x. With parameter t, t + i·t^2 gives y = x^2, while 2t + i·t^2 gives [x, y] = [2t, t^2].
  if (giac::operator_equal(re, parameter, Context()) == giac::gen(1))
    return giac::symb_equal(y, giac::subst(im, parameter, x, false, Context())).print(Context());
  return giac::symb_equal(giac::makevecteur(x, y), giac::makevecteur(re, im)).print(Context());
}

// State of one traversal. Value picks a handler by operator, the handler fills a CasGeoPiece, and
// Emit passes it on at once, so pieces arrive in the order they are met. An object with unexpected
// arguments is dropped without a sign, and its neighbours are still drawn. The flag any records
// whether the sink was called.
struct Walk {
  uint32_t paintCount;
  CasGeoPieceSink sink;
  void* context;
  bool any = false;

  // The piece is a local of the handler and dies after the call, so the sink must copy whatever it
  // wants to keep.
  void Emit(const CasGeoPiece& piece) {
    any = true;
    sink(piece, context);
  }

  // bitmap(rows, x0, y0 [, xmin, xmax, ymin, ymax, columns, rows]): rows of integers whose bits
  // are the columns; what lies past the limit is not visited.
  void Bitmap(const giac::vecteur& args) {
    // Needs at least two rows and an integer origin; a bitmap of one row is not drawn.
    if (args.size() < 3 || args[0].type != giac::_VECT || args[0]._VECTptr->size() < 2 || args[1].type != giac::_INT_ ||
        args[2].type != giac::_INT_)
      return;
    CasGeoPiece piece;
    piece.kind = CasGeoPieceKind::Bitmap;
    piece.xy = {double(args[1].val), double(args[2].val)};
    if (args.size() > 8) {
      for (size_t i = 3; i <= 8; ++i) {
        double v = 0;
        if (!NumericDouble(args[i], &v)) return;
        piece.xy.push_back(v);
      }
      // The origin takes xy[0] and xy[1], so arguments 3 to 8 land in xy[2] to xy[7], and entries
      // 6 and 7 are the column and row counts. A count that is not positive drops the whole
      // bitmap.
      if (!(piece.xy[6] > 0) || !(piece.xy[7] > 0)) return;
      piece.window = true;
    }
    for (const giac::gen& row : *args[0]._VECTptr) {
      // Rows past the limit are cut off, but the bitmap gathered so far is still emitted.
      if (piece.rows.size() >= size_t(CAS_GEO_BITMAP_LIMIT)) break;
      std::vector<bool> bits;
      if (row.type == giac::_INT_ && row.val >= 0) {
        // The lowest bit is column 0 and the row ends at its highest set bit. The value 6 gives
        // false, true, true, so columns 1 and 2 are set; 0 gives an empty row.
        for (uint32_t v = uint32_t(row.val); v; v >>= 1) bits.push_back(v & 1);
      } else if (row.type == giac::_ZINT && mpz_sgn(*row._ZINTptr) > 0) {
        // Wide rows arrive as big integers. The bit length in base 2 is exact, and it is capped so
        // that a huge number cannot produce an endless row.
        const size_t n = std::min<size_t>(mpz_sizeinbase(*row._ZINTptr, 2), size_t(CAS_GEO_BITMAP_LIMIT));
        for (size_t c = 0; c < n; ++c) bits.push_back(mpz_tstbit(*row._ZINTptr, c) != 0);
      } else if (row.type != giac::_INT_) {
        // Anything that is not a usable integer discards the whole bitmap. A negative small
        // integer does not come here: it adds an empty row, which keeps the rows below at their
        // places.
        return;
      }
      piece.rows.push_back(std::move(bits));
    }
    Emit(piece);
  }

  void Slider(const giac::vecteur& args) {
    CasGeoPiece piece;
    piece.kind = CasGeoPieceKind::Slider;
    double v = 0;
    // The long form has the name first and the current value fourth: parameter(k, 0, 5, 2.5) shows
    // k=2.5, and a value that is not numeric shows as a question mark.
    if (args.size() >= 4 && args[0].type == giac::_IDNT) {
      piece.name = args[0].print(Context()) + "=" + (NumericDouble(args[3], &v) ? giac::gen(v).print(Context()) : "?");
    } else if (args.size() == 2) {
      // The two-argument form is what CasGeoMakeParameter builds, an expression and its result.
      // The left text is cut to 20 bytes plus dots, the right one to 30 bytes, except that a
      // double is shown whole.
      std::string head = args[0].print(Context());
      if (head.size() > 20) head = head.substr(0, 20) + "...";
      std::string tail = args[1].type == giac::_DOUBLE_ ? args[1].print(Context()) : args[1].print(Context()).substr(0, 30);
      piece.name = head + "=" + tail;
    } else {
      return;
    }
    Emit(piece);
  }

  void Attribute(const giac::gen& feuille, CasGeoPiece* piece) {
    giac::gen attributes(One(0));
    // The address of any gen serves as a handle, so the argument is passed without a copy. The
    // answer is a new handle, which is copied and released here; if it is null, the default [0]
    // stands.
    if (void* a = CasGeoPlotAttributes(&feuille)) {
      attributes = *Gen(a);
      CasValueRelease(a);
    }
    const giac::gen first = attributes.type == giac::_VECT && !attributes._VECTptr->empty()
                                ? attributes._VECTptr->front()
                                : giac::gen(0);
    if (first.type == giac::_INT_) {
      // The cast keeps the bit pattern, so a negative integer becomes a word with its top bit set.
      // An attribute of another type leaves the piece's own default.
      piece->attribute = uint32_t(first.val);
    } else if (first.type == giac::_ZINT) {
      // The low word with its sign; such a word never shows a name.
      const long low = mpz_get_si(*first._ZINTptr);
      piece->attribute = uint32_t(low);
      piece->hiddenName = true;
    }
  }

  // Draws one plot object whose arguments are the geometry, the attributes and an optional name,
  // in that order. Attributes and name are read first, since the circle, point list and single
  // point handled below all carry them.
  void Pnt(const giac::gen& feuille) {
    if (feuille.type != giac::_VECT || feuille._VECTptr->empty()) return;
    const giac::vecteur& args = *feuille._VECTptr;
    CasGeoPiece piece;
    Attribute(feuille, &piece);
    if (args.size() > 2) piece.name = NameText(args[2]);
    giac::gen g = args[0];
    if (g.type == giac::_VECT && g.subtype == giac::_POINT__VECT) return;
    // A curve stores its definition first and its drawable form last. The definition yields the
    // equation text, and the drawable form then takes the curve's place for the rest of the
    // method.
    if (g.is_symb_of_sommet(giac::at_curve) && g._SYMBptr->feuille.type == giac::_VECT &&
        !g._SYMBptr->feuille._VECTptr->empty()) {
      // Copied out before g is overwritten: the vector belongs to g, and the next line still reads
      // the equation from it.
      const giac::gen inner = g._SYMBptr->feuille._VECTptr->back();
      piece.equation = CurveEquation(g._SYMBptr->feuille._VECTptr->front());
      g = inner;
      piece.curve = true;
    }
    if (giac::is_undef(g)) return;
    // A pixon, a bitmap or a legend wrapped as a plot object is drawn as itself.
    if (g.is_symb_of_sommet(giac::at_pixon) || g.is_symb_of_sommet(giac::at_bitmap) ||
        g.is_symb_of_sommet(giac::at_legende))
      return Value(g, CAS_GEO_WALK_DEPTH);
    // The piece is passed by value with its attributes, name and equation already filled in, and
    // Circle adds the geometry.
    if (g.is_symb_of_sommet(giac::at_cercle)) return Circle(g._SYMBptr->feuille, piece);
    if (g.is_symb_of_sommet(giac::at_hyperplan) || g.is_symb_of_sommet(giac::at_hypersphere)) return;
    if (g.type == giac::_VECT) {
      piece.kind = CasGeoPieceKind::Points;
      // The subtype travels with the points, so the sink can tell a line, a half-line or a group
      // from a plain list.
      piece.subtype = g.subtype;
      // Coordinates go into one flat list, x before y. A point without finite numeric coordinates
      // is left out and the others keep their order; if none remain, nothing is emitted.
      for (const giac::gen& p : *g._VECTptr) {
        double x = 0, y = 0;
        if (!NumericPoint(p, &x, &y)) continue;
        piece.xy.push_back(x);
        piece.xy.push_back(y);
      }
      if (!piece.xy.empty()) Emit(piece);
      return;
    }
    double x = 0, y = 0;
    if (!NumericPoint(g, &x, &y)) return;
    piece.kind = CasGeoPieceKind::Point;
    piece.xy = {x, y};
    Emit(piece);
  }

  void Circle(const giac::gen& feuille, CasGeoPiece piece) {
    const giac::vecteur args = feuille.type == giac::_VECT ? *feuille._VECTptr : One(feuille);
    // The diameter is either one vector of its two ends or the ends themselves.
    giac::gen e1, e2;
    // Index of the first argument after the diameter: 1 when both ends share a vector, 2 when they
    // are separate. The arc's angles are looked for from there.
    size_t next = 0;
    if (!args.empty() && args[0].type == giac::_VECT && args[0]._VECTptr->size() == 2) {
      e1 = args[0]._VECTptr->front(), e2 = args[0]._VECTptr->back();
      next = 1;
    } else if (args.size() >= 2) {
      e1 = args[0], e2 = args[1];
      next = 2;
    } else {
      return;
    }
    double x1, y1, x2, y2;
    if (!NumericPoint(e1, &x1, &y1) || !NumericPoint(e2, &x2, &y2)) return;
    piece.kind = CasGeoPieceKind::Circle;
    // The centre is the middle of the diameter and the radius half its length. Ends (0, 0) and (3,
    // 4) give centre (1.5, 2) and radius 2.5, with the direction pointing from the first end to
    // the second.
    piece.xy = {(x1 + x2) / 2, (y1 + y2) / 2};
    piece.radius = std::hypot(x2 - x1, y2 - y1) / 2;
    piece.direction = std::atan2(y2 - y1, x2 - x1);
    double a = 0, b = 0;
    // It is an arc only when both angles are numeric; otherwise the full circle is kept. The
    // angles are put in rising order, so a1 is never above a2.
    if (args.size() >= next + 2 && NumericDouble(args[next], &a) && NumericDouble(args[next + 1], &b)) {
      piece.arc = true;
      piece.a1 = std::min(a, b), piece.a2 = std::max(a, b);
    }
    piece.arrow = args.size() > 3;
    Emit(piece);
  }

  void Value(const giac::gen& g, int32_t depth) {
    // The test is strict, so Pnt can enter at exactly the limit to draw one pixon, bitmap or
    // legend, and a very deep value simply stops being followed.
    if (depth > CAS_GEO_WALK_DEPTH) return;
    if (g.type == giac::_VECT) {
      for (const giac::gen& e : *g._VECTptr) Value(e, depth + 1);
      return;
    }
    if (g.type != giac::_SYMB) return;
    const giac::gen& f = g._SYMBptr->feuille;
    if (g.is_symb_of_sommet(giac::at_animation)) {
      // One frame is shown per paint, chosen by the remainder: with three frames, paint 7 shows
      // frame 1. The test for an empty list must come first, or the remainder would divide by
      // zero.
      if (f.type == giac::_VECT && !f._VECTptr->empty())
        Value((*f._VECTptr)[paintCount % f._VECTptr->size()], depth + 1);
      else if (f.type != giac::_VECT)
        Value(f, depth + 1);
      return;
    }
    // Every operator handled below keeps its arguments in a vector, so a symbolic with a bare
    // argument is ignored from here on.
    if (f.type != giac::_VECT) return;
    const giac::vecteur& args = *f._VECTptr;
    if (g.is_symb_of_sommet(giac::at_parameter)) return Slider(args);
    if (g.is_symb_of_sommet(giac::at_pnt)) return Pnt(f);
    if (g.is_symb_of_sommet(giac::at_pixon)) {
      // The arguments are two integer coordinates and a colour, and exactly three are accepted.
      if (args.size() != 3 || args[0].type != giac::_INT_ || args[1].type != giac::_INT_ || args[2].type != giac::_INT_)
        return;
      CasGeoPiece piece;
      piece.kind = CasGeoPieceKind::Pixon;
      piece.xy = {double(args[0].val), double(args[1].val)};
      piece.colour = args[2].val;
      return Emit(piece);
    }
    if (g.is_symb_of_sommet(giac::at_bitmap)) return Bitmap(args);
    if (g.is_symb_of_sommet(giac::at_legende)) {
      // A legend needs an integer position pair, a string and an integer colour. A fourth integer,
      // when present, becomes the attribute.
      if (args.size() < 3 || args[0].type != giac::_VECT || args[0]._VECTptr->size() != 2 ||
          args[0]._VECTptr->front().type != giac::_INT_ || args[0]._VECTptr->back().type != giac::_INT_ ||
          args[1].type != giac::_STRNG || args[2].type != giac::_INT_)
        return;
      CasGeoPiece piece;
      piece.kind = CasGeoPieceKind::Legend;
      piece.xy = {double(args[0]._VECTptr->front().val), double(args[0]._VECTptr->back().val)};
      piece.name = *args[1]._STRNGptr;
      piece.colour = args[2].val;
      if (args.size() > 3 && args[3].type == giac::_INT_) piece.attribute = uint32_t(args[3].val);
      return Emit(piece);
    }
  }
};

}  // namespace
}  // namespace casbridge

bool CasGeoWalk(const void* value, uint32_t paintCount, CasGeoPieceSink sink, void* context) {
  // False means that nothing was drawn or that something threw, the sink included. In the second
  // case earlier pieces may already have been delivered.
  return Guarded(false, [&] {
    if (!value || !sink) return false;
    Walk walk{paintCount, sink, context};
    walk.Value(*Gen(value), 0);
    return walk.any;
  });
}

namespace casbridge {
namespace {

std::string OptionText(const giac::gen& g) { return g.type == giac::_STRNG ? *g._STRNGptr : g.print(Context()); }

// Looks through nested lists for equalities whose left side names a plot option, and reports each
// one to the sink with its right side read in several ways at once. Anything else in the lists is
// passed over, so options and ordinary arguments can be mixed.
struct OptionWalk {
  CasGeoOptionSink sink;
  void* context;
  bool any = false;

  void Value(const giac::gen& g, int32_t depth) {
    if (depth > CAS_GEO_WALK_DEPTH) return;
    if (g.type == giac::_VECT) {
      for (const giac::gen& e : *g._VECTptr) Value(e, depth + 1);
      return;
    }
    if (!g.is_symb_of_sommet(giac::at_equal)) return;
    const giac::gen& f = g._SYMBptr->feuille;
    if (f.type != giac::_VECT || f._VECTptr->size() != 2) return;
    const giac::gen& left = f._VECTptr->front();
    const giac::gen& right = f._VECTptr->back();
    CasGeoPlotOption o;
    // The subtype separates an option key from an ordinary integer, so an equation such as 3 = 5
    // is not taken for an option.
    if (left.type == giac::_INT_ && left.subtype == giac::_INT_PLOT) {
      o.option = left.val;
    } else if (left.type == giac::_FUNC && *left._FUNCptr == giac::at_legende) {
      o.option = CAS_GEO_OPTION_LEGEND;
    } else {
      return;
    }
    // The readings do not exclude one another. A right side of 2 fills the text, the double and
    // the integer, a list also fills texts, and an interval sets its ends only when both are
    // numeric. The receiver picks by the has flags.
    o.text = OptionText(right);
    o.hasDouble = NumericDouble(right, &o.value);
    if (right.is_symb_of_sommet(giac::at_interval) && right._SYMBptr->feuille.type == giac::_VECT &&
        right._SYMBptr->feuille._VECTptr->size() == 2)
      o.hasInterval = NumericDouble(right._SYMBptr->feuille._VECTptr->front(), &o.a) &&
                      NumericDouble(right._SYMBptr->feuille._VECTptr->back(), &o.b);
    if (right.type == giac::_INT_) o.hasInteger = true, o.integer = right.val;
    if (right.type == giac::_VECT)
      for (const giac::gen& e : *right._VECTptr) o.texts.push_back(OptionText(e));
    any = true;
    sink(o, context);
  }
};

}  // namespace
}  // namespace casbridge

bool CasGeoPlotOptions(const void* value, CasGeoOptionSink sink, void* context) {
  return Guarded(false, [&] {
    if (!value || !sink) return false;
    casbridge::OptionWalk walk{sink, context};
    walk.Value(*Gen(value), 0);
    return walk.any;
  });
}

bool CasGeoTicks(double min, double max, std::vector<double>* values, std::vector<std::string>* labels) {
  return Guarded(false, [&] {
    // An empty or reversed range is refused, and the negated comparison covers equal ends too.
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) return false;
    const giac::vecteur ticks = giac::ticks(min, max, true);
    std::vector<double> found;
    for (const giac::gen& t : ticks) {
      double v = 0;
      if (NumericDouble(t, &v)) found.push_back(v);
    }
    // The spacing is taken from the first two ticks, and a lone tick is judged against a step of
    // 1.
    const double step = found.size() > 1 ? found[1] - found[0] : 1;
    for (double v : found) {
      // A value within a millionth of a step of an integer is that integer.
      const double whole = std::round(v);
      // The second condition keeps the value inside the range of int, because the label casts it
      // below. Larger whole values keep their double form and label. Results are appended, so the
      // caller's vectors are not cleared first.
      const bool integer = std::fabs(v - whole) <= 1e-6 * std::fabs(step) && std::fabs(whole) < 1e9;
      if (values) values->push_back(integer ? whole : v);
      if (labels) labels->push_back(integer ? giac::gen(int(whole)).print(Context()) : giac::gen(v).print(Context()));
    }
    return true;
  });
}

int32_t CasGeoCalcMode() {
  return Guarded<int32_t>(-1, [&] { return int32_t(giac::calc_mode(Context())); });
}

int32_t CasGeoSetSyntaxMode(int32_t mode) {
  return Guarded<int32_t>(-1, [&] {
    // The old mode is the answer, so the caller can restore it with a second call; -1 stands for
    // failure.
    const int32_t old = giac::xcas_mode(Context());
    giac::xcas_mode(int(mode), Context());
    return old;
  });
}

// ---- What the Plot view's drag needs ----

void* CasGeoCopy(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* { return cas ? NewGen(*Gen(cas)) : nullptr; });
}

void* CasGeoDouble(double x) {
  return Guarded<void*>(nullptr, [&] { return NewGen(giac::gen(x)); });
}

bool CasGeoComplexOf(const void* cas, double* re, double* im) {
  // A real value also qualifies, with an imaginary part of 0, because NumericPoint places it on
  // the x axis.
  return Guarded(false, [&] { return cas && NumericPoint(*Gen(cas), re, im); });
}

bool CasGeoIsSlider(const void* cas) {
  return Guarded(false, [&] { return cas && Gen(cas)->is_symb_of_sommet(giac::at_parameter); });
}

void* CasGeoMakeParameter(const void* expression, const void* result) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!expression || !result) return nullptr;
    // Two arguments, the form that Walk::Slider shows as expression = result.
    return NewGen(giac::symbolic(giac::at_parameter, giac::makesequence(*Gen(expression), *Gen(result))));
  });
}

void* CasGeoFunctionOf(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!cas || Gen(cas)->type != giac::_SYMB) return nullptr;
    return NewGen(giac::gen(Gen(cas)->_SYMBptr->sommet));
  });
}

bool CasGeoIsFunctionNamed(const void* function, const char* name) {
  return Guarded(false, [&] {
    if (!function || !name || Gen(function)->type != giac::_FUNC) return false;
    const char* s = Gen(function)->_FUNCptr->ptr() ? Gen(function)->_FUNCptr->ptr()->s : nullptr;
    return s && std::strcmp(s, name) == 0;
  });
}

bool CasGeoIsDraggable(const void* expression) {
  return Guarded(false, [&] {
    // Tests the outermost operator only. For an assigned point, pass the expression side, since an
    // assignment itself answers false.
    return expression && (IsSymbOf(*Gen(expression), "point") || IsSymbOf(*Gen(expression), "element"));
  });
}

void* CasGeoMakePointCall(const void* point) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!point) return nullptr;
    return NewGen(giac::symbolic(giac::at_point, *Gen(point)));
  });
}

bool CasGeoIntervalOf(const void* cas, double* a, double* b) {
  return Guarded(false, [&] {
    if (!cas || !Gen(cas)->is_symb_of_sommet(giac::at_interval)) return false;
    const giac::gen& f = Gen(cas)->_SYMBptr->feuille;
    if (f.type != giac::_VECT || f._VECTptr->size() != 2) return false;
    // The first end may be written before the second one fails, so use both only on true.
    return NumericDouble(f._VECTptr->front(), a) && NumericDouble(f._VECTptr->back(), b);
  });
}

void* CasGeoProjection(const void* curve, const void* point) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!curve || !point) return nullptr;
    const giac::gen t = giac::projection(*Gen(curve), *Gen(point), Context());
    // An undefined projection becomes null, so a non-null answer is a usable value.
    if (giac::is_undef(t)) return nullptr;
    return NewGen(t);
  });
}

bool CasGeoBoundingBox(const void* values, double* xMin, double* xMax, double* yMin, double* yMax) {
  return Guarded(false, [&] {
    if (!values) return false;
    std::vector<double> vx, vy, vz;
    // Its answer tells no failure: what it collected does.
    giac::autoscaleg(*Gen(values), vx, vy, vz, Context());
    if (vx.empty() || vy.empty()) return false;
    double a = 0, b = 0, c = 0, d = 0;
    giac::autoscaleminmax(vx, a, b, false);
    giac::autoscaleminmax(vy, c, d, false);
    // The outputs are written only after all four bounds prove finite, so a failure leaves the
    // caller's window as it was. Heights in vz are collected but not used.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return false;
    *xMin = a, *xMax = b, *yMin = c, *yMax = d;
    return true;
  });
}

std::vector<int32_t> CasGeoNearest(const void* values, double x, double y, double tolerance) {
  // The numbers are positions in the given list. A non-list, the wrong thread and an exception all
  // look the same as no hit: an empty vector.
  return Guarded(std::vector<int32_t>(), [&] {
    std::vector<int32_t> out;
    if (!IsVector(Gen(values))) return out;
    for (int i : giac::nearest_point(*Gen(values)->_VECTptr, giac::gen(x, y), tolerance, Context()))
      out.push_back(int32_t(i));
    return out;
  });
}

// ---- What the construction entry needs ----

void* CasGeoParse(const char16_t* text) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!text) return nullptr;
    giac::context* ctx = Context();
    if (!ctx) return nullptr;
    // The library's own syntax: the texts are the app's, not the user's (no separators translated).
    size_t n = 0;
    while (text[n]) ++n;
    // One UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair needs four for its
    // two units, so 3n bytes are enough; one more is added for a terminator.
    std::string utf8(3 * n + 1, '\0');
    utf8.resize(WideToUtf8(text, utf8.data(), n));
    const int old = giac::xcas_mode(ctx);
    giac::xcas_mode(0, ctx);
    // The error line is cleared first, so that a nonzero one after parsing belongs to this text
    // and not to an earlier one.
    giac::first_error_line(0, ctx);
    giac::gen g;
    bool failed = false;
    // Caught here and not left to Guarded, because the syntax mode must be put back before
    // leaving. Otherwise a text that throws would leave the shared context in the wrong mode.
    try {
      g = giac::gen(utf8, ctx);
      failed = giac::first_error_line(ctx) != 0;
    } catch (...) {
      failed = true;
    }
    giac::xcas_mode(old, ctx);
    if (failed || giac::is_undef(g)) return nullptr;
    return NewGen(g);
  });
}

void* CasGeoApply(const char* function, int32_t count, const void* const* arguments) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!function || count < 1 || !arguments) return nullptr;
    const giac::gen f(std::string(function), Context());
    // The name must parse to a function, and one null argument refuses the whole call, so no
    // argument is shifted or replaced by 0.
    if (f.type != giac::_FUNC) return nullptr;
    giac::vecteur args;
    for (int32_t i = 0; i < count; ++i) {
      if (!arguments[i]) return nullptr;
      args.push_back(*Gen(arguments[i]));
    }
    // A single argument is stored bare and several as a sequence, the shapes ArgumentList expects.
    // The call is only built, not evaluated.
    return NewGen(giac::symbolic(*f._FUNCptr, count == 1 ? args.front() : giac::gen(args, giac::_SEQ__VECT)));
  });
}

void* CasGeoWithDisplay(const void* expression, const void* value) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!expression || !value) return nullptr;
    const giac::gen* g = Gen(expression);
    // A number or an identifier has no argument list to extend, so it comes back as an unchanged
    // copy.
    if (g->type != giac::_SYMB) return NewGen(*g);
    giac::vecteur args = ArgumentList(g->_SYMBptr->feuille);
    // The option goes at the end: point(1, 2) becomes point(1, 2, display=v). An existing display
    // option is not looked for, so CasGeoWithoutDisplay has to run first where a second one is
    // unwanted.
    args.push_back(giac::symbolic(giac::at_equal, giac::makesequence(giac::at_display, *Gen(value))));
    return NewGen(giac::symbolic(g->_SYMBptr->sommet, giac::gen(args, giac::_SEQ__VECT)));
  });
}

void* CasGeoWithoutDisplay(const void* expression, int32_t* attribute, bool* found) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen* g = expression ? Gen(expression) : nullptr;
    if (!g || g->type != giac::_SYMB) return nullptr;
    int32_t a = 0;
    bool any = false;
    giac::vecteur kept;
    for (const giac::gen& arg : ArgumentList(g->_SYMBptr->feuille)) {
      if (arg.is_symb_of_sommet(giac::at_equal) && arg._SYMBptr->feuille.type == giac::_VECT &&
          arg._SYMBptr->feuille._VECTptr->size() == 2) {
        const giac::gen& key = arg._SYMBptr->feuille._VECTptr->front();
        const giac::gen& value = arg._SYMBptr->feuille._VECTptr->back();
        // The key comes in two forms, the display function itself or the integer colour constant
        // with a plot or colour subtype. The subtype check keeps a plain integer of equal value
        // among the arguments.
        const bool display = (key.type == giac::_FUNC && key == giac::at_display) ||
                             (key.type == giac::_INT_ && key.val == giac::_COLOR &&
                              (key.subtype == giac::_INT_PLOT || key.subtype == giac::_INT_COLOR));
        if (display) {
          // The last integer value wins. A display option with another kind of value is removed as
          // well, but does not count as found.
          if (value.type == giac::_INT_) a = value.val, any = true;
          continue;
        }
      }
      kept.push_back(arg);
    }
    if (attribute) *attribute = a;
    if (found) *found = any;
    // A lone remaining argument goes back bare, so point(z, display=v) returns to point(z) and not
    // to a call on a sequence.
    const giac::gen feuille = kept.size() == 1 ? kept.front() : giac::gen(kept, giac::_SEQ__VECT);
    return NewGen(giac::symbolic(g->_SYMBptr->sommet, feuille));
  });
}

void* CasGeoWithAttribute(const void* expression, int32_t attribute) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen value{int(attribute)};
    // The address of the local serves as a handle for the length of the call; CasGeoWithDisplay
    // copies the value into the new expression.
    return CasGeoWithDisplay(expression, &value);
  });
}

void* CasGeoDisplayWord(uint32_t word, int32_t subtype) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    // Widened so that the word stays positive. One with its top bit set becomes a big integer
    // instead of a negative small one, and Walk::Attribute then reads it as a hidden name.
    giac::gen g(static_cast<long long>(word));
    g.subtype = static_cast<signed char>(subtype);
    return NewGen(g);
  });
}

bool CasGeoIsString(const void* cas) {
  return Guarded(false, [&] { return cas && Gen(cas)->type == giac::_STRNG; });
}

bool CasGeoIsUndef(const void* cas) {
  return Guarded(false, [&] { return cas && giac::is_undef(*Gen(cas)); });
}

void* CasGeoDifference(const void* a, const void* b) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!a || !b) return nullptr;
    // Written as a + (-b) and left symbolic, so both operands can still be seen until something
    // evaluates it.
    return NewGen(giac::symbolic(giac::at_plus, giac::makesequence(*Gen(a), giac::symbolic(giac::at_neg, *Gen(b)))));
  });
}

std::string CasGeoFunctionName(const void* cas) {
  return Guarded(std::string(), [&] {
    const giac::gen* g = Gen(cas);
    if (!g || g->type != giac::_SYMB || !g->_SYMBptr->sommet.ptr() || !g->_SYMBptr->sommet.ptr()->s)
      return std::string();
    return std::string(g->_SYMBptr->sommet.ptr()->s);
  });
}

CasGeoShapeInfo CasGeoShapeOf(const void* value) {
  return Guarded(CasGeoShapeInfo(), [&] {
    CasGeoShapeInfo info;
    if (!value) return info;
    // The plot object is removed first, so a drawn value and its bare geometry give the same
    // shape.
    giac::gen g = giac::remove_at_pnt(*Gen(value));
    if (g.is_symb_of_sommet(giac::at_cercle)) {
      info.shape = CasGeoShape::Circle;
    } else if (g.is_symb_of_sommet(giac::at_curve)) {
      info.shape = CasGeoShape::Curve;
    } else if (g.type == giac::_VECT && g._VECTptr) {
      const giac::vecteur& v = *g._VECTptr;
      if (g.subtype == giac::_LINE__VECT) info.shape = CasGeoShape::Line;
      else if (g.subtype == giac::_VECTOR__VECT) info.shape = CasGeoShape::Vector;
      else if (g.subtype == giac::_HALFLINE__VECT) info.shape = CasGeoShape::HalfLine;
      else if (g.subtype == giac::_GROUP__VECT) {
        info.shape = CasGeoShape::Group;
        info.points = int32_t(v.size());
        // A group is closed when its last vertex repeats its first and there are more than two.
        // The repeat is then not counted: A, B, C, A is closed with 3 points, and A, B is open
        // with 2.
        info.closed = v.size() > 2 && giac::operator_equal(v.front(), v.back(), Context()) == giac::gen(1);
        if (info.closed) --info.points;
      }
    } else {
      double x = 0, y = 0;
      // Whatever else evaluates to finite coordinates counts as a point, plain numbers included.
      if (NumericPoint(g, &x, &y)) info.shape = CasGeoShape::Point;
    }
    return info;
  });
}

bool CasGeoPointCoordinates(const void* value, double* x, double* y) {
  return Guarded(false, [&] { return value && NumericPoint(giac::remove_at_pnt(*Gen(value)), x, y); });
}

// ---- What the text of a geometric value needs ----

uint32_t CasGeoSizeMeasure(const void* cas, uint32_t limit) {
  // The fallback lies above the limit, so a failed measurement reads as too large and not as
  // small. A null handle measures 0.
  return Guarded<uint32_t>(limit + 1, [&] { return cas ? uint32_t(giac::taille(*Gen(cas), limit)) : 0u; });
}

void* CasGeoPointContent(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen* g = Gen(cas);
    if (!g || !g->is_symb_of_sommet(giac::at_pnt)) return nullptr;
    const giac::gen& f = g->_SYMBptr->feuille;
    if (f.type != giac::_VECT || f._VECTptr->empty()) return NewGen(f);
    // Only the geometry is taken; the attributes and the name that follow it in a plot object are
    // left behind.
    return NewGen(f._VECTptr->front());
  });
}

int32_t CasGeoVectorSubtype(const void* cas) {
  return Guarded<int32_t>(-1, [&] { return IsVector(Gen(cas)) ? int32_t(Gen(cas)->subtype) : -1; });
}

bool CasGeoCurveParts(const void* content, void* out[4]) {
  return Guarded(false, [&] {
    const giac::gen* g = Gen(content);
    if (!g || !out || !g->is_symb_of_sommet(giac::at_curve)) return false;
    const giac::gen& f = g->_SYMBptr->feuille;
    if (f.type != giac::_VECT || f._VECTptr->empty()) return false;
    const giac::gen& source = f._VECTptr->front();
    // More than three entries are required because the loop reads 0 to 3, beginning with the
    // expression and its parameter. On false, out is left untouched; on true, each entry is a
    // handle of its own for the caller to release.
    if (source.type != giac::_VECT || source._VECTptr->size() <= 3) return false;
    for (int k = 0; k < 4; ++k) out[k] = NewGen((*source._VECTptr)[size_t(k)]);
    return true;
  });
}

bool CasGeoCircleParts(const void* content, void** centre, void** radius) {
  return Guarded(false, [&] {
    const giac::gen* g = Gen(content);
    if (!g || !centre || !radius || !g->is_symb_of_sommet(giac::at_cercle)) return false;
    giac::gen c, r;
    // The library's split reads its argument as a vector unchecked: a circle of one number crashes it.
    if (!IsVector(&g->_SYMBptr->feuille)) return false;
    if (!giac::centre_rayon(*g, c, r, false, Context())) return false;
    *centre = NewGen(c);
    *radius = NewGen(r);
    return true;
  });
}

bool CasGeoNumberParts(const void* cas, void** re, void** im) {
  return Guarded(false, [&] {
    const giac::gen* g = Gen(cas);
    if (!g || !re || !im) return false;
    // Only numeric types are split. For a symbolic value the library would answer with further
    // symbolic expressions, so it is refused. A real number gives 0 as its imaginary part.
    switch (g->type) {
      case giac::_INT_: case giac::_DOUBLE_: case giac::_ZINT: case giac::_REAL: case giac::_FRAC: case giac::_CPLX:
        break;
      default:
        return false;
    }
    *re = NewGen(giac::re(*g, Context()));
    *im = NewGen(giac::im(*g, Context()));
    return true;
  });
}

void* CasGeoEquationOf(const void* line) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!line) return nullptr;
    giac::gen e = giac::_equation(*Gen(line), Context());
    // A line without an equation evaluates to undef and is reported as null.
    return giac::is_undef(e) ? nullptr : NewGen(e);
  });
}

bool CasGeoShowsComplex() {
  return Guarded(false, [&] { return giac::complex_mode(Context()); });
}
