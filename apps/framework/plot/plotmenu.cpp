/*
 * Builds the soft-key menus of the plot views with the actions behind them, opens plot models with
 * matching key sets, and handles the direct zoom keys and the end of a Go To. Actions that need a
 * model fetch it from the calculator state at the moment of the key press. The key sets live in
 * static tables, so the pointers handed out stay valid while menus are swapped. Direct zooming
 * needs two installations: the key handler among the plot tools, and the zoom function it calls.
 */
#include "apps/framework/plot/plotmenu.h"

#include "apps/framework/plot/popupdefn.h"
#include "apps/framework/viewhooks.h"
#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/sketch.h"
#include "ui/services/uilinks.h"
#include "core/eventloop/windowevent.h"

namespace Grapher {

namespace {

// Null until InstallPlotZoomBy is called; PlotDirectZoomKeys checks for that.
PlotZoomBy gZoomBy = nullptr;

constexpr uint32_t TEXT_ZOOM = 239, TEXT_DEFN = 245, TEXT_SIZE = 308, TEXT_CANCEL = 5, TEXT_OK = 6;
constexpr int32_t KEY_ENTER = 30;

CPlotModel* Model() { return gCalcState ? gCalcState->plotModel : nullptr; }

template <typename F>
void WithModel(F f) {
  if (CPlotModel* m = Model())
    f(m);
  else
    FlashUiError();
}

// OpenSubForm flashes the error icon itself when the model has no such sub-form.
void OpenOrFlash(CPlotModel* m, int32_t id) { m->OpenSubForm(id, 0); }

void ZoomAction(const SoftKey*, int32_t) { WithModel([](CPlotModel* m) { OpenOrFlash(m, 1); }); }
void FcnAction(const SoftKey*, int32_t) { WithModel([](CPlotModel* m) { OpenOrFlash(m, 2); }); }
void SizeAction(const SoftKey*, int32_t) { WithModel([](CPlotModel* m) { OpenOrFlash(m, 10); }); }
void GoToAction(const SoftKey*, int32_t) { WithModel([](CPlotModel* m) { m->OpenGoToAction(); }); }
void BackToPlotAction(const SoftKey*, int32_t) { WithModel([](CPlotModel* m) { m->CopySecondWindowAction(); }); }
void TraceAction(const SoftKey*, int32_t) {
  // Toggles on the current trace bit. gCalcState needs no test here, because WithModel got the
  // model from it.
  WithModel([](CPlotModel* m) { m->SetTracing((gCalcState->traceWord & TRACE_ON) ? 0 : 1, 1); });
}
void DefnAction(const SoftKey*, int32_t) { WithModel(ShowDefinitionCaption); }
void DefnPopupAction(const SoftKey*, int32_t) {
  WithModel([](CPlotModel* m) {
    if (!OpenPopupDefn(m)) FlashUiError();
  });
}
// Swaps in a set whose only live key is the last one, bound to MenuBackAction, so the same key
// position brings the full menu back.
void MenuAction(const SoftKey*, int32_t) { SetSoftKeys(PlotMenuOnly()); }
void MenuBackAction(const SoftKey*, int32_t) {
  WithModel([](CPlotModel* m) {
    // The definitions give the keys their place back.
    if (m->caption && (m->caption->flags & CAPTION_DEFINITIONS)) {
      m->caption->flags &= ~CAPTION_DEFINITIONS;
      m->caption->Hide();
    }
    // A model's own menu takes precedence over the standard one.
    SetSoftKeys(m->viewMenu ? m->viewMenu : PlotViewMenu());
  });
}
void CancelAction(const SoftKey*, int32_t) { WithModel([](CPlotModel* m) { m->CancelTool(); }); }
void OkAction(const SoftKey*, int32_t) {
  WithModel([](CPlotModel* m) {
    if (!m->mainSketch) return;
    WindowEvent e;
    // OK is passed on as an Enter key press, so the main sketch confirms through its ordinary key
    // handling.
    e.type = EVENT_KEY;
    e.words[0] = KEY_ENTER;
    m->mainSketch->OnKey(&e);
  });
}

// The sets point at keys in the same object, so a copy would still refer to the original. TheKeys
// therefore hands out a reference to a single instance.
struct Keys {
  SoftKey zoom = MakePlotSoftKey(TEXT_ZOOM, nullptr, ZoomAction);
  SoftKey trace = MakePlotSoftKey(0, u"Trace", TraceAction, TraceLabel);
  SoftKey goTo = MakePlotSoftKey(0, u"Go To", GoToAction);
  SoftKey fcn = MakePlotSoftKey(0, u"Fcn", FcnAction);
  SoftKey defn = MakePlotSoftKey(TEXT_DEFN, nullptr, DefnAction);
  SoftKey defnPopup = MakePlotSoftKey(TEXT_DEFN, nullptr, DefnPopupAction);
  SoftKey menu = MakePlotSoftKey(0, u"Menu", MenuAction);
  SoftKey menuBack = MakePlotSoftKey(0, u"Menu", MenuBackAction);
  SoftKey size = MakePlotSoftKey(TEXT_SIZE, nullptr, SizeAction);
  SoftKey backToPlot = MakePlotSoftKey(0, u"\u2190Plot", BackToPlotAction);
  SoftKey ok = MakePlotSoftKey(TEXT_OK, nullptr, OkAction);
  SoftKey cancel = MakePlotSoftKey(TEXT_CANCEL, nullptr, CancelAction);
  SoftKeySet main{{&zoom, &trace, &goTo, &fcn, &defn, &menu}};
  // The mask 0x1F has its five low bits set, matching the five empty places; the confirm set has
  // four empty places and 0x0F.
  SoftKeySet only{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &menuBack},
                  0x1F};
  SoftKeySet split{{&zoom, &trace, &backToPlot, &fcn, &size, &menu}};
  SoftKeySet confirm{{&EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &EMPTY_SOFT_KEY, &cancel, &ok}, 0x0F};
};

const Keys& TheKeys() {
  static const Keys keys;
  return keys;
}

}  // namespace

