/*
 * Looks up a CAS value's type name through its text id.
 */
#include "core/langtext.h"
#include "language/cas/casbridge.h"

const char16_t* CasValueTypeName(const void* cas) { return GetLangString(CasValueTypeTextId(cas)); }
