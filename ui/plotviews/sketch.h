// The plot windows: the sketch base over a plot model, which maps the app's plot window to pixels
// and keeps the plot cursor, and the frame-buffer sketch with its 9 × 9 marker bitmap and its label
// bitmap.
#pragma once

#include <cstdint>

#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "ui/windows/window.h"

struct RecordStream;
struct Utf16TextWriter;

namespace Grapher {

class CPlotModel;

constexpr int32_t SKETCH_MARKER_SIDE = 9;
constexpr int32_t SKETCH_LABEL_WIDTH = 100;

// Window flags of the plot windows.
constexpr uint32_t SKETCH_CLEAR_BEFORE_PAINT = 0x1000;
constexpr uint32_t SKETCH_DRAWING_BROKEN = 0x2000;
constexpr uint32_t SKETCH_CURSOR_COLUMN_KEPT = 0x4000;  // the cursor column is the stored one
constexpr uint32_t SKETCH_CURSOR_ROW_KEPT = 0x8000;
constexpr uint32_t SKETCH_JUST_RESCALED = 0x10000;
constexpr uint32_t SKETCH_RESTORING_CURSOR = 0x40000;
constexpr uint32_t SKETCH_REINIT_AXES = 0x80000;
constexpr uint32_t SKETCH_PAN_LOCK_X = 0x100000;
constexpr uint32_t SKETCH_PAN_LOCK_Y = 0x200000;
constexpr uint32_t SKETCH_SPLIT = 0x400000;
constexpr uint32_t SKETCH_SPLIT_RIGHT = 0x800000;  // set together with SKETCH_SPLIT

// The core trace word (CalcState::traceWord).
constexpr uint32_t TRACE_ON = 0x1;
constexpr uint32_t TRACE_AUTOSCALE_REQUESTED = 0x2;
constexpr uint32_t TRACE_SAVED_SPLIT = 0x4;
constexpr uint32_t TRACE_COLUMN_SHIFT = 3;  // 9 bits
constexpr uint32_t TRACE_COLUMN_MASK = 0x1FFu << TRACE_COLUMN_SHIFT;
constexpr uint32_t TRACE_ROW_SHIFT = 12;  // 8 bits, 255 when none is saved
constexpr uint32_t TRACE_ROW_MASK = 0xFFu << TRACE_ROW_SHIFT;
constexpr uint32_t TRACE_ROW_NONE = 255;

// SetRange's flags word.
constexpr uint32_t RANGE_CURSOR_TO_CENTRE = 0x1;
constexpr uint32_t RANGE_FORGET_PREVIOUS = 0x2;

// The nine default cursor shapes by where the clamped point lies: (column class) + 3 × (row
// class), each class 0 before the window, 1 inside, 2 beyond.
constexpr int32_t CURSOR_SHAPE_INSIDE = 4;

// A window's placement with its window flags.
struct SketchRect : BitmapTemplate {
  SketchRect(const BitmapTemplate& placement, uint32_t flags = 0) : BitmapTemplate(placement), windowFlags(flags) {}
  uint32_t windowFlags;
};

struct SketchPoint {
  int32_t x = 0, y = 0;
};

// What a tap handler receives: the pixel and the values there.
struct TapPoint {
  int32_t column = 0, row = 0;
  BcdReal x{}, y{};
};

// A new window for SetRange: Xmin, Xmax, Ymin, Ymax and the RANGE_* flags.
struct PlotWindowRecord {
  PlotRangePair window{};
  uint32_t flags = 0;
};

struct DragDelta {
  int32_t dx = 0, dy = 0;
};

struct ZoomBox;

// The plot window base; the app framework's sketches build on it.
class CSketch : public Cwindow {
 public:
  using RepeatAction = int32_t (CSketch::*)(int32_t step);

  // The axes come from the current app's plot window; the cursor starts in the middle.
  CSketch(const SketchRect& placement, CPlotModel* model);
  ~CSketch() override;

