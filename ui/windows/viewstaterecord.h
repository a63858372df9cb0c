// The header every view state record begins with: the row's app index and view index, then a
// marker that tells a record of this kind from leftovers. A view's own fields follow it and are read
// only when the marker matched.
#pragma once

#include <cstdint>

#include "ui/windows/recordstream.h"

constexpr uint16_t VIEW_STATE_MARKER = 36;

// Measures or writes the 10-byte header {app index, view index, marker 36}; on reading fills app and
// view and answers whether the marker read was 36 (an exhausted stream reads marker 0 -> false).
// Writing and measuring answer true unless the stream failed.
bool TransferViewStateHeader(RecordStream* stream, int32_t* appIndex, int32_t* viewIndex);
