#include "ui/windows/viewstaterecord.h"

bool TransferViewStateHeader(RecordStream* stream, int32_t* appIndex, int32_t* viewIndex) {
  StreamEntry header{static_cast<uint32_t>(*appIndex), static_cast<uint32_t>(*viewIndex), VIEW_STATE_MARKER};
  RecordStream::TransferEntry(stream, &header);
  if (stream->mode != STREAM_READ) return !RecordStreamFailed(*stream);
  // A record too short for its header fills nothing: its marker reads 0.
  if (RecordStreamFailed(*stream)) return false;
  *appIndex = static_cast<int32_t>(header.first);
  *viewIndex = static_cast<int32_t>(header.second);
  return header.half == VIEW_STATE_MARKER;
}
