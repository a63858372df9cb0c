#include "eqw/formula/buildnodetree.h"

#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"

CEqw5Node* BuildNodeTreeFromText(const char16_t* text, bool) {
  return new CEqw5NodeLine(new CEqw5NodeText(text));
}
