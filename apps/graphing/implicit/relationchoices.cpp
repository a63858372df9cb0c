/*
 * Maps the rows of a points-of-interest list to codes and back, and to their texts. The number of
 * relations gives a kind, the kind fixes which rows exist, and RelationCode holds the row order
 * that both RelationIndex and RelationOperand rely on.
 */
#include "apps/graphing/implicit/relationchoices.h"

namespace implicitapp {

int32_t RelationChoiceKind(int32_t relations) { return relations <= 1 ? 1 : relations == 2 ? 2 : 3; }

int32_t RelationChoiceCount(int32_t kind) { return kind == 1 ? 5 : 6; }

uint16_t RelationCode(int32_t kind, int32_t index) {
  if (index == 0) return RELATION_CODE_X_INTERCEPTS;
  if (index == 1) return RELATION_CODE_Y_INTERCEPTS;
  // One relation has no intersections row: the rows after it move up.
  if (kind == 1) ++index;
  switch (index) {
    case 2: return kind == 2 ? RELATION_CODE_INTERSECTION_OF_TWO : RELATION_CODE_CHOOSE_INTERSECTION;
    case 3: return RELATION_CODE_HORIZONTAL_EXTREMA;
    case 4: return RELATION_CODE_VERTICAL_EXTREMA;
    default: return RELATION_CODE_INFLECTIONS;
  }
}

int32_t RelationIndex(int32_t kind, uint32_t highByte) {
  const int32_t count = RelationChoiceCount(kind);
  // Only the high byte counts, so 8 finds row 2 for kinds 2 and 3 alike, while kind 1 has no such
  // row and answers 5.
  for (int32_t n = count - 1; n >= 0; --n)
    if (uint32_t(RelationCode(kind, n) >> 8) == highByte) return n;
  return count;
}

const char16_t* RelationOperand(int32_t kind, int32_t index, const char16_t* first, const char16_t* second) {
  switch (RelationCode(kind, index)) {
    case RELATION_CODE_X_INTERCEPTS: return u"X-Intercepts";
    case RELATION_CODE_Y_INTERCEPTS: return u"Y-Intercepts";
    case RELATION_CODE_INTERSECTION_OF_TWO: return first;
    case RELATION_CODE_CHOOSE_INTERSECTION: return second;
    case RELATION_CODE_HORIZONTAL_EXTREMA: return u"Horizontal Extrema";
    case RELATION_CODE_VERTICAL_EXTREMA: return u"Vertical Extrema";
    default: return u"Inflections";
  }
}

}  // namespace implicitapp