// Marks the caption as showing definitions before revealing and raising it; MenuBackAction later
// clears that mark and hides it. The menu is reduced even when the model has no caption.
void ShowDefinitionCaption(CPlotModel* model) {
  if (!model) return;
  if (CBaseCaption* c = model->caption) {
    c->flags |= CAPTION_DEFINITIONS;
    c->Reveal();
    c->Raise();
  }
  SetSoftKeys(PlotMenuOnly());
}

SoftKey MakePlotSoftKey(uint32_t textId, const char16_t* inlineText, void (*action)(const SoftKey*, int32_t),
                        const char16_t* (*label)(const SoftKey*)) {
  SoftKey k;
  k.labelTextId = textId;
  // Stops one unit short of the array, so longer text is cut and the last unit is left alone. A
  // null text copies nothing.
  for (int32_t i = 0; inlineText && inlineText[i] && i < SOFT_KEY_INLINE_UNITS - 1; ++i) k.inlineLabel[i] = inlineText[i];
  k.action = action;
  k.label = label;
  return k;
}

// Being a callback, the label follows the trace bit without the key having to be rebuilt.
const char16_t* TraceLabel(const SoftKey*) {
  return gCalcState && (gCalcState->traceWord & TRACE_ON) ? u"Trace\u2022" : u"Trace";
}

const SoftKeySet* PlotViewMenu() { return &TheKeys().main; }
const SoftKey* PlotDefnPopupKey() { return &TheKeys().defnPopup; }
const SoftKeySet* PlotMenuOnly() { return &TheKeys().only; }
const SoftKeySet* PlotSplitMenu() { return &TheKeys().split; }
const SoftKeySet* PlotConfirmMenu() { return &TheKeys().confirm; }

