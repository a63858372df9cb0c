// The definition descriptors: per app, the template's operations on the current app for the
// equation list, the numeric views and the plot models.
#include "apps/framework/equationtemplate.h"
#include "core/calcstate.h"

namespace {

// The current app when it is the app of index A.
template <uint32_t A>
CAppInstance* Current() {
  // Gives null before the calculator state exists, when no app is current and when another app is.
  // The operations below rely on this.
  CAppInstance* instance = gCalcState ? gCalcState->currentApp : nullptr;
  return instance && instance->header.appIndex == A ? instance : nullptr;
}

// The descriptor holds plain function pointers without a context argument, so the app index is
// fixed as a template parameter. When that app is not current, the operations return null or 0.
template <uint32_t A>
const char16_t* NameOp(int32_t i, int32_t e, Utf16TextWriter* w) {
  CAppInstance* instance = Current<A>();
  return instance ? EntryName(instance, i, e, w) : nullptr;
}
template <uint32_t A>
const char16_t* TextOp(int32_t i, int32_t e, int32_t raw) {
  CAppInstance* instance = Current<A>();
  return instance ? EntryText(instance, i, e, raw) : nullptr;
}
template <uint32_t A>
CalcValue* ValueOp(int32_t i, int32_t e) {
  CAppInstance* instance = Current<A>();
  return instance ? EntryValue(instance, i, e) : nullptr;
}
template <uint32_t A>
int32_t SetOp(int32_t i, int32_t e, CalcValue* v) {
  // With another app current, the 0 reads as a failed store, and the value has not been taken.
  CAppInstance* instance = Current<A>();
  return instance ? SetSlotValue(instance, i, e, v) : 0;
}
template <uint32_t A>
uint32_t ColourOp(int32_t i) {
  CAppInstance* instance = Current<A>();
  return instance ? EntryColour(instance, i) : 0;
}
template <uint32_t A>
void SetColourOp(int32_t i, uint32_t c) {
  // Does nothing when the app is not the current one.
  if (CAppInstance* instance = Current<A>()) SetEntryColour(instance, i, c);
}

// The fields are filled by position, so their order must follow DefinitionDescriptor.
template <uint32_t A>
constexpr DefinitionDescriptor Descriptor(uint32_t flags, char16_t shown) {
  return DefinitionDescriptor{flags,       NameOp<A>, TextOp<A>, ValueOp<A>, SetOp<A>, ColourOp<A>,
                              SetColourOp<A>, 0,         0,         shown,      0,        0};
}

// Runs parallel to kDescriptorApps: a new app needs a row at the same position in both.
constexpr DefinitionDescriptor kDescriptors[] = {
    Descriptor<0>(0, u'X'),  Descriptor<1>(0, u'='),        Descriptor<5>(1, u'T'),
    Descriptor<6>(0, u'\u03B8'), Descriptor<7>(0, u'N'),   Descriptor<17>(0, u'X'),
};
constexpr uint32_t kDescriptorApps[] = {0, 1, 5, 6, 7, 17};

}  // namespace

// For index 5 the match is at k = 2, which selects the Descriptor<5> row. An app outside the table
// gives null, so callers must test the result.
const DefinitionDescriptor* EquationDescriptor(uint32_t appIndex) {
  for (uint32_t k = 0; k < sizeof kDescriptorApps / sizeof kDescriptorApps[0]; ++k)
    if (kDescriptorApps[k] == appIndex) return &kDescriptors[k];
  return nullptr;
}
