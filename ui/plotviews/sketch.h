// The plot windows: the sketch base over a plot model, which maps the app's plot window to pixels
// and keeps the plot cursor, and the frame-buffer sketch with its 9 × 9 marker bitmap and its label
// bitmap.
#pragma once

#include <cstdint>
#include <vector>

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

// The drag record of the pan locks: the move, its size, and the locks still held.
struct DragDelta {
  int32_t dx = 0, dy = 0;
  int32_t absX = 0, absY = 0;
  uint8_t lockX = 0, lockY = 0;
};

// What the key handlers of the plot window get: the code, its base key, the repeat step and the
// repeat's key mask.
struct PlotKeyRecord {
  int32_t code = 0;
  int32_t base = 0;
  int32_t step = 0;
  uint64_t mask = 0;
  WindowEvent* event = nullptr;
};

// What the digit-direction keys answer.
enum PanAnswer : int32_t {
  PAN_NOT_A_PAN_KEY = 0,
  PAN_REFUSED = 1,
  PAN_MAIN_CHANGED = 2,
  PAN_SECOND_CHANGED = 3,
  PAN_MOVER_ARMED = 4,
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
  // BlitTo: the pixels of a PixelBlockRequest through its transfer record.
  int32_t Notify(void* record) override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;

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
  virtual int32_t OnTraceKey(PlotKeyRecord* key);
  virtual void BeforeInput(WindowEvent* event) { (void)event; }
  // The next delay of the key repeat in ms, or 0 to stop.
  virtual int32_t KeyRepeatTick(int32_t step);
  virtual int32_t OnCustomKey(WindowEvent* event) { (void)event; return 0; }
  virtual int32_t MoveTrace(int32_t n) = 0;
  virtual int32_t SelectCurve(int32_t step);
  virtual void JumpToXMin();
  virtual void JumpToXMax();
  virtual int32_t SelectCurveWithTable(int32_t step);
  virtual bool KeepsHorizontalLock(const DragDelta& drag);
  virtual bool KeepsVerticalLock(const DragDelta& drag);
  virtual void ApplyPanLocks(DragDelta* drag);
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

  // The default key handlers of the free cursor and of tracing with the split-screen table.
  int32_t FreeCursorKeys(PlotKeyRecord* key);
  int32_t TableTraceKeys(PlotKeyRecord* key);
  // The shifted digit block pans toward its side; then the direct zoom keys (a PanAnswer).
  int32_t DigitDirectionKeys(PlotKeyRecord* key);
  // The pan of one digit-direction key at this step, in pixels.
  SketchPoint PanStep(int32_t step, int32_t baseKey) const;
  // The repeat actions the key handlers arm.
  int32_t MoveDiagonally(int32_t step);
  int32_t MovePan(int32_t step);
  int32_t MoveTableRow(int32_t step);
  int32_t RepeatMoveTrace(int32_t step) { return MoveTrace(step); }
  int32_t RepeatJumpToXMin(int32_t) { JumpToXMin(); return 1; }
  int32_t RepeatJumpToXMax(int32_t) { JumpToXMax(); return 1; }
  // The cursor pixel of the trace, clamped to ±(2^30 − 1).
  SketchPoint ClampedCursorPixel() const;

  CPlotModel* model;
  SketchAxis xAxis{};
  SketchAxis yAxis{};
  SketchPoint cursor{};
  RepeatAction repeatAction = nullptr;
  uint8_t repeatCount = 0;
  uint8_t accelerate = 1;
  uint8_t repeatKey = 0;
  SketchPoint panMove{};  // what the pan mover moves by at each run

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

class PlotTarget;
class CPlotCanvas;

constexpr uint32_t SKETCH_WAITING_FOR_PRIMARY = 0x20000;  // a secondary showing the primary's ranges
constexpr uint16_t ZOOM_BOX_XOR = 0x0C68;

// The box record of the box zoom: phase 1 after the first corner.
struct ZoomBox {
  uint8_t phase = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The frame-buffer base of the statistics and function plots: the picture lives in the window's
// bitmap; the cursor is a 9 × 9 save-under sprite, the zoom box an exclusive-or, and a pan shifts
// the pixels and draws only the uncovered strips.
class ABCFramebufferSketch : public CSketch {
 public:
  // The label bitmap is 100 pixels wide and two pixels taller than a line of text size 0 when the
  // model's style asks for small labels (0x40), else of text size 2.
  ABCFramebufferSketch(const SketchRect& placement, CPlotModel* model);
  // The cursor comes off first; then the label bitmap, the marker and the sketch base.
  ~ABCFramebufferSketch() override;

