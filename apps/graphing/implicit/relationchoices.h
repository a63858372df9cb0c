// The points-of-interest choices shared by the relation plot's menu and its tables: the code of
// each row (the trace or table kind it stands for), the row of a code, and the row's object.
#pragma once

#include <cstdint>

namespace implicitapp {

// Codes of the rows: the intercepts, the intersections with the other of two relations or with
// one still to be chosen, the extrema and the inflections.
constexpr uint16_t RELATION_CODE_X_INTERCEPTS = 0x600;
constexpr uint16_t RELATION_CODE_Y_INTERCEPTS = 0x700;
constexpr uint16_t RELATION_CODE_INTERSECTION_OF_TWO = 0x801;
constexpr uint16_t RELATION_CODE_CHOOSE_INTERSECTION = 0x80F;
constexpr uint16_t RELATION_CODE_HORIZONTAL_EXTREMA = 0xA00;
constexpr uint16_t RELATION_CODE_VERTICAL_EXTREMA = 0xB00;
constexpr uint16_t RELATION_CODE_INFLECTIONS = 0xC00;

// The kind of list for a number of relations: 1 for one (no intersections row), 2 for two, 3 for
// more; and its number of rows.
int32_t RelationChoiceKind(int32_t relations);
int32_t RelationChoiceCount(int32_t kind);

uint16_t RelationCode(int32_t kind, int32_t index);
// The last row below the kind's count whose code has that high byte; the count when none has.
int32_t RelationIndex(int32_t kind, uint32_t highByte);
// The row's text: a fixed one, or the caller's first (0x801) or second (0x80F) text.
const char16_t* RelationOperand(int32_t kind, int32_t index, const char16_t* first, const char16_t* second);

}  // namespace implicitapp
