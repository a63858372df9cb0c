/*
 * Draws the stored samples as traces, or the live readings as meters, and turns keys into changes
 * of the view. Paint chooses between the two; for the graph, ViewStart first settles the window,
 * which during a run scrolls or stays on a trigger crossing, then ColumnSpan and ReduceSamples
 * give one value per pixel column and TraceRow its row. Key steps go from OnKey through StepAction
 * to HorizontalStep, VerticalStep or a zoom, which change the shared plot state in the model and
 * set WINDOW_REDRAW; the drawing itself waits for the next Paint. The lock is recursive, so a
 * locked method may call another that locks too.
 */
#include "apps/stats/dederizuzovo/streamerplot.h"

#include <algorithm>
#include <string>

#include "apps/framework/viewhooks.h"
#include "apps/stats/dederizuzovo/sensortable.h"
#include "apps/stats/dederizuzovo/streamdata.h"
#include "apps/stats/dederizuzovo/streamerexport.h"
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
  // One unit more than the formatter is allowed to use, left at zero as the terminator.
  char16_t text[VALUE_UNITS + 1] = {};
  FormatAppReal(text, &x, VALUE_UNITS, 0);
  return text;
}

// Despite its name, ms holds tenths of a millisecond, which is why the divisor is 10000: a count
// of 25000 reads 2.5.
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

// The rows of channel `index`: its own band in band display, else the whole trace area.
void Band(const CStreamData& m, uint32_t index, int32_t* top, int32_t* rows) {
  // At least one channel is assumed, which keeps the division valid before any has been set up.
  // Index 255, the answer for a port without a channel, takes the whole area.
  const int32_t channels = int32_t(std::max<uint32_t>(1, m.channelCount));
  const bool bands = m.bandDisplay && index != 255;
  *rows = bands ? TRACE_ROWS / channels : TRACE_ROWS;
  *top = bands ? int32_t(index) * TRACE_ROWS / channels : 0;
}

}  // namespace

// Rows count downwards, so viewMin falls on the bottom row and viewMax on the top one; a positive
// offset moves the trace down. With rows 200, no offset and a view of 0 to 4000, the value 1000
// lands on 200 - 50 = 150. Nothing is limited here, so callers clamp the result to their band.
int32_t TraceRow(int32_t v, int32_t viewMin, int32_t viewMax, int32_t yOffset, int32_t top, int32_t rows) {
  int64_t span = int64_t(viewMax) - viewMin;
  if (span == 0) span = 1;
  return int32_t(top + yOffset + rows - (int64_t(v) - viewMin) * rows / span);
}

// A column's end uses the same formula as the next column's start, so windows of 320 samples or
// more are divided without gaps or overlaps. With length 640, column 5 covers start + 10 up to,
// not including, start + 12.
void ColumnSpan(uint32_t start, uint32_t length, int32_t x, uint32_t* first, uint32_t* end) {
  *first = start + uint32_t(uint64_t(length) * uint32_t(x) / TRACE_COLUMNS);
  *end = start + uint32_t(uint64_t(length) * uint32_t(x + 1) / TRACE_COLUMNS);
  // In a window shorter than the plot is wide some columns would come out empty; they repeat a
  // sample instead. With length 100, column 5 would run from 1 to 1 and becomes 1 to 2.
  if (*end <= *first) *end = *first + 1;
}

