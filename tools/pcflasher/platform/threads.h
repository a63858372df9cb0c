// Thread starts that fail on purpose, so that callers' handling of a refused thread can be tested.
#pragma once

#include <cstdint>

namespace winhost {

// After `after` more starts, the next `count` CreateThread calls fail with ERROR_NOT_ENOUGH_MEMORY
// and start nothing.
void FailThreadStarts(uint32_t count, uint32_t after = 0);

}  // namespace winhost
