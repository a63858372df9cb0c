/*
 * Covers the plot with patterned windows and a message box, and acts on the box's answer. The box
 * calls ForwardToOverlay, which looks up the current model's overlay and passes the result to its
 * OnConfirm. From there the plot setup opens or the plot starts. The model's overlay pointer ties
 * these steps together, so a start curtain acts only while it is still that overlay.
 */
#include "ui/plotviews/curtain.h"

#include "core/calcstate.h"
#include "core/langtext.h"
#include "ui/display/desktop.h"
#include "ui/gfx/imageset.h"
#include "ui/gfx/imageset_data.h"
#include "ui/messagebox/messagebox.h"
#include "ui/plotviews/plotmodel.h"

namespace Grapher {

namespace {

constexpr uint32_t CURTAIN_BOX_IMAGE_MARGIN = 0x2;  // CFFMessageBox::Create's bit 1

// 6 × 6 rows of two-bit colour indices: a light diagonal weave.
constexpr uint8_t kCurtainPattern[2 + 12] = {6, 6, 0x41, 0x00, 0x10, 0x04, 0x04, 0x01, 0x01, 0x04, 0x40, 0x00, 0x10, 0x01};

const TBitmap* IconOfKind(int32_t kind) {
  if (kind == 2) return &IMAGE_QUESTION_ICON;
  if (kind == 1) return &IMAGE_INFORMATION_ICON;
  return &IMAGE_ERROR_ICON;
}

// The box's buttons reach whatever curtain the current model shows then.
int32_t ForwardToOverlay(Cwindow*, int32_t result, void*) {
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  auto* curtain = model ? dynamic_cast<CMsgCurtain*>(model->overlay) : nullptr;
  if (!curtain) return 0;
  // Cleared before OnConfirm, which may end the overlay and so run the destructor, where a pointer
  // left here would be deleted.
  curtain->messageBox = nullptr;  // the box closes itself
  curtain->OnConfirm(result, 0);
  return 1;
}

}  // namespace

CCurtain::CCurtain(Cbitmap* parent, const WindowGeometry& rect)
    : CPatWindow(parent, CURTAIN_RECT.x, CURTAIN_RECT.y, CURTAIN_RECT.width, CURTAIN_RECT.height, kCurtainPattern, 0) {
  inner = new CPatWindow(this, rect.x, rect.y, rect.width, rect.height, kCurtainPattern, 1);
  Raise();
  inner->Raise();
  flags |= WINDOW_REDRAW;
}

CCurtain::~CCurtain() {
  // The inner window goes first, while the curtain it was created on still exists.
  delete inner;
  inner = nullptr;
}

CMsgCurtain::CMsgCurtain(Cbitmap* parent, const char16_t* text, const char16_t* secondText, int32_t iconKind)
    : CCurtain(parent, PLOT_CAPTION_RECT) {
  messageBox = CFFMessageBox::Create(IconOfKind(iconKind), &text, secondText ? &secondText : nullptr,
                                     ForwardToOverlay, CURTAIN_BOX_IMAGE_MARGIN);
  // Kept apart from messageBox, which is already null when OnConfirm runs and so cannot tell an
  // answered box from one never made.
  boxMade = messageBox != nullptr;
  if (gCalcState) gCalcState->softKeyMenuState = SOFT_KEY_STATE_MESSAGE_BOX;
}

CMsgCurtain::~CMsgCurtain() {
  delete messageBox;
  messageBox = nullptr;
}

CMsgCurtain_PlotSetup::CMsgCurtain_PlotSetup(Cbitmap* parent, uint32_t textId)
    : CMsgCurtain(parent, GetLangString(textId), nullptr, 0) {}

void CMsgCurtain_PlotSetup::OnConfirm(int32_t, int32_t) {
  if (boxMade && gCalcState) CalcState::RunAppAction(gCalcState, int32_t(PLOT_SETUP_VIEW), nullptr);
}

// Bit 4 wins over bit 3: 0x18 gives 2, 0x08 gives 1, and neither bit gives the error icon.
int32_t StartPlotIconKind(uint32_t flags) { return (flags & 0x10) ? 2 : (flags & 0x08) ? 1 : 0; }

CMsgCurtain_StartPlot::CMsgCurtain_StartPlot(Cbitmap* parent, uint32_t flags, const char16_t* text,
                                             const char16_t* secondText)
    : CMsgCurtain(parent, text, secondText, StartPlotIconKind(flags)), startFlags(flags & ~START_ICON_BITS) {}

int32_t CMsgCurtain_StartPlot::OnDismiss() {
  delete messageBox;
  // Null keeps the destructor from deleting the box a second time.
  messageBox = nullptr;
  return 1;
}

void CMsgCurtain_StartPlot::OnConfirm(int32_t a, int32_t b) {
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  if (!boxMade || !model || model->overlay != this) return;
  // Copied to a local, since no member may be read once EndOverlay has run.
  const uint32_t flags = startFlags;
  model->EndOverlay(a, b);  // this curtain is gone from here on
  model->StartPlot(flags);
}

void ShowStartPlotCurtain(CPlotModel* model, uint32_t flags, const char16_t* text, const char16_t* secondText) {
  // The earlier overlay is ended first, as the next line overwrites the only pointer used here to
  // reach it.
  model->EndOverlay(0, 0);
  model->overlay = new CMsgCurtain_StartPlot(gDesktop, flags, text, secondText);
}

void ShowStatsStartPlotCurtain(CPlotModel* model, uint32_t flags, const char16_t* text, const char16_t* secondText) {
  ShowStartPlotCurtain(model, flags | START_SKIP_PLOTTABLE, text, secondText);
}

void EndOverlay(CPlotModel* model, int32_t a, int32_t b) { model->EndOverlay(a, b); }

}  // namespace Grapher
