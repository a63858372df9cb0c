// Which calculator command names the CAS library spells in upper case.
#include <cctype>
#include <string>

#include "language/cas/engine/casinternal.h"

// Gives 0 for a name with a lower-case or non-ASCII character, or with no letter; otherwise "SIN"
// is parsed as "sin" and counts when giac yields a function object.
int32_t CasIsUpperCaseCommandName(const char16_t* name) {
  if (!name || !name[0]) return 0;
  std::string lower;
  bool letter = false;
  for (const char16_t* p = name; *p; ++p) {
    if (*p >= u'a' && *p <= u'z') return 0;
    if (*p > 127) return 0;
    if (*p >= u'A' && *p <= u'Z') letter = true;
    lower += char(std::tolower(int(*p)));
  }
  if (!letter) return 0;
  try {
    giac::gen g(lower, casbridge::Context());
    return g.type == giac::_FUNC ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
