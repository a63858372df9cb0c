// CAS vectors as the matrix editor works on them: counts, element copies, copies with one element
// fewer or one zero more, new vectors, element stores, printing, evaluation and assignment.
#include <new>

#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

namespace casbridge {
namespace {

const giac::gen* Gen(const void* cas) { return static_cast<const giac::gen*>(cas); }

giac::gen* NewGen(const giac::gen& g) { return new (std::nothrow) giac::gen(g); }

bool IsVector(const giac::gen* g) { return g && g->type == giac::_VECT && g->_VECTptr; }

// A copy of the vector with its elements changed by edit, keeping the subtype.
template <typename Edit>
void* EditedCopy(const void* cas, Edit edit) {
  const giac::gen* g = Gen(cas);
  if (!IsVector(g)) return nullptr;
  try {
    giac::vecteur v = *g->_VECTptr;
    if (!edit(v)) return nullptr;
    return NewGen(giac::gen(v, g->subtype));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace
}  // namespace casbridge

using namespace casbridge;

int32_t CasVectorCount(const void* cas) {
  const giac::gen* g = Gen(cas);
  return IsVector(g) ? int32_t(g->_VECTptr->size()) : -1;
}

void* CasVectorElement(const void* cas, int32_t i) {
  const giac::gen* g = Gen(cas);
  if (!IsVector(g) || i < 0 || size_t(i) >= g->_VECTptr->size()) return nullptr;
  try {
    return NewGen((*g->_VECTptr)[size_t(i)]);
  } catch (...) {
    return nullptr;
  }
}

void* CasVectorWithout(const void* cas, int32_t i) {
  return EditedCopy(cas, [i](giac::vecteur& v) {
    if (i < 0 || size_t(i) >= v.size()) return false;
    v.erase(v.begin() + i);
    return true;
  });
}

void* CasVectorWithZero(const void* cas, int32_t i) {
  return EditedCopy(cas, [i](giac::vecteur& v) {
    if (i < 0 || size_t(i) > v.size()) return false;
    v.insert(v.begin() + i, giac::gen(0));
    return true;
  });
}

void* CasVectorBuild(int32_t count, const void* const* elements, bool matrix) {
  if (count < 0) return nullptr;
  try {
    giac::vecteur v;
    for (int32_t k = 0; k < count; ++k) v.push_back(elements && elements[k] ? *Gen(elements[k]) : giac::gen(0));
    return NewGen(giac::gen(v, matrix ? giac::_MATRIX__VECT : 0));
  } catch (...) {
    return nullptr;
  }
}

bool CasVectorSet(void* cas, int32_t i, const void* element) {
  auto* g = static_cast<giac::gen*>(cas);
  if (!IsVector(g) || i < 0 || size_t(i) >= g->_VECTptr->size()) return false;
  try {
    // The vector may share its storage with other gens: a private copy is changed and put back.
    giac::vecteur v = *g->_VECTptr;
    v[size_t(i)] = element ? *Gen(element) : giac::gen(0);
    *g = giac::gen(v, g->subtype);
    return true;
  } catch (...) {
    return false;
  }
}

void CasValueRelease(void* cas) { delete static_cast<giac::gen*>(cas); }

char16_t* CasValueText(const void* cas) {
  if (!cas) return nullptr;
  try {
    return GenToText(*Gen(cas));
  } catch (...) {
    return nullptr;
  }
}

void* CasEvaluateToCopy(const char16_t* text, CasSyntaxError* error, uint8_t* code) {
  giac::gen parsed, value;
  uint8_t status = ParseCasText(text, &parsed, error);
  if (!status) status = ProtectedEval(parsed, &value);
  if (code) *code = status;
  return status ? nullptr : NewGen(value);
}

bool CasAssignVariable(const char16_t* name, const void* cas) {
  giac::context* ctx = Context();
  if (!ctx || !name || !cas) return false;
  try {
    giac::sto(*Gen(cas), giac::gen(giac::identificateur(Utf8Text(name))), ctx);
    return true;
  } catch (...) {
    return false;
  }
}
