// The plot model as the window layer meets it: the creators of its windows, its input forms, its
// style flags, and the teardown that leaves the soft-key bar, the desktop and the app state as
// they were before the plot was opened. The models themselves are the app framework's.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

struct CalcValue;
struct FormPage;
struct NumDataSource;
class Cwindow;

namespace Grapher {

class CPlotModel;
class CTable;

constexpr int32_t PLOT_FORM_FIRST_KIND = 13;  // kinds 13, 14 and 15 are the model's input forms
constexpr int32_t PLOT_FORM_LAST_KIND = 15;
constexpr uint32_t PLOT_STYLE_SMALL_LABELS = 0x40;  // the label bitmap uses text size 0
constexpr int32_t PLOT_MODEL_OWNED_WINDOWS = 5;   // captions and overlays; the table is the sixth object
constexpr int32_t PLOT_MODEL_VALUE_SLOTS = 4;
constexpr uint32_t PLOT_STATE_FLAG = 0x2;        // in the app state's flag word and a core flag word

// The view description a model holds: its leave member operation runs at teardown.
struct PlotViewDescription {
  void (*leave)(CPlotModel* model) = nullptr;
};

class CPlotModel {
 public:
  CPlotModel() = default;
  CPlotModel(const CPlotModel&) = delete;
  CPlotModel& operator=(const CPlotModel&) = delete;
  // The teardown.
  virtual ~CPlotModel();

  // Each answers the new plot window, split-screen table or caption, or null without one.
  virtual Cwindow* CreateSketch(const BitmapTemplate& placement) { (void)placement; return nullptr; }
  virtual CTable* CreateTable(const BitmapTemplate& placement) { (void)placement; return nullptr; }
  virtual Cwindow* CreateCaption(const BitmapTemplate& placement) { (void)placement; return nullptr; }
  // The first page of the model's input form of that kind, or null.
  virtual const FormPage* FormDescription(int32_t kind) = 0;
  virtual uint32_t StyleFlags() { return 0; }
  // The data source of the model's split-screen table.
  virtual NumDataSource* Source() { return nullptr; }
  // Two default answers that models may replace.
  virtual int32_t DefaultQuery() { return 0; }
  virtual uint32_t DefaultPair() { return 31u | 27u << 16; }

  // Which of the model's input forms (13, 14, 15, tried in that order) page belongs to; 0 for none.
  int32_t OpenFormKind(const FormPage* page);

  const PlotViewDescription* viewDescription = nullptr;
  Cwindow* ownedWindows[PLOT_MODEL_OWNED_WINDOWS] = {};
  CTable* table = nullptr;
  uint32_t* stateFlags = nullptr;  // the current app's state flag word, when it has one
  int32_t timer = 0;  // the model's software timer, 0 when none
  CalcValue* valueSlots[PLOT_MODEL_VALUE_SLOTS] = {};
  CalcValue* firstValue = nullptr;
  CalcValue* secondValue = nullptr;
};

// Clears bit 0x2 of the flag word; the old bit (0 or 1). A null word answers 0.
int32_t ClearPlotFlag(uint32_t* stateFlags);

}  // namespace Grapher

// The first page of the chain that page belongs to (the page itself when it has no previous page).
const FormPage* FormFirstPage(const FormPage* page);
// 1 when both pages have equal close callbacks and equal event callbacks.
int32_t FormPageMatch(const FormPage* a, const FormPage* b);