int32_t ReduceSamples(CSampleBuffer* c, uint32_t first, uint32_t end, uint32_t mode, uint32_t origin,
                      uint32_t capacity) {
  if (end <= first) return 0;
  // A nonzero capacity means a ring whose oldest sample lies at origin: with origin 900 and
  // capacity 1000, position 150 reads place 50. Capacity 0 reads the position as it is. The sum is
  // taken in 64 bits so it cannot wrap before the remainder.
  auto at = [&](uint32_t p) { return c->Get(capacity ? uint32_t((uint64_t(origin) + p) % capacity) : p); };
  if (mode == REDUCE_FIRST) return at(first);
  int64_t sum = 0;
  // The starting extremes suit readings from 0 to 4095; values outside that range would not be
  // reported correctly as minimum or maximum.
  int32_t lo = 4095, hi = 0;
  for (uint32_t p = first; p < end; ++p) {
    const int32_t v = at(p);
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (mode == REDUCE_MINIMUM) return lo;
  if (mode == REDUCE_MAXIMUM) return hi;
  // Any mode not handled above yields the mean, with the fraction cut off. The early return for an
  // empty range keeps the divisor above zero.
  return int32_t(sum / int64_t(end - first));
}

// Each step is a twelfth of the present length: 1200 becomes 1300 for s = 1 and 700 for s = -5.
// For s = -20 the sum is negative and the floor of TRACE_COLUMNS takes over. The capacity is
// applied last, so it wins if it is smaller than that floor.
uint32_t ZoomedLength(uint32_t length, uint32_t capacity, int32_t s) {
  const int64_t h = int64_t(length) / 12;
  const int64_t l = std::max<int64_t>(TRACE_COLUMNS, int64_t(length) + s * h);
  return uint32_t(std::min<int64_t>(capacity, l));
}

// Mode 1 looks for a rise and mode 2 for a fall; any other mode never fires. The level counts as
// reached but not as left, so a signal resting on it fires once: for level 2000, 1999 to 2000 is a
// rise and 2000 to 2001 is not.
bool TriggerCrossing(int32_t before, int32_t after, int32_t level, uint32_t mode) {
  if (mode == 1) return before < level && after >= level;
  if (mode == 2) return before > level && after <= level;
  return false;
}

// The width of the whole buffer in columns at the present zoom: capacity 12000 with a window of
// 640 gives 6000. HorizontalStep uses it as the limit for panning.
uint32_t BufferColumns(uint32_t length, uint32_t capacity) {
  if (length == 0) return TRACE_COLUMNS;
  return uint32_t(std::max<uint64_t>(TRACE_COLUMNS, uint64_t(capacity) * TRACE_COLUMNS / length));
}

// A step that would bring the span to 217 or less is refused whole, not shortened: 230 with s = -1
// would give 211 and stays 230. Callers recognise a refused step by the unchanged value.
int32_t ZoomedSpan(int32_t d, int32_t s) {
  const int32_t next = d + (s * d) / 12;
  return next <= 217 ? d : next;
}

// The model is only pointed to and not deleted by the destructor, so it must outlive the window.
// The redraw flag is set at once because Paint does nothing without it.
CStreamerPlot::CStreamerPlot(CStreamData* model)
    : Cwindow(gDesktop, 0, 0, gDesktop ? gDesktop->width : TRACE_COLUMNS, 220), model_(model) {
  backgroundColour = WHITE;
  help = uintptr_t(2 * HELP_STREAMER + 1);
  flags |= WINDOW_REDRAW;
}

// Whatever the plot covered has to be painted again once it has gone.
CStreamerPlot::~CStreamerPlot() {
  if (gDesktop) MarkWindowTreeForRedraw(gDesktop);
}

int32_t CStreamerPlot::GetHelpTopic() { return int32_t(HELP_STREAMER); }

bool CStreamerPlot::MeterMode() const { return model_->viewMode == VIEW_METER; }

// The tick period changes with the view: meters use the model's own setting, the graph a fixed
// period. Changing viewMode alone would leave the old pace running.
void CStreamerPlot::SetMeterMode(bool meters) {
  model_->viewMode = meters ? VIEW_METER : VIEW_GRAPH;
  model_->tickPeriodMs = meters ? model_->numTickPeriodMs : GRAPH_PERIOD_MS;
  flags |= WINDOW_REDRAW;
}

// The device is tested first, so a missing sensor is reported only when the device itself is
// there.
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
  // Cleared before drawing, so a redraw requested while painting is kept for the next call.
  flags &= ~WINDOW_REDRAW;
  DrawRect(0, 0, width, height, WHITE, WHITE);
  // The texts are members that each view fills only in part, so the last frame's must go first or
  // they would linger after a change of view.
  status.clear();
  for (auto& c : captions) c.clear();
  readouts[0].clear();
  readouts[1].clear();
  corner.clear();
  // Held for the whole drawing, because the painting methods read counts, ring positions and
  // samples that must belong together.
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
    // Ports without a channel take up no room: if only ports 0 and 2 are in use they fill bands 0
    // and 1. Therefore band, not port, indexes the captions and read-outs.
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
    // A live value of 4095 counts as no reading here and leaves the dashes in place.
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
  // Although const, this updates the window and the trigger search through the model pointer.
  // PaintGraph calls it with the lock held.
  CStreamData& m = *model_;
  const uint32_t stored = m.StoredCount();
  // A run scrolls over the time window: the newest samples stay at the right edge.
  if (m.collecting) {
    if (m.plot.windowMs && m.periodNumInUse) {
      // The window is kept as a time, so its length in samples is worked out again for the period
      // in use. The upper bound is raised to at least TRACE_COLUMNS because std::clamp needs its
      // bounds in order.
      const uint32_t length = std::clamp<uint32_t>(m.MsToSamples(m.plot.windowMs), TRACE_COLUMNS,
                                                   std::max<uint32_t>(TRACE_COLUMNS, m.capacity));
      m.plot.windowLength = length;
      m.plot.bufferColumns = BufferColumns(length, m.capacity);
    }
    const uint32_t length = m.plot.windowLength;
    if (m.link.scopeMode && m.triggerMode) SearchTrigger();
    // Without a crossing found the window shows the newest samples; with one it stays on it.
    if (!(m.link.scopeMode && m.link.triggerFound)) m.plot.windowStart = stored > length ? stored - length : 0;
  }
  return m.plot.windowStart;
}

