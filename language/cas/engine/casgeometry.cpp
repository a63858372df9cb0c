// The Geometry app's operations on CAS values: lists, assignments, traces, evaluation in the core's
// context, points, the plot range and the app's answer for its names.
#include "language/cas/casgeometry.h"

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

const giac::gen* Gen(const void* cas) { return static_cast<const giac::gen*>(cas); }
giac::gen* GenRef(void* cas) { return static_cast<giac::gen*>(cas); }

void* NewGen(const giac::gen& g) { return new (std::nothrow) giac::gen(g); }

bool IsVector(const giac::gen* g) { return g && g->type == giac::_VECT && g->_VECTptr; }

// Runs body on the CAS thread behind the firewall; fallback off it or when the library throws.
template <typename T, typename Body>
T Guarded(T fallback, Body body) {
  if (!OnCasThread()) return fallback;
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// A function of the library by its name (trace is both the geometric and the matrix one there).
const giac::gen& FunctionNamed(const char* name) {
  static giac::gen trace, none;
  if (std::strcmp(name, "trace") == 0) {
    if (trace.type != giac::_FUNC) trace = giac::gen(std::string(name), Context());
    return trace.type == giac::_FUNC ? trace : none;
  }
  return none;
}

bool IsSymbOf(const giac::gen& g, const char* name) {
  return g.type == giac::_SYMB && g._SYMBptr->sommet.ptr() && g._SYMBptr->sommet.ptr()->s &&
         std::strcmp(g._SYMBptr->sommet.ptr()->s, name) == 0;
}

bool IsSto(const giac::gen& g) {
  return g.is_symb_of_sommet(giac::at_sto) && g._SYMBptr->feuille.type == giac::_VECT &&
         g._SYMBptr->feuille._VECTptr->size() == 2;
}

giac::vecteur ArgumentList(const giac::gen& feuille) {
  if (feuille.type == giac::_VECT && feuille.subtype == giac::_SEQ__VECT) return *feuille._VECTptr;
  return giac::vecteur(1, feuille);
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
    return g.type == giac::_IDNT ? NewGen(g) : nullptr;
  });
}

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
    if (IsSto(*g)) return CasGeoKind::Sto;
    if (g->is_symb_of_sommet(giac::at_element)) return CasGeoKind::Element;
    if (IsSymbOf(*g, "trace")) return CasGeoKind::Trace;
    return CasGeoKind::Other;
  });
}

void* CasGeoMakeSto(const void* expression, const void* name) {
  return Guarded<void*>(nullptr, [&]() -> void* {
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
    giac::vecteur args = giac::makevecteur(*Gen(carrier), *Gen(parameter));
    if (resolution) args.push_back(*Gen(resolution));
    return NewGen(giac::symbolic(giac::at_element, giac::gen(args, giac::_SEQ__VECT)));
  });
}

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

void* CasGeoArguments(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const giac::gen* g = Gen(cas);
    if (!g || g->type != giac::_SYMB) return nullptr;
    if (!g->is_symb_of_sommet(giac::at_element) && !IsSymbOf(*g, "trace")) return nullptr;
    return NewGen(g->_SYMBptr->feuille);
  });
}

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

void* CasGeoIdentifiersOf(const void* cas) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!cas) return nullptr;
    return NewGen(giac::gen(giac::lidnt(*Gen(cas)), 0));
  });
}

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
    return NewGen(giac::subst(*Gen(expression), *Gen(from), *Gen(to), true, Context()));
  });
}

// ---- Evaluation ----

uint8_t CasGeoEvaluate(const void* cas, int32_t level, bool approximate, void** out) {
  if (out) *out = nullptr;
  if (!OnCasThread() || !cas || !out) return ERROR_INVALID_INPUT;
  giac::gen result;
  uint8_t code = ProtectedEvalAtLevel(*Gen(cas), level, approximate, &result);
  if (code) return code;
  *out = NewGen(result);
  return *out ? 0 : ERROR_INSUFFICIENT_MEMORY;
}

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
    if (!std::isfinite(xMin) || !std::isfinite(xMax)) return false;
    giac::gnuplot_xmin = xMin;
    giac::gnuplot_xmax = xMax;
    return true;
  });
}

int32_t CasGeoRemoveShortNames() {
  return Guarded<int32_t>(0, [&] {
    int32_t removed = 0;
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
    if (direct) return NewGen(giac::gen(x, y));
    giac::context* ctx = Context();
    const double eps = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 1e-10;
    giac::gen ex = giac::float2rational(x, eps, ctx), ey = giac::float2rational(y, eps, ctx);
    const giac::gen i(giac::gen(0), giac::gen(1));  // 0 + 1i (the header's cst_i is not usable here)
    return NewGen(giac::operator_plus(ex, giac::operator_times(ey, i, ctx), ctx));
  });
}

void* CasGeoPlotAttributes(const void* arguments) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!arguments) return nullptr;
    giac::vecteur args = ArgumentList(*Gen(arguments));
    if (Gen(arguments)->type == giac::_VECT && Gen(arguments)->subtype != giac::_SEQ__VECT)
      args = *Gen(arguments)->_VECTptr;
    if (args.size() < 2) return NewGen(giac::gen(giac::vecteur(1, giac::gen(0)), 0));
    giac::gen a = args[1];
    if (a.type == giac::_VECT && !a._VECTptr->empty()) a = a._VECTptr->back();
    if (a.type == giac::_INT_) return NewGen(giac::gen(giac::vecteur(1, a), 0));
    if (a.type == giac::_SYMB) {
      const giac::gen& f = a._SYMBptr->feuille;
      if (f.type == giac::_VECT) return NewGen(giac::gen(*f._VECTptr, 0));
      return NewGen(giac::gen(giac::vecteur(1, f), 0));
    }
    return NewGen(giac::gen(giac::vecteur(1, a), 0));
  });
}

char16_t* CasGeoText(const void* cas) {
  return Guarded<char16_t*>(nullptr, [&]() -> char16_t* {
    if (!cas) return nullptr;
    const giac::gen* g = Gen(cas);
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

CalcValue* CasGeoWrap(const void* cas) {
  return Guarded<CalcValue*>(ErrorConstant(ERROR_INVALID_INPUT), [&]() -> CalcValue* {
    if (!cas) return ErrorConstant(ERROR_INVALID_INPUT);
    return WrapCasValue(*Gen(cas));
  });
}

void* CasGeoUnwrap(const CalcValue* value) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    if (!value || ValueTypeOf(value) != VALUE_CAS) return nullptr;
    return NewGen(CasValueGen(reinterpret_cast<const CasValue*>(value)));
  });
}

// ---- Names ----

namespace {
CasGeoNameReader g_nameReader = nullptr;
}

void CasGeoInstallNameReader(CasGeoNameReader reader) { g_nameReader = reader; }
CasGeoNameReader CasGeoCurrentNameReader() { return g_nameReader; }
