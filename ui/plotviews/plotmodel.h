// The plot model: what the plot windows of the current app draw and how its cursor, trace and tools
// behave. It owns the windows of the plot view (the plot windows, the split-screen table, the
// caption and the overlay), the list of plotted items and the trace point; StartPlot checks the
// plot setup and creates the windows, and the teardown leaves the soft-key bar, the desktop and the
// app state as they were before the plot was opened. The apps' models derive from it.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/plotranges.h"
#include "ui/gfx/bitmap.h"
#include "ui/plotviews/sketch.h"

struct CalcValue;
struct FormPage;
struct NumDataSource;
struct RecordStream;
struct SoftKeySet;
struct Utf16TextWriter;
class CEvalContext;
class CPatWindow;
class Cwindow;

namespace Grapher {

class CBaseCaption;
class CPlotModel;
class CTable;
class PlotTarget;

constexpr int32_t PLOT_FORM_FIRST_KIND = 13;  // kinds 13, 14 and 15 are the model's input forms
constexpr int32_t PLOT_FORM_LAST_KIND = 15;
constexpr uint32_t PLOT_STYLE_SMALL_LABELS = 0x40;  // the label bitmap uses text size 0
constexpr int32_t PLOT_MODEL_VALUE_SLOTS = 4;
constexpr uint32_t PLOT_STATE_FLAG = 0x2;  // the app state's written flag; the trace word's autoscale bit

// StartPlot's flags: bits 0-1 the layout, bit 2 skip CheckPlottable, bits 3-4 the curtain's icon.
constexpr uint32_t START_LAYOUT_MASK = 0x3;
constexpr uint32_t START_LAYOUT_FULL = 0;
constexpr uint32_t START_LAYOUT_TWO_PLOTS = 1;
constexpr uint32_t START_LAYOUT_TABLE = 2;
constexpr uint32_t START_SKIP_PLOTTABLE = 0x4;
constexpr uint32_t START_ICON_BITS = 0x18;

// The animation flags.
constexpr uint8_t ANIMATION_SLOW = 0x1;
constexpr uint8_t ANIMATION_CROSSHAIR = 0x2;
constexpr uint8_t ANIMATION_CAPTION = 0x4;
constexpr int32_t ANIMATION_STEP_MS = 166;
constexpr int32_t ANIMATION_LAST_PHASE = 5;

constexpr int32_t PLOT_TOOL_AREA_BYTES = 72;
constexpr int32_t PLOT_LIST_CAPACITY = 10;  // five bytes of 4-bit function numbers

// UI texts of the model.
constexpr uint32_t PLOT_TEXT_NOTHING_CHECKED = 2274;  // "No functions checked."
constexpr uint32_t PLOT_TEXT_ALL_PLOTS = 1374;        // "All plots"
constexpr uint32_t PLOT_TEXT_X_AXIS = 1104;           // "X-Axis"

// Rectangles of the plot view.
constexpr WindowGeometry PLOT_FULL_RECT{0, 0, 320, 219};
constexpr WindowGeometry PLOT_LEFT_RECT{0, 0, 160, 219};
constexpr WindowGeometry PLOT_RIGHT_RECT{165, 0, 155, 219};
constexpr WindowGeometry PLOT_GAP_RECT{160, 0, 5, 219};
constexpr WindowGeometry PLOT_TABLE_RECT{163, 0, 157, 219};
constexpr WindowGeometry PLOT_TABLE_GAP_RECT{160, 0, 3, 219};
constexpr WindowGeometry PLOT_CAPTION_RECT{0, 219, 265, 21};

// The view description a model holds: its leave member operation runs at teardown.
struct PlotViewDescription {
  void (*leave)(CPlotModel* model) = nullptr;
};

// What the base calls of the current tool's handler table; the tables themselves are the input
// handlers'. A null entry is the default behaviour.
struct PlotModeHandler {
  uint8_t index = 0;  // the table's number, kept in the plot view's state
  int32_t (*cursorShape)(CSketch* window, int32_t byPosition) = nullptr;
  void (*cursorMoved)(CSketch* window, SketchPoint target) = nullptr;
  void (*tap)(CSketch* window, TapPoint* point) = nullptr;
  void (*endTool)(CPlotModel* model) = nullptr;
  void (*streamState)(CPlotModel* model, RecordStream* stream) = nullptr;
  // The tool's keys (→ handled, 0 for the default table's), its long-press test, and the rest of
  // its callback record (the cursor-moved one above).
  int32_t (*keys)(CSketch* window, PlotKeyRecord* key) = nullptr;
  bool (*longPress)(CSketch* window) = nullptr;
  void (*repainted)(CSketch* window) = nullptr;
  void (*beforeScroll)(CSketch* window, SketchPoint delta, bool full) = nullptr;
  void (*afterScroll)(CSketch* window, SketchPoint delta, bool full) = nullptr;
};
extern const PlotModeHandler kDefaultPlotModeHandler;

// What the app gives about its plotted items.
struct PlotItemOperations {
  uint32_t flags = 0;  // PLOT_ITEMS_PAIRS
  CalcValue* (*definition)(int32_t function, int32_t half) = nullptr;  // the app's (borrowed), or null
  uint32_t (*colour)(int32_t function) = nullptr;                       // 24-bit RGB, red low
  const char16_t* (*name)(int32_t function) = nullptr;
  void (*setStyle)(int32_t function, int32_t half, uint32_t style) = nullptr;
  const char16_t* (*text)(int32_t function, int32_t half) = nullptr;  // the definition as typed
  const char16_t* (*halfName)(int32_t function, int32_t half) = nullptr;  // pairs: "X1" or "Y1"
  int32_t (*store)(int32_t function, int32_t half, CalcValue* value) = nullptr;  // 1 when the app took it
};
constexpr uint32_t PLOT_ITEMS_PAIRS = 0x1;  // every item is two definitions (X(T) and Y(T))

// The items to plot: function numbers in nibbles, and one compiled definition per entry.
struct PlotFunctionList {
  const BcdReal* rangeStart = nullptr;
  void* rangeStartScratch = nullptr;
  const BcdReal* rangeEnd = nullptr;
  void* rangeEndScratch = nullptr;
  const PlotItemOperations* operations = nullptr;
  uint8_t functionNumbers[PLOT_LIST_CAPACITY / 2] = {};
  uint8_t count = 0;
  uint8_t capacity = PLOT_LIST_CAPACITY;
  CalcValue* definitions[2 * PLOT_LIST_CAPACITY] = {};  // room for ten pairs
  CalcValue* variable = nullptr;  // a counted reference to the independent variable's value, or null

