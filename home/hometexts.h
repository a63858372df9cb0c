// The home screen's own soft-key labels, which have no number in the language tables.
#pragma once

#include <cstdint>

namespace HomeScreen {

enum class HomeTextId : int32_t { StoreArrow = 0, Copy = 1, Show = 2 };

const char16_t* HomeText(HomeTextId id);

}  // namespace HomeScreen
