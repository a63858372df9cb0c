// The one window of the data-collection app: live meters (one band per channel) or the scrolling
// traces of the collection with their read-outs. It draws what the model holds and leaves the
// model's run to the app's keys.
#pragma once

#include <cstdint>
#include <string>

#include "ui/windows/window.h"

class CStreamData;
struct CSampleBuffer;

constexpr int32_t TRACE_COLUMNS = 320;
constexpr int32_t TRACE_ROWS = 218;
constexpr int32_t METER_BAND_HEIGHT = 54;
constexpr uint32_t GRAPH_PERIOD_MS = 50, GRAPH_EMPTY_PERIOD_MS = 250;

// Row of raw value v in a trace area of `rows` rows whose top is `top` (zero span counts as 1).
int32_t TraceRow(int32_t v, int32_t viewMin, int32_t viewMax, int32_t yOffset, int32_t top = 0,
                 int32_t rows = TRACE_ROWS);
// The stored positions that column x of a window of `length` samples from `start` covers: [*first, *end).
void ColumnSpan(uint32_t start, uint32_t length, int32_t x, uint32_t* first, uint32_t* end);
// The samples of [first, end) reduced by mode 0-3 (mean, first, minimum, maximum). With a capacity
// the positions count from origin and wrap there (a buffer read from its oldest sample).
int32_t ReduceSamples(CSampleBuffer* channel, uint32_t first, uint32_t end, uint32_t mode, uint32_t origin = 0,
                      uint32_t capacity = 0);

// Horizontal zoom by s twelfths: the new window length, and the buffer width in columns.
uint32_t ZoomedLength(uint32_t length, uint32_t capacity, int32_t s);
uint32_t BufferColumns(uint32_t length, uint32_t capacity);
// Vertical zoom by s twelfths of span d: the new span, or d when the zoom is refused.
int32_t ZoomedSpan(int32_t d, int32_t s);

// A crossing of the trigger level between two drawn column values: rising (mode 1) from below to
// at or above, falling (mode 2) from above to at or below.
bool TriggerCrossing(int32_t before, int32_t after, int32_t level, uint32_t mode);

class CStreamerPlot;
// The key handler's operations; each answers the ms until the key's next repeat (500 for a change
// of channel, else 50).
int32_t StreamerHorizontalStep(CStreamerPlot* view, int32_t step);
int32_t StreamerVerticalStep(CStreamerPlot* view, int32_t step);
int32_t StreamerScaleX(CStreamerPlot* view, int32_t step);
int32_t StreamerScaleY(CStreamerPlot* view, int32_t step);
constexpr uint32_t STREAMER_REPEAT_MS = 50, STREAMER_CHANNEL_REPEAT_MS = 500;

class CStreamerPlot : public Cwindow {
 public:
  explicit CStreamerPlot(CStreamData* model);
  ~CStreamerPlot() override;
  void Paint() override;
  int32_t OnKey(WindowEvent* event) override;
  int32_t GetHelpTopic() override;

  // Meter mode (true) or graph mode; sets the model's service period.
  void SetMeterMode(bool meters);
  bool MeterMode() const;
  uint8_t CursorMode() const;  // 0 zoom, 1 pan, 2 trace, 3 trigger

  // Called after keys 6 and 11 changed the mode (the app swaps its soft keys).
  void (*onModeChange)(CStreamerPlot* plot) = nullptr;

  // The last paint's texts, for the app's tests and the screen reader of the log.
  std::u16string status, captions[4], readouts[2], corner;

  // The window's steps and zooms (public for the soft keys and the tests).
  void HorizontalZoom(int32_t s);
  void VerticalZoom(int32_t s);
  void HorizontalStep(int32_t s);
  void VerticalStep(int32_t s);

 private:
  void PaintMeters();
  void PaintGraph();
  void PaintStatus();
  // The marked range's two lines and the export points of the current channel.
  void PaintMarks(uint32_t start, uint32_t length);
  std::u16string StatusText() const;
  uint32_t ViewStart() const;  // during a run it also follows the newest samples
  // Scope mode with a trigger: searches the columns that arrived since the last search; the last
  // crossing found puts the cursor there and the window (trigger column) columns before it.
  void SearchTrigger() const;
  int32_t DrawnColumnValue(CSampleBuffer* c, uint32_t column, uint32_t perColumn) const;
  bool ScopeTriggered() const;
  void MoveTriggerColumn(int32_t s);
  void MoveTriggerLevel(int32_t s);

  CStreamData* model_;
};
