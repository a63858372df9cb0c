// The Geometry app's state block: the window and plot settings, the Plot view's words and the
// figure store's CAS lists. In memory an ordinary record (the CAS values are the bridge's opaque
// copies); in the app file the 352-byte image of record 0, written and read by explicit encoders
// with every pointer and CAS field 0.
#pragma once

#include <cstddef>
#include <cstdint>

class Cwindow;
struct CAppInstance;

namespace geometry {

constexpr uint32_t GEOMETRY_APP_INDEX = 15;
constexpr uint32_t GEOMETRY_STATE_BYTES = 352;

// The Plot view as the store sees it (the view itself is the Plot view's unit): whether a figure is
// being dragged, the indexes of the figures that depend on it, and what the store asks of it.
class GeoPlotLink {
 public:
  virtual ~GeoPlotLink() = default;
  virtual bool Moving() const = 0;
  virtual int32_t DependentCount() const = 0;
  virtual int32_t Dependent(int32_t i) const = 0;
  virtual void CancelConstruction() = 0;
  virtual void Refresh() = 0;
  // The plot options a newly evaluated figure carries.
  virtual void ApplyPlotOptions(const void*) {}
};

// The nine doubles of the window record, in block order from Xmin.
enum GeoWindowIndex : uint32_t {
  GEO_XMIN = 0, GEO_XMAX, GEO_YMIN, GEO_YMAX, GEO_ZOOM_FACTOR, GEO_XTICK, GEO_YTICK, GEO_LABEL_MARGIN,
  GEO_WINDOW_RESERVED, GEO_WINDOW_DOUBLES
};

// displayFlags bits.
constexpr uint32_t GEO_DRAW_VALUES = 0x01, GEO_DRAW_FRAMES = 0x02, GEO_DRAW_TRACES = 0x40, GEO_NO_FRAME = 0x100;
constexpr uint32_t GEO_DISPLAY_DEFAULT = 0x45;
// labelMode bits.
constexpr uint32_t GEO_LABEL_OBJECTS = 0x1, GEO_LABEL_FUNCTIONS = 0x2;

struct GeometryState {
  GeoPlotLink* plotView;
  Cwindow* symbView;
  Cwindow* numView;
  uint32_t displayFlags;
  double window[GEO_WINDOW_DOUBLES];          // Xmin … the reserved double at 80
  double previousWindow[GEO_WINDOW_DOUBLES];  // the zoom undo record
  int32_t constructionMark;                   // the word at 160
  uint32_t pickRadius;
  uint32_t axes;
  uint32_t labelMode;
  void* definitions;
  void* values;
  void* frames;
  void* traces;
  void* undo[3];  // undo1 … undo3, newest first
  void* shown;
  void* numCalcs;
  void* numValues;
  double plotOption;  // the double at 256
  int32_t anchorPixel[2];
  int32_t cursorPixel[2];
  int32_t pendingArgCount;
  uint32_t paintCount;
  uint32_t xAxisColour;
  uint32_t yAxisColour;
  uint8_t directPoints;  // the byte at 296
  uint8_t busy;
  uint32_t plotFlags;
  uint8_t shortcuts;
  int32_t currentFigure;
  uint32_t undoPos;
  uint8_t evaluated;
  void* catalogMenu;
  uint32_t catalogMenuCount;
  uint8_t renamePending;
  void* renameFrom;
  void* reservedValue;  // the CAS value at 340
  // Not in the image: the names the figure-name entries point at, freed with the store.
  struct NameTable* names;
  // Not in the image: nonzero while the store evaluates its definitions.
  int32_t evaluating;

  double& Xmin() { return window[GEO_XMIN]; }
  double& Xmax() { return window[GEO_XMAX]; }
  double& Ymin() { return window[GEO_YMIN]; }
  double& Ymax() { return window[GEO_YMAX]; }
};

// Offsets of record 0's image.
namespace offsets {
constexpr size_t DISPLAY_FLAGS = 12, WINDOW = 16, PREVIOUS_WINDOW = 88, CONSTRUCTION_MARK = 160, PICK_RADIUS = 164,
                 AXES = 168, LABEL_MODE = 172, PLOT_OPTION = 256, ANCHOR = 264, CURSOR = 272, PENDING = 280,
                 PAINT_COUNT = 284, X_AXIS_COLOUR = 288, Y_AXIS_COLOUR = 292, DIRECT_POINTS = 296, BUSY = 297,
                 PLOT_FLAGS = 300, SHORTCUTS = 304, CURRENT_FIGURE = 308, UNDO_POS = 312, EVALUATED = 316,
                 CATALOG_MENU_COUNT = 324, RENAME_PENDING = 328;
}  // namespace offsets

// The default window record and the default block's image.
extern const double GEO_DEFAULT_WINDOW[GEO_WINDOW_DOUBLES];
void EncodeDefaultImage(uint8_t image[GEOMETRY_STATE_BYTES]);
// The block's settings as record 0's image (pointer and CAS fields 0).
void EncodeStateImage(const GeometryState& state, uint8_t image[GEOMETRY_STATE_BYTES]);
// Record 0's fields into a block whose CAS fields are left as they are. Every field is checked and
// a field that is not sound takes its default: a window with a non-finite or reversed-beyond-use
// end, widths outside 0.001 … 10000, pixels off the screen, a construction in progress.
void DecodeStateImage(const uint8_t image[GEOMETRY_STATE_BYTES], GeometryState* state);

// The block of an instance (loaded on first use), or null for an instance of another app.
GeometryState* StateOf(CAppInstance* instance);
// The current app's block when Geometry is current, else null.
GeometryState* CurrentState();
// The same, marked changed (for a view that changes it).
GeometryState* CurrentStateForWrite();

}  // namespace geometry