namespace {

// Mode 0, 1, 2, each with curves and without; the fourth key "Fcn" or empty.
struct CaptionSets {
  // Indexed by mode * 2, plus 1 when there are no curves. PlotCaptionSet computes the same index,
  // so the order of the rows must match it.
  SoftKeySet sets[6];
  explicit CaptionSets(bool functionMenu) {
    const Keys& k = TheKeys();
    const SoftKey* none = &EMPTY_SOFT_KEY;
    const SoftKey* fcn = functionMenu ? &k.fcn : none;
    const SoftKey* rows[6][6] = {
        {&k.zoom, &k.trace, &k.goTo, fcn, &k.defn, &k.menu},       {&k.zoom, none, &k.goTo, none, none, &k.menu},
        {&k.zoom, &k.trace, &k.backToPlot, fcn, &k.defn, &k.menu}, {&k.zoom, none, &k.backToPlot, none, none, &k.menu},
        {&k.zoom, &k.size, none, fcn, &k.defn, none},              {&k.zoom, &k.size, none, none, none, none},
    };
    for (int i = 0; i < 6; ++i) {
      for (int key = 0; key < SOFT_KEY_COUNT; ++key) sets[i].keys[key] = rows[i][key];
      sets[i].stateMask = SOFT_KEYS_PAINT_MARKED_ONLY;
    }
  }
};

}  // namespace

void OpenPlotModel(CPlotModel* model, int32_t viewIndex, bool functionMenu) {
  // View 6 starts in detail and view 7 as a table; every other index starts full.
  const uint32_t mode = viewIndex == 6 ? PLOT_START_DETAIL : viewIndex == 7 ? PLOT_START_TABLE : PLOT_START_FULL;
  // The set for a plot with curves comes first, the one without second.
  const SoftKeySet* const pair[2] = {PlotCaptionSet(mode, true, functionMenu), PlotCaptionSet(mode, false, functionMenu)};
  CreatePlotModelBase(model);
  // The block stays null when no app is current, and the view is installed regardless.
  const void* block = gCalcState && gCalcState->currentApp ? CAppInstance::State(gCalcState->currentApp) : nullptr;
  InstallPlotView(block, model, pair, mode);
}

const SoftKeySet* PlotCaptionSet(uint32_t mode, bool curves, bool functionMenu) {
  static const CaptionSets withMenu(true), withoutMenu(false);
  // Modes above 2 fall back to 0. Mode 1 without curves gives 1 * 2 + 1 = 3, the fourth row of the
  // table.
  return &(functionMenu ? withMenu : withoutMenu).sets[(mode > 2 ? 0 : mode) * 2 + (curves ? 0 : 1)];
}

void InstallPlotZoomBy(PlotZoomBy zoom) { gZoomBy = zoom; }

// Returns 0 for a key that is not a zoom key, leaving it to others; a zoom key gets 1 or the zoom
// function's own result.
int32_t PlotDirectZoomKeys(CSketch* window, PlotKeyRecord* key) {
  uint32_t mode = 0;
  if (key->code == KEY_MINUS) mode = ZOOM_OUT_BOTH;
  else if (key->code == KEY_PLUS) mode = ZOOM_IN_BOTH;
  else if (key->code == KEY_SHIFTED_5) mode = ZOOM_CENTER;
  else return 0;
  if (!gZoomBy || !window) return 1;  // a refused change: no zoom yet
  return gZoomBy(window->model, window, mode);
}

void InstallPlotDirectZoomKeys() {
  // Starts from the operations already installed, so replacing this one entry keeps the rest.
  PlotToolOperations operations = PlotTools();
  operations.directZoomKeys = PlotDirectZoomKeys;
  InstallPlotToolOperations(operations);
}

// The callback runs on a refusal too, then with an undefined x, and it runs before the cursor
// moves. The caption is marked for redraw in either case.
void CompleteGoTo(CPlotModel* model, bool accepted, const BcdReal& x, GoToCallback callback) {
  BcdReal undefined{};
  undefined.kind = BCD_KIND_UNDEFINED;
  if (callback) callback(model, accepted ? x : undefined);
  if (accepted && !BcdIsUndefined(&x) && model && model->mainSketch) {
    CSketch* s = model->mainSketch;
    if (gCalcState && (gCalcState->traceWord & TRACE_ON)) {
      // While tracing, x has to be stored first, because TraceToCurrentX takes no argument of its
      // own.
      model->SetLastTracedX(x, 1);
      s->TraceToCurrentX();
    } else {
      // Without tracing only the column changes; the cursor keeps its row.
      s->MoveCursorTo(SketchPoint{ValueToPixel(&s->xAxis, x), s->cursor.y});
    }
  }
  if (model && model->caption) model->caption->MarkForRedraw();
}

}  // namespace Grapher