  int32_t PairShift() const { return operations && (operations->flags & PLOT_ITEMS_PAIRS) ? 1 : 0; }
  int32_t FunctionNumber(int32_t entry) const;
  // The name of the entry's definition: the function's, or for pairs its half's ("X1", "Y1").
  const char16_t* EntryName(int32_t entry) const;
  // Function n's definition(s) appended → 1; 0 when there is no room or no definition.
  int32_t Add(int32_t function);
  void Replace(int32_t entry, CalcValue* definition);
  // The app's definition of the entry becomes value → 1; 0 when the app refuses it or has no store.
  int32_t Store(int32_t entry, CalcValue* value) const;
  uint32_t Colour(int32_t entry) const;
  void SetStyle(int32_t entry, uint32_t style) const;
  void Release();
};
uint16_t ItemColour15(uint32_t rgb);

// What the model's RebuildList builds its list from (the app framework installs it).
using PlotListBuilder = void (*)(CPlotModel* model, const void* descriptor, uint32_t checkBits, CalcValue* variable);
void InstallPlotListBuilder(PlotListBuilder builder);

// A constant view or sub-form of the plot views: its id and what opens it.
struct PlotModelView {
  int32_t id = 0;
  Cwindow* (*create)(CPlotModel* model) = nullptr;
};
struct PlotSubForm {
  int32_t id = 0;
  bool (*accepts)(CPlotModel* model) = nullptr;
  Cwindow* (*open)(CPlotModel* model, int32_t row) = nullptr;
};

class CPlotModel {
 public:
  // The list empty, the trace point undefined, the animation from bit 5 of the plot flags; the
  // model becomes the current one.
  CPlotModel();
  CPlotModel(const CPlotModel&) = delete;
  CPlotModel& operator=(const CPlotModel&) = delete;
  // The teardown.
  virtual ~CPlotModel();