  int32_t GetTitle(char16_t* buffer, int32_t capacity) override;
  int32_t GetHelpTopic() override;
  void Paint() override;
  int32_t OnText(WindowEvent* event) override;

  virtual void ClearPicture() = 0;
  virtual void RefreshColours() {}
  virtual bool IsPictureValid() = 0;
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  virtual void PlaceCursor(SketchPoint pixel, int32_t shape) = 0;
  virtual int32_t CursorShape(int32_t kind) = 0;
  virtual void XRange(PlotRange* out);
  virtual void XStep(BcdReal* out);
  virtual void StartTrace(uint32_t cursorFlags) { (void)cursorFlags; }
  virtual void SetRange(const PlotWindowRecord& record);
  virtual void ShowBox(int32_t on, ZoomBox* box) = 0;
  virtual void MoveBox(const WindowGeometry& from, const WindowGeometry& to) = 0;
  virtual void HideBox(ZoomBox* box) = 0;
  virtual void UpdateTrace();
  virtual void TraceToCurrentX() { RetraceColumn(); }
  virtual void ClampPoint(SketchPoint* point);
  virtual bool ScrollBy(SketchPoint delta, SketchPoint target) = 0;
  virtual void RetraceColumn() = 0;
  virtual int32_t MoveCursorTo(SketchPoint point) { return CursorMoveTo(point.x, point.y, 1); }
  virtual void TraceToX(TapPoint* record) { TraceToPoint(record); }
  virtual void TraceToPoint(TapPoint* record);
  virtual void TracePoint(TapPoint* record);
  virtual void FillPattern(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pattern) = 0;
  virtual void ShowCrosshair(int32_t on) = 0;
  virtual void SetBlink(int32_t on) = 0;
  virtual void AnimationStep(int32_t phase) = 0;
  virtual void DrawOverlay(int32_t recompute) { (void)recompute; }
  virtual void PaintPlot() = 0;
  virtual bool TracesByColumn() { return false; }
  // The trace keys, the key repeat and the pan locks are the input handlers' (not yet here: 0).
  virtual int32_t OnTraceKey(WindowEvent* event) { (void)event; return 0; }
  virtual void BeforeInput(WindowEvent* event) { (void)event; }
  virtual int32_t KeyRepeatTick(int32_t step) { (void)step; return 0; }
  virtual int32_t OnCustomKey(WindowEvent* event) { (void)event; return 0; }
  virtual int32_t MoveTrace(int32_t n) = 0;
  virtual int32_t SelectCurve(int32_t step);
  virtual void JumpToXMin();
  virtual void JumpToXMax();
  virtual int32_t SelectCurveWithTable(int32_t step);
  virtual bool KeepsHorizontalLock(const DragDelta& drag);
  virtual bool KeepsVerticalLock(const DragDelta& drag);
  virtual void ApplyPanLocks(DragDelta* drag) { (void)drag; }
  virtual void OnLongPress(SketchPoint point);
  virtual void SaveState(RecordStream* stream);
  virtual void DebugDump(Utf16TextWriter* sink);

  // Both axes from the current app's plot window (or the record's window).
  void InitAxes();
  void InitAxes(const PlotRangePair& window);
  // The x and the y CurrentWindow.
  void BothWindows(PlotRangePair* out) const;
  void PointPixels(const BcdReal& x, const BcdReal& y, int32_t* column, int32_t* row) const;
  uint32_t PointCodes(const BcdReal& x, const BcdReal& y) const;
  void MarkForRedraw() { flags |= WINDOW_REDRAW; }
  SketchPoint CursorPixel() const;
  void SetCursorPixel(SketchPoint from, int32_t x, int32_t y, int32_t notify);
  int32_t CursorMoveTo(int32_t x, int32_t y, int32_t notify);
  // StartPlot's cursor restoration from the trace word.
  void RestoreCursor();
  // The crosshair lines at the cursor in the 9-bit pattern.
  void DrawCrosshair(uint32_t pattern);
  bool IsMainWindow() const;

