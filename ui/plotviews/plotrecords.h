// Small records of the plot and numeric views: a UI text with a value (column headers), the cell
// descriptor of the implicit plot's numeric views, the shared views-table data hook, and the
// reading test of the view state stream.
#pragma once

#include <cstdint>

#include "ui/windows/recordstream.h"
#include "ui/windows/window.h"

struct UiTextRecord {
  const char16_t* text = u"";
  uint16_t value = 0;
};
// The UI text of id (the empty text when the id has none) and the value.
void MakeUiTextRecord(UiTextRecord* record, uint32_t id, uint16_t value);

struct NumViewCellRecord {
  WindowGeometry rect{};
  WindowGeometry rect2{};
  uint8_t kind = 0;
  uint32_t word = 0;  // (value << 8) | kind, the flag in bit 31
};
void MakeNumViewCellRecord(NumViewCellRecord* out, const WindowGeometry& rect, const WindowGeometry& rect2,
                           uint8_t kind, uint32_t value, bool flag);

// The views-table hook of the apps that share it: 8 entries from 12 bytes into the record.
void ViewDataBlock(const uint8_t* record, int32_t* count, const uint8_t** entries);

// The view state stream is being read (mode 0).
inline bool IsReading(const RecordStream* stream) { return stream->mode == STREAM_READ; }