  virtual const char16_t* IndependentVariable() = 0;
  virtual void IndependentValue(CalcValue** out);
  virtual void StoreIndependent();
  virtual void StoreTracePoint();
  virtual const char16_t* HorizontalName() { return u"X"; }
  virtual const char16_t* VerticalName() { return u"Y"; }
  virtual CSketch* CreateSketch(const SketchRect& placement) = 0;
  // The split-screen table, or null without one.
  virtual CTable* CreateTable(const BitmapTemplate& placement) { (void)placement; return nullptr; }
  virtual CBaseCaption* CreateCaption(const BitmapTemplate& placement);
  virtual int32_t CurrentItem();
  virtual int32_t SelectItem(int32_t index);
  virtual int32_t StepItem(int32_t delta);
  virtual bool CanTrace() { return true; }
  virtual void RebuildList(const void* descriptor, uint32_t checkBits);
  virtual void CheckPlottable(uint32_t startFlags);
  virtual uint32_t NothingToPlotMessage() { return PLOT_TEXT_NOTHING_CHECKED; }
  virtual uint32_t ValidateSetup(uint32_t startFlags);
  virtual void OnViewEvent(int32_t active) { (void)active; }
  virtual const PlotSubForm* SubForm(int32_t id);
  virtual const PlotModelView* ModelView(int32_t id);
  virtual void ReplaceItem(int32_t index, CalcValue* definition) { list.Replace(index, definition); }
  virtual bool AcceptsDefinition(CalcValue* definition) { (void)definition; return true; }
  virtual uint32_t DecorationFlags();
  virtual void SetupXRange(PlotRange* out) = 0;
  virtual void SetupXStep(BcdReal* out) = 0;
  virtual void InitZoomMenu();
  virtual Utf16TextWriter* ItemTitle(Utf16TextWriter* sink, int32_t index);
  virtual uint32_t AllItemsTitle() { return PLOT_TEXT_ALL_PLOTS; }
  virtual bool AutoscaleSetsX() { return true; }
  virtual void PrepareAutoscale(void* result) { (void)result; }
  virtual void AutoscaleItem(int32_t index, Cwindow* progress) { (void)index, (void)progress; }
  virtual void AutoscaleGrouping(int32_t out[3]);
  virtual bool ItemGridPosition(int32_t entry, int32_t* row, int32_t* column);
  virtual Utf16TextWriter* ItemName(int32_t index, Utf16TextWriter* sink);
  virtual void LastTracedX(BcdReal* out);
  virtual bool AcceptsValue(const BcdReal& value) { (void)value; return true; }
  virtual void PublishTrace() {}
  virtual void EvaluateItem(BcdReal* out, int32_t index, const BcdReal& x, CEvalContext* context);
  virtual void EvaluateCurrent(BcdReal* out);
  virtual void SetTracing(int32_t on, int32_t showCaption);
  virtual bool WantsOverlay() { return false; }
  virtual bool LocksTrace() { return false; }
  virtual void SaveState(RecordStream* stream);
  virtual void StreamState(RecordStream* stream);
  virtual int32_t PlotHelpTopic() = 0;
  virtual Utf16TextWriter* AppendTraceTitle(Utf16TextWriter* sink);

  // The first page of the model's input form of that kind, or null.
  virtual const FormPage* FormDescription(int32_t kind) = 0;
  virtual uint32_t StyleFlags() { return 0; }
  // The data source of the model's split-screen table.
  virtual NumDataSource* Source() { return nullptr; }
  // Two default answers that models may replace.
  virtual int32_t DefaultQuery() { return 0; }
  virtual uint32_t DefaultPair() { return 31u | 27u << 16; }
  // The slope of the tangent at the trace point, when the model keeps it (false: the plot window
  // differentiates the traced definition itself).
  virtual bool TangentSlope(BcdReal* out) { (void)out; return false; }

  // Which of the model's input forms (13, 14, 15, tried in that order) page belongs to; 0 for none.
  int32_t OpenFormKind(const FormPage* page);

  void StartPlot(uint32_t startFlags);
  void CreatePlotWindows(uint32_t layout);
  // 1 refused (the message shown), 2 applied to the main window, 3 to the second one.
  int32_t ApplyPlotWindow(const PlotRangePair& window, uint32_t cursorFlags);
  Cwindow* OpenModelView(int32_t id);
  Cwindow* OpenSubForm(int32_t id, int32_t row);
  void ShowModelMessage(uint32_t titleId, uint32_t textId);
  void SetCaption(CBaseCaption* newCaption);
  void RecreateCaption();
  void ShowViewMenu();
  void ShowCaption();
  void CloseOverlays();
  const PlotModeHandler* CurrentModeHandler() const;
  bool CrosshairAnimated() const { return (animationFlags & ANIMATION_CROSSHAIR) != 0; }
  void SetTracePointValues(const BcdReal& x, const BcdReal& y, CSketch* window, int32_t notify);
  int32_t SetLastTracedX(const BcdReal& value, int32_t flash);
  void ToggleAnimation();
  void RestartAnimation();
  void ExitTool();
  void CancelTool();
  // (background, foreground) in the low and high halves of the first word; the second has bit 31.
  void CursorColours(uint16_t* background, uint16_t* foreground, uint32_t* flagWord);
  Utf16TextWriter* OtherItemTitle(Utf16TextWriter* sink, int32_t n);
  void ItemStyle(uint32_t style);
  void ShowBoxOnWindows(int32_t on);
  void RefreshCaptionItem();
  static CalcValue* CompileDefinition(CalcValue* definition);
  void TraceXRange(PlotRange* out);
  void TraceXStep(BcdReal* out);
  bool IsSplit() const { return secondSketch != nullptr || table != nullptr; }
  // The printed definition of entry n ("" without one); valid until the next call.
  virtual const char16_t* ItemDefinitionText(int32_t n);
  void GoToPoint(const BcdReal& x, const BcdReal& y);
  static int32_t ParseValueInto(CalcValue** holder, const char16_t* text);
  static void ParseValueOrEmpty(CalcValue** holder, const char16_t* text);
  static void ValueFromReal(CalcValue** holder, const BcdReal& real);
  int32_t ModelKeys(WindowEvent* event);
  void PlotStateText(Utf16TextWriter* sink);
  // Entry index drawn into target by the plot setup's Method: adaptive, segments or dots.
  void DrawItem(PlotTarget* target, int32_t index);
  // The Zoom menu's autoscale: the items' chooser when there is more than one item to choose
  // from, else all items.
  void AutoscaleAction();
  // Menu actions of the plot views: view 15 with the caption hidden first, view 14 ("Go To"),
  // the second window's window into the main one (forgetting the previous window), and a chooser's
  // result (above 12 a model view, else a sub-form with row 6 unless it is the one open). Each
  // flashes the error icon when there is nothing to open or copy.
  void OpenView15Action();
  void OpenGoToAction();
  void CopySecondWindowAction();
  void DispatchChooserResult(int32_t result, int32_t openId);
  // The plot flags word of the current app's plot setup (0 without one).
  static uint32_t PlotFlags();
  // What the function-style models trace over: the current app's Xmin and Xmax, and a 318th of
  // their distance (rounded to 12 digits).
  static void PlotSetupXRange(PlotRange* out);
  static void PlotSetupXStep(BcdReal* out);
  // The overlay ended with (a, b): its deleting destructor, then none.
  void EndOverlay(int32_t a, int32_t b);