  void ClearPicture() override;
  bool IsPictureValid() override { return pictureValid; }
  void HideCursor() override;
  void ShowCursor() override;
  void PlaceCursor(SketchPoint pixel, int32_t shape) override;
  // The shape in use (−1 for none), forgotten; with restore the pixels under it come back first.
  int32_t CursorShape(int32_t restore) override;
  void ShowBox(int32_t on, ZoomBox* box) override;
  void MoveBox(const WindowGeometry& from, const WindowGeometry& to) override;
  void HideBox(ZoomBox* box) override { (void)box; }
  bool ScrollBy(SketchPoint delta, SketchPoint target) override;
  void RetraceColumn() override {}
  void FillPattern(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pattern) override;
  void ShowCrosshair(int32_t on) override;
  void SetBlink(int32_t on) override;
  void AnimationStep(int32_t phase) override;
  void PaintPlot() override;
  int32_t MoveTrace(int32_t n) override { (void)n; return 0; }
  // The curves, points or bars of the picture.
  virtual void DrawCurves(PlotTarget* target) { (void)target; }

  // Drawing scopes: the cursor comes off on entry and back on exit; level 0 also switches the
  // crosshair and the overlays off, level 1 the crosshair only, level 2 neither.
  class DrawingScope {
   public:
    // wholePicture: the scope paints every pixel of the window again, so the pixels under the
    // cursor are not put back first.
    DrawingScope(ABCFramebufferSketch* sketch, int32_t level, bool wholePicture = false);
    ~DrawingScope();

   private:
    ABCFramebufferSketch* sketch_;
    int32_t shape_;
    bool crosshair_ = false, overlay_ = false;
  };

  // Axes and grid, then the curves, over the rectangle of the window (all of it by default);
  // broken reports a break key.
  void RenderArea(int32_t x, int32_t y, int32_t w, int32_t h, bool* broken);
  // The whole picture: background, decorations, curves.
  void Render();
  // The 6 × 6 diagonal hatch over the whole window.
  void Hatch();
  // Counted pixel writes of the cursor sprite (tests and benchmarks).
  uint32_t cursorWrites = 0;

  SketchMarker marker;
  Cbitmap label;
  bool pictureValid = false;
  bool cursorShown = true;
  int32_t cursorImage = -1;
  SketchPoint cursorPosition{};  // top-left pixel of the image
  SketchPoint cursorPoint{};     // where it was placed (the hot spot)
  uint16_t cursorColours[2] = {0, 0};
  bool crosshairShown = false;
  uint32_t crosshairPattern = 0;
  int32_t strips = 0;         // strips drawn by the last scroll
  std::vector<WindowGeometry> stripRects;
  int32_t curveDrawings = 0;  // DrawCurves calls
  int32_t scopeDepth = 0;
  bool overlayPending = false;  // a fresh picture gets its overlay when the outer scope ends

 private:
  void SaveUnder();
  void RestoreUnder();
  void DrawImage();
};

class CStat1VarSketch : public ABCFramebufferSketch {
 public:
  using ABCFramebufferSketch::ABCFramebufferSketch;
  // The model's preparation sets the trace: nothing here checks it against a function list.
  void UpdateTrace() override {}
};

// The plot setup's tick spacings (1 without a plot setup).
void TickSpacings(BcdReal* x, BcdReal* y);

// Line height of the label text plus 2.
int32_t SketchLabelHeight(uint32_t styleFlags);

}  // namespace Grapher
