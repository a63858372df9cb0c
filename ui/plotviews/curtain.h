// The curtains over a plot: a pattern over the whole plot while a message or a question is
// pending, with a message box whose confirmation either leads to the plot setup or starts the plot.
#pragma once

#include <cstdint>

#include "ui/plotviews/patwindow.h"

class CMessageBox;

namespace Grapher {

class CPlotModel;

constexpr WindowGeometry CURTAIN_RECT{0, 0, 320, 220};
constexpr uint32_t PLOT_SETUP_VIEW = 4;  // the app's Plot Setup view row

// Two pattern windows: one over the plot area and one, inside it, over the given rectangle.
class CCurtain : public CPatWindow {
 public:
  CCurtain(Cbitmap* parent, const WindowGeometry& inner);
  ~CCurtain() override;
  CPatWindow* inner = nullptr;
};

// A curtain with a message box whose buttons go to the current model's overlay.
class CMsgCurtain : public CCurtain {
 public:
  // iconKind 0 error, 1 information, 2 question.
  CMsgCurtain(Cbitmap* parent, const char16_t* text, const char16_t* secondText, int32_t iconKind);
  ~CMsgCurtain() override;
  // 1 when the curtain may go without its answer.
  virtual int32_t OnDismiss() = 0;
  // The box's answer; nothing for a curtain whose box could not be made.
  virtual void OnConfirm(int32_t a, int32_t b) = 0;
  CMessageBox* messageBox = nullptr;
  bool boxMade = false;  // the box is closed before its answer arrives
};

class CMsgCurtain_PlotSetup : public CMsgCurtain {
 public:
  CMsgCurtain_PlotSetup(Cbitmap* parent, uint32_t textId);
  int32_t OnDismiss() override { return 0; }
  // The current app's Plot Setup view.
  void OnConfirm(int32_t a, int32_t b) override;
};

class CMsgCurtain_StartPlot : public CMsgCurtain {
 public:
  // The icon from bits 3 and 4 of flags; the start flags kept without them.
  CMsgCurtain_StartPlot(Cbitmap* parent, uint32_t flags, const char16_t* text, const char16_t* secondText);
  int32_t OnDismiss() override;
  // The overlay ended, then the plot started with the kept flags.
  void OnConfirm(int32_t a, int32_t b) override;
  uint32_t startFlags = 0;
};

int32_t StartPlotIconKind(uint32_t flags);
void ShowStartPlotCurtain(CPlotModel* model, uint32_t flags, const char16_t* text, const char16_t* secondText);
// The statistics apps' variant: the plot it starts skips the check for something to plot.
void ShowStatsStartPlotCurtain(CPlotModel* model, uint32_t flags, const char16_t* text, const char16_t* secondText);
void EndOverlay(CPlotModel* model, int32_t a, int32_t b);

}  // namespace Grapher