  PlotFunctionList list;
  BcdReal traceX{};
  BcdReal traceY{};
  const SoftKeySet* viewMenu = nullptr;  // shown again whenever a tool ends
  Cwindow* overlay = nullptr;            // a curtain or the autoscaler's progress window
  int32_t timer = 0;                     // the animation timer, 0 when none
  uint8_t animationFlags = 0;
  uint8_t phaseStep = 0;
  uint8_t phase = 0;
  const PlotModeHandler* modeHandler = nullptr;
  CSketch* mainSketch = nullptr;
  CPatWindow* patternWindow = nullptr;
  CSketch* secondSketch = nullptr;
  CTable* table = nullptr;
  CBaseCaption* caption = nullptr;
  uint8_t toolArea[PLOT_TOOL_AREA_BYTES] = {};

  const PlotViewDescription* viewDescription = nullptr;
  uint32_t* stateFlags = nullptr;  // the current app's state flag word, when it has one
  CalcValue* valueSlots[PLOT_MODEL_VALUE_SLOTS] = {};
  CalcValue* firstValue = nullptr;
  CalcValue* secondValue = nullptr;
  char16_t* definitionText = nullptr;  // the last ItemDefinitionText, owned
  int32_t openSubForm = 0;                // the id of the sub-form opened last, and its chooser
  Cwindow* openSubFormWindow = nullptr;
  CalcValue* combinedDefinition = nullptr;  // the current item with its partner, held
  uint8_t tangentOption = 0;                // the "Fcn" menu's tangent (function models draw it)
};

// What the views do while a plot window draws its picture (the app framework shows its plotting
// caption); both null by default.
struct PlotDrawingNotice {
  void (*begin)(CPlotModel* model) = nullptr;
  void (*end)(CPlotModel* model) = nullptr;
};
void InstallPlotDrawingNotice(const PlotDrawingNotice& notice);
const PlotDrawingNotice& PlotDrawingNotices();

// The base model's view 13 (the Zoom Factors form), which the app framework installs.
void InstallZoomFactorsView(const PlotModelView* view);

// A placement on the desktop.
BitmapTemplate DesktopPlacement(const WindowGeometry& rect);

// Clears bit 0x2 of the flag word; the old bit (0 or 1). A null word answers 0.
int32_t ClearPlotFlag(uint32_t* stateFlags);

// The label text of the plot views' label-and-value fields for (a, b): the base has none (the
// empty text); it is installed by every model's construction, so that an app's model can install
// its own afterwards.
const char16_t* PlotModelLabelText(CPlotModel* model, int32_t a, int32_t b);

// The plot view's input hook: the model's keys first.
int32_t PlotViewInputHook(Cwindow* window, WindowEvent* event);

}  // namespace Grapher

// The first page of the chain that page belongs to (the page itself when it has no previous page).
const FormPage* FormFirstPage(const FormPage* page);
// 1 when both pages have equal close callbacks and equal event callbacks.
int32_t FormPageMatch(const FormPage* a, const FormPage* b);
