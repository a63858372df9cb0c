/*
 * Collects UTF-16 text in a heap buffer that grows, or in a caller's buffer that does not. An
 * append first gets its room from SinkReserve, then writes, lowers freeUnits and puts a zero after
 * the text, so the text can be read between calls. Both Init functions also load the number
 * settings, and a growable sink has to end with FreeSinkBuffer.
 */
#include "language/printer/textsink.h"

#include <cstring>

#include "core/memory.h"
#include "core/stringutil.h"
#include "language/printer/printservices.h"

namespace {

constexpr char16_t EXPONENT_MARK = 0x1D07;

void Terminate(CTextSink* sink) {
  if (sink->position) *sink->position = 0;
}

}  // namespace

void InitGrowableSink(CTextSink* sink) {
  *sink = CTextSink{};
  sink->growable = 1;
  LoadPrintSettings(sink);
}

void InitFixedSink(CTextSink* sink, char16_t* buffer, uint32_t units) {
  *sink = CTextSink{};
  // Without a usable buffer the sink has no free units, so appending even one unit is refused.
  if (buffer && units) {
    sink->start = buffer;
    sink->position = buffer;
    sink->freeUnits = units;
    buffer[0] = 0;
  }
  LoadPrintSettings(sink);
}

void FreeSinkBuffer(CTextSink* sink) {
  if (sink->growable) MemFree(sink->start);
  sink->start = sink->position = nullptr;
  sink->freeUnits = 0;
}

bool SinkReserve(CTextSink* sink, uint32_t n) {
  if (sink->freeUnits >= n) return true;
  if (!sink->growable) return false;
  uint32_t used = SinkLength(sink);
  // Growth counts free units, not the total: with 10 used, 5 free and 40 wanted, 5 becomes 1029
  // and the buffer gets 1039 units.
  uint32_t grown = sink->freeUnits;
  while (grown < n) grown += SINK_GROWTH_UNITS;
  size_t units = static_cast<size_t>(used) + grown;
  auto* buffer = static_cast<char16_t*>(MemRealloc(sink->start, units * sizeof(char16_t)));
  if (!buffer) return false;
  sink->start = buffer;
  // The block may have moved, so the position is rebuilt from the length taken before.
  sink->position = buffer + used;
  sink->freeUnits = grown;
  Terminate(sink);
  return true;
}

uint32_t SinkLength(const CTextSink* sink) {
  return sink->start ? static_cast<uint32_t>(sink->position - sink->start) : 0;
}

char16_t SinkLastUnit(const CTextSink* sink) {
  return SinkLength(sink) ? sink->position[-1] : 0;
}

bool AppendChar(CTextSink* sink, char16_t unit) {
  if (!SinkReserve(sink, 2)) return false;
  *sink->position++ = unit;
  --sink->freeUnits;
  Terminate(sink);
  return true;
}

bool AppendUnits(CTextSink* sink, const char16_t* text, uint32_t n) {
  if (n == 0) return true;
  if (!SinkReserve(sink, n + 1)) return false;
  std::memcpy(sink->position, text, n * sizeof(char16_t));
  sink->position += n;
  sink->freeUnits -= n;
  Terminate(sink);
  return true;
}

bool AppendText(CTextSink* sink, const char16_t* text) {
  if (!text) return true;
  if (text[0] == u' ') {
    char16_t last = SinkLastUnit(sink);
    if (SinkLength(sink) == 0 || last == u' ' || last < 32) ++text;
  }
  return AppendUnits(sink, text, static_cast<uint32_t>(WideLength(text)));
}

bool NewLine(CTextSink* sink) {
  if (sink->formFlags & SINK_ONE_LINE) return AppendChar(sink, u' ');
  if (!AppendChar(sink, u'\n')) return false;
  for (uint16_t i = 0; i < sink->indentation; ++i)
    if (!AppendChar(sink, u' ')) return false;
  return true;
}

void LoadPrintSettings(CTextSink* sink) {
  PrintSettings settings = CurrentPrintSettings();
  sink->numberFormat1 = static_cast<int32_t>(static_cast<uint32_t>(DecimalMarkChar()) | (uint32_t{EXPONENT_MARK} << 16));
  // Standard format ignores the digits setting and uses 12, which makes 0x000C1010 below, the same
  // as PRINT_DEFAULT_DIGITS.
  uint32_t digits = settings.formatMode != 0 ? settings.digits : 12;
  sink->numberFormat2 = (digits << 16) + 0x1010;
  sink->numberFlags = PRINT_DEFAULT_FLAGS + settings.formatMode;
}
