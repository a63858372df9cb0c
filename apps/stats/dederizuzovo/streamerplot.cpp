#include "apps/stats/dederizuzovo/streamerplot.h"

#include <algorithm>
#include <string>

#include "apps/framework/viewhooks.h"
#include "apps/stats/dederizuzovo/sensortable.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "core/langtext.h"
#include "numbers/dcboperationsc.h"
#include "ui/display/desktop.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/textstyle.h"
#include "ui/gfx/icons.h"
#include "ui/gfx/lines.h"
#include "ui/windows/keycodes.h"

namespace {

constexpr uint32_t HELP_STREAMER = 345;
constexpr uint16_t WHITE = 0xFFFF, BLACK = 0x0000, FRAME = 0x8410;
// A trace per port; dark enough to read against white.
constexpr uint16_t PORT_COLOURS[4] = {0x001F, 0xC000, 0x0400, 0x8010};
constexpr int32_t VALUE_UNITS = 24;

using Guard = std::lock_guard<std::recursive_mutex>;

std::u16string Port(uint32_t port) { return u"CH " + std::u16string(1, char16_t(u'1' + port)); }

std::u16string Real(const BcdReal& x) {
  char16_t text[VALUE_UNITS + 1] = {};
  FormatAppReal(text, &x, VALUE_UNITS, 0);
  return text;
}

std::u16string Seconds(const CStreamData& m, uint32_t samples) {
  BcdReal ms = IntToBcdValue(int32_t(m.SamplesToTenthsMs(samples))), tenK = IntToBcdValue(10000), s;
  BcdDivRound(&ms, &tenK, &s);
  return Real(s);
}

// A text from x to the window's edge, or right-aligned in a field of `field` pixels.
uint32_t Attributes(int32_t field = 0) {
  return uint32_t(GetDefaultFontSize()) << TEXT_SIZE_SHIFT | uint32_t(field ? field : TEXT_WIDTH_TO_EDGE) |
         uint32_t(TEXT_NO_LIMIT) << TEXT_LIMIT_SHIFT | TEXT_BACKGROUND | (field ? TEXT_RIGHT : 0);
}
constexpr uint32_t TEXT_COLOURS = uint32_t(BLACK) | uint32_t(WHITE) << 16;

const SensorInfo* InfoOfPort(const CStreamData& m, uint32_t port) { return SensorInfoOf(uint32_t(m.link.usedType[port & 3])); }

std::u16string SensorName(const CStreamData& m, uint32_t port) {
  const SensorInfo* info = InfoOfPort(m, port);
  const char16_t* name = info ? GetLangString(info->nameTextId) : nullptr;
  return name ? name : u"";
}

// A logical position (0 = oldest stored) as a place in the channel's pages.
uint32_t Physical(const CStreamData& m, CSampleBuffer* c, uint32_t p) {
  const uint32_t cap = std::max<uint32_t>(1, m.capacity);
  return c->wrapped ? (c->writeIndex.load(std::memory_order_acquire) + p) % cap : p;
}

}  // namespace

int32_t TraceRow(int32_t v, int32_t viewMin, int32_t viewMax, int32_t yOffset, int32_t top, int32_t rows) {
  int64_t span = int64_t(viewMax) - viewMin;
  if (span == 0) span = 1;
  return int32_t(top + yOffset + rows - (int64_t(v) - viewMin) * rows / span);
}

void ColumnSpan(uint32_t start, uint32_t length, int32_t x, uint32_t* first, uint32_t* end) {
  *first = start + uint32_t(uint64_t(length) * uint32_t(x) / TRACE_COLUMNS);
  *end = start + uint32_t(uint64_t(length) * uint32_t(x + 1) / TRACE_COLUMNS);
  if (*end <= *first) *end = *first + 1;
}

