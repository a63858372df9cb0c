// The Geometry app's Plot view: the figure in a rectangle of the plane with its axes, ticks, grid
// dots and scale ruler, a cursor the arrow keys and the touch screen move, a status line, zoom and
// pan. Everything shown is repainted from the app's state block; the view keeps only the drag, the
// touch state and a few texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/geometry/casref.h"
#include "apps/geometry/geometrystate.h"
#include "ui/plotviews/geoplot.h"

struct AppViewEntry;

namespace geometry {

constexpr int32_t GEO_HELP_PLOT = 97;
constexpr int32_t GEO_SLIDER_LEFT = 64, GEO_SLIDER_RIGHT = 192;
constexpr uint32_t GEO_TEXT_ATTRIBUTES = 0x1fe003ff;

class CGeoPlot : public ::CGeoPlot, public GeoPlotLink {
 public:
  CGeoPlot();
  ~CGeoPlot() override;
  int32_t GetHelpTopic() override { return GEO_HELP_PLOT; }
  void Paint() override;
  int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
  int32_t OnKey(WindowEvent* event) override;

  // GeoPlotLink.
  bool Moving() const override { return moving != 0; }
  int32_t DependentCount() const override { return int32_t(dependents.size()); }
  int32_t Dependent(int32_t i) const override { return dependents[size_t(i)]; }
  void CancelConstruction() override;
  void Refresh() override;
  void ApplyPlotOptions(const void* value) override;

  // Coordinates: world to pixel (px, py pixels per unit; the outputs unchanged for a point that has
  // no numeric value), and back.
  void WorldToPixel(const void* point, double px, double py, double* x, double* y) const;
  void WorldToPixel(const void* point, double* x, double* y) const;
  void WorldToPixel(double wx, double wy, double px, double py, double* x, double* y) const;
  void PixelToWorld(double x, double y, double* wx, double* wy) const;
  int32_t PlotWidth() const;
  int32_t PlotHeight() const;
  int32_t FontHeight() const;
  void Densities(double* px, double* py) const;

  // Window operations.
  void ShiftWindow(double dx, double dy);
  void CentreOnCursor();
  void ZoomX(double factor);
  void ZoomY(double factor);
  void Zoom(double factor);
  void ZoomByFactor(double factor);
  void ZoomToScale(double unitsPerPixel);
  void UndoZoom();
  void Autoscale();
  void MakeOrthonormal();
  void FitLabelMargin();

  // Cursor.
  int32_t MoveCursorX(int32_t step);
  int32_t MoveCursorY(int32_t step);
  int32_t CursorChanged(int32_t tap);
  void ShowCursor();
  double PickTolerance() const;
  bool PixelSize(double* xSize, double* ySize) const;
  void RoundToPixel(double* x, double* y) const;

  // Drag.
  int32_t StartDrag(const void* name);
  void RefreshDragIndex();
  int32_t DragFigure();
  void ConfirmClearAll();
  void ClearAll();
  // The names (or whole definitions) of the selected figures, only the draggable ones unless all.
  void* SelectedFigures(bool all, bool definitionsFlag) const;

  // Text.
  int32_t TextWidth(const std::string& text) const;
  void DrawLabel(const std::string& text, int32_t x, int32_t y);
  void DrawLabelOnBackground(const std::string& text, int32_t x, int32_t y);
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h) { DrawRect(x, y, w, h, colour, 0x8000); }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h) { DrawRect(x, y, w, h, colour, colour); }

  // Paint's contents; → H.
  int32_t DrawContents(int32_t x, int32_t y, int32_t w, int32_t h);

  uint32_t textAttributes = 0;
  uint32_t textColours = 0;
  const void* cursorSprite = nullptr;
  std::vector<std::u16string> prompts;
  // The construction: its command and the command previewed while arguments are missing (the
  // library's function names, empty for none), the candidate at the cursor and its shown form, the
  // candidate accepted last, and the picked arguments beside what is drawn for each.
  std::string lastStepFunction, previewFunction;
  CasRef candidate, candidateShown, acceptedValue, zeroValue;
  std::vector<CasRef> pickedArgs, tempObjects;
  int32_t step = 0;
  int32_t lastPick = -1;
  std::vector<int32_t> selection;
  int32_t newFigureAttribute = 7;
  uint8_t moving = 0;
  uint8_t preview = 1;
  int32_t sliderRow = 0;
  CasRef heldDefinition, dragName, dragFunction, dragCarrier, dragCarrierValue, dragParameter;
  double dragResolution = 1.0 / 128;
  std::vector<int32_t> dependents;
  std::string entryText;
  std::u16string statusPrefix;
  std::string bottomCaption;
  std::string xAxisName = "x";
  std::string rulerCaption;
  std::string yAxisName = "y";
  std::string yLabelSuffix;
  int32_t sliderCount = 0;
  uint32_t holdTime = 0;
  int32_t touchState = 0;
  int32_t touchDown[2] = {0, 0};
  uint32_t keyRepeat = 0;
  uint32_t painted = 0;
  // The status and prompt lines as the last paint wrote them.
  std::string statusText, promptText;
};

// The round of a coordinate to three digits below the size of its window range.
void GeoRoundCoordinate(double* value, double low, double high);
// The key-repeat step of the arrows: direction 1 right, −1 left, 2 down, −2 up → the delay before
// the next repeat (ms), 0 when the window is no Plot view.
uint32_t GeoCursorKeyStep(Cwindow* window, uintptr_t direction, uint32_t keyCode);

// The view row's hooks: the view made (→ 1) and the view named in plotView destroyed.
int32_t OpenGeoPlot(const AppViewEntry* row);
void CloseGeoPlot(const AppViewEntry* next);
CGeoPlot* OpenedGeoPlot();

}  // namespace geometry
