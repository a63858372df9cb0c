// Type-14 values for the equation writer: the expression's text in a given CAS context, and its
// calculator value.
#include "language/cas/casbridge.h"
#include "language/cas/engine/casinternal.h"

#include <cstring>
#include <string>

#include "core/memory.h"

// Turns a CAS value into what the equation writer needs: a new, zero-terminated UTF-16 text
// printed in the context the caller passes, or a calculator value built by the converter. Both
// entries answer null for anything but a VALUE_CAS value and off the CAS thread.
char16_t* CasExpressionText(const CalcValue* value, void* casContext) {
  if (!value || ValueTypeOf(value) != VALUE_CAS || !casbridge::OnCasThread()) return nullptr;
  std::u16string wide;
  try {
    const giac::gen& g = casbridge::CasValueGen(reinterpret_cast<const CasValue*>(value));
    std::string utf8 = g.print(static_cast<giac::context*>(casContext));
    wide = casbridge::WideText(utf8.c_str());
  } catch (...) {
    return nullptr;
  }
  auto* text = static_cast<char16_t*>(MemAlloc((wide.size() + 1) * sizeof(char16_t)));
  if (!text) return nullptr;
  std::memcpy(text, wide.data(), wide.size() * sizeof(char16_t));
  text[wide.size()] = 0;
  return text;
}

CalcValue* CasExpressionToValue(const CalcValue* value) {
  if (!value || ValueTypeOf(value) != VALUE_CAS || !casbridge::OnCasThread()) return nullptr;
  casbridge::CasConverter converter;
  CalcValue* result = casbridge::GenToObject(casbridge::CasValueGen(reinterpret_cast<const CasValue*>(value)),
                                             &converter);
  // With either of these statuses the conversion gave nothing usable, so the object that came back
  // is dropped here and the caller sees null; with any other status the result goes out unchanged.
  if (converter.status == casbridge::CONVERT_NONE || converter.status == casbridge::CONVERT_NO_MEMORY) {
    ValueDestroyIfUnused(result);
    return nullptr;
  }
  return result;
}