  CPlotModel* model;
  SketchAxis xAxis{};
  SketchAxis yAxis{};
  SketchPoint cursor{};
  RepeatAction repeatAction = nullptr;
  uint8_t repeatCount = 0;
  uint8_t accelerate = 1;
  uint8_t repeatKey = 0;

  // The scroll behind the frame-buffer bases' ScrollBy: it decides whether the picture is only
  // moved or placed afresh around the trace point, and refuses a window the range test fails.
  class ABCScroll {
   public:
    // A bare child window over the plot at the scroll's offset: the surface of the strips.
    class CPlotCover : public Cwindow {
     public:
      CPlotCover(CSketch* sketch, int32_t dx, int32_t dy);
    };

    ABCScroll(CSketch* window, SketchPoint delta, SketchPoint target);
    virtual ~ABCScroll() = default;
    // Moves (or re-initialises) and draws the uncovered strips; false when invalid.
    bool Run();

    // The window's bitmap shifted by the delta.
    virtual void MovePixels(int32_t dx, int32_t dy) = 0;
    virtual void DrawStrips(CPlotCover* cover) = 0;

    CSketch* window;
    SketchPoint delta;
    SketchPoint target;
    bool fullX = false, fullY = false, full = false, forced = false;
    bool valid = true;
    uint32_t decorationFlags = 0;
    PlotRangePair newWindow{};  // the visible window of a full scroll
  };
};

// 455 shifted right by (6 − phase).
constexpr uint32_t CrosshairPattern(int32_t phase) { return 0x1C7u >> (6 - phase); }

// A root bitmap of 9 × 9 own pixels between a pointer to its sketch and a null word.
struct SketchMarker {
  explicit SketchMarker(CSketch* sketch) : owner(sketch) {}
  ~SketchMarker() { owner = nullptr; }
  CSketch* owner;
  Cbitmap bitmap{SKETCH_MARKER_SIDE, SKETCH_MARKER_SIDE};
  void* reserved = nullptr;
};

// The frame-buffer base of the statistics and function plots. Its drawing is the frame-buffer
// sketch's own issue; until then the picture operations below answer an empty picture.
class ABCFramebufferSketch : public CSketch {
 public:
  // The label bitmap is 100 pixels wide and two pixels taller than a line of text size 0 when the
  // model's style asks for small labels (0x40), else of text size 2.
  ABCFramebufferSketch(const SketchRect& placement, CPlotModel* model);
  // The label bitmap goes first, then the marker, then the sketch base (member order).
  ~ABCFramebufferSketch() override = default;

  void ClearPicture() override {}
  bool IsPictureValid() override { return false; }
  void HideCursor() override {}
  void ShowCursor() override {}
  void PlaceCursor(SketchPoint pixel, int32_t shape) override { (void)pixel, (void)shape; }
  int32_t CursorShape(int32_t kind) override { return kind; }
  void ShowBox(int32_t on, ZoomBox* box) override { (void)on, (void)box; }
  void MoveBox(const WindowGeometry& from, const WindowGeometry& to) override { (void)from, (void)to; }
  void HideBox(ZoomBox* box) override { (void)box; }
  bool ScrollBy(SketchPoint delta, SketchPoint target) override { (void)delta, (void)target; return false; }
  void RetraceColumn() override {}
  void FillPattern(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pattern) override {
    (void)x, (void)y, (void)w, (void)h, (void)pattern;
  }
  void ShowCrosshair(int32_t on) override { (void)on; }
  void SetBlink(int32_t on) override { (void)on; }
  void AnimationStep(int32_t phase) override { (void)phase; }
  void PaintPlot() override {}
  int32_t MoveTrace(int32_t n) override { (void)n; return 0; }

  SketchMarker marker;
  Cbitmap label;
};

class CStat1VarSketch : public ABCFramebufferSketch {
 public:
  using ABCFramebufferSketch::ABCFramebufferSketch;
};

// Line height of the label text plus 2.
int32_t SketchLabelHeight(uint32_t styleFlags);

}  // namespace Grapher