// Columns are counted from the start of the buffer, not of the window, and places are read
// directly, so the buffer must not have wrapped; SearchTrigger checks that.
int32_t CStreamerPlot::DrawnColumnValue(CSampleBuffer* c, uint32_t column, uint32_t perColumn) const {
  CStreamData& m = *model_;
  int32_t v = ReduceSamples(c, column * perColumn, (column + 1) * perColumn, m.reductionMode);
  if (c->inverted) v = 4095 - v;
  // The offset is held in rows and converted to raw units: 10 rows in a view of 0 to 4095 are 10 *
  // 4095 / 219 = 186.
  return v - int32_t(int64_t(c->yOffset) * (int64_t(c->viewMax) - c->viewMin) / 219);
}

void CStreamerPlot::SearchTrigger() const {
  CStreamData& m = *model_;
  CSampleBuffer* c = m.CurrentChannel();
  if (!c || c->wrapped) return;
  const uint32_t perColumn = std::max<uint32_t>(1, m.plot.windowLength / TRACE_COLUMNS);
  const uint32_t columns = m.StoredCount() / perColumn;  // complete columns
  const int32_t tc = std::clamp<int32_t>(m.plot.triggerColumn, 0, TRACE_COLUMNS - 1);
  const uint32_t after = uint32_t(TRACE_COLUMNS - 1 - tc);
  // The search resumes where the last one stopped, but not before column 1, since a crossing needs
  // a column before it.
  const uint32_t from = std::max<uint32_t>(1, m.plot.triggerSearched);
  if (columns <= from || columns - from <= std::min<uint32_t>(10, after) || columns < after + 1) return;
  // With the trigger column at 160, 159 columns must follow the crossing, so 500 complete columns
  // allow a search up to column 340.
  const uint32_t last = columns - 1 - after;  // a crossing needs (319 - trigger column) columns after it
  int64_t found = -1;
  int32_t before = DrawnColumnValue(c, from - 1, perColumn);
  for (uint32_t k = from; k <= last; ++k) {
    const int32_t v = DrawnColumnValue(c, k, perColumn);
    // The loop does not stop at a hit, so the latest crossing of the stretch is the one used.
    if (TriggerCrossing(before, v, m.plot.triggerLevel, m.triggerMode)) found = k;
    before = v;
  }
  // Stored even when nothing was found, so the next search does not go over the same columns
  // again.
  m.plot.triggerSearched = last + 1;
  if (found < 0) return;
  m.plot.cursor = uint32_t(found) * perColumn;
  // Puts the crossing on the trigger column: column 340 at 2 samples each, with trigger column
  // 160, gives cursor 680 and start 360. Setting triggerFound afterwards stops ViewStart from
  // scrolling on.
  m.plot.windowStart = uint32_t(std::max<int64_t>(0, found - tc) * perColumn);
  m.link.triggerFound = 1;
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
  // The order matters: ViewStart may change windowLength, so the length is read after it.
  const uint32_t start = ViewStart(), length = std::max<uint32_t>(1, m.plot.windowLength);
  const uint32_t channels = std::max<uint32_t>(1, m.channelCount);
  for (uint32_t i = 0; i < channels; ++i) {
    CSampleBuffer* c = m.link.Channel(i);
    if (!c || c->sensorType == 255 || c->port < 0) continue;
    int32_t top, rows;
    Band(m, i, &top, &rows);
    const uint16_t colour = PORT_COLOURS[c->port & 3];
    int32_t lastRow = 0;
    bool joined = false;
    for (int32_t x = 0; x < TRACE_COLUMNS; ++x) {
      uint32_t first, end;
      ColumnSpan(start, length, x, &first, &end);
      if (first >= drawn) break;
      // The last column may reach past the samples to be drawn, so its end is cut back before the
      // reduction reads them.
      end = std::min(end, drawn);
      // The reduction walks physical places; a wrapped buffer is read in order from its oldest.
      const uint32_t origin = c->wrapped ? c->writeIndex.load(std::memory_order_acquire) : 0;
      int32_t v = ReduceSamples(c, first, end, m.reductionMode, origin, c->wrapped ? uint32_t(m.capacity) : 0);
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
  // During a run the read-out follows the newest sample; afterwards it shows the cursor, limited
  // to what is stored. The empty case has returned above, so stored - 1 does not wrap.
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
  if (marked && !m.collecting) PaintMarks(start, length);
  // The cursor once the run stopped, or on a triggered scope's crossing.
  const bool scope = m.collecting && m.link.scopeMode && m.triggerMode;
  const uint32_t shown = scope ? uint32_t(m.plot.cursor) : cursor;
  if ((!m.collecting || (scope && m.link.triggerFound)) && shown >= start && shown < start + length) {
    // Maps a position to its column, the reverse of ColumnSpan: 100 samples into a window of 640
    // is column 50.
    const int32_t x = int32_t(uint64_t(shown - start) * TRACE_COLUMNS / length);
    DrawLine(this, x, line + 2, x, TRACE_ROWS, BLACK);
    // A small ring at the cursor's point on the current channel.
    if (CSampleBuffer* c = m.CurrentChannel(); c && c->sensorType != 255 && shown < stored) {
      int32_t top, rows;
      Band(m, m.ChannelOfPort(m.activePort), &top, &rows);
      const uint32_t origin = c->wrapped ? c->writeIndex.load(std::memory_order_acquire) : 0;
      int32_t v = ReduceSamples(c, shown, shown + 1, REDUCE_FIRST, origin, c->wrapped ? uint32_t(m.capacity) : 0);
      if (c->inverted) v = 4095 - v;
      const int32_t y = std::clamp(TraceRow(v, c->viewMin, c->viewMax, c->yOffset, top, rows), top, top + rows);
      DrawRect(x - 2, y - 2, 5, 5, BLACK, WHITE);
    }
  }
  // The trigger level while it is being set.
  if (scope && m.plot.cursorMode == 3) {
    if (CSampleBuffer* c = m.CurrentChannel()) {
      const int32_t row = std::clamp(TraceRow(m.plot.triggerLevel, c->viewMin, c->viewMax, c->yOffset), 0, TRACE_ROWS);
      const uint32_t dots = uint32_t(BLACK) | uint32_t(WHITE) << 16;
      DrawPatternedLine(this, 0, row, TRACE_COLUMNS - 1, row, dots, dots, 0, 0);
    }
  }
}

void CStreamerPlot::PaintMarks(uint32_t start, uint32_t length) {
  CStreamData& m = *model_;
  const int32_t line = GetLineHeight(GetDefaultFontSize());
  const int32_t top = line + 2, bottom = TRACE_ROWS;
  // Signed arithmetic lets positions left of the window come out negative instead of wrapping:
  // with start 1000 and length 640, position 1100 is column 50 and 900 is column -50, which the
  // loop below skips.
  auto columnOf = [&](uint32_t p) { return int32_t((int64_t(p) - start) * TRACE_COLUMNS / int64_t(length)); };
  for (uint32_t mark : {uint32_t(m.plot.markFrom), uint32_t(m.plot.markTo)}) {
    const int32_t x = columnOf(mark);
    if (x < 0 || x >= TRACE_COLUMNS) continue;
    DrawLine(this, x, top, x, bottom, BLACK);
    DrawLine(this, x - 3, top, x + 3, top, BLACK);
    DrawLine(this, x - 3, bottom, x + 3, bottom, BLACK);
  }
  // The export points of the current channel: the middle of each interval, valued as exported.
  uint32_t rangeStart = 0, span = 0;
  CSampleBuffer* c = m.CurrentChannel();
  if (!c || c->sensorType == 255 || !StreamerMarkedRange(m, &rangeStart, &span)) return;
  const uint32_t n = StreamerExportPoints(m, span);
  int32_t bandTop, rows;
  Band(m, m.ChannelOfPort(m.activePort), &bandTop, &rows);
  const uint16_t colour = PORT_COLOURS[c->port & 3];
  int32_t lastX = 0, lastY = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t first, end, middle;
    ExportInterval(rangeStart, span, n, i, &first, &end, &middle);
    int32_t v = ExportReduce(m, c, first, end, middle);
    if (c->inverted) v = 4095 - v;
    const int32_t x = columnOf(middle);
    const int32_t y = std::clamp(TraceRow(v, c->viewMin, c->viewMax, c->yOffset, bandTop, rows), bandTop, bandTop + rows);
    if (x >= 0 && x < TRACE_COLUMNS) DrawRect(x - 2, y - 2, 5, 5, colour, colour);
    if (i > 0 && m.plot.graphMode) DrawLine(this, lastX, lastY, x, y, colour);
    // Kept for points outside the window too, so a joining line can still start from one of them
    // and run into view.
    lastX = x;
    lastY = y;
  }
}

bool CStreamerPlot::ScopeTriggered() const {
  const CStreamData& m = *model_;
  return !m.stopped && m.link.scopeMode && m.link.triggerFound;
}

// With a crossing on show the window moves so that the crossing sits on the new column: cursor 680
// at 2 samples a column starts at 360 for column 160 and at 380 for column 150. It takes no lock
// itself; HorizontalStep holds it.
void CStreamerPlot::MoveTriggerColumn(int32_t s) {
  CStreamData& m = *model_;
  m.plot.triggerColumn = std::clamp<int32_t>(m.plot.triggerColumn + s, 0, TRACE_COLUMNS - 1);
  if (m.link.triggerFound) {
    const uint32_t perColumn = std::max<uint32_t>(1, m.plot.windowLength / TRACE_COLUMNS);
    const int64_t start = int64_t(m.plot.cursor) - int64_t(m.plot.triggerColumn) * perColumn;
    m.plot.windowStart = uint32_t(std::max<int64_t>(0, start));
  }
  flags |= WINDOW_REDRAW;
}

void CStreamerPlot::MoveTriggerLevel(int32_t s) {
  CStreamData& m = *model_;
  Guard guard(m.link.Lock());
  CSampleBuffer* c = m.CurrentChannel();
  if (!c) return;
  const int32_t lo = c->viewMin, hi = c->viewMax;
  // One step is a 218th of the view, 18 raw units for 0 to 4095, and the level stays inside the
  // view. The bounds are sorted first because std::clamp needs the lower one first.
  m.plot.triggerLevel = std::clamp<int32_t>(m.plot.triggerLevel + s * (hi - lo) / 218, std::min(lo, hi), std::max(lo, hi));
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
  // With start 1000, cursor 1200 and a length going from 640 to 693, the column is 100 and the
  // distance rounds up to 217, giving start 983. Rounding down to 216 would put the cursor on
  // column 99. The clamp that follows may still shift it at the ends of the buffer.
  int64_t ns = int64_t(cursor) - (column * next + TRACE_COLUMNS - 1) / TRACE_COLUMNS;  // rounded up: the same column
  ns = std::clamp<int64_t>(ns, 0, std::max<int64_t>(0, int64_t(cap) - next));
  m.plot.windowLength = next;
  // The time is stored along with the length because ViewStart derives the length from it during a
  // run.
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
  // The raw value at the cursor's row stays at that row: its place in the span is kept. Without
  // a cursor (during a run) it is the value at the middle row.
  const uint32_t stored = m.StoredCount();
  int32_t nlo;
  if (!m.collecting && stored > 0) {
    int64_t held = c->Get(std::min<uint32_t>(m.plot.cursor, stored - 1));
    if (c->inverted) held = 4095 - held;
    // Keeps the value's share of the span: with lo 0, span 1200 and value 300, a new span of 1300
    // starts at 300 - 325 = -25, and 325 of 1300 is again a quarter. The view may thus reach
    // beyond the raw range.
    nlo = int32_t(held - (held - lo) * next / (d ? d : 1));
  } else {
    const int32_t row = 109, rows = TRACE_ROWS;
    // TraceRow solved for the value: it finds which reading the middle row stands for, offset
    // included, and the next line places the new minimum so that the row keeps it.
    const int64_t held = lo + int64_t(rows - row + c->yOffset) * (d ? d : 1) / rows;
    nlo = int32_t(held - int64_t(rows - row + c->yOffset) * next / rows);
  }
  c->viewMin = nlo;
  c->viewMax = nlo + next;
  flags |= WINDOW_REDRAW;
}

void CStreamerPlot::HorizontalStep(int32_t s) {
  CStreamData& m = *model_;
  switch (m.plot.cursorMode) {
    // The sign is turned because ZoomedLength lengthens the window for positive steps; here a
    // positive step shortens it and so enlarges the trace.
    case 0: HorizontalZoom(-s); return;
    case 1: {
      Guard guard(m.link.Lock());
      if (ScopeTriggered()) {
        // Panning a triggered scope moves the crossing's column instead.
        MoveTriggerColumn(-s);
        return;
      }
      const uint32_t length = std::max<uint32_t>(1, m.plot.windowLength);
      const int64_t columns = int64_t(m.plot.bufferColumns);
      // Panning counts in whole columns, and a positive step moves the window to earlier samples:
      // start 360 with length 640 is column 180, so one step goes to 179 and start 358.
      int64_t startColumn = int64_t(m.plot.windowStart) * TRACE_COLUMNS / length - s;
      startColumn = std::clamp<int64_t>(startColumn, 0, std::max<int64_t>(0, columns - TRACE_COLUMNS));
      const uint32_t start = uint32_t(startColumn * length / TRACE_COLUMNS);
      m.plot.windowStart = start;
      // A cursor the window left behind moves with it.
      const uint32_t stored = m.StoredCount();
      if (stored && (m.plot.cursor < start || m.plot.cursor >= start + length)) {
        const int64_t moved = int64_t(m.plot.cursor) - int64_t(s) * length / TRACE_COLUMNS;
        m.plot.cursor = uint32_t(std::clamp<int64_t>(moved, 0, int64_t(stored) - 1));
      }
      flags |= WINDOW_REDRAW;
      return;
    }
    case 3: {
      Guard guard(m.link.Lock());
      MoveTriggerColumn(s);
      // Cleared only after MoveTriggerColumn, which needs the flag to move the window with the
      // crossing. Without the flag ViewStart follows the newest samples again until another
      // crossing is found.
      m.link.triggerFound = 0;
      return;
    }
    default: {
      Guard guard(m.link.Lock());
      const uint32_t stored = m.StoredCount();
      if (stored == 0) return;
      const uint32_t length = std::max<uint32_t>(1, m.plot.windowLength);
      const int64_t start = m.plot.windowStart, old = m.plot.cursor;
      // The first sample of the column s columns from the cursor's, one further while that is
      // still the cursor's own sample.
      auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
      // floorDiv rounds downwards, so columns left of the window are treated like those inside it;
      // plain division would round towards zero and make columns -1 and 0 alike.
      auto columnStart = [&](int64_t x) { return start + floorDiv(int64_t(length) * x, TRACE_COLUMNS); };
      const int64_t column = floorDiv((old - start) * TRACE_COLUMNS, length);
      int64_t cursor = columnStart(column + s);
      // With start 0, length 400 and cursor 1, the cursor is in column 0 and column 1 also begins
      // at sample 1. Without the extra column the key would have no effect; column 2 begins at
      // sample 2.
      if (cursor == old) cursor = columnStart(column + s + (s > 0 ? 1 : -1));
      cursor = std::clamp<int64_t>(cursor, 0, int64_t(stored) - 1);
      m.plot.cursor = uint32_t(cursor);
      // While marking, the chosen end of the range follows the cursor.
      if (m.plot.markingMode) (m.plot.markingKeys ? m.plot.markTo : m.plot.markFrom) = uint32_t(cursor);
      // Leaving the window scrolls it by ten columns.
      const int64_t scroll = 10 * int64_t(length) / TRACE_COLUMNS;
      if (cursor < start) m.plot.windowStart = uint32_t(std::max<int64_t>(0, start - scroll));
      if (cursor >= start + length) m.plot.windowStart = uint32_t(start + scroll);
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
      // Rows grow downwards, so a positive step lowers the offset and lifts the trace.
      if (CSampleBuffer* c = m.CurrentChannel()) c->yOffset = c->yOffset - s;
      if (ScopeTriggered()) MoveTriggerLevel(s);
      flags |= WINDOW_REDRAW;
      return;
    case 3:
      MoveTriggerLevel(s);
      m.link.triggerFound = 0;
      flags |= WINDOW_REDRAW;
      return;
    default:
      m.SelectNextPort(s);
      // The read-outs and the caption go by activePort, so it has to follow the new selection.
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

namespace {

// argument: the kind (0 vertical step, 1 horizontal step, 2 vertical zoom, 3 horizontal zoom) above
// the signed count.
uint32_t StepAction(Cwindow* focus, uintptr_t argument, uint32_t) {
  // The cast gives null when the focus is on another kind of window; the step functions accept
  // that and still return a repeat time.
  auto* view = dynamic_cast<CStreamerPlot*>(focus);
  // The count travels as one byte, and the cast brings its sign back: -20 is packed as 0xEC. A
  // horizontal step of -20 therefore arrives as 0x1EC.
  const int32_t s = int8_t(argument & 0xFF);
  switch (argument >> 8) {
    case 0: return uint32_t(StreamerVerticalStep(view, s));
    case 1: return uint32_t(StreamerHorizontalStep(view, s));
    case 2: return uint32_t(StreamerScaleY(view, s));
    default: return uint32_t(StreamerScaleX(view, s));
  }
}

}  // namespace

int32_t CStreamerPlot::OnKey(WindowEvent* event) {
  const uint8_t code = event ? EventKeyCode(*event) : 0;
  struct Step {
    uint8_t code;
    int8_t s;
    uint8_t kind;  // 0 vertical step, 1 horizontal step, 2 vertical zoom, 3 horizontal zoom
  };
  // Each code carries its own signed count of 1, 5 or 20 steps. The counts must fit int8_t,
  // because OnKey packs them into the low byte that StepAction unpacks.
  static constexpr Step STEPS[] = {
      {2, 1, 0},    {53, 5, 0},   {155, 20, 0},  {12, -1, 0},  {63, -5, 0},  {165, -20, 0},
      {8, 1, 1},    {59, 5, 1},   {161, 20, 1},  {7, -1, 1},   {58, -5, 1},  {160, -20, 1},
      {40, 1, 2},   {91, 5, 2},   {193, 20, 2},  {35, -1, 2},  {86, -5, 2},  {188, -20, 2},
      {45, 1, 3},   {96, 5, 3},   {198, 20, 3},  {50, -1, 3},  {101, -5, 3}, {203, -20, 3},
  };
  // Meters have no window or cursor to move, so in that view these codes pass on to the tests
  // below.
  if (!MeterMode()) {
    for (const Step& st : STEPS) {
      if (st.code != code) continue;
      // Held, the step repeats through the desktop's key repeat at the pace the step answers.
      RunKeyAction(event, this, StepAction, uintptr_t(st.kind) << 8 | uint8_t(st.s));
      return 1;
    }
  }
  static constexpr uint8_t PORT_KEYS[4] = {42, 43, 44, 37};
  for (uint32_t port = 0; port < 4; ++port) {
    if (code != PORT_KEYS[port]) continue;
    // A port can be chosen only if it has both a sensor and a channel in the model; otherwise the
    // icon flashes and the selection stays. The key counts as handled either way.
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
    // Called after the switch, so the listener already sees the new mode.
    if (onModeChange) onModeChange(this);
    return 1;
  }
  // Back to the whole raw range with no offset: the current channel, or with 55 every channel
  // (over the full height 0 to 4095); the key then goes on as any other.
  if (code == 19 || code == 70 || code == 55) {
    Guard guard(model_->link.Lock());
    for (uint32_t i = 0; i < CHANNEL_MAX; ++i) {
      // For the single-channel codes only the first pass yields a channel; the remaining passes
      // get null and are skipped.
      CSampleBuffer* c = code == 55 ? model_->link.Channel(i) : (i == 0 ? model_->CurrentChannel() : nullptr);
      if (!c) continue;
      // In band display even code 55 returns each channel to its own raw limits, since the full
      // height applies only when the traces share one area.
      const bool fullHeight = code == 55 && !model_->bandDisplay;
      c->yOffset = 0;
      c->viewMin = fullHeight ? 0 : int32_t(c->rawMin);
      c->viewMax = fullHeight ? 4095 : int32_t(c->rawMax);
    }
    flags |= WINDOW_REDRAW;
  }
  return Cwindow::OnKey(event);
}