int32_t ReduceSamples(CSampleBuffer* c, uint32_t first, uint32_t end, uint32_t mode) {
  if (end <= first) return 0;
  if (mode == REDUCE_FIRST) return c->Get(first);
  int64_t sum = 0;
  int32_t lo = 4095, hi = 0;
  for (uint32_t p = first; p < end; ++p) {
    const int32_t v = c->Get(p);
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (mode == REDUCE_MINIMUM) return lo;
  if (mode == REDUCE_MAXIMUM) return hi;
  return int32_t(sum / int64_t(end - first));
}

uint32_t ZoomedLength(uint32_t length, uint32_t capacity, int32_t s) {
  const int64_t h = int64_t(length) / 12;
  const int64_t l = std::max<int64_t>(TRACE_COLUMNS, int64_t(length) + s * h);
  return uint32_t(std::min<int64_t>(capacity, l));
}

uint32_t BufferColumns(uint32_t length, uint32_t capacity) {
  if (length == 0) return TRACE_COLUMNS;
  return uint32_t(std::max<uint64_t>(TRACE_COLUMNS, uint64_t(capacity) * TRACE_COLUMNS / length));
}

int32_t ZoomedSpan(int32_t d, int32_t s) {
  const int32_t next = d + (s * d) / 12;
  return next <= 217 ? d : next;
}

CStreamerPlot::CStreamerPlot(CStreamData* model)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->width : TRACE_COLUMNS, 220), model_(model) {
  backgroundColour = WHITE;
  help = uintptr_t(2 * HELP_STREAMER + 1);
  flags |= WINDOW_REDRAW;
}

