// The home screen's own soft-key labels, which have no number in the language tables.
#pragma once

#include <cstdint>

namespace HomeScreen {

enum class HomeTextId : int32_t {
  StoreArrow = 0,
  Copy,
  Show,
  Stack,
  RollUp,
  RollDown,
  Pick,
  DropN,
  DupN,
  Echo,
  ToList,
  Simplify,
  // The matrix editor's.
  MatrixRow,
  MatrixWhole,
  SmallFont,
  MediumFont,
  LargeFont,
  Go,
  GoRight,
  GoDown,
};

const char16_t* HomeText(HomeTextId id);

}  // namespace HomeScreen
