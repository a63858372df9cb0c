// The definition pop-up over the lower part of a plot: the traced curve's definition in
// two-dimensional form with its colour swatch and name. A tap in the swatch picks the curve's colour;
// "Edit" (or a tap on the formula) edits the definition in place, and "OK" stores it back through
// the plot model. While it is open the model's active tool is the pop-up's handler table.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

class CFormula;
struct CalcValue;
struct SoftKeySet;

namespace Grapher {

class CPlotModel;

constexpr WindowGeometry POPUP_DEFN_RECT{0, 139, 320, 80};
constexpr WindowGeometry POPUP_DEFN_EQWIN_RECT{0, 2, 320, 78};
constexpr int32_t POPUP_DEFN_HELP_TOPIC = 79;
constexpr int32_t POPUP_SWATCH_RIGHT = 0, POPUP_SWATCH_LEFT = 1;
constexpr int32_t POPUP_SWATCH_WIDTH = 51, POPUP_SWATCH_HEIGHT = 28;
constexpr int32_t POPUP_SWATCH_NEAR = 50;  // the swatch changes sides within this of an edge

class CPopupDefn : public Cwindow {
 public:
  class CEqwin : public Cwindow {
   public:
    CEqwin(CPopupDefn* frame, CPlotModel* model);
    // The focus back where it was, the caption showing the definitions with only "Menu".
    ~CEqwin() override;

    void Paint() override;
    int32_t OnPointer(WindowEvent* event, int32_t grabbed) override;
    int32_t OnKey(WindowEvent* event) override;
    int32_t OnText(WindowEvent* event) override;

    // The model's current definition, not editing.
    void Load();
    void StartEditing();
    // "Cancel": the stored definition again, viewing, the swatch on the left.
    void AbandonEdit();
    // "OK": parsed and stored through the model; a parse error shows its message, a refusal keeps
    // editing.
    void Confirm();
    void StartSelection();
    void EndSelection();
    // The swatch box's left edge.
    int32_t SwatchX() const;
    bool InSwatch(int32_t x, int32_t y) const;
    // The grid of colours over the desktop with the curve's colour selected.
    void OpenColourGrid();

    CPlotModel* model;
    CFormula* formula = nullptr;
    Cwindow* returnFocus = nullptr;
    uint8_t editing = 0;
    uint8_t selecting = 0;
    uint8_t swatchSide = POPUP_SWATCH_LEFT;
  };

  // Marks both plot windows for repaint when it goes.
  explicit CPopupDefn(CPlotModel* model);
  ~CPopupDefn() override;
  void Paint() override;

  CPlotModel* model;
  CEqwin* eqwin = nullptr;
};

// The model's show-definition operation: the pop-up over its plot with the focus, as its active
// tool. Null without a model with items.
CPopupDefn* OpenPopupDefn(CPlotModel* model);
// The pop-up the model has open, or null.
CPopupDefn* ActivePopupDefn(CPlotModel* model);
// Closes the model's pop-up (its tool ended); nothing when none is open.
void ClosePopupDefn(CPlotModel* model);
// The model's current item stored as definition value → 1 when the model accepted it (the plot
// windows draw it again).
int32_t StorePopupDefinition(CPlotModel* model, CalcValue* value);

// The soft keys of the pop-up's three modes.
const SoftKeySet* PopupViewingKeys();
const SoftKeySet* PopupEditingKeys();
const SoftKeySet* PopupSelectingKeys();

// The plot handler table's operations for the pop-up (its tap, long-press test and end of tool).
void InstallPopupDefn();

}  // namespace Grapher
