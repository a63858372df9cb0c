/*
 * Compares strokes field by field, matching their text by content rather than by address.
 */
#include "eqw/nodes/templatestrokes.h"

namespace {
bool SameText(const char16_t* a, const char16_t* b) {
  // A null text equals only another null.
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
}  // namespace

bool EqwStroke::operator==(const EqwStroke& o) const {
  return kind == o.kind && x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && SameText(text, o.text);
}