CStreamerPlot::~CStreamerPlot() {
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

int32_t CStreamerPlot::GetHelpTopic() { return int32_t(HELP_STREAMER); }

bool CStreamerPlot::MeterMode() const { return model_->viewMode == VIEW_METER; }

void CStreamerPlot::SetMeterMode(bool meters) {
  model_->viewMode = meters ? VIEW_METER : VIEW_GRAPH;
  model_->tickPeriodMs = meters ? model_->numTickPeriodMs : GRAPH_PERIOD_MS;
  flags |= WINDOW_REDRAW;
}

std::u16string CStreamerPlot::StatusText() const {
  if (!model_->link.transport->DevicePresent()) return u"Streamer not connected\u2026";
  if (model_->anySensor) return u"Waiting to start\u2026";
  return u"Sensor not connected\u2026";
}

void CStreamerPlot::PaintStatus() {
  status = StatusText();
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  DrawText(this, status.c_str(), 10, (TRACE_ROWS - line) / 2, Attributes(), TEXT_COLOURS);
}

void CStreamerPlot::Paint() {
  if (!(flags & WINDOW_REDRAW)) return;
  flags &= ~WINDOW_REDRAW;
  DrawRect(0, 0, width, height, WHITE, WHITE);
  status.clear();
  for (auto& c : captions) c.clear();
  readouts[0].clear();
  readouts[1].clear();
  corner.clear();
  Guard guard(model_->link.Lock());
  if (MeterMode())
    PaintMeters();
  else
    PaintGraph();
}

void CStreamerPlot::PaintMeters() {
  CStreamData& m = *model_;
  if (!m.collecting) {
    PaintStatus();
    return;
  }
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  int32_t band = 0;
  for (uint32_t port = 0; port < 4; ++port) {
    if (m.ChannelOfPort(port) == 255) continue;
    const int32_t top = 2 + band * (METER_BAND_HEIGHT + 1);
    DrawRect(2, top, width - 4, METER_BAND_HEIGHT, FRAME, WHITE);
    std::u16string caption = Port(port) + u": " + SensorName(m, port);
    const std::u16string unit = m.UnitText(port);
    if (!unit.empty()) caption += u" (" + unit + u")";
    captions[band] = caption;
    DrawText(this, caption.c_str(), 6, top + 4, Attributes(), TEXT_COLOURS);
    std::u16string value = u"--";
    const int32_t live = m.liveValue[port];
    if (const SensorInfo* info = InfoOfPort(m, port); info && live != 4095) {
      BcdReal v;
      CStreamData::ConvertReading(info->conversion, live, &v);
      value = Real(v);
    }
    DrawText(this, value.c_str(), width / 2, top + METER_BAND_HEIGHT - line - 4, Attributes(width / 2 - 8), TEXT_COLOURS);
    if (band < 2) readouts[band] = value;
    ++band;
  }
}

uint32_t CStreamerPlot::ViewStart() const {
  CStreamData& m = *model_;
  const uint32_t stored = m.StoredCount();
  // A run scrolls over the time window: the newest samples stay at the right edge.
  if (m.collecting) {
    if (m.plot.windowMs && m.periodNumInUse) {
      const uint32_t length = std::clamp<uint32_t>(m.MsToSamples(m.plot.windowMs), TRACE_COLUMNS,
                                                   std::max<uint32_t>(TRACE_COLUMNS, m.capacity));
      m.plot.windowLength = length;
      m.plot.bufferColumns = BufferColumns(length, m.capacity);
    }
    const uint32_t length = m.plot.windowLength;
    m.plot.windowStart = stored > length ? stored - length : 0;
  }
  return m.plot.windowStart;
}

void CStreamerPlot::PaintGraph() {
  CStreamData& m = *model_;
  const uint32_t stored = m.StoredCount();
  if (stored == 0) {
    m.tickPeriodMs = GRAPH_EMPTY_PERIOD_MS;
    PaintStatus();
    return;
  }
  m.tickPeriodMs = GRAPH_PERIOD_MS;
  // During a run the newest place may still be gathering its reduction.
  const uint32_t drawn = m.collecting && stored > 1 ? stored - 1 : stored;
  const uint32_t start = ViewStart(), length = std::max<uint32_t>(1, m.plot.windowLength);
  const uint32_t channels = std::max<uint32_t>(1, m.channelCount);
  const bool bands = m.bandDisplay;
  for (uint32_t i = 0; i < channels; ++i) {
    CSampleBuffer* c = m.link.Channel(i);
    if (!c || c->sensorType == 255 || c->port < 0) continue;
    const int32_t top = bands ? int32_t(i) * TRACE_ROWS / int32_t(channels) : 0;
    const int32_t rows = bands ? TRACE_ROWS / int32_t(channels) : TRACE_ROWS;
    const uint16_t colour = PORT_COLOURS[c->port & 3];
    int32_t lastRow = 0;
    bool joined = false;
    for (int32_t x = 0; x < TRACE_COLUMNS; ++x) {
      uint32_t first, end;
      ColumnSpan(start, length, x, &first, &end);
      if (first >= drawn) break;
      end = std::min(end, drawn);
      // The reduction walks physical places; a wrapped buffer is read in order from its oldest.
      int32_t v;
      if (!c->wrapped) {
        v = ReduceSamples(c, first, end, m.reductionMode);
      } else {
        v = c->Get(Physical(m, c, first));
      }
      if (c->inverted) v = 4095 - v;
      const int32_t row = std::clamp(TraceRow(v, c->viewMin, c->viewMax, c->yOffset, top, rows), top, top + rows);
      if (joined)
        DrawLine(this, x - 1, lastRow, x, row, colour);
      else
        DrawLine(this, x, row, x, row, colour);
      lastRow = row;
      joined = true;
    }
  }
  // Read-outs: the cursor's time and value, or the marked range's differences.
  const uint32_t port = m.activePort;
  const uint8_t channel = m.ChannelOfPort(port);
  const bool marked = m.plot.markFrom != NO_MARK && m.plot.markTo != NO_MARK;
  const uint32_t cursor = std::min<uint32_t>(m.collecting ? stored - 1 : uint32_t(m.plot.cursor), stored - 1);
  std::u16string unit = m.UnitText(port);
  if (!unit.empty()) unit = u" " + unit;
  BcdReal y;
  if (marked) {
    const uint32_t a = std::min<uint32_t>(m.plot.markFrom, m.plot.markTo), b = std::max<uint32_t>(m.plot.markFrom, m.plot.markTo);
    readouts[0] = u"\u0394x: " + Seconds(m, b - a);
    m.ValueDifference(std::min(b, stored - 1), std::min(a, stored - 1), &y);
    readouts[1] = u"\u0394y: " + Real(y) + unit;
    corner = u"Export " + Real(IntToBcdValue(int32_t(m.plot.exportCount)));
  } else {
    readouts[0] = u"x: " + Seconds(m, cursor);
    m.ChannelValue(channel == 255 ? 0 : channel, cursor, &y);
    readouts[1] = u"y: " + Real(y) + unit;
    if (stored >= 11) corner = u"Win " + Seconds(m, length);
  }
  captions[0] = Port(port) + u": " + SensorName(m, port);
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  DrawText(this, captions[0].c_str(), 2, 1, Attributes(), TEXT_COLOURS);
  if (!corner.empty()) DrawText(this, corner.c_str(), width / 2, 1, Attributes(width / 2 - 2), TEXT_COLOURS);
  DrawText(this, readouts[0].c_str(), 2, height - line - 1, Attributes(), TEXT_COLOURS);
  DrawText(this, readouts[1].c_str(), width / 2, height - line - 1, Attributes(), TEXT_COLOURS);
  // The cursor once the run stopped.
  if (!m.collecting && cursor >= start && cursor < start + length) {
    const int32_t x = int32_t(uint64_t(cursor - start) * TRACE_COLUMNS / length);
    DrawLine(this, x, line + 2, x, TRACE_ROWS, BLACK);
  }
}

void CStreamerPlot::HorizontalZoom(int32_t s) {
  CStreamData& m = *model_;
  Guard guard(m.link.Lock());
  const uint32_t old = std::max<uint32_t>(1, m.plot.windowLength), cap = m.capacity;
  const uint32_t next = ZoomedLength(old, cap, s);
  if (next == old) return;
  // The cursor's sample keeps its column.
  const uint32_t start = m.plot.windowStart, cursor = m.plot.cursor;
  const int64_t column = (int64_t(cursor) - start) * TRACE_COLUMNS / old;
  int64_t ns = int64_t(cursor) - (column * next + TRACE_COLUMNS - 1) / TRACE_COLUMNS;  // rounded up: the same column
  ns = std::clamp<int64_t>(ns, 0, std::max<int64_t>(0, int64_t(cap) - next));
  m.plot.windowLength = next;
  m.plot.windowMs = m.SamplesToMs(next);
  m.plot.windowStart = uint32_t(ns);
  m.plot.bufferColumns = BufferColumns(next, cap);
  flags |= WINDOW_REDRAW;
}

void CStreamerPlot::VerticalZoom(int32_t s) {
  CStreamData& m = *model_;
  Guard guard(m.link.Lock());
  CSampleBuffer* c = m.CurrentChannel();
  if (!c) return;
  const int32_t lo = c->viewMin, d = c->viewMax - lo, next = ZoomedSpan(d, s);
  if (next == d) return;
  // The raw value at the cursor's row (the middle row without a cursor) stays at that row.
  const int32_t row = 109, rows = TRACE_ROWS;
  const int64_t held = lo + int64_t(rows - row + c->yOffset) * (d ? d : 1) / rows;
  const int32_t nlo = int32_t(held - int64_t(rows - row + c->yOffset) * next / rows);
  c->viewMin = nlo;
  c->viewMax = nlo + next;
  flags |= WINDOW_REDRAW;
}

void CStreamerPlot::HorizontalStep(int32_t s) {
  CStreamData& m = *model_;
  switch (m.plot.cursorMode) {
    case 0: HorizontalZoom(-s); return;
    case 1: {
      Guard guard(m.link.Lock());
      const uint32_t length = std::max<uint32_t>(1, m.plot.windowLength);
      const int64_t columns = int64_t(m.plot.bufferColumns);
      int64_t startColumn = int64_t(m.plot.windowStart) * TRACE_COLUMNS / length - s;
      startColumn = std::clamp<int64_t>(startColumn, 0, std::max<int64_t>(0, columns - TRACE_COLUMNS));
      m.plot.windowStart = uint32_t(startColumn * length / TRACE_COLUMNS);
      flags |= WINDOW_REDRAW;
      return;
    }
    default: {
      Guard guard(m.link.Lock());
      const uint32_t stored = m.StoredCount();
      if (stored == 0) return;
      const uint32_t length = std::max<uint32_t>(1, m.plot.windowLength);
      const int64_t step = std::max<int64_t>(1, int64_t(length) / TRACE_COLUMNS);
      const int64_t cursor = std::clamp<int64_t>(int64_t(m.plot.cursor) + s * step, 0, int64_t(stored) - 1);
      m.plot.cursor = uint32_t(cursor);
      // Leaving the window scrolls it by ten columns.
      const int64_t start = m.plot.windowStart;
      if (cursor < start) m.plot.windowStart = uint32_t(std::max<int64_t>(0, start - 10 * step));
      if (cursor >= start + length) m.plot.windowStart = uint32_t(start + 10 * step);
      flags |= WINDOW_REDRAW;
      return;
    }
  }
}

void CStreamerPlot::VerticalStep(int32_t s) {
  CStreamData& m = *model_;
  switch (m.plot.cursorMode) {
    case 0: VerticalZoom(-s); return;
    case 1:
      if (CSampleBuffer* c = m.CurrentChannel()) c->yOffset = c->yOffset - s;
      flags |= WINDOW_REDRAW;
      return;
    default:
      m.SelectNextPort(s);
      m.activePort = uint8_t(m.selectedPort);
      flags |= WINDOW_REDRAW;
      return;
  }
}

int32_t StreamerHorizontalStep(CStreamerPlot* view, int32_t step) {
  if (view) view->HorizontalStep(step);
  return int32_t(STREAMER_REPEAT_MS);
}

int32_t StreamerVerticalStep(CStreamerPlot* view, int32_t step) {
  if (!view) return int32_t(STREAMER_REPEAT_MS);
  // In trace mode up and down choose the channel.
  const bool channel = view->CursorMode() == 2;
  view->VerticalStep(step);
  return int32_t(channel ? STREAMER_CHANNEL_REPEAT_MS : STREAMER_REPEAT_MS);
}

int32_t StreamerScaleX(CStreamerPlot* view, int32_t step) {
  if (view) view->HorizontalZoom(step);
  return int32_t(STREAMER_REPEAT_MS);
}

int32_t StreamerScaleY(CStreamerPlot* view, int32_t step) {
  if (view) view->VerticalZoom(step);
  return int32_t(STREAMER_REPEAT_MS);
}

uint8_t CStreamerPlot::CursorMode() const { return model_->plot.cursorMode; }

int32_t CStreamerPlot::OnKey(WindowEvent* event) {
  const uint8_t code = event ? EventKeyCode(*event) : 0;
  struct Step {
    uint8_t code;
    int8_t s;
    uint8_t kind;  // 0 vertical step, 1 horizontal step, 2 vertical zoom, 3 horizontal zoom
  };
  static constexpr Step STEPS[] = {
      {2, 1, 0},    {53, 5, 0},   {155, 20, 0},  {12, -1, 0},  {63, -5, 0},  {165, -20, 0},
      {8, 1, 1},    {59, 5, 1},   {161, 20, 1},  {7, -1, 1},   {58, -5, 1},  {160, -20, 1},
      {40, 1, 2},   {91, 5, 2},   {193, 20, 2},  {35, -1, 2},  {86, -5, 2},  {188, -20, 2},
      {45, 1, 3},   {96, 5, 3},   {198, 20, 3},  {50, -1, 3},  {101, -5, 3}, {203, -20, 3},
  };
  if (!MeterMode()) {
    for (const Step& st : STEPS) {
      if (st.code != code) continue;
      switch (st.kind) {
        case 0: StreamerVerticalStep(this, st.s); break;
        case 1: StreamerHorizontalStep(this, st.s); break;
        case 2: StreamerScaleY(this, st.s); break;
        default: StreamerScaleX(this, st.s); break;
      }
      return 1;
    }
  }
  static constexpr uint8_t PORT_KEYS[4] = {42, 43, 44, 37};
  for (uint32_t port = 0; port < 4; ++port) {
    if (code != PORT_KEYS[port]) continue;
    if (model_->link.PortHasSensor(port) && model_->ChannelOfPort(port) != 255) {
      model_->SetSelectedPort(port);
      model_->activePort = uint8_t(port);
      flags |= WINDOW_REDRAW;
    } else {
      FlashErrorIcon();
    }
    return 1;
  }
  if (code == 6 || code == 11) {
    SetMeterMode(code == 11);
    if (onModeChange) onModeChange(this);
    return 1;
  }
  return Cwindow::OnKey(event);
}
